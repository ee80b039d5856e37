// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qsp/lvAnalyser.h"

#include <QByteArrayView>
#include <QObject>
#include <utility>
#include <vector>

namespace editor {

class CodeEditor;

// The editor's position (a byte of its UTF-8 text) of a line and a UTF-16 column of it, the line
// and the column limited to the text.
long positionOfLineColumn(CodeEditor& editor, int line, int column);
// The editor's positions from a problem's start to its end.
std::pair<long, long> positionsOfProblem(CodeEditor& editor, const qsp::Problem& problem);

// Shows problems in the code editor: a wavy underline under each one's range, red for errors and
// amber for warnings, a mark of its kind beside the line numbers, and its message as a tooltip
// when the mouse rests on the range. The marks move with the text until the next problems come.
// A big source has tens of thousands of problems and a keystroke changes few of them, so the
// next problems are marked anew only on the lines where they differ from the last ones or where
// the text was edited since; the marks below an edit that added or took away lines have moved
// with their lines, and are compared where they are now.
class ProblemMarks : public QObject {
    Q_OBJECT

public:
    explicit ProblemMarks(CodeEditor& editor);

    void show(const std::vector<qsp::Problem>& problems);

    // The editor's indicator and margin marker of a kind of problem.
    int indicatorOf(qsp::Severity severity) const;
    int markerOf(qsp::Severity severity) const;

private:
    void noteEdit(int position, int type, const char* text, int length, int linesAdded);
    void markAll(const std::vector<qsp::Problem>& problems);
    // Clears the marks of the lines from first to last and marks the problems that reach into
    // them; the rest stay as they are.
    void markLines(const std::vector<qsp::Problem>& problems, std::vector<int> values, int first,
                   int last);
    void mark(const qsp::Problem& problem, int value, QByteArrayView text, bool withMarker);
    void clearMarkers(int line);
    void showMessageAt(long position, int x, int y);

    CodeEditor& editor_;
    int errorIndicator_ = 0;
    int warningIndicator_ = 0;
    int errorMarker_ = 0;
    int warningMarker_ = 0;
    // The problems as last shown, and the indicator value each one's range carries.
    std::vector<qsp::Problem> shown_;
    std::vector<int> valueOf_;
    // The problem an indicator value names, for the tooltip, at the value less one. Values are
    // kept while their problem is, so it grows until everything is marked anew.
    std::vector<qsp::Problem> named_;
    // The lines edited since the last problems were shown, as they are numbered now (none while
    // first > last), and how many lines the edits added; or all of them.
    int editedFirst_ = 0;
    int editedLast_ = -1;
    int linesAdded_ = 0;
    bool editedEverywhere_ = true;
};

} // namespace editor

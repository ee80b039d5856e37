// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qsp/lvAnalyser.h"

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
class ProblemMarks : public QObject {
    Q_OBJECT

public:
    explicit ProblemMarks(CodeEditor& editor);

    void show(const std::vector<qsp::Problem>& problems);

    // The editor's indicator and margin marker of a kind of problem.
    int indicatorOf(qsp::Severity severity) const;
    int markerOf(qsp::Severity severity) const;

private:
    void showMessageAt(long position, int x, int y);

    CodeEditor& editor_;
    int errorIndicator_ = 0;
    int warningIndicator_ = 0;
    int errorMarker_ = 0;
    int warningMarker_ = 0;
    std::vector<qsp::Problem> problems_;
};

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvProblemMarks.h"

#include "editor/lvCodeEditor.h"
#include "editor/lvScaling.h"
#include "platform/base/Utf8.h"

#include <QStringList>
#include <QToolTip>
#include <algorithm>
#include <limits>

namespace editor {

namespace {

constexpr int symbolMargin = 1;
constexpr int dwellMs = 500;
const QColor errorColour(0xFF, 0x30, 0x30);
const QColor warningColour(0xFF, 0xA5, 0x00);

// The editor's position of a line and a UTF-16 column of it, the column walked over the
// editor's bytes: a copy of them or Scintilla's own walk would cost as much again for each of
// tens of thousands of problems.
long positionIn(CodeEditor& editor, QByteArrayView text, int line, int column) {
    line = std::clamp(line, 0, std::max(editor.lines() - 1, 0));
    const long lineStart = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    if (column <= 0)
        return lineStart;
    const long lineEnd = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    return long(platform::utf8::advanceByUtf16(text.first(lineEnd), lineStart, column));
}

} // namespace

long positionOfLineColumn(CodeEditor& editor, int line, int column) {
    return positionIn(editor, editor.utf8Text(), line, column);
}

std::pair<long, long> positionsOfProblem(CodeEditor& editor, const qsp::Problem& problem) {
    const QByteArrayView text = editor.utf8Text();
    return {positionIn(editor, text, problem.line, problem.column),
            positionIn(editor, text, problem.endLine, problem.endColumn)};
}

ProblemMarks::ProblemMarks(CodeEditor& editor) : QObject(&editor), editor_(editor) {
    errorIndicator_ = editor_.indicatorDefine(QsciScintilla::SquiggleIndicator);
    warningIndicator_ = editor_.indicatorDefine(QsciScintilla::SquiggleIndicator);
    editor_.setIndicatorForegroundColor(errorColour, errorIndicator_);
    editor_.setIndicatorForegroundColor(warningColour, warningIndicator_);
    errorMarker_ = editor_.markerDefine(QsciScintilla::Circle);
    warningMarker_ = editor_.markerDefine(QsciScintilla::Circle);
    editor_.setMarkerBackgroundColor(errorColour, errorMarker_);
    editor_.setMarkerForegroundColor(errorColour, errorMarker_);
    editor_.setMarkerBackgroundColor(warningColour, warningMarker_);
    editor_.setMarkerForegroundColor(warningColour, warningMarker_);
    editor_.setMarginType(symbolMargin, QsciScintilla::SymbolMargin);
    editor_.setMarginMarkerMask(symbolMargin, (1 << errorMarker_) | (1 << warningMarker_));
    editor_.setMarginWidth(symbolMargin, scaled(14));
    editor_.SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, dwellMs);
    connect(&editor_, &QsciScintillaBase::SCN_DWELLSTART, this,
            [this](int position, int x, int y) { showMessageAt(position, x, y); });
    connect(&editor_, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    connect(&editor_, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int linesAdded) {
                noteEdit(position, type, text, length, linesAdded);
            });
}

void ProblemMarks::noteEdit(int position, int type, const char* text, int length, int linesAdded) {
    if (!(type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)) ||
        editedEverywhere_)
        return;
    // Without its text (the old text of a load going) nothing can be kept.
    if (!text) {
        editedEverywhere_ = true;
        return;
    }
    const auto lineOf = [this](long at) {
        return int(editor_.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, at));
    };
    const int line = lineOf(position);
    // The lines touched so far move as Scintilla moves them: those below the change by the
    // lines it added, those it took away into its line.
    const auto moved = [&](int before) {
        if (before <= line)
            return before;
        if (linesAdded < 0 && before <= line - linesAdded)
            return line;
        return before + linesAdded;
    };
    const int last = type & QsciScintillaBase::SC_MOD_INSERTTEXT ? lineOf(position + length) : line;
    if (editedFirst_ > editedLast_) {
        editedFirst_ = line;
        editedLast_ = last;
    } else {
        editedFirst_ = std::min(moved(editedFirst_), line);
        editedLast_ = std::max(moved(editedLast_), last);
    }
    linesAdded_ += linesAdded;
}

int ProblemMarks::indicatorOf(qsp::Severity severity) const {
    return severity == qsp::Severity::Error ? errorIndicator_ : warningIndicator_;
}

int ProblemMarks::markerOf(qsp::Severity severity) const {
    return severity == qsp::Severity::Error ? errorMarker_ : warningMarker_;
}

void ProblemMarks::show(const std::vector<qsp::Problem>& problems) {
    // Values past the indicator's own bits, or a list of names grown far past the problems,
    // start afresh.
    constexpr std::size_t valueLimit = QsciScintillaBase::SC_INDICVALUEMASK;
    if (editedEverywhere_ || named_.size() > 2 * problems.size() + 1024 ||
        named_.size() + problems.size() >= valueLimit) {
        markAll(problems);
        return;
    }
    // The problems alike at the start and at the end of both lists keep their marks and values;
    // those between change, on the lines they cover in the old list and in the new one, and
    // with them every line edited meanwhile. An old problem is compared where its lines are
    // now: above the edited lines where it was, below them moved by the lines added.
    const bool edited = editedFirst_ <= editedLast_;
    const int editedFirst = edited ? editedFirst_ : std::numeric_limits<int>::max();
    const int editedLast = edited ? editedLast_ : -1;
    const int oldEditedLast = editedLast - linesAdded_;
    const auto nowAt = [&](int line) {
        if (line < editedFirst)
            return line;
        return line > oldEditedLast ? line + linesAdded_ : std::min(line, editedLast);
    };
    const auto alike = [&](const qsp::Problem& old, const qsp::Problem& now) {
        return nowAt(old.line) == now.line && nowAt(old.endLine) == now.endLine &&
               old.column == now.column && old.endColumn == now.endColumn &&
               old.severity == now.severity && old.message == now.message;
    };
    const std::size_t common = std::min(shown_.size(), problems.size());
    std::size_t prefix = 0;
    while (prefix < common && alike(shown_[prefix], problems[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < common - prefix &&
           alike(shown_[shown_.size() - 1 - suffix], problems[problems.size() - 1 - suffix]))
        ++suffix;
    int first = editedFirst;
    int last = editedLast;
    for (std::size_t i = prefix; i < shown_.size() - suffix; ++i) {
        first = std::min(first, nowAt(shown_[i].line));
        last = std::max(last, nowAt(shown_[i].endLine));
    }
    for (std::size_t i = prefix; i < problems.size() - suffix; ++i) {
        first = std::min(first, problems[i].line);
        last = std::max(last, problems[i].endLine);
    }
    std::vector<int> values(problems.size(), 0);
    for (std::size_t i = 0; i < prefix; ++i)
        values[i] = valueOf_[i];
    for (std::size_t i = 0; i < suffix; ++i)
        values[problems.size() - 1 - i] = valueOf_[shown_.size() - 1 - i];
    for (std::size_t i = prefix; i < problems.size() - suffix; ++i) {
        named_.push_back(problems[i]);
        values[i] = int(named_.size());
    }
    markLines(problems, std::move(values), first, last);
}

void ProblemMarks::markAll(const std::vector<qsp::Problem>& problems) {
    const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (const int indicator : {errorIndicator_, warningIndicator_}) {
        editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
    }
    editor_.markerDeleteAll(errorMarker_);
    editor_.markerDeleteAll(warningMarker_);
    named_ = problems;
    valueOf_.resize(problems.size());
    const QByteArrayView text = editor_.utf8Text();
    for (std::size_t i = 0; i < problems.size(); ++i) {
        // The value names the problem, for the tooltip; zero would mean no indicator.
        valueOf_[i] = int(i + 1);
        mark(problems[i], valueOf_[i], text, true);
    }
    shown_ = problems;
    editedFirst_ = 0;
    editedLast_ = -1;
    linesAdded_ = 0;
    editedEverywhere_ = false;
}

void ProblemMarks::markLines(const std::vector<qsp::Problem>& problems, std::vector<int> values,
                             int first, int last) {
    if (first <= last) {
        const int lines = editor_.lines();
        first = std::clamp(first, 0, std::max(lines - 1, 0));
        last = std::clamp(last, first, std::max(lines - 1, 0));
        const long start = editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, first);
        const long end =
            last + 1 < lines
                ? editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, last + 1)
                : editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        for (const int indicator : {errorIndicator_, warningIndicator_}) {
            editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
            editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, start, end - start);
        }
        for (int line = first; line <= last; ++line)
            clearMarkers(line);
        // In the order of their lines, so the walk ends below the cleared lines; one that starts
        // above them may still end inside, and is marked whole again.
        const QByteArrayView text = editor_.utf8Text();
        for (std::size_t i = 0; i < problems.size() && problems[i].line <= last; ++i) {
            if (problems[i].endLine >= first)
                mark(problems[i], values[i], text, problems[i].line >= first);
        }
    }
    shown_ = problems;
    valueOf_ = std::move(values);
    editedFirst_ = 0;
    editedLast_ = -1;
    linesAdded_ = 0;
}

void ProblemMarks::mark(const qsp::Problem& problem, int value, QByteArrayView text,
                        bool withMarker) {
    const long start = positionIn(editor_, text, problem.line, problem.column);
    const long end = positionIn(editor_, text, problem.endLine, problem.endColumn);
    editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                          indicatorOf(problem.severity));
    editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, value);
    editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
    if (withMarker)
        editor_.markerAdd(problem.line, markerOf(problem.severity));
}

void ProblemMarks::clearMarkers(int line) {
    // A line holds one marker for each of its problems.
    for (const int marker : {errorMarker_, warningMarker_}) {
        while (editor_.markersAtLine(line) & (1u << marker))
            editor_.markerDelete(line, marker);
    }
}

void ProblemMarks::showMessageAt(long position, int x, int y) {
    if (position < 0)
        return;
    QStringList messages;
    for (const int indicator : {errorIndicator_, warningIndicator_}) {
        const auto value = static_cast<std::size_t>(
            editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, position));
        if (value > 0 && value <= named_.size())
            messages.append(named_[value - 1].message);
    }
    if (!messages.isEmpty())
        QToolTip::showText(editor_.viewport()->mapToGlobal(QPoint(x, y)), messages.join(u'\n'),
                           editor_.viewport());
}

} // namespace editor

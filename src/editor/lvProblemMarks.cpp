// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvProblemMarks.h"

#include "editor/lvCodeEditor.h"
#include "editor/lvScaling.h"

#include <QStringList>
#include <QToolTip>
#include <algorithm>

namespace editor {

namespace {

constexpr int symbolMargin = 1;
constexpr int dwellMs = 500;
const QColor errorColour(0xFF, 0x30, 0x30);
const QColor warningColour(0xFF, 0xA5, 0x00);

} // namespace

long positionOfLineColumn(CodeEditor& editor, int line, int column) {
    line = std::clamp(line, 0, std::max(editor.lines() - 1, 0));
    const long lineStart = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long lineEnd = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    if (column <= 0)
        return lineStart;
    // Scintilla walks UTF-16 units over its bytes itself, without a copy of the line; past the
    // text's end it answers 0.
    const long position =
        editor.SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, lineStart, column);
    return position <= lineStart || position > lineEnd ? lineEnd : position;
}

std::pair<long, long> positionsOfProblem(CodeEditor& editor, const qsp::Problem& problem) {
    return {positionOfLineColumn(editor, problem.line, problem.column),
            positionOfLineColumn(editor, problem.endLine, problem.endColumn)};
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
}

int ProblemMarks::indicatorOf(qsp::Severity severity) const {
    return severity == qsp::Severity::Error ? errorIndicator_ : warningIndicator_;
}

int ProblemMarks::markerOf(qsp::Severity severity) const {
    return severity == qsp::Severity::Error ? errorMarker_ : warningMarker_;
}

void ProblemMarks::show(const std::vector<qsp::Problem>& problems) {
    problems_ = problems;
    const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (const int indicator : {errorIndicator_, warningIndicator_}) {
        editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
    }
    editor_.markerDeleteAll(errorMarker_);
    editor_.markerDeleteAll(warningMarker_);
    for (std::size_t i = 0; i < problems_.size(); ++i) {
        const qsp::Problem& problem = problems_[i];
        const auto [start, end] = positionsOfProblem(editor_, problem);
        editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                              indicatorOf(problem.severity));
        // The value names the problem, for the tooltip; zero would mean no indicator.
        editor_.SendScintilla(QsciScintillaBase::SCI_SETINDICATORVALUE, i + 1);
        editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
        editor_.markerAdd(problem.line, markerOf(problem.severity));
    }
}

void ProblemMarks::showMessageAt(long position, int x, int y) {
    if (position < 0)
        return;
    QStringList messages;
    for (const int indicator : {errorIndicator_, warningIndicator_}) {
        const auto value = static_cast<std::size_t>(
            editor_.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, position));
        if (value > 0 && value <= problems_.size())
            messages.append(problems_[value - 1].message);
    }
    if (!messages.isEmpty())
        QToolTip::showText(editor_.viewport()->mapToGlobal(QPoint(x, y)), messages.join(u'\n'),
                           editor_.viewport());
}

} // namespace editor

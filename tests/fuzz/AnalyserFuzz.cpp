// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "qsp/lvAnalyser.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

// The QSP analyser on any text. What it reports must point into the text, every header line
// must come out either as a location or as lost (and a lost one is named by an error), and the
// kind of line break must change nothing: the editor keeps LF, while files come with CR LF.
using namespace Qt::StringLiterals;

namespace {

QString describe(const QString& text) {
    return u"text: "_s + fuzz::visible(text.left(200));
}

// The lines as the analyser counts them: CR LF, a lone CR and a lone LF each end one.
QStringList linesOf(const QString& text) {
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    return text.split(lineBreak);
}

QString withBreaks(const QString& text, const QString& lineBreak) {
    return linesOf(text).join(lineBreak);
}

void checkRanges(const qsp::Analysis& analysis, const QStringList& lines, const QString& text) {
    int previousLine = 0;
    for (const qsp::Problem& problem : analysis.problems) {
        const bool inside = problem.line >= 0 && problem.endLine < lines.size() &&
                            problem.column >= 0 && problem.column <= lines[problem.line].size() &&
                            problem.endColumn <= lines[problem.endLine].size();
        const bool ordered =
            problem.endLine > problem.line ||
            (problem.endLine == problem.line && problem.endColumn >= problem.column);
        fuzz::check(inside && ordered, "a problem's range lies in the text",
                    describe(text) +
                        u"\nproblem at %1:%2-%3:%4 "_s.arg(problem.line)
                            .arg(problem.column)
                            .arg(problem.endLine)
                            .arg(problem.endColumn) +
                        problem.message);
        fuzz::check(problem.line >= previousLine, "problems come in the order of their lines",
                    describe(text));
        previousLine = problem.line;
    }
}

void checkHeaders(const qsp::Analysis& analysis, const QStringList& lines, const QString& text) {
    std::vector<int> expected;
    for (int line = 0; line < lines.size(); ++line)
        if (lines[line].startsWith(u'#'))
            expected.push_back(line);
    std::vector<int> found;
    int previousEnd = -1;
    for (const qsp::AnalysedLocation& location : analysis.locations) {
        fuzz::check(location.line > previousEnd &&
                        location.endLine.value_or(lines.size()) > location.line,
                    "locations follow each other, each ending after its header", describe(text));
        previousEnd = location.endLine.value_or(lines.size());
        found.push_back(location.line);
    }
    for (const qsp::LostHeader& header : analysis.lost) {
        found.push_back(header.line);
        // A message names at most ten lost locations.
        if (analysis.lost.size() > 10)
            continue;
        const bool named = std::any_of(
            analysis.problems.begin(), analysis.problems.end(), [&](const qsp::Problem& problem) {
                return problem.severity == qsp::Severity::Error &&
                       problem.message.contains(u"«"_s + header.name + u"»"_s);
            });
        fuzz::check(named, "a lost header is named by an error", describe(text));
    }
    std::sort(found.begin(), found.end());
    fuzz::check(found == expected, "every header line is a location or lost", describe(text));
}

bool sameAnalysis(const qsp::Analysis& a, const qsp::Analysis& b) {
    return a.locations == b.locations && a.lost == b.lost && a.problems == b.problems;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The analyser stops at a NUL character and passes over a byte-order mark, as the compiler
    // does; the properties are about the rest.
    QString text = QString::fromUtf8(fuzzBytes(data, size));
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);

    const QString withLf = withBreaks(text, u"\n"_s);
    const qsp::Analysis analysis = qsp::analyse(withLf);
    const QStringList lines = linesOf(withLf);
    checkRanges(analysis, lines, withLf);
    checkHeaders(analysis, lines, withLf);
    fuzz::check(sameAnalysis(analysis, qsp::analyse(withBreaks(text, u"\r\n"_s))),
                "CR LF breaks give what LF breaks give", describe(withLf));
    return 0;
}

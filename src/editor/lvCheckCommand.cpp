// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCheckCommand.h"

#include "editor/lvCompileCommand.h"
#include "editor/lvSourceFormat.h"
#include "qsp/lvAnalyser.h"
#include "xi/XIStorage.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace editor {
namespace {

constexpr int kErrorsFound = 1;
constexpr int kFileUnreadable = 2;

// The start of each line of a text whose lines are joined by LF, as the editor holds it.
std::vector<qsizetype> lineStarts(QStringView text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        starts.push_back(at + 1);
    return starts;
}

// A column as people and their tools count it: a character outside the basic plane is one,
// though it takes two UTF-16 units.
qsizetype characterColumn(QStringView text, const std::vector<qsizetype>& starts, int line,
                          int column) {
    if (line < 0 || std::size_t(line) >= starts.size())
        return column;
    const QStringView rest = text.sliced(starts[std::size_t(line)]);
    const QStringView before = rest.first(std::clamp<qsizetype>(column, 0, rest.size()));
    return column -
           std::count_if(before.begin(), before.end(), [](QChar c) { return c.isLowSurrogate(); });
}

} // namespace

IxiStoragePtr createUserSettings() {
    return TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"Software"_s, u"Lorvane"_s);
}

qsp::SourceMarkers markersInSettings(IxiStorage& settings) {
    try {
        return markersOf(
            splitArguments(settings.ReadString(u"CompilerOptions"_s, defaultCompilerOptions())));
    } catch (const platform::Exception&) {
        return markersOf(splitArguments(defaultCompilerOptions()));
    }
}

int runCheck(const QStringList& files, const qsp::SourceMarkers& markers, QTextStream& out,
             QTextStream& err) {
    int exitCode = 0;
    for (const QString& file : files) {
        QString text;
        try {
            text = textOfUtf8(readSourceFile(file).utf8);
        } catch (const platform::Exception& error) {
            // What came before is shown before the reason, even where both go to one terminal.
            out.flush();
            err << file << u": "_s << error.message() << u'\n';
            err.flush();
            exitCode = kFileUnreadable;
            continue;
        }
        std::vector<qsp::Problem> problems = qsp::analyse(text, markers).problems;
        std::stable_sort(problems.begin(), problems.end(),
                         [](const qsp::Problem& first, const qsp::Problem& second) {
                             return std::pair(first.line, first.column) <
                                    std::pair(second.line, second.column);
                         });
        const std::vector<qsizetype> starts = lineStarts(text);
        for (const qsp::Problem& problem : problems) {
            const bool isError = problem.severity == qsp::Severity::Error;
            out << file << u':' << problem.line + 1 << u':'
                << characterColumn(text, starts, problem.line, problem.column) + 1 << u": "_s
                << (isError ? u"error"_s : u"warning"_s) << u": "_s << problem.message << u'\n';
            if (isError && exitCode == 0)
                exitCode = kErrorsFound;
        }
    }
    out.flush();
    return exitCode;
}

} // namespace editor

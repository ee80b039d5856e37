// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvAnalyser.h"
#include "qsp/lvBuiltins.h"
#include "qsp/lvLocationReference.h"
#include "support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using qsp::analyse;
using qsp::AnalysedLocation;
using qsp::LostHeader;
using qsp::Problem;
using qsp::Severity;

namespace qsp {
// gtest prints failing values through these overloads, found by argument-dependent lookup because
// they sit in namespace qsp. A missing endLine prints as "none".
void PrintTo(const AnalysedLocation& location, std::ostream* out) {
    *out << '{' << location.name.toStdString() << ", " << location.line << ", "
         << (location.endLine ? std::to_string(*location.endLine) : "none") << '}';
}
void PrintTo(const LostHeader& header, std::ostream* out) {
    *out << '{' << header.name.toStdString() << ", " << header.line << '}';
}
void PrintTo(const Problem& problem, std::ostream* out) {
    *out << (problem.severity == Severity::Error ? "error " : "warning ") << problem.line << ':'
         << problem.column << '-' << problem.endLine << ':' << problem.endColumn << ' '
         << problem.message.toStdString();
}
} // namespace qsp

namespace {

// Marks a location whose end line the analyser never found, so its endLine stays empty.
constexpr auto none = std::nullopt;

// The lines are zero-based. Each expected location holds its trimmed name, header line and end
// line. Each lost header is one the compiler never sees as a location, because an earlier string,
// brace block or missing end line swallowed it.
struct LocationCase {
    const char* why;
    QString text;
    std::vector<AnalysedLocation> locations;
    std::vector<LostHeader> lost;
};

TEST(AnalyserLocations, FollowTheCompiler) {
    const LocationCase cases[] = {
        {"two locations", u"#A\npl 1\n-\n# B \n-\n"_s, {{u"A"_s, 0, 2}, {u"B"_s, 3, 4}}, {}},
        {"the end marker is a prefix",
         u"#A\n--- A ---\n#B\n-конец"_s,
         {{u"A"_s, 0, 1}, {u"B"_s, 2, 3}},
         {}},
        {"only the first column counts", u"#A\n -\n-\n #B\n-\n"_s, {{u"A"_s, 0, 2}}, {}},
        {"text between locations is skipped",
         u"x 'y\n#A\n-\n'{\n#B\n-\n"_s,
         {{u"A"_s, 1, 2}, {u"B"_s, 4, 5}},
         {}},
        {"a quote in a comment opens a string",
         u"#A\n! don't\n-\n#B\n-\n"_s,
         {{u"A"_s, 0, none}},
         {{u"B"_s, 3}}},
        {"a doubled quote stays inside the string",
         u"#A\n'it''s'\n-\n#B\n-\n"_s,
         {{u"A"_s, 0, 2}, {u"B"_s, 3, 4}},
         {}},
        {"a brace inside a string does not count",
         u"#A\n*pl '{'\n-\n#B\n-\n"_s,
         {{u"A"_s, 0, 2}, {u"B"_s, 3, 4}},
         {}},
        {"a quote inside braces hides the closing brace",
         u"#A\n{ 'x }\n-\n#B\n}\n-\n"_s,
         {{u"A"_s, 0, none}},
         {{u"B"_s, 3}}},
        {"a string across the end line ends later",
         u"#A\n'x\n-\n#B\n'\n-\n#C\n-"_s,
         {{u"A"_s, 0, 5}, {u"C"_s, 6, 7}},
         {{u"B"_s, 3}}},
        {"no end line swallows the next header",
         u"#A\n#B\n-\n#C\n"_s,
         {{u"A"_s, 0, 2}, {u"C"_s, 3, none}},
         {{u"B"_s, 1}}},
        {"CR LF and lone CR breaks", u"#A\r\n-\r#B\r\n-"_s, {{u"A"_s, 0, 1}, {u"B"_s, 2, 3}}, {}},
        {"a bare hash is a location without a name", u"#\n-\n"_s, {{u""_s, 0, 1}}, {}},
        {"the old description and action form reads strings across lines",
         u"#A\n! BASE\n*P 'a\n#B\n-\nb' -\nACT 'x': '\nEND\n! END BASE\n-\n#C\n-"_s,
         {{u"A"_s, 0, 9}, {u"C"_s, 10, 11}},
         {{u"B"_s, 3}}},
        {"a string of the old form left open stops the compiler",
         u"#A\n! BASE\n*PL \"a\n-\n#B\n-\n"_s,
         {{u"A"_s, 0, none}},
         {{u"B"_s, 4}}},
        {"the old form only after its opening line",
         u"#A\n*P 'a\n-\n#B\n-\n"_s,
         {{u"A"_s, 0, none}},
         {{u"B"_s, 3}}},
        {"a NUL ends the text", u"#A\n-\n"_s + QChar(0) + u"#B\n-\n"_s, {{u"A"_s, 0, 1}}, {}},
    };
    // SCOPED_TRACE adds the case's reason to any failure, so a mismatch names the case that broke.
    for (const LocationCase& locationCase : cases) {
        SCOPED_TRACE(locationCase.why);
        // Called without markers, so the defaults apply: "#" starts a location and "-" ends it, as
        // the cases rely on.
        const qsp::Analysis analysis = analyse(locationCase.text);
        EXPECT_EQ(analysis.locations, locationCase.locations);
        EXPECT_EQ(analysis.lost, locationCase.lost);
    }
}

TEST(AnalyserLocations, TakeTheCompilersMarkers) {
    const struct {
        const char* why;
        QString text;
        qsp::SourceMarkers markers;
        std::vector<AnalysedLocation> locations;
        std::vector<LostHeader> lost;
    } cases[] = {
        {"another end marker",
         u"#A\n-\n--\n#B\n--- B"_s,
         {u"#"_s, u"--"_s},
         {{u"A"_s, 0, 2}, {u"B"_s, 3, 4}},
         {}},
        {"another start marker; a hash is code then",
         u"@A\n#x\n~\n@ B \n'\n@C\n'\n~\n#D\n~\n"_s,
         {u"@"_s, u"~"_s},
         {{u"A"_s, 0, 2}, {u"B"_s, 3, 7}},
         {{u"C"_s, 5}}},
        {"a start marker of several characters, in the first column",
         u"Loc: A\n-\n Loc:B\nLoc:B\nLoc:C\n-\n"_s,
         {u"Loc:"_s, u"-"_s},
         {{u"A"_s, 0, 1}, {u"B"_s, 3, 5}},
         {{u"C"_s, 4}}},
        {"no start marker: every line outside a location starts one",
         u"A\n-\n B\n#C\n-\n"_s,
         {u""_s, u"-"_s},
         {{u"A"_s, 0, 1}, {u"B"_s, 2, 4}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The same markers that the compiler would get are passed to the analyser.
        const qsp::Analysis analysis = analyse(c.text, c.markers);
        EXPECT_EQ(analysis.locations, c.locations);
        EXPECT_EQ(analysis.lost, c.lost);
    }
}

struct ProblemCase {
    const char* why;
    QString text;
    std::vector<Problem> problems;
};

Problem error(int line, int column, int endColumn, const QString& message) {
    return {Severity::Error, line, column, line, endColumn, message};
}

// Same shape as error, with Warning severity. Jump and argument-count findings use it.
Problem warning(int line, int column, int endColumn, const QString& message) {
    return {Severity::Warning, line, column, line, endColumn, message};
}

// The whole problem list must match in content and order, so one extra or reordered problem fails
// the case.
void expectProblems(const ProblemCase& problemCase) {
    SCOPED_TRACE(problemCase.why);
    EXPECT_EQ(analyse(problemCase.text).problems, problemCase.problems);
}

// The message names every later location the compiler will lose. If nothing follows, it says
// instead that the last location will not be closed. The reported quote is the one that actually
// stays open. In "pl 'x' + 'y" that is column 9, not the first quote.
TEST(AnalyserProblems, OpenStringsAndBraces) {
    const ProblemCase cases[] = {
        {"a string that swallows two locations",
         u"#A\n*pl 'x\n-\n#B\n-\n#C\n-\n"_s,
         {error(1, 4, 5, u"Незакрытая строка: локации «B», «C» будут потеряны компилятором"_s)}},
        {"a string that swallows one location",
         u"#A\n! don't\n-\n#B\n-\n"_s,
         {error(1, 5, 6, u"Незакрытая строка: локация «B» будет потеряна компилятором"_s)}},
        {"a brace block",
         u"#A\nx = {\n-\n#B\n-\n"_s,
         {error(1, 4, 5, u"Незакрытая скобка {: локация «B» будет потеряна компилятором"_s)}},
        {"a string open in the last location",
         u"#A\n-\n#B\n\"x\n-\n"_s,
         {error(3, 0, 1, u"Незакрытая строка: локация «B» не будет закрыта"_s)}},
        {"a quote left out, found where the strings after it turn inside out",
         u"#A\npl 'x\np 'y' + 'z'\nx = 1\ngt 'y'\n-\n#B\n'b'\n-\n#C\n-\n"_s,
         {error(1, 3, 4, u"Незакрытая строка: локации «B», «C» будут потеряны компилятором"_s)}},
        {"a string left open after one closed on its line",
         u"#A\npl 'x' + 'y\n-\n#B\n-\n"_s,
         {error(1, 9, 10, u"Незакрытая строка: локация «B» будет потеряна компилятором"_s)}},
        {"a string left open a line after one across lines",
         u"#A\npl 'x\ny'\np 'z\n-\n#B\n-\n"_s,
         {error(3, 2, 3, u"Незакрытая строка: локация «B» будет потеряна компилятором"_s)}},
        {"strings and blocks across lines are fine", u"#A\n'a\nb'\n{\nc\n}\n-\n"_s, {}},
    };
    for (const ProblemCase& problemCase : cases)
        expectProblems(problemCase);
}

TEST(AnalyserProblems, LocationsAndTheirNames) {
    const ProblemCase cases[] = {
        {"no end line before the next header",
         u"#A\n#B\n-\n"_s,
         {error(0, 0, 2,
                u"Нет строки конца локации «A» (начинается с «-»): локация «B» будет потеряна "
                u"компилятором"_s)}},
        {"the last location without an end line",
         u"#A\n-\n#B\npl 1"_s,
         {error(2, 0, 2, u"Нет строки конца локации «B» (начинается с «-»)"_s)}},
        {"names equal as the player compares them",
         u"#Дом\n-\n# дОМ \n-\n"_s,
         {error(2, 0, 6, u"Повторное имя локации «дОМ»: такая же есть в строке 1"_s)}},
        {"an empty name", u"#  \n-\n"_s, {error(0, 0, 3, u"Локация без имени"_s)}},
    };
    for (const ProblemCase& problemCase : cases)
        expectProblems(problemCase);
}

// A line whose statement ends in a colon opens a block that needs an "end". A colon followed by
// more code is a one-line form. The error spans the keyword, as in "  if a:" at columns 2 to 4.
// Neither the location's end line nor an "end" after "&" closes a block.
TEST(AnalyserProblems, MultiLineBlocks) {
    const ProblemCase cases[] = {
        {"closed blocks",
         u"#A\nif a:\n  act 'x':\n  end\nelse\n  loop while b:\n  end\nEND\n-\n"_s,
         {}},
        {"one-line forms need no end", u"#A\nif a: b\nact 'x': gt 'A'\nif a: b else c\n-\n"_s, {}},
        {"an if without end",
         u"#A\n  if a:\n pl 1\n-\n"_s,
         {error(1, 2, 4, u"Блок «if» не закрыт: нет «end»"_s)}},
        {"an act whose colon follows a string",
         u"#A\nAct 'Взять':\n-\n"_s,
         {error(1, 0, 3, u"Блок «act» не закрыт: нет «end»"_s)}},
        {"an end without a block",
         u"#A\npl 1\nend\n-\n"_s,
         {error(2, 0, 3, u"Лишний «end»: нет открытого блока"_s)}},
        {"an end after an ampersand closes nothing",
         u"#A\nif a:\n  pl 1 & end\n-\n"_s,
         {error(1, 0, 2, u"Блок «if» не закрыт: нет «end»"_s)}},
        {"a colon inside a string or a comment opens nothing",
         u"#A\nif a: pl 'b:'\n! if c:\n*pl 'if d:'\n-\n"_s,
         {}},
        {"a block's line that goes on across a string", u"#A\nact 'a\nb':\nend\n-\n"_s, {}},
        {"the end line closes no block",
         u"#A\nif a:\n-\n"_s,
         {error(1, 0, 2, u"Блок «if» не закрыт: нет «end»"_s)}},
    };
    for (const ProblemCase& problemCase : cases)
        expectProblems(problemCase);
}

// A jump warning spans from the keyword or function name to the closing quote. In "x = $func('d',
// 1)" that is columns 4 to 13. Names built from expressions, and text inside comments or strings,
// are never checked. A location lost to the compiler does not count as a target.
TEST(AnalyserProblems, JumpsToMissingLocations) {
    const ProblemCase cases[] = {
        {"every jump form",
         u"#A\ngt 'B'\nxgoto('z') & gs \"c\"\nx = $func('d', 1)\n-\n"_s,
         {warning(1, 0, 6, u"Нет локации «B»"_s), warning(2, 0, 9, u"Нет локации «z»"_s),
          warning(2, 13, 19, u"Нет локации «c»"_s), warning(3, 4, 13, u"Нет локации «d»"_s)}},
        {"names compared as the player does", u"#Лес \n gt ' лЕС'\n-\n"_s, {}},
        {"a later location is found", u"#A\ngoto 'B'\n-\n#B\n-\n"_s, {}},
        {"built names, comments and strings name nothing",
         u"#A\ngt $x\ngt 'a' + 'b'\n! gt 'z'\n*pl 'gt ''q'''\n-\n"_s,
         {}},
        {"a lost location is no target",
         u"#A\ngt 'B'\n#B\n-\n"_s,
         {error(0, 0, 2,
                u"Нет строки конца локации «A» (начинается с «-»): локация «B» будет потеряна "
                u"компилятором"_s),
          warning(1, 0, 6, u"Нет локации «B»"_s)}},
    };
    for (const ProblemCase& problemCase : cases)
        expectProblems(problemCase);
}

// The analyser finds the jumps of a line in its own walk over the line's statements; it must
// find exactly those that the editor's rule for the name under the caret finds.
TEST(AnalyserProblems, JumpsAreThoseOfTheCaretRule) {
    // Each line exercises a different way the caret rule finds or skips a jump: separators,
    // one-line if and act, comments, string escapes, braces, strings left open, and words that
    // only look like keywords.
    const QString lines[] = {
        u"gt 'a' & GS('b', 1) & x = $func(\"c\") + func('d')"_s,
        u"if x: gt 'a' else gt 'b'"_s,
        u"if x: ! gt 'a' & gt 'b'"_s,
        u"act 'gt': gt 'x' & ! gt 'y'"_s,
        u"gt 'a' + $b & gt 'c'"_s,
        u"  gt    'a'  & gt'b',1 & gosub ( 'c' ) & xgoto 'd'e"_s,
        u"*gt 'a' & *pl gt 'b' & add obj gt 'c'"_s,
        u"pl \"gt 'x'\" & gt 'it''s' & gt \"say \"\"hi\"\"\""_s,
        u"dynamic {gt 'x'} & gt 'y'"_s,
        u"x = {! gt 'x'} & gt 'y'"_s,
        u"gt 'a' & pl 'open"_s,
        u"gt 'a' & pl 'open\nclosed' & gt 'b'"_s,
        u"else gt 'a' & elsE ! gt 'b' & x ! gt 'c'"_s,
        u"agt 'x' & gt2 'x' & gt $x & x = func 'n' & go\u017Fub 'k'"_s,
        u"! gt 'x'"_s,
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        std::vector<Problem> expected;
        for (const qsp::LocationReference& reference :
             qsp::locationReferences(QStringView(line).first(
                 line.indexOf(u'\n') < 0 ? line.size() : line.indexOf(u'\n'))))
            expected.push_back(warning(1, int(reference.begin), int(reference.end),
                                       u"Нет локации «"_s + reference.name + u"»"_s));
        std::vector<Problem> found;
        for (const Problem& problem : analyse(u"#\u2116\n"_s + line + u"\n-\n"_s).problems)
            if (problem.message.startsWith(u"Нет локации"_s))
                found.push_back(problem);
        EXPECT_EQ(found, expected);
    }
}

// The message gives the count found and the count allowed. A name followed by "=", "[" or "+=" is
// a variable, not a statement. Commas inside strings, parentheses, brackets or braces do not split
// arguments. In "del obj 'a', 2" the warning spans the two-word name, columns 0 to 7.
TEST(AnalyserProblems, ArgumentCounts) {
    const ProblemCase cases[] = {
        {"counts within the limits",
         u"#A\npl\n*pl 'a'\naddobj 'a', 'b', 1\nclose all\nx = rand(1, 2) + max(1, 2, 3)\n-\n"_s,
         {}},
        {"too many for a statement",
         u"#A\nmsg 'a', 'b'\n-\n"_s,
         {warning(1, 0, 3, u"Оператор «msg»: аргументов 2, а нужно 1"_s)}},
        {"too few for a statement in parentheses",
         u"#A\nwait()\n-\n"_s,
         {warning(1, 0, 4, u"Оператор «wait»: аргументов 0, а нужно 1"_s)}},
        {"a two-word name",
         u"#A\ndel obj 'a', 2\n-\n"_s,
         {warning(1, 0, 7, u"Оператор «del obj»: аргументов 2, а нужно 1"_s)}},
        {"a starred statement after an ampersand",
         u"#A\nx = 1 & *P\n-\n"_s,
         {warning(1, 8, 10, u"Оператор «*P»: аргументов 0, а нужно 1"_s)}},
        {"a function in an expression",
         u"#A\nif RAND(1, 2, 3) = 1: pl $mid('a')\n-\n"_s,
         {warning(1, 3, 7, u"Функция «RAND»: аргументов 3, а нужно от 1 до 2"_s),
          warning(1, 25, 29, u"Функция «$mid»: аргументов 1, а нужно от 2 до 3"_s)}},
        {"commas inside strings, groups and braces do not count",
         u"#A\npl 'a,b' + str(arr[1, 2]) + {x, y}\n-\n"_s,
         {}},
        {"a variable named like a statement", u"#A\np = 1, 2\npl[0] = 3\nwait += 1\n-\n"_s, {}},
        {"a parenthesis left open at the line's end",
         u"#A\ngt (\nx = max(\n-\n"_s,
         {warning(1, 0, 2, u"Оператор «gt»: аргументов 0, а нужно от 1 до 20"_s),
          warning(2, 4, 7, u"Функция «max»: аргументов 0, а нужно от 1 до 20"_s)}},
    };
    for (const ProblemCase& problemCase : cases)
        expectProblems(problemCase);
}

// The published sources are sound: nothing but the jump to a location that another file of
// the same game holds.
// The quick comparison of words with keywords must agree with Qt's comparison without regard to
// case, letters outside ASCII that fold to ASCII ones included.
TEST(AnalyserKeywords, CompareAsQtComparesWithoutCase) {
    const struct {
        QString word;
        QStringView keyword;
    } cases[] = {
        {u"gt"_s, u"gt"},
        {u"GoTo"_s, u"goto"},
        {u"*PL"_s, u"*pl"},
        {u"USER_TEXT"_s, u"user_text"},
        {u"g"_s, u"gt"},
        {u"gtt"_s, u"gt"},
        {u"gs"_s, u"gt"},
        {u"\u212Aillall"_s, u"killall"},
        {u"go\u017Fub"_s, u"gosub"},
        {u"гт"_s, u"gt"},
        {u"$FUNC"_s, u"$func"},
        {u"e1se"_s, u"else"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        // The expected answer comes from Qt's case-insensitive comparison itself, so the test
        // follows Qt's folding instead of a hand-written table.
        EXPECT_EQ(qsp::isKeyword(c.word, c.keyword),
                  QStringView(c.word).compare(c.keyword, Qt::CaseInsensitive) == 0);
    }
    // This pins the outcome for the non-ASCII case directly. Without it, the test would still pass
    // if both Qt and isKeyword said false.
    EXPECT_TRUE(qsp::isKeyword(u"\u212Aillall"_s, u"killall"));
}

TEST(AnalyserProblems, NoneInTheRealSources) {
    // LORVANE_QSP_SOURCES is a folder path fixed at build time. Its .qsps files are taken in name
    // order.
    const QDir folder(QStringLiteral(LORVANE_QSP_SOURCES));
    for (const QString& name : folder.entryList({u"*.qsps"_s}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        // The file's bytes are decoded as UTF-8 before analysis.
        const qsp::Analysis analysis =
            analyse(QString::fromUtf8(testsupport::fileBytes(folder.filePath(name))));
        if (name == u"game.qsps"_s)
            EXPECT_EQ(analysis.problems,
                      (std::vector<Problem>{warning(3, 4, 14, u"Нет локации «begin»"_s)}));
        else
            EXPECT_EQ(analysis.problems, std::vector<Problem>{});
    }
}

} // namespace

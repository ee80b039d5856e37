// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvTextSearch.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using editor::FoundMatch;
using editor::SearchDirection;
using editor::SearchOptions;
using editor::TextMatch;
using editor::TextSearch;

namespace {

// These option sets feed the cases below; anyCase leaves every flag at its default, which the
// cases show to be a case-insensitive, plain-text search that also matches inside words.
constexpr SearchOptions anyCase{};
constexpr SearchOptions matchCase{.matchCase = true};
constexpr SearchOptions wholeWords{.wholeWords = true};
constexpr SearchOptions expression{.regularExpression = true};
constexpr SearchOptions wholeWordExpression{.wholeWords = true, .regularExpression = true};
constexpr auto forward = SearchDirection::Forward;
constexpr auto backward = SearchDirection::Backward;

// One find call with its expected result; why goes to SCOPED_TRACE so a failure names its case,
// and a found of std::nullopt means no match anywhere in the text.
struct FindCase {
    const char* why;
    QString text;
    QString pattern;
    SearchOptions options;
    qsizetype from;
    SearchDirection direction;
    std::optional<FoundMatch> found;
};

// Builds an expected FoundMatch of the given start and length whose second field is false, for a
// match reached without passing the end or start of the text.
FoundMatch at(qsizetype start, qsizetype length) {
    return {{start, length}, false};
}

// The same range with the second field true, for a search that ran off one end of the text and
// went on from the other before it found the match.
FoundMatch wrappedTo(qsizetype start, qsizetype length) {
    return {{start, length}, true};
}

// Traced offsets: in "gt 'a' & gt 'b'" from 1, the gt at 0 begins before the start, so the next
// one is at 9; backward from 10 in "gt a gt b gt", the gt at 10 does not begin before the start,
// so 5 is found.
TEST(TextSearch, FindsForwardAndBackwardAndWrapsAround) {
    const FindCase cases[] = {
        {"the first match at or after the start", u"gt 'a' & gt 'b'"_s, u"gt"_s, anyCase, 1,
         forward, at(9, 2)},
        {"a match starting at the start", u"gt 'a'"_s, u"gt"_s, anyCase, 0, forward, at(0, 2)},
        {"Latin letters in any case", u"pl 'x': GT 'b'"_s, u"gt"_s, anyCase, 0, forward, at(8, 2)},
        {"Cyrillic letters in any case", u"act 'ЁЛКА'"_s, u"ёлка"_s, anyCase, 0, forward, at(5, 4)},
        {"А and а are one letter", u"Мама"_s, u"ма"_s, anyCase, 0, forward, at(0, 2)},
        {"matching case tells ё from Ё", u"ЁЖ ёж"_s, u"ёж"_s, matchCase, 0, forward, at(3, 2)},
        {"whole words skip a word's part", u"gtx gt"_s, u"gt"_s, wholeWords, 0, forward, at(4, 2)},
        {"a Cyrillic letter is part of a word", u"кот котёнок"_s, u"кот"_s, wholeWords, 1, forward,
         wrappedTo(0, 3)},
        {"a digit or _ is part of a word", u"gt1 _gt gt"_s, u"gt"_s, wholeWords, 0, forward,
         at(8, 2)},
        {"past the last match the search wraps", u"gt a gt b"_s, u"gt"_s, anyCase, 6, forward,
         wrappedTo(0, 2)},
        {"backward: the last match starting before the start", u"gt a gt b gt"_s, u"gt"_s, anyCase,
         10, backward, at(5, 2)},
        {"backward from a match's start passes it", u"gt a gt"_s, u"gt"_s, anyCase, 5, backward,
         at(0, 2)},
        {"backward before the first match wraps to the last", u"gt a gt b"_s, u"gt"_s, anyCase, 0,
         backward, wrappedTo(5, 2)},
        {"nothing anywhere", u"pl 'a'"_s, u"gt"_s, anyCase, 0, forward, std::nullopt},
        {"nothing backward either", u"pl 'a'"_s, u"gt"_s, anyCase, 6, backward, std::nullopt},
        {"a regular expression", u"x = 12 + 345"_s, u"\\d+"_s, expression, 6, forward, at(9, 3)},
        {"^ and $ mean a line's start and end", u"a pl\npl a"_s, u"^pl|a$"_s, expression, 1,
         forward, at(5, 2)},
        {"\\w knows Cyrillic", u"'Ёжик'"_s, u"\\w+"_s, expression, 0, forward, at(1, 4)},
        {"an expression in any case", u"ЁЖИК"_s, u"ёж\\w+"_s, expression, 0, forward, at(0, 4)},
        {"whole words with an expression", u"gosub gs"_s, u"g\\w*s"_s, wholeWordExpression, 1,
         forward, at(6, 2)},
        {"empty matches are skipped", u"ab xx"_s, u"x*"_s, expression, 0, forward, at(3, 2)},
        {"an expression backward", u"1 22 333"_s, u"\\d+"_s, expression, 5, backward, at(2, 2)},
        {"an empty pattern finds nothing", u"abc"_s, u""_s, anyCase, 0, forward, std::nullopt},
    };
    // SCOPED_TRACE puts each case's why into any failure message, since every case shares the one
    // EXPECT_EQ below.
    for (const FindCase& findCase : cases) {
        SCOPED_TRACE(findCase.why);
        // A new TextSearch is built for each case, so its pattern and options apply to that call
        // alone.
        EXPECT_EQ(TextSearch(findCase.pattern, findCase.options)
                      .find(findCase.text, findCase.from, findCase.direction),
                  findCase.found);
    }
}

// "(gt" leaves a group open, so it fails only when read as an expression; the invalid search must
// still answer find and replaceAll, with no match and nothing replaced.
TEST(TextSearch, AnInvalidExpressionSaysWhyAndFindsNothing) {
    const TextSearch search(u"(gt"_s, wholeWordExpression);
    EXPECT_FALSE(search.isValid());
    EXPECT_FALSE(search.errorString().isEmpty());
    EXPECT_EQ(search.find(u"(gt"_s, 0, forward), std::nullopt);
    EXPECT_EQ(search.replaceAll(u"(gt"_s, u"x"_s).count, 0);
    // Without regularExpression the same pattern is plain text, so there is no error to report.
    EXPECT_TRUE(TextSearch(u"(gt"_s, anyCase).errorString().isEmpty()) << "plain text";
}

// One replaceAll call; replaced is the whole text after withReplacement splices the returned range
// into it, and count is the number of matches replaced.
struct ReplaceCase {
    const char* why;
    QString text;
    QString pattern;
    SearchOptions options;
    QString replacement;
    QString replaced;
    qsizetype count;
};

TEST(TextSearch, ReplacesEveryMatch) {
    const ReplaceCase cases[] = {
        {"a word by a longer one", u"gt 'a'\ngt 'b'"_s, u"gt"_s, anyCase, u"goto"_s,
         u"goto 'a'\ngoto 'b'"_s, 2},
        {"Cyrillic in any case", u"Ёлка, ёлка, ЁЛКА"_s, u"ёлка"_s, anyCase, u"ель"_s,
         u"ель, ель, ель"_s, 3},
        {"matching case", u"Ёлка, ёлка"_s, u"ёлка"_s, matchCase, u"ель"_s, u"Ёлка, ель"_s, 1},
        {"whole words only", u"gt gtx xgt gt"_s, u"gt"_s, wholeWords, u"goto"_s,
         u"goto gtx xgt goto"_s, 2},
        {"plain text takes $1 as it is", u"a"_s, u"a"_s, anyCase, u"$1\\1"_s, u"$1\\1"_s, 1},
        {"captures as \\1 and $1", u"x=1, y=22"_s, u"(\\w)=(\\d+)"_s, expression, u"$2=\\1"_s,
         u"1=x, 22=y"_s, 2},
        {"the whole match, escapes and a missing group", u"ab"_s, u"b"_s, expression,
         u"[\\0$0\\t\\n\\\\$$\\5]"_s, u"a[bb\t\n\\$]"_s, 1},
        {"empty matches insert", u"pl\npl"_s, u"^"_s, expression, u"  "_s, u"  pl\n  pl"_s, 2},
        {"captures of Cyrillic words", u"act 'Лес': gt 'Лес'"_s, u"'(\\w+)'"_s, expression,
         u"'$1 2'"_s, u"act 'Лес 2': gt 'Лес 2'"_s, 2},
        {"nothing to replace", u"pl"_s, u"gt"_s, anyCase, u"x"_s, u"pl"_s, 0},
    };
    for (const ReplaceCase& replaceCase : cases) {
        SCOPED_TRACE(replaceCase.why);
        const editor::ReplacedRange range =
            TextSearch(replaceCase.pattern, replaceCase.options)
                .replaceAll(replaceCase.text, replaceCase.replacement);
        // Applying the range to the original text checks its start, end and new text together.
        EXPECT_EQ(withReplacement(replaceCase.text, range), replaceCase.replaced);
        EXPECT_EQ(range.count, replaceCase.count);
    }
}

// Offsets: gt lies at 5–7 and 17–19, and each goto adds 2 characters. A caret at 2 stays; 13 comes
// after the first match and moves to 15; 18 lies inside the second and goes to that replacement's
// start, 17 + 2 = 19; 27 comes after both and moves to 31.
TEST(TextSearch, ReplacingAllChangesOnlyFromTheFirstMatchToTheLastAndKeepsTheCaret) {
    const QString text = u"pl 1\ngt 'a'\npl 2\ngt 'b'\npl 3"_s;
    const TextSearch search(u"gt"_s, anyCase);
    const struct {
        const char* why;
        qsizetype caret;
        qsizetype movedTo;
    } cases[] = {
        {"before the first match", 2, 2},
        {"between the matches, after one", 13, 15},
        {"inside a match: to its replacement's start", 18, 19},
        {"after both matches", 27, 31},
    };
    for (const auto& caretCase : cases) {
        SCOPED_TRACE(caretCase.why);
        // search is const, so replaceAll is a const member and every case begins from the same
        // search.
        const editor::ReplacedRange range = search.replaceAll(text, u"goto"_s, caretCase.caret);
        // The range runs from the first match's start to the second match's end in the original
        // text, so the lines before and after are left as they were.
        EXPECT_EQ(range.start, 5);
        EXPECT_EQ(range.end, 19);
        EXPECT_EQ(range.text, u"goto 'a'\npl 2\ngoto"_s);
        EXPECT_EQ(range.caret, caretCase.movedTo);
    }
}

// Starting at 3 skips the match at 0, so the gs at 14 is found, and its captures are Поле and 2,
// not Лес and 1.
TEST(TextSearch, OneMatchIsReplacedWithItsOwnCaptures) {
    const QString text = u"gs 'Лес', 1 & gs 'Поле', 2"_s;
    const TextSearch search(u"gs '(\\w+)', (\\d)"_s, expression);
    const std::optional<FoundMatch> found = search.find(text, 3, forward);
    ASSERT_TRUE(found);
    EXPECT_EQ(search.matchAt(text, found->match.start), found->match);
    // matchAt finds a match only if one begins exactly at the given position; one character
    // further in, there is none.
    EXPECT_EQ(search.matchAt(text, found->match.start + 1), std::nullopt);
    EXPECT_EQ(search.replacementFor(text, found->match, u"gosub '$1', \\2"_s),
              u"gosub 'Поле', 2"_s);
    // A plain-text search has no groups, so $1 in the replacement is kept as written.
    EXPECT_EQ(TextSearch(u"gs"_s, anyCase).replacementFor(text, {0, 2}, u"$1"_s), u"$1"_s);
}

} // namespace

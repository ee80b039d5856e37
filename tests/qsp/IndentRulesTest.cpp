// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvIndentRules.h"

#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// With a width of 2, tab stops fall on even columns. That is why an empty line above sends column
// 0 to 2, and column 3 to 4.
constexpr int tabWidth = 2;

struct TabCase {
    const char* why;
    QString lineAbove;
    int caretColumn;
    int target;
};

// A word is a run of non-blanks, so "'Go':" counts as one word. From column 5, inside it, the
// caret jumps to 10, where "gt" starts. In "\t\tpl" two tabs of width 2 put "pl" at column 4.
TEST(SmartTab, GoesToTheNextWordOfTheLineAbove) {
    const TabCase cases[] = {
        {"to the first word", u"    if x:"_s, 0, 4},
        {"past the current word to the next", u"act 'Go': gt 'Cave'"_s, 0, 4},
        {"from inside a word to the next", u"act 'Go': gt 'Cave'"_s, 5, 10},
        {"from a word start to the next", u"act 'Go': gt 'Cave'"_s, 10, 13},
        {"no word after the caret: next tab stop", u"act"_s, 3, 4},
        {"an empty line above: next tab stop", u""_s, 0, 2},
        {"odd column to the next tab stop", u""_s, 3, 4},
        {"tabs above count to their tab stops", u"\t\tpl"_s, 0, 4},
        {"a tab after a word", u"a\tb"_s, 0, 2},
    };
    for (const TabCase& tabCase : cases) {
        SCOPED_TRACE(tabCase.why);
        EXPECT_EQ(qsp::smartTabColumn(tabCase.lineAbove, tabCase.caretColumn, tabWidth),
                  tabCase.target);
    }
}

struct BackspaceCase {
    const char* why;
    QString lineAbove;
    int indent;
    // nullopt means no word of the line above starts left of the indent, so the caller has no
    // smart target to move back to.
    std::optional<int> target;
};

// Only word starts strictly left of the indent count. From 10, which is itself a word start, the
// target is 4. In "    if" the indent 4 sits exactly on the only word start, so the result is
// nullopt.
TEST(SmartBackspace, GoesBackToTheLastWordStartOfTheLineAbove) {
    const BackspaceCase cases[] = {
        {"back to the indentation above", u"    if x:"_s, 6, 4},
        {"back to a word start left of the caret", u"act 'Go': gt 'Cave'"_s, 12, 10},
        {"at a word start: to the one before", u"act 'Go': gt 'Cave'"_s, 10, 4},
        {"back to column 0", u"pl 1"_s, 2, 0},
        {"no word left of the caret", u"    if"_s, 4, std::nullopt},
        {"an empty line above", u""_s, 4, std::nullopt},
    };
    for (const BackspaceCase& backspaceCase : cases) {
        SCOPED_TRACE(backspaceCase.why);
        EXPECT_EQ(
            qsp::smartBackspaceColumn(backspaceCase.lineAbove, backspaceCase.indent, tabWidth),
            backspaceCase.target);
    }
}

} // namespace

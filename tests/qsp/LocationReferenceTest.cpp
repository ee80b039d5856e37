// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvLocationReference.h"
#include "qsp/lvLocations.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

namespace qsp {
// Lets gtest show references as {name, begin, end} when an EXPECT_EQ on them fails.
void PrintTo(const LocationReference& reference, std::ostream* out) {
    *out << '{' << reference.name.toStdString() << ", " << reference.begin << ", " << reference.end
         << '}';
}
} // namespace qsp

namespace {

struct ReferenceCase {
    // The line with "|" where the caret is.
    QString line;
    // nullopt when the caret is on no location reference.
    std::optional<QString> name;
};

// The table covers gt, xgt, gs, goto, gosub and func in any case, with or without parentheses. It
// also covers doubled quotes, several statements joined by "&" or if/else, and strings that do not
// name a location: a second argument, a string followed by "+", an unclosed string, keywords glued
// to other letters, and comments.
TEST(LocationReferenceRule, FindsTheNameAtTheCaret) {
    const ReferenceCase cases[] = {
        {u"gt 'Д|ом'"_s, u"Дом"_s},
        {u"GoTo \"Ле|с\""_s, u"Лес"_s},
        {u"xgt 'a|'"_s, u"a"_s},
        {u"XGOTO '|a'"_s, u"a"_s},
        {u"gs 'a|', 1, $x"_s, u"a"_s},
        {u"gosub 'a|'"_s, u"a"_s},
        {u"gt'a|'"_s, u"a"_s},
        {u"  gt    'a|'  "_s, u"a"_s},
        // The whole statement counts, from its keyword to just after the closing quote.
        {u"|gt 'a'"_s, u"a"_s},
        {u"g|t 'a'"_s, u"a"_s},
        {u"gt |  'a'"_s, u"a"_s},
        {u"gt 'a'|"_s, u"a"_s},
        {u"gt 'a' |"_s, std::nullopt},
        {u"|  gt 'a'"_s, std::nullopt},
        // Arguments in parentheses, and the functions.
        {u"gs('lo|c', 1)"_s, u"loc"_s},
        {u"gs ( 'lo|c' )"_s, u"loc"_s},
        {u"x = func('n|ame', 1)"_s, u"name"_s},
        {u"$x = $FUNC(\"n|ame\")"_s, u"name"_s},
        {u"x = func 'n|ame'"_s, std::nullopt},
        // A doubled quote stands for one.
        {u"gt 'it''|s'"_s, u"it's"_s},
        {u"gt \"say \"\"|hi\"\"\""_s, u"say \"hi\""_s},
        {u"gt \"it'|s\""_s, u"it's"_s},
        // Several statements on a line.
        {u"pl 1 & gt 'b|'"_s, u"b"_s},
        {u"gt 'a|' & gt 'b'"_s, u"a"_s},
        {u"gt 'a' & gt 'b|'"_s, u"b"_s},
        {u"if x: gt 'a' else gt 'b|'"_s, u"b"_s},
        {u"if x: gt 'a|' else gt 'b'"_s, u"a"_s},
        {u"act 'gt': gt 'x|'"_s, u"x"_s},
        {u"if a ! 1: gt 'x|'"_s, u"x"_s},
        {u"dynamic {gt 'x|'}"_s, u"x"_s},
        // Strings that name no location.
        {u"*pl 'g|t'"_s, std::nullopt},
        {u"act 'g|t': gt 'x'"_s, std::nullopt},
        {u"pl \"gt 'x|'\""_s, std::nullopt},
        {u"gs 'a', 'b|'"_s, std::nullopt},
        {u"gt 'a|' + $b"_s, std::nullopt},
        {u"gt $lo|c"_s, std::nullopt},
        {u"gt 'ab|c"_s, std::nullopt},
        {u"agt 'x|'"_s, std::nullopt},
        {u"gt2 'x|'"_s, std::nullopt},
        // Comments.
        {u"! gt 'x|'"_s, std::nullopt},
        {u"  !gt 'x|'"_s, std::nullopt},
        {u"gt 'a' & ! gt 'b|'"_s, std::nullopt},
        {u"|"_s, std::nullopt},
    };
    for (const ReferenceCase& referenceCase : cases) {
        SCOPED_TRACE(referenceCase.line.toStdString());
        QString line = referenceCase.line;
        // The caret becomes the column of "|" once it is removed. For example, "gt 'Д|ом'" turns
        // into "gt 'Дом'" with the caret at 5, between "Д" and "о".
        const qsizetype caret = line.indexOf(u'|');
        line.remove(caret, 1);
        EXPECT_EQ(qsp::locationNameAt(line, caret), referenceCase.name);
    }
}

TEST(LocationReferenceRule, NamesMatchAsThePlayerMatchesThem) {
    const std::vector<qsp::Location> locations{
        {u"Начало"_s, 0}, {u"  Ёлка  "_s, 4}, {u"ёлка"_s, 9}, {u"Cave"_s, 12}};
    const struct {
        QString name;
        std::optional<int> line;
    } cases[] = {
        {u"Начало"_s, 0}, {u"НАЧАЛО"_s, 0},         {u"ёЛКА"_s, 4},        {u" ёлка "_s, 4},
        {u"cave"_s, 12},  {u"Cav"_s, std::nullopt}, {u""_s, std::nullopt},
    };
    for (const auto& lookup : cases) {
        SCOPED_TRACE(lookup.name.toStdString());
        EXPECT_EQ(qsp::lineOfLocation(locations, lookup.name), lookup.line);
    }
}

// Every reference of a line, with the range from its keyword to after its string; the rule is
// the caret rule's, so a few lines show that the two agree.
TEST(LocationReferenceRule, ListsEveryReferenceOfALine) {
    using qsp::LocationReference;
    // Ranges run from the keyword to just past the closing quote, and a "$" before func is
    // included. In the first line "GS('b', 1)" gives 9..15, and "$func(\"c\")" gives 26..35. The
    // last three lines show that a string followed by "+", strings inside pl or a comment, and an
    // unclosed string yield no reference.
    const std::pair<QString, std::vector<LocationReference>> cases[] = {
        {u"gt 'a' & GS('b', 1) & x = $func(\"c\") + func('d')"_s,
         {{u"a"_s, 0, 6}, {u"b"_s, 9, 15}, {u"c"_s, 26, 35}, {u"d"_s, 39, 47}}},
        {u"if x: gt 'a' else gt 'b'"_s, {{u"a"_s, 6, 12}, {u"b"_s, 18, 24}}},
        {u"gt 'a' + $b & gt 'c'"_s, {{u"c"_s, 14, 20}}},
        {u"pl 'gt ''x''' & ! gt 'y'"_s, {}},
        {u"gt 'a' & gt 'open"_s, {{u"a"_s, 0, 6}}},
    };
    for (const auto& [line, references] : cases) {
        SCOPED_TRACE(line.toStdString());
        // The comparison is element by element and in order, so a reference found twice or out of
        // text order would fail.
        EXPECT_EQ(qsp::locationReferences(line), references);
    }
}

} // namespace

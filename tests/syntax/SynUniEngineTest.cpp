// SPDX-License-Identifier: GPL-3.0-or-later
#include "syntax/SynUniEngine.h"

#include "platform/base/Exception.h"
#include "support/TestNames.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;
using syntax::SynKeyList;
using syntax::SynRange;
using syntax::SynState;
using syntax::SynToken;
using syntax::SynUniSyn;

namespace {

// A group named name, holding the newline-separated words.
std::unique_ptr<SynKeyList> keyList(const QString& name, QStringView words) {
    auto list = std::make_unique<SynKeyList>(name);
    list->setKeywords(words);
    return list;
}

// A range with only an open mark, which the end of the line closes.
std::unique_ptr<SynRange> lineRange(const QString& name, const QString& open) {
    auto range = std::make_unique<SynRange>(name, open);
    range->setCloseOnEol(true);
    return range;
}

// A small rule set that exercises every feature of the engine, unrelated to QSP:
//   Main (case-insensitive): groups Alpha and Beta (Beta redefines "else", and has
//     "//", which the Line range's open mark takes over); ranges Str, Line, Block, Never
//   Str "'" ... "'" (exact case): group Esc; ranges Ins "<<" ... ">>", Quote "'" (never
//     entered: Str's own close mark wins)
//   Line "//" to the end of the line: range Inner "@", also to the end of the line
//   Block "(*" ... "*)"; Never has no open mark and cannot be entered
class TestRules : public SynUniSyn {
public:
    TestRules() : SynUniSyn(u"Main"_s) {
        SynRange& main = rootRange();
        main.setCaseSensitive(false);
        // "straße" and "éa" test that only ASCII letters fold case in a case-insensitive range.
        main.addKeyList(keyList(u"Alpha"_s, u"a\nif\niffy\nelse\nend\nstraße\néa"));
        main.addKeyList(keyList(u"Beta"_s, u"else\n->\na.b\n//"));

        auto str = std::make_unique<SynRange>(u"Str"_s, u"'"_s, u"'"_s);
        str->addKeyList(keyList(u"Esc"_s, u"Esc"));
        str->addRange(std::make_unique<SynRange>(u"Ins"_s, u"<<"_s, u">>"_s));
        str->addRange(std::make_unique<SynRange>(u"Quote"_s, u"'"_s, u"'"_s));
        main.addRange(std::move(str));

        auto line = lineRange(u"Line"_s, u"//"_s);
        line->addRange(lineRange(u"Inner"_s, u"@"_s));
        main.addRange(std::move(line));
        main.addRange(std::make_unique<SynRange>(u"Block"_s, u"(*"_s, u"*)"_s));
        main.addRange(std::make_unique<SynRange>(u"Never"_s));
        // prepare() must come after every rule is added. scanLine refuses unprepared rules, and
        // later changes are ignored until prepare() runs again.
        prepare();
    }
};

struct ScanResult {
    QString markup;
    SynState end;
};

// Every token as "{Attribute}text", and the state the line ends in.
ScanResult scan(const SynUniSyn& rules, QStringView line, SynState start) {
    std::vector<SynToken> tokens;
    ScanResult result;
    result.end = rules.scanLine(line, start, tokens);
    for (const SynToken& token : tokens)
        result.markup += u'{' + rules.attributes()[token.attribute]->name + u'}' +
                         line.sliced(token.start, token.length).toString();
    return result;
}

// Lines scanned one after the other with the state carried over, as "markup => Range"
// per line.
QString scanLines(const SynUniSyn& rules, const QStringList& lines) {
    QStringList out;
    SynState state;
    for (const QString& line : lines) {
        const ScanResult result = scan(rules, line, state);
        state = result.end;
        out << result.markup + u" => "_s + rules.range(state).name();
    }
    return out.join(u'\n');
}

TEST(SynUniDelimiters, AreExactlyTheListedAsciiCharacters) {
    // NUL, tab, LF, CR, space, !, ", #, [, \, ], ^, `, {, |, } and ~, plus % to / below and : to
    // @. So $ and _ are word characters, and so are DEL and every other control character.
    std::set<char16_t> expected = {0,  9,  10, 13, 32,  33,  34,  35, 91,
                                   92, 93, 94, 96, 123, 124, 125, 126};
    for (char16_t code = 37; code <= 47; ++code)
        expected.insert(code);
    for (char16_t code = 58; code <= 64; ++code)
        expected.insert(code);
    // Every code below 0x500 is checked, so no character outside the set may be a delimiter.
    for (char32_t code = 0; code < 0x500; ++code) {
        const bool delimiter = SynUniSyn::isDelimiter(QChar(char16_t(code)));
        EXPECT_EQ(delimiter, expected.count(char16_t(code)) == 1) << "code " << unsigned(code);
    }
    EXPECT_FALSE(SynUniSyn::isDelimiter(QChar(u'\xffff')));
}

struct ScanCase {
    const char* name;
    QStringList lines;
    QString expected;
};

// GoogleTest prints parameters with this in its messages. The case names themselves come from the
// name field through caseName.
void PrintTo(const ScanCase& param, std::ostream* out) {
    *out << param.name;
}

class SynUniScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SynUniScan, CutsLinesIntoTokens) {
    // Each case scans with new rules, so no state from another case can leak in.
    const TestRules rules;
    EXPECT_EQ(scanLines(rules, GetParam().lines), GetParam().expected);
}

// clang-format off
const ScanCase kScanCases[] = {
    {"KeywordIgnoresCaseInCaseInsensitiveRange", {u"IF If iF"_s},
     u"{Alpha}IF{Main} {Alpha}If{Main} {Alpha}iF => Main"_s},
    {"KeywordNeedsDelimiterOrLineEndAfterIt", {u"if,ifx if"_s},
     u"{Alpha}if{Main},{Main}ifx{Main} {Alpha}if => Main"_s},
    {"LongerEntryWinsWhenItEndsAtABoundary", {u"iffy iff"_s},
     u"{Alpha}iffy{Main} {Main}iff => Main"_s},
    {"NoShorterEntryIsTriedAfterAFailedWalk", {u"iffyx a.c a"_s},
     u"{Main}iffyx{Main} {Main}a{Main}.{Main}c{Main} {Alpha}a => Main"_s},
    {"LaterGroupWinsForAWordInTwoGroups", {u"else"_s}, u"{Beta}else => Main"_s},
    {"EntryEndingInDelimiterNeedsNoBoundary", {u"->x"_s}, u"{Beta}->{Main}x => Main"_s},
    {"FailedWalkBecomesPlainTokenUpToNextDelimiter", {u"a.bc a.b"_s},
     u"{Main}a{Main}.{Main}bc{Main} {Beta}a.b => Main"_s},
    {"FailedWalkFromDelimiterTakesFollowingWordCharacters", {u"-x -"_s},
     u"{Main}-x{Main} {Main}- => Main"_s},
    {"DelimiterStartingNoEntryIsOneCharacter", {u"?~<<"_s},
     u"{Main}?{Main}~{Main}<{Main}< => Main"_s},
    {"DigitsBeforeDelimiterOrEndAreANumber", {u"12 1.5 7"_s},
     u"{MainNumber}12{Main} {MainNumber}1{Main}.{MainNumber}5{Main} {MainNumber}7 => Main"_s},
    {"DigitsBeforeWordCharacterArePlain", {u"12ab x1 12$"_s},
     u"{Main}12ab{Main} {Main}x1{Main} {Main}12$ => Main"_s},
    {"OnlyAsciiLettersFoldCase", {u"STRAßE STRASSE Éa éA"_s},
     u"{Alpha}STRAßE{Main} {Main}STRASSE{Main} {Main}Éa{Main} {Alpha}éA => Main"_s},
    {"CharactersFrom127AndControlCharactersAreWordCharacters",
     {u"if\u007f if\u0001 if\u00e9 if\u0009"_s},
     u"{Main}if\u007f{Main} {Main}if\u0001{Main} {Main}if\u00e9{Main} {Alpha}if{Main}\u0009 => Main"_s},
    {"OpenMarkEntersAndCloseMarkLeaves", {u"'abc' if"_s},
     u"{Str}'{Str}abc{Str}'{Main} {Alpha}if => Main"_s},
    {"OpenMarkBeatsKeywordOfSameText", {u"// if"_s},
     u"{Line}//{Line} {Line}if => Main"_s},
    {"OwnCloseMarkBeatsSubRangeOpenMark", {u"'a'"_s}, u"{Str}'{Str}a{Str}' => Main"_s},
    {"RangeWithoutEolFlagCarriesOverToItsCloseMark", {u"(* if"_s, u"x *) if"_s},
     u"{Block}(*{Block} {Block}if => Block\n"
     u"{Block}x{Block} {Block}*){Main} {Alpha}if => Main"_s},
    {"OtherRangesCompareExactly", {u"'esc Esc ESC'"_s},
     u"{Str}'{Str}esc{Str} {Esc}Esc{Str} {Str}ESC{Str}' => Main"_s},
    {"NestedRangeHasItsOwnNumberAttribute", {u"'a<<1+b>>2'"_s},
     u"{Str}'{Str}a{Ins}<<{InsNumber}1{Ins}+{Ins}b{Ins}>>{StrNumber}2{Str}' => Main"_s},
    {"LoneHalfOfAMarkIsPlainText", {u"'a<b >c<'"_s},
     u"{Str}'{Str}a{Str}<b{Str} {Str}>{Str}c{Str}<{Str}' => Main"_s},
    {"StringCarriesOverLineEnds", {u"x 'ab"_s, u""_s, u"cd' if"_s},
     u"{Main}x{Main} {Str}'{Str}ab => Str\n => Str\n{Str}cd{Str}'{Main} {Alpha}if => Main"_s},
    {"InsertionCarriesOverLineEnds", {u"'<<a"_s, u"b>>'"_s},
     u"{Str}'{Ins}<<{Ins}a => Ins\n{Ins}b{Ins}>>{Str}' => Main"_s},
    {"LineRangeEndsAtLineEndEvenWhenNested", {u"//@x 'y"_s, u"if"_s},
     u"{Line}//{Inner}@{Inner}x{Inner} {Inner}'{Inner}y => Main\n{Alpha}if => Main"_s},
    {"EmptyLineKeepsTheState", {u""_s}, u" => Main"_s},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SynUniScan, ::testing::ValuesIn(kScanCases), testsupport::caseName);

// Whatever the text, the tokens are non-empty, follow each other without gap and cover
// the line exactly, in every range, and no line ends in a range closed by its end.
TEST(SynUniScanLine, TokensCoverEveryLineExactly) {
    const TestRules rules;
    // The alphabet mixes mark halves, digits, delimiters, '$', '_', é, a Cyrillic letter and a
    // control character. The fixed seed makes all 2000 lines the same on every run.
    const QString alphabet = u"ifelsnd'<>/@(*)-.ab12 \t?$_éЖ\u0001"_s;
    QRandomGenerator random(20240611);
    std::vector<SynToken> tokens;
    for (int round = 0; round < 2000; ++round) {
        QString line;
        const int length = random.bounded(24);
        for (int i = 0; i < length; ++i)
            line += alphabet[random.bounded(int(alphabet.size()))];
        // The start may be any range from 0 to rangeCount() - 1, including Never and line-end
        // ranges that no earlier line could leave open.
        const SynState start{random.bounded(rules.rangeCount())};
        // Emptied each round, so only this line's tokens are checked.
        tokens.clear();
        const SynState end = rules.scanLine(line, start, tokens);
        qsizetype covered = 0;
        for (const SynToken& token : tokens) {
            ASSERT_EQ(token.start, covered) << line.toStdString();
            ASSERT_GT(token.length, 0) << line.toStdString();
            covered += token.length;
        }
        ASSERT_EQ(covered, line.size()) << line.toStdString();
        // Even a start inside Line or Inner must end the line outside such a range.
        EXPECT_FALSE(rules.range(end).closeOnEol()) << line.toStdString();
    }
}

TEST(SynUniScanLine, RefusesUnpreparedRulesAndUnknownStates) {
    std::vector<SynToken> tokens;
    const SynUniSyn unprepared(u"Main"_s);
    EXPECT_THROW(unprepared.scanLine(u"x", SynState{}, tokens), platform::Exception);
    const TestRules rules;
    // -1 and rangeCount() are the nearest states outside the valid 0 to rangeCount() - 1.
    for (const int range : {-1, rules.rangeCount()})
        EXPECT_THROW(rules.scanLine(u"x", SynState{range}, tokens), platform::Exception);
}

// Ranges are numbered depth-first, each before its sub-ranges: Main, Str, Ins, Quote, Line, Inner,
// Block, Never. Each range contributes its text attribute, then its Number attribute, then its
// groups.
TEST(SynUniPrepare, NumbersRangesInTreeOrderAndAttributesRangeByRange) {
    const TestRules rules;
    QStringList ranges;
    for (int i = 0; i < rules.rangeCount(); ++i)
        ranges << rules.range(SynState{i}).name();
    EXPECT_EQ(ranges.join(u' '), u"Main Str Ins Quote Line Inner Block Never"_s);

    QStringList attributes;
    for (const syntax::SynAttributes* attribute : rules.attributes())
        attributes << attribute->name;
    EXPECT_EQ(attributes.join(u' '),
              u"Main MainNumber Alpha Beta Str StrNumber Esc Ins InsNumber Quote QuoteNumber "
              "Line LineNumber Inner InnerNumber Block BlockNumber Never NeverNumber"_s);
    // State 4 is Line, so its text attribute is the one named Line.
    EXPECT_EQ(rules.attributes()[rules.textAttribute(SynState{4})]->name, u"Line"_s);
}

TEST(SynUniPrepare, PreparingAgainAfterAChangeUsesTheNewRules) {
    TestRules rules;
    // Gamma is added after prepare(), so "zz" stays plain until prepare() runs again. rangeCount()
    // stays 8 because no range was added.
    rules.rootRange().addKeyList(keyList(u"Gamma"_s, u"zz"));
    EXPECT_EQ(scan(rules, u"zz", SynState{}).markup, u"{Main}zz"_s);
    rules.prepare();
    EXPECT_EQ(scan(rules, u"zz", SynState{}).markup, u"{Gamma}zz"_s);
    EXPECT_EQ(rules.rangeCount(), 8);
}

TEST(SynKeyListTest, TakesOneWordPerLineAndIgnoresEmptyEntries) {
    SynKeyList list(u"Words"_s);
    // Empty entries are dropped, and the "\r" of "\r\n" does not stay in "beta". A second call
    // replaces the words rather than adding to them.
    list.setKeywords(u"\nalpha\n\nbeta\r\ngamma\n\n");
    EXPECT_EQ(list.keywords(), (QStringList{u"alpha"_s, u"beta"_s, u"gamma"_s}));
    list.setKeywords(u"delta");
    EXPECT_EQ(list.keywords(), QStringList{u"delta"_s});
}

} // namespace

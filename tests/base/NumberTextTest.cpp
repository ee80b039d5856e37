// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/NumberText.h"

#include "platform/base/Exception.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// Pairs an input text with the 32-bit value strToInt must return for it.
struct IntCase {
    QString text;
    std::int32_t value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsDecimalAndHexadecimalTexts) {
    EXPECT_EQ(platform::strToInt(GetParam().text), GetParam().value);
}

// Hexadecimal texts, with a "$" or "0x" prefix, are read as 32-bit patterns, so "$FFFFFFFF" wraps
// to -1 and "$FF000005" comes out negative. Decimal texts must fit the signed range. A sign goes
// before the prefix, so "-$10" gives -16.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{u"0"_s, 0}, IntCase{u"  42"_s, 42}, IntCase{u"-7"_s, -7},
                      IntCase{u"+7"_s, 7}, IntCase{u"$FF"_s, 255}, IntCase{u"0x1f"_s, 31},
                      IntCase{u"-$10"_s, -16}, IntCase{u"$FFFFFFFF"_s, -1},
                      IntCase{u"$FF000005"_s, static_cast<std::int32_t>(0xFF000005u)},
                      IntCase{u"2147483647"_s, 2147483647},
                      IntCase{u"-2147483648"_s, std::numeric_limits<std::int32_t>::min()}),
    testsupport::caseNameBy([](const IntCase& c) { return std::tuple(c.text, "is", c.value); }));

// Each text must throw EConvertError quoting the text back; reaching ADD_FAILURE means it was
// accepted. Leading blanks pass ("  42" above) but trailing ones do not ("12 "). "2147483648" is
// one past the largest int32, "$100000000" needs 33 bits, and full-width digits are refused.
TEST(StrToIntTest, RefusesTextsThatAreNoWholeInteger) {
    for (const QString& text : {u""_s, u" "_s, u"-"_s, u"$"_s, u"12 "_s, u"1.5"_s, u"abc"_s,
                                u"2147483648"_s, u"$100000000"_s, u"１２"_s}) {
        try {
            platform::strToInt(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(error.message(), u"'%1' is not a valid integer value"_s.arg(text));
        }
    }
}

} // namespace

namespace {

// ---- Number texts of settings ---------------------------------------------------------------

TEST(StrToFloatTest, ReadsNumberTextsAsTheStorageWritesThem) {
    // Unlike strToInt, blanks on both sides are accepted (" -2 "), and exponents in either letter
    // case, with or without a sign, are read.
    const struct {
        QString text;
        double value;
    } cases[] = {{u"0"_s, 0},      {u"1.5"_s, 1.5},  {u" -2 "_s, -2},    {u"+3"_s, 3},
                 {u".25"_s, 0.25}, {u"1e3"_s, 1000}, {u"1e+20"_s, 1e20}, {u"-1.5E-3"_s, -1.5e-3}};
    // Streaming the text after the check names the failing case, since a plain loop gives each
    // case no name of its own.
    for (const auto& example : cases)
        EXPECT_EQ(platform::strToFloat(example.text), example.value) << example.text.toStdString();
}

// Only a finite number written with "." passes: a comma mark, trailing letters, doubled signs and
// the words inf and nan are refused, and so is "1e999", which overflows a double.
TEST(StrToFloatTest, RefusesTextsThatAreNoWholeNumber) {
    for (const QString& text : {u""_s, u" "_s, u"abc"_s, u"1,5"_s, u"1.5x"_s, u"--1"_s, u"+-1"_s,
                                u"inf"_s, u"nan"_s, u"1e999"_s, u"１"_s}) {
        try {
            platform::strToFloat(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(error.message(), u"'%1' is not a valid floating point value"_s.arg(text));
        }
    }
}

// ---- The tolerant conversion ------------------------------------------------------------------

struct TolerantCase {
    // Selects the locale whose decimal and thousands marks the conversion is given.
    QLocale::Language language;
    QString text;
    double value;
};

// gtest finds this overload through argument-dependent lookup, so a failing parameter prints as a
// language code and the quoted text instead of as raw bytes.
void PrintTo(const TolerantCase& example, std::ostream* out) {
    *out << QLocale::languageToCode(example.language).toStdString() << " \""
         << example.text.toStdString() << '"';
}

class TolerantStrToFloatTest : public ::testing::TestWithParam<TolerantCase> {};

// tolerantStrToFloat never throws for any row: a text without digits gives 0, and every other text
// gives some number.
TEST_P(TolerantStrToFloatTest, MakesTheBestNumberOfAnyText) {
    // A QLocale built from a language alone takes that language's default territory, and the marks
    // come from it.
    const QLocale locale(GetParam().language);
    EXPECT_EQ(platform::tolerantStrToFloat(GetParam().text, locale), GetParam().value);
}

// Four hundred nines lie far past a double's largest value, about 1.8e308, so "999…" is expected
// to clamp to that maximum, and "-999…" to its negative.
const QString nines(400, u'9');
// "0." followed by these zeros and a 1 puts the digit at the 401st decimal place, far below the
// smallest subnormal double, about 4.9e-324, so the result underflows to 0.
const QString manyZeros(400, u'0');
constexpr double largest = std::numeric_limits<double>::max();
constexpr auto english = QLocale::English; // "." marks decimals, "," thousands
constexpr auto german = QLocale::German;   // "," marks decimals, "." thousands
constexpr auto russian = QLocale::Russian; // "," marks decimals, a no-break space thousands

// The rows fix the rules by example. An "e" is dropped rather than read as an exponent ("1e5"
// gives 15). A mark repeated between digits is not decimal (English "1.234.567" gives 1234567,
// German "2,5,1" gives 251). A German lone point is a thousands mark ("1.5" gives 15). A mark with
// no digits before it is decimal in either locale (",5" gives 0.5).
INSTANTIATE_TEST_SUITE_P(
    Texts, TolerantStrToFloatTest,
    ::testing::Values(
        // No digits at all.
        TolerantCase{english, QString(), 0}, TolerantCase{english, u"abc"_s, 0},
        TolerantCase{english, u"Ctrl+S"_s, 0}, TolerantCase{english, u"."_s, 0},
        TolerantCase{english, u"-"_s, 0},
        // The start: minus signs, blanks, "(" and "+"; each minus sign flips.
        TolerantCase{english, u"-12"_s, -12}, TolerantCase{english, u"--12"_s, 12},
        TolerantCase{english, u" - -( +3"_s, 3}, TolerantCase{english, u"-(12)"_s, -12},
        TolerantCase{english, u"-0"_s, 0},
        // Later minus signs and other characters are dropped.
        TolerantCase{english, u"12-5"_s, 125}, TolerantCase{english, u"1e5"_s, 15},
        TolerantCase{english, u"$1,000"_s, 1000}, TolerantCase{english, u"16467"_s, 16467},
        TolerantCase{english, u"1 234"_s, 1234},
        // Which mark is the decimal one.
        TolerantCase{english, u"1,234.5"_s, 1234.5}, TolerantCase{english, u"1.234,5"_s, 1234.5},
        TolerantCase{english, u"1.234.567"_s, 1234567}, TolerantCase{english, u",5"_s, 0.5},
        TolerantCase{english, u"1.5.7,3"_s, 157.3}, TolerantCase{german, u"1.234,5"_s, 1234.5},
        TolerantCase{german, u"1,5"_s, 1.5}, TolerantCase{german, u"1.5"_s, 15},
        TolerantCase{german, u".5"_s, 0.5}, TolerantCase{german, u"1,234.5"_s, 1234.5},
        TolerantCase{russian, u"1\u00A0234,5"_s, 1234.5}, TolerantCase{russian, u"-1,25"_s, -1.25},
        // Missing sides of the mark, and later marks.
        TolerantCase{english, u".5"_s, 0.5}, TolerantCase{english, u"5."_s, 5},
        TolerantCase{english, u"-.5"_s, -0.5}, TolerantCase{english, u",5,3"_s, 0.53},
        TolerantCase{german, u"2,5,1"_s, 251},
        // Beyond a double's range.
        TolerantCase{english, nines, largest}, TolerantCase{english, u"-"_s + nines, -largest},
        TolerantCase{english, u"0."_s + manyZeros + u'1', 0}),
    testsupport::caseName);

} // namespace

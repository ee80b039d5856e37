/*
 * Tests platform::strToInt. The parameterized cases read decimal text with an optional sign and
 * leading spaces, and hexadecimal text after "$" or "0x". The second test expects EConvertError,
 * with the text quoted in its message, for anything that is not a whole 32-bit integer.
 */
#include "platform/NumberText.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct IntCase {
    QString text;
    std::int32_t value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsDecimalAndHexadecimalTexts) {
    EXPECT_EQ(platform::strToInt(GetParam().text), GetParam().value);
}

// Hexadecimal is read as 32 bits, so "$FFFFFFFF" gives -1. Decimal "2147483648" and the nine-digit
// "$100000000" fall outside that range and are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{u"0"_s, 0}, IntCase{u"  42"_s, 42}, IntCase{u"-7"_s, -7},
                      IntCase{u"+7"_s, 7}, IntCase{u"$FF"_s, 255}, IntCase{u"0x1f"_s, 31},
                      IntCase{u"-$10"_s, -16}, IntCase{u"$FFFFFFFF"_s, -1},
                      IntCase{u"$FF000005"_s, static_cast<std::int32_t>(0xFF000005u)},
                      IntCase{u"2147483647"_s, 2147483647},
                      IntCase{u"-2147483648"_s, std::numeric_limits<std::int32_t>::min()}));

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

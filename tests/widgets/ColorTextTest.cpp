// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ColorText.h"

#include "platform/base/Exception.h"
#include "support/TestNames.h"

#include <QPalette>
#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;
using platform::TColor;

namespace {

// Builds a scheme-colour value by OR-ing the index into platform::systemColorBase; the expected
// texts below show the base filling the top byte, e.g. index 25 reads back as $FF000019.
constexpr TColor systemColor(int index) {
    return platform::systemColorBase | index;
}

// One row of a two-way table: a colour value and the text it is written as, or read from.
struct ColorTextCase {
    TColor color;
    QString text;
};

// Lets gtest name a failing parameter by its text instead of dumping the struct's raw bytes.
void PrintTo(const ColorTextCase& example, std::ostream* out) {
    *out << example.text.toStdString();
}

class ColorToStringTest : public ::testing::TestWithParam<ColorTextCase> {};

// A colour with a name is written as that name; any other value is written as '$' and all 32 bits
// in eight upper-case hex digits, so 0x000001 gives $00000001 and -1 gives $FFFFFFFF.
TEST_P(ColorToStringTest, WritesTheNameElseEightUpperCaseHexDigits) {
    EXPECT_EQ(platform::colorToString(GetParam().color), GetParam().text);
}

// The low byte is red: 0x0000FF is clRed and 0xFF0000 is clBlue. testsupport::caseName names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Colors, ColorToStringTest,
    ::testing::Values(ColorTextCase{0x000000, u"clBlack"_s}, ColorTextCase{0x0000FF, u"clRed"_s},
                      ColorTextCase{0xFF0000, u"clBlue"_s}, ColorTextCase{0xA4A0A0, u"clMedGray"_s},
                      ColorTextCase{systemColor(15), u"clBtnFace"_s},
                      ColorTextCase{systemColor(0), u"clScrollBar"_s},
                      ColorTextCase{systemColor(30), u"clMenuBar"_s},
                      ColorTextCase{platform::clNone, u"clNone"_s},
                      ColorTextCase{platform::clDefault, u"clDefault"_s},
                      ColorTextCase{0x00A0B0C0, u"$00A0B0C0"_s},
                      ColorTextCase{0x000001, u"$00000001"_s},
                      // Index 25 and indexes past 30 name no scheme colour.
                      ColorTextCase{systemColor(25), u"$FF000019"_s},
                      ColorTextCase{systemColor(31), u"$FF00001F"_s},
                      ColorTextCase{-1, u"$FFFFFFFF"_s}, ColorTextCase{0x12ABCDEF, u"$12ABCDEF"_s}),
    testsupport::caseName);

class StringToColorTest : public ::testing::TestWithParam<ColorTextCase> {};

// Names are matched in any letter case; anything else is read as an integer, either '$' plus hex
// or plain decimal. A leading space is accepted here (" 12"), but a trailing one fails below.
TEST_P(StringToColorTest, ReadsNamesInAnyCaseElseIntegers) {
    EXPECT_EQ(platform::stringToColor(GetParam().text), GetParam().color);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StringToColorTest,
    ::testing::Values(ColorTextCase{0x0000FF, u"clRed"_s}, ColorTextCase{0x0000FF, u"CLRED"_s},
                      ColorTextCase{0x0000FF, u"$000000FF"_s}, ColorTextCase{0x0000FF, u"$ff"_s},
                      ColorTextCase{0x0000FF, u"255"_s},
                      ColorTextCase{systemColor(15), u"clbtnface"_s},
                      ColorTextCase{systemColor(15), u"$FF00000F"_s},
                      ColorTextCase{systemColor(21), u"cl3ddkshadow"_s},
                      ColorTextCase{platform::clNone, u"clNONE"_s}, ColorTextCase{-1, u"-1"_s},
                      ColorTextCase{-1, u"$FFFFFFFF"_s}, ColorTextCase{12, u" 12"_s}),
    testsupport::caseName);

// Each text must throw EConvertError quoting the text; ADD_FAILURE marks any text that was read
// without throwing. The cases are a name without "cl", a name with an extra letter, '#' hex, a
// bare '$', a null string, nine hex digits past 32 bits, and a trailing space.
TEST(StringToColorTest, AnythingElseIsNotAValidInteger) {
    for (const QString& text :
         {u"red"_s, u"clRedd"_s, u"#FF0000"_s, u"$"_s, QString(), u"$100000000"_s, u"12 "_s}) {
        try {
            platform::stringToColor(text);
            ADD_FAILURE() << "read " << text.toStdString();
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(error.message(), u"'%1' is not a valid integer value"_s.arg(text));
        }
    }
}

// The set catches two names with one value. colorToString could then write only one of them, and
// the round trip would fail for the other.
TEST(ColorNameTest, EveryNamedColourReadsBackUnderItsOwnName) {
    std::set<TColor> values;
    for (const platform::ColorName& entry : platform::colorNames()) {
        EXPECT_TRUE(values.insert(entry.Value).second) << "shared value of " << entry.Name.data();
        EXPECT_EQ(platform::colorToString(platform::stringToColor(entry.Name)), entry.Name);
    }
}

// Counts entries by kind with isRgbColor and isSystemColor. Entries that are neither count toward
// neither total.
TEST(ColorNameTest, TwentyFixedColoursThirtySchemeColoursAndTwoSpecialOnes) {
    int fixed = 0;
    int scheme = 0;
    for (const platform::ColorName& entry : platform::colorNames()) {
        fixed += platform::isRgbColor(entry.Value) ? 1 : 0;
        scheme += platform::isSystemColor(entry.Value) ? 1 : 0;
    }
    EXPECT_EQ(fixed, 20);
    EXPECT_EQ(scheme, 30);
    // The fixed colours come first: they are the standard colours of a colour list.
    for (std::size_t index = 0; index < 20; ++index)
        EXPECT_TRUE(platform::isRgbColor(platform::colorNames()[index].Value)) << index;
}

// A palette in which every role of every group has a colour of its own.
QPalette DistinctPalette() {
    // A palette whose roles all differ lets the tests tell which role qColorOf read.
    QPalette palette;
    // Each role's red component is shade * 3, so the first role gets 3 and the next gets 6.
    // Components stay within 255 only while the three groups hold at most 85 roles in all.
    int shade = 1;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                palette.setColor(group, static_cast<QPalette::ColorRole>(role),
                                 QColor::fromRgb(shade++ * 3, 0, 0));
    // Every group and role other than NoRole now has a red value unique to it.
    return palette;
}

TEST(QColorOfTest, FixedColoursAreTheirBytesRedFirst) {
    const QPalette palette = DistinctPalette();
    // Bytes run red, green, blue from the low end: 0x0000FF is pure red, and 0x563412 is red 0x12,
    // green 0x34, blue 0x56.
    EXPECT_EQ(platform::qColorOf(0x0000FF, palette), QColor(255, 0, 0));
    EXPECT_EQ(platform::qColorOf(0x563412, palette), QColor(0x12, 0x34, 0x56));
    // colorOfRgb packs the bytes back the same way.
    EXPECT_EQ(platform::colorOfRgb(QColor(0x12, 0x34, 0x56)), 0x563412);
    // The alpha of 4 is dropped, so QColor(1, 2, 3, 4) gives 0x030201.
    EXPECT_EQ(platform::colorOfRgb(QColor(1, 2, 3, 4)), 0x030201);
}

// Each name is first read with stringToColor and then mapped through qColorOf. Because every role
// in DistinctPalette has its own colour, only the listed group and role can match. Note that
// clInactiveCaption reads the Inactive group and clGrayText the Disabled group.
TEST(QColorOfTest, SchemeColoursComeFromThePaletteRoleThatPlaysTheirPart) {
    const QPalette palette = DistinctPalette();
    const struct {
        const char* name;
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    } cases[] = {
        {"clWindow", QPalette::Active, QPalette::Base},
        {"clWindowText", QPalette::Active, QPalette::Text},
        {"clBtnFace", QPalette::Active, QPalette::Button},
        {"clBtnText", QPalette::Active, QPalette::ButtonText},
        {"clHighlight", QPalette::Active, QPalette::Highlight},
        {"clHighlightText", QPalette::Active, QPalette::HighlightedText},
        {"clInactiveCaption", QPalette::Inactive, QPalette::Highlight},
        {"clGrayText", QPalette::Disabled, QPalette::Text},
        {"clInfoBk", QPalette::Active, QPalette::ToolTipBase},
        {"clInfoText", QPalette::Active, QPalette::ToolTipText},
        {"clHotLight", QPalette::Active, QPalette::Link},
        {"clMenu", QPalette::Active, QPalette::Window},
        {"cl3DDkShadow", QPalette::Active, QPalette::Shadow},
        {"clBtnHighlight", QPalette::Active, QPalette::Light},
    };
    for (const auto& example : cases) {
        const TColor color = platform::stringToColor(QString::fromLatin1(example.name));
        EXPECT_EQ(platform::qColorOf(color, palette), palette.color(example.group, example.role))
            << example.name;
    }
}

TEST(QColorOfTest, SpecialValuesHaveStandIns) {
    const QPalette palette = DistinctPalette();
    // clNone becomes a fully transparent colour.
    EXPECT_EQ(platform::qColorOf(platform::clNone, palette).alpha(), 0);
    EXPECT_EQ(platform::qColorOf(platform::clDefault, palette),
              palette.color(QPalette::Active, QPalette::Base));
    // Index 25, indexes past 30 and a far-out index all fall back to black.
    for (const TColor unknownIndex : {systemColor(25), systemColor(31), systemColor(0xFFFF)})
        EXPECT_EQ(platform::qColorOf(unknownIndex, palette), QColor(Qt::black));
}

} // namespace

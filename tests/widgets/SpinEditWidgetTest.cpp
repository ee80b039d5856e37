// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/SpinEdit.h"
#include "support/TestNames.h"
#include "widgets/KeyPresses.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;
using platform::SpinButtonKind;
using platform::SpinValueType;
using platformtest::PressKey;

namespace {

// ---- Value types and texts ------------------------------------------------------------------

struct ShownCase {
    // given goes to setValue; value is what value() must then return, and text is what the edit
    // must show.
    SpinValueType type;
    double given;
    double value; // as the type keeps it
    QString text;
};

// Names a case in failure output by the type's number and the given value.
void PrintTo(const ShownCase& example, std::ostream* out) {
    *out << int(example.type) << ": " << example.given;
}

class SpinEditShownTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(SpinEditShownTest, KeepsAndShowsTheValueAsItsTypeSays) {
    platform::SpinEdit edit;
    // The C locale fixes the decimal mark to a dot, so the expected texts hold on any machine.
    edit.setLocale(QLocale::c());
    edit.setValueType(GetParam().type);
    edit.setValue(GetParam().given);
    EXPECT_EQ(edit.value(), GetParam().value);
    EXPECT_EQ(edit.text(), GetParam().text);
}

// Integer rounds halves away from zero (2.5 to 3, -2.5 to -3) and prints 1e15 in full. Float keeps
// 0.1 + 0.2 exactly but shows 0.3. Hex prints upper-case digits after a minus sign, rounds 15.6 to
// 16 (10), and caps 1e20 at 2^53, which is 20000000000000 in hex. NaN becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Values, SpinEditShownTest,
    ::testing::Values(ShownCase{SpinValueType::Integer, 0, 0, u"0"_s},
                      ShownCase{SpinValueType::Integer, -12, -12, u"-12"_s},
                      ShownCase{SpinValueType::Integer, 2.5, 3, u"3"_s},
                      ShownCase{SpinValueType::Integer, -2.5, -3, u"-3"_s},
                      ShownCase{SpinValueType::Integer, -0.4, 0, u"0"_s},
                      ShownCase{SpinValueType::Integer, 1e15, 1e15, u"1000000000000000"_s},
                      ShownCase{SpinValueType::Float, 1.25, 1.25, u"1.25"_s},
                      ShownCase{SpinValueType::Float, 0.1 + 0.2, 0.1 + 0.2, u"0.3"_s},
                      ShownCase{SpinValueType::Float, -0.5, -0.5, u"-0.5"_s},
                      ShownCase{SpinValueType::Float, 2, 2, u"2"_s},
                      ShownCase{SpinValueType::Hex, 255, 255, u"FF"_s},
                      ShownCase{SpinValueType::Hex, -26, -26, u"-1A"_s},
                      ShownCase{SpinValueType::Hex, 15.6, 16, u"10"_s},
                      ShownCase{SpinValueType::Hex, 1e20, 9007199254740992.0, u"20000000000000"_s},
                      ShownCase{SpinValueType::Integer, std::nan(""), 0, u"0"_s}),
    testsupport::caseName);

// Changing the locale after setValue redraws the text with a comma; parsing then takes the comma
// and refuses the dot, giving nullopt.
TEST(SpinEditTest, RealNumbersUseTheLocalesDecimalMark) {
    platform::SpinEdit edit;
    edit.setValueType(SpinValueType::Float);
    edit.setValue(1.5);
    edit.setLocale(QLocale(QLocale::German));
    EXPECT_EQ(edit.text(), u"1,5");
    EXPECT_EQ(edit.valueFromText(u"2,25"_s), 2.25);
    EXPECT_EQ(edit.valueFromText(u"2.25"_s), std::nullopt);
}

TEST(SpinEditTest, ChangingTheTypeRoundsTheValue) {
    platform::SpinEdit edit;
    edit.setValueType(SpinValueType::Float);
    edit.setValue(2.7);
    edit.setValueType(SpinValueType::Hex);
    // 2.7 rounds to 3 as the type becomes Hex, and the text follows.
    EXPECT_EQ(edit.value(), 3);
    EXPECT_EQ(edit.text(), u"3");
}

// ---- Bounds ------------------------------------------------------------------------------------

struct BoundsCase {
    double min;
    double max;
    double given;
    double value;
};

class SpinEditBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

// Bounds of 0 and 0, or a minimum above the maximum, limit nothing; otherwise the value is clamped
// into min..max, both ends included.
TEST_P(SpinEditBoundsTest, KeepsTheValueWithinTheBoundsUnlessBothAreZero) {
    platform::SpinEdit edit;
    edit.setValueType(SpinValueType::Float);
    edit.setMinValue(GetParam().min);
    edit.setMaxValue(GetParam().max);
    edit.setValue(GetParam().given);
    EXPECT_EQ(edit.value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Bounds, SpinEditBoundsTest,
                         ::testing::Values(BoundsCase{0, 0, 1e9, 1e9}, BoundsCase{0, 0, -5, -5},
                                           BoundsCase{1, 10, 25, 10}, BoundsCase{1, 10, -5, 1},
                                           BoundsCase{1, 10, 7.5, 7.5}, BoundsCase{-10, 0, 5, 0},
                                           BoundsCase{0, 10, -1, 0},
                                           // Crossed bounds limit nothing.
                                           BoundsCase{5, 3, 4, 4}, BoundsCase{5, 3, 9, 9},
                                           BoundsCase{1, 0, 50, 50}),
                         testsupport::caseNameBy([](const BoundsCase& c) {
                             return std::tuple(c.min, "to", c.max, "given", c.given);
                         }));

// With 50 set and no bounds, a minimum of 1 leaves the bounds at 1..0, which limit nothing, so 50
// stays. A maximum of 10 then pulls the value to 10 with one valueChanged, and a maximum of 20
// leaves 10 and stays silent.
TEST(SpinEditTest, NewBoundsTakeTheValueAlong) {
    platform::SpinEdit edit;
    edit.setValue(50);
    std::vector<double> reported;
    QObject::connect(&edit, &platform::SpinEdit::valueChanged,
                     [&reported](double value) { reported.push_back(value); });
    edit.setMinValue(1);
    edit.setMaxValue(10);
    edit.setMaxValue(20);
    EXPECT_EQ(edit.value(), 10);
    EXPECT_EQ(reported, std::vector<double>{10});
}

// ---- Keys and typing ---------------------------------------------------------------------------

TEST(SpinEditTest, KeysStepByTheIncrementWithinTheBounds) {
    platform::SpinEdit edit;
    edit.setValueType(SpinValueType::Float);
    edit.setIncrement(0.5);
    edit.setMaxValue(6);
    edit.setMinValue(-1);
    // Bounds are -1..6 with a step of 0.5: Up and Down move one increment, PageUp and PageDown ten
    // (0.5 to 5.5), and a step past a bound stops at it, so Up at 6 stays at 6 and PageDown from 1
    // stops at -1 instead of -4.
    const struct {
        int key;
        double value;
    } presses[] = {{Qt::Key_Up, 0.5},     {Qt::Key_Up, 1},       {Qt::Key_Down, 0.5},
                   {Qt::Key_PageUp, 5.5}, {Qt::Key_Up, 6},       {Qt::Key_Up, 6},
                   {Qt::Key_PageDown, 1}, {Qt::Key_PageDown, -1}};
    for (const auto& press : presses) {
        PressKey(edit, press.key);
        EXPECT_EQ(edit.value(), press.value) << press.key;
    }
}

TEST(SpinEditTest, ReadOnlyFieldsDoNotStep) {
    platform::SpinEdit edit;
    edit.setReadOnly(true);
    // Read-only must block the step keys too, so the value keeps its starting 0.
    PressKey(edit, Qt::Key_Up);
    EXPECT_EQ(edit.value(), 0);
}

struct TypingCase {
    SpinValueType type;
    QString typed;
    double whileTyping; // the value before Return
    double committed;   // after Return
    QString shown;      // after Return
};

void PrintTo(const TypingCase& example, std::ostream* out) {
    *out << int(example.type) << ": \"" << example.typed.toStdString() << '"';
}

class SpinEditTypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(SpinEditTypingTest, TakesCompleteNumbersAndSettlesOnReturn) {
    platform::SpinEdit edit;
    edit.setLocale(QLocale::c());
    edit.setValueType(GetParam().type);
    edit.setMinValue(-20);
    edit.setMaxValue(300);
    edit.setValue(7);
    // Selecting all first makes the typed characters replace the shown 7 rather than join it.
    edit.selectAll();
    platformtest::TypeInto(edit, GetParam().typed);
    EXPECT_EQ(edit.value(), GetParam().whileTyping);
    PressKey(edit, Qt::Key_Return);
    EXPECT_EQ(edit.value(), GetParam().committed);
    EXPECT_EQ(edit.text(), GetParam().shown);
}

// Refused characters are simply dropped: the x in 4x2, the dot in an integer 1.5, and the G in hex
// 1G2, which leaves 0x12 (18). A lone minus changes nothing, and Return puts back 7. Hex -1a reads
// -1 while typing, since -26 lies below -20, and Return clamps it to -20, shown as -14.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinEditTypingTest,
    ::testing::Values(TypingCase{SpinValueType::Integer, u"42"_s, 42, 42, u"42"_s},
                      TypingCase{SpinValueType::Integer, u"-15"_s, -15, -15, u"-15"_s},
                      // Out of bounds while typing, brought within them on Return.
                      TypingCase{SpinValueType::Integer, u"999"_s, 99, 300, u"300"_s},
                      TypingCase{SpinValueType::Integer, u"-"_s, 7, 7, u"7"_s},
                      // Letters are refused as they are typed.
                      TypingCase{SpinValueType::Integer, u"4x2"_s, 42, 42, u"42"_s},
                      TypingCase{SpinValueType::Integer, u"1.5"_s, 15, 15, u"15"_s},
                      TypingCase{SpinValueType::Float, u"2.75"_s, 2.75, 2.75, u"2.75"_s},
                      TypingCase{SpinValueType::Float, u".5"_s, 0.5, 0.5, u"0.5"_s},
                      TypingCase{SpinValueType::Hex, u"ff"_s, 255, 255, u"FF"_s},
                      TypingCase{SpinValueType::Hex, u"1G2"_s, 18, 18, u"12"_s},
                      TypingCase{SpinValueType::Hex, u"-1a"_s, -1, -20, u"-14"_s}),
    testsupport::caseName);

// ---- Buttons and signals -----------------------------------------------------------------------

TEST(SpinEditTest, ButtonKindsMapOntoQtsButtonSymbols) {
    platform::SpinEdit edit;
    // The default kind is Diagonal. Standard and Diagonal both map to up/down arrows, so
    // buttonKind must remember which of them was set apart from buttonSymbols; only Classic gives
    // plus and minus.
    EXPECT_EQ(edit.buttonKind(), SpinButtonKind::Diagonal);
    EXPECT_EQ(edit.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    const struct {
        SpinButtonKind kind;
        QAbstractSpinBox::ButtonSymbols symbols;
    } kinds[] = {{SpinButtonKind::Classic, QAbstractSpinBox::PlusMinus},
                 {SpinButtonKind::Standard, QAbstractSpinBox::UpDownArrows},
                 {SpinButtonKind::Diagonal, QAbstractSpinBox::UpDownArrows}};
    for (const auto& kind : kinds) {
        edit.setButtonKind(kind.kind);
        EXPECT_EQ(edit.buttonKind(), kind.kind);
        EXPECT_EQ(edit.buttonSymbols(), kind.symbols);
    }
}

// The field starts as an integer at 0: setting 3 reports 3, setting 3 again and then 3.2, which
// rounds to 3, reports nothing, Up reports 4, and switching to Float keeps 4 and is silent.
TEST(SpinEditTest, ReportsEveryChangeOnceAndNothingElse) {
    platform::SpinEdit edit;
    std::vector<double> reported;
    QObject::connect(&edit, &platform::SpinEdit::valueChanged,
                     [&reported](double value) { reported.push_back(value); });
    edit.setValue(3);
    edit.setValue(3);
    edit.setValue(3.2); // an integer field keeps 3
    PressKey(edit, Qt::Key_Up);
    edit.setValueType(SpinValueType::Float);
    EXPECT_EQ(reported, (std::vector<double>{3, 4}));
}

} // namespace

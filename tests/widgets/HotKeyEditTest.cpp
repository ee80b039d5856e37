// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/HotKeyEdit.h"

#include "platform/widgets/VirtualKeys.h"
#include "support/TestNames.h"
#include "widgets/KeyPresses.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;
using platformtest::PressKey;

namespace {

// ---- The key table ------------------------------------------------------------------------

struct KeyCase {
    QKeyCombination key;
    std::uint8_t virtualKey;
};

// gtest uses PrintTo to show a parameter in failure messages; here the virtual key is printed in
// hex.
void PrintTo(const KeyCase& example, std::ostream* out) {
    *out << std::hex << int(example.virtualKey);
}

class VirtualKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTest, TiesAQtKeyToAVirtualKeyCodeBothWays) {
    // Each table entry must map both ways, so the reverse lookup returns exactly the combination
    // listed, keypad modifier included.
    EXPECT_EQ(platform::virtualKeyOf(GetParam().key), GetParam().virtualKey);
    EXPECT_EQ(platform::qtKeyOfVirtualKey(GetParam().virtualKey), GetParam().key);
}

// The keypad modifier tells keypad keys from the main ones: Key_0 gives 0x30, but keypad | Key_0
// gives 0x60.
constexpr auto keypad = Qt::KeypadModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyTest,
    ::testing::Values(
        KeyCase{Qt::Key_A, 0x41}, KeyCase{Qt::Key_Z, 0x5A}, KeyCase{Qt::Key_0, 0x30},
        KeyCase{Qt::Key_9, 0x39}, KeyCase{keypad | Qt::Key_0, 0x60},
        KeyCase{keypad | Qt::Key_9, 0x69}, KeyCase{Qt::Key_F1, 0x70}, KeyCase{Qt::Key_F24, 0x87},
        KeyCase{Qt::Key_Backspace, 0x08}, KeyCase{Qt::Key_Tab, 0x09}, KeyCase{Qt::Key_Return, 0x0D},
        KeyCase{Qt::Key_Escape, 0x1B}, KeyCase{Qt::Key_Space, 0x20}, KeyCase{Qt::Key_PageUp, 0x21},
        KeyCase{Qt::Key_PageDown, 0x22}, KeyCase{Qt::Key_End, 0x23}, KeyCase{Qt::Key_Home, 0x24},
        KeyCase{Qt::Key_Left, 0x25}, KeyCase{Qt::Key_Up, 0x26}, KeyCase{Qt::Key_Right, 0x27},
        KeyCase{Qt::Key_Down, 0x28}, KeyCase{Qt::Key_Insert, 0x2D}, KeyCase{Qt::Key_Delete, 0x2E},
        KeyCase{keypad | Qt::Key_Asterisk, 0x6A}, KeyCase{keypad | Qt::Key_Plus, 0x6B},
        KeyCase{keypad | Qt::Key_Minus, 0x6D}, KeyCase{keypad | Qt::Key_Period, 0x6E},
        KeyCase{keypad | Qt::Key_Slash, 0x6F}),
    testsupport::caseName);

// These aliases are checked only one way, because their codes map back to the names in the table:
// 0x0D gives Key_Return, not Key_Enter.
TEST(VirtualKeyTest, KnowsOtherNamesOfTheSameKeys) {
    const KeyCase aliases[] = {{Qt::Key_Enter, 0x0D},
                               {keypad | Qt::Key_Enter, 0x0D},
                               {Qt::Key_Backtab, 0x09},
                               {keypad | Qt::Key_Home, 0x24},
                               {keypad | Qt::Key_Comma, 0x6E}};
    for (const KeyCase& alias : aliases)
        EXPECT_EQ(platform::virtualKeyOf(alias.key), alias.virtualKey) << int(alias.virtualKey);
}

TEST(VirtualKeyTest, KnowsNoOtherKeys) {
    // Keys outside the table give no code. This includes Key_Plus and Key_Asterisk without the
    // keypad modifier, a modifier key alone, F25, and a non-Latin letter.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Plus), QKeyCombination(Qt::Key_Asterisk),
          QKeyCombination(Qt::Key_Exclam), QKeyCombination(Qt::Key_F25),
          QKeyCombination(Qt::Key_Shift), QKeyCombination(Qt::Key(0x042B))}) {
        EXPECT_EQ(platform::virtualKeyOf(key), std::nullopt) << key.toCombined();
    }
    // Codes with no table entry give no key either.
    for (const std::uint8_t code : {0x00, 0x0C, 0x6C, 0xBA, 0xFF})
        EXPECT_EQ(platform::qtKeyOfVirtualKey(code), std::nullopt) << code;
}

// The fourth QKeyEvent argument is the native scan code. When the key value itself has no code,
// virtualKeyOfEvent falls back on the key's place on the keyboard. A mapped key value wins over
// its scan code. A scan code of 0, or a place outside the recognised keys, gives nothing.
TEST(VirtualKeyTest, RecognisesLayoutBoundKeysByTheirPlaceOnTheKeyboard) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keyCode;
        std::optional<std::uint8_t> virtualKey;
    } cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x31}, // Shift+1
        {Qt::Key_ParenRight, Qt::ShiftModifier, 19, 0x30},
        {0x042B, Qt::ControlModifier, 39, 0x53}, // Cyrillic letter on the S key
        {0x0419, Qt::NoModifier, 24, 0x51},      // on the Q key
        {0x0411, Qt::NoModifier, 58, 0x4D},      // on the M key
        {Qt::Key_A, Qt::NoModifier, 52, 0x41},   // the key's own name wins
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, std::nullopt},
        {Qt::Key_Semicolon, Qt::NoModifier, 47, std::nullopt},
    };
    for (const auto& example : cases) {
        const QKeyEvent event(QEvent::KeyPress, example.key, example.modifiers, example.keyCode, 0,
                              0);
        EXPECT_EQ(platform::virtualKeyOfEvent(event), example.virtualKey) << example.keyCode;
    }
}

struct TextCase {
    std::uint16_t hotKey;
    QString text;
};

class HotKeyTextTest : public ::testing::TestWithParam<TextCase> {};

// The low byte is the key code and the high byte holds the modifier bits, printed in the order
// Ctrl, Alt, Shift. For example, 0x4053 is Ctrl (0x40) with 0x53, and 0xE041 has all three bits. A
// code with no name prints as "Key 0x..". A zero key with Ctrl prints "Ctrl+". 0x0100 has no known
// modifier bit and no key, so it prints "None".
TEST_P(HotKeyTextTest, NamesModifiersAndKey) {
    EXPECT_EQ(platform::hotKeyText(GetParam().hotKey), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HotKeyTextTest,
    ::testing::Values(TextCase{0, u"None"_s}, TextCase{0x4053, u"Ctrl+S"_s},
                      TextCase{0x8073, u"Alt+F4"_s}, TextCase{0xE041, u"Ctrl+Alt+Shift+A"_s},
                      TextCase{0x0065, u"Num+5"_s}, TextCase{0x2E, u"Del"_s},
                      TextCase{0x40BA, u"Ctrl+Key 0xBA"_s}, TextCase{0x0007, u"Key 0x07"_s},
                      TextCase{0x4000, u"Ctrl+"_s}, TextCase{0x0100, u"None"_s}),
    testsupport::caseNameBy([](const TextCase& c) {
        // gtest case names may hold only letters, digits and underscores, so the value is spelled
        // as four upper-case hex digits. For example, 0x2E becomes "x002E".
        return u"x"_s + QString::number(c.hotKey, 16).rightJustified(4, u'0').toUpper();
    }));

// ---- The field --------------------------------------------------------------------------------

constexpr std::uint16_t shiftA = 0x2041;

class HotKeyEditTest : public ::testing::Test {
protected:
    // The starting hot key is set before the connection, so reported_ collects only the changes a
    // test causes.
    HotKeyEditTest() {
        edit_.setHotKey(shiftA);
        QObject::connect(&edit_, &platform::HotKeyEdit::hotKeyChanged,
                         [this](std::uint16_t hotKey) { reported_.push_back(hotKey); });
    }

    platform::HotKeyEdit edit_;
    std::vector<std::uint16_t> reported_;
};

struct PressCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    // When the press is refused, the hot key stays Shift+A (0x2041).
    std::uint16_t hotKey; // afterwards; Shift+A when refused
    QString text;
    // When false, the edit ignored the key so the enclosing window can handle it.
    bool accepted; // false: passed on to the window
};

// Prints the press as a key sequence, such as "Ctrl+S", in failure messages.
void PrintTo(const PressCase& example, std::ostream* out) {
    *out << QKeySequence(example.modifiers | Qt::Key(example.key)).toString().toStdString();
}

class HotKeyPressTest : public HotKeyEditTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(HotKeyPressTest, RecordsTheCombinationOrLeavesTheHotKey) {
    const PressCase& press = GetParam();
    // PressKey returns whether the edit accepted the event.
    EXPECT_EQ(PressKey(edit_, press.key, press.modifiers), press.accepted);
    EXPECT_EQ(edit_.hotKey(), press.hotKey);
    EXPECT_EQ(edit_.text(), press.text);
}

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto none = Qt::NoModifier;

// Backspace or Delete with no modifier clears the hot key to 0. Meta has no bit, Shift+! has no
// place on the keyboard in this event, and VolumeUp has no code; these are accepted but change
// nothing. Unmodified Escape, Return and keypad Enter are left for the dialog, while Ctrl+Return
// is recorded.
INSTANTIATE_TEST_SUITE_P(
    Presses, HotKeyPressTest,
    ::testing::Values(PressCase{Qt::Key_S, ctrl, 0x4053, u"Ctrl+S"_s, true},
                      PressCase{Qt::Key_F4, alt, 0x8073, u"Alt+F4"_s, true},
                      PressCase{Qt::Key_Home, ctrl | alt | shift, 0xE024, u"Ctrl+Alt+Shift+Home"_s,
                                true},
                      PressCase{Qt::Key_B, none, 0x42, u"B"_s, true},
                      PressCase{Qt::Key_5, keypad, 0x65, u"Num+5"_s, true},
                      PressCase{Qt::Key_Delete, ctrl, 0x402E, u"Ctrl+Del"_s, true},
                      PressCase{Qt::Key_Return, ctrl, 0x400D, u"Ctrl+Return"_s, true},
                      PressCase{Qt::Key_Backspace, none, 0, u"None"_s, true},
                      PressCase{Qt::Key_Delete, none, 0, u"None"_s, true},
                      // Refused: the hot key stays.
                      PressCase{Qt::Key_S, Qt::MetaModifier, shiftA, u"Shift+A"_s, true},
                      PressCase{Qt::Key_Exclam, shift, shiftA, u"Shift+A"_s, true},
                      PressCase{Qt::Key_VolumeUp, none, shiftA, u"Shift+A"_s, true},
                      // Passed on to the dialog.
                      PressCase{Qt::Key_Escape, none, shiftA, u"Shift+A"_s, false},
                      PressCase{Qt::Key_Return, none, shiftA, u"Shift+A"_s, false},
                      PressCase{Qt::Key_Enter, keypad, shiftA, u"Shift+A"_s, false}),
    testsupport::caseName);

// Pressing Control with no modifiers yet held already shows "Ctrl+", so the key's own modifier is
// counted. Releasing the last modifier with no key pressed restores the stored Shift+A. Alt+X is
// recorded as 0x80 | 0x58 = 0x8058, and releasing Alt afterwards keeps it. That one combination is
// the only change reported.
TEST_F(HotKeyEditTest, ModifiersAloneShowWhatIsHeldAndEndNothing) {
    // The window system reports the modifiers held before the event; Qt's event then tells
    // those held after it.
    const struct {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    } events[] = {{QEvent::KeyPress, Qt::Key_Control, none, u"Ctrl+"_s},
                  {QEvent::KeyPress, Qt::Key_Shift, ctrl, u"Ctrl+Shift+"_s},
                  {QEvent::KeyRelease, Qt::Key_Shift, ctrl | shift, u"Ctrl+"_s},
                  {QEvent::KeyRelease, Qt::Key_Control, ctrl, u"Shift+A"_s},
                  {QEvent::KeyPress, Qt::Key_Alt, none, u"Alt+"_s},
                  {QEvent::KeyPress, Qt::Key_X, alt, u"Alt+X"_s},
                  {QEvent::KeyRelease, Qt::Key_Alt, alt, u"Alt+X"_s}};
    for (const auto& event : events) {
        QKeyEvent keyEvent(event.type, event.key, event.modifiers);
        QApplication::sendEvent(&edit_, &keyEvent);
        EXPECT_EQ(edit_.text(), event.text);
    }
    EXPECT_EQ(reported_, std::vector<std::uint16_t>{0x8058});
}

// Only the three modifier bits (0xE0) of the high byte survive: 0x1F41 keeps 0x0041 and 0xFFFF
// keeps 0xE0FF. Setting 0x4053 a second time reports nothing, so the list ends with a single
// 0x4053.
TEST_F(HotKeyEditTest, KeepsTheKeyByteAndTheModifierBits) {
    const struct {
        std::uint16_t given;
        std::uint16_t kept;
    } cases[] = {{0x1F41, 0x0041}, {0xFFFF, 0xE0FF}, {0x4053, 0x4053}, {0x4053, 0x4053}};
    for (const auto& example : cases) {
        edit_.setHotKey(example.given);
        EXPECT_EQ(edit_.hotKey(), example.kept);
    }
    EXPECT_EQ(reported_, (std::vector<std::uint16_t>{0x0041, 0xE0FF, 0x4053}));
}

TEST_F(HotKeyEditTest, TakesCombinationsBeforeTheWindowsShortcuts) {
    // The event starts ignored, so only the edit can accept it. Accepting a ShortcutOverride keeps
    // the window's Ctrl+S shortcut from firing while the combination is being recorded.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_S, ctrl);
    override.ignore();
    QApplication::sendEvent(&edit_, &override);
    EXPECT_TRUE(override.isAccepted());
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/VirtualKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Letters, digit-row digits, keypad digits and F1 onwards each run consecutively in these codes,
// as they do among Qt's keys. A key's code is therefore the base of its run plus the key's offset
// in Qt's run.
constexpr std::uint8_t vkDigit0 = 0x30;
constexpr std::uint8_t vkLetterA = 0x41;
constexpr std::uint8_t vkNumpad0 = 0x60;
constexpr std::uint8_t vkF1 = 0x70;
constexpr int functionKeys = 24;

// Entries marked keypad match only a combination that carries Qt::KeypadModifier, and the reverse
// mapping gives them that modifier.
struct KeyEntry {
    Qt::Key key;
    bool keypad; // only as a keypad key
    std::uint8_t virtualKey;
};

// The keys that are neither letters, digits nor function keys. Where two Qt keys share a
// code, the first one is the key the code is shown as.
constexpr std::array<KeyEntry, 23> otherKeys{{
    {Qt::Key_Backspace, false, 0x08}, {Qt::Key_Tab, false, 0x09},
    {Qt::Key_Backtab, false, 0x09},   {Qt::Key_Return, false, 0x0D},
    {Qt::Key_Enter, false, 0x0D},     {Qt::Key_Escape, false, 0x1B},
    {Qt::Key_Space, false, 0x20},     {Qt::Key_PageUp, false, 0x21},
    {Qt::Key_PageDown, false, 0x22},  {Qt::Key_End, false, 0x23},
    {Qt::Key_Home, false, 0x24},      {Qt::Key_Left, false, 0x25},
    {Qt::Key_Up, false, 0x26},        {Qt::Key_Right, false, 0x27},
    {Qt::Key_Down, false, 0x28},      {Qt::Key_Insert, false, 0x2D},
    {Qt::Key_Delete, false, 0x2E},    {Qt::Key_Asterisk, true, 0x6A},
    {Qt::Key_Plus, true, 0x6B},       {Qt::Key_Minus, true, 0x6D},
    {Qt::Key_Period, true, 0x6E},     {Qt::Key_Comma, true, 0x6E},
    {Qt::Key_Slash, true, 0x6F},
}};

// XKB key codes (evdev code + 8, the same under X11 and Wayland) of the digit row, "1" to
// "0", and of the three letter rows of a PC keyboard.
constexpr int xkbDigitRowStart = 10;
constexpr std::array<char, 10> digitRow{'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
struct LetterRow {
    int firstKeyCode;
    const char* letters;
};
constexpr std::array<LetterRow, 3> letterRows{
    {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}}};

// Maps a physical key to the ASCII character printed on it, which equals its virtual-key code for
// A-Z and 0-9. Code 10 gives '1' (0x31), code 19 gives '0' (0x30), and code 38 gives 'A' (0x41).
std::optional<std::uint8_t> virtualKeyOfKeyCode(quint32 keyCode) {
    const auto code = static_cast<int>(keyCode);
    if (code >= xkbDigitRowStart && code < xkbDigitRowStart + int(digitRow.size()))
        return static_cast<std::uint8_t>(digitRow[std::size_t(code - xkbDigitRowStart)]);
    for (const LetterRow& row : letterRows) {
        // The rows hold 10, 9 and 7 letters, so each row's length bounds its own range.
        const auto length = static_cast<int>(std::char_traits<char>::length(row.letters));
        if (code >= row.firstKeyCode && code < row.firstKeyCode + length)
            return static_cast<std::uint8_t>(row.letters[code - row.firstKeyCode]);
    }
    return std::nullopt;
}

// The prefix is always built in the order Ctrl, Alt, Shift, whatever the bits; 0xE000 gives
// "Ctrl+Alt+Shift+".
QString modifierPrefix(std::uint16_t hotKey) {
    QString prefix;
    if (hotKey & hotKeyCtrl)
        prefix += u"Ctrl+"_s;
    if (hotKey & hotKeyAlt)
        prefix += u"Alt+"_s;
    if (hotKey & hotKeyShift)
        prefix += u"Shift+"_s;
    return prefix;
}

} // namespace

std::optional<std::uint8_t> virtualKeyOf(QKeyCombination key) {
    const int code = key.key();
    // The keypad flag picks between the digit row and the keypad digits, and it admits the
    // keypad-only table entries.
    const bool keypad = key.keyboardModifiers().testFlag(Qt::KeypadModifier);
    // Key_C gives 0x41 + 2 = 0x43.
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        return static_cast<std::uint8_t>(vkLetterA + (code - Qt::Key_A));
    if (code >= Qt::Key_0 && code <= Qt::Key_9)
        return static_cast<std::uint8_t>((keypad ? vkNumpad0 : vkDigit0) + (code - Qt::Key_0));
    if (code >= Qt::Key_F1 && code < Qt::Key_F1 + functionKeys)
        return static_cast<std::uint8_t>(vkF1 + (code - Qt::Key_F1));
    // A plain "+" without the keypad flag finds no entry, because only the keypad's "+" is in the
    // table.
    const auto entry = std::ranges::find_if(otherKeys, [&](const KeyEntry& other) {
        return other.key == code && (keypad || !other.keypad);
    });
    if (entry == otherKeys.end())
        return std::nullopt;
    return entry->virtualKey;
}

std::optional<QKeyCombination> qtKeyOfVirtualKey(std::uint8_t virtualKey) {
    const auto offset = [virtualKey](std::uint8_t first) { return int(virtualKey) - first; };
    // The four ranges do not overlap, so the order of the tests does not change the result.
    if (virtualKey >= vkLetterA && virtualKey <= vkLetterA + 25)
        return QKeyCombination(Qt::Key(Qt::Key_A + offset(vkLetterA)));
    if (virtualKey >= vkDigit0 && virtualKey <= vkDigit0 + 9)
        return QKeyCombination(Qt::Key(Qt::Key_0 + offset(vkDigit0)));
    if (virtualKey >= vkNumpad0 && virtualKey <= vkNumpad0 + 9)
        return QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + offset(vkNumpad0)));
    if (virtualKey >= vkF1 && virtualKey < vkF1 + functionKeys)
        return QKeyCombination(Qt::Key(Qt::Key_F1 + offset(vkF1)));
    // The first entry with the code wins: 0x09 becomes Tab rather than Backtab, and 0x6E becomes
    // the keypad's Period.
    const auto entry = std::ranges::find(otherKeys, virtualKey, &KeyEntry::virtualKey);
    if (entry == otherKeys.end())
        return std::nullopt;
    return QKeyCombination(entry->keypad ? Qt::KeypadModifier : Qt::NoModifier, entry->key);
}

std::optional<std::uint8_t> virtualKeyOfEvent(const QKeyEvent& event) {
    // Only the keypad flag is passed on, since virtualKeyOf looks at no other modifier.
    const Qt::KeyboardModifiers keypad = event.modifiers() & Qt::KeypadModifier;
    if (const auto virtualKey = virtualKeyOf(QKeyCombination(keypad, Qt::Key(event.key()))))
        return virtualKey;
    // This handles keys missing from the table. Shift+1 reports Key_Exclam, which is not in the
    // table, so scan code 10 yields '1', that is 0x31.
    return virtualKeyOfKeyCode(event.nativeScanCode());
}

QString hotKeyText(std::uint16_t hotKey) {
    const QString prefix = modifierPrefix(hotKey);
    // For example, 0x4053 has Ctrl in the high bits and 0x53 in the low byte, which gives
    // "Ctrl+S".
    const auto virtualKey = static_cast<std::uint8_t>(hotKey & hotKeyKeyMask);
    // A low byte of 0 means no key, so only the modifiers, if any, are shown.
    if (virtualKey == 0)
        return prefix.isEmpty() ? u"None"_s : prefix;
    if (const auto key = qtKeyOfVirtualKey(virtualKey))
        return prefix + QKeySequence(*key).toString(QKeySequence::NativeText);
    // A code not in the table is padded to two upper-case hex digits: 0x07 gives "Key 0x07".
    return prefix + u"Key 0x"_s + QString::number(virtualKey, 16).toUpper().rightJustified(2, u'0');
}

} // namespace platform

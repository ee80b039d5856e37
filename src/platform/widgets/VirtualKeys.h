// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyCombination>
#include <QString>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace platform {

// Hot keys are kept in the integer form the settings were designed around: the Windows
// virtual-key code of the key in bits 0-7 and the held modifiers in bits 13-15.
inline constexpr std::uint16_t hotKeyShift = 0x2000;
inline constexpr std::uint16_t hotKeyCtrl = 0x4000;
inline constexpr std::uint16_t hotKeyAlt = 0x8000;
inline constexpr std::uint16_t hotKeyKeyMask = 0x00FF;

// The virtual-key code of a Qt key, for the keys the table knows: letters, the digit row,
// keypad digits and operators (with Qt::KeypadModifier), F1-F24, the arrows, Home, End,
// Page Up and Down, Insert, Delete, Backspace, Tab, Return and Enter, Escape and Space.
std::optional<std::uint8_t> virtualKeyOf(QKeyCombination key);

// The Qt key of a virtual-key code the table knows, with Qt::KeypadModifier for the
// keypad's keys.
std::optional<QKeyCombination> qtKeyOfVirtualKey(std::uint8_t virtualKey);

// The virtual-key code of the key a key event reports. Keys whose symbol depends on the
// keyboard layout or on Shift ("!" on Shift+1, Cyrillic letters) are recognised by the
// physical key (the XKB key code in nativeScanCode()) on the letter and digit rows, as
// Windows names those keys by position, too.
std::optional<std::uint8_t> virtualKeyOfEvent(const QKeyEvent& event);

// A hot key as the user reads it: "Ctrl+S", "Shift+Alt+F4", "Num+5"; a key the table does
// not know as "Key 0xBA"; modifiers without a key as "Ctrl+"; no key and no modifier as
// "None".
QString hotKeyText(std::uint16_t hotKey);

} // namespace platform

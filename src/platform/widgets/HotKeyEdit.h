// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <cstdint>

namespace platform {

// A field that records the one key combination the user presses and shows it, holding it
// in the hot-key form of VirtualKeys.h (key code in bits 0-7, Shift, Ctrl and Alt in bits
// 13-15; 0 is no hot key).
//
// Keys while the field has the focus:
// - a key of the virtual-key table, alone or with Shift, Ctrl and Alt, becomes the hot key;
// - Shift, Ctrl and Alt alone show what is held ("Ctrl+") and end nothing: releasing them
//   shows the hot key again;
// - Backspace or Delete alone clear the field to no hot key ("None");
// - Tab and Shift+Tab move the focus, Escape and Return alone go to the dialog (cancel,
//   default button): with Ctrl or Alt they are recorded like any other key;
// - combinations with the Meta (Super) key, which the form cannot hold and the desktop
//   keeps for itself, and keys outside the table are refused: the hot key stays.
// Shortcuts of the window do not fire while the field records.
class HotKeyEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit HotKeyEdit(QWidget* parent = nullptr);

    // The key code in bits 0-7 and the modifiers in bits 13-15.
    std::uint16_t hotKey() const { return hotKey_; }
    // Takes the key from the low byte and the modifiers from bits 13-15; bits 8-12 are
    // dropped.
    void setHotKey(std::uint16_t hotKey);

Q_SIGNALS:
    void hotKeyChanged(std::uint16_t hotKey);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Shows the held modifiers while no key has been pressed with them, else the hot key.
    void showModifiers(Qt::KeyboardModifiers modifiers);
    void showHotKey();

    std::uint16_t hotKey_ = 0;
    bool showingModifiers_ = false;
};

} // namespace platform

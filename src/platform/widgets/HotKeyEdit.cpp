// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/HotKeyEdit.h"

#include "platform/widgets/VirtualKeys.h"

#include <QKeyEvent>

namespace platform {

namespace {

// The key byte and the Shift, Ctrl and Alt bits; setHotKey clears every other bit, so a value from
// outside can never carry bits the form does not define.
constexpr std::uint16_t storedBits = hotKeyKeyMask | hotKeyShift | hotKeyCtrl | hotKeyAlt;

// Keys that only modify another key. Pressing one of them never records a hot key, even AltGr,
// Meta, Super or Hyper, which modifierBits does not map to any bit.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Only Shift, Ctrl and Alt map to hot-key bits. For example, Ctrl+Shift gives hotKeyShift |
// hotKeyCtrl, while Meta or the keypad flag add nothing.
std::uint16_t modifierBits(Qt::KeyboardModifiers modifiers) {
    std::uint16_t bits = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        bits |= hotKeyShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        bits |= hotKeyCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        bits |= hotKeyAlt;
    return bits;
}

// Keys that keep their usual meaning when pressed without Ctrl, Alt or Shift.
bool belongsToTheDialog(int key) {
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

HotKeyEdit::HotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    // Every key press is a combination to record, never text to compose.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    showHotKey();
}

void HotKeyEdit::setHotKey(std::uint16_t hotKey) {
    // Masking here means hotKey() reads back only bits the field can show. Passing the same key
    // with stray bits in 8-12 counts as no change.
    const auto kept = static_cast<std::uint16_t>(hotKey & storedBits);
    // A set key ends any preview. Otherwise releasing Shift while Ctrl is still held would
    // overwrite a key just recorded with "Ctrl+".
    showingModifiers_ = false;
    const bool changed = kept != hotKey_;
    hotKey_ = kept;
    // The text is refreshed even when the value stays the same, so that a preview of held
    // modifiers gives way to the hot key.
    showHotKey();
    if (changed)
        Q_EMIT hotKeyChanged(hotKey_);
}

bool HotKeyEdit::event(QEvent* event) {
    // A combination pressed here is recorded, not taken as a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the combination to keyPressEvent instead of
        // firing a matching shortcut.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const std::uint16_t held = modifierBits(modifiers);
    if (isModifierKey(event->key())) {
        // The key itself is not recorded: only the preview of what is held changes.
        showModifiers(modifiers);
        return;
    }
    if (held == 0 && belongsToTheDialog(event->key())) {
        // Ignoring lets the press travel on to the parent dialog, which then cancels or takes the
        // default button.
        event->ignore();
        return;
    }
    if (held == 0 && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        setHotKey(0);
        return;
    }
    // The hot key is left as it was, and so is any preview.
    if (modifiers.testFlag(Qt::MetaModifier))
        return;
    // virtualKeyOfEvent gives nothing for keys outside the table, which leaves the hot key
    // unchanged; a found key is joined with the held bits, e.g. Ctrl+A becomes A's code |
    // hotKeyCtrl.
    if (const auto virtualKey = virtualKeyOfEvent(*event))
        setHotKey(static_cast<std::uint16_t>(*virtualKey | held));
}

void HotKeyEdit::keyReleaseEvent(QKeyEvent* event) {
    // Releases only matter during a preview. The preview shrinks to the modifiers still held, or
    // returns to the hot key once none of Shift, Ctrl and Alt is held.
    if (showingModifiers_ && isModifierKey(event->key()))
        showModifiers(event->modifiers());
}

void HotKeyEdit::focusOutEvent(QFocusEvent* event) {
    // A release that happens after the focus has left never reaches this field, so the preview is
    // ended here.
    if (showingModifiers_) {
        showingModifiers_ = false;
        showHotKey();
    }
    QLineEdit::focusOutEvent(event);
}

void HotKeyEdit::showModifiers(Qt::KeyboardModifiers modifiers) {
    const std::uint16_t held = modifierBits(modifiers);
    // Only Meta or AltGr held gives 0 bits, which shows the hot key rather than an empty preview.
    showingModifiers_ = held != 0;
    if (showingModifiers_)
        setText(hotKeyText(held));
    else
        showHotKey();
}

void HotKeyEdit::showHotKey() {
    setText(hotKeyText(hotKey_));
}

} // namespace platform

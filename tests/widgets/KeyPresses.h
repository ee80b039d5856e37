// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Key presses for the tests of widgets that handle keys themselves: sent events, so that
// they reach the widget as the window system's would, without a window having the focus.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

namespace platformtest {

// Presses and releases a key on widget; returns whether the press was accepted.
inline bool PressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString(), quint32 scanCode = 0) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(&widget, &release);
    return press.isAccepted();
}

// The key that types character on a US keyboard.
inline int KeyOf(QChar character) {
    return character == u'.' ? int(Qt::Key_Period) : int(character.toUpper().unicode());
}

// Types text into widget, one character at a time.
inline void TypeInto(QWidget& widget, const QString& text) {
    for (const QChar character : text)
        PressKey(widget, KeyOf(character), Qt::NoModifier, QString(character));
}

// Types text, one character at a time, into whichever widget has the keyboard focus then.
inline void TypeText(const QString& text) {
    for (const QChar character : text) {
        if (QWidget* focused = QApplication::focusWidget())
            PressKey(*focused, KeyOf(character), Qt::NoModifier, QString(character));
    }
}

// Sends one mouse event of the left button at pos, in widget's coordinates.
inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// A press of the window system gives the focus before the widget sees the press; a sent
// one does not.
inline void PressFocuses(QWidget& widget) {
    if (widget.focusPolicy() & Qt::ClickFocus)
        widget.setFocus(Qt::MouseFocusReason);
}

// Clicks the left button at pos; the widget takes the focus as its policy allows.
inline void ClickAt(QWidget& widget, QPoint pos) {
    PressFocuses(widget);
    SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// Drags with the left button held from one point to another, as when selecting text.
inline void DragAcross(QWidget& widget, QPoint from, QPoint to) {
    PressFocuses(widget);
    SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Shows widget in a window of its own that has the keyboard focus.
inline void ShowActive(QWidget& widget) {
    widget.show();
    widget.activateWindow();
    QApplication::processEvents();
}

} // namespace platformtest

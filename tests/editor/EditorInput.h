// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// Keyboard and mouse input sent straight to a widget, as the window system would deliver it.
namespace editor_input {

inline void sendKey(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                    const QString& text) {
    // sendEvent delivers synchronously, so an event on the stack lives until the widget has
    // handled it.
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(&widget, &event);
}

inline void pressKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = {},
                     const QString& text = {}) {
    sendKey(widget, QEvent::KeyPress, key, modifiers, text);
    sendKey(widget, QEvent::KeyRelease, key, modifiers, text);
}

inline void typeText(QWidget& widget, const QString& text) {
    for (const QChar c : text)
        pressKey(widget, c.toUpper().unicode(), {}, QString(c));
}

inline void sendMouse(QWidget& widget, QEvent::Type type, QPoint position,
                      Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(position);
    QMouseEvent event(type, local, widget.mapToGlobal(local), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace editor_input

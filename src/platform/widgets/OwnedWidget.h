// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Sole owner of a widget that may also be given a Qt parent. A node of a generated
// interface owns its controls, yet places them in windows that delete their children
// when they go; whichever side goes first, the widget is deleted exactly once.
template <class W> class OwnedWidget {
public:
    OwnedWidget() = default;
    explicit OwnedWidget(W* widget) : widget_(widget) {}
    ~OwnedWidget() { reset(); }
    OwnedWidget(const OwnedWidget&) = delete;
    OwnedWidget& operator=(const OwnedWidget&) = delete;

    void reset(W* widget = nullptr) {
        delete widget_.data();
        widget_ = widget;
    }

    W* get() const { return widget_.data(); }
    W* operator->() const { return widget_.data(); }
    W& operator*() const { return *widget_; }
    explicit operator bool() const { return !widget_.isNull(); }

private:
    QPointer<W> widget_;
};

} // namespace platform

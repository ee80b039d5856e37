// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Drives modal dialogs from inside their own event loop, for tests of code that shows a
// dialog with exec() and waits for it.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace xitest {

// Once a modal dialog of type D is shown, runs action on it (which is expected to close it).
// Should none be shown within the limit, the test fails and the modal window that is open,
// if any, is closed, so that a test never hangs. The driver stops when the returned timer
// goes; keep it alive across the call that shows the dialog.
template <class D>
[[nodiscard]] std::unique_ptr<QTimer> WhenModalShown(std::function<void(D&)> action) {
    constexpr int limitMs = 10000;
    auto timer = std::make_unique<QTimer>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QTimer* poll = timer.get();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, action = std::move(action)] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            poll->stop();
            action(*dialog);
        } else if (clock->elapsed() > limitMs) {
            poll->stop();
            ADD_FAILURE() << "the expected modal dialog was not shown";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    poll->start();
    return timer;
}

} // namespace xitest

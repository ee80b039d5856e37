// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"

#include <QString>
#include <QStringView>
#include <exception>
#include <utility>

namespace platform {

// The text reported for an error that is neither one of ours nor a standard one.
inline constexpr QStringView unknownErrorText = u"Unknown error";

// Runs `action` where errors must stop: at Qt's boundary (a slot, an event handler), which an
// exception must never cross. An error escaping the action is handed to `report` as its text,
// our own message or the standard library's what(), and the caller goes on.
template <typename Action, typename Report> void reportingErrors(Action&& action, Report&& report) {
    try {
        std::forward<Action>(action)();
    } catch (const Exception& error) {
        report(error.message());
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    } catch (...) {
        report(unknownErrorText.toString());
    }
}

} // namespace platform

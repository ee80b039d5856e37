// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvUserDialogs.h"
#include "platform/base/ErrorBoundary.h"

#include <utility>

namespace editor {

// Shows an error text in an error box with an OK button.
void reportError(IUserDialogs& dialogs, const QString& text);

// The general error report: runs a command, and when an error escapes it shows the error's own
// text and lets the program go on with whatever state the command reached. Every entry from
// Qt's event loop into the window goes through here, since no exception may cross Qt.
template <typename Command> void runReportingErrors(IUserDialogs& dialogs, Command&& command) {
    platform::reportingErrors(std::forward<Command>(command),
                              [&dialogs](const QString& text) { reportError(dialogs, text); });
}

} // namespace editor

#pragma once

#include "editor/lvUserDialogs.h"
#include "platform/base/Exception.h"

#include <exception>

namespace editor {

// Shows an error text in an error box with an OK button.
void reportError(IUserDialogs& dialogs, const QString& text);

// The general error report: runs a command, and when an error escapes it shows the error's own
// text and lets the program go on with whatever state the command reached. Every entry from
// Qt's event loop into the window goes through here, since no exception may cross Qt.
template <typename Command> void runReportingErrors(IUserDialogs& dialogs, Command&& command) {
    try {
        command();
    } catch (const platform::Exception& error) {
        reportError(dialogs, error.message());
    } catch (const std::exception& error) {
        reportError(dialogs, QString::fromUtf8(error.what()));
    }
}

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvErrorReport.h"

namespace editor {

// Critical icon and a single OK button; the box's result is not used.
void reportError(IUserDialogs& dialogs, const QString& text) {
    dialogs.showMessage(QMessageBox::Critical, text, QMessageBox::Ok);
}

} // namespace editor

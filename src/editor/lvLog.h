// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace editor {

// "lorvane.editor": what the editor recovers from on its own (settings it cannot read or write
// for the recent files or the window's placement), for developers.
Q_DECLARE_LOGGING_CATEGORY(EditorLog)

} // namespace editor

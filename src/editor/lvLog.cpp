// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvLog.h"

namespace editor {

Q_LOGGING_CATEGORY(EditorLog, "lorvane.editor")

} // namespace editor

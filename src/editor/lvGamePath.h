// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace editor {

// The game file the compiler writes for a source document: the document path with the
// extension of its file name (from the name's last "." on) replaced by ".gam", or ".gam"
// appended to a name without one. Dots in folder names are not extensions.
QString gameFilePath(const QString& documentPath);

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace editor {

// Registers the pictures compiled into the editor library. A static library's resources are
// registered only when something asks for them, so every user calls this before the first use.
void registerResources();

// The program picture: the installed one from the desktop's icon theme, our own copy otherwise.
QIcon programIcon();

} // namespace editor

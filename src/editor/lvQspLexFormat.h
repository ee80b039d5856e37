// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace editor {

// Colours the lines of a QSP source as the editor does, carrying the range state from
// line to line, and writes every token as "{Attribute}text", one output line per source
// line, each ending in "\n". The qsplex tool and the highlighting golden tests share it,
// so the tests check exactly what the tool shows.
QString qspTokenMarkup(const QStringList& lines);

} // namespace editor

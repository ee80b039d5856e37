// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <optional>

namespace qsp {

// Where the caret goes when the user presses Tab and the editor inserts spaces up to it.
// Columns count characters from 0, a tab reaching the next multiple of tabWidth. The target is
// the start of the next word of lineAbove after caretColumn, so that continuation lines line up
// with the words above; when the line above has none there, it is the next tab stop.
int smartTabColumn(QStringView lineAbove, int caretColumn, int tabWidth);

// Where the caret goes when the user presses Backspace with only spaces before it (the caret
// being at column indent): back to the last word start of lineAbove before the caret, so that a
// Tab is undone by one Backspace. Empty when no word of the line above starts left of the caret;
// the editor then deletes one character as usual.
std::optional<int> smartBackspaceColumn(QStringView lineAbove, int indent, int tabWidth);

} // namespace qsp

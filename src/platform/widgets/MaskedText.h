// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QString>

namespace platform {

// Puts a text that a line edit with the same input mask once gave as its text() back into
// the edit, so that text() gives it again. text() drops the blanks of unfilled positions,
// and QLineEdit::setText fills positions from the left, so a stored character that equals
// a later literal of the mask would otherwise land in a blank position before it ("x=9" saved
// empty as "=" would come back as "==", "98-9" saved empty as "8-" as "88-"), changing a
// setting that nobody edited. A text no placement of the mask can give is set as
// QLineEdit::setText sets it. textChanged is emitted once, when the text changes.
void setMaskedText(QLineEdit& edit, const QString& text);

} // namespace platform

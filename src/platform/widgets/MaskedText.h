#pragma once

#include <QLineEdit>
#include <QString>

namespace platform {

// Puts a text that a line edit with the same input mask once gave as its text() back into
// the edit, so that text() gives it again. text() drops the blanks of unfilled positions,
// and QLineEdit::setText fills positions from the left, so a stored character that equals
// a later literal of the mask would otherwise land in an optional position before it ("x=9"
// saved empty as "=" would come back as "=="), changing a setting that nobody edited. A text
// no placement of the mask can give is set as QLineEdit::setText sets it.
void setMaskedText(QLineEdit& edit, const QString& text);

} // namespace platform

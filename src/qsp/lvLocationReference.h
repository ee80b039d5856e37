// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace qsp {

// The location that a line of QSP code names at a caret, if any: the first argument of a jump
// statement (gt, goto, xgt, xgoto, gs, gosub; its arguments may be in parentheses) or of a func
// or $func call, when that argument is a string written in single or double quotes and nothing
// else (a doubled quote inside stands for one). Keywords are read without regard to case. The
// caret is on a reference from the keyword's first character to just after the closing quote,
// so F12 works from the statement's name as well. column is the caret's index in line, counting
// UTF-16 units. A name built by an expression ('a' + $b), a later argument, any other string
// and comments name nothing; so does a string still open at the line's end, as only this line
// is read.
std::optional<QString> locationNameAt(QStringView line, qsizetype column);

} // namespace qsp

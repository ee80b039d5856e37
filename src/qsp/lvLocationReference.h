// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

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

// A location named by a jump or a func call on one line: the name, and the columns from the
// keyword's first character up to, not including, the end of the string that names it.
struct LocationReference {
    QString name;
    qsizetype begin = 0;
    qsizetype end = 0;

    friend bool operator==(const LocationReference&, const LocationReference&) = default;
};

// Every reference of one line that locationNameAt finds at some caret, in line order.
std::vector<LocationReference> locationReferences(QStringView line);

// The reference that the word of line from begin up to end makes, when it is a jump or func
// keyword followed by its string argument: one step of locationReferences, for a reader that
// walks the line's statements itself and has found the word at a place where it would.
std::optional<LocationReference> referenceOfWord(QStringView line, qsizetype begin, qsizetype end);

} // namespace qsp

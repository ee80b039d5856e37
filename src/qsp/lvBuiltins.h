// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace qsp {

// A built-in statement or function of the QSP player and how many arguments it takes.
struct Builtin {
    QStringView name;
    int minArguments = 0;
    int maxArguments = 0;
};

// The statement called name, compared without regard to case; two-word names ("add obj",
// "close all") are written with one blank. Statements whose arguments are not a list (if, act,
// loop, set, local, else, end) are not among them.
const Builtin* findStatement(QStringView name);

// The function called name, with or without the "$" that makes it give a string, compared
// without regard to case. The operators written as words (loc, obj, no, and, or, mod) are not
// among them.
const Builtin* findFunction(QStringView name);

} // namespace qsp

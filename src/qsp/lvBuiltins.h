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

// True when word is keyword, compared as QStringView compares without regard to case; keyword is
// written in lower case. Most words of a source are ASCII, which needs no case-folding table.
inline bool isKeyword(QStringView word, QStringView keyword) {
    // Folding keeps the length of a text, so texts of two lengths are never equal.
    if (word.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t c = word[i].unicode();
        // A few letters outside ASCII fold to ASCII ones (the Kelvin sign to "k"); the table
        // decides for them.
        if (c >= 0x80)
            return word.compare(keyword, Qt::CaseInsensitive) == 0;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != keyword[i].unicode())
            return false;
    }
    return true;
}

// The statement called name, compared without regard to case; two-word names ("add obj",
// "close all") are written with one blank. Statements whose arguments are not a list (if, act,
// loop, set, local, else, end) are not among them.
const Builtin* findStatement(QStringView name);

// The function called name, with or without the "$" that makes it give a string, compared
// without regard to case. The operators written as words (loc, obj, no, and, or, mod) are not
// among them.
const Builtin* findFunction(QStringView name);

} // namespace qsp

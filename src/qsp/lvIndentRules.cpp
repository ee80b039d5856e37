// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvIndentRules.h"

#include <vector>

namespace qsp {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// The columns at which a word (a run of non-blank characters) starts.
std::vector<int> wordStartColumns(QStringView line, int tabWidth) {
    std::vector<int> starts;
    int column = 0;
    // Starts true so that a word at column 0 counts as starting after a blank.
    bool afterBlank = true;
    for (const QChar c : line) {
        if (!isBlank(c) && afterBlank)
            starts.push_back(column);
        afterBlank = isBlank(c);
        // A tab jumps to the next multiple of tabWidth: with tabWidth 4, both column 4 and column
        // 5 lead to 8.
        column = c == u'\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
    }
    return starts;
}

} // namespace

int smartTabColumn(QStringView lineAbove, int caretColumn, int tabWidth) {
    for (const int start : wordStartColumns(lineAbove, tabWidth)) {
        // Strictly greater, so a word already starting at the caret is passed over.
        if (start > caretColumn)
            return start;
    }
    return (caretColumn / tabWidth + 1) * tabWidth;
}

std::optional<int> smartBackspaceColumn(QStringView lineAbove, int indent, int tabWidth) {
    std::optional<int> target;
    for (const int start : wordStartColumns(lineAbove, tabWidth)) {
        // Starts rise along the line, so the first one at or past the caret ends the search, and
        // target keeps the last one before it.
        if (start >= indent)
            break;
        target = start;
    }
    return target;
}

} // namespace qsp

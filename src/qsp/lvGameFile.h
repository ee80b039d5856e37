// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace qsp {

// What the header and the location records of a compiled game say. The compiler writes either
// of two formats, each in UTF-16 LE or in a single-byte code page: the new one (its default)
// opens with the line "QSPGAME", the old one with the number of locations. Names are read from
// UTF-16 games only; a single-byte game gives the count and no names.
struct GameFile {
    bool oldFormat = false;
    bool utf16 = false;
    int locationCount = 0;
    std::vector<QString> names;
};

// The game held in bytes, or nothing when they are not one: too short, a count that is no
// number, or fewer lines than the count of locations needs.
std::optional<GameFile> readGameFile(QByteArrayView bytes);

// The most bytes beginsAsCompiledGame() looks at.
constexpr qsizetype kLongestGameSignature = 18;

// Whether bytes begin as a game of the new format does, with the line "QSPGAME": in UTF-16 LE
// with no mark, as the compiler writes by default, or in single bytes, as it writes when told to.
// A source never begins so, and read as text and saved, a game would no longer be one.
bool beginsAsCompiledGame(QByteArrayView start);

} // namespace qsp

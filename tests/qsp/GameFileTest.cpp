// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvGameFile.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qsp::readGameFile;

namespace {

// A game's lines as the compiler writes them: CR LF after each, the coded ones with every code
// lowered by 5.
QByteArray gameBytes(const std::vector<std::pair<QString, bool>>& lines, bool utf16) {
    QByteArray bytes;
    // Appends one code unit: only the low byte in single-byte mode, so the text must stay within
    // 0..255 there; in UTF-16 mode the low byte comes first, then the high byte. For example, a
    // coded 'a' (0x61) becomes 0x5C and is written as 5C 00.
    auto put = [&](char16_t code) {
        bytes.append(char(code & 0xff));
        if (utf16)
            bytes.append(char(code >> 8));
    };
    for (const auto& [text, coded] : lines) {
        for (const QChar c : text)
            put(coded ? char16_t(c.unicode() - 5) : c.unicode());
        // The CR LF break is written uncoded even after a coded line, so the reader must split
        // lines before undoing the shift.
        put(u'\r');
        put(u'\n');
    }
    return bytes;
}

// The signature and the second line stay plain, while the next two lines and every location line
// are coded. Each name adds seven lines, so two names give 4 + 14 = 18 lines.
std::vector<std::pair<QString, bool>> newGame(const QStringList& names) {
    std::vector<std::pair<QString, bool>> lines{{u"QSPGAME"_s, false},
                                                {u"2026-01-01 (TXT2GAM)"_s, false},
                                                {u"No"_s, true},
                                                {QString::number(names.size()), true}};
    for (const QString& name : names) {
        lines.insert(lines.end(), {{name, true}, {u""_s, true}, {u"pl 1"_s, true}, {u"1"_s, true}});
        lines.insert(lines.end(), {{u""_s, true}, {u"Идти"_s, true}, {u"gt 'x'"_s, true}});
    }
    return lines;
}

// The Cyrillic names need code units above 255, so only the UTF-16 layout can carry them, and the
// reader has to detect that layout by itself.
TEST(GameFile, ReadsTheNewFormat) {
    const std::optional<qsp::GameFile> game =
        readGameFile(gameBytes(newGame({u"Начало"_s, u"Лес"_s}), true));
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->oldFormat);
    EXPECT_TRUE(game->utf16);
    EXPECT_EQ(game->locationCount, 2);
    EXPECT_EQ(game->names, (std::vector<QString>{u"Начало"_s, u"Лес"_s}));
}

TEST(GameFile, ReadsTheOldSingleByteFormat) {
    std::vector<std::pair<QString, bool>> lines{{u"1"_s, false}, {u"No"_s, true}};
    // Pads with plain empty lines up to 30 lines, so "start" becomes line index 30.
    lines.resize(30, {u""_s, false});
    lines.push_back({u"start"_s, true});
    // Fills up to 73 lines in all, which leaves 42 coded empty lines after "start"; the reader
    // still reports a count of 1 and collects no names in this layout.
    lines.resize(30 + 3 + 40, {u""_s, true});
    const std::optional<qsp::GameFile> game = readGameFile(gameBytes(lines, false));
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->oldFormat);
    EXPECT_FALSE(game->utf16);
    EXPECT_EQ(game->locationCount, 1);
    EXPECT_TRUE(game->names.empty());
}

TEST(GameFile, RefusesWhatIsNoGame) {
    QByteArray cut = gameBytes(newGame({u"a"_s, u"b"_s}), true);
    // 30 bytes are 15 UTF-16 units. The last location ends with "gt 'x'" plus CR LF (8 units) and
    // "Идти" plus CR LF (6 units), so the cut also takes the LF of the blank line before them and
    // leaves that location incomplete.
    cut.chop(30);
    const QByteArray notANumber = gameBytes(
        {{u"QSPGAME"_s, false}, {u"v"_s, false}, {u"No"_s, true}, {u"two"_s, true}}, true);
    // The inputs are a lone byte, a truncated game, a count that is no number, and plain source
    // text starting with "#". Each must give nullopt, not a partial result.
    for (const QByteArray& bytes : {QByteArray("#"), cut, notANumber, QByteArray("# A\r\n-\r\n")}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_FALSE(readGameFile(bytes));
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MaskedText.h"

#include <QSignalBlocker>
#include <QStringView>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// One position of an input mask: a literal character, or a place for a character of the
// kind its mask character names.
struct MaskPosition {
    QChar character;
    bool literal = false;
};

struct ParsedMask {
    std::vector<MaskPosition> positions;
    QChar blank;
};

// The positions of a mask in QLineEdit's notation: case switches and reserved characters
// take no position, a backslash makes the next character a literal, and ";c" after the
// layout names the character shown in unfilled positions.
ParsedMask parseMask(const QString& mask) {
    const qsizetype semicolon = mask.indexOf(u';');
    const QStringView layout = QStringView(mask).first(semicolon < 0 ? mask.size() : semicolon);
    ParsedMask parsed;
    parsed.blank = semicolon >= 0 && semicolon + 1 < mask.size() ? mask[semicolon + 1] : u' ';
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const QChar character = layout[i];
        if (character == u'\\') {
            if (++i < layout.size())
                parsed.positions.push_back({layout[i], true});
        } else if (!u"<>!{}[]"_s.contains(character)) {
            parsed.positions.push_back({character, !u"AaNnXx90Dd#HhBb"_s.contains(character)});
        }
    }
    return parsed;
}

// Whether a position's mask character lets the character in, as QLineEdit documents it.
bool accepts(QChar maskCharacter, QChar character, QChar blank) {
    switch (maskCharacter.toUpper().unicode()) {
    case u'A':
        return character.isLetter();
    case u'N':
        return character.isLetterOrNumber();
    case u'X':
        return character.isPrint() && character != blank;
    case u'9':
    case u'0':
        return character.isNumber();
    case u'D':
        return character.isNumber() && character != u'0';
    case u'#':
        return character.isNumber() || character == u'+' || character == u'-';
    case u'H':
        return QStringView(u"0123456789abcdefABCDEF").contains(character);
    case u'B':
        return character == u'0' || character == u'1';
    default:
        return false;
    }
}

// A character in the position of the mask it fills.
struct FilledPosition {
    qsizetype position;
    QChar character;
};

// Where the stored characters go so that the positions left blank stay blank: every character
// in a position of its own, filling positions from the left where the rest still fits, as the
// edit itself fills them. Nothing when no placement gives the stored text.
std::optional<std::vector<FilledPosition>> placement(const ParsedMask& mask,
                                                     const QString& stored) {
    const auto& positions = mask.positions;
    const std::size_t count = positions.size();
    const std::size_t length = std::size_t(stored.size());
    if (length > count)
        return std::nullopt;
    // fits[i * (length + 1) + j]: positions from i on can give the stored text from j on.
    std::vector<bool> fits((count + 1) * (length + 1), false);
    const auto at = [&](std::size_t i, std::size_t j) { return i * (length + 1) + j; };
    const auto fills = [&](std::size_t i, std::size_t j) {
        const MaskPosition& position = positions[i];
        return j < length &&
               (position.literal ? stored[qsizetype(j)] == position.character
                                 : accepts(position.character, stored[qsizetype(j)], mask.blank)) &&
               fits[at(i + 1, j + 1)];
    };
    fits[at(count, length)] = true;
    for (std::size_t i = count; i-- > 0;) {
        for (std::size_t j = 0; j <= length; ++j)
            fits[at(i, j)] = fills(i, j) || (!positions[i].literal && fits[at(i + 1, j)]);
    }
    if (!fits[at(0, 0)])
        return std::nullopt;
    std::vector<FilledPosition> filled;
    for (std::size_t i = 0, j = 0; i < count; ++i) {
        if (!fills(i, j))
            continue;
        if (!positions[i].literal)
            filled.push_back({qsizetype(i), stored[qsizetype(j)]});
        ++j;
    }
    return filled;
}

// Sets the text QLineEdit::setText would set, or, where that differs from the stored text, each
// character into its own position of an emptied edit: setText puts a character that a blank
// position takes into that position, even when it is meant for a literal after it.
void place(QLineEdit& edit, const QString& text) {
    edit.setText(text);
    if (edit.inputMask().isEmpty() || edit.text() == text)
        return;
    const auto filled = placement(parseMask(edit.inputMask()), text);
    if (!filled)
        return;
    edit.clear();
    for (const auto& [position, character] : *filled) {
        edit.setCursorPosition(int(position));
        edit.insert(QString(character));
    }
    if (edit.text() != text)
        edit.setText(text);
    edit.end(false);
}

} // namespace

void setMaskedText(QLineEdit& edit, const QString& text) {
    const QString before = edit.text();
    {
        // Whoever watches the edit hears of the text it ends with, not of the steps to it.
        const QSignalBlocker quiet(edit);
        place(edit, text);
    }
    if (edit.text() != before)
        Q_EMIT edit.textChanged(edit.text());
}

} // namespace platform

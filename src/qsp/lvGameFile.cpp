// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvGameFile.h"

#include <QStringView>
#include <algorithm>
#include <climits>
#include <iterator>

namespace qsp {

namespace {

// Lines of the game are separated by CR LF; most of them are stored with every character code
// lowered by 5, and the code 5 itself as -5.
constexpr int codeShift = 5;

// The header's lines before the first location record, and the action lines of a location in
// the old format (twenty actions of two lines each).
constexpr int newHeaderLines = 4;
constexpr int oldHeaderLines = 30;
constexpr int oldActionLines = 40;

class GameLines {
public:
    GameLines(QByteArrayView bytes, bool utf16) : bytes_(bytes), utf16_(utf16) {
        const int unit = utf16 ? 2 : 1;
        qsizetype start = 0;
        qsizetype at = 0;
        while (at + 2 * unit <= bytes.size()) {
            if (isBreakAt(at)) {
                lines_.push_back({start, at});
                at += 2 * unit;
                start = at;
            } else {
                at += unit;
            }
        }
        lines_.push_back({start, bytes.size()});
    }

    qsizetype count() const { return qsizetype(lines_.size()); }

    QString text(qsizetype index, bool coded) const {
        const auto [begin, end] = lines_[index];
        QString text;
        if (utf16_) {
            for (qsizetype at = begin; at + 1 < end; at += 2) {
                auto code = char16_t(uchar(bytes_[at]) | uchar(bytes_[at + 1]) << 8);
                if (coded)
                    code = code == char16_t(-codeShift) ? char16_t(codeShift)
                                                        : char16_t(code + codeShift);
                text.append(QChar(code));
            }
            return text;
        }
        // Only numbers are read from a single-byte game, so the code page does not matter.
        for (qsizetype at = begin; at < end; ++at) {
            auto code = char(bytes_[at]);
            if (coded)
                code = code == char(-codeShift) ? char(codeShift) : char(code + codeShift);
            text.append(QChar(char16_t(uchar(code))));
        }
        return text;
    }

private:
    bool isBreakAt(qsizetype at) const {
        if (!utf16_)
            return bytes_[at] == '\r' && bytes_[at + 1] == '\n';
        return bytes_[at] == '\r' && bytes_[at + 1] == 0 && bytes_[at + 2] == '\n' &&
               bytes_[at + 3] == 0;
    }

    QByteArrayView bytes_;
    bool utf16_;
    std::vector<std::pair<qsizetype, qsizetype>> lines_;
};

// The game's own reading of a number: blanks, a sign, digits, anything after them ignored; an
// empty text is 0.
std::optional<int> numberIn(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return 0;
    if (text[i] < u'0' || text[i] > u'9')
        return std::nullopt;
    long long value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value <= INT_MAX)
        value = value * 10 + (text[i++].unicode() - u'0');
    if (value > INT_MAX)
        return std::nullopt;
    return int(negative ? -value : value);
}

} // namespace

bool beginsAsCompiledGame(QByteArrayView start) {
    static const QByteArrayView signatures[] = {
        QByteArrayView("QSPGAME\r\n"),
        QByteArrayView("Q\0S\0P\0G\0A\0M\0E\0\r\0\n\0", kLongestGameSignature)};
    return std::any_of(std::begin(signatures), std::end(signatures),
                       [start](QByteArrayView signature) { return start.startsWith(signature); });
}

std::optional<GameFile> readGameFile(QByteArrayView bytes) {
    if (bytes.size() < 2)
        return std::nullopt;
    GameFile game;
    game.utf16 = bytes[1] == 0;
    const GameLines lines(bytes, game.utf16);
    game.oldFormat = lines.text(0, false) != QStringView(u"QSPGAME");
    const qsizetype headerLines = game.oldFormat ? oldHeaderLines : newHeaderLines;
    if (lines.count() < headerLines)
        return std::nullopt;
    const std::optional<int> count =
        game.oldFormat ? numberIn(lines.text(0, false)) : numberIn(lines.text(3, true));
    if (!count || *count < 0)
        return std::nullopt;
    game.locationCount = *count;
    // A location record: name, description, code, then its actions.
    qsizetype at = headerLines;
    for (int location = 0; location < game.locationCount; ++location) {
        if (at + 3 > lines.count())
            return std::nullopt;
        if (game.utf16)
            game.names.push_back(lines.text(at, true));
        at += 3;
        if (game.oldFormat) {
            at += oldActionLines;
        } else {
            if (at + 1 > lines.count())
                return std::nullopt;
            const std::optional<int> actions = numberIn(lines.text(at++, true));
            if (!actions || *actions < 0)
                return std::nullopt;
            at += 3 * qsizetype(*actions);
        }
        if (at > lines.count())
            return std::nullopt;
    }
    return game;
}

} // namespace qsp

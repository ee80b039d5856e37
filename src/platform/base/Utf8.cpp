// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Utf8.h"

#include <QChar>
#include <algorithm>

namespace platform::utf8 {

std::pair<char32_t, int> characterAt(const unsigned char* in, const unsigned char* end) {
    constexpr std::pair<char32_t, int> invalid{QChar::ReplacementCharacter, 1};
    const unsigned char lead = *in;
    if (lead < 0x80)
        return {lead, 1};
    if (lead < 0xC2 || lead > 0xF4)
        return invalid;
    const int length = sequenceLength(char(lead));
    if (end - in < length || !std::all_of(in + 1, in + length, [](unsigned char byte) {
            return isContinuation(char(byte));
        }))
        return invalid;
    // The range of the second byte rules out overlong forms, surrogates and code points past
    // U+10FFFF.
    const unsigned char second = in[1];
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return invalid;
    char32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        character = (character << 6) | (in[i] & 0x3F);
    return {character, length};
}

qsizetype completeLength(QByteArrayView piece) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, piece.size()); ++back) {
        const char byte = piece[piece.size() - back];
        if (!isContinuation(byte))
            return sequenceLength(byte) > back ? piece.size() - back : piece.size();
    }
    return piece.size();
}

bool isValid(QByteArrayView bytes) {
    // Qt's check is as strict as ours: it refuses overlong forms, surrogates and code points past
    // U+10FFFF, as the tests of this unit show.
    return bytes.isValidUtf8();
}

// A sequence cut by the end of a piece is carried, and checked once the next piece completes it.
void Check::scan(QByteArrayView piece) {
    if (invalid_)
        return;
    if (!carried_.isEmpty()) {
        const qsizetype length = sequenceLength(carried_.front());
        const qsizetype taken = std::min(length - carried_.size(), piece.size());
        carried_.append(piece.first(taken));
        piece = piece.sliced(taken);
        if (carried_.size() < length)
            return;
        invalid_ = !isValid(carried_);
        carried_.clear();
        if (invalid_)
            return;
    }
    const qsizetype whole = completeLength(piece);
    invalid_ = !isValid(piece.first(whole));
    if (!invalid_)
        carried_ = piece.sliced(whole).toByteArray();
}

qsizetype utf16Size(QByteArrayView utf8) {
    qsizetype units = 0;
    for (const char byte : utf8)
        units += qsizetype(!isContinuation(byte)) + qsizetype((byte & 0xF8) == 0xF0);
    return units;
}

qsizetype advanceByUtf16(QByteArrayView utf8, qsizetype position, qsizetype units) {
    // Whole blocks are counted without looking at characters one by one, which is several times
    // faster on a big text. A character that a block ends inside was counted with that block.
    constexpr qsizetype block = 256;
    const qsizetype size = utf8.size();
    while (size - position >= block) {
        const qsizetype inBlock = utf16Size(utf8.sliced(position, block));
        if (inBlock > units)
            break;
        units -= inBlock;
        position += block;
    }
    while (position < size && isContinuation(utf8[position]))
        ++position;
    while (units > 0 && position < size) {
        const int length = sequenceLengthInWalk(utf8[position]);
        units -= length == 4 ? 2 : 1;
        position += length;
    }
    return std::min(position, size);
}

qsizetype utf8Size(QStringView text) {
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        bytes += code < 0x80 ? 1 : code < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return bytes;
}

} // namespace platform::utf8

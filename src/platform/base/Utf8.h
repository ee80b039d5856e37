// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <utility>

// How UTF-8 is built, in one place: the editor keeps its text in UTF-8 and the codecs convert to
// and from it, each needing the same few facts about its bytes.
namespace platform::utf8 {

// 10xxxxxx: a byte that continues a sequence and starts no character.
constexpr bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of a sequence told by its lead alone, for cutting text into pieces: 1 below 0xC0,
// so that a continuation byte met where a character should start stands alone and a cut never
// waits for bytes that cannot come; 2, 3 and 4 from C0, E0 and F0 on, invalid leads included
// (whether they are valid is for the check below, not the cut).
constexpr int sequenceLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// The same with the threshold at 0x80, for walking a text that Scintilla holds, which is valid
// UTF-8 but for what the user pastes in raw: a continuation byte met where a character should
// start is taken for the lead of two bytes, so that the walk skips it with the byte after it, as
// the code editor has always done.
constexpr int sequenceLengthInWalk(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// The character of the sequence at in and its length; U+FFFD and 1 for a byte that does not start
// a valid sequence (overlong forms, surrogates and code points past U+10FFFF included).
std::pair<char32_t, int> characterAt(const unsigned char* in, const unsigned char* end);

// How many bytes of a piece end with a whole sequence: all of them, but for a sequence that begins
// in the last three bytes and needs more, which the next piece completes.
qsizetype completeLength(QByteArrayView piece);

// Whether the bytes are strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValid(QByteArrayView bytes);

// The same check over a text given a piece at a time; a sequence may be cut between two pieces.
// It stops looking at the first fault.
class Check {
public:
    void scan(QByteArrayView piece);
    bool valid() const { return !invalid_ && carried_.isEmpty(); }

private:
    QByteArray carried_;
    bool invalid_ = false;
};

// How many UTF-16 code units a UTF-8 text decodes to: every byte but a continuation starts a
// character, and one of four bytes takes two units.
qsizetype utf16Size(QByteArrayView utf8);

// The place units UTF-16 code units after position in a UTF-8 text, at a character, or its end.
qsizetype advanceByUtf16(QByteArrayView utf8, qsizetype position, qsizetype units);

// How many bytes the UTF-8 form of a UTF-16 text takes: each half of a surrogate pair counts two
// of the pair's four bytes, and so does a lone surrogate.
qsizetype utf8Size(QStringView text);

} // namespace platform::utf8

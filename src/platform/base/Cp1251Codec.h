// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"
#include "platform/base/Vectors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace platform {

// A character that has no byte in Windows-1251. The message names the character, so
// the user can find it; character() is the full code point (a surrogate pair counts as
// one character) and position() where it stands in the text being encoded: its index in a
// QString, or the index of its first byte in a UTF-8 text.
class EEncodingError : public Exception {
public:
    EEncodingError(QString message, char32_t character, qsizetype position);

    char32_t character() const { return character_; }
    qsizetype position() const { return position_; }

private:
    char32_t character_;
    qsizetype position_;
};

// Windows-1251, the 8-bit code page of the older QSP tools: the encoding of the sources they
// wrote, of settings descriptions that declare it, and of the binary values the settings storages
// keep as text. Sources may as well be UTF-8 or UTF-16, which do not pass through here.
// The mapping is lossless for bytes: every one of the 256 values decodes to one UTF-16
// unit and encodes back to itself. The one byte the code page leaves undefined (0x98)
// maps to U+0098, so arbitrary files survive a read and a write unchanged.
namespace cp1251 {

QString decode(QByteArrayView bytes);

// Writes bytes.size() units at out.
void decodeTo(QByteArrayView bytes, char16_t* out);

// Throws EEncodingError on the first character without a byte; nothing is replaced.
QByteArray encode(QStringView text);

// The same conversions for text kept as UTF-8, as the code editor keeps it.

// What the conversions to and from UTF-8 do with line breaks on the way, so that a text file
// needs no pass of its own for them: keep them, or take CR LF for a break (dropping every CR, so
// meant for texts in which every CR begins a CR LF) and write every LF as CR LF.
enum class LineBreaks { Keep, CrLf };

// The room both conversions need past the end of what they write: they may write it, but leave it
// behind the end they return.
constexpr qsizetype kUtf8Slack = kVectorSlack;

// Writes the UTF-8 form of bytes at out and returns the end of what it wrote. Out has room for
// that form (at most three bytes a byte) and kUtf8Slack bytes more.
char* decodeToUtf8(QByteArrayView bytes, char* out, LineBreaks breaks = LineBreaks::Keep);

// Writes one byte per character of a UTF-8 text at out, which has room for them and kUtf8Slack
// bytes more, and returns the end of what it wrote. With CrLf, every break (an LF, a CR LF or a
// lone CR) is written as CR LF, which takes two bytes for an LF or a lone CR. Throws
// EEncodingError on the first character without a byte, its position being the index of its first
// byte in utf8, after writing the bytes before it; a byte that is not part of valid UTF-8 stands
// for U+FFFD, which has none.
char* encodeUtf8To(QByteArrayView utf8, char* out, LineBreaks breaks = LineBreaks::Keep);

// Index of the first character that has no byte, if any.
std::optional<qsizetype> firstUnencodable(QStringView text);

// "U+XXXX 'c'" for a printable character, "U+XXXX" alone for one that would not show
// (controls, lone surrogates): the form in which error messages name a character.
QString describeCharacter(char32_t character);

} // namespace cp1251
} // namespace platform

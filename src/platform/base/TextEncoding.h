// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>

// The encodings and line-break styles of QSP sources, turned to and from the UTF-8 text with LF
// breaks that the editor keeps. The older tools write Windows-1251; today's write UTF-8 (with or
// without a byte-order mark) or UTF-16 with a mark. A text is written back in the encoding, mark
// and line-break style it was read with, so an unedited file keeps its bytes.
namespace platform {

enum class LineBreakStyle { CrLf, Lf, Cr };

// The byte-order mark is part of the encoding: a file read with one is written with one.
enum class SourceEncoding { Windows1251, Utf8, Utf8WithBom, Utf16LeWithBom, Utf16BeWithBom };

struct SourceFormat {
    SourceEncoding encoding = SourceEncoding::Windows1251;
    LineBreakStyle lineBreak = LineBreakStyle::CrLf;

    friend bool operator==(const SourceFormat&, const SourceFormat&) = default;
};

// What reading a source tells besides its text. The text holds every byte of a source but for
// what UTF-8 has no place for: a UTF-16 lone surrogate or last odd byte, which the text holds as
// U+FFFD. Where it holds one, the next save changes the file; lossLine is the 1-based line of the
// first, 0 when the source holds none.
struct SourceRead {
    SourceFormat format;
    int lossLine = 0;
};

// Receives a text while its source is decoded, in pieces: UTF-8, lines joined by LF. A big source
// goes straight into its destination, and no whole copy of it is held on the way.
class TextSink {
public:
    virtual ~TextSink() = default;
    // Called once, before the first piece, with the room the whole text takes: its size, or a
    // few bytes more.
    virtual void reserve(qsizetype size) = 0;
    virtual void append(QByteArrayView utf8) = 0;
    // Room for size bytes in which the next piece may be written instead, and then taken with its
    // size by commit(). A sink that keeps the text in memory lends the end of it, so that a piece
    // is written where it stays; by default, the room is a buffer that commit() appends from.
    virtual char* room(qsizetype size);
    virtual void commit(qsizetype size);

private:
    QByteArray room_;
};

// Lends the end of its text as the room for a piece, which is then written where it stays. The
// room asked for a piece is more than its text takes, so the text is given enough room for the
// whole and the room of a piece at once: it is never copied to grow, unless the source grew while
// it was read. A piece is no bigger than the source, which holds at most twice the bytes of its
// text (every break a CR LF) and a mark.
class TextInMemory : public TextSink {
public:
    void reserve(qsizetype size) override;
    void append(QByteArrayView utf8) override;
    char* room(qsizetype size) override;
    void commit(qsizetype size) override { used_ += size; }
    QByteArray take();

private:
    QByteArray text_;
    qsizetype used_ = 0;
};

// The bytes of a source a piece at a time, from the start, as many times as asked.
class SourceBytes {
public:
    virtual ~SourceBytes() = default;
    // The next piece, empty at the end.
    virtual QByteArrayView next() = 0;
    virtual void rewind() = 0;
};

// The most bytes a piece of a source holds.
constexpr qsizetype kPieceSize = 256 * 1024;

class BytesInMemory : public SourceBytes {
public:
    explicit BytesInMemory(QByteArrayView bytes) : bytes_(bytes) {}

    QByteArrayView next() override {
        const QByteArrayView piece =
            bytes_.sliced(offset_, std::min(kPieceSize, bytes_.size() - offset_));
        offset_ += piece.size();
        return piece;
    }

    void rewind() override { offset_ = 0; }

private:
    QByteArrayView bytes_;
    qsizetype offset_ = 0;
};

// Decodes a whole source, giving its text to the sink a piece at a time. The encoding is the one
// its byte-order mark names (UTF-8, UTF-16 LE or BE); without a mark, UTF-8 when the bytes are
// valid UTF-8 holding at least one multi-byte sequence; otherwise Windows-1251, which decodes any
// bytes. Lines end at CR LF, lone CR or lone LF. The style is CR when the text holds a CR and no
// LF, LF when it holds an LF and no CR, and CR LF otherwise (both present, or no break at all).
// A UTF-16 lone surrogate, and a last odd byte, become U+FFFD. Bytes other than UTF-16 are read
// twice, first to tell their format and size, then to decode them.
SourceRead decodeSource(SourceBytes& bytes, TextSink& sink);

// A character that the encoding cannot store, on a 1-based line of the text.
class ETextEncodingError : public Exception {
public:
    ETextEncodingError(int line, char32_t character, SourceEncoding encoding);

    int line() const { return line_; }
    char32_t character() const { return character_; }
    SourceEncoding encoding() const { return encoding_; }

private:
    int line_;
    char32_t character_;
    SourceEncoding encoding_;
};

// Encodes the UTF-8 text with every break (CR LF, CR or LF) in the format's style, with the
// format's byte-order mark. Throws ETextEncodingError naming the first character the encoding
// cannot store and its line; a byte that is not valid UTF-8 stands for U+FFFD.
QByteArray encodeSource(QByteArrayView utf8, SourceFormat format);

// Every character of a UTF-8 text: unlike QString::fromUtf8(), which takes a leading U+FEFF for a
// byte-order mark and drops it, this keeps it, since inside a document it is a character.
QString textOfUtf8(QByteArrayView utf8);

} // namespace platform

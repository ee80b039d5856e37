// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"
#include "platform/base/SafeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How QSP source files are read and written. The older tools write Windows-1251; today's write
// UTF-8 (with or without a byte-order mark) or UTF-16 with a mark. A file is written back in the
// encoding, mark and line-break style it was read with, so an unedited file keeps its bytes.
namespace editor {

// How a document's bytes reach its file, kept under the names the editor has always used.
using platform::FileWrite;
using platform::InterruptedSave;
using platform::SaveBackups;
using platform::writeFileBytes;

enum class LineBreakStyle { CrLf, Lf, Cr };

// The byte-order mark is part of the encoding: a file read with one is written with one.
enum class SourceEncoding { Windows1251, Utf8, Utf8WithBom, Utf16LeWithBom, Utf16BeWithBom };

struct SourceFormat {
    SourceEncoding encoding = SourceEncoding::Windows1251;
    LineBreakStyle lineBreak = LineBreakStyle::CrLf;

    friend bool operator==(const SourceFormat&, const SourceFormat&) = default;
};

// What reading a file tells besides its text. The text holds every byte of a file but for what
// UTF-8 has no place for: a UTF-16 lone surrogate or last odd byte, which the text holds as U+FFFD.
// Where it holds one, the next save changes the file; lossLine is the 1-based line of the first,
// 0 when the file holds none.
struct SourceRead {
    SourceFormat format;
    int lossLine = 0;
};

// A whole document as the editor keeps it: UTF-8, its lines joined by LF, whatever breaks and
// encoding the file had.
struct SourceText {
    QByteArray utf8;
    SourceFormat format;
    int lossLine = 0; // as SourceRead tells it
};

// Receives a document's text while its file is read, in pieces: UTF-8, lines joined by LF. A big
// file goes straight into its destination, and no whole copy of it is held on the way.
class SourceTextSink {
public:
    virtual ~SourceTextSink() = default;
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

// How the user sees an encoding: "Windows-1251", "UTF-8", "UTF-8 с BOM", ...
QString encodingName(SourceEncoding encoding);

// A character that the document's encoding cannot store; the document cannot be written until
// the user replaces it.
class ESourceEncodingError : public platform::Exception {
public:
    ESourceEncodingError(int line, char32_t character, SourceEncoding encoding);

    int line() const { return line_; } // 1-based
    char32_t character() const { return character_; }

private:
    int line_;
    char32_t character_;
};

// Decodes a whole file. The encoding is the one its byte-order mark names (UTF-8, UTF-16 LE or
// BE); without a mark, UTF-8 when the bytes are valid UTF-8 holding at least one multi-byte
// sequence; otherwise Windows-1251, which decodes any bytes. Lines end at CR LF, lone CR or lone
// LF. The style is CR when the text holds a CR and no LF, LF when it holds an LF and no CR, and
// CR LF otherwise (both present, or no break at all).
// A UTF-16 lone surrogate, and a last odd byte, become U+FFFD: the editor's UTF-8 cannot hold them,
// and lossLine says where the first was.
SourceText parseSource(QByteArrayView bytes);

// Encodes the UTF-8 text with every break (CR LF, CR or LF) in the format's style, with the
// format's byte-order mark. Throws ESourceEncodingError naming the first character the encoding
// cannot store and its line; a byte that is not valid UTF-8 stands for U+FFFD.
QByteArray serializeSource(QByteArrayView utf8, SourceFormat format);

// Every character of a UTF-8 text: unlike QString::fromUtf8(), which takes a leading U+FEFF for a
// byte-order mark and drops it, this keeps it, since inside a document it is a character.
QString textOfUtf8(QByteArrayView utf8);

// The text a new document starts with: one location "Начало", then an empty line and its end
// marker.
QString newDocumentText();

// A file refused before any text of it is decoded: it is no source the editor can hold, and the
// document must not take its name, or the next Save would write over it.
class ERefusedFile : public platform::EFileError {
public:
    using EFileError::EFileError;
};

// A compiled QSP game, which today's tools name ".qsp" as they name sources: its bytes are no text,
// and writing them back as one would destroy the game.
class ECompiledGame : public ERefusedFile {
public:
    explicit ECompiledGame(const QString& path);
};

// The largest file read as a source. The editor keeps its text in UTF-8 at positions that must
// stay below 2 GiB, a Windows-1251 letter takes two bytes there, and while a file is read the old
// text is held beside the new one.
constexpr qint64 kLargestSourceFile = qint64(512) << 20;

// Reads a file as parseSource() does, giving its text to the sink a piece at a time; the file is
// read twice, first to tell its format and its size, then to decode it. Throws platform::EFileError
// naming the file and the reason when the file cannot be read, or fails or changes while the sink
// is given its text. Before the sink is given anything it throws ERefusedFile for a file that is
// no regular file (a device or a pipe would never end, or block the window as it is opened; a
// folder holds no text) or is larger than kLargestSourceFile, and ECompiledGame for a file that
// begins as a compiled game does.
SourceRead readSourceFile(const QString& path, SourceTextSink& sink);
// The whole file at once.
SourceText readSourceFile(const QString& path);

// Encodes first, so nothing is written when a character cannot be stored, then writes the file as
// writeFileBytes() does. Throws ESourceEncodingError, or platform::EFileError naming the file (or
// the folder, when the folder is the cause) and the reason.
FileWrite writeSourceFile(const QString& path, QByteArrayView utf8, SourceFormat format,
                          const SaveBackups& backups = SaveBackups());

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"
#include "platform/base/SafeFile.h"
#include "platform/base/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How QSP source files are read and written; the byte work is platform/base/TextEncoding's.
namespace editor {

// How a document's bytes reach its file, kept under the names the editor has always used.
using platform::FileWrite;
using platform::InterruptedSave;
using platform::SaveBackups;
using platform::writeFileBytes;

using platform::LineBreakStyle;
using platform::SourceEncoding;
using platform::SourceFormat;
using platform::SourceRead;
using platform::textOfUtf8;
using SourceTextSink = platform::TextSink;

// A whole document as the editor keeps it: UTF-8, its lines joined by LF, whatever breaks and
// encoding the file had.
struct SourceText {
    QByteArray utf8;
    SourceFormat format;
    int lossLine = 0; // as SourceRead tells it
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

// Decodes a whole file as platform::decodeSource() does.
SourceText parseSource(QByteArrayView bytes);

// Encodes the UTF-8 text with every break (CR LF, CR or LF) in the format's style, with the
// format's byte-order mark. Throws ESourceEncodingError naming the first character the encoding
// cannot store and its line; a byte that is not valid UTF-8 stands for U+FFFD.
QByteArray serializeSource(QByteArrayView utf8, SourceFormat format);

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

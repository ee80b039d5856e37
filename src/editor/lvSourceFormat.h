#pragma once

#include "platform/base/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// How QSP source files are read and written: Windows-1251 text split into lines at
// CR LF, lone CR or lone LF, written back with the one break style found on reading.
namespace editor {

enum class LineBreakStyle { CrLf, Lf, Cr };

struct SourceText {
    QStringList lines;
    LineBreakStyle lineBreak = LineBreakStyle::CrLf;
};

// A line holds a character that Windows-1251 cannot store; the document cannot be
// written until the user replaces it.
class ESourceEncodingError : public platform::Exception {
public:
    ESourceEncodingError(int line, char32_t character);

    int line() const { return line_; } // 1-based
    char32_t character() const { return character_; }

private:
    int line_;
    char32_t character_;
};

// Splits and decodes a whole file. An empty file has no lines; a break as the last byte
// gives an empty last line. The style is CR when the file holds a CR and no LF, LF when
// it holds an LF and no CR, and CR LF otherwise (both present, or no break at all).
// A byte-order mark is not special: its bytes decode into the first line.
SourceText parseSource(QByteArrayView bytes);

// Encodes the lines and joins them with the style, with no break after the last one.
// Throws ESourceEncodingError naming the first unencodable character and its line.
QByteArray serializeSource(const QStringList& lines, LineBreakStyle style);

// The text a new document starts with: one location "Начало", then an empty line and
// its end marker.
QStringList newDocumentLines();

// Throws platform::EFileError naming the file and the reason.
SourceText readSourceFile(const QString& path);

// Encodes first, so nothing is written when a character cannot be stored; then
// replaces the file atomically, so a failed write never leaves it half written.
// Throws ESourceEncodingError, or platform::EFileError naming the file and the reason.
void writeSourceFile(const QString& path, const QStringList& lines, LineBreakStyle style);

} // namespace editor

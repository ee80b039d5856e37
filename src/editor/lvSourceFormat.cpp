// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvSourceFormat.h"

#include "platform/base/Cp1251Codec.h"
#include "qsp/lvGameFile.h"

#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace editor {
namespace {

// ---- Files ----------------------------------------------------------------------------------

QString dataSizeText(qint64 bytes, int precision) {
    // Counts in powers of 1024 with the Russian unit names, so kLargestSourceFile at precision 0
    // shows as 512 of the megabyte unit.
    return QLocale(QLocale::Russian)
        .formattedDataSize(bytes, precision, QLocale::DataSizeTraditionalFormat);
}

// Refuses what is known before the file is opened; a path that names nothing is left to the open,
// which tells why. Links are followed, as the open follows them.
void refuseUnlessSource(const QString& path) {
    const QFileInfo file(path);
    // A missing path is let through on purpose: the open that follows fails and its error says
    // why.
    if (!file.exists())
        return;
    // QFileInfo follows links, so a link to a regular file passes, while a link to a device, pipe
    // or folder is refused here.
    if (!file.isFile())
        throw ERefusedFile(u"«%1» — не обычный файл (устройство, канал или папка); открыть его "
                           u"как исходник нельзя."_s.arg(path));
    // The test is strictly greater, so a file of exactly kLargestSourceFile bytes is still read.
    if (file.size() > kLargestSourceFile)
        throw ERefusedFile(u"Файл «%1» слишком велик: %2; редактор открывает файлы до %3."_s.arg(
            path, dataSizeText(file.size(), 1), dataSizeText(kLargestSourceFile, 0)));
}

} // namespace

QString encodingName(SourceEncoding encoding) {
    // Windows1251 breaks out to the return after the switch, and that return also catches any
    // value outside the enumeration.
    switch (encoding) {
    case SourceEncoding::Utf8:
        return u"UTF-8"_s;
    case SourceEncoding::Utf8WithBom:
        return u"UTF-8 с BOM"_s;
    case SourceEncoding::Utf16LeWithBom:
        return u"UTF-16 LE с BOM"_s;
    case SourceEncoding::Utf16BeWithBom:
        return u"UTF-16 BE с BOM"_s;
    case SourceEncoding::Windows1251:
        break;
    }
    return u"Windows-1251"_s;
}

ESourceEncodingError::ESourceEncodingError(int line, char32_t character, SourceEncoding encoding)
    : Exception(u"Line %1: character %2 cannot be written in %3"_s.arg(
          QString::number(line), platform::cp1251::describeCharacter(character),
          encodingName(encoding))),
      line_(line), character_(character) {}

SourceText parseSource(QByteArrayView bytes) {
    platform::BytesInMemory pieces(bytes);
    platform::TextInMemory text;
    const SourceRead read = platform::decodeSource(pieces, text);
    return {text.take(), read.format, read.lossLine};
}

// Turns the platform's encoding error into the editor's, keeping its line, character and encoding,
// so callers catch one type for both paths.
QByteArray serializeSource(QByteArrayView utf8, SourceFormat format) {
    try {
        return platform::encodeSource(utf8, format);
    } catch (const platform::ETextEncodingError& error) {
        throw ESourceEncodingError(error.line(), error.character(), error.encoding());
    }
}

QString newDocumentText() {
    return u"#Начало\n\n-"_s;
}

ECompiledGame::ECompiledGame(const QString& path)
    : ERefusedFile(u"Файл «%1» — скомпилированная игра QSP, а не исходный текст. "
                   u"Её нельзя править как исходник."_s.arg(path)) {}

SourceRead readSourceFile(const QString& path, SourceTextSink& sink) {
    // Order matters: the checks that need no open come first, then the game signature is tested on
    // the file's first bytes, and only then is anything decoded into the sink.
    refuseUnlessSource(path);
    platform::FileBytes pieces(path);
    if (qsp::beginsAsCompiledGame(pieces.start(qsp::kLongestGameSignature)))
        throw ECompiledGame(path);
    const SourceRead read = platform::decodeSource(pieces, sink);
    // Runs after decoding, so a file that changed while it was read throws, even though the sink
    // already holds its text.
    pieces.checkUnchanged();
    return read;
}

SourceText readSourceFile(const QString& path) {
    platform::TextInMemory text;
    const SourceRead read = readSourceFile(path, text);
    return {text.take(), read.format, read.lossLine};
}

FileWrite writeSourceFile(const QString& path, QByteArrayView utf8, SourceFormat format,
                          const SaveBackups& backups) {
    // Encoding runs before any byte reaches the disk, so an unstorable character throws while the
    // old file is still untouched.
    return writeFileBytes(path, serializeSource(utf8, format), backups);
}

} // namespace editor

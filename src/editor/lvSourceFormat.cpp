#include "editor/lvSourceFormat.h"

#include "platform/base/Cp1251Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace editor {
namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

QByteArrayView byteOrderMark(SourceEncoding encoding) {
    switch (encoding) {
    case SourceEncoding::Utf8WithBom:
        return kUtf8Bom;
    case SourceEncoding::Utf16LeWithBom:
        return kUtf16LeBom;
    case SourceEncoding::Utf16BeWithBom:
        return kUtf16BeBom;
    case SourceEncoding::Windows1251:
    case SourceEncoding::Utf8:
        break;
    }
    return {};
}

// ---- Decoding -------------------------------------------------------------------------------

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) decoded in one pass,
// so that telling UTF-8 from Windows-1251 costs no pass of its own. Stops at the first invalid
// sequence: a Windows-1251 text with letters fails on its first one.
class Utf8Decoder {
public:
    struct Result {
        bool valid = false;
        bool multiByte = false;
        qsizetype units = 0;
    };

    // Writes at out, which has room for bytes.size() units.
    static Result decodeTo(QByteArrayView bytes, char16_t* out) {
        Utf8Decoder decoder(bytes, out);
        return decoder.run();
    }

private:
    Utf8Decoder(QByteArrayView bytes, char16_t* out)
        : in_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(in_ + bytes.size()),
          begin_(out), out_(out) {}

    Result run() {
        Result result;
        while (in_ < end_) {
            copyAscii();
            if (in_ == end_)
                break;
            if (!decodeSequence())
                return result;
            result.multiByte = true;
        }
        result.valid = true;
        result.units = out_ - begin_;
        return result;
    }

    // Eight bytes at a time while none has its top bit set.
    void copyAscii() {
        constexpr std::uint64_t topBits = 0x8080808080808080ULL;
        while (end_ - in_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in_, sizeof word);
            if (word & topBits)
                break;
            for (int i = 0; i < 8; ++i)
                out_[i] = in_[i];
            in_ += 8;
            out_ += 8;
        }
        while (in_ < end_ && *in_ < 0x80)
            *out_++ = *in_++;
    }

    bool decodeSequence() {
        const unsigned char lead = *in_;
        if (lead < 0xC2 || lead > 0xF4)
            return false;
        const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (end_ - in_ < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if (!isContinuation(in_[i]))
                return false;
        }
        // The second byte's range rules out overlong forms, surrogates and code points past
        // U+10FFFF.
        const unsigned char second = in_[1];
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false;
        char32_t codePoint = lead & (0x7F >> length);
        for (int i = 1; i < length; ++i)
            codePoint = (codePoint << 6) | (in_[i] & 0x3F);
        in_ += length;
        if (QChar::requiresSurrogates(codePoint)) {
            *out_++ = QChar::highSurrogate(codePoint);
            *out_++ = QChar::lowSurrogate(codePoint);
        } else {
            *out_++ = static_cast<char16_t>(codePoint);
        }
        return true;
    }

    const unsigned char* in_;
    const unsigned char* end_;
    char16_t* begin_;
    char16_t* out_;
};

// UTF-16 units copied as they are, lone surrogates included, so every such file comes back
// unchanged. A last odd byte has no unit to go into and decodes to U+FFFD.
QString decodeUtf16(QByteArrayView bytes, SourceEncoding encoding) {
    QString text(bytes.size() / 2 + bytes.size() % 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const qsizetype units = bytes.size() / 2;
    if (encoding == SourceEncoding::Utf16LeWithBom)
        qFromLittleEndian<char16_t>(bytes.data(), units, out);
    else
        qFromBigEndian<char16_t>(bytes.data(), units, out);
    if (bytes.size() % 2)
        out[units] = QChar::ReplacementCharacter;
    return text;
}

// UTF-8 behind a UTF-8 mark, or without one when the bytes hold a multi-byte sequence; else the
// whole file, mark included, as Windows-1251, which keeps every byte as it is.
QString decodeUtf8OrWindows1251(QByteArrayView bytes, SourceEncoding& encoding) {
    const bool marked = bytes.startsWith(kUtf8Bom);
    const QByteArrayView payload = marked ? bytes.sliced(kUtf8Bom.size()) : bytes;
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const Utf8Decoder::Result utf8 = Utf8Decoder::decodeTo(payload, out);
    if (utf8.valid && (marked || utf8.multiByte)) {
        encoding = marked ? SourceEncoding::Utf8WithBom : SourceEncoding::Utf8;
        text.truncate(utf8.units);
        return text;
    }
    encoding = SourceEncoding::Windows1251;
    platform::cp1251::decodeTo(bytes, out);
    return text;
}

QString decode(QByteArrayView bytes, SourceEncoding& encoding) {
    for (SourceEncoding marked : {SourceEncoding::Utf16LeWithBom, SourceEncoding::Utf16BeWithBom}) {
        const QByteArrayView mark = byteOrderMark(marked);
        if (bytes.startsWith(mark)) {
            encoding = marked;
            return decodeUtf16(bytes.sliced(mark.size()), marked);
        }
    }
    return decodeUtf8OrWindows1251(bytes, encoding);
}

// Turns every CR LF and lone CR into LF, in place, and tells which breaks there were.
LineBreakStyle unifyBreaks(QString& text) {
    const qsizetype firstCr = text.indexOf(kCr);
    if (firstCr < 0)
        return text.contains(kLf) ? LineBreakStyle::Lf : LineBreakStyle::CrLf;
    bool lf = QStringView(text).first(firstCr).contains(kLf);
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype out = firstCr;
    for (qsizetype in = firstCr; in < size; ++in) {
        const char16_t unit = data[in];
        if (unit == kCr) {
            if (in + 1 < size && data[in + 1] == kLf) {
                lf = true;
                ++in;
            }
            data[out++] = kLf;
            continue;
        }
        lf = lf || unit == kLf;
        data[out++] = unit;
    }
    text.truncate(out);
    return lf ? LineBreakStyle::CrLf : LineBreakStyle::Cr;
}

// ---- Encoding -------------------------------------------------------------------------------

QStringView breakText(LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::Lf:
        return u"\n";
    case LineBreakStyle::Cr:
        return u"\r";
    case LineBreakStyle::CrLf:
        break;
    }
    return u"\r\n";
}

// The text with every break in the style; the text itself when it already is.
QString withBreaks(QStringView text, LineBreakStyle style) {
    if (style == LineBreakStyle::Lf && !text.contains(kCr))
        return text.toString();
    const QStringView lineBreak = breakText(style);
    QString result;
    result.reserve(text.size() + text.count(kLf) * (lineBreak.size() - 1) + 1);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kCr && text[i] != kLf)
            continue;
        result += text.sliced(lineStart, i - lineStart);
        result += lineBreak;
        if (text[i] == kCr && i + 1 < text.size() && text[i + 1] == kLf)
            ++i;
        lineStart = i + 1;
    }
    result += text.sliced(lineStart);
    return result;
}

// 1-based line of a position, breaks counted as the parser counts them.
int lineOf(QStringView text, qsizetype position) {
    int line = 1;
    for (qsizetype i = 0; i < position; ++i) {
        // A CR LF counts at its LF; the position is never inside a break.
        if (text[i] == kLf || (text[i] == kCr && text[i + 1] != kLf))
            ++line;
    }
    return line;
}

// The first lone surrogate, the only thing UTF-8 cannot store.
qsizetype firstLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return -1;
}

QByteArray encodeUtf8(QStringView text, SourceEncoding encoding) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        const qsizetype position = firstLoneSurrogate(text);
        throw ESourceEncodingError(lineOf(text, position), text[position].unicode(), encoding);
    }
    return bytes;
}

QByteArray encodeUtf16(QStringView text, SourceEncoding encoding) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    if (encoding == SourceEncoding::Utf16LeWithBom)
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    else
        qToBigEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QByteArray encodeWindows1251(QStringView text) {
    try {
        return platform::cp1251::encode(text);
    } catch (const platform::EEncodingError& error) {
        throw ESourceEncodingError(lineOf(text, error.position()), error.character(),
                                   SourceEncoding::Windows1251);
    }
}

QByteArray encode(QStringView text, SourceEncoding encoding) {
    switch (encoding) {
    case SourceEncoding::Windows1251:
        return encodeWindows1251(text);
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8WithBom:
        return encodeUtf8(text, encoding);
    case SourceEncoding::Utf16LeWithBom:
    case SourceEncoding::Utf16BeWithBom:
        break;
    }
    return encodeUtf16(text, encoding);
}

// ---- Files ----------------------------------------------------------------------------------

[[noreturn]] void throwFileError(const QString& action, const QString& path,
                                 const QString& reason) {
    throw platform::EFileError(u"Cannot %1 the file \"%2\": %3"_s.arg(action, path, reason));
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes the file over its own content. Room for the new content is taken first, so a full disk
// stops the write before the old content is touched; a write that fails even so puts the old
// content back.
void writeInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throwFileError(u"write"_s, path, file.errorString());
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError(u"write"_s, path, file.errorString());
    if (bytes.size() > old.size()) {
        const int error = posix_fallocate(file.handle(), 0, bytes.size());
        if (error != 0)
            throwFileError(u"write"_s, path, systemReason(error));
    }
    const auto writeAll = [&file](const QByteArray& content) {
        return file.seek(0) && file.write(content) == content.size() &&
               file.resize(content.size()) && file.flush() && ::fsync(file.handle()) == 0;
    };
    if (writeAll(bytes))
        return;
    const QString reason = file.errorString();
    writeAll(old);
    throwFileError(u"write"_s, path, reason);
}

// When the replacing copy could not be made: the file in place when it exists, else the reason,
// naming the folder when it is the folder that allows no new file.
void writeWithoutReplacing(const QString& path, const QByteArray& bytes, const QString& reason) {
    const QFileInfo file(path);
    if (file.isFile()) {
        writeInPlace(path, bytes);
        return;
    }
    const QFileInfo folder(file.absolutePath());
    if (!file.exists() && folder.isDir())
        throwFileError(u"write"_s, path,
                       u"no file can be created in the folder \"%1\": %2"_s.arg(
                           folder.absoluteFilePath(), reason));
    throwFileError(u"write"_s, path, reason);
}

} // namespace

QString encodingName(SourceEncoding encoding) {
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
    SourceText source;
    source.text = decode(bytes, source.format.encoding);
    source.format.lineBreak = unifyBreaks(source.text);
    return source;
}

QByteArray serializeSource(QStringView text, SourceFormat format) {
    const QString broken = withBreaks(text, format.lineBreak);
    return byteOrderMark(format.encoding).toByteArray() + encode(broken, format.encoding);
}

QString newDocumentText() {
    return u"#Начало\n\n-"_s;
}

SourceText readSourceFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwFileError(u"read"_s, path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError(u"read"_s, path, file.errorString());
    return parseSource(bytes);
}

void writeSourceFile(const QString& path, QStringView text, SourceFormat format) {
    const QByteArray bytes = serializeSource(text, format);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        writeWithoutReplacing(path, bytes, file.errorString());
        return;
    }
    // An uncommitted QSaveFile discards its temporary copy, so the old file survives.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throwFileError(u"write"_s, path, file.errorString());
}

} // namespace editor

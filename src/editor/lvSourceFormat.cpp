#include "editor/lvSourceFormat.h"

#include "platform/base/Cp1251Codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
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

// Turns every CR LF and lone CR of text into LF, in place. Hops from CR to CR, so the text
// between them moves in one piece. next(unit, from) finds the next CR or LF from a position on
// (or gives -1); it only looks ahead of what has been moved, so it may search the text itself or
// anything that holds the same breaks at the same positions.
template <typename Next> LineBreakStyle unifyBreaksIn(QString& text, Next next) {
    const bool lf = next(kLf, 0) >= 0;
    qsizetype cr = next(kCr, 0);
    if (cr < 0)
        return lf ? LineBreakStyle::Lf : LineBreakStyle::CrLf;
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    qsizetype in = cr;
    qsizetype out = cr;
    while (cr >= 0) {
        std::memmove(data + out, data + in, std::size_t(cr - in) * sizeof(char16_t));
        out += cr - in;
        data[out++] = kLf;
        in = cr + (cr + 1 < size && data[cr + 1] == kLf ? 2 : 1);
        cr = next(kCr, in);
    }
    std::memmove(data + out, data + in, std::size_t(size - in) * sizeof(char16_t));
    text.truncate(out + size - in);
    return lf ? LineBreakStyle::CrLf : LineBreakStyle::Cr;
}

SourceText withUnifiedBreaks(QString text, SourceEncoding encoding) {
    SourceText source{std::move(text), {encoding, LineBreakStyle::CrLf}};
    const QString& unified = source.text;
    source.format.lineBreak = unifyBreaksIn(source.text, [&unified](char16_t unit, qsizetype from) {
        return unified.indexOf(unit, from);
    });
    return source;
}

// Decodes Windows-1251 into text, which holds a unit for every byte, every CR LF and lone CR
// becoming LF. One byte being one unit, the breaks are found in the bytes, by the fastest scan
// there is.
LineBreakStyle decodeWindows1251(QByteArrayView bytes, QString& text) {
    platform::cp1251::decodeTo(bytes, reinterpret_cast<char16_t*>(text.data()));
    const char* const begin = bytes.data();
    const qsizetype size = bytes.size();
    return unifyBreaksIn(text, [begin, size](char16_t unit, qsizetype from) -> qsizetype {
        if (from == size)
            return -1;
        const void* at = std::memchr(begin + from, char(unit), std::size_t(size - from));
        return at ? static_cast<const char*>(at) - begin : -1;
    });
}

// UTF-8 behind a UTF-8 mark, or without one when the bytes hold a multi-byte sequence; else the
// whole file, mark included, as Windows-1251, which keeps every byte as it is.
SourceText decodeUtf8OrWindows1251(QByteArrayView bytes) {
    const bool marked = bytes.startsWith(kUtf8Bom);
    const QByteArrayView payload = marked ? bytes.sliced(kUtf8Bom.size()) : bytes;
    QString text(bytes.size(), Qt::Uninitialized);
    const Utf8Decoder::Result utf8 =
        Utf8Decoder::decodeTo(payload, reinterpret_cast<char16_t*>(text.data()));
    if (utf8.valid && (marked || utf8.multiByte)) {
        text.truncate(utf8.units);
        return withUnifiedBreaks(std::move(text),
                                 marked ? SourceEncoding::Utf8WithBom : SourceEncoding::Utf8);
    }
    SourceText source;
    source.format.lineBreak = decodeWindows1251(bytes, text);
    source.text = std::move(text);
    return source;
}

SourceText decode(QByteArrayView bytes) {
    for (SourceEncoding marked : {SourceEncoding::Utf16LeWithBom, SourceEncoding::Utf16BeWithBom}) {
        const QByteArrayView mark = byteOrderMark(marked);
        if (bytes.startsWith(mark))
            return withUnifiedBreaks(decodeUtf16(bytes.sliced(mark.size()), marked), marked);
    }
    return decodeUtf8OrWindows1251(bytes);
}

// ---- Encoding -------------------------------------------------------------------------------

QLatin1StringView breakText(LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::Lf:
        return "\n"_L1;
    case LineBreakStyle::Cr:
        return "\r"_L1;
    case LineBreakStyle::CrLf:
        break;
    }
    return "\r\n"_L1;
}

// How many units are CR or LF: plain loops the compiler turns into vector code, counting in
// 16-bit lanes over blocks too short for them to overflow.
qsizetype breakUnits(QStringView text) {
    constexpr qsizetype kBlock = 0x4000;
    const char16_t* const units = text.utf16();
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size(); start += kBlock) {
        const qsizetype end = std::min(start + kBlock, text.size());
        std::uint16_t inBlock = 0;
        for (qsizetype i = start; i < end; ++i)
            inBlock += static_cast<std::uint16_t>((units[i] == kCr) | (units[i] == kLf));
        count += inBlock;
    }
    return count;
}

// The text with every break in the style; the text itself when it already is.
QString withBreaks(QStringView text, LineBreakStyle style) {
    if (style == LineBreakStyle::Lf && !text.contains(kCr))
        return text.toString();
    const QLatin1StringView lineBreak = breakText(style);
    QString result;
    result.reserve(text.size() + breakUnits(text) * (lineBreak.size() - 1) + 1);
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

// Rewrites the bytes [in, end) with every break (CR LF, lone CR, lone LF) in the style, moving
// them down to out, which lies below in by at least the room the longer breaks take; returns the
// end of what it wrote. Breaks are found by the fastest scan there is, and the bytes between two
// breaks move in one piece.
char* rebreak(char* out, const char* in, const char* const end, QLatin1StringView lineBreak) {
    const auto next = [end](const char* from, char unit) {
        if (from == end)
            return end;
        const void* at = std::memchr(from, unit, std::size_t(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    const char* cr = next(in, '\r');
    const char* lf = next(in, '\n');
    for (;;) {
        const char* at = std::min(cr, lf);
        std::memmove(out, in, std::size_t(at - in));
        out += at - in;
        if (at == end)
            return out;
        out = std::copy(lineBreak.begin(), lineBreak.end(), out);
        const bool crLf = at == cr && lf == at + 1 && lf != end;
        in = at + (crLf ? 2 : 1);
        if (cr < in)
            cr = next(in, '\r');
        if (lf < in)
            lf = next(in, '\n');
    }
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

// Every character is one byte, and so is every break unit: the text is encoded whole, behind
// room for the longer breaks, and its breaks rewritten in place; no copy of the text with its
// breaks in the style is made first.
QByteArray encodeWindows1251(QStringView text, LineBreakStyle style) {
    const QLatin1StringView lineBreak = breakText(style);
    const qsizetype room = lineBreak.size() > 1 ? breakUnits(text) : 0;
    QByteArray bytes(room + text.size(), Qt::Uninitialized);
    try {
        platform::cp1251::encodeTo(text, bytes.data() + room);
    } catch (const platform::EEncodingError& error) {
        throw ESourceEncodingError(lineOf(text, error.position()), error.character(),
                                   SourceEncoding::Windows1251);
    }
    if (style != LineBreakStyle::Lf || text.contains(kCr))
        bytes.truncate(
            rebreak(bytes.data(), bytes.data() + room, bytes.data() + bytes.size(), lineBreak) -
            bytes.data());
    return bytes;
}

// UTF-8 or UTF-16, breaks already in the file's style.
QByteArray encodeUnicode(QStringView text, SourceEncoding encoding) {
    if (encoding == SourceEncoding::Utf16LeWithBom || encoding == SourceEncoding::Utf16BeWithBom)
        return encodeUtf16(text, encoding);
    return encodeUtf8(text, encoding);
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
    return decode(bytes);
}

QByteArray serializeSource(QStringView text, SourceFormat format) {
    if (format.encoding == SourceEncoding::Windows1251)
        return encodeWindows1251(text, format.lineBreak);
    const QString broken = withBreaks(text, format.lineBreak);
    return byteOrderMark(format.encoding).toByteArray() + encodeUnicode(broken, format.encoding);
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

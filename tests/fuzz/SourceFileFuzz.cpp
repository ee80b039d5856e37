// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"

#include <algorithm>
#include <vector>

// QSP source files and their code page. The bytes decode and encode back unchanged, and
// as a source they are written back unchanged, in the encoding they were read in, whenever
// they use one line-break style. The
// same bytes taken as UTF-16 text either encode and decode back unchanged or are refused
// at the first character the code page lacks.
using namespace Qt::StringLiterals;
using editor::SourceText;
namespace cp1251 = platform::cp1251;

namespace {

QString hex(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().left(64).toHex(' '));
}

void checkBytesRoundTrip(QByteArrayView bytes) {
    const QString text = cp1251::decode(bytes);
    fuzz::check(text.size() == bytes.size(), "every byte decodes to one unit", hex(bytes));
    fuzz::check(!cp1251::firstUnencodable(text), "decoded text encodes", hex(bytes));
    fuzz::check(cp1251::encode(text) == bytes, "decode then encode gives the bytes", hex(bytes));

    std::vector<char16_t> units(std::size_t(bytes.size()));
    cp1251::decodeTo(bytes, units.data());
    fuzz::check(QStringView(units.data(), qsizetype(units.size())) == text,
                "decodeTo agrees with decode", hex(bytes));

    // The UTF-8 form, with breaks kept and with CR LF taken for a break.
    const QByteArray utf8 = text.toUtf8();
    const bool crsOnlyInCrLfs = bytes.count('\r') == QByteArrayView(bytes).count("\r\n");
    for (const auto breaks : {cp1251::LineBreaks::Keep, cp1251::LineBreaks::CrLf}) {
        if (breaks == cp1251::LineBreaks::CrLf && !crsOnlyInCrLfs)
            continue;
        const bool crLf = breaks == cp1251::LineBreaks::CrLf;
        QByteArray decoded(utf8.size() + cp1251::kUtf8Slack, Qt::Uninitialized);
        decoded.truncate(cp1251::decodeToUtf8(bytes, decoded.data(), breaks) - decoded.constData());
        fuzz::check(decoded == (crLf ? QByteArray(utf8).replace("\r\n", "\n") : utf8),
                    "decodeToUtf8 gives the UTF-8 form", hex(bytes));
        // A lone LF comes back as CR LF too.
        const QByteArray expected =
            crLf ? QByteArray(bytes.toByteArray()).replace("\r\n", "\n").replace("\n", "\r\n")
                 : bytes.toByteArray();
        QByteArray encoded(expected.size() + cp1251::kUtf8Slack, Qt::Uninitialized);
        encoded.truncate(cp1251::encodeUtf8To(decoded, encoded.data(), breaks) -
                         encoded.constData());
        fuzz::check(encoded == expected, "encodeUtf8To gives the bytes back", hex(bytes));
    }
}

void checkTextRoundTrip(QByteArrayView bytes) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    const std::optional<qsizetype> unencodable = cp1251::firstUnencodable(text);
    try {
        const QByteArray encoded = cp1251::encode(text);
        fuzz::check(!unencodable, "encode refuses what firstUnencodable finds", hex(bytes));
        fuzz::check(cp1251::decode(encoded) == text, "encode then decode gives the text",
                    hex(bytes));
    } catch (const platform::EEncodingError& error) {
        fuzz::check(unencodable && *unencodable == error.position(),
                    "encode refuses the first character firstUnencodable finds",
                    hex(bytes) + u" at "_s + QString::number(error.position()));
    }
}

// The UTF-16 units of payload, a last odd byte left out.
QString utf16Units(QByteArrayView payload, bool littleEndian) {
    QString units(payload.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < units.size(); ++i) {
        const uchar first = uchar(payload[2 * i]);
        const uchar second = uchar(payload[2 * i + 1]);
        units[i] =
            QChar(littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second));
    }
    return units;
}

bool oneBreakStyle(QByteArrayView text) {
    const auto cr = text.count('\r');
    const auto lf = text.count('\n');
    // Both present: one style only when every break is CR LF.
    return cr == 0 || lf == 0 || (text.count("\r\n") == cr && cr == lf);
}

// Whether every unit of the file has a place in the editor's UTF-8: all but a UTF-16 file with
// an odd last byte, which has no unit, or with a lone surrogate.
bool keepsEveryUnit(QByteArrayView bytes, editor::SourceEncoding encoding) {
    const bool littleEndian = encoding == editor::SourceEncoding::Utf16LeWithBom;
    if (!littleEndian && encoding != editor::SourceEncoding::Utf16BeWithBom)
        return true;
    const QByteArrayView payload = bytes.sliced(2);
    return payload.size() % 2 == 0 && utf16Units(payload, littleEndian).isValidUtf16();
}

// Whether the file holds its breaks in one style, judged on the units its encoding reads.
bool comesBackUnchanged(QByteArrayView bytes, editor::SourceEncoding encoding) {
    const bool littleEndian = encoding == editor::SourceEncoding::Utf16LeWithBom;
    if (!littleEndian && encoding != editor::SourceEncoding::Utf16BeWithBom)
        return oneBreakStyle(bytes);
    if (!keepsEveryUnit(bytes, encoding))
        return false;
    // Each unit as one byte that keeps CR and LF apart from the rest.
    const QString units = utf16Units(bytes.sliced(2), littleEndian);
    QByteArray breaks(units.size(), 'x');
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i] == u'\r' || units[i] == u'\n')
            breaks[i] = char(units[i].unicode());
    }
    return oneBreakStyle(breaks);
}

void checkText(QByteArrayView bytes) {
    const SourceText source = editor::parseSource(bytes);
    fuzz::check(!source.utf8.contains('\r'), "the text holds its breaks as LF", hex(bytes));
    fuzz::check(QUtf8StringView(source.utf8).isValidUtf8(), "the text is valid UTF-8", hex(bytes));
    const bool upperHalf =
        std::any_of(bytes.begin(), bytes.end(), [](char byte) { return byte < 0; });
    if (upperHalf && QUtf8StringView(bytes).isValidUtf8())
        fuzz::check(source.format.encoding == editor::SourceEncoding::Utf8 ||
                        source.format.encoding == editor::SourceEncoding::Utf8WithBom,
                    "UTF-8 with a multi-byte sequence reads as UTF-8", hex(bytes));
    fuzz::check((source.lossLine == 0) == keepsEveryUnit(bytes, source.format.encoding),
                "a line is told exactly when a unit cannot be kept", hex(bytes));
    const QByteArray written = editor::serializeSource(source.utf8, source.format);
    if (comesBackUnchanged(bytes, source.format.encoding))
        fuzz::check(written == bytes, "one-style source is written back unchanged",
                    hex(bytes) + u"\nwritten "_s + hex(written));
    const SourceText again = editor::parseSource(written);
    fuzz::check(again.utf8 == source.utf8, "written source reads back to the same text",
                hex(bytes));
    fuzz::check(again.format.encoding == source.format.encoding,
                "written source reads back in the same encoding", hex(bytes));
    if (source.utf8.contains('\n'))
        fuzz::check(again.format.lineBreak == source.format.lineBreak,
                    "written source reads back with the same break style", hex(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzzBytes(data, size);
    checkBytesRoundTrip(bytes);
    checkTextRoundTrip(bytes);
    checkText(bytes);
    return 0;
}

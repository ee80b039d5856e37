#include "FuzzSupport.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"

#include <vector>

// QSP source files and their code page. The bytes decode and encode back unchanged, and
// as lines they are written back unchanged whenever they use one line-break style. The
// same bytes taken as UTF-16 text either encode and decode back unchanged or are refused
// at the first character the code page lacks.
using namespace Qt::StringLiterals;
using editor::LineBreakStyle;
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

bool oneBreakStyle(QByteArrayView bytes) {
    const bool cr = bytes.contains('\r');
    const bool lf = bytes.contains('\n');
    if (!cr || !lf)
        return true;
    // Both present: one style only when every break is CR LF.
    return bytes.count("\r\n") == bytes.count('\r') && bytes.count('\r') == bytes.count('\n');
}

void checkLines(QByteArrayView bytes) {
    const SourceText source = editor::parseSource(bytes);
    for (const QString& line : source.lines)
        fuzz::check(!line.contains(u'\r') && !line.contains(u'\n'), "lines hold no breaks",
                    hex(bytes));
    const QByteArray written = editor::serializeSource(source.lines, source.lineBreak);
    if (oneBreakStyle(bytes))
        fuzz::check(written == bytes, "one-style source is written back unchanged",
                    hex(bytes) + u"\nwritten "_s + hex(written));
    const SourceText again = editor::parseSource(written);
    fuzz::check(again.lines == source.lines, "written source reads back to the same lines",
                hex(bytes));
    if (source.lines.size() > 1)
        fuzz::check(again.lineBreak == source.lineBreak,
                    "written source reads back with the same break style", hex(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzzBytes(data, size);
    checkBytesRoundTrip(bytes);
    checkTextRoundTrip(bytes);
    checkLines(bytes);
    return 0;
}

#include "platform/base/Cp1251Codec.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace platform {

EEncodingError::EEncodingError(QString message, char32_t character, qsizetype position)
    : Exception(std::move(message)), character_(character), position_(position) {}

namespace cp1251 {
namespace {

// The upper half of the code page, bytes 0x80..0xFF. 0x98 is undefined in Windows-1251;
// it maps to the C1 control U+0098 so that no byte is ever lost.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0 А..
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 0xD8 ..Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0 а..
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // 0xF8 ..я
};

constexpr std::array<char16_t, 256> makeDecodeTable() {
    std::array<char16_t, 256> table{};
    for (unsigned byte = 0; byte < 0x80; ++byte)
        table[byte] = static_cast<char16_t>(byte);
    for (unsigned byte = 0x80; byte < 0x100; ++byte)
        table[byte] = kUpperHalf[byte - 0x80];
    return table;
}

constexpr auto kDecode = makeDecodeTable();

// The highest character of the code page is U+2122 (™); the reverse table covers every
// unit up to it. 0 marks "no byte": the only character that encodes to 0 is U+0000,
// which takes the ASCII path and never reaches the table.
constexpr std::size_t kReverseSize = 0x2123;

constexpr std::array<std::uint8_t, kReverseSize> makeEncodeTable() {
    std::array<std::uint8_t, kReverseSize> table{};
    for (unsigned byte = 0x80; byte < 0x100; ++byte)
        table[kUpperHalf[byte - 0x80]] = static_cast<std::uint8_t>(byte);
    return table;
}

constexpr auto kEncode = makeEncodeTable();

// The byte of one UTF-16 unit, or -1 when the code page has none.
int byteOf(char16_t unit) {
    if (unit < 0x80)
        return unit;
    if (unit < kReverseSize && kEncode[unit] != 0)
        return kEncode[unit];
    return -1;
}

// Nearly all text is ASCII or the basic Russian alphabet, and both map by arithmetic:
// ASCII to itself, bytes 0xC0..0xFF to U+0410..U+044F (А..я). Each chunk is first
// converted by arithmetic alone, without look-ups or branches, so the compiler
// vectorises it; only a chunk holding some other character is converted again through
// the tables. Chunks keep one rare character from sending a whole file down that path.
constexpr qsizetype kChunk = 32;

// The arithmetic stays in 8- and 16-bit types so that vector lanes stay that narrow.
constexpr std::uint8_t kAlphabetFirstByte = 0xC0;
constexpr std::uint16_t kAlphabetFirstUnit = 0x0410;
constexpr std::uint16_t kAlphabetSize = 0x40;
constexpr std::uint16_t kAlphabetOffset = kAlphabetFirstUnit - kAlphabetFirstByte;

// True when every byte was ASCII or a letter of the basic alphabet.
bool decodeByArithmetic(const unsigned char* in, qsizetype size, char16_t* out) {
    std::uint8_t irregular = 0;
    for (qsizetype k = 0; k < size; ++k) {
        const std::uint8_t byte = in[k];
        irregular |= static_cast<std::uint8_t>(byte >= 0x80 && byte < kAlphabetFirstByte);
        out[k] = static_cast<char16_t>(byte >= kAlphabetFirstByte ? byte + kAlphabetOffset : byte);
    }
    return irregular == 0;
}

void decodeByTable(const unsigned char* in, qsizetype size, char16_t* out) {
    for (qsizetype k = 0; k < size; ++k)
        out[k] = kDecode[in[k]];
}

// True when every unit was ASCII or a letter of the basic alphabet.
bool encodeByArithmetic(const char16_t* in, qsizetype size, char* out) {
    std::uint16_t irregular = 0;
    for (qsizetype k = 0; k < size; ++k) {
        const std::uint16_t unit = in[k];
        const auto alphabetIndex = static_cast<std::uint16_t>(unit - kAlphabetFirstUnit);
        const bool ascii = unit < 0x80;
        irregular |= static_cast<std::uint16_t>(!ascii & (alphabetIndex >= kAlphabetSize));
        out[k] = static_cast<char>(ascii ? unit : alphabetIndex + kAlphabetFirstByte);
    }
    return irregular == 0;
}

// The character at index position that has no byte: the full code point of a surrogate
// pair, or the unit itself (a lone surrogate is a character of its own here).
char32_t characterAt(QStringView text, qsizetype position) {
    const QChar unit = text[position];
    const bool pairFollows =
        unit.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate();
    if (pairFollows)
        return QChar::surrogateToUcs4(unit, text[position + 1]);
    return unit.unicode();
}

[[noreturn]] void throwUnencodable(char32_t character, qsizetype position) {
    throw EEncodingError(u"Character %1 at position %2 cannot be encoded in Windows-1251"_s.arg(
                             describeCharacter(character), QString::number(position)),
                         character, position);
}

// Converts the units [start, end) of text; throws at the first one without a byte.
void encodeByTable(QStringView text, qsizetype start, qsizetype end, char* out) {
    for (qsizetype index = start; index < end; ++index) {
        const int byte = byteOf(text.utf16()[index]);
        if (byte < 0)
            throwUnencodable(characterAt(text, index), index);
        out[index] = static_cast<char>(byte);
    }
}

// ---- UTF-8 ----------------------------------------------------------------------------------

// The UTF-8 form of the upper half's characters; the basic alphabet (0xC0..0xFF) takes two
// bytes by arithmetic and never looks here.
struct Utf8Form {
    std::uint8_t size;
    std::array<char, 3> bytes;
};

constexpr Utf8Form utf8FormOf(char16_t unit) {
    if (unit < 0x800)
        return {2, {char(0xC0 | unit >> 6), char(0x80 | (unit & 0x3F)), 0}};
    return {3,
            {char(0xE0 | unit >> 12), char(0x80 | (unit >> 6 & 0x3F)), char(0x80 | (unit & 0x3F))}};
}

constexpr std::array<Utf8Form, 128> makeUtf8Table() {
    std::array<Utf8Form, 128> table{};
    for (std::size_t index = 0; index < table.size(); ++index)
        table[index] = utf8FormOf(kUpperHalf[index]);
    return table;
}

constexpr auto kUtf8Forms = makeUtf8Table();

bool isUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The character of the UTF-8 sequence at in and its length; U+FFFD and 1 for a byte that does not
// start a valid sequence (overlong forms, surrogates and code points past U+10FFFF included).
std::pair<char32_t, int> utf8CharacterAt(const unsigned char* in, const unsigned char* end) {
    constexpr std::pair<char32_t, int> invalid{QChar::ReplacementCharacter, 1};
    const unsigned char lead = *in;
    if (lead < 0x80)
        return {lead, 1};
    if (lead < 0xC2 || lead > 0xF4)
        return invalid;
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (end - in < length || !std::all_of(in + 1, in + length, isUtf8Continuation))
        return invalid;
    const unsigned char second = in[1];
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
        return invalid;
    char32_t character = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        character = (character << 6) | (in[i] & 0x3F);
    return {character, length};
}

// Bytes 0x80..0xBF whose character takes three bytes in UTF-8 rather than two.
constexpr std::array<std::uint8_t, 64> makeThreeByteMarks() {
    std::array<std::uint8_t, 64> marks{};
    for (std::size_t index = 0; index < marks.size(); ++index)
        marks[index] = kUtf8Forms[index].size == 3 ? 1 : 0;
    return marks;
}

constexpr auto kThreeByteMarks = makeThreeByteMarks();

} // namespace

void decodeTo(QByteArrayView bytes, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype start = 0; start < bytes.size(); start += kChunk) {
        const qsizetype length = std::min(kChunk, bytes.size() - start);
        if (!decodeByArithmetic(in + start, length, out + start))
            decodeByTable(in + start, length, out + start);
    }
}

QString decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    decodeTo(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void encodeTo(QStringView text, char* out) {
    for (qsizetype start = 0; start < text.size(); start += kChunk) {
        const qsizetype length = std::min(kChunk, text.size() - start);
        if (!encodeByArithmetic(text.utf16() + start, length, out + start))
            encodeByTable(text, start, start + length, out);
    }
}

QByteArray encode(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    encodeTo(text, bytes.data());
    return bytes;
}

qsizetype utf8Size(QByteArrayView bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype size = bytes.size();
    for (qsizetype start = 0; start < bytes.size(); start += kChunk) {
        const qsizetype length = std::min(kChunk, bytes.size() - start);
        // Every upper-half byte takes one byte more; the few of 0x80..0xBF that take two more are
        // counted again, in the rare chunk that holds one of that range at all.
        std::uint8_t upper = 0;
        std::uint8_t symbols = 0;
        for (qsizetype k = 0; k < length; ++k) {
            const std::uint8_t byte = in[start + k];
            upper += static_cast<std::uint8_t>(byte >= 0x80);
            symbols |= static_cast<std::uint8_t>(byte >= 0x80 && byte < kAlphabetFirstByte);
        }
        size += upper;
        if (symbols == 0)
            continue;
        for (qsizetype k = 0; k < length; ++k) {
            const std::uint8_t byte = in[start + k];
            if (byte >= 0x80 && byte < kAlphabetFirstByte)
                size += kThreeByteMarks[byte - 0x80];
        }
    }
    return size;
}

char* decodeToUtf8(QByteArrayView bytes, char* out) {
    constexpr std::uint64_t topBits = 0x8080808080808080ULL;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = in + bytes.size();
    while (in < end) {
        // ASCII, eight bytes at a time while none has its top bit set.
        std::uint64_t word = 0;
        if (end - in >= 8 && (std::memcpy(&word, in, sizeof word), (word & topBits) == 0)) {
            std::memcpy(out, in, sizeof word);
            in += 8;
            out += 8;
            continue;
        }
        const unsigned char byte = *in++;
        if (byte < 0x80) {
            *out++ = char(byte);
        } else if (byte >= kAlphabetFirstByte) {
            // А..п are U+0410..U+043F (D0 90..D0 BF), р..я U+0440..U+044F (D1 80..D1 8F).
            const int letter = byte - kAlphabetFirstByte;
            *out++ = char(letter < 0x30 ? 0xD0 : 0xD1);
            *out++ = char(letter < 0x30 ? 0x90 + letter : 0x80 + letter - 0x30);
        } else {
            const Utf8Form& form = kUtf8Forms[byte - 0x80];
            out = std::copy_n(form.bytes.begin(), form.size, out);
        }
    }
    return out;
}

char* encodeUtf8To(QByteArrayView utf8, char* out) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = begin + utf8.size();
    const unsigned char* in = begin;
    while (in < end) {
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = char(lead);
            ++in;
            continue;
        }
        // The basic alphabet, by arithmetic: D0 90..D0 BF and D1 80..D1 8F.
        if (end - in >= 2 && ((lead == 0xD0 && in[1] >= 0x90 && in[1] <= 0xBF) ||
                              (lead == 0xD1 && in[1] >= 0x80 && in[1] <= 0x8F))) {
            *out++ = char(lead == 0xD0 ? in[1] - 0x90 + kAlphabetFirstByte
                                       : in[1] - 0x80 + kAlphabetFirstByte + 0x30);
            in += 2;
            continue;
        }
        const auto [character, length] = utf8CharacterAt(in, end);
        const int byte = character < kReverseSize ? byteOf(char16_t(character)) : -1;
        if (byte < 0)
            throwUnencodable(character, in - begin);
        *out++ = char(byte);
        in += length;
    }
    return out;
}

std::optional<qsizetype> firstUnencodable(QStringView text) {
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (byteOf(text[index].unicode()) < 0)
            return index;
    }
    return std::nullopt;
}

QString describeCharacter(char32_t character) {
    const QString codePoint =
        u"U+"_s + QString::number(character, 16).toUpper().rightJustified(4, u'0');
    if (!QChar::isPrint(character))
        return codePoint;
    return u"%1 '%2'"_s.arg(codePoint, QString::fromUcs4(&character, 1));
}

} // namespace cp1251
} // namespace platform

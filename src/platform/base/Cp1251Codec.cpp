// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Cp1251Codec.h"

#include "platform/base/Utf8.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The UTF-8 form of every byte, padded to four bytes so that each is written with one store, and
// its length; a CR taken as part of a CR LF has none.
struct Utf8Forms {
    std::array<std::array<char, 4>, 256> bytes;
    std::array<std::uint8_t, 256> sizes;
};

constexpr Utf8Forms makeUtf8Forms(LineBreaks breaks) {
    Utf8Forms forms{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const char16_t unit = kDecode[byte];
        auto& form = forms.bytes[byte];
        if (unit < 0x80) {
            form = {char(unit), 0, 0, 0};
            forms.sizes[byte] = 1;
        } else if (unit < 0x800) {
            form = {char(0xC0 | unit >> 6), char(0x80 | (unit & 0x3F)), 0, 0};
            forms.sizes[byte] = 2;
        } else {
            form = {char(0xE0 | unit >> 12), char(0x80 | (unit >> 6 & 0x3F)),
                    char(0x80 | (unit & 0x3F)), 0};
            forms.sizes[byte] = 3;
        }
    }
    if (breaks == LineBreaks::CrLf)
        forms.sizes['\r'] = 0;
    return forms;
}

constexpr Utf8Forms kUtf8Forms = makeUtf8Forms(LineBreaks::Keep);
constexpr Utf8Forms kUtf8FormsWithoutCr = makeUtf8Forms(LineBreaks::CrLf);

// One byte at a time, by the table.
__attribute__((always_inline)) inline char*
decodeBytesToUtf8(const unsigned char* in, const unsigned char* end, char* out, LineBreaks breaks) {
    const Utf8Forms& forms = breaks == LineBreaks::CrLf ? kUtf8FormsWithoutCr : kUtf8Forms;
    for (; in < end; ++in) {
        std::memcpy(out, forms.bytes[*in].data(), 4);
        out += forms.sizes[*in];
    }
    return out;
}

// A UTF-8 text being encoded: where it begins, for the position an error names, and ends.
struct Utf8Text {
    const unsigned char* begin;
    const unsigned char* end;
};

// Writes the character at in and moves out on; returns where the next character begins.
__attribute__((always_inline)) inline const unsigned char*
encodeCharacterFromUtf8(const Utf8Text& text, const unsigned char* in, char*& out,
                        LineBreaks breaks) {
    const unsigned char lead = *in;
    if (lead < 0x80) {
        if (breaks == LineBreaks::CrLf && (lead == '\n' || lead == '\r')) {
            // The CR of a CR LF goes with its LF, which is written as the break.
            if (lead == '\r' && text.end - in >= 2 && in[1] == '\n')
                return in + 1;
            *out++ = '\r';
            *out++ = '\n';
            return in + 1;
        }
        *out++ = char(lead);
        return in + 1;
    }
    // The basic alphabet, by arithmetic: D0 90..D0 BF and D1 80..D1 8F.
    if (text.end - in >= 2 && ((lead == 0xD0 && in[1] >= 0x90 && in[1] <= 0xBF) ||
                               (lead == 0xD1 && in[1] >= 0x80 && in[1] <= 0x8F))) {
        *out++ = char(lead == 0xD0 ? in[1] - 0x90 + kAlphabetFirstByte
                                   : in[1] - 0x80 + kAlphabetFirstByte + 0x30);
        return in + 2;
    }
    const auto [character, length] = utf8::characterAt(in, text.end);
    const int byte = character < kReverseSize ? byteOf(char16_t(character)) : -1;
    if (byte < 0)
        throwUnencodable(character, in - text.begin);
    *out++ = char(byte);
    return in + length;
}

// One character at a time, from in until stop (the last may end past it); moves in on.
char* encodeCharactersFromUtf8(const Utf8Text& text, const unsigned char*& in,
                               const unsigned char* stop, char* out, LineBreaks breaks) {
    while (in < stop)
        in = encodeCharacterFromUtf8(text, in, out, breaks);
    return out;
}

#if defined(__x86_64__)

// How the bytes to keep out of a register are moved to its front: by a byte-shuffle control per
// pattern of bytes kept, and how many they are. A pattern is eight bits, so that a table has 256
// entries; what a bit stands for depends on how the register holds the bytes:
enum class Lanes {
    // Four characters spread to pairs (a lead and a second byte): the four leads kept, and above
    // them the four second bytes kept.
    GroupOfPairs,
    // Eight characters spread to pairs, every second byte kept: the eight leads kept.
    HalfOfPairs,
    // Eight bytes: the bytes kept.
    HalfOfBytes,
};

struct Compaction {
    std::array<std::array<std::uint8_t, 16>, 256> shuffles;
    std::array<std::uint8_t, 256> sizes;
};

constexpr Compaction makeCompaction(Lanes lanes) {
    Compaction compaction{};
    for (unsigned keep = 0; keep < 256; ++keep) {
        auto& shuffle = compaction.shuffles[keep];
        std::uint8_t size = 0;
        for (unsigned unit = 0; unit < (lanes == Lanes::GroupOfPairs ? 4u : 8u); ++unit) {
            const bool kept = keep & (1u << unit);
            if (lanes == Lanes::HalfOfBytes) {
                if (kept)
                    shuffle[size++] = std::uint8_t(unit);
                continue;
            }
            if (kept)
                shuffle[size++] = std::uint8_t(2 * unit);
            if (lanes == Lanes::HalfOfPairs || (keep & (16u << unit)))
                shuffle[size++] = std::uint8_t(2 * unit + 1);
        }
        compaction.sizes[keep] = size;
    }
    return compaction;
}

constexpr Compaction kGroupOfPairs = makeCompaction(Lanes::GroupOfPairs);
constexpr Compaction kHalfOfPairs = makeCompaction(Lanes::HalfOfPairs);
constexpr Compaction kHalfOfBytes = makeCompaction(Lanes::HalfOfBytes);

// Writes the bytes of source that a pattern keeps at out, the pattern's lanes starting at the
// first lane of source; returns the end of what it kept.
__attribute__((target("avx2"), always_inline)) inline char*
pack(const Compaction& compaction, __m128i source, unsigned keep, char* out) {
    const __m128i control =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(compaction.shuffles[keep].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(source, control));
    return out + compaction.sizes[keep];
}

// Eight characters spread to pairs: without a second byte to drop they take one shuffle, else
// two, a group of four characters each.
__attribute__((target("avx2"), always_inline)) inline char*
packHalfOfPairs(__m128i spread, unsigned firsts, unsigned seconds, char* out) {
    if (seconds == 0xFF)
        return pack(kHalfOfPairs, spread, firsts, out);
    const auto keepOfGroup = [firsts, seconds](unsigned group) {
        return (firsts >> (4 * group) & 0xF) | (seconds >> (4 * group) & 0xF) << 4;
    };
    out = pack(kGroupOfPairs, spread, keepOfGroup(0), out);
    return pack(kGroupOfPairs, _mm_srli_si128(spread, 8), keepOfGroup(1), out);
}

// A block is 32 bytes, which the shuffles take a quarter (eight bytes) at a time; a quarter's
// bits are a byte of the block's masks.
constexpr unsigned quarterOf(unsigned bits, unsigned quarter) {
    return bits >> (8 * quarter) & 0xFF;
}

// The 128-bit half of a register that holds a quarter: the low half holds quarters 0 and 1 of a
// block, the high half 2 and 3 (byte unpacking keeps to the halves).
__attribute__((target("avx2"), always_inline)) inline __m128i halfOf(__m256i lanes, unsigned half) {
    return half == 0 ? _mm256_castsi256_si128(lanes) : _mm256_extracti128_si256(lanes, 1);
}

// Lanes that all hold one byte, kept in a register: the compiler, not seeing the value through
// this, does not build it again in every round of a loop, which it would otherwise take for
// cheaper.
__attribute__((target("avx2"), always_inline)) inline __m256i held(char byte) {
    __m256i lanes = _mm256_set1_epi8(byte);
    asm("" : "+x"(lanes));
    return lanes;
}

__attribute__((target("avx2"), always_inline)) inline __m256i load(const unsigned char* in) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

__attribute__((target("avx2"), always_inline)) inline unsigned maskOf(__m256i lanes) {
    return unsigned(_mm256_movemask_epi8(lanes));
}

// A block at a time while the bytes are ASCII or the basic alphabet (and CRs, when they are
// dropped): every byte spreads to a lead and a second byte, which one shuffle per quarter packs
// (one per group of four where a CR is dropped). A quarter holding another character goes by the
// table. Writes up to 32 bytes past what it leaves; returns where it stopped in out, and moves in
// on to where it stopped.
__attribute__((target("avx2"))) char* decodeBlocksToUtf8(const unsigned char*& from,
                                                         const unsigned char* end, char* out,
                                                         LineBreaks breaks) {
    const bool dropCr = breaks == LineBreaks::CrLf;
    const __m256i cr = held('\r');
    const __m256i alphabetStart = held(-64); // 0xC0, signed
    const __m256i lateStart = held(-17);     // 0xF0 - 1, signed
    const __m256i d0 = held(char(0xD0));
    const __m256i earlyShift = held(0x30);
    const __m256i lateShift = held(0x40);
    // A cursor of its own: one that the stores through out might change would be read back from
    // memory after each of them.
    const unsigned char* in = from;
    for (; end - in >= 32; in += 32) {
        const __m256i bytes = load(in);
        const unsigned upperBits = maskOf(bytes);
        const unsigned crBits = dropCr ? maskOf(_mm256_cmpeq_epi8(bytes, cr)) : 0;
        if ((upperBits | crBits) == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
            out += 32;
            continue;
        }
        // 0x80..0xBF (signed, below -64) are the characters other than the alphabet.
        const unsigned others = maskOf(_mm256_cmpgt_epi8(alphabetStart, bytes));
        // А..п (0xC0..0xEF) are D0 90..D0 BF, р..я (0xF0..0xFF) D1 80..D1 8F.
        const __m256i upper = _mm256_cmpgt_epi8(_mm256_setzero_si256(), bytes);
        const __m256i late = _mm256_and_si256(upper, _mm256_cmpgt_epi8(bytes, lateStart));
        const __m256i leads = _mm256_sub_epi8(d0, late);
        const __m256i letters =
            _mm256_sub_epi8(_mm256_sub_epi8(bytes, earlyShift), _mm256_and_si256(late, lateShift));
        const __m256i seconds = _mm256_blendv_epi8(bytes, letters, upper);
        const __m256i spread[2] = {_mm256_unpacklo_epi8(leads, seconds),
                                   _mm256_unpackhi_epi8(leads, seconds)};
#pragma GCC unroll 4
        for (unsigned quarter = 0; quarter < 4; ++quarter) {
            const unsigned char* const bytesOfQuarter = in + 8 * quarter;
            out = quarterOf(others, quarter) != 0
                      ? decodeBytesToUtf8(bytesOfQuarter, bytesOfQuarter + 8, out, breaks)
                      : packHalfOfPairs(halfOf(spread[quarter % 2], quarter / 2),
                                        quarterOf(upperBits, quarter), quarterOf(~crBits, quarter),
                                        out);
        }
    }
    from = in;
    return out;
}

// A block at a time while the bytes are ASCII or the basic alphabet: a lead byte (D0 or D1) is
// dropped and the byte after it becomes the letter, and an LF written as CR LF spreads to two,
// packed by the same shuffles as decoding's. Each block is read with the byte before it, which
// tells the second bytes of letters, so the text's first character goes alone. A block stops
// before its first byte that is neither ASCII nor part of a letter, a lead whose second byte lies
// in the next block included, or that is a CR to be taken for a break; that character goes alone.
// Writes up to 32 bytes past what it leaves; moves in on to where it stopped.
__attribute__((target("avx2"))) char* encodeBlocksFromUtf8(const Utf8Text& text,
                                                           const unsigned char*& from, char* out,
                                                           LineBreaks breaks) {
    const bool lfAsCrLf = breaks == LineBreaks::CrLf;
    const __m256i lf = held('\n');
    const __m256i cr = held('\r');
    const __m256i d0 = held(char(0xD0));
    const __m256i d1 = held(char(0xD1));
    const __m256i afterD0Shift = held(0x30);
    const __m256i afterD1Shift = held(0x70);
    const __m256i alphabetStart = held(char(0xC0));
    // A cursor and an end of its own: ones that the stores through out might change would be read
    // back from memory after each of them.
    const Utf8Text whole = text;
    const auto oneCharacter = [&whole, &out, breaks](const unsigned char* at) {
        return encodeCharacterFromUtf8(whole, at, out, breaks);
    };
    // Packs the letters a block keeps, spreading each LF kept to CR LF.
    const auto pack32 = [&out, cr ](__m256i letters, unsigned keptSeconds, unsigned keptFirsts)
        __attribute__((always_inline, target("avx2"))) {
#pragma GCC unroll 4
        for (unsigned quarter = 0; quarter < 4; ++quarter) {
            const __m128i half = halfOf(letters, quarter / 2);
            const unsigned firsts = quarterOf(keptFirsts, quarter);
            // Without an LF nothing spreads: the letters only close up over the dropped leads.
            if (firsts == 0) [[likely]] {
                const __m128i bytes = quarter % 2 == 0 ? half : _mm_srli_si128(half, 8);
                out = pack(kHalfOfBytes, bytes, quarterOf(keptSeconds, quarter), out);
                continue;
            }
            const __m128i spread = quarter % 2 == 0
                                       ? _mm_unpacklo_epi8(_mm256_castsi256_si128(cr), half)
                                       : _mm_unpackhi_epi8(_mm256_castsi256_si128(cr), half);
            out = packHalfOfPairs(spread, firsts, quarterOf(keptSeconds, quarter), out);
        }
    };
    const unsigned char* in = from;
    if (in == whole.begin && in < whole.end)
        in = oneCharacter(in);
    // A lead that ends a block leaves its letter to the next block, which starts at the letter's
    // second byte; nothing of it has been written yet.
    bool leadPending = false;
    while (whole.end - in >= 32) {
        const __m256i bytes = load(in);
        const unsigned upperBits = maskOf(bytes);
        const unsigned lfBits = lfAsCrLf ? maskOf(_mm256_cmpeq_epi8(bytes, lf)) : 0;
        const unsigned crBits = lfAsCrLf ? maskOf(_mm256_cmpeq_epi8(bytes, cr)) : 0;
        if ((upperBits | lfBits | crBits) == 0 && !leadPending) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
            out += 32;
            in += 32;
            continue;
        }
        const __m256i before = load(in - 1);
        const __m256i afterD0 = _mm256_cmpeq_epi8(before, d0);
        const __m256i afterD1 = _mm256_cmpeq_epi8(before, d1);
        // А..п follow D0 as 90..BF, р..я follow D1 as 80..8F: either way the letter lands in
        // C0..FF. Other bytes land there too (C0..CF after D0, 50..7F after D1), but a second
        // byte is a continuation byte as well.
        const __m256i letters =
            _mm256_add_epi8(bytes, _mm256_or_si256(_mm256_and_si256(afterD0, afterD0Shift),
                                                   _mm256_and_si256(afterD1, afterD1Shift)));
        const __m256i inAlphabet =
            _mm256_cmpeq_epi8(_mm256_max_epu8(letters, alphabetStart), letters);
        // Signed, 0x80..0xBF are below 0xC0.
        const __m256i continuation = _mm256_cmpgt_epi8(alphabetStart, bytes);
        const unsigned seconds = maskOf(_mm256_and_si256(
            _mm256_or_si256(afterD0, afterD1), _mm256_and_si256(inAlphabet, continuation)));
        // A block starts at a character, or at the second byte of a letter whose lead ended the
        // last block; a lead that begins no letter goes alone, with what follows it.
        if ((seconds & 1) != unsigned(leadPending)) {
            in = oneCharacter(in - unsigned(leadPending));
            leadPending = false;
            continue;
        }
        const bool leadAtEnd = (in[31] | 1) == 0xD1;
        const unsigned leads = seconds >> 1 | unsigned(leadAtEnd) << 31;
        const unsigned irregular = (upperBits & ~(seconds | leads)) | crBits;
        // Most blocks are taken whole, and the next starts 32 bytes on whatever this one holds,
        // without waiting for it to be looked at.
        if (irregular == 0) {
            pack32(letters, ~leads, lfBits);
            in += 32;
            leadPending = leadAtEnd;
            continue;
        }
        const unsigned taken = unsigned(std::countr_zero(irregular));
        leadPending = false;
        if (taken == 0) {
            in = oneCharacter(in);
            continue;
        }
        // The bits below the first irregular byte.
        const unsigned regular = (irregular - 1) & ~irregular;
        pack32(letters, ~leads & regular, lfBits & regular);
        in += taken;
    }
    from = in - unsigned(leadPending);
    return out;
}

#endif

// Writes text.size() bytes at out; throws at the first character without a byte.
void encodeTo(QStringView text, char* out) {
    for (qsizetype start = 0; start < text.size(); start += kChunk) {
        const qsizetype length = std::min(kChunk, text.size() - start);
        if (!encodeByArithmetic(text.utf16() + start, length, out + start))
            encodeByTable(text, start, start + length, out);
    }
}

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

QByteArray encode(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    encodeTo(text, bytes.data());
    return bytes;
}

char* decodeToUtf8(QByteArrayView bytes, char* out, LineBreaks breaks) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = in + bytes.size();
#if defined(__x86_64__)
    if (hasWideVectors())
        out = decodeBlocksToUtf8(in, end, out, breaks);
#endif
    return decodeBytesToUtf8(in, end, out, breaks);
}

char* encodeUtf8To(QByteArrayView utf8, char* out, LineBreaks breaks) {
    const Utf8Text text{reinterpret_cast<const unsigned char*>(utf8.data()),
                        reinterpret_cast<const unsigned char*>(utf8.data()) + utf8.size()};
    const unsigned char* in = text.begin;
#if defined(__x86_64__)
    if (hasWideVectors())
        out = encodeBlocksFromUtf8(text, in, out, breaks);
#endif
    return encodeCharactersFromUtf8(text, in, text.end, out, breaks);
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

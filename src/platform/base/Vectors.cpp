// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Vectors.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

#if defined(__x86_64__)

__attribute__((target("avx2"), always_inline)) inline __m256i load(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"), always_inline)) inline void store(char* at, __m256i bytes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes);
}

// 32 bytes at a time while 64 are left: a block without a CR is stored whole, and one with CRs
// as the runs between them, each stored as 32 bytes from where it starts, of which the next store
// keeps only the run. CRs are rare enough (one a line) that going from one to the next is cheaper
// than a shuffle table. Moves in and out on.
__attribute__((target("avx2,bmi"))) void copyBlocksWithoutCrs(const char*& from, const char* end,
                                                              char*& to) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const char* in = from;
    char* out = to;
    for (; end - in >= 64; in += 32) {
        const __m256i bytes = load(in);
        auto crs = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr)));
        if (crs == 0) {
            store(out, bytes);
            out += 32;
            continue;
        }
        unsigned runStart = 0;
        for (; crs != 0; crs &= crs - 1) {
            const auto at = unsigned(std::countr_zero(crs));
            store(out, load(in + runStart));
            out += at - runStart;
            runStart = at + 1;
        }
        store(out, load(in + runStart));
        out += 32 - runStart;
    }
    from = in;
    to = out;
}

// What may be wrong with a pair of bytes, told apart by the high and the low half of the first
// and the high half of the second: a bit is an error when all three tables give it.
enum Utf8PairError : std::uint8_t {
    kTooShort = 1 << 0,  // a lead or ASCII, then a lead or ASCII where a lead wants more
    kTooLong = 1 << 1,   // ASCII, then a continuation
    kOverlong3 = 1 << 2, // E0, then 80..9F
    kTooLarge = 1 << 3,  // F4, then 90..BF; F5..FF, then 90..BF
    kSurrogate = 1 << 4, // ED, then A0..BF
    kOverlong2 = 1 << 5, // C0 or C1, then a continuation
    kOverlong4OrTooLarge1000 = 1 << 6, // F0, then 80..8F; F5..FF, then 80..8F
    kTwoContinuations = 1 << 7,        // a continuation, then one more (checked apart)
};

constexpr std::uint8_t kAnyFirstLow = kTooShort | kTooLong | kTwoContinuations;

alignas(16) constexpr std::uint8_t kFirstHigh[16] = {
    // 0_______: ASCII
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    // 10______: a continuation
    kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
    // 1100____, 1101____: the lead of two bytes
    kTooShort | kOverlong2, kTooShort,
    // 1110____: the lead of three
    kTooShort | kOverlong3 | kSurrogate,
    // 1111____: the lead of four, or none
    kTooShort | kTooLarge | kOverlong4OrTooLarge1000};

alignas(16) constexpr std::uint8_t kFirstLow[16] = {
    kAnyFirstLow | kOverlong3 | kOverlong2 | kOverlong4OrTooLarge1000, // ____0000
    kAnyFirstLow | kOverlong2,                                         // ____0001
    kAnyFirstLow,                                                      // ____0010
    kAnyFirstLow,                                                      // ____0011
    kAnyFirstLow | kTooLarge,                                          // ____0100
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,               // ____0101
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000 | kSurrogate, // ____1101
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000,
    kAnyFirstLow | kTooLarge | kOverlong4OrTooLarge1000};

alignas(16) constexpr std::uint8_t kSecondHigh[16] = {
    // 0_______: ASCII
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    // 1000____
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kOverlong4OrTooLarge1000,
    // 1001____
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
    // 101_____
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    // 11______: a lead
    kTooShort, kTooShort, kTooShort, kTooShort};

// The table, in both 128-bit halves, that a byte-shuffle looks a half byte up in.
__attribute__((target("avx2"), always_inline)) inline __m256i
lookupTable(const std::uint8_t (&table)[16]) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i highHalves(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// Each pair of bytes is looked up by halves; a byte that must continue a sequence of three or four
// begun two or three bytes before is told by those bytes, and must be a continuation that the
// pair tables flag as two continuations.
__attribute__((target("avx2"))) const char* checkUtf8BlocksWide(const char* in, const char* end) {
    const __m256i firstHigh = lookupTable(kFirstHigh);
    const __m256i firstLow = lookupTable(kFirstLow);
    const __m256i secondHigh = lookupTable(kSecondHigh);
    const __m256i lowHalf = _mm256_set1_epi8(0x0F);
    __m256i errors = _mm256_setzero_si256();
    for (; end - in >= 32; in += 32) {
        const __m256i bytes = load(in);
        const __m256i before1 = load(in - 1);
        const __m256i pairs = _mm256_and_si256(
            _mm256_and_si256(_mm256_shuffle_epi8(firstHigh, highHalves(before1)),
                             _mm256_shuffle_epi8(firstLow, _mm256_and_si256(before1, lowHalf))),
            _mm256_shuffle_epi8(secondHigh, highHalves(bytes)));
        // Only E0..FF two bytes before, and F0..FF three, reach 0x80 here.
        const __m256i thirdOrFourth =
            _mm256_or_si256(_mm256_subs_epu8(load(in - 2), _mm256_set1_epi8(char(0xE0 - 0x80))),
                            _mm256_subs_epu8(load(in - 3), _mm256_set1_epi8(char(0xF0 - 0x80))));
        const __m256i mustContinue = _mm256_and_si256(thirdOrFourth, _mm256_set1_epi8(char(0x80)));
        errors = _mm256_or_si256(errors, _mm256_xor_si256(mustContinue, pairs));
    }
    if (!_mm256_testz_si256(errors, errors))
        return nullptr;
    // A sequence begun in the last three bytes may go on past them: the lead of two bytes or more
    // in the last, of three or more in the one before, of four in the one before that.
    constexpr unsigned char kLeadsGoingOn[] = {0xC0, 0xE0, 0xF0};
    for (int back = 1; back <= 3; ++back) {
        if (static_cast<unsigned char>(in[-back]) >= kLeadsGoingOn[back - 1])
            return in - back;
    }
    return in;
}

#endif

std::atomic<bool>& wideVectorsAllowed() {
    static std::atomic<bool> allowed = qEnvironmentVariableIntValue("LORVANE_SCALAR") == 0;
    return allowed;
}

} // namespace

bool hasWideVectors() {
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    return supported && wideVectorsAllowed().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void allowWideVectors(bool allowed) {
    wideVectorsAllowed().store(allowed, std::memory_order_relaxed);
}

char* copyWithoutCrs(const char* in, const char* end, char* out) {
#if defined(__x86_64__)
    if (hasWideVectors())
        copyBlocksWithoutCrs(in, end, out);
#endif
    return std::remove_copy(in, end, out, '\r');
}

const char* checkUtf8Blocks(const char* in, const char* end) {
#if defined(__x86_64__)
    if (hasWideVectors() && end - in >= 32)
        return checkUtf8BlocksWide(in, end);
#endif
    return in;
}

} // namespace platform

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

} // namespace platform

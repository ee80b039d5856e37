#include "platform/base/Vectors.h"

namespace platform {

bool hasWideVectors() {
#if defined(__x86_64__)
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
#else
    return false;
#endif
}

} // namespace platform

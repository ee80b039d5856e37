// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Arithmetic.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace platform {

EZeroDivide::EZeroDivide() : Exception(u"Division by zero"_s) {}

int roundHalfEven(double value) {
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (std::isnan(value))
        return 0;
    const double nearest = std::round(value);
    // std::round takes halves away from zero; pull an odd result of a half back.
    const bool isHalf = std::fabs(value - std::trunc(value)) == 0.5;
    const double even =
        isHalf && std::fmod(nearest, 2.0) != 0 ? nearest - std::copysign(1.0, value) : nearest;
    if (even <= lowest)
        return std::numeric_limits<int>::min();
    if (even >= highest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(even);
}

} // namespace platform

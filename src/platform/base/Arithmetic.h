// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"

namespace platform {

// An integer or floating-point division by zero, raised instead of letting the
// arithmetic go undefined.
class EZeroDivide : public Exception {
public:
    EZeroDivide();
};

// The integer nearest to value, halves going to the even neighbour (banker's rounding,
// as Windows rounding does). Values beyond the int range are clamped to it.
int roundHalfEven(double value);

} // namespace platform

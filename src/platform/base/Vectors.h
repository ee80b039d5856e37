// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace platform {

// Whether the processor runs AVX2, and the bit instructions (BMI1) that came with it, which the
// loops over whole texts take when they have a form for them. Checked once; false on processors of
// other families.
bool hasWideVectors();

// Lets the passes below and the codec's take their vector forms, or keeps them to their plain
// loops even where the processor has the vectors, so that tests and benchmarks can compare both on
// one machine. The program starts with them allowed unless LORVANE_SCALAR=1 is in its environment.
void allowWideVectors(bool allowed);

// The room past their end that the passes below may write, leaving it behind the end they return.
constexpr qsizetype kVectorSlack = 32;

// Copies [in, end) to out, which has room for it and kVectorSlack bytes more, leaving out every
// CR; returns the end of what it wrote.
char* copyWithoutCrs(const char* in, const char* end, char* out);

} // namespace platform

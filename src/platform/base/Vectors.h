#pragma once

namespace platform {

// Whether the processor runs AVX2, which the loops over whole texts take when they have a form for
// it. Checked once; false on processors of other families.
bool hasWideVectors();

} // namespace platform

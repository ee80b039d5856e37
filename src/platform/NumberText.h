#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Reads a whole text as a 32-bit signed integer the way settings texts are written:
// blanks before it, an optional sign, then decimal digits, or hexadecimal digits after
// "$" or "0x". Anything else, or a value outside the 32-bit range, throws EConvertError
// "'<text>' is not a valid integer value".
std::int32_t strToInt(const QString& text);

} // namespace platform

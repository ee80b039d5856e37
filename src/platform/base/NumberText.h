// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace platform {

// Reads a whole text as a 32-bit signed integer the way settings texts are written:
// blanks before it, an optional sign, then decimal digits, or hexadecimal digits after
// "$" or "0x". Anything else, or a value outside the 32-bit range, throws EConvertError
// "'<text>' is not a valid integer value".
std::int32_t strToInt(const QString& text);

// Reads a whole text as a number the way settings texts write numbers: blanks around it,
// an optional sign, digits with "." as the decimal point, an optional exponent. Anything
// else throws EConvertError "'<text>' is not a valid floating point value".
double strToFloat(const QString& text);

// Makes the best number it can of any text and never fails; for default values written
// by hand in an interface description.
// - Minus signs, blanks, "(" and "+" at the start are skipped; each minus sign among them
//   flips the sign of the result.
// - After that start only the digits 0-9 and the decimal mark count; every other
//   character is dropped (a later minus sign too). No digit at all gives 0.
// - The decimal mark is the locale's, but its thousands separator takes that role
//   instead when the text starts with it, when the decimal mark occurs more than once,
//   or when a single decimal mark comes before a thousands separator: "1.234,5" reads
//   as 1234.5 under an English locale and "1,234.5" as 1234.5 under a German one.
// - A missing side of the decimal mark counts as 0 (".5", "5."); only the first decimal
//   mark counts, later ones are dropped.
// - A text whose digits are beyond a double's range gives the largest finite number.
double tolerantStrToFloat(const QString& text, const QLocale& locale = QLocale::system());

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLatin1StringView>
#include <QString>
#include <array>
#include <cstdint>

class QPalette;

namespace platform {

// A colour as settings texts write it: red in the low byte, then green, then blue. A value
// whose high byte is $FF is a system colour, the low byte being the index of a colour of
// the desktop's scheme (see qColorOf); two more special values stand for "no colour" and
// "the control's own colour".
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor systemColorBase = static_cast<TColor>(0xFF000000U);

struct ColorName {
    QLatin1StringView Name;
    TColor Value;
};

// The named colours in the order names are looked up and written: the twenty fixed colours
// (the standard colours a colour list offers), then the scheme colours with clDefault and
// clNone among them, alphabetically. No two entries share a value.
const std::array<ColorName, 52>& colorNames();

// True for a fixed red-green-blue value (high byte 0).
bool isRgbColor(TColor color);
// True for a scheme colour ($FF000000 plus an index).
bool isSystemColor(TColor color);

// The name of the first table entry with that value, else "$" and the value's eight
// upper-case hexadecimal digits ("$00A0B0C0", "$FF00001F").
QString colorToString(TColor color);
// The value of the table entry of that name in any letter case, else platform::strToInt of
// the text (decimal, or hexadecimal after "$"); throws EConvertError "'<text>' is not a
// valid integer value" for anything else.
TColor stringToColor(const QString& text);

// The colour as Qt draws it. Fixed values are their red, green and blue bytes; clNone is
// transparent; clDefault is the palette's Base, the background of an input control; a
// scheme colour is the palette colour that plays its part on this desktop (the mapping is
// in ColorText.cpp); an index the scheme does not have is black.
QColor qColorOf(TColor color, const QPalette& palette);
// The fixed value of a Qt colour (alpha dropped).
TColor colorOfRgb(const QColor& color);

} // namespace platform

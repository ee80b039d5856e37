// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// A date-time value: days since 30 December 1899, the fraction being the time of day.
// 0 is the empty value.
using TDateTime = double;

// Which back end a setup storage writes to.
enum class TxiStorageKind : std::uint8_t {
    skIniFile = 0,
    skRegistry = 1,
};

// Where an interface description comes from.
enum class TxiSourceType : std::uint8_t {
    stFile = 0,         // the path of an XML file
    stResource = 1,     // the name of a program resource of type "RT_RCDATA"
    stRawXML = 2,       // the XML document itself
    stRawBinaryXML = 3, // the document in the XML reader's binary form (refused by our reader)
};

// A rectangle in a parent window's client coordinates. Right and Bottom are exclusive,
// so Right - Left is the width; the layout arithmetic is written against these edges.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

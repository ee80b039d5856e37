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

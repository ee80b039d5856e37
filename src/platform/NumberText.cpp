/*
 * Reads settings text as a 32-bit signed integer. parseInt skips leading spaces, then reads a
 * sign, a "$" or "0x" prefix and the digits, adding them up in 64 bits and giving up on a bad
 * digit or on passing the limit. strToInt turns a failed read into EConvertError naming the text.
 * Nothing is skipped after the digits, so trailing blanks fail.
 */
#include "platform/NumberText.h"

#include "platform/Exception.h"

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

std::optional<int> digitValue(QChar character, int base) {
    const char16_t code = character.unicode();
    // value starts at base, so any non-digit ends at or above it and is rejected; a to f (10 to
    // 15) pass only in base 16.
    int value = base;
    if (code >= u'0' && code <= u'9')
        value = code - u'0';
    else if (code >= u'a' && code <= u'f')
        value = code - u'a' + 10;
    else if (code >= u'A' && code <= u'F')
        value = code - u'A' + 10;
    if (value >= base)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> parseInt(QStringView text) {
    qsizetype position = 0;
    while (position < text.size() && text[position] == u' ')
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == u'-' || text[position] == u'+'))
        negative = text[position++] == u'-';
    int base = 10;
    if (text.mid(position).startsWith(u'$')) {
        base = 16;
        position += 1;
    } else if (text.mid(position).startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        position += 2;
    }
    // A sign or prefix with no digits after it, such as "-" or "0x", is rejected, as is an empty
    // text.
    if (position == text.size())
        return std::nullopt;
    // Hexadecimal texts may spell the full 32-bit pattern ("$FFFFFFFF" is -1), as colour
    // values and flags are written that way; decimal texts must fit the signed range.
    const std::int64_t limit =
        base == 16 ? std::numeric_limits<std::uint32_t>::max()
                   : std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const std::optional<int> digit = digitValue(text[position], base);
        if (!digit)
            return std::nullopt;
        magnitude = magnitude * base + *digit;
        // The check after every digit keeps the magnitude at most 2^32 - 1 before the next step,
        // so the 64-bit sum cannot overflow.
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The value wraps through uint32: "$FFFFFFFF" gives 4294967295 and then -1, and "-2147483648",
    // allowed by the +1 in the limit, gives INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

std::int32_t strToInt(const QString& text) {
    if (const std::optional<std::int32_t> value = parseInt(text))
        return *value;
    throw EConvertError(u"'%1' is not a valid integer value"_s.arg(text));
}

} // namespace platform

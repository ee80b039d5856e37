// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/NumberText.h"

#include "platform/base/Exception.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

std::optional<int> digitValue(QChar character, int base) {
    const char16_t code = character.unicode();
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
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The double an ASCII number text stands for, or nothing when the whole text is none.
std::optional<double> parseAsciiNumber(const std::string& text, bool* outOfRange = nullptr) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (outOfRange)
        *outOfRange = error == std::errc::result_out_of_range;
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The mark that separates the whole part from the fraction in body, told apart from the
// thousands separator by where the two stand.
QString decimalMarkOf(QStringView body, const QLocale& locale) {
    const QString decimalPoint = locale.decimalPoint();
    const QString separator = locale.groupSeparator();
    if (separator.isEmpty() || separator == decimalPoint)
        return decimalPoint;
    const qsizetype firstMark = body.indexOf(decimalPoint);
    const bool markBeforeSeparator =
        firstMark >= 0 && body.indexOf(separator, firstMark + decimalPoint.size()) >= 0;
    const bool exchanged =
        body.startsWith(separator) || body.count(decimalPoint) > 1 || markBeforeSeparator;
    return exchanged ? separator : decimalPoint;
}

// The digits of body and, at the first decimal mark, a ".": everything else is dropped.
std::string digitsAndPointOf(QStringView body, const QString& mark) {
    std::string number;
    bool seenMark = false;
    for (qsizetype position = 0; position < body.size();) {
        if (body.sliced(position).startsWith(mark)) {
            if (!seenMark)
                number += '.';
            seenMark = true;
            position += mark.size();
            continue;
        }
        const char16_t code = body[position].unicode();
        if (code >= u'0' && code <= u'9')
            number += static_cast<char>(code);
        ++position;
    }
    return number;
}

} // namespace

std::int32_t strToInt(const QString& text) {
    if (const std::optional<std::int32_t> value = parseInt(text))
        return *value;
    throw EConvertError(u"'%1' is not a valid integer value"_s.arg(text));
}

double strToFloat(const QString& text) {
    QString trimmed = text.trimmed();
    // The number reader takes a minus sign but no plus sign.
    if (trimmed.startsWith(u'+') && !trimmed.startsWith(u"+-"))
        trimmed.remove(0, 1);
    const std::optional<double> value = parseAsciiNumber(trimmed.toStdString());
    if (!value || !std::isfinite(*value))
        throw EConvertError(u"'%1' is not a valid floating point value"_s.arg(text));
    return *value;
}

double tolerantStrToFloat(const QString& text, const QLocale& locale) {
    qsizetype start = 0;
    bool negative = false;
    for (; start < text.size(); ++start) {
        const QChar character = text[start];
        if (character == u'-')
            negative = !negative;
        else if (character != u' ' && character != u'(' && character != u'+')
            break;
    }
    const QStringView body = QStringView(text).sliced(start);
    std::string number = digitsAndPointOf(body, decimalMarkOf(body, locale));
    if (number.find_first_of("0123456789") == std::string::npos)
        return 0;
    if (number.front() == '.')
        number.insert(0, 1, '0');
    bool outOfRange = false;
    double value = parseAsciiNumber(number, &outOfRange).value_or(0);
    if (outOfRange) {
        // Too many digits before the point overflow, too many zeros after it underflow.
        const bool huge = number.find_first_of("123456789") < number.find('.');
        value = huge ? std::numeric_limits<double>::max() : 0;
    }
    return negative && value != 0 ? -value : value;
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Readable, stable names for the cases of parameterised suites. Without a name generator
// GoogleTest numbers the cases and CTest shows the parameter's raw bytes (pointers among them),
// so a failing case could not be named the same way twice.
//
//     INSTANTIATE_TEST_SUITE_P(Nasty, RecentFilePaths, testing::ValuesIn(pathCases),
//                              testsupport::caseName);
//     INSTANTIATE_TEST_SUITE_P(BothBackEnds, SetupStorageTest, testing::Values(...),
//                              testsupport::caseNameBy(kindName));

#include <QByteArray>
#include <QString>
#include <concepts>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace testsupport {

// A valid GoogleTest name (ASCII letters, digits, single underscores) for a text. A value's
// punctuation is part of it and is spelled ("-7" gives "minus_7", "a.b" "a_dot_b"), as are
// control characters ("CR", "LF", "x01") and characters outside ASCII ("U4E2D"), Cyrillic
// being transliterated; blanks, quotes and underscores separate words.
std::string testNamePart(QStringView text);

// A case's own name is words: its ASCII punctuation only separates them.
QString wordsOnly(QStringView text);

// Bytes are read as Latin-1 below 0x80 and spelled "xCD" above, one spelling per byte value.
QString describeBytes(const QByteArray& bytes);

namespace detail {

template <typename T>
concept HasName = requires(const T& value) {
    value.name;
};

template <typename T>
concept Printable = requires(const T& value, std::ostream* out) {
    PrintTo(value, out);
}
|| requires(const T& value, std::ostream& out) {
    out << value;
};

template <typename T> struct IsTuple : std::false_type {};
template <typename... Parts> struct IsTuple<std::tuple<Parts...>> : std::true_type {};
template <typename First, typename Second>
struct IsTuple<std::pair<First, Second>> : std::true_type {};

template <typename T> QString describe(const T& value);

template <typename Tuple> QString describeParts(const Tuple& parts) {
    return std::apply(
        [](const auto&... part) {
            QString text;
            ((text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + describe(part)), ...);
            return text;
        },
        parts);
}

template <typename T> QString describe(const T& value) {
    if constexpr (HasName<T>)
        return wordsOnly(describe(value.name));
    else if constexpr (std::is_same_v<T, QByteArray>)
        return describeBytes(value);
    else if constexpr (std::is_convertible_v<const T&, QString>)
        return QString(value);
    else if constexpr (std::is_same_v<T, std::string>)
        return QString::fromStdString(value);
    else if constexpr (std::is_same_v<T, const char*>)
        return QString::fromUtf8(value);
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else if constexpr (IsTuple<T>::value)
        return describeParts(value);
    else if constexpr (Printable<T>)
        return QString::fromStdString(::testing::PrintToString(value));
    else {
        static_assert(Printable<T>, "give the case a `name` field, a PrintTo, or use caseNameBy");
        return QString();
    }
}

} // namespace detail

// Names each case after its parameter: the words of the `name` field of a case structure, or
// else the spelled value: the text or number itself, the parts of a combination, or what the
// parameter's PrintTo prints.
inline constexpr auto caseName = [](const auto& info) {
    return testNamePart(detail::describe(info.param));
};

// Names each case after what `describe` gives for its parameter (a function, a lambda or a
// member pointer; a text, a number or a tuple of them).
template <typename Describe> auto caseNameBy(Describe describe) {
    return [describe](const auto& info) {
        return testNamePart(detail::describe(std::invoke(describe, info.param)));
    };
}

} // namespace testsupport

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Cp1251Codec.h"
#include "platform/base/Exception.h"
#include "support/TestNames.h"
#include "xi/XIStorage.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The read operations, so one table can ask for any of them.
enum class ReadAs { Integer, Float, String, Bool, DateTime };

// Calls the Write method that matches the alternative the variant holds; an alternative not named
// in any branch falls through every branch and writes nothing.
void writeValue(IxiStorage& storage, const QString& key, const xi::StorageValue& value) {
    std::visit(
        [&](const auto& typed) {
            using T = std::decay_t<decltype(typed)>;
            // if constexpr compiles only the branch for the alternative being visited, so each
            // call sees a value of the exact parameter type; the date-time branch passes the day
            // count held in DateTimeValue.
            if constexpr (std::is_same_v<T, std::int32_t>)
                storage.WriteInteger(key, typed);
            else if constexpr (std::is_same_v<T, double>)
                storage.WriteFloat(key, typed);
            else if constexpr (std::is_same_v<T, QString>)
                storage.WriteString(key, typed);
            else if constexpr (std::is_same_v<T, bool>)
                storage.WriteBool(key, typed);
            else if constexpr (std::is_same_v<T, xi::DateTimeValue>)
                storage.WriteDateTime(key, typed.days);
        },
        value);
}

// Reads with a default that no case expects, so a default returned by mistake shows.
xi::StorageValue readValue(IxiStorage& storage, const QString& key, ReadAs readAs) {
    // Each branch wraps the read result back into a StorageValue so it can be compared with the
    // table's expected variant; the date-time result is wrapped in DateTimeValue so it compares as
    // a date-time and not as a plain double.
    switch (readAs) {
    case ReadAs::Integer:
        return storage.ReadInteger(key, 999);
    case ReadAs::Float:
        return storage.ReadFloat(key, 999.0);
    case ReadAs::String:
        return storage.ReadString(key, u"<default>"_s);
    case ReadAs::Bool:
        return storage.ReadBool(key, true);
    case ReadAs::DateTime:
        return xi::DateTimeValue{storage.ReadDateTime(key, 999.0)};
    }
    // Reached only for a ReadAs value outside the enum, and returns a default-constructed variant.
    return {};
}

// Each test starts from its own new, empty storage, so items and handlers never carry over between
// tests.
std::shared_ptr<TxiMemoryStorage> makeStorage() {
    return std::make_shared<TxiMemoryStorage>();
}

// ---- Zero and empty values ---------------------------------------------------------------

struct ZeroCase {
    // Used by the name generator below as the instantiated test's name, so every case needs a
    // distinct name made of letters and digits only.
    const char* name;
    xi::StorageValue written;
    ReadAs readAs;
};

class MemoryStorageZeroValue : public testing::TestWithParam<ZeroCase> {};

// A cleared check box or edit writes false or "", and must load back cleared, not as the
// element's default.
TEST_P(MemoryStorageZeroValue, ReadsBackAsItselfNotAsTheDefault) {
    const auto storage = makeStorage();
    // Every zero case uses the same key; only the written value and the read type change.
    writeValue(*storage, u"k"_s, GetParam().written);
    EXPECT_EQ(readValue(*storage, u"k"_s, GetParam().readAs), GetParam().written);
}

// Each zero value must come back as written rather than as the deliberately odd default readValue
// supplies, which shows that a stored zero, false or empty text counts as present.
INSTANTIATE_TEST_SUITE_P(Values, MemoryStorageZeroValue,
                         testing::Values(ZeroCase{"Integer0", std::int32_t(0), ReadAs::Integer},
                                         ZeroCase{"Float0", 0.0, ReadAs::Float},
                                         ZeroCase{"EmptyText", QString(), ReadAs::String},
                                         ZeroCase{"False", false, ReadAs::Bool},
                                         ZeroCase{"DateTime0", xi::DateTimeValue{0.0},
                                                  ReadAs::DateTime}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a null buffer ReadBinary returns the byte count; a stored empty text counts as 0 bytes
// rather than the 3 default bytes, so empty text is a present value.
TEST(MemoryStorage, WrittenEmptyTextGivesNoBinaryBytes) {
    const auto storage = makeStorage();
    storage->WriteString(u"k"_s, QString());
    const char defaultBytes[] = "xyz";
    EXPECT_EQ(storage->ReadBinary(u"k"_s, nullptr, 0, defaultBytes, 3), 0);
}

// DeleteValue drops the value but leaves the item in Items at its first position, so "a" reads
// back its default while staying first; deleting a key that was never used adds no item.
TEST(MemoryStorage, DeletedValueGivesTheDefaultAndKeepsItsPlace) {
    const auto storage = makeStorage();
    storage->WriteInteger(u"a"_s, 0);
    storage->WriteInteger(u"b"_s, 1);
    storage->DeleteValue(u"a"_s);
    storage->DeleteValue(u"never"_s);

    EXPECT_EQ(storage->ReadInteger(u"a"_s, 5), 5);
    EXPECT_EQ(storage->ReadInteger(u"b"_s, 5), 1);
    // Two items and not three, which shows that deleting "never" created nothing.
    ASSERT_EQ(storage->Items().size(), 2u);
    EXPECT_EQ(storage->Items()[0].Key, u"a"_s);
}

// A key that was never written gives the default passed in, for text and bool alike.
TEST(MemoryStorage, NeverWrittenKeyGivesDefault) {
    const auto storage = makeStorage();
    EXPECT_EQ(storage->ReadString(u"missing"_s, u"d"_s), u"d"_s);
    EXPECT_FALSE(storage->ReadBool(u"missing"_s, false));
}

// ---- Conversions -----------------------------------------------------------------------------

struct ConversionCase {
    const char* name;
    xi::StorageValue written;
    ReadAs readAs;
    xi::StorageValue expected;
};

// Each case writes one typed value and reads it back as another type.
class MemoryStorageConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(MemoryStorageConversion, ReadsStoredValueAsRequestedType) {
    const ConversionCase& conversion = GetParam();
    const auto storage = makeStorage();
    writeValue(*storage, u"k"_s, conversion.written);
    EXPECT_EQ(readValue(*storage, u"k"_s, conversion.readAs), conversion.expected);
}

using DT = xi::DateTimeValue;
using I = std::int32_t;

// The table expects these rules: numbers, number text and date-times round to integers half to
// even (2.5 to 2, 3.5 to 4, -2.5 to -2, 45000.5 to 45000); true reads as -1 and as the text
// "True"; floats print in their shortest form ("0.1", "3", "1e+20"); text reads as bool
// case-insensitively, with "false" and "0" false and other numbers true; date-times convert to and
// from ISO text with milliseconds; text is returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryStorageConversion,
    testing::Values(
        ConversionCase{"TextToInteger", u"12"_s, ReadAs::Integer, I(12)},
        ConversionCase{"SignedTextWithBlanksToInteger", u" -12 "_s, ReadAs::Integer, I(-12)},
        ConversionCase{"NumberTextToIntegerRoundsHalfToEven", u"2.5"_s, ReadAs::Integer, I(2)},
        ConversionCase{"NumberTextToIntegerRoundsHalfUpToEven", u"3.5"_s, ReadAs::Integer, I(4)},
        ConversionCase{"IntegerToText", I(7), ReadAs::String, u"7"_s},
        ConversionCase{"NegativeIntegerToText", I(-2147483647 - 1), ReadAs::String,
                       u"-2147483648"_s},
        ConversionCase{"IntegerToFloat", I(3), ReadAs::Float, 3.0},
        ConversionCase{"IntegerToBool", I(3), ReadAs::Bool, true},
        ConversionCase{"FloatToIntegerRoundsHalfToEven", -2.5, ReadAs::Integer, I(-2)},
        ConversionCase{"FloatToIntegerRoundsToNearest", 2.6, ReadAs::Integer, I(3)},
        ConversionCase{"FloatToShortestText", 0.1, ReadAs::String, u"0.1"_s},
        ConversionCase{"WholeFloatToText", 3.0, ReadAs::String, u"3"_s},
        ConversionCase{"LargeFloatToText", 1e20, ReadAs::String, u"1e+20"_s},
        ConversionCase{"FloatToBool", 0.25, ReadAs::Bool, true},
        ConversionCase{"FloatToDateTime", 45000.5, ReadAs::DateTime, DT{45000.5}},
        ConversionCase{"TrueToText", true, ReadAs::String, u"True"_s},
        ConversionCase{"TrueToInteger", true, ReadAs::Integer, I(-1)},
        ConversionCase{"TrueToFloat", true, ReadAs::Float, -1.0},
        ConversionCase{"UpperCaseTextToBool", u"TRUE"_s, ReadAs::Bool, true},
        ConversionCase{"FalseTextToBool", u"false"_s, ReadAs::Bool, false},
        ConversionCase{"MixedCaseFalseTextToBool", u"fAlSe"_s, ReadAs::Bool, false},
        ConversionCase{"ZeroTextToBool", u"0"_s, ReadAs::Bool, false},
        ConversionCase{"NumberTextToBool", u"2"_s, ReadAs::Bool, true},
        ConversionCase{"ExponentTextToFloat", u"1e3"_s, ReadAs::Float, 1000.0},
        ConversionCase{"NumberTextToDateTime", u"45000.25"_s, ReadAs::DateTime, DT{45000.25}},
        ConversionCase{"IsoTextToDateTime", u"2023-03-15T12:00:00.000"_s, ReadAs::DateTime,
                       DT{45000.5}},
        ConversionCase{"DateTimeToIsoText", DT{45000.5}, ReadAs::String,
                       u"2023-03-15T12:00:00.000"_s},
        ConversionCase{"DateTimeToFloat", DT{45000.5}, ReadAs::Float, 45000.5},
        ConversionCase{"DateTimeToIntegerRoundsHalfToEven", DT{45000.5}, ReadAs::Integer, I(45000)},
        ConversionCase{"TextKeptUnchanged", u"a\r\n#10"_s, ReadAs::String, u"a\r\n#10"_s}),
    testsupport::caseName);

// Holds no expected value, since only the raised error matters.
struct ConversionErrorCase {
    const char* name;
    xi::StorageValue written;
    ReadAs readAs;
};

class MemoryStorageConversionError : public testing::TestWithParam<ConversionErrorCase> {};

// Only EConvertError is caught; any other exception leaves the test body and fails it, and the
// error's message must not be empty.
TEST_P(MemoryStorageConversionError, RaisesConvertErrorNamingTheValue) {
    const auto storage = makeStorage();
    writeValue(*storage, u"k"_s, GetParam().written);
    try {
        readValue(*storage, u"k"_s, GetParam().readAs);
        FAIL() << "no error raised";
    } catch (const platform::EConvertError& error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
}

// The table expects errors for text that is no number or bool, blanks only, a decimal comma, 3e9
// and "2147483648" (both above the 32-bit maximum 2147483647), NaN, and a date-time of 1e9 days,
// past the last day 2958465 that the ISO tests accept.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryStorageConversionError,
    testing::Values(ConversionErrorCase{"LettersToInteger", u"A"_s, ReadAs::Integer},
                    ConversionErrorCase{"LettersToFloat", u"abc"_s, ReadAs::Float},
                    ConversionErrorCase{"LettersToBool", u"yes"_s, ReadAs::Bool},
                    ConversionErrorCase{"LettersToDateTime", u"noon"_s, ReadAs::DateTime},
                    ConversionErrorCase{"BlanksToInteger", u"  "_s, ReadAs::Integer},
                    ConversionErrorCase{"DecimalCommaToFloat", u"1,5"_s, ReadAs::Float},
                    ConversionErrorCase{"FloatBeyond32BitsToInteger", 3e9, ReadAs::Integer},
                    ConversionErrorCase{"NumberTextBeyond32BitsToInteger", u"2147483648"_s,
                                        ReadAs::Integer},
                    ConversionErrorCase{"NaNToInteger", std::numeric_limits<double>::quiet_NaN(),
                                        ReadAs::Integer},
                    ConversionErrorCase{"DateTimeBeyondYear9999ToText", DT{1e9}, ReadAs::String}),
    testsupport::caseName);

// A second write stores the new type in place of the old one, so "abc" now fails as an integer
// although 5 was written first.
TEST(MemoryStorage, LaterWriteReplacesTheType) {
    const auto storage = makeStorage();
    storage->WriteInteger(u"k"_s, 5);
    storage->WriteString(u"k"_s, u"abc"_s);
    EXPECT_EQ(storage->ReadString(u"k"_s, {}), u"abc"_s);
    EXPECT_THROW(storage->ReadInteger(u"k"_s, 0), platform::EConvertError);
}

// ---- Items ---------------------------------------------------------------------------------

QStringList keysOf(const TxiMemoryStorage& storage) {
    // Collects the keys in the order Items holds them.
    QStringList keys;
    for (const TxiMemStorageItem& item : storage.Items())
        keys.append(item.Key);
    return keys;
}

// Keys are compared case-sensitively: "A" and "a" keep separate values and separate items.
TEST(MemoryStorage, KeysDifferingInCaseAreTwoItems) {
    const auto storage = makeStorage();
    storage->WriteInteger(u"A"_s, 1);
    storage->WriteInteger(u"a"_s, 2);
    EXPECT_EQ(storage->ReadInteger(u"A"_s, 0), 1);
    EXPECT_EQ(storage->ReadInteger(u"a"_s, 0), 2);
    EXPECT_EQ(keysOf(*storage), (QStringList{u"A"_s, u"a"_s}));
}

// Reading a missing key adds an item with an empty (monostate) value; the second read finds that
// item, so only one is added and its value stays empty.
TEST(MemoryStorage, ReadingUnknownKeyTwiceAddsOneEmptyItem) {
    const auto storage = makeStorage();
    storage->ReadString(u"new"_s, u"x"_s);
    storage->ReadInteger(u"new"_s, 1);
    ASSERT_EQ(storage->Items().size(), 1u);
    EXPECT_EQ(storage->Items()[0].Key, u"new"_s);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(storage->Items()[0].Value));
}

// Items stay in the order each key was first used, whether by a read or a write; rewriting "b"
// keeps it first.
TEST(MemoryStorage, ItemsKeepOrderOfFirstUse) {
    const auto storage = makeStorage();
    storage->WriteString(u"b"_s, u"1"_s);
    storage->ReadString(u"a"_s, {});
    storage->WriteString(u"c"_s, u"2"_s);
    storage->WriteString(u"b"_s, u"3"_s);
    EXPECT_EQ(keysOf(*storage), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
}

// The factory returns the storage through its interface pointer, and that storage already accepts
// reads and writes.
TEST(MemoryStorage, CreateStorageGivesAnEmptyWorkingStorage) {
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    ASSERT_NE(storage, nullptr);
    storage->WriteString(u"k"_s, u"v"_s);
    EXPECT_EQ(storage->ReadString(u"k"_s, {}), u"v"_s);
}

// ---- Events --------------------------------------------------------------------------------

struct EventLog {
    QStringList entries;

    // Replaces any handlers already set; both capture this, so the log must outlive every read or
    // write that can raise them.
    void attach(TxiMemoryStorage& storage) {
        storage.OnBeforeRead = [this](TxiMemoryStorage&, const QString& key) {
            entries.append(u"read "_s + key);
        };
        storage.OnAfterWrite = [this](TxiMemoryStorage&, const QString& key) {
            entries.append(u"write "_s + key);
        };
    }
};

// Each of the five typed reads and ReadBinary raises the before-read event once, even for a key
// never written, and each of the six writes raises the after-write event once, all in call order.
TEST(MemoryStorageEvents, RaisedBeforeEveryReadAndAfterEveryWrite) {
    const auto storage = makeStorage();
    EventLog log;
    log.attach(*storage);
    for (const ReadAs readAs :
         {ReadAs::Integer, ReadAs::Float, ReadAs::String, ReadAs::Bool, ReadAs::DateTime})
        readValue(*storage, u"r"_s, readAs);
    // A null buffer and no default bytes only count, yet this still raises the read event.
    storage->ReadBinary(u"r"_s, nullptr, 0, nullptr, 0);
    for (const xi::StorageValue& value :
         {xi::StorageValue(I(1)), xi::StorageValue(1.5), xi::StorageValue(u"s"_s),
          xi::StorageValue(true), xi::StorageValue(DT{2.0})})
        writeValue(*storage, u"w"_s, value);
    storage->WriteBinary(u"w"_s, "b", 1);

    QStringList expected;
    // Six entries of each kind: five typed calls plus one binary call.
    for (int i = 0; i < 6; ++i)
        expected.append(u"read r"_s);
    for (int i = 0; i < 6; ++i)
        expected.append(u"write w"_s);
    EXPECT_EQ(log.entries, expected);
}

// The after-write event comes after the value is stored, so a handler reading the key sees the new
// text.
TEST(MemoryStorageEvents, ValueWrittenBeforeAfterWriteIsRaised) {
    const auto storage = makeStorage();
    QString seen;
    storage->OnAfterWrite = [&](TxiMemoryStorage& sender, const QString& key) {
        seen = sender.ReadString(key, {});
    };
    storage->WriteString(u"k"_s, u"new"_s);
    EXPECT_EQ(seen, u"new"_s);
}

// A write made inside the before-read handler supplies the value the read then returns instead of
// the default; that write raises no after-write event, and both calls use the same single item.
TEST(MemoryStorageEvents, HandlerWritingTheKeyBeingReadSuppliesTheValueWithoutWriteEvent) {
    const auto storage = makeStorage();
    int writeEvents = 0;
    storage->OnBeforeRead = [](TxiMemoryStorage& sender, const QString& key) {
        sender.WriteString(key, u"live"_s);
    };
    storage->OnAfterWrite = [&](TxiMemoryStorage&, const QString&) { ++writeEvents; };

    EXPECT_EQ(storage->ReadString(u"k"_s, u"default"_s), u"live"_s);
    EXPECT_EQ(writeEvents, 0);
    ASSERT_EQ(storage->Items().size(), 1u);
}

// A read made inside a handler raises no nested before-read event, so the handler runs once rather
// than recursing.
TEST(MemoryStorageEvents, HandlerReadingTheStorageRaisesNoNestedEvent) {
    const auto storage = makeStorage();
    int readEvents = 0;
    storage->OnBeforeRead = [&](TxiMemoryStorage& sender, const QString&) {
        ++readEvents;
        sender.ReadString(u"other"_s, {});
    };
    storage->ReadString(u"k"_s, {});
    EXPECT_EQ(readEvents, 1);
}

// An exception thrown by a handler reaches the caller of the read; the next read still raises the
// event, so the throw must not leave events switched off.
TEST(MemoryStorageEvents, ThrowingHandlerReachesCallerAndEventsContinueAfterwards) {
    const auto storage = makeStorage();
    int calls = 0;
    storage->OnBeforeRead = [&](TxiMemoryStorage&, const QString&) {
        if (++calls == 1)
            throw platform::Exception(u"handler failed"_s);
    };
    EXPECT_THROW(storage->ReadString(u"k"_s, {}), platform::Exception);
    storage->ReadString(u"k"_s, {});
    EXPECT_EQ(calls, 2);
}

// Clearing OnAfterWrite from inside its own handler must work during the call; the second write
// then raises nothing.
TEST(MemoryStorageEvents, HandlerMayReplaceItsOwnEvent) {
    const auto storage = makeStorage();
    int calls = 0;
    storage->OnAfterWrite = [&](TxiMemoryStorage& sender, const QString&) {
        ++calls;
        sender.OnAfterWrite = nullptr;
    };
    storage->WriteInteger(u"k"_s, 1);
    storage->WriteInteger(u"k"_s, 2);
    EXPECT_EQ(calls, 1);
}

// ---- Binary values -------------------------------------------------------------------------

QByteArray allByteValues() {
    // The 256 byte values from 0 to 255 in ascending order.
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// Binary values are kept as Windows-1251 text, so all 256 byte values must survive the round trip,
// and reading the same key as text gives their decoded form.
TEST(MemoryStorageBinary, AllByteValuesRoundTripAsWindows1251Text) {
    const auto storage = makeStorage();
    const QByteArray bytes = allByteValues();
    storage->WriteBinary(u"k"_s, bytes.constData(), static_cast<std::int32_t>(bytes.size()));

    // 300 bytes leaves room for the whole 256-byte value, so the returned count is the stored size
    // and not the buffer size.
    QByteArray read(300, '\0');
    EXPECT_EQ(storage->ReadBinary(u"k"_s, read.data(), 300, nullptr, 0), 256);
    EXPECT_EQ(read.left(256), bytes);
    EXPECT_EQ(storage->ReadString(u"k"_s, {}), platform::cp1251::decode(bytes));
}

struct BinaryReadCase {
    const char* name;
    const char* stored; // nullptr: nothing stored
    bool withBuffer;
    // Passed even when withBuffer is false, which checks that a null buffer only counts whatever
    // size is given.
    std::int32_t bufferSize;
    const char* defaultBytes;
    std::int32_t defaultSize;
    std::int32_t expectedResult;
    const char* expectedBuffer; // the first bytes of the buffer afterwards
};

class MemoryStorageBinaryRead : public testing::TestWithParam<BinaryReadCase> {};

TEST_P(MemoryStorageBinaryRead, CopiesOrCounts) {
    const BinaryReadCase& read = GetParam();
    const auto storage = makeStorage();
    if (read.stored)
        storage->WriteBinary(u"k"_s, read.stored,
                             static_cast<std::int32_t>(std::strlen(read.stored)));
    // Filled with dots so that any byte ReadBinary leaves untouched stays visible in
    // expectedBuffer.
    QByteArray buffer(16, '.');
    EXPECT_EQ(storage->ReadBinary(u"k"_s, read.withBuffer ? buffer.data() : nullptr,
                                  read.bufferSize, read.defaultBytes, read.defaultSize),
              read.expectedResult);
    // On failure the whole buffer is printed; QByteArray keeps its data null-terminated.
    EXPECT_TRUE(buffer.startsWith(read.expectedBuffer)) << buffer.constData();
}

// The table expects ReadBinary to return the stored size with a null buffer, to copy and return at
// most bufferSize bytes (for example "0123456789" into 4 gives 4 and "0123"), to copy nothing for
// zero or negative sizes, to copy and count the default bytes for a missing key, and to return 0
// when the default is null or its size is negative.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryStorageBinaryRead,
    testing::Values(
        BinaryReadCase{"NoBufferCountsStored", "0123456789", false, 4, nullptr, 0, 10,
                       "................"},
        BinaryReadCase{"SmallBufferTakesWhatFits", "0123456789", true, 4, nullptr, 0, 4,
                       "0123............"},
        BinaryReadCase{"LargeBufferTakesAll", "0123456789", true, 16, nullptr, 0, 10,
                       "0123456789......"},
        BinaryReadCase{"ZeroSizeBufferTakesNothing", "0123", true, 0, nullptr, 0, 0, "...."},
        BinaryReadCase{"NegativeSizeBufferTakesNothing", "0123", true, -5, nullptr, 0, 0, "...."},
        BinaryReadCase{"MissingGivesDefaultBytes", nullptr, true, 16, "dflt", 4, 4, "dflt...."},
        BinaryReadCase{"MissingCountsDefaultBytes", nullptr, false, 0, "dflt", 4, 4, "...."},
        BinaryReadCase{"MissingWithoutDefaultGivesNothing", nullptr, true, 16, nullptr, 7, 0,
                       "...."},
        BinaryReadCase{"NegativeDefaultSizeGivesNothing", nullptr, true, 16, "dflt", -1, 0,
                       "...."}),
    testsupport::caseName);

// A value not written as binary reads as the bytes of its text, so 42 gives the two bytes "42".
TEST(MemoryStorageBinary, NonBinaryValueReadsAsBytesOfItsText) {
    const auto storage = makeStorage();
    storage->WriteInteger(u"k"_s, 42);
    char buffer[8] = {};
    ASSERT_EQ(storage->ReadBinary(u"k"_s, buffer, 8, nullptr, 0), 2);
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("42"));
}

// U+2603 has no Windows-1251 byte, so even a count-only binary read raises EEncodingError instead
// of returning a size.
TEST(MemoryStorageBinary, TextOutsideTheCodePageRaisesEncodingError) {
    const auto storage = makeStorage();
    storage->WriteString(u"k"_s, u"snow \u2603"_s);
    EXPECT_THROW(storage->ReadBinary(u"k"_s, nullptr, 0, nullptr, 0), platform::EEncodingError);
}

// ---- Date-time text ------------------------------------------------------------------------

struct IsoCase {
    // Days counted from day 0, with the time of day as the fraction.
    TDateTime value;
    const char* text;
};

TEST(DateTimeIsoText, ConvertsBothWays) {
    // Day 0 is 1899-12-30; for -1.25 the fraction adds 06:00 to day -1 instead of counting back
    // from midnight; one millisecond is 1/86400000 of a day; the range runs from -693593
    // (0001-01-01) to the last millisecond of 9999-12-31.
    const IsoCase cases[] = {
        {45000.5, "2023-03-15T12:00:00.000"},
        {0.0, "1899-12-30T00:00:00.000"},
        {-1.25, "1899-12-29T06:00:00.000"},
        {36526.0 + 1.0 / 86400000.0, "2000-01-01T00:00:00.001"},
        {-693593.0, "0001-01-01T00:00:00.000"},
        {2958465.0 + 86399999.0 / 86400000.0, "9999-12-31T23:59:59.999"},
    };
    for (const IsoCase& isoCase : cases) {
        SCOPED_TRACE(isoCase.text);
        EXPECT_EQ(xi::dateTimeToIsoText(isoCase.value), QString::fromLatin1(isoCase.text));
        const std::optional<TDateTime> parsed =
            xi::dateTimeFromIsoText(QString::fromLatin1(isoCase.text));
        ASSERT_TRUE(parsed.has_value());
        // Allows a few units of rounding, since millisecond fractions parse back as a sum that
        // need not equal the literal exactly.
        EXPECT_DOUBLE_EQ(*parsed, isoCase.value);
    }
}

TEST(DateTimeIsoText, RoundsToTheMillisecondAcrossMidnight) {
    // Text rounds to the nearest millisecond: 1e-10 of a day is far under half a millisecond, so
    // 45000 - 1e-10 stays at midnight of day 45000 and 45000.9999999999 rolls over into the next
    // day.
    EXPECT_EQ(xi::dateTimeToIsoText(45000.0 - 1e-10), u"2023-03-15T00:00:00.000"_s);
    EXPECT_EQ(xi::dateTimeToIsoText(45000.9999999999), u"2023-03-16T00:00:00.000"_s);
}

TEST(DateTimeIsoText, ShorterFormsParse) {
    // A date alone gives midnight, and seconds may be left out: 18:00 is 0.75 of a day, so day
    // 45000 plus 0.75 gives 45000.75.
    EXPECT_EQ(xi::dateTimeFromIsoText(u"2023-03-15"), 45000.0);
    EXPECT_EQ(xi::dateTimeFromIsoText(u"2023-03-15T18:00"), 45000.75);
    EXPECT_EQ(xi::dateTimeFromIsoText(u"2023-03-15T18:00:00"), 45000.75);
}

TEST(DateTimeIsoText, RefusesWhatIsNoDateTime) {
    // Refused are empty text, words, a day the month lacks, a one-digit month, trailing
    // characters, hour 25, a zone suffix and a five-digit year.
    for (const QStringView text : {u"", u"noon", u"2023-02-30", u"2023-3-15", u"2023-03-15x",
                                   u"2023-03-15T25:00", u"2023-03-15T12:00:00Z", u"10000-01-01"}) {
        SCOPED_TRACE(text.toString().toStdString());
        EXPECT_FALSE(xi::dateTimeFromIsoText(text).has_value());
    }
    // Formatting throws for NaN, infinity and the days just outside the range: -693594 is the day
    // before 0001-01-01 and 2958466 is the day after 9999-12-31.
    for (const double value : {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -693594.0, 2958466.0}) {
        SCOPED_TRACE(value);
        EXPECT_THROW(xi::dateTimeToIsoText(value), platform::EConvertError);
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIStorage.h"

#include "platform/base/Cp1251Codec.h"
#include "platform/base/DayCount.h"
#include "platform/base/Exception.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryStore.h"
#include "platform/settings/SettingsFile.h"
#include "xi/XILog.h"

#include <QDate>
#include <QDir>
#include <QScopeGuard>
#include <QStringList>
#include <QTime>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Merges the lambdas into one visitor, so std::visit calls the operator() whose parameter matches
// the alternative the variant holds.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Spelled out for compilers without argument deduction for aggregates (clang before 17).
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// ---- Numbers as text ----------------------------------------------------------------------

QString floatToText(double value) {
    // Gives the shortest text that reads back as the same double, for example 0.1 as "0.1" rather
    // than 17 digits, with an exponent for very large or small numbers such as 1e+20.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Surrounding whitespace is ignored; a fraction, other characters or a number outside 32 bits
// fail. For example, " 42 " gives 42, while "4.5" and "3000000000" give nullopt.
std::optional<std::int32_t> parseInteger(QStringView text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<std::int32_t>(value) : std::nullopt;
}

// Reads in the C locale, so only a point separates the fraction: "2.5" gives 2.5 and "2,5" gives
// nullopt.
std::optional<double> parseFloat(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A stored text that the read asked for cannot parse gives the read's default, as a missing
// value does; the developer still learns of it.
template <typename T>
T valueOrDefault(const std::optional<T>& parsed, T defaultValue, const QString& filePath,
                 const QString& place, const QString& key, const QString& text) {
    // Only an unparsable text warns; callers have already returned the default for a missing
    // value.
    if (!parsed)
        qCWarning(xi::XiLog).noquote()
            << u"\"%1\" of \"%2\" in %3 cannot be read as asked (\"%4\"); the default is read"_s
                   .arg(key, place, filePath, text);
    return parsed.value_or(defaultValue);
}

// ---- Date-time ----------------------------------------------------------------------------

[[noreturn]] void raiseInvalidDateTime(TDateTime value) {
    // The rejected day count appears in its shortest text form.
    throw platform::EConvertError(u"%1 is not a valid date-time"_s.arg(floatToText(value)));
}

// Each format must match the whole text, so "12:30" passes only the last one and gives
// 12:30:00.000. No match gives a null QTime, which callers test with isValid.
QTime timeFromText(QStringView text) {
    for (const QString& format : {u"HH:mm:ss.zzz"_s, u"HH:mm:ss"_s, u"HH:mm"_s}) {
        const QTime time = QTime::fromString(text.toString(), format);
        if (time.isValid())
            return time;
    }
    return {};
}

// ---- Memory storage values ----------------------------------------------------------------

QString describe(const xi::StorageValue& value) {
    // Used only in conversion error messages, naming both the kind and the value held.
    return std::visit(
        Overloaded{
            [](std::monostate) { return u"an empty value"_s; },
            [](std::int32_t number) { return u"the integer %1"_s.arg(number); },
            [](double number) { return u"the float %1"_s.arg(floatToText(number)); },
            [](const QString& text) { return u"the text \"%1\""_s.arg(text); },
            [](bool flag) { return flag ? u"the boolean True"_s : u"the boolean False"_s; },
            [](xi::DateTimeValue dateTime) {
                return u"the date-time %1"_s.arg(floatToText(dateTime.days));
            },
        },
        value);
}

// For example, the text "abc" read as a float raises "Cannot convert the text "abc" to a float".
[[noreturn]] void raiseCannotConvert(const xi::StorageValue& value, const QString& target) {
    throw platform::EConvertError(u"Cannot convert %1 to %2"_s.arg(describe(value), target));
}

// Booleans as numbers are -1 and 0, as in the variants the storage was designed on.
constexpr std::int32_t trueAsInteger = -1;

// Rounds half to even, so 2.5 gives 2 and 3.5 gives 4. The range test is negated as a whole so
// that NaN, which fails every comparison, also raises. So does 3e9, which is above the 32-bit
// maximum.
std::int32_t roundToInteger(double number, const xi::StorageValue& value) {
    // nearbyint rounds half to even in the default rounding mode.
    const double rounded = std::nearbyint(number);
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max()))
        raiseCannotConvert(value, u"an integer"_s);
    return static_cast<std::int32_t>(rounded);
}

// Empty gives 0, true gives -1.0 and a date-time gives its day count. A text must parse as a float
// or the conversion raises.
double toFloat(const xi::StorageValue& value) {
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](std::int32_t number) { return double(number); },
                          [](double number) { return number; },
                          [&](const QString& text) {
                              const std::optional<double> number = parseFloat(text);
                              if (!number)
                                  raiseCannotConvert(value, u"a float"_s);
                              return *number;
                          },
                          [](bool flag) { return flag ? double(trueAsInteger) : 0.0; },
                          [](xi::DateTimeValue dateTime) { return dateTime.days; },
                      },
                      value);
}

// Integers and booleans pass without rounding. A text is tried as an integer first and then as a
// float rounded half to even, so "2.5" gives 2 and " 7 " gives 7. Every other kind goes through
// toFloat and the same rounding, which raises outside 32 bits.
std::int32_t toInteger(const xi::StorageValue& value) {
    if (const std::int32_t* number = std::get_if<std::int32_t>(&value))
        return *number;
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? trueAsInteger : 0;
    if (const QString* text = std::get_if<QString>(&value)) {
        if (const std::optional<std::int32_t> number = parseInteger(*text))
            return *number;
        const std::optional<double> number = parseFloat(*text);
        if (!number)
            raiseCannotConvert(value, u"an integer"_s);
        return roundToInteger(*number, value);
    }
    return roundToInteger(toFloat(value), value);
}

// Non-text values become their day count through toFloat. A text is tried as a number first, so
// "45000.5" is a day count, and only then as ISO text of the form yyyy-MM-ddTHH:mm[:ss[.zzz]].
TDateTime toDateTime(const xi::StorageValue& value) {
    const QString* text = std::get_if<QString>(&value);
    if (!text)
        return toFloat(value);
    if (const std::optional<double> number = parseFloat(*text))
        return *number;
    if (const std::optional<TDateTime> dateTime = xi::dateTimeFromIsoText(*text))
        return *dateTime;
    raiseCannotConvert(value, u"a date-time"_s);
}

// Booleans read as "True" and "False", and date-times as ISO text with milliseconds. An empty
// value gives an empty text, although ValueForRead never passes one here.
QString toText(const xi::StorageValue& value) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return QString(); },
            [](std::int32_t number) { return QString::number(number); },
            [](double number) { return floatToText(number); },
            [](const QString& text) { return text; },
            [](bool flag) { return flag ? u"True"_s : u"False"_s; },
            [](xi::DateTimeValue dateTime) { return xi::dateTimeToIsoText(dateTime.days); },
        },
        value);
}

// Non-text values are true when nonzero, so a stored true, which is -1 as a number, reads back as
// true. Text accepts "true" or "false" in any case around whitespace, then any number: "0.0" is
// false and "-1" is true. Anything else, such as "yes", raises.
bool toBool(const xi::StorageValue& value) {
    const QString* text = std::get_if<QString>(&value);
    if (!text)
        return toFloat(value) != 0.0;
    const QStringView trimmed = QStringView(*text).trimmed();
    if (trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = parseFloat(trimmed);
    if (!number)
        raiseCannotConvert(value, u"a boolean"_s);
    return *number != 0.0;
}

} // namespace

// ---- xi helpers -----------------------------------------------------------------------------

namespace xi {

// A null buffer or a size below 1 gives an empty view. The view points into the caller's memory
// and copies nothing.
QByteArrayView bytesAt(const void* buffer, std::int32_t size) {
    if (!buffer || size < 1)
        return {};
    return QByteArrayView(static_cast<const char*>(buffer), size);
}

// Without a buffer, returns how many bytes there are so the caller can size one. Otherwise it
// copies and returns min(bufferSize, available), with a negative size counting as 0. For example,
// 10 bytes into a 4-byte buffer copies and returns 4, and a null buffer returns 10.
std::int32_t copyOrCount(QByteArrayView bytes, void* buffer, std::int32_t bufferSize) {
    const auto available = static_cast<std::int32_t>(
        std::min<qsizetype>(bytes.size(), std::numeric_limits<std::int32_t>::max()));
    if (!buffer)
        return available;
    const std::int32_t count = std::clamp(bufferSize, 0, available);
    if (count > 0)
        std::memcpy(buffer, bytes.data(), static_cast<std::size_t>(count));
    return count;
}

// A day count that platform::dateAndTimeOfDays cannot turn into a date and time raises
// EConvertError instead of producing text.
QString dateTimeToIsoText(TDateTime value) {
    const std::optional<platform::DateAndTime> moment = platform::dateAndTimeOfDays(value);
    if (!moment)
        raiseInvalidDateTime(value);
    return moment->date.toString(u"yyyy-MM-dd"_s) + u'T' + moment->time.toString(u"HH:mm:ss.zzz"_s);
}

// Splits at the first 'T'; without one, the time is midnight. A 'T' with nothing after it fails,
// and so does a date outside exact yyyy-MM-dd. A date whose day count cannot be turned back into a
// date and time is refused as well, so every result can be written again by dateTimeToIsoText.
std::optional<TDateTime> dateTimeFromIsoText(QStringView text) {
    const qsizetype timeStart = text.indexOf(u'T');
    const QStringView datePart = timeStart < 0 ? text : text.first(timeStart);
    const QDate date = QDate::fromString(datePart.toString(), u"yyyy-MM-dd"_s);
    const QTime time = timeStart < 0 ? QTime(0, 0) : timeFromText(text.sliced(timeStart + 1));
    if (!date.isValid() || !time.isValid() || !platform::dateAndTimeOfDays(platform::daysOf(date)))
        return std::nullopt;
    return platform::daysOf(date, time);
}

} // namespace xi

// ---- Line-break escaping --------------------------------------------------------------------

QString EscapeLineBreaks(const QString& text) {
    // LF becomes "#10" and CR becomes "#13", so a CRLF pair is stored as "#13#10".
    return QString(text).replace(u'\n', u"#10"_s).replace(u'\r', u"#13"_s);
}

// Reverses EscapeLineBreaks; any "#10" or "#13" in the text, escaped or not, comes back as a line
// break.
QString UnescapeLineBreaks(const QString& text) {
    return QString(text).replace(u"#10"_s, u"\n"_s).replace(u"#13"_s, u"\r"_s);
}

// ---- TxiMemoryStorage -----------------------------------------------------------------------

IxiStoragePtr TxiMemoryStorage::CreateStorage() {
    // A new, empty storage with no event handlers, shared by its callers.
    return std::make_shared<TxiMemoryStorage>();
}

// FIndex maps each key to its position in FItems. A new key is indexed at the size before the
// append, which is exactly the position it lands at. The shown code only appends and never removes
// items, so recorded positions stay valid.
TxiMemStorageItem& TxiMemoryStorage::FindOrAddItem(const QString& key) {
    const auto position = FIndex.constFind(key);
    if (position != FIndex.cend())
        return FItems[*position];
    FIndex.insert(key, FItems.size());
    return FItems.emplace_back(TxiMemStorageItem{{}, key});
}

// Keeps the item and its index entry and only empties the value, so later reads give their
// default. An unknown key is neither added nor reported.
void TxiMemoryStorage::DeleteValue(const QString& key) {
    if (const auto position = FIndex.constFind(key); position != FIndex.cend())
        FItems[*position].Value = std::monostate();
}

// While a handler runs, FInEvent suppresses every other event, so a handler that reads or writes
// this storage does not re-enter itself. The scope guard clears the flag even when the handler
// throws. An empty event does nothing.
void TxiMemoryStorage::RaiseEvent(const TxiStorageEvent& event, const QString& key) {
    if (FInEvent || !event)
        return;
    // A copy, so a handler may replace the event it is called from.
    const TxiStorageEvent handler = event;
    FInEvent = true;
    const auto clearInEvent = qScopeGuard([this] { FInEvent = false; });
    handler(*this, key);
}

// The event fires before the lookup, so a value written by the handler is already there to read;
// that write raises no OnAfterWrite. An unknown key gets an empty item, and an empty value returns
// nullptr, which callers turn into their default.
const xi::StorageValue* TxiMemoryStorage::ValueForRead(const QString& key) {
    RaiseEvent(OnBeforeRead, key);
    const TxiMemStorageItem& item = FindOrAddItem(key);
    return std::holds_alternative<std::monostate>(item.Value) ? nullptr : &item.Value;
}

// The value is stored before OnAfterWrite fires, so the handler already sees it.
void TxiMemoryStorage::Write(const QString& key, xi::StorageValue value) {
    FindOrAddItem(key).Value = std::move(value);
    RaiseEvent(OnAfterWrite, key);
}

std::int32_t TxiMemoryStorage::ReadInteger(const QString& key, std::int32_t defaultValue) {
    const xi::StorageValue* value = ValueForRead(key);
    return value ? toInteger(*value) : defaultValue;
}

void TxiMemoryStorage::WriteInteger(const QString& key, std::int32_t value) {
    Write(key, value);
}

double TxiMemoryStorage::ReadFloat(const QString& key, double defaultValue) {
    const xi::StorageValue* value = ValueForRead(key);
    return value ? toFloat(*value) : defaultValue;
}

void TxiMemoryStorage::WriteFloat(const QString& key, double value) {
    Write(key, value);
}

QString TxiMemoryStorage::ReadString(const QString& key, const QString& defaultValue) {
    const xi::StorageValue* value = ValueForRead(key);
    return value ? toText(*value) : defaultValue;
}

void TxiMemoryStorage::WriteString(const QString& key, const QString& value) {
    Write(key, value);
}

bool TxiMemoryStorage::ReadBool(const QString& key, bool defaultValue) {
    const xi::StorageValue* value = ValueForRead(key);
    return value ? toBool(*value) : defaultValue;
}

void TxiMemoryStorage::WriteBool(const QString& key, bool value) {
    Write(key, value);
}

TDateTime TxiMemoryStorage::ReadDateTime(const QString& key, TDateTime defaultValue) {
    const xi::StorageValue* value = ValueForRead(key);
    return value ? toDateTime(*value) : defaultValue;
}

// Wrapped as a date-time instead of a plain double, so ReadString gives ISO text rather than a
// number.
void TxiMemoryStorage::WriteDateTime(const QString& key, TDateTime value) {
    Write(key, xi::DateTimeValue{value});
}

// Any stored kind is read through its text form and encoded as CP1251; for example, a stored
// integer 12 gives the two bytes of "12". A missing value uses the default bytes instead. A null
// buffer only asks for the size.
std::int32_t TxiMemoryStorage::ReadBinary(const QString& key, void* buffer, std::int32_t bufferSize,
                                          const void* defaultBuffer, std::int32_t defaultSize) {
    const xi::StorageValue* value = ValueForRead(key);
    const QByteArray bytes = value ? platform::cp1251::encode(toText(*value))
                                   : xi::bytesAt(defaultBuffer, defaultSize).toByteArray();
    return xi::copyOrCount(bytes, buffer, bufferSize);
}

// The bytes are kept as CP1251-decoded text, so ReadString and the other typed reads see that
// text.
void TxiMemoryStorage::WriteBinary(const QString& key, const void* buffer, std::int32_t size) {
    Write(key, platform::cp1251::decode(xi::bytesAt(buffer, size)));
}

// ---- Setup storage back ends ----------------------------------------------------------------

namespace xi {

// The file behind a setup storage, with the typed operations of its value forms.
class SetupBackEnd {
public:
    virtual ~SetupBackEnd() = default;

    virtual QString ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) = 0;
    virtual void WriteString(const QString& section, const QString& key, const QString& value) = 0;
    virtual std::int32_t ReadInteger(const QString& section, const QString& key,
                                     std::int32_t defaultValue) = 0;
    virtual void WriteInteger(const QString& section, const QString& key, std::int32_t value) = 0;
    virtual double ReadFloat(const QString& section, const QString& key, double defaultValue) = 0;
    virtual void WriteFloat(const QString& section, const QString& key, double value) = 0;
    virtual TDateTime ReadDateTime(const QString& section, const QString& key,
                                   TDateTime defaultValue) = 0;
    virtual void WriteDateTime(const QString& section, const QString& key, TDateTime value) = 0;
    // Each back end hands the change to its store's updateTogether.
    virtual void UpdateTogether(const std::function<void()>& change) = 0;
};

namespace {

// The first part of every key path that keyPath builds.
constexpr QStringView registryRoot = u"HKEY_CURRENT_USER";

// Floats and date-times are 8-byte binary values holding the double, little-endian as
// the registry they stand in for keeps them.
QByteArray doubleBytes(double value) {
    // The double's bit pattern in little-endian order; for example, 1.0 gives 00 00 00 00 00 00 F0
    // 3F.
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(value));
    return QByteArray(reinterpret_cast<const char*>(&bits), sizeof bits);
}

// Any length other than 8 gives nullopt. memcpy reads the bytes without depending on the array's
// alignment.
std::optional<double> doubleFromBytes(const QByteArray& bytes) {
    quint64 bits = 0;
    if (bytes.size() != sizeof bits)
        return std::nullopt;
    std::memcpy(&bits, bytes.constData(), sizeof bits);
    return std::bit_cast<double>(qFromLittleEndian(bits));
}

class RegistryBackEnd final : public SetupBackEnd {
public:
    // Every key lives in the store file at the default path; path_ is the key below
    // HKEY_CURRENT_USER that sections hang from.
    explicit RegistryBackEnd(const QString& path)
        : store_(platform::RegistryStore::defaultFilePath()), path_(path) {}

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) override {
        // Only a string value is accepted; any other kind raises EFileError rather than being
        // converted.
        const std::optional<platform::RegistryValue> value = read(section, key);
        if (!value)
            return defaultValue;
        if (const QString* text = std::get_if<QString>(&*value))
            return *text;
        raiseWrongKind(section, key, *value, u"a string value"_s);
    }

    void WriteString(const QString& section, const QString& key, const QString& value) override {
        store_.writeValue(keyPath(section), key, value);
    }

    std::int32_t ReadInteger(const QString& section, const QString& key,
                             std::int32_t defaultValue) override {
        // A string value is parsed as decimal, and an unreadable one gives the default with a
        // warning. A dword is taken as signed, so 0xFFFFFFFF reads as -1. Any other kind raises.
        const std::optional<platform::RegistryValue> value = read(section, key);
        if (!value)
            return defaultValue;
        if (const QString* text = std::get_if<QString>(&*value))
            return valueOrDefault(parseInteger(*text), defaultValue, store_.filePath(),
                                  keyPath(section), key, *text);
        if (const std::uint32_t* number = std::get_if<std::uint32_t>(&*value))
            return static_cast<std::int32_t>(*number);
        raiseWrongKind(section, key, *value, u"a dword or string value"_s);
    }

    // Over an existing string value the number is written as decimal text, so a value
    // that a user or another program keeps as text stays text.
    void WriteInteger(const QString& section, const QString& key, std::int32_t value) override {
        // The callback sees the current value, or nullopt when there is none. Absent or non-string
        // values become a dword, so -1 is stored as 0xFFFFFFFF, which ReadInteger turns back into
        // -1.
        store_.updateValue(keyPath(section), key,
                           [value](const std::optional<platform::RegistryValue>& current)
                               -> platform::RegistryValue {
                               if (current && std::holds_alternative<QString>(*current))
                                   return QString::number(value);
                               return static_cast<std::uint32_t>(value);
                           });
    }

    double ReadFloat(const QString& section, const QString& key, double defaultValue) override {
        // Floats and date-times share the 8-byte form, so either can be read as the other.
        return readDouble(section, key, defaultValue);
    }

    void WriteFloat(const QString& section, const QString& key, double value) override {
        store_.writeValue(keyPath(section), key, doubleBytes(value));
    }

    TDateTime ReadDateTime(const QString& section, const QString& key,
                           TDateTime defaultValue) override {
        return readDouble(section, key, defaultValue);
    }

    void WriteDateTime(const QString& section, const QString& key, TDateTime value) override {
        store_.writeValue(keyPath(section), key, doubleBytes(value));
    }

    void UpdateTogether(const std::function<void()>& change) override {
        store_.updateTogether(change);
    }

private:
    // HKEY_CURRENT_USER\<Path>\<Section>, without doubled backslashes where a part is
    // empty or already ends in one.
    QString keyPath(const QString& section) const {
        // Only leading and trailing backslashes are stripped, and empty parts are dropped. For
        // example, path "\Software\App\" with section "Opts" gives
        // HKEY_CURRENT_USER\Software\App\Opts, and an empty section gives
        // HKEY_CURRENT_USER\Software\App.
        QStringList parts{registryRoot.toString()};
        for (const QString& part : {path_, section}) {
            QStringView trimmed = part;
            while (trimmed.startsWith(u'\\'))
                trimmed = trimmed.sliced(1);
            while (trimmed.endsWith(u'\\'))
                trimmed.chop(1);
            if (!trimmed.isEmpty())
                parts.append(trimmed.toString());
        }
        return parts.join(u'\\');
    }

    std::optional<platform::RegistryValue> read(const QString& section, const QString& key) const {
        return store_.readValue(keyPath(section), key);
    }

    // Absent gives the default. A binary value of exactly 8 bytes is decoded; any other length or
    // kind raises.
    double readDouble(const QString& section, const QString& key, double defaultValue) const {
        const std::optional<platform::RegistryValue> value = read(section, key);
        if (!value)
            return defaultValue;
        if (const QByteArray* bytes = std::get_if<QByteArray>(&*value)) {
            if (const std::optional<double> number = doubleFromBytes(*bytes))
                return *number;
        }
        raiseWrongKind(section, key, *value, u"a binary value of 8 bytes"_s);
    }

    [[noreturn]] void raiseWrongKind(const QString& section, const QString& key,
                                     const platform::RegistryValue& value,
                                     const QString& expected) const {
        // The message names the key, its full path, the store file, the kind found and the kind
        // expected.
        throw platform::EFileError(
            u"Cannot read \"%1\" of key \"%2\" in \"%3\": it is a %4 value, not %5"_s.arg(
                key, keyPath(section), store_.filePath(), platform::registryValueKindName(value),
                expected));
    }

    platform::RegistryStore store_;
    QString path_;
};

class IniBackEnd final : public SetupBackEnd {
public:
    explicit IniBackEnd(QString filePath) : file_(std::move(filePath)) {}

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) override {
        // Returns the raw text without any parsing.
        return file_.readValue(section, key).value_or(defaultValue);
    }

    void WriteString(const QString& section, const QString& key, const QString& value) override {
        file_.writeValue(section, key, value);
    }

    std::int32_t ReadInteger(const QString& section, const QString& key,
                             std::int32_t defaultValue) override {
        // A text such as "12abc" reads as the default, with a warning.
        return readParsed(section, key, defaultValue, parseInteger);
    }

    void WriteInteger(const QString& section, const QString& key, std::int32_t value) override {
        file_.writeValue(section, key, QString::number(value));
    }

    double ReadFloat(const QString& section, const QString& key, double defaultValue) override {
        return readParsed(section, key, defaultValue, parseFloat);
    }

    void WriteFloat(const QString& section, const QString& key, double value) override {
        // Written in shortest round-trip form, so ReadFloat gets back the same double.
        file_.writeValue(section, key, floatToText(value));
    }

    TDateTime ReadDateTime(const QString& section, const QString& key,
                           TDateTime defaultValue) override {
        // Only ISO text is accepted here; a plain day count reads as the default with a warning.
        return readParsed(section, key, defaultValue, dateTimeFromIsoText);
    }

    void WriteDateTime(const QString& section, const QString& key, TDateTime value) override {
        // An invalid day count raises in dateTimeToIsoText before anything is written.
        file_.writeValue(section, key, dateTimeToIsoText(value));
    }

    void UpdateTogether(const std::function<void()>& change) override {
        file_.updateTogether(change);
    }

private:
    // A value that does not parse reads as the default, as a missing one does.
    template <typename T, typename Parse>
    T readParsed(const QString& section, const QString& key, T defaultValue, Parse parse) const {
        // A missing key returns the default silently; a present but unparsable text warns through
        // valueOrDefault.
        const std::optional<QString> text = file_.readValue(section, key);
        if (!text)
            return defaultValue;
        return valueOrDefault(parse(*text), defaultValue, file_.filePath(), section, key, *text);
    }

    platform::IniFile file_;
};

// An INI file named without a folder lives with the user's other settings.
QString iniFilePath(const QString& path) {
    // A relative path, even one with folders, is resolved below the user config folder;
    // QDir::filePath returns an absolute path unchanged.
    return QDir(platform::userConfigFolder()).filePath(path);
}

} // namespace
} // namespace xi

// ---- TxiSetupStorage ------------------------------------------------------------------------

IxiStoragePtr TxiSetupStorage::CreateStorage(TxiStorageKind Kind, const QString& Path,
                                             const QString& Section) {
    // The kind chooses how values are kept. Any value outside the two kinds throws before a
    // storage is made.
    std::unique_ptr<xi::SetupBackEnd> backEnd;
    switch (Kind) {
    case TxiStorageKind::skIniFile:
        backEnd = std::make_unique<xi::IniBackEnd>(xi::iniFilePath(Path));
        break;
    case TxiStorageKind::skRegistry:
        backEnd = std::make_unique<xi::RegistryBackEnd>(Path);
        break;
    default:
        throw platform::Exception(u"Unknown storage kind %1"_s.arg(static_cast<int>(Kind)));
    }
    // Section is fixed for the lifetime of the storage and passed on every back-end call.
    return std::shared_ptr<TxiSetupStorage>(new TxiSetupStorage(std::move(backEnd), Section));
}

TxiSetupStorage::TxiSetupStorage(std::unique_ptr<xi::SetupBackEnd> backEnd, QString section)
    : Section(std::move(section)), FBackEnd(std::move(backEnd)) {}

// Defined here, where SetupBackEnd is complete, as destroying the unique_ptr requires.
TxiSetupStorage::~TxiSetupStorage() = default;

std::int32_t TxiSetupStorage::ReadInteger(const QString& key, std::int32_t defaultValue) {
    return FBackEnd->ReadInteger(Section, key, defaultValue);
}

void TxiSetupStorage::WriteInteger(const QString& key, std::int32_t value) {
    FBackEnd->WriteInteger(Section, key, value);
}

double TxiSetupStorage::ReadFloat(const QString& key, double defaultValue) {
    return FBackEnd->ReadFloat(Section, key, defaultValue);
}

void TxiSetupStorage::WriteFloat(const QString& key, double value) {
    FBackEnd->WriteFloat(Section, key, value);
}

QString TxiSetupStorage::ReadString(const QString& key, const QString& defaultValue) {
    // The default passes through unescaping too, so a default containing "#10" comes back with a
    // line break.
    return UnescapeLineBreaks(FBackEnd->ReadString(Section, key, defaultValue));
}

void TxiSetupStorage::WriteString(const QString& key, const QString& value) {
    // Line breaks are kept as "#10" and "#13", and ReadString turns them back.
    FBackEnd->WriteString(Section, key, EscapeLineBreaks(value));
}

bool TxiSetupStorage::ReadBool(const QString& key, bool defaultValue) {
    // Read as an integer, so any nonzero value, such as "1" or "-1", is true. Unreadable INI text
    // gives the default.
    return FBackEnd->ReadInteger(Section, key, defaultValue ? 1 : 0) != 0;
}

void TxiSetupStorage::WriteBool(const QString& key, bool value) {
    // Stored as the text "1" or "0"; in the registry this makes a string value, which ReadInteger
    // parses.
    FBackEnd->WriteString(Section, key, value ? u"1"_s : u"0"_s);
}

TDateTime TxiSetupStorage::ReadDateTime(const QString& key, TDateTime defaultValue) {
    return FBackEnd->ReadDateTime(Section, key, defaultValue);
}

void TxiSetupStorage::WriteDateTime(const QString& key, TDateTime value) {
    FBackEnd->WriteDateTime(Section, key, value);
}

std::int32_t TxiSetupStorage::ReadBinary(const QString& key, void* buffer, std::int32_t bufferSize,
                                         const void* defaultBuffer, std::int32_t defaultSize) {
    // The default bytes become text so that both cases share one path: unescaping, CP1251
    // encoding, then copying or counting.
    const QString defaultText = platform::cp1251::decode(xi::bytesAt(defaultBuffer, defaultSize));
    return xi::copyOrCount(platform::cp1251::encode(ReadString(key, defaultText)), buffer,
                           bufferSize);
}

void TxiSetupStorage::WriteBinary(const QString& key, const void* buffer, std::int32_t size) {
    // Stored as text, so its line breaks are escaped like any other string.
    WriteString(key, platform::cp1251::decode(xi::bytesAt(buffer, size)));
}

void TxiSetupStorage::UpdateTogether(const std::function<void()>& change) {
    FBackEnd->UpdateTogether(change);
}

// ---- Tree walks over the values of a generated interface --------------------------------------

#include "xi/XIBase.h"

namespace {

// Visits the children depth first, in the order Children gives them, with each parent before its
// descendants. Nodes that are not persistent are only walked through. The starting node itself is
// never visited.
void WalkPersistentNodes(TxiBaseControlNode& node,
                         void (TxiPersistentControlNode::*operation)(IxiStorage&),
                         IxiStorage& storage) {
    for (const auto& child : node.Children()) {
        auto* persistent = dynamic_cast<TxiPersistentControlNode*>(child.get());
        if (persistent)
            (persistent->*operation)(storage);
        // A container has just taken its subtree in; a second visit would double the work
        // at every level of nesting.
        if (!persistent || !persistent->StoresSubtree())
            WalkPersistentNodes(*child, operation, storage);
    }
}

} // namespace

void LoadTree(TxiBaseControlNode& node, IxiStorage& storage) {
    // Only the descendants of node are loaded.
    WalkPersistentNodes(node, &TxiPersistentControlNode::LoadFromStorage, storage);
}

void SaveTree(TxiBaseControlNode& node, IxiStorage& storage) {
    // The whole save is one call to the back end's UpdateTogether, instead of one update per
    // value.
    storage.UpdateTogether(
        [&] { WalkPersistentNodes(node, &TxiPersistentControlNode::SaveToStorage, storage); });
}

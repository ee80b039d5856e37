// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIInterfaces.h"
#include "xi/XITypes.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace xi {

// A date-time inside a storage value, kept apart from a plain double so that a value
// keeps the type it was written with.
struct DateTimeValue {
    TDateTime days = 0;
    bool operator==(const DateTimeValue&) const = default;
};

// The value of a memory storage item: empty until the first write, then the type of the
// last write (integer, float, text, boolean or date-time).
using StorageValue =
    std::variant<std::monostate, std::int32_t, double, QString, bool, DateTimeValue>;

// Date-time as ISO 8601 local text "yyyy-MM-ddTHH:mm:ss.zzz", rounded to the
// millisecond. As in the platform the program was designed on, the fraction of a
// negative value is the time of day after the date (-1.25 is 29 December 1899, 06:00).
// Raises platform::EConvertError for values outside the years 1 to 9999 and for NaN.
QString dateTimeToIsoText(TDateTime value);

// The inverse: "yyyy-MM-dd", optionally followed by "THH:mm", ":ss" and ".zzz";
// nothing for any other text.
std::optional<TDateTime> dateTimeFromIsoText(QStringView text);

// The size bytes at buffer; none when there is no buffer or the size is below 1.
QByteArrayView bytesAt(const void* buffer, std::int32_t size);
// The ReadBinary rule: copies as many bytes as fit into buffer and returns how many, or
// with no buffer returns how many there are.
std::int32_t copyOrCount(QByteArrayView bytes, void* buffer, std::int32_t bufferSize);

} // namespace xi

// ---- Line-break escaping of the setup storage --------------------------------------------

// Every LF becomes "#10", then every CR "#13"; "#" itself is not escaped, so a text
// holding "#10" reads back with a line break in its place.
QString EscapeLineBreaks(const QString& text);
// Every "#10" becomes LF, then every "#13" CR; exact and case-sensitive.
QString UnescapeLineBreaks(const QString& text);

// ---- TxiMemoryStorage ------------------------------------------------------------------

struct TxiMemStorageItem {
    xi::StorageValue Value;
    QString Key;
};

// An in-memory storage that tells its owner before every read and after every write,
// so the owner can make it a live view of something else. Keys compare exactly (case
// matters) and are kept in the order of first use; a read of a new key adds an empty
// item. Only an item that was never written, or whose value was deleted, is absent and
// gives a read its default: a written 0, 0.0, false, "" or date-time 0 is a value like
// any other (a cleared check box or edit must come back cleared). Lookups by key take
// constant time, so an event call with many parameters stays linear. Text is stored
// unchanged.
//
// A stored value is converted to the type a read asks for by these rules; any other
// conversion raises platform::EConvertError naming the value.
// - integer: Integer itself; Float and DateTime the same number; String decimal text;
//   Bool true when not 0.
// - float: Integer rounded half to even (raising beyond 32 bits and for NaN); String
//   the shortest text that reads back exactly ("0.1", "1e+20"); Bool true when not 0.
// - date-time: as a float of its day count, except String: ISO 8601 text (see
//   xi::dateTimeToIsoText).
// - bool: True is -1 and False 0 as Integer, Float and DateTime; String "True" or
//   "False".
// - text: Integer from decimal integer text, else from number text rounded as a
//   float; Float from number text; DateTime from number text or ISO 8601 text; Bool
//   from "true" or "false" in any letter case, else from number text (true when not 0).
//
// Number texts use '.' as decimal point and may carry a sign, an exponent and blanks
// around them; "inf" and "nan" are numbers too. These are the rules of the variants of
// the platform the storage was designed on (True is -1 there), with the locale-bound
// forms replaced by fixed ones so that a value reads the same on every system.
class TxiMemoryStorage : public IxiStorage {
public:
    using TxiStorageEvent = std::function<void(TxiMemoryStorage& sender, const QString& key)>;

    static IxiStoragePtr CreateStorage();

    TxiMemoryStorage() = default;
    TxiMemoryStorage(const TxiMemoryStorage&) = delete;
    TxiMemoryStorage& operator=(const TxiMemoryStorage&) = delete;

    // Raised before every read and after every write, but not while one of the two is
    // being handled: a handler may read and write this storage freely.
    TxiStorageEvent OnBeforeRead;
    TxiStorageEvent OnAfterWrite;

    std::int32_t ReadInteger(const QString& key, std::int32_t defaultValue) override;
    void WriteInteger(const QString& key, std::int32_t value) override;
    double ReadFloat(const QString& key, double defaultValue) override;
    void WriteFloat(const QString& key, double value) override;
    QString ReadString(const QString& key, const QString& defaultValue) override;
    void WriteString(const QString& key, const QString& value) override;
    bool ReadBool(const QString& key, bool defaultValue) override;
    void WriteBool(const QString& key, bool value) override;
    TDateTime ReadDateTime(const QString& key, TDateTime defaultValue) override;
    void WriteDateTime(const QString& key, TDateTime value) override;
    // The bytes are those of the stored value's text in Windows-1251 (a text holding a
    // character outside the code page raises platform::EEncodingError). A missing
    // buffer or a size below 1 means no bytes.
    std::int32_t ReadBinary(const QString& key, void* buffer, std::int32_t bufferSize,
                            const void* defaultBuffer, std::int32_t defaultSize) override;
    void WriteBinary(const QString& key, const void* buffer, std::int32_t size) override;

    // Makes the key absent again, so reads give their defaults; the item keeps its place.
    // Raises no event: there is no value for the owner to take.
    void DeleteValue(const QString& key);

    // The items in the order their keys were first used.
    const std::vector<TxiMemStorageItem>& Items() const noexcept { return FItems; }

private:
    TxiMemStorageItem& FindOrAddItem(const QString& key);
    void RaiseEvent(const TxiStorageEvent& event, const QString& key);
    // The item's value for a read, after OnBeforeRead; nothing when it counts as absent.
    const xi::StorageValue* ValueForRead(const QString& key);
    void Write(const QString& key, xi::StorageValue value);

    std::vector<TxiMemStorageItem> FItems;
    // Key to index in FItems.
    QHash<QString, std::size_t> FIndex;
    bool FInEvent = false;
};

// ---- TxiSetupStorage -------------------------------------------------------------------

namespace xi {
class SetupBackEnd;
}

// The persistent storage: every value lives in Section of an INI file or of a registry
// key, and every operation goes to the file at once (nothing is cached), except inside
// UpdateTogether, whose writes replace the file once at its end. Texts and binary values
// are stored with their line breaks escaped.
//
// Back ends:
// - skRegistry: the per-user store platform::RegistryStore (registry.reg in the
//   user's settings folder), key HKEY_CURRENT_USER\<Path>\<Section>. Integers are
//   dword values, floats and date-times 8-byte binary values (little-endian doubles),
//   texts and booleans ("1", "0") string values. WriteInteger writes decimal text
//   over an existing string value; ReadInteger (and so ReadBool) converts a string
//   value as decimal text, giving the default for text that is no number.
// - skIniFile: platform::IniFile at Path (a relative Path is taken inside the user's
//   settings folder), "[Section]" with "key=value" lines. Integers are decimal text,
//   floats the shortest text that reads back exactly ('.' as decimal point),
//   date-times ISO 8601 text (see xi::dateTimeToIsoText); a value that does not parse
//   reads as the default.
//
// Reading a value of a kind that cannot be converted (a string or dword read as a
// float or date-time, a binary value read as text or integer) and any failure to write
// raise platform::EFileError naming the file and the reason.
class TxiSetupStorage : public IxiStorage {
public:
    // Writes nothing: the file is created by the first write. Raises platform::Exception
    // for a Kind outside the two back ends.
    static IxiStoragePtr CreateStorage(TxiStorageKind Kind, const QString& Path,
                                       const QString& Section);

    ~TxiSetupStorage() override;
    TxiSetupStorage(const TxiSetupStorage&) = delete;
    TxiSetupStorage& operator=(const TxiSetupStorage&) = delete;

    std::int32_t ReadInteger(const QString& key, std::int32_t defaultValue) override;
    void WriteInteger(const QString& key, std::int32_t value) override;
    double ReadFloat(const QString& key, double defaultValue) override;
    void WriteFloat(const QString& key, double value) override;
    QString ReadString(const QString& key, const QString& defaultValue) override;
    void WriteString(const QString& key, const QString& value) override;
    bool ReadBool(const QString& key, bool defaultValue) override;
    void WriteBool(const QString& key, bool value) override;
    TDateTime ReadDateTime(const QString& key, TDateTime defaultValue) override;
    void WriteDateTime(const QString& key, TDateTime value) override;
    // Binary values are texts of one Windows-1251 character per byte. A missing buffer
    // or a size below 1 means no bytes.
    std::int32_t ReadBinary(const QString& key, void* buffer, std::int32_t bufferSize,
                            const void* defaultBuffer, std::int32_t defaultSize) override;
    void WriteBinary(const QString& key, const void* buffer, std::int32_t size) override;
    void UpdateTogether(const std::function<void()>& change) override;

private:
    TxiSetupStorage(std::unique_ptr<xi::SetupBackEnd> backEnd, QString section);

    QString Section;
    std::unique_ptr<xi::SetupBackEnd> FBackEnd;
};

// ---- Tree walks over the values of a generated interface --------------------------------------

class TxiBaseControlNode;

// Loads (saves) every persistent node below node, not node itself, from (to) one storage:
// depth first, in document order, each node before its children. A node that stores its
// subtree itself (a container) is not walked below, so every value is taken once.
// SaveTree writes all the values together (IxiStorage::UpdateTogether), so that a program
// killed while saving leaves either all old or all new values.
void LoadTree(TxiBaseControlNode& node, IxiStorage& storage);
void SaveTree(TxiBaseControlNode& node, IxiStorage& storage);

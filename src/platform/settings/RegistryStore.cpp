// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/RegistryStore.h"

#include "platform/base/Exception.h"
#include "platform/settings/SettingsFile.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// Parsing requires this exact text, after trimming, as the first line, and serialize writes it
// first, followed by a blank line.
constexpr QStringView fileHeader = u"Windows Registry Editor Version 5.00";
constexpr QStringView dwordPrefix = u"dword:";
constexpr QStringView hexPrefix = u"hex:";

// Counts C0 controls (below 0x20, so tab, LF and CR too), DEL (0x7F) and the C1 range 0x80 to
// 0x9F.
bool isControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

// Characters a line of a UTF-8 text file cannot carry unharmed.
bool needsEscape(QStringView text, qsizetype index) {
    // A surrogate unit counts only when it is unpaired, so a valid pair passes through as two
    // ordinary units.
    return isControl(text[index].unicode()) || isLoneSurrogate(text, index);
}

// A header "[-path]" deletes the key in the file's syntax, so no key path may start so.
bool isKeyDeletion(QStringView path) {
    return path.startsWith(u'-');
}

// Header paths are written unquoted and have no escape syntax, so any unit that would need "\x"
// rules the path out, as does an empty path.
bool canBeKeyPath(QStringView path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (needsEscape(path, i))
            return false;
    }
    return !path.isEmpty();
}

// ---- writing --------------------------------------------------------------------------

QString quoted(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    // Example: the text a"b<tab> becomes "a\"b\x0009", quotes included.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A backslash or quote gets its escape here and is then appended itself below, because
        // neither is a control.
        if (unit == u'\\' || unit == u'"')
            out += u'\\';
        // The escape is "\x" plus the UTF-16 unit as four lowercase hex digits, e.g. U+0007 gives
        // \x0007; each half of a broken pair is escaped on its own.
        if (needsEscape(text, i))
            out += u"\\x%1"_s.arg(uint(unit.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += unit;
    }
    out += u'"';
    return out;
}

// Bytes 0x0a and 0xff give "hex:0a,ff"; an empty array gives just "hex:", which parseHexBytes
// reads back as empty.
QString hexBytes(const QByteArray& bytes) {
    QStringList pairs;
    pairs.reserve(bytes.size());
    for (const char byte : bytes)
        pairs.append(u"%1"_s.arg(uint(static_cast<unsigned char>(byte)), 2, 16, QLatin1Char('0')));
    return hexPrefix.toString() + pairs.join(u',');
}

QString valueData(const RegistryValue& value) {
    struct Writer {
        QString operator()(const QString& text) const { return quoted(text); }
        QString operator()(std::uint32_t number) const {
            // The number is padded to eight lowercase hex digits: 10 gives "dword:0000000a".
            return dwordPrefix.toString() + u"%1"_s.arg(uint(number), 8, 16, QLatin1Char('0'));
        }
        QString operator()(const QByteArray& bytes) const { return hexBytes(bytes); }
    };
    return std::visit(Writer{}, value);
}

QString valueLine(const QString& name, const RegistryValue& value) {
    // The empty name is written as @; the parser maps both @ and a quoted empty name back to the
    // empty name.
    return (name.isEmpty() ? u"@"_s : quoted(name)) + u'=' + valueData(value);
}

// ---- reading --------------------------------------------------------------------------

int hexDigitValue(QChar digit) {
    const char16_t unit = digit.unicode();
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

// Capping the length keeps the result within 32 bits: eight digits "ffffffff" give 4294967295, and
// a ninth digit fails. Signs and "0x" prefixes are rejected as non-digits.
std::optional<std::uint32_t> parseHexNumber(QStringView digits, qsizetype maxDigits) {
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    std::uint32_t number = 0;
    for (const QChar digit : digits) {
        const int value = hexDigitValue(digit);
        if (value < 0)
            return std::nullopt;
        number = number * 16 + static_cast<std::uint32_t>(value);
    }
    return number;
}

// Reads a quoted text starting at pos and leaves pos after its closing quote.
std::optional<QString> parseQuoted(QStringView line, qsizetype& pos) {
    // pos must point at the opening quote.
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString text;
    for (++pos; pos < line.size(); ++pos) {
        const QChar unit = line[pos];
        if (unit == u'"') {
            ++pos;
            return text;
        }
        if (unit != u'\\') {
            text += unit;
            continue;
        }
        // A backslash as the line's last unit has nothing to escape, so the text fails.
        if (++pos == line.size())
            return std::nullopt;
        const QChar escaped = line[pos];
        if (escaped == u'\\' || escaped == u'"') {
            text += escaped;
        } else if (escaped == u'x') {
            // mid gives fewer than four units near the line's end, hence the size check: "\x41" at
            // the end fails. After pos += 4, the loop's ++pos steps past the last digit.
            const QStringView digits = line.mid(pos + 1, 4);
            const std::optional<std::uint32_t> code =
                digits.size() == 4 ? parseHexNumber(digits, 4) : std::nullopt;
            if (!code)
                return std::nullopt;
            // The unit is stored as written, so escaped lone surrogates round-trip.
            text += QChar(static_cast<char16_t>(*code));
            pos += 4;
        } else {
            return std::nullopt;
        }
    }
    // The line ended without a closing quote.
    return std::nullopt;
}

// Each comma-separated item must be exactly two hex digits once trimmed: "0a, ff" reads as two
// bytes, while "a" or a trailing comma fails. A blank list is an empty array.
std::optional<QByteArray> parseHexBytes(QStringView list) {
    QByteArray bytes;
    if (list.trimmed().isEmpty())
        return bytes;
    for (const QStringView pair : list.split(u',')) {
        const QStringView digits = pair.trimmed();
        const std::optional<std::uint32_t> byte =
            digits.size() == 2 ? parseHexNumber(digits, 2) : std::nullopt;
        if (!byte)
            return std::nullopt;
        bytes.append(static_cast<char>(*byte));
    }
    return bytes;
}

using NamedValue = std::pair<QString, RegistryValue>;

// Items in the order they were first added, found by name in constant time.
template <typename Item> class IndexedList {
public:
    // The pointer is into items_ and goes stale when a later findOrAdd grows the vector.
    const Item* find(const QString& key) const {
        const auto position = index_.constFind(key);
        return position == index_.cend() ? nullptr : &items_[*position];
    }
    template <typename Make> Item& findOrAdd(const QString& key, Make make) {
        if (const auto position = index_.constFind(key); position != index_.cend())
            return items_[*position];
        // Recording items_.size() before emplace_back makes the index the position of the item
        // about to be added; make runs only when the key is absent.
        index_.insert(key, items_.size());
        return items_.emplace_back(make());
    }
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
    QHash<QString, std::size_t> index_;
};

struct RegistryKey {
    QString path;
    IndexedList<NamedValue> values;

    void set(const QString& name, RegistryValue value) {
        // An existing name keeps its position and only its value is replaced; a new name is
        // appended with a placeholder and then assigned.
        values.findOrAdd(name,
                         [&] {
                             return NamedValue{name, RegistryValue()};
                         })
            .second = std::move(value);
    }
};

class RegistryDocument {
public:
    static ParseResult<RegistryDocument> parse(QByteArrayView bytes);
    QByteArray serialize() const;

    const RegistryValue* find(const QString& keyPath, const QString& name) const {
        const RegistryKey* key = keys_.find(keyPath);
        const NamedValue* value = key ? key->values.find(name) : nullptr;
        return value ? &value->second : nullptr;
    }

    void set(const QString& keyPath, const QString& name, RegistryValue value) {
        findOrAddKey(keyPath).set(name, std::move(value));
    }

    // Headers of one path that appear twice are merged, as an import would merge them.
    RegistryKey& findOrAddKey(const QString& keyPath) {
        return keys_.findOrAdd(keyPath, [&] { return RegistryKey{keyPath, {}}; });
    }

private:
    IndexedList<RegistryKey> keys_;
};

// Reads the lines after the file header; a line of a hex value may continue on the
// next lines when it ends with a backslash, as registry exports wrap long values.
class RegistryParser {
public:
    // Each line is split on LF and a trailing CR is dropped, so LF and CR LF files read the same.
    // The views point into text, which must outlive the parser.
    explicit RegistryParser(const QString& text) : lines_(QStringView(text).split(u'\n')) {
        for (QStringView& line : lines_) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
    }

    ParseResult<RegistryDocument> run() {
        if (lines_.isEmpty() || lines_.front().trimmed() != fileHeader)
            return ParseFailure{1};
        RegistryDocument document;
        RegistryKey* currentKey = nullptr;
        for (next_ = 1; next_ < lines_.size();) {
            const QStringView line = lines_[next_++];
            // Only a ';' in the first column starts a comment; a value line with leading blanks
            // fails.
            if (line.trimmed().isEmpty() || line.startsWith(u';'))
                continue;
            // A header must start and end exactly with the brackets, with nothing after ']', not
            // even blanks; "[]" yields an empty path, which canBeKeyPath rejects.
            if (line.startsWith(u'[')) {
                if (!line.endsWith(u']'))
                    return ParseFailure{next_};
                const QString path = line.sliced(1, line.size() - 2).toString();
                if (!canBeKeyPath(path) || isKeyDeletion(path))
                    return ParseFailure{next_};
                currentKey = &document.findOrAddKey(path);
                continue;
            }
            // A line that fails reports itself, not the continuation lines it took.
            const qsizetype lineNumber = next_;
            // A value line before any header has no key to go into.
            if (!currentKey || !parseValueLine(line, *currentKey))
                return ParseFailure{lineNumber};
        }
        return document;
    }

private:
    // No blanks are allowed between the name and '='.
    bool parseValueLine(QStringView line, RegistryKey& key) {
        qsizetype pos = 0;
        QString name;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (std::optional<QString> quotedName = parseQuoted(line, pos)) {
            name = std::move(*quotedName);
        } else {
            return false;
        }
        if (pos == line.size() || line[pos] != u'=')
            return false;
        std::optional<RegistryValue> value = parseData(line.sliced(pos + 1));
        if (!value)
            return false;
        key.set(name, std::move(*value));
        return true;
    }

    std::optional<RegistryValue> parseData(QStringView data) {
        if (data.startsWith(u'"')) {
            qsizetype pos = 0;
            std::optional<QString> text = parseQuoted(data, pos);
            // Only blanks may follow the closing quote.
            if (!text || !data.sliced(pos).trimmed().isEmpty())
                return std::nullopt;
            return *text;
        }
        if (data.startsWith(dwordPrefix))
            return parseHexNumber(data.sliced(dwordPrefix.size()).trimmed(), 8);
        // For example, "hex:00,01,\" followed by a line "  02" joins to "00,01,02". A backslash on
        // the file's last line stays in the list and fails.
        if (data.startsWith(hexPrefix))
            return parseHexBytes(joinContinuations(data.sliced(hexPrefix.size())));
        return std::nullopt;
    }

    QString joinContinuations(QStringView first) {
        QString list = first.trimmed().toString();
        while (list.endsWith(u'\\') && next_ < lines_.size()) {
            list.chop(1);
            list += lines_[next_++].trimmed();
        }
        return list;
    }

    QList<QStringView> lines_;
    qsizetype next_ = 0;
};

// decodeUtf8 strips a byte order mark; bytes that are not UTF-8 report the first line that fails
// to decode.
ParseResult<RegistryDocument> RegistryDocument::parse(QByteArrayView bytes) {
    const std::optional<QString> text = decodeUtf8(bytes);
    if (!text)
        return ParseFailure{firstInvalidUtf8Line(bytes)};
    return RegistryParser(*text).run();
}

// Keys and values come out in first-added order, with LF breaks, no byte order mark and no
// comments. A key with no values still gets its header.
QByteArray RegistryDocument::serialize() const {
    QString text = fileHeader.toString() + u"\n\n"_s;
    for (const RegistryKey& key : keys_.items()) {
        text += u'[' + key.path + u"]\n"_s;
        for (const auto& [name, value] : key.values.items())
            text += valueLine(name, value) + u'\n';
        text += u'\n';
    }
    return text.toUtf8();
}

} // namespace

QString registryValueKindName(const RegistryValue& value) {
    // The order must match the alternatives of RegistryValue, since index() selects the entry.
    constexpr QStringView names[] = {u"string", u"dword", u"binary"};
    return names[value.index()].toString();
}

QString RegistryStore::defaultFilePath() {
    return userConfigFolder() + u"/registry.reg"_s;
}

struct RegistryStore::Cache {
    DocumentFile<RegistryDocument> file;
};

RegistryStore::RegistryStore(QString filePath)
    : filePath_(std::move(filePath)),
      cache_(std::make_unique<Cache>(Cache{DocumentFile<RegistryDocument>(filePath_)})) {}

RegistryStore::~RegistryStore() = default;
RegistryStore::RegistryStore(RegistryStore&&) noexcept = default;
RegistryStore& RegistryStore::operator=(RegistryStore&&) noexcept = default;

std::optional<RegistryValue> RegistryStore::readValue(const QString& keyPath,
                                                      const QString& name) const {
    // The value is copied out of the cached document before returning.
    const RegistryValue* value = cache_->file.read().find(keyPath, name);
    return value ? std::optional(*value) : std::nullopt;
}

void RegistryStore::writeValue(const QString& keyPath, const QString& name,
                               const RegistryValue& value) {
    // The current value is ignored, so this is a plain overwrite that still runs under the lock.
    updateValue(keyPath, name, [&](const std::optional<RegistryValue>&) { return value; });
}

void RegistryStore::updateValue(const QString& keyPath, const QString& name,
                                const ValueUpdate& update) {
    // Only the path is checked, before any lock is taken; value names need no check because quoted
    // escapes every unit.
    if (!canBeKeyPath(keyPath) || isKeyDeletion(keyPath))
        throw EFileError(
            u"Cannot write key \"%1\" to \"%2\": a key name must not be empty, start with '-' or hold control characters or lone surrogates"_s
                .arg(keyPath, filePath_));
    // update runs on the document re-read under the lock, so the current value it receives is the
    // file's latest.
    cache_->file.update([&](RegistryDocument& document) {
        const RegistryValue* current = document.find(keyPath, name);
        document.set(keyPath, name, update(current ? std::optional(*current) : std::nullopt));
    });
}

void RegistryStore::updateTogether(const std::function<void()>& change) {
    cache_->file.updateTogether(change);
}

} // namespace platform

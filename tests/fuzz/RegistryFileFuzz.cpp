// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsProbe.h"
#include "platform/settings/RegistryStore.h"

// The registry-style settings file: any content, then writes of a text, a number and bytes
// under the key paths and value names the content seems to hold.
using namespace Qt::StringLiterals;
using platform::RegistryStore;
using platform::RegistryValue;

namespace {

// A quoted name at the start of a line, with the file's escapes undone as far as they
// are well formed; a rough guess is enough, since it only picks places to probe.
QString quotedName(QStringView line) {
    QString name;
    for (qsizetype i = 1; i < line.size() && line[i] != u'"'; ++i) {
        if (line[i] == u'\\' && i + 1 < line.size() && line[i + 1] == u'x' && i + 5 < line.size()) {
            bool ok = false;
            const uint code = line.sliced(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                name += QChar(char16_t(code));
                i += 5;
                continue;
            }
        }
        if (line[i] == u'\\' && i + 1 < line.size())
            ++i;
        name += line[i];
    }
    return name;
}

QString describeValue(const RegistryValue& value) {
    if (const auto* text = std::get_if<QString>(&value))
        return u"string \"%1\""_s.arg(fuzz::visible(*text));
    if (const auto* number = std::get_if<std::uint32_t>(&value))
        return u"dword %1"_s.arg(*number);
    return u"binary "_s + QString::fromLatin1(std::get<QByteArray>(value).toHex(','));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzzBytes(data, size);
    const QString path = fuzz::scratchFolder() + u"/registry.reg"_s;
    fuzz::writeFile(path, bytes);
    RegistryStore store(path);

    QStringList keys;
    QStringList names = {QString()};
    for (const QString& line : fuzz::textLines(bytes)) {
        if (line.startsWith(u'[') && line.endsWith(u']'))
            fuzz::addCandidate(keys, line.sliced(1, line.size() - 2));
        else if (line.startsWith(u'"'))
            fuzz::addCandidate(names, quotedName(line));
    }
    fuzz::addCandidate(keys, u"Software\\Lorvane"_s, 5);
    fuzz::addCandidate(names, u"Fuzz \"probe\"\\\x01"_s, 5);

    fuzz::SettingsProbe<RegistryValue> probe(
        [&](const fuzz::ValuePlace& place) { return store.readValue(place.group, place.name); },
        [&](const fuzz::ValuePlace& place, const RegistryValue& value) {
            store.writeValue(place.group, place.name, value);
        },
        describeValue);
    probe.addPlaces(keys, names);
    // A new name under the last key, an existing name under the first, a new key.
    probe.checkWrite({keys.last(), names.last()}, u"v\"\\\r\n\x7f\xe9=[x]"_s);
    probe.checkWrite({keys.first(), names.value(1)}, std::uint32_t(0xfeedbeef));
    probe.checkWrite({keys.first() + u"\\Fuzz"_s, QString()}, QByteArray("\0\n\r\\,", 5));
    return 0;
}

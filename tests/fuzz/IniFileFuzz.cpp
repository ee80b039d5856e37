// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsProbe.h"
#include "platform/settings/IniFile.h"

// The INI file: any content, then writes under the sections and keys the content seems to
// hold, and in a new section.
using namespace Qt::StringLiterals;
using platform::IniFile;

namespace {

QStringView withoutLeadingBlanks(QStringView line) {
    while (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t'))
        line = line.sliced(1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes = fuzzBytes(data, size);
    const QString path = fuzz::scratchFolder() + u"/settings.ini"_s;
    fuzz::writeFile(path, bytes);
    IniFile file(path);

    QStringList sections;
    QStringList keys;
    for (const QString& line : fuzz::textLines(bytes)) {
        const QStringView text = withoutLeadingBlanks(line);
        if (text.startsWith(u'['))
            fuzz::addCandidate(sections, text.sliced(1).split(u']').first().toString());
        else if (line.contains(u'='))
            fuzz::addCandidate(keys, line.section(u'=', 0, 0));
    }
    fuzz::addCandidate(sections, u"Fuzz"_s, 5);
    fuzz::addCandidate(keys, u"fuzz key "_s, 5);

    fuzz::SettingsProbe<QString> probe(
        [&](const fuzz::ValuePlace& place) { return file.readValue(place.group, place.name); },
        [&](const fuzz::ValuePlace& place, const QString& value) {
            file.writeValue(place.group, place.name, value);
        },
        [](const QString& value) { return u"\"%1\""_s.arg(fuzz::visible(value)); });
    probe.addPlaces(sections, keys);
    // A new key in the first section, an existing key in the last, a new section.
    probe.checkWrite({sections.first(), keys.last()}, u" v = [x] ; \xe9\x7f"_s);
    probe.checkWrite({sections.last(), keys.first()}, QString());
    probe.checkWrite({u"Fuzz "_s + sections.first(), keys.first()}, u"="_s);
    return 0;
}

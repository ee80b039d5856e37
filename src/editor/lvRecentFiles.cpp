// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvRecentFiles.h"

#include "editor/lvLog.h"
#include "platform/base/Exception.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// Where earlier versions kept the whole list, a path a line.
const QString singleTextKey = u"RecentFiles"_s;

// The characters a kept path never shows the store as they are, and what it shows instead.
struct EntryCode {
    QChar character;
    QLatin1StringView code;
};
// Every code starts with '%', and '%' itself is coded, so decoding is unambiguous: a path holding
// "%23" is kept as "%2523", which decodes to "%" and then the plain characters "23".
constexpr EntryCode entryCodes[] = {
    {u'%', "%25"_L1}, {u'#', "%23"_L1}, {u'\n', "%0A"_L1}, {u'\r', "%0D"_L1}};

QString encodeEntry(const QString& path) {
    QString entry;
    entry.reserve(path.size());
    for (const QChar character : path) {
        const auto code = std::ranges::find(entryCodes, character, &EntryCode::character);
        if (code == std::end(entryCodes))
            entry += character;
        else
            entry += code->code;
    }
    return entry;
}

// Goes left to right, each step taking either one whole code or one plain character; for example,
// "a%0Ab" gives "a", a line feed and "b", and an unknown sequence such as "%41" stays as it is.
QString decodeEntry(QStringView entry) {
    QString path;
    path.reserve(entry.size());
    while (!entry.isEmpty()) {
        const auto code = std::ranges::find_if(
            entryCodes, [&](const EntryCode& code) { return entry.startsWith(code.code); });
        const bool coded = code != std::end(entryCodes);
        path += coded ? code->character : entry.front();
        entry = entry.sliced(coded ? code->code.size() : 1);
    }
    return path;
}

// Index 0 gives "RecentFile1", and index 7 gives "RecentFile8".
QString entryKey(qsizetype index) {
    return u"RecentFile%1"_s.arg(index + 1);
}

// A missing key reads as an empty string, which the RecentFiles constructor drops.
QStringList readEntries(IxiStorage& storage) {
    QStringList paths;
    for (qsizetype index = 0; index < RecentFiles::capacity; ++index)
        paths << decodeEntry(storage.ReadString(entryKey(index), {}));
    return paths;
}

RecentFiles readKeptList(IxiStorage& storage) {
    const RecentFiles files(readEntries(storage));
    if (!files.paths().isEmpty())
        return files;
    // Reached only when the numbered keys give no path; a store with neither gives an empty list,
    // since an empty text splits into one empty path, which is dropped.
    return RecentFiles(storage.ReadString(singleTextKey, {}).split(u'\n'));
}

// Most changes of the list leave some entries as they were.
void writeIfChanged(IxiStorage& storage, const QString& key, const QString& value) {
    if (storage.ReadString(key, {}) != value)
        storage.WriteString(key, value);
}

void writeKeptList(IxiStorage& storage, const RecentFiles& files) {
    for (qsizetype index = 0; index < RecentFiles::capacity; ++index)
        writeIfChanged(storage, entryKey(index), encodeEntry(files.paths().value(index)));
    // Emptied so that a list that later becomes empty does not fall back to the old single text.
    writeIfChanged(storage, singleTextKey, {});
}

} // namespace

// add prepends, so the first occurrence of a repeated path keeps its place, and the cut to
// capacity drops paths from the end: for ["a", "b", "a"], adding "a", then "b", then "a" gives
// ["a", "b"], and of ten paths the first eight stay.
RecentFiles::RecentFiles(const QStringList& paths) {
    // Added oldest first, so that the first of paths ends first.
    for (auto path = paths.crbegin(); path != paths.crend(); ++path)
        add(*path);
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty())
        return;
    // Removing before prepending keeps each path listed once.
    paths_.removeAll(path);
    paths_.prepend(path);
    if (paths_.size() > capacity)
        paths_.resize(capacity);
}

void RecentFiles::remove(const QString& path) {
    paths_.removeAll(path);
}

RecentFiles readRecentFiles(IxiStorage& storage) {
    try {
        return readKeptList(storage);
    } catch (const platform::EFileError& error) {
        qCWarning(EditorLog) << "recent files not read:" << error.message();
        return {};
    }
}

RecentFiles changeRecentFiles(IxiStorage& storage, const RecentFiles& shown,
                              const RecentFilesChange& change) {
    try {
        RecentFiles files;
        // The read, the change and the write run together, so another editor's change cannot fall
        // between reading the list and writing it back.
        storage.UpdateTogether([&] {
            files = readKeptList(storage);
            change(files);
            writeKeptList(storage, files);
        });
        return files;
    } catch (const platform::EFileError& error) {
        qCWarning(EditorLog) << "recent files not changed in the store:" << error.message();
        // The store is left as it was; only the returned list carries the change.
        RecentFiles files = shown;
        change(files);
        return files;
    }
}

} // namespace editor

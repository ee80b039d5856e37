// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvRecentFiles.h"
#include "support/SettingsFolder.h"
#include "support/TestNames.h"
#include "xi/XIStorage.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using editor::RecentFiles;

namespace {

// Paths counting down from "from" to "to", both included, matching the list's most-recent-first
// order. Example: numbered(10, 3) gives the eight paths 10 down to 3.
QStringList numbered(int from, int to) {
    QStringList paths;
    for (int n = from; n >= to; --n)
        paths << u"/games/%1.qsp"_s.arg(n);
    return paths;
}

// After adding 1 to 10, only the newest eight remain. Adding 5 again moves it to the front with no
// second copy: 5, 10, 9, 8, 7, 6, 4, 3.
TEST(RecentFiles, KeepsTheLastEightMostRecentFirstEachOnce) {
    RecentFiles files;
    for (int n = 1; n <= 10; ++n)
        files.add(u"/games/%1.qsp"_s.arg(n));
    EXPECT_EQ(files.paths(), numbered(10, 3));

    files.add(u"/games/5.qsp"_s);
    EXPECT_EQ(files.paths(), QStringList{u"/games/5.qsp"_s} + numbered(10, 6) + numbered(4, 3));

    files.remove(u"/games/10.qsp"_s);
    // Removing a path that is not in the list changes nothing.
    files.remove(u"/games/missing.qsp"_s);
    EXPECT_EQ(files.paths(), QStringList{u"/games/5.qsp"_s} + numbered(9, 6) + numbered(4, 3));

    // An empty path is not taken in, so the size stays at the 7 left after the removal.
    files.add({});
    EXPECT_EQ(files.paths().size(), 7);
}

TEST(RecentFiles, AKeptListIsTakenAsItWasWritten) {
    // A list read back is cleaned the same way: the empty entry and the second "/a" go, and the
    // rest is cut to eight. That leaves "/a", "/b", then 9 down to 4.
    const RecentFiles kept(QStringList{u"/a"_s, u""_s, u"/b"_s, u"/a"_s} + numbered(9, 1));
    EXPECT_EQ(kept.paths(), QStringList({u"/a"_s, u"/b"_s}) + numbered(9, 4));
}

// Makes files the kept list, whatever it was.
void keepRecentFiles(IxiStorage& storage, const RecentFiles& files) {
    // Passes an empty shown list and a change that replaces the whole list with files.
    editor::changeRecentFiles(storage, {}, [&](RecentFiles& kept) { kept = files; });
}

TEST(RecentFiles, LiveInTheSettingsStoreBesideTheOtherValues) {
    TxiMemoryStorage storage;
    // An unrelated value stays unread by the list and is unchanged after the list is written.
    storage.WriteString(u"LastFileName"_s, u"/games/last.qsp"_s);
    EXPECT_EQ(editor::readRecentFiles(storage), RecentFiles());

    const RecentFiles files(QStringList{u"/games/Пещера.qsp"_s, u"/games/a b.qsp"_s});
    keepRecentFiles(storage, files);
    EXPECT_EQ(editor::readRecentFiles(storage), files);
    EXPECT_EQ(storage.ReadString(u"LastFileName"_s, {}), u"/games/last.qsp"_s);
}

// ---- In the store file ---------------------------------------------------------------------

class RecentFilesInTheStoreFile : public testing::Test {
protected:
    // A store object of its own for each use, so that every read parses the file again.
    static IxiStoragePtr store() {
        // Every call makes a new store object on the same settings file.
        return TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"Software"_s,
                                              u"Lorvane"_s);
    }

    // Gives the tests a settings folder; its lorvaneFolder() holds the registry.reg file that the
    // store writes.
    testsupport::SettingsFolder folder_;
};

TEST_F(RecentFilesInTheStoreFile, AListKeptAsOneTextMovesToAValueAPath) {
    // The older shape: one value holding every path, separated by newlines. It is still read.
    store()->WriteString(u"RecentFiles"_s, u"/games/b.qsp\n/games/Пещера.qsp"_s);
    RecentFiles files = editor::readRecentFiles(*store());
    EXPECT_EQ(files.paths(), (QStringList{u"/games/b.qsp"_s, u"/games/Пещера.qsp"_s}));

    files.add(u"/games/a.qsp"_s);
    keepRecentFiles(*store(), files);
    // After a change the list is kept as one numbered value per path, newest first. "a.qsp" was
    // added, so it is RecentFile1 and "Пещера.qsp" moves to RecentFile3. The old single value is
    // emptied.
    EXPECT_EQ(store()->ReadString(u"RecentFile1"_s, {}), u"/games/a.qsp"_s);
    EXPECT_EQ(store()->ReadString(u"RecentFile3"_s, {}), u"/games/Пещера.qsp"_s);
    EXPECT_EQ(store()->ReadString(u"RecentFiles"_s, {}), u""_s);
    EXPECT_EQ(editor::readRecentFiles(*store()), files);

    // An emptied list does not bring the old text back.
    keepRecentFiles(*store(), RecentFiles());
    // An empty list must not fall back to the single value.
    EXPECT_EQ(editor::readRecentFiles(*store()), RecentFiles());
}

// Two running editors, each with a store object of its own on the one file: every change is
// made to the list in the file, so neither loses the other's files.
TEST_F(RecentFilesInTheStoreFile, TwoEditorsKeepEachOthersFiles) {
    const IxiStoragePtr firstStore = store();
    const IxiStoragePtr secondStore = store();
    RecentFiles first = editor::readRecentFiles(*firstStore);
    RecentFiles second = editor::readRecentFiles(*secondStore);
    const auto adding = [](const QString& path) {
        return [path](RecentFiles& files) { files.add(path); };
    };

    // Each change is made to the list currently in the file. Trace: the first editor adds a,
    // giving [a]. The second editor's own copy is empty, but it adds b to the file's [a], giving
    // [b, a]. The first then adds c, giving [c, b, a].
    first = editor::changeRecentFiles(*firstStore, first, adding(u"/games/a.qsp"_s));
    second = editor::changeRecentFiles(*secondStore, second, adding(u"/games/b.qsp"_s));
    first = editor::changeRecentFiles(*firstStore, first, adding(u"/games/c.qsp"_s));

    const QStringList expected{u"/games/c.qsp"_s, u"/games/b.qsp"_s, u"/games/a.qsp"_s};
    EXPECT_EQ(first.paths(), expected);
    EXPECT_EQ(editor::readRecentFiles(*store()).paths(), expected);
    // The second editor's remove also works on the file's [c, b, a], giving [c, a].
    second = editor::changeRecentFiles(*secondStore, second,
                                       [](RecentFiles& files) { files.remove(u"/games/b.qsp"_s); });
    EXPECT_EQ(second.paths(), (QStringList{u"/games/c.qsp"_s, u"/games/a.qsp"_s}));
}

// A file the user made read-only keeps its list; the editor still shows its own changes.
TEST_F(RecentFilesInTheStoreFile, AChangeTheStoreRefusesIsShownButNotKept) {
    keepRecentFiles(*store(), RecentFiles(QStringList{u"/games/kept.qsp"_s}));
    const QString file = folder_.lorvaneFolder() + u"/registry.reg"_s;
    // Makes the store file owner read-only so the write in changeRecentFiles is refused.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));

    const RecentFiles shown(QStringList{u"/games/shown.qsp"_s});
    const RecentFiles changed = editor::changeRecentFiles(
        *store(), shown, [](RecentFiles& files) { files.add(u"/games/new.qsp"_s); });

    // With the write refused, the result is the change applied to the shown list: new, then shown.
    // The file still holds only "kept".
    EXPECT_EQ(changed.paths(), (QStringList{u"/games/new.qsp"_s, u"/games/shown.qsp"_s}));
    EXPECT_EQ(editor::readRecentFiles(*store()).paths(), QStringList{u"/games/kept.qsp"_s});
}

struct PathCase {
    const char* name;
    // Both the failure message and the test name come from name, through testsupport::caseName.
    QString path;
};

// Paths full of characters a settings file may escape or misread: text that looks like escape
// codes, real line breaks, backslashes, quotes, registry syntax, Cyrillic and control characters.
const PathCase pathCases[] = {
    {"line feed code", u"/games/a#10b.qsp"_s},
    {"carriage return code", u"/games/#13a.qsp"_s},
    {"both codes", u"/games/#13#10#"_s},
    {"hashes", u"/games/#1#0##/#"_s},
    {"line feed", u"/games/two\nlines.qsp"_s},
    {"carriage returns", u"/games/\r\n\r.qsp"_s},
    {"percent codes", u"/games/100%25 %23%0A%0D%.qsp"_s},
    {"backslashes", u"/games/back\\slash\\"_s},
    {"quotes", u"/games/\"quoted\" 'too'.qsp"_s},
    {"registry syntax", u"/games/[HKEY]\"=dword:1;@"_s},
    {"cyrillic", u"/игры/Пещера тролля.qsp"_s},
    {"controls", u"/games/tab\tdel\u007f\u0001"_s},
};

class RecentFilePaths : public RecentFilesInTheStoreFile,
                        public testing::WithParamInterface<PathCase> {};

TEST_P(RecentFilePaths, ComeBackUnchanged) {
    // A plain path follows the odd one, so an odd path that spilled into its neighbour or split in
    // two would show.
    const QStringList paths{GetParam().path, u"/games/plain.qsp"_s};
    keepRecentFiles(*store(), RecentFiles(paths));
    EXPECT_EQ(editor::readRecentFiles(*store()).paths(), paths);
}

INSTANTIATE_TEST_SUITE_P(Nasty, RecentFilePaths, testing::ValuesIn(pathCases),
                         testsupport::caseName);

} // namespace

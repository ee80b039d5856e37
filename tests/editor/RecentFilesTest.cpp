// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvRecentFiles.h"
#include "xi/XIStorage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using editor::RecentFiles;

namespace {

QStringList numbered(int from, int to) {
    QStringList paths;
    for (int n = from; n >= to; --n)
        paths << u"/games/%1.qsp"_s.arg(n);
    return paths;
}

TEST(RecentFiles, KeepsTheLastEightMostRecentFirstEachOnce) {
    RecentFiles files;
    for (int n = 1; n <= 10; ++n)
        files.add(u"/games/%1.qsp"_s.arg(n));
    EXPECT_EQ(files.paths(), numbered(10, 3));

    files.add(u"/games/5.qsp"_s);
    EXPECT_EQ(files.paths(), QStringList{u"/games/5.qsp"_s} + numbered(10, 6) + numbered(4, 3));

    files.remove(u"/games/10.qsp"_s);
    files.remove(u"/games/missing.qsp"_s);
    EXPECT_EQ(files.paths(), QStringList{u"/games/5.qsp"_s} + numbered(9, 6) + numbered(4, 3));

    files.add({});
    files.add(u"/games/two\nlines.qsp"_s);
    EXPECT_EQ(files.paths().size(), 7);
}

TEST(RecentFiles, AKeptListIsTakenAsItWasWritten) {
    const RecentFiles kept(QStringList{u"/a"_s, u""_s, u"/b"_s, u"/a"_s} + numbered(9, 1));
    EXPECT_EQ(kept.paths(), QStringList({u"/a"_s, u"/b"_s}) + numbered(9, 4));
}

TEST(RecentFiles, LiveInTheSettingsStoreBesideTheOtherValues) {
    TxiMemoryStorage storage;
    storage.WriteString(u"LastFileName"_s, u"/games/last.qsp"_s);
    EXPECT_EQ(editor::readRecentFiles(storage), RecentFiles());

    const RecentFiles files(QStringList{u"/games/Пещера.qsp"_s, u"/games/a b.qsp"_s});
    editor::writeRecentFiles(storage, files);
    EXPECT_EQ(editor::readRecentFiles(storage), files);
    EXPECT_EQ(storage.ReadString(u"LastFileName"_s, {}), u"/games/last.qsp"_s);
}

} // namespace

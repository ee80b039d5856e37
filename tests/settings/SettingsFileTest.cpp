// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/SettingsFile.h"

#include "platform/base/Exception.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryStore.h"
#include "support/TestFiles.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The key RegistryFile writes and reads "k" under. The Registry kind's damaged content opens the
// same key, so its broken line lies inside the key that read() looks up.
const QString userKey = u"HKEY_CURRENT_USER\\Software\\Lorvane"_s;

// Both kinds of settings file, driven the same way: write "k" = value, read "k".
class Store {
public:
    virtual ~Store() = default;
    virtual void write(const QString& value) = 0;
    virtual std::optional<QString> read() = 0;
};

// Adapts the registry store to Store. write() stores the value named "k" under userKey. read()
// returns nullopt when readValue finds nothing; otherwise it returns the value's QString
// alternative.
class RegistryFile : public Store {
public:
    explicit RegistryFile(const QString& path) : store_(path) {}
    void write(const QString& value) override { store_.writeValue(userKey, u"k"_s, value); }
    std::optional<QString> read() override {
        const auto value = store_.readValue(userKey, u"k"_s);
        return value ? std::optional(std::get<QString>(*value)) : std::nullopt;
    }

private:
    platform::RegistryStore store_;
};

// Shares its name with platform::IniFile. Inside this namespace, an unqualified IniFile means this
// adapter, so the member below spells out the namespace. It reads and writes key "k" in section
// "S".
class IniFile : public Store {
public:
    explicit IniFile(const QString& path) : file_(path) {}
    void write(const QString& value) override { file_.writeValue(u"S"_s, u"k"_s, value); }
    std::optional<QString> read() override { return file_.readValue(u"S"_s, u"k"_s); }

private:
    platform::IniFile file_;
};

// One parameter per file format. name names the case through testsupport::caseName. brokenContent
// is a file the reader rejects. brokenLine is the line the damage notice must report for it. open
// makes a new Store on a path at each call.
struct StoreKind {
    const char* name;
    QByteArray brokenContent;
    qsizetype brokenLine;
    std::function<std::unique_ptr<Store>(const QString& path)> open;
};

using testsupport::fileBytes;
using testsupport::writeFile;

const StoreKind storeKinds[] = {
    {"Registry",
     "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
     "\"k\"=\"unterminated\n",
     4, [](const QString& path) { return std::make_unique<RegistryFile>(path); }},
    {"Ini", "[S]\nk=1\nbad=\xff\n", 3,
     [](const QString& path) { return std::make_unique<IniFile>(path); }},
};

// Each test gets a new temporary folder. noticeLog_ is declared after notices_, so it is built
// after, and destroyed before, the vector its handler appends each damage notice to.
class SettingsFileTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString& name) const { return folder_.filePath(name); }

    // write and read open a new store for each call, so every call goes to the file itself. Tests
    // that need one store across several calls call GetParam().open themselves.
    static void write(const QString& path, const QString& value) {
        GetParam().open(path)->write(value);
    }
    static std::optional<QString> read(const QString& path) {
        return GetParam().open(path)->read();
    }

    // Lists everything but folders, including FIFOs, sockets and device files, so a stray lock or
    // temporary file cannot hide. The name order of QDir's default sort is what the expected lists
    // are written in.
    QStringList filesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder_;
    std::vector<platform::SettingsFileDamage> notices_;
    const platform::ScopedSettingsDamageHandler noticeLog_{
        [this](const platform::SettingsFileDamage& damage) { notices_.push_back(damage); }};
};

// A settings file kept in a dotfile repository through a link stays a link: the value
// goes to the linked file, and the lock and temporary files live beside it.
TEST_P(SettingsFileTest, WritesThroughASymbolicLinkToItsTarget) {
    ASSERT_TRUE(QDir(folder_.path()).mkpath(u"dotfiles"_s));
    ASSERT_TRUE(QDir(folder_.path()).mkpath(u"config"_s));
    const QString target = path(u"dotfiles/settings"_s);
    const QString link = path(u"config/settings"_s);
    write(target, u"old"_s);
    // The link's target is relative, so it resolves from the config folder to
    // ../dotfiles/settings.
    ASSERT_TRUE(QFile::link(u"../dotfiles/settings"_s, link));

    write(link, u"new"_s);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(target), u"new"_s);
    EXPECT_EQ(read(link), u"new"_s);
    // Only the link stays in config; no lock or temporary file may appear beside it.
    EXPECT_EQ(filesIn(path(u"config"_s)), QStringList{u"settings"_s});
}

TEST_P(SettingsFileTest, ALinkToAMissingFileCreatesTheFile) {
    const QString link = path(u"settings"_s);
    ASSERT_TRUE(QFile::link(path(u"elsewhere"_s), link));
    write(link, u"v"_s);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(path(u"elsewhere"_s)), u"v"_s);
}

// Two links point at each other. The write must end in an EFileError that names the link, not
// resolve without end.
TEST_P(SettingsFileTest, ALoopOfLinksIsAnErrorNamingTheFile) {
    const QString link = path(u"settings"_s);
    ASSERT_TRUE(QFile::link(path(u"other"_s), link));
    ASSERT_TRUE(QFile::link(link, path(u"other"_s)));
    try {
        write(link, u"v"_s);
        FAIL() << "no error";
    } catch (const platform::EFileError& error) {
        EXPECT_TRUE(error.message().contains(link)) << error.what();
    }
}

// Writers killed between creating their temporary file and renaming it leave it behind;
// the next write under the lock removes every such file, and nothing else.
TEST_P(SettingsFileTest, AWriteRemovesTemporaryFilesThatKilledWritersLeft) {
    // Only "settings.tmp-0badc0de" and the bare "settings.tmp-" carry the "settings.tmp-" prefix,
    // and only they must go. "settings.tmpnote" has no dash, and "other.tmp-12345678" belongs to
    // another file.
    const QString settings = path(u"settings"_s);
    for (const QString& name : {u"settings.tmp-0badc0de"_s, u"settings.tmp-"_s,
                                u"settings.tmpnote"_s, u"other.tmp-12345678"_s})
        writeFile(path(name), "left over");
    write(settings, u"v"_s);
    // settings.lock is still there after the write.
    EXPECT_EQ(filesIn(folder_.path()), (QStringList{u"other.tmp-12345678"_s, u"settings"_s,
                                                    u"settings.lock"_s, u"settings.tmpnote"_s}));
    EXPECT_EQ(read(settings), u"v"_s);
}

TEST_P(SettingsFileTest, AFolderInTheFilesPlaceIsAReadErrorNamingIt) {
    const QString settings = path(u"settings"_s);
    ASSERT_TRUE(QDir(folder_.path()).mkdir(u"settings"_s));
    // ADD_FAILURE, unlike FAIL, does not return from the test, so the write is still tried after a
    // read that raised no error.
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { read(settings); }, [&] { write(settings, u"v"_s); }}) {
        try {
            attempt();
            ADD_FAILURE() << "no error";
        } catch (const platform::EFileError& error) {
            EXPECT_TRUE(error.message().contains(settings)) << error.what();
        }
    }
    // Neither attempt may remove or replace the folder.
    EXPECT_TRUE(QFileInfo(settings).isDir());
}

// A damaged file is told once, with the line where reading stopped; the write that moves
// it aside tells the new name.
TEST_P(SettingsFileTest, DamageIsToldOnceAndTheMoveAsideNamesTheNewFile) {
    const QString settings = path(u"settings"_s);
    writeFile(settings, GetParam().brokenContent);

    // One store is kept, so the two reads below through it, plus one through a new store, show
    // that the notice is not repeated per read or per store.
    const std::unique_ptr<Store> store = GetParam().open(settings);
    EXPECT_EQ(store->read(), std::nullopt);
    EXPECT_EQ(store->read(), std::nullopt);
    EXPECT_EQ(read(settings), std::nullopt);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].filePath, settings);
    EXPECT_EQ(notices_[0].line, GetParam().brokenLine);
    EXPECT_TRUE(notices_[0].movedAsideTo.isEmpty());

    // This write moves the damaged file aside. The second notice keeps the original line and adds
    // the new name, under which the old bytes survive unchanged.
    store->write(u"v"_s);

    ASSERT_EQ(notices_.size(), 2u);
    EXPECT_EQ(notices_[1].filePath, settings);
    EXPECT_EQ(notices_[1].line, GetParam().brokenLine);
    EXPECT_TRUE(notices_[1].movedAsideTo.startsWith(settings + u".broken-"_s));
    EXPECT_EQ(fileBytes(notices_[1].movedAsideTo), GetParam().brokenContent);
    EXPECT_EQ(read(settings), u"v"_s);
    // Reading the rewritten file raises no further notice.
    EXPECT_EQ(notices_.size(), 2u);
}

TEST_P(SettingsFileTest, DamageFirstMetByAWriteIsToldOnceWithTheNewName) {
    const QString settings = path(u"settings"_s);
    writeFile(settings, GetParam().brokenContent);
    // A write that meets the damage first gives one notice, already carrying the moved-aside name.
    write(settings, u"v"_s);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].line, GetParam().brokenLine);
    EXPECT_FALSE(notices_[0].movedAsideTo.isEmpty());
}

// Another program rewriting the file in place, even to the same size within the same
// tick of the file clock, is seen by the next read.
TEST_P(SettingsFileTest, AChangeInPlaceIsSeenByTheNextRead) {
    const QString settings = path(u"settings"_s);
    write(settings, u"1"_s);
    const QByteArray one = fileBytes(settings);
    write(settings, u"2"_s);
    const QByteArray two = fileBytes(settings);
    // Same-size contents mean a change cannot be told from the file's size alone.
    ASSERT_EQ(one.size(), two.size());

    // The store is opened while the file holds "2", so the first pass changes the file back to "1"
    // under it.
    const std::unique_ptr<Store> store = GetParam().open(settings);
    for (const auto& [content, expected] : {std::pair(one, u"1"_s), std::pair(two, u"2"_s)}) {
        QFile file(settings);
        // ReadWrite without Truncate overwrites the bytes in place, keeping the same file rather
        // than replacing it by a rename.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(content);
        file.close();
        EXPECT_EQ(store->read(), expected);
    }
}

// A file whose owner may not write it is the user's to keep, whoever runs the program (tests
// run as root too, whom the system lets write anything): a write leaves it as it is, moves no
// damaged one aside, and is an error naming it.
TEST_P(SettingsFileTest, AReadOnlyFileIsLeftAsItIsAndTheWriteIsAnError) {
    write(path(u"model"_s), u"old"_s);
    // The first case is a valid file made by the store itself. The second is damaged, so it checks
    // that a read-only file is not moved aside either.
    const std::pair<QString, QByteArray> files[] = {{u"settings"_s, fileBytes(path(u"model"_s))},
                                                    {u"damaged"_s, GetParam().brokenContent}};
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString settings = path(name);
        writeFile(settings, content);
        // 0444 is read-only for every class, including the owner.
        ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0444), 0);
        try {
            write(settings, u"new"_s);
            ADD_FAILURE() << "no error";
        } catch (const platform::ESettingsFileReadOnly& error) {
            EXPECT_EQ(error.filePath(), settings);
            EXPECT_TRUE(error.message().contains(settings)) << error.what();
        }
        EXPECT_EQ(fileBytes(settings), content);
        // The mask 07777 keeps the permission bits together with setuid, setgid and sticky, so any
        // change to them fails the check.
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u);
    }
    EXPECT_TRUE(std::ranges::all_of(
        notices_, [](const auto& damage) { return damage.movedAsideTo.isEmpty(); }));
}

// Each case is named after StoreKind::name, giving Registry and Ini.
INSTANTIATE_TEST_SUITE_P(Kinds, SettingsFileTest, testing::ValuesIn(storeKinds),
                         testsupport::caseName);

TEST(FirstInvalidUtf8Line, CountsLinesUpToTheFirstBadSequence) {
    EXPECT_EQ(platform::firstInvalidUtf8Line("\xff"), 1);
    EXPECT_EQ(platform::firstInvalidUtf8Line("a\r\nb\n\xc3\x28\nc"), 3);
    EXPECT_EQ(platform::firstInvalidUtf8Line("\xEF\xBB\xBF"
                                             "a\n\n\xed\xa0\x80"),
              3);
}

} // namespace

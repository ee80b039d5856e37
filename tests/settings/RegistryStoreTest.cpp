// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/RegistryStore.h"

#include "platform/base/Exception.h"
#include "platform/settings/SettingsFile.h"
#include "support/FileReplacements.h"
#include "support/TestFiles.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The key path that read() uses when none is given.
const QString userKey = u"HKEY_CURRENT_USER\\Software\\Lorvane"_s;

class RegistryStoreTest : public testing::Test {
protected:
    QString path() const { return folder_.filePath(u"registry.reg"_s); }

    void writeFile(const QByteArray& bytes) const { testsupport::writeFile(path(), bytes); }

    QByteArray fileBytes() const { return testsupport::fileBytes(path()); }

    // The argument order here is name, then key, the reverse of readValue's, so the key can take a
    // default.
    std::optional<platform::RegistryValue> read(const QString& name,
                                                const QString& key = userKey) const {
        return platform::RegistryStore(path()).readValue(key, name);
    }

    QTemporaryDir folder_;
};

// ---- Reading -------------------------------------------------------------------------------

TEST_F(RegistryStoreTest, ReadsEveryValueFormOfAnExportFile) {
    // The file holds a BOM, CR LF breaks, a comment, the "@" default value and escaped quotes and
    // backslashes. It also has \x escapes of four hex digits, one of them a lone high surrogate,
    // plus a padded and a one-digit dword, a hex list wrapped with a trailing backslash onto an
    // indented line, an empty hex list, and a second key that must stay separate.
    writeFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
              "\r\n"
              "; written by hand\r\n"
              "[HKEY_CURRENT_USER\\Software\\Lorvane]\r\n"
              "@=\"default value\"\r\n"
              "\"Text\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
              "\"Escaped\"=\"\\x0009\\x00E9\\xd83d\"\r\n"
              "\"Number\"=dword:0000000A\r\n"
              "\"Short\"=dword:7\r\n"
              "\"Bytes\"=hex:00,ff,10\r\n"
              "\"Wrapped\"=hex:01,02,\\\r\n"
              "  03,04\r\n"
              "\"Empty\"=hex:\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
              "\"Text\"=\"other\"\r\n");

    EXPECT_EQ(read(QString()), platform::RegistryValue(u"default value"_s));
    EXPECT_EQ(read(u"Text"_s), platform::RegistryValue(u"a \"quoted\" C:\\path"_s));
    EXPECT_EQ(read(u"Escaped"_s), platform::RegistryValue(u"\t\u00e9"_s + QChar(0xD83D)));
    EXPECT_EQ(read(u"Number"_s), platform::RegistryValue(std::uint32_t(10)));
    EXPECT_EQ(read(u"Short"_s), platform::RegistryValue(std::uint32_t(7)));
    EXPECT_EQ(read(u"Bytes"_s), platform::RegistryValue(QByteArray("\x00\xff\x10", 3)));
    EXPECT_EQ(read(u"Wrapped"_s), platform::RegistryValue(QByteArray("\x01\x02\x03\x04", 4)));
    EXPECT_EQ(read(u"Empty"_s), platform::RegistryValue(QByteArray()));
    EXPECT_EQ(read(u"Text"_s, u"HKEY_CURRENT_USER\\Software\\Other"_s),
              platform::RegistryValue(u"other"_s));
}

// Names and key paths must match exactly: case counts, a trailing blank counts, and a parent key
// path does not match its child.
TEST_F(RegistryStoreTest, KeysAndNamesCompareExactly) {
    writeFile("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
              "\"Name\"=\"v\"\n");
    EXPECT_TRUE(read(u"Name"_s).has_value());
    EXPECT_FALSE(read(u"name"_s).has_value());
    EXPECT_FALSE(read(u"Name "_s).has_value());
    EXPECT_FALSE(read(u"Name"_s, u"HKEY_CURRENT_USER\\software\\lorvane"_s).has_value());
    EXPECT_FALSE(read(u"Name"_s, u"HKEY_CURRENT_USER\\Software"_s).has_value());
}

TEST_F(RegistryStoreTest, MissingFileReadsAsEmpty) {
    EXPECT_FALSE(read(u"Name"_s).has_value());
    EXPECT_FALSE(QFile::exists(path()));
}

// A repeated header adds to the same key. The later "A" wins, while "B" from the first block
// stays.
TEST_F(RegistryStoreTest, RepeatedHeadersAndNamesMergeWithTheLastValueWinning) {
    writeFile("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Lorvane]\n\"A\"=\"1\"\n\"B\"=\"1\"\n\n"
              "[HKEY_CURRENT_USER\\Software\\Lorvane]\n\"A\"=\"2\"\n");
    EXPECT_EQ(read(u"A"_s), platform::RegistryValue(u"2"_s));
    EXPECT_EQ(read(u"B"_s), platform::RegistryValue(u"1"_s));
}

const QByteArray validFile = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
                             "\"A\"=\"1\"\n";

TEST_F(RegistryStoreTest, ValidFileOfTheBrokenCasesReads) {
    writeFile(validFile);
    EXPECT_EQ(read(u"A"_s), platform::RegistryValue(u"1"_s));
}

struct BrokenCase {
    const char* name;
    QByteArray file;
    // Lines count from 1, and a wrapped value counts at the line where it starts.
    qsizetype line; // where reading stops
};

// The valid file with one bad line after its value "A".
BrokenCase withBadLine(const char* name, const char* line) {
    return {name, validFile + line + '\n', 5};
}

class RegistryStoreBrokenFile : public RegistryStoreTest,
                                public testing::WithParamInterface<BrokenCase> {};

// One bad line discards the whole file, valid "A" included. Exactly one damage notice must arrive,
// naming the line where parsing stopped.
TEST_P(RegistryStoreBrokenFile, ReadsAsEmptyAndTellsWhereReadingStopped) {
    std::vector<platform::SettingsFileDamage> notices;
    const platform::ScopedSettingsDamageHandler noticeLog(
        [&](const platform::SettingsFileDamage& damage) { notices.push_back(damage); });
    writeFile(GetParam().file);
    EXPECT_FALSE(read(u"A"_s).has_value());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegistryStoreBrokenFile,
    testing::Values(
        BrokenCase{"MissingHeader", validFile.mid(validFile.indexOf('[')), 1},
        BrokenCase{"OtherHeader", "REGEDIT4\n\n" + validFile.mid(validFile.indexOf('[')), 1},
        BrokenCase{"ValueBeforeAnyKey",
                   "Windows Registry Editor Version 5.00\n\n\"B\"=\"1\"\n" +
                       validFile.mid(validFile.indexOf('[')),
                   3},
        BrokenCase{"BadHexAfterAWrappedLine",
                   validFile + "\"B\"=hex:00,\\\n  01,\\\n  0g\n\"C\"=\"1\"\n", 5},
        withBadLine("UnterminatedHeader", "[HKEY_CURRENT_USER\\Software\\Other"),
        withBadLine("EmptyKeyPath", "[]"),
        withBadLine("KeyDeletion", "[-HKEY_CURRENT_USER\\Software\\Other]"),
        withBadLine("UnterminatedText", "\"B\"=\"1"),
        withBadLine("TextFollowedByJunk", "\"B\"=\"1\"x"),
        withBadLine("UnknownEscape", "\"B\"=\"\\n\""),
        withBadLine("ShortCodeEscape", "\"B\"=\"\\x41\""),
        withBadLine("BadCodeEscape", "\"B\"=\"\\x00g1\""), withBadLine("UnquotedName", "B=\"1\""),
        withBadLine("BlankAroundEquals", "\"B\" = \"1\""), withBadLine("DeletedValue", "\"B\"=-"),
        withBadLine("DwordTooLong", "\"B\"=dword:123456789"),
        withBadLine("DwordNotHex", "\"B\"=dword:0000000g"),
        withBadLine("DwordEmpty", "\"B\"=dword:"), withBadLine("HexNotHex", "\"B\"=hex:00,0g"),
        withBadLine("HexOneDigit", "\"B\"=hex:0,00"),
        withBadLine("HexMissingByte", "\"B\"=hex:00,,01"),
        withBadLine("UnknownType", "\"B\"=hex(2):00,00"),
        withBadLine("InvalidUtf8", "\"B\"=\"\xc3\x28\""),
        withBadLine("EncodedSurrogate", "\"B\"=\"\xed\xa0\x80\"")),
    testsupport::caseName);

// ---- Writing -------------------------------------------------------------------------------

TEST_F(RegistryStoreTest, WritesEveryValueFormInExportSyntax) {
    // The file does not exist yet, so the writes create it with the header line and a blank line.
    // Each key block ends with a blank line, and values keep the order of their first write, which
    // puts "@" last. Control characters and lone surrogates become \x escapes of four lowercase
    // digits, while ё and the emoji stay literal. The dword uses eight lowercase digits.
    platform::RegistryStore store(path());
    store.writeValue(userKey, u"Text"_s, u"C:\\dir \"x\""_s);
    store.writeValue(userKey, u"Controls"_s,
                     u"\n\u007f\u0085"_s + QChar(0xDC00) + u"\U0001F600ё"_s);
    store.writeValue(userKey, u"Number"_s, std::uint32_t(0xfffffff6));
    store.writeValue(userKey, u"Bytes"_s, QByteArray("\x00\x0a\xff", 3));
    store.writeValue(userKey, QString(), u"default"_s);
    store.writeValue(u"HKEY_CURRENT_USER\\Second"_s, u"Empty"_s, QByteArray());

    EXPECT_EQ(QString::fromUtf8(fileBytes()),
              u"Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
              "\"Text\"=\"C:\\\\dir \\\"x\\\"\"\n"
              "\"Controls\"=\"\\x000a\\x007f\\x0085\\xdc00\U0001F600ё\"\n"
              "\"Number\"=dword:fffffff6\n"
              "\"Bytes\"=hex:00,0a,ff\n"
              "@=\"default\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Second]\n"
              "\"Empty\"=hex:\n"
              "\n"_s);
}

TEST_F(RegistryStoreTest, AnyTextRoundTripsThroughTheFile) {
    // Every code unit below 0x800 is used, plus both lone surrogate kinds, a valid pair and
    // U+FFFF. The same string serves as name and value, so both need lossless escaping.
    QString everyUnit;
    for (char16_t unit = 0; unit < 0x0800; ++unit)
        everyUnit += QChar(unit);
    everyUnit += QChar(0xD800) + u"\U0001F600"_s + QChar(0xDFFF) + QChar(0xFFFF);
    platform::RegistryStore store(path());
    store.writeValue(userKey, everyUnit, everyUnit);
    EXPECT_EQ(store.readValue(userKey, everyUnit), platform::RegistryValue(everyUnit));
}

// "x" changes in place. "w" joins the existing block B even though block C was created before it,
// and the new key C goes after every existing block.
TEST_F(RegistryStoreTest, RewriteKeepsOtherKeysAndValuesInTheirPlaces) {
    writeFile("Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n\n"
              "[HKEY_CURRENT_USER\\B]\n\"z\"=dword:00000003\n");
    platform::RegistryStore store(path());
    store.writeValue(u"HKEY_CURRENT_USER\\A"_s, u"x"_s, u"changed"_s);
    store.writeValue(u"HKEY_CURRENT_USER\\C"_s, u"new"_s, u"n"_s);
    store.writeValue(u"HKEY_CURRENT_USER\\B"_s, u"w"_s, u"added"_s);
    EXPECT_EQ(fileBytes(), QByteArray("Windows Registry Editor Version 5.00\n\n"
                                      "[HKEY_CURRENT_USER\\A]\n\"x\"=\"changed\"\n\"y\"=\"2\"\n\n"
                                      "[HKEY_CURRENT_USER\\B]\n\"z\"=dword:00000003\n"
                                      "\"w\"=\"added\"\n\n"
                                      "[HKEY_CURRENT_USER\\C]\n\"new\"=\"n\"\n\n"));
}

// updateValue hands the callback the stored value, nullopt at first, and stores what it returns.
// The second call therefore sees 1 and stores 2.
TEST_F(RegistryStoreTest, UpdateSeesTheCurrentValue) {
    platform::RegistryStore store(path());
    std::vector<std::optional<platform::RegistryValue>> seen;
    const auto increment = [&](const std::optional<platform::RegistryValue>& current) {
        seen.push_back(current);
        return platform::RegistryValue(current ? std::get<std::uint32_t>(*current) + 1
                                               : std::uint32_t(1));
    };
    store.updateValue(userKey, u"n"_s, increment);
    store.updateValue(userKey, u"n"_s, increment);
    EXPECT_EQ(seen, (std::vector<std::optional<platform::RegistryValue>>{
                        std::nullopt, platform::RegistryValue(std::uint32_t(1))}));
    EXPECT_EQ(store.readValue(userKey, u"n"_s), platform::RegistryValue(std::uint32_t(2)));
}

// ---- Writing together ------------------------------------------------------------------------

platform::RegistryValue number(std::uint32_t value) {
    return platform::RegistryValue(value);
}

// Inside a group, reads see the group's own unsaved writes, including those from a nested group.
// The file is replaced once when the outer group ends, and a group that only reads replaces
// nothing. "kept" is written before the replacements are counted.
TEST_F(RegistryStoreTest, WritesTogetherReplaceTheFileOnceAndAreReadBackInside) {
    platform::RegistryStore store(path());
    store.writeValue(userKey, u"kept"_s, number(1));
    const testsupport::FileReplacements replacements(path());
    store.updateTogether([&] {
        store.writeValue(userKey, u"a"_s, number(1));
        store.updateValue(userKey, u"kept"_s, [](const auto& current) {
            return number(std::get<std::uint32_t>(*current) + 1);
        });
        // A nested call, as a container saving its children inside a tree makes.
        store.updateTogether([&] { store.writeValue(userKey, u"b"_s, u"text"_s); });
        EXPECT_EQ(store.readValue(userKey, u"a"_s), number(1));
        store.writeValue(userKey, u"a"_s, number(3));
    });
    EXPECT_EQ(replacements.count(), 1);
    EXPECT_EQ(read(u"a"_s), number(3));
    EXPECT_EQ(read(u"kept"_s), number(2));
    EXPECT_EQ(read(u"b"_s), platform::RegistryValue(u"text"_s));

    store.updateTogether([&] { EXPECT_EQ(store.readValue(userKey, u"a"_s), number(3)); });
    EXPECT_EQ(replacements.count(), 0) << "a read alone rewrote the file";
}

TEST_F(RegistryStoreTest, ChangesThatRaiseWriteNothing) {
    platform::RegistryStore store(path());
    store.writeValue(userKey, u"a"_s, number(1));
    const QByteArray before = fileBytes();
    // The second write uses an empty key path, which is refused, so the group throws after it has
    // already changed "a".
    const auto failHalfway = [&] {
        store.writeValue(userKey, u"a"_s, number(2));
        store.writeValue(QString(), u"b"_s, number(2));
    };
    EXPECT_THROW(store.updateTogether(failHalfway), platform::EFileError);
    // The write of "a" = 2 made before the throw is dropped, both on disk and in what the store
    // reads back.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(store.readValue(userKey, u"a"_s), number(1));
}

// Every group of writes starts from the file as it is then, so what another writer put there
// between two groups stays.
TEST_F(RegistryStoreTest, WritesTogetherKeepWhatAnotherWriterChangedBetween) {
    // Two objects share one file. The second object's write lands between the first object's
    // groups, and the first object's next group must see it and keep it.
    platform::RegistryStore first(path());
    platform::RegistryStore second(path());
    first.updateTogether([&] { first.writeValue(userKey, u"first"_s, number(1)); });
    second.writeValue(userKey, u"second"_s, number(2));
    first.updateTogether([&] {
        EXPECT_EQ(first.readValue(userKey, u"second"_s), number(2));
        first.writeValue(userKey, u"third"_s, number(3));
    });
    for (const auto& [name, value] :
         {std::pair(u"first"_s, 1u), std::pair(u"second"_s, 2u), std::pair(u"third"_s, 3u)})
        EXPECT_EQ(read(name), number(value)) << name.toStdString();
}

// flock() would make the second object wait for the first, held by the same thread, forever.
TEST_F(RegistryStoreTest, WritingThroughAnotherObjectInsideWritesTogetherIsAnError) {
    platform::RegistryStore store(path());
    platform::RegistryStore other(path());
    // Inside the group the other object's write must raise EFileError, not block. Once the group
    // is over, the same write goes through.
    EXPECT_THROW(store.updateTogether([&] { other.writeValue(userKey, u"a"_s, number(1)); }),
                 platform::EFileError);
    other.writeValue(userKey, u"a"_s, number(2));
    EXPECT_EQ(read(u"a"_s), number(2));
}

// Refused key paths are an empty one, ones with a line break, a tab or a lone surrogate, and one
// starting with "-". The error quotes the key path, and no file is created.
TEST_F(RegistryStoreTest, KeyPathsAHeaderCannotHoldAreRefused) {
    platform::RegistryStore store(path());
    for (const QString& keyPath :
         {QString(), u"HKEY_CURRENT_USER\\line\nbreak"_s, u"HKEY_CURRENT_USER\\tab\t"_s,
          u"HKEY_CURRENT_USER\\"_s + QChar(0xD800), u"-Software\\Other"_s}) {
        SCOPED_TRACE(keyPath.toStdString());
        try {
            store.writeValue(keyPath, u"n"_s, u"v"_s);
            ADD_FAILURE() << "no error";
        } catch (const platform::EFileError& error) {
            EXPECT_TRUE(error.message().contains(u'"' + keyPath + u'"')) << error.what();
        }
    }
    EXPECT_FALSE(QFile::exists(path()));
}

// A value before any key makes the file damaged. The write moves it to a single
// "registry.reg.broken-*" file with its bytes unchanged, then writes a fresh file.
TEST_F(RegistryStoreTest, BrokenFileIsMovedAsideBeforeTheWrite) {
    const QByteArray broken = "Windows Registry Editor Version 5.00\n\n\"orphan\"=\"1\"\n";
    writeFile(broken);
    platform::RegistryStore(path()).writeValue(userKey, u"n"_s, u"v"_s);

    const QStringList aside =
        QDir(folder_.path()).entryList({u"registry.reg.broken-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::fileBytes(folder_.filePath(aside[0])), broken);
    EXPECT_EQ(read(u"n"_s), platform::RegistryValue(u"v"_s));
}

TEST_F(RegistryStoreTest, ReplacedFileKeepsItsPermissions) {
    writeFile("Windows Registry Editor Version 5.00\n\n");
    // The test sets mode 0640 itself, so the check below can only pass if the replacement copies
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    platform::RegistryStore(path()).writeValue(userKey, u"n"_s, u"v"_s);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    // Masking with 07777 compares the permission bits together with the setuid, setgid and sticky
    // bits, and ignores the file type bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(RegistryStoreLocation, FollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    const QString configured = platform::RegistryStore::defaultFilePath();
    // An empty XDG_CONFIG_HOME must count as unset, which gives the default under the home folder.
    qputenv("XDG_CONFIG_HOME", "");
    const QString unset = platform::RegistryStore::defaultFilePath();
    // The old value is restored before any assertion runs, so later tests see the environment as
    // it was.
    qputenv("XDG_CONFIG_HOME", saved);

    EXPECT_EQ(configured, u"/somewhere/config/lorvane/registry.reg"_s);
    EXPECT_EQ(unset, QDir::homePath() + u"/.config/lorvane/registry.reg"_s);
}

} // namespace

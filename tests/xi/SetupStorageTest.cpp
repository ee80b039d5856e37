// SPDX-License-Identifier: GPL-3.0-or-later
#include "XiTestNodes.h"
#include "platform/base/Cp1251Codec.h"
#include "platform/base/Exception.h"
#include "support/FileReplacements.h"
#include "support/SettingsFolder.h"
#include "support/TestFiles.h"
#include "support/TestNames.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// ---- Line-break escaping -------------------------------------------------------------------

struct EscapeCase {
    QString text;
    QString escaped;
};

// Each case is checked in both directions, so escaping must give exactly the stored form and
// unescaping that form must give back the original text. A '#' with no code after it stays as it
// is, and empty text stays empty.
TEST(LineBreakEscaping, EscapesLineFeedsThenCarriageReturns) {
    const EscapeCase cases[] = {
        {u"first\r\nsecond"_s, u"first#13#10second"_s},
        {u"\n"_s, u"#10"_s},
        {u"\r"_s, u"#13"_s},
        {u"\n\r"_s, u"#10#13"_s},
        {u"# and ## stay"_s, u"# and ## stay"_s},
        {u""_s, u""_s},
    };
    // SCOPED_TRACE labels any failure with the escaped form, so a failing case can be told apart
    // from the others.
    for (const EscapeCase& escapeCase : cases) {
        SCOPED_TRACE(escapeCase.escaped.toStdString());
        EXPECT_EQ(EscapeLineBreaks(escapeCase.text), escapeCase.escaped);
        EXPECT_EQ(UnescapeLineBreaks(escapeCase.escaped), escapeCase.text);
    }
}

// Only unescaping is checked here: text typed by hand that looks like a code is decoded too. Only
// the exact sequences "#10" and "#13" count, read left to right. For example, "##10" keeps the
// first '#' and decodes the "#10" after it, and "#100" decodes "#10" and leaves the "0".
TEST(LineBreakEscaping, UnescapesExactlyTheTwoCodes) {
    const EscapeCase cases[] = {
        {u"a\nb"_s, u"a#10b"_s},    // "#10" written by hand is a line feed too
        {u"#\n"_s, u"##10"_s},      // the code after a lone '#'
        {u"\n0"_s, u"#100"_s},      // a longer number is not a longer code
        {u"#1#0"_s, u"#1#0"_s},     // no code
        {u"#9 #32"_s, u"#9 #32"_s}, // only 10 and 13 are codes
        {u"\r\n"_s, u"#13#10"_s},
    };
    for (const EscapeCase& escapeCase : cases) {
        SCOPED_TRACE(escapeCase.escaped.toStdString());
        EXPECT_EQ(UnescapeLineBreaks(escapeCase.escaped), escapeCase.text);
    }
}

// ---- Fixture -------------------------------------------------------------------------------

const QString iniFileName = u"settings.ini"_s;

using testsupport::SettingsFolder;

using testsupport::fileBytes;
using testsupport::writeFile;

// Besides naming each case of the parameterized suites, this text is passed to the writer process
// through the environment, where it is compared against this function again to pick the back end.
QString kindName(TxiStorageKind kind) {
    return kind == TxiStorageKind::skRegistry ? u"Registry"_s : u"IniFile"_s;
}

// Every TEST_P of this fixture runs once per storage kind. SettingsFolder supplies the folder that
// both back ends write into, and the tests check the resulting store file directly.
class SetupStorageTest : public testing::TestWithParam<TxiStorageKind> {
protected:
    TxiStorageKind kind() const { return GetParam(); }
    bool isRegistry() const { return kind() == TxiStorageKind::skRegistry; }

    // The registry storage of the editor, or an INI file named without a folder, which
    // goes to the same settings folder.
    IxiStoragePtr createStorage(const QString& section = u"Lorvane"_s) const {
        // For the registry back end, the path "Software" is a key under HKEY_CURRENT_USER, as the
        // expected file text further down shows. For INI files it is a bare file name.
        return TxiSetupStorage::CreateStorage(kind(), isRegistry() ? u"Software"_s : iniFileName,
                                              section);
    }

    QString storeFilePath() const {
        // Both back ends keep their data in one file inside the same folder. The registry back end
        // uses a .reg text file, and the INI back end uses the named file.
        return folder_.lorvaneFolder() + (isRegistry() ? u"/registry.reg"_s : u"/"_s + iniFileName);
    }

    // The store file is decoded as UTF-8, so the exact-text checks also cover non-ASCII
    // characters.
    QString storeText() const { return QString::fromUtf8(fileBytes(storeFilePath())); }

    SettingsFolder folder_;
};

// This instantiates every SetupStorageTest case for both kinds. The kind-specific suites further
// down subclass the fixture so that they run for only one of them.
INSTANTIATE_TEST_SUITE_P(BothBackEnds, SetupStorageTest,
                         testing::Values(TxiStorageKind::skIniFile, TxiStorageKind::skRegistry),
                         testsupport::caseNameBy(kindName));

// ---- Values --------------------------------------------------------------------------------

TEST_P(SetupStorageTest, CreatingWritesNothing) {
    // The storage object is created and then dropped without any reads or writes. It must not
    // create the settings folder just by existing.
    createStorage();
    EXPECT_FALSE(QFileInfo::exists(folder_.lorvaneFolder()));
}

TEST_P(SetupStorageTest, MissingKeysGiveDefaults) {
    const IxiStoragePtr storage = createStorage();
    // A default is returned for each value type, and reading must not create the store file
    // either, which the last check confirms.
    EXPECT_EQ(storage->ReadInteger(u"k"_s, -7), -7);
    EXPECT_EQ(storage->ReadFloat(u"k"_s, 1.5), 1.5);
    EXPECT_EQ(storage->ReadString(u"k"_s, u"default"_s), u"default"_s);
    EXPECT_TRUE(storage->ReadBool(u"k"_s, true));
    EXPECT_FALSE(storage->ReadBool(u"k"_s, false));
    EXPECT_EQ(storage->ReadDateTime(u"k"_s, 45000.5), 45000.5);
    EXPECT_FALSE(QFileInfo::exists(storeFilePath()));
}

TEST_P(SetupStorageTest, MissingSectionGivesDefaultsWhereOtherSectionsHoldTheKey) {
    // The key exists, but only in another section of the same store. The lookup must stay within
    // its own section.
    createStorage(u"Other"_s)->WriteString(u"k"_s, u"other"_s);
    EXPECT_EQ(createStorage()->ReadString(u"k"_s, u"default"_s), u"default"_s);
}

TEST_P(SetupStorageTest, IntegersRoundTrip) {
    const IxiStoragePtr storage = createStorage();
    // These values include both ends of the 32-bit range, so the stored form must keep the full
    // range without clipping.
    for (const std::int32_t value : {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()}) {
        storage->WriteInteger(u"k"_s, value);
        EXPECT_EQ(storage->ReadInteger(u"k"_s, 12345), value);
    }
}

TEST_P(SetupStorageTest, FloatsRoundTripExactly) {
    const IxiStoragePtr storage = createStorage();
    // The values include ones without a short decimal form (0.1, 1/3), the smallest subnormal
    // (5e-324), a huge negative number and infinity. EXPECT_EQ demands bit-exact equality, so the
    // text or bytes stored must keep every bit.
    for (const double value : {0.1, 1.0 / 3.0, -1e300, 5e-324, 123456789.125, 0.0,
                               std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        storage->WriteFloat(u"k"_s, value);
        EXPECT_EQ(storage->ReadFloat(u"k"_s, 99.0), value);
    }
}

TEST_P(SetupStorageTest, DateTimesRoundTrip) {
    const IxiStoragePtr storage = createStorage();
    // 1/86400000 of a day is one millisecond. EXPECT_DOUBLE_EQ allows a few units in the last
    // place, because a date-time that goes through text at millisecond precision need not come
    // back bit-exact.
    for (const TDateTime value : {45000.5, -1.25, 36526.0 + 1.0 / 86400000.0, 0.0}) {
        SCOPED_TRACE(value);
        storage->WriteDateTime(u"k"_s, value);
        EXPECT_DOUBLE_EQ(storage->ReadDateTime(u"k"_s, 99.0), value);
    }
}

TEST_P(SetupStorageTest, BoolsAreStoredAsTheTexts1And0) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteBool(u"on"_s, true);
    storage->WriteBool(u"off"_s, false);
    // Writing a bool stores the strings "1" and "0", so reading the same key as a string sees
    // those texts.
    EXPECT_EQ(storage->ReadString(u"on"_s, {}), u"1"_s);
    EXPECT_EQ(storage->ReadString(u"off"_s, {}), u"0"_s);
    EXPECT_TRUE(storage->ReadBool(u"on"_s, false));
    EXPECT_FALSE(storage->ReadBool(u"off"_s, true));
}

TEST_P(SetupStorageTest, BoolsReadFromTextAsIntegers) {
    struct BoolCase {
        const char* text;
        bool defaultValue;
        bool expected;
    };
    // Any integer text counts as a bool, with nonzero meaning true: "-3" gives true. Text that is
    // not an integer, such as "yes", gives whatever default is passed, which is why it appears
    // twice with opposite defaults.
    const BoolCase cases[] = {{"1", false, true},
                              {"0", true, false},
                              {"-3", false, true},
                              {"yes", true, true},
                              {"yes", false, false}};
    const IxiStoragePtr storage = createStorage();
    for (const BoolCase& boolCase : cases) {
        SCOPED_TRACE(boolCase.text);
        storage->WriteString(u"k"_s, QString::fromLatin1(boolCase.text));
        EXPECT_EQ(storage->ReadBool(u"k"_s, boolCase.defaultValue), boolCase.expected);
    }
}

TEST_P(SetupStorageTest, IntegerTextIsReadAsDecimalAndOtherTextGivesTheDefault) {
    struct IntegerCase {
        const char* text;
        std::int32_t expected;
    };
    // The whole text must be a decimal number that fits in 32 bits. "12abc" fails because of its
    // trailing letters, "1.5" fails because of its fraction, and "2147483648" fails because it is
    // one above the largest int32. Each failure returns the default, 5.
    const IntegerCase cases[] = {{"42", 42}, {"-17", -17},      {"abc", 5}, {"12abc", 5},
                                 {"", 5},    {"2147483648", 5}, {"1.5", 5}};
    const IxiStoragePtr storage = createStorage();
    for (const IntegerCase& integerCase : cases) {
        SCOPED_TRACE(integerCase.text);
        storage->WriteString(u"k"_s, QString::fromLatin1(integerCase.text));
        EXPECT_EQ(storage->ReadInteger(u"k"_s, 5), integerCase.expected);
    }
}

TEST_P(SetupStorageTest, TextWithLineBreaksIsStoredEscapedAndReadsBack) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteString(u"k"_s, u"first\r\nsecond"_s);
    // The store file must hold the escaped form, not raw line breaks, which would otherwise split
    // the entry across lines.
    EXPECT_TRUE(storeText().contains(u"first#13#10second"_s)) << storeText().toStdString();
    EXPECT_EQ(storage->ReadString(u"k"_s, {}), u"first\r\nsecond"_s);
}

TEST_P(SetupStorageTest, LiteralCodeTextReadsBackAsLineBreak) {
    const IxiStoragePtr storage = createStorage();
    // Strings are unescaped on every read, so a stored literal "#10" comes back as a line feed.
    storage->WriteString(u"k"_s, u"a#10b"_s);
    EXPECT_EQ(storage->ReadString(u"k"_s, {}), u"a\nb"_s);
    // The default passed to ReadString goes through the same unescaping: "x#13" comes back as x
    // followed by a carriage return.
    EXPECT_EQ(storage->ReadString(u"missing"_s, u"x#13"_s), u"x\r"_s);
}

TEST_P(SetupStorageTest, ValuesWrittenThroughOneStorageAreSeenByAnother) {
    const IxiStoragePtr writer = createStorage();
    const IxiStoragePtr reader = createStorage();
    // The reader reads first, so a storage that kept an earlier view of the file would return
    // stale data. The later read must see the writer's value.
    reader->ReadString(u"k"_s, {});
    writer->WriteString(u"k"_s, u"fresh"_s);
    EXPECT_EQ(reader->ReadString(u"k"_s, {}), u"fresh"_s);
}

TEST_P(SetupStorageTest, KeysAreUsedUnchanged) {
    // Keys are compared exactly: case, surrounding blanks and a colon all make distinct keys.
    const IxiStoragePtr storage = createStorage();
    storage->WriteString(u"Key"_s, u"upper"_s);
    storage->WriteString(u"key"_s, u"lower"_s);
    storage->WriteString(u" key "_s, u"blanks"_s);
    storage->WriteString(u"node:Caption"_s, u"colon"_s);
    EXPECT_EQ(storage->ReadString(u"Key"_s, {}), u"upper"_s);
    EXPECT_EQ(storage->ReadString(u"key"_s, {}), u"lower"_s);
    EXPECT_EQ(storage->ReadString(u" key "_s, {}), u"blanks"_s);
    EXPECT_EQ(storage->ReadString(u"node:Caption"_s, {}), u"colon"_s);
}

QString loneSurrogate() {
    // 0xD83D is a high surrogate that is not followed by a low one, so this string has no valid
    // UTF-16 pairing and no UTF-8 form.
    return QString(QChar(0xD83D)) + u"x"_s;
}

// Texts that a file format easily mangles.
std::vector<QString> awkwardTexts() {
    // These texts cover control characters, including NUL and C1 codes, quotes, backslashes,
    // Cyrillic, characters outside the BMP, blanks at both ends, and INI syntax characters.
    return {u"tab\there"_s,
            QString(QChar(0)) + u"nul, \x01, \x1f, \x7f, \u0085, \u0098"_s,
            u"\"quoted\" 'single'"_s,
            u"C:\\Games\\quest.qsp\\"_s,
            u"\\\" \\x0041 \\\\"_s,
            u"Съешь же ещё этих мягких французских булок"_s,
            u"emoji \U0001F600 and \U0001F3F3\uFE0F"_s,
            u" leading and trailing blanks "_s,
            u"equals = sign, [brackets], ; semicolon"_s};
}

TEST_P(SetupStorageTest, TextsOfAnyCharactersRoundTrip) {
    const IxiStoragePtr storage = createStorage();
    for (const QString& text : awkwardTexts()) {
        SCOPED_TRACE(text.toStdString());
        storage->WriteString(u"k"_s, text);
        EXPECT_EQ(storage->ReadString(u"k"_s, {}), text);
    }
}

TEST_P(SetupStorageTest, NamesOfAnyCharactersRoundTrip) {
    const IxiStoragePtr storage = createStorage();
    const std::vector<QString> texts = awkwardTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // '=' cannot be part of an INI key; the registry holds it.
        const QString name = isRegistry() ? texts[i] : QString(texts[i]).remove(u'=');
        // Each key gets i + 1, so a default of 0 can never be mistaken for a stored value.
        storage->WriteInteger(name, static_cast<std::int32_t>(i) + 1);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString name = isRegistry() ? texts[i] : QString(texts[i]).remove(u'=');
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(storage->ReadInteger(name, 0), static_cast<std::int32_t>(i) + 1);
    }
}

TEST_P(SetupStorageTest, LoneSurrogatesRoundTripInTheRegistryAndAreRefusedByIniFiles) {
    const IxiStoragePtr storage = createStorage();
    if (isRegistry()) {
        storage->WriteString(loneSurrogate(), loneSurrogate());
        EXPECT_EQ(storage->ReadString(loneSurrogate(), {}), loneSurrogate());
    } else {
        // The INI back end refuses a lone surrogate whether it appears in the value or in the key.
        EXPECT_THROW(storage->WriteString(u"k"_s, loneSurrogate()), platform::EFileError);
        EXPECT_THROW(storage->WriteString(loneSurrogate(), u"v"_s), platform::EFileError);
    }
}

// ---- Binary values -------------------------------------------------------------------------

TEST_P(SetupStorageTest, BinaryValuesOfEveryByteRoundTrip) {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes.append(static_cast<char>(value));
    const IxiStoragePtr storage = createStorage();
    storage->WriteBinary(u"k"_s, bytes.constData(), static_cast<std::int32_t>(bytes.size()));

    // With no buffer, ReadBinary returns the stored length, so a caller can size a buffer before
    // reading.
    EXPECT_EQ(storage->ReadBinary(u"k"_s, nullptr, 0, nullptr, 0), 256);
    QByteArray read(256, '\0');
    EXPECT_EQ(storage->ReadBinary(u"k"_s, read.data(), 256, nullptr, 0), 256);
    EXPECT_EQ(read, bytes);
}

TEST_P(SetupStorageTest, BinaryReadsCopyWhatFitsOrCount) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteBinary(u"k"_s, "0123456789", 10);

    // A null buffer returns the full length, 10, even though a capacity of 4 is passed.
    EXPECT_EQ(storage->ReadBinary(u"k"_s, nullptr, 4, nullptr, 0), 10);
    char buffer[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
    // With a real buffer, only the first 4 bytes are copied and the count returned is 4. The dots
    // show that nothing past the capacity is written.
    EXPECT_EQ(storage->ReadBinary(u"k"_s, buffer, 4, nullptr, 0), 4);
    EXPECT_EQ(QByteArray(buffer, 8), QByteArray("0123...."));
    // For a missing key, the 4 default bytes are copied and 4 is returned. With no default, the
    // result is 0.
    EXPECT_EQ(storage->ReadBinary(u"missing"_s, buffer, 8, "dflt", 4), 4);
    EXPECT_EQ(QByteArray(buffer, 8), QByteArray("dflt...."));
    EXPECT_EQ(storage->ReadBinary(u"missing"_s, nullptr, 0, nullptr, 0), 0);
}

// ---- Kinds of values -----------------------------------------------------------------------

class RegistrySetupStorageTest : public SetupStorageTest {};
// This suite is instantiated with the registry kind only, for checks of the .reg file format.
INSTANTIATE_TEST_SUITE_P(RegistryOnly, RegistrySetupStorageTest,
                         testing::Values(TxiStorageKind::skRegistry),
                         testsupport::caseNameBy(kindName));

TEST_P(RegistrySetupStorageTest, LastFileNameIsAStringValueOfTheEditorsKey) {
    TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"Software"_s, u"Lorvane"_s)
        ->WriteString(u"LastFileName"_s, u"/home/ann/Квест \"1\".qsp"_s);
    // The whole file is compared: the .reg header, a blank line, the key path, then one line per
    // value. Quotes inside the value are escaped with a backslash, and Cyrillic is kept as text.
    EXPECT_EQ(storeText(), u"Windows Registry Editor Version 5.00\n"
                           "\n"
                           "[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
                           "\"LastFileName\"=\"/home/ann/Квест \\\"1\\\".qsp\"\n"
                           "\n"_s);
}

TEST_P(RegistrySetupStorageTest, ValueKindsAreKeptApartInTheFile) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteInteger(u"Count"_s, 10);
    storage->WriteBool(u"Flag"_s, true);
    storage->WriteFloat(u"Scale"_s, 1.5);
    storage->WriteDateTime(u"When"_s, 2.0);
    storage->WriteString(u"Text"_s, u"a\nb"_s);
    const QString text = storeText();
    // An integer becomes a dword in hex digits, so 10 is 0000000a. A bool becomes the string "1".
    EXPECT_TRUE(text.contains(u"\n\"Count\"=dword:0000000a\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\n\"Flag\"=\"1\"\n"_s));
    // Floats and date-times become the eight bytes of the IEEE double in little-endian order: 1.5
    // is 0x3FF8000000000000 and 2.0 is 0x4000000000000000.
    EXPECT_TRUE(text.contains(u"\n\"Scale\"=hex:00,00,00,00,00,00,f8,3f\n"_s));
    EXPECT_TRUE(text.contains(u"\n\"When\"=hex:00,00,00,00,00,00,00,40\n"_s));
    EXPECT_TRUE(text.contains(u"\n\"Text\"=\"a#10b\"\n"_s));
}

// An integer written over an existing string value keeps the string kind and becomes decimal text.
// Written over a binary value, it becomes a dword.
TEST_P(RegistrySetupStorageTest, IntegerOverAStringValueIsWrittenAsDecimalText) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteString(u"Count"_s, u"old"_s);
    storage->WriteInteger(u"Count"_s, -42);
    EXPECT_TRUE(storeText().contains(u"\"Count\"=\"-42\""_s));
    EXPECT_EQ(storage->ReadInteger(u"Count"_s, 0), -42);

    storage->WriteFloat(u"Other"_s, 1.0);
    storage->WriteInteger(u"Other"_s, 3);
    EXPECT_TRUE(storeText().contains(u"\"Other\"=dword:00000003"_s));
}

TEST_P(RegistrySetupStorageTest, ReadsOfTheWrongKindRaiseFileErrorsNamingTheFile) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteString(u"Text"_s, u"1.5"_s);
    storage->WriteInteger(u"Number"_s, 1);
    storage->WriteFloat(u"Binary"_s, 1.5);
    // Each of these reads asks for a value kind that differs from the kind stored under the key.
    const std::function<void()> wrongReads[] = {
        [&] { storage->ReadFloat(u"Text"_s, 0); },
        [&] { storage->ReadDateTime(u"Text"_s, 0); },
        [&] { storage->ReadFloat(u"Number"_s, 0); },
        [&] { storage->ReadDateTime(u"Number"_s, 0); },
        [&] { storage->ReadString(u"Number"_s, {}); },
        [&] { storage->ReadString(u"Binary"_s, {}); },
        [&] { storage->ReadInteger(u"Binary"_s, 0); },
        [&] { storage->ReadBool(u"Binary"_s, false); },
    };
    // Every read must throw EFileError whose message contains the store path. A read that returns
    // normally counts as a failure.
    for (const auto& read : wrongReads) {
        try {
            read();
            ADD_FAILURE() << "no error raised";
        } catch (const platform::EFileError& error) {
            EXPECT_TRUE(error.message().contains(storeFilePath())) << error.what();
        }
    }
}

TEST_P(RegistrySetupStorageTest, BinaryValueOfAnotherLengthIsNoFloat) {
    // This is a hand-written binary value of only four bytes, which is too short to be an
    // eight-byte double.
    writeFile(storeFilePath(), "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
                               "\"Short\"=hex:00,00,f8,3f\n");
    EXPECT_THROW(createStorage()->ReadFloat(u"Short"_s, 0), platform::EFileError);
}

TEST_P(RegistrySetupStorageTest, PathAndSectionAreJoinedIntoOneKeyPath) {
    // Leading and trailing backslashes of the path are dropped before it is joined to the section.
    TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"\\Software\\Vendor\\"_s, u"Sub"_s)
        ->WriteInteger(u"k"_s, 1);
    // With an empty section, the key path is the path alone.
    TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"Software"_s, QString())
        ->WriteInteger(u"k"_s, 2);
    const QString text = storeText();
    EXPECT_TRUE(text.contains(u"\n[HKEY_CURRENT_USER\\Software\\Vendor\\Sub]\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"\n[HKEY_CURRENT_USER\\Software]\n"_s));
}

TEST_P(RegistrySetupStorageTest, RelativeConfigHomeFallsBackToHomeConfig) {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require, so the store
    // must go under $HOME/.config instead. HOME is pointed at the test folder and restored by the
    // scope guard.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    const QString home = qEnvironmentVariable("HOME");
    qputenv("HOME", QFile::encodeName(folder_.home()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", QFile::encodeName(home)); });

    createStorage()->WriteInteger(u"k"_s, 1);
    EXPECT_TRUE(QFileInfo::exists(folder_.home() + u"/.config/lorvane/registry.reg"_s));
    // Nothing may be created relative to the working directory.
    EXPECT_FALSE(QFileInfo::exists(u"relative"_s));
}

class IniSetupStorageTest : public SetupStorageTest {};
// This suite is instantiated with the INI-file kind only, for checks of that file format.
INSTANTIATE_TEST_SUITE_P(IniFileOnly, IniSetupStorageTest,
                         testing::Values(TxiStorageKind::skIniFile),
                         testsupport::caseNameBy(kindName));

TEST_P(IniSetupStorageTest, ValuesAreKeyLinesOfTheSection) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteInteger(u"Count"_s, -10);
    storage->WriteBool(u"Flag"_s, true);
    storage->WriteFloat(u"Scale"_s, 0.1);
    storage->WriteDateTime(u"When"_s, 45000.75);
    storage->WriteString(u"Text"_s, u"a\r\nb"_s);
    // The INI file gets one key=value line per value, in write order. Integers and bools are
    // decimal text, and floats are the shortest text that reads back exactly. A date-time is ISO
    // text with milliseconds: the fraction .75 of a day is 18:00.
    EXPECT_EQ(storeText(), u"[Lorvane]\n"
                           "Count=-10\n"
                           "Flag=1\n"
                           "Scale=0.1\n"
                           "When=2023-03-15T18:00:00.000\n"
                           "Text=a#13#10b\n"_s);
}

// On INI files every value is text, so a non-number read as an integer, float or date-time just
// returns the default instead of raising.
TEST_P(IniSetupStorageTest, UnparsableNumbersGiveTheDefault) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteString(u"k"_s, u"abc"_s);
    EXPECT_EQ(storage->ReadInteger(u"k"_s, 5), 5);
    EXPECT_EQ(storage->ReadFloat(u"k"_s, 2.5), 2.5);
    EXPECT_EQ(storage->ReadDateTime(u"k"_s, 3.5), 3.5);
}

TEST_P(IniSetupStorageTest, NumbersWrittenByHandAreRead) {
    // Blanks around the value are accepted, as are exponent notation and a date without a time,
    // which reads as a whole day count.
    writeFile(storeFilePath(), "[Lorvane]\nFloat= 2.5e1 \nWhen=2023-03-15\n");
    const IxiStoragePtr storage = createStorage();
    EXPECT_EQ(storage->ReadFloat(u"Float"_s, 0), 25.0);
    EXPECT_EQ(storage->ReadDateTime(u"When"_s, 0), 45000.0);
}

TEST_P(IniSetupStorageTest, AbsolutePathIsUsedAsGiven) {
    // A path with a folder part is used as it is. The missing "elsewhere" folder is created on
    // write.
    const QString path = folder_.home() + u"/elsewhere/my.ini"_s;
    TxiSetupStorage::CreateStorage(TxiStorageKind::skIniFile, path, u"S"_s)
        ->WriteString(u"k"_s, u"v"_s);
    EXPECT_EQ(fileBytes(path), QByteArray("[S]\nk=v\n"));
}

TEST_P(IniSetupStorageTest, NamesTheFormatCannotHoldAreRefused) {
    // The INI back end refuses a key containing '=' and a key that starts with '=' after leading
    // blanks. Reading such a key just gives the default.
    const QString badKeys[] = {u"a=b"_s, u"[section"_s, u"  [x"_s};
    for (const QString& key : badKeys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_THROW(createStorage()->WriteString(key, u"v"_s), platform::EFileError);
        EXPECT_EQ(createStorage()->ReadString(key, u"default"_s), u"default"_s);
    }
    // A section containing ']' or a line break cannot be written as a header line, so it is
    // refused too.
    for (const QString& section : {u"a]b"_s, u"line\nbreak"_s}) {
        SCOPED_TRACE(section.toStdString());
        EXPECT_THROW(createStorage(section)->WriteString(u"k"_s, u"v"_s), platform::EFileError);
    }
    // None of the refused writes may have created the store file.
    EXPECT_FALSE(QFileInfo::exists(storeFilePath()));
}

TEST(SetupStorage, KindOutsideTheTwoBackEndsIsRefused) {
    // The value 2 is cast to the kind enum to stand for a kind that is neither of the two back
    // ends tested here, and creating a storage with it must throw.
    EXPECT_THROW(
        TxiSetupStorage::CreateStorage(static_cast<TxiStorageKind>(2), u"Software"_s, u"X"_s),
        platform::Exception);
}

// ---- Damaged and unwritable stores ---------------------------------------------------------

QStringList asideFiles(const QString& storePath) {
    // This lists the files next to the store whose names are the store's file name followed by
    // ".broken-" and a suffix.
    const QFileInfo store(storePath);
    return store.dir().entryList({store.fileName() + u".broken-*"_s}, QDir::Files);
}

TEST_P(SetupStorageTest, UnparsableStoreGivesDefaultsAndIsKeptAsideBeforeTheNextWrite) {
    // These bytes fit neither format, and both quoted values contain invalid UTF-8.
    const QByteArray damaged = "[Lorvane]\n\"k\"=\"\xff\xfe not UTF-8\"\nk=\xc3\x28\n";
    writeFile(storeFilePath(), damaged);
    const IxiStoragePtr storage = createStorage();
    EXPECT_EQ(storage->ReadString(u"k"_s, u"default"_s), u"default"_s);
    // Reading a damaged store leaves it untouched. Only the first write moves it aside.
    EXPECT_EQ(fileBytes(storeFilePath()), damaged);

    storage->WriteString(u"k"_s, u"new"_s);

    const QStringList aside = asideFiles(storeFilePath());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(QFileInfo(storeFilePath()).dir().filePath(aside[0])), damaged);
    EXPECT_EQ(storage->ReadString(u"k"_s, {}), u"new"_s);
    storage->WriteString(u"k2"_s, u"more"_s);
    // A second write must not set aside another copy, because the store is valid by then.
    EXPECT_EQ(asideFiles(storeFilePath()).size(), 1);
}

TEST_P(RegistrySetupStorageTest, StoreWithBadSyntaxIsKeptAside) {
    // A dword holds eight hex digits, and this one has ten, so the line is invalid syntax for a
    // registry file.
    const QByteArray damaged = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
                               "\"Count\"=dword:1234567890\n";
    writeFile(storeFilePath(), damaged);
    const IxiStoragePtr storage = createStorage();
    EXPECT_EQ(storage->ReadInteger(u"Count"_s, 7), 7);
    storage->WriteInteger(u"Count"_s, 8);
    const QStringList aside = asideFiles(storeFilePath());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(QFileInfo(storeFilePath()).dir().filePath(aside[0])), damaged);
    EXPECT_EQ(storage->ReadInteger(u"Count"_s, 7), 8);
}

// Ways to make the next write fail while a store file exists; each undoes itself.
struct Sabotage {
    const char* name;
    // apply breaks the next write for the given store path and returns the function that undoes
    // the change.
    std::function<std::function<void()>(const QString& storePath)> apply;
};

const Sabotage sabotages[] = {
    {"LockFileIsAFolder",
     [](const QString& storePath) -> std::function<void()> {
         // With a folder in place of the lock file, the lock cannot be created, so the write fails
         // before the store changes.
         QFile::remove(storePath + u".lock"_s);
         QDir().mkpath(storePath + u".lock"_s);
         return [storePath] { QDir(storePath + u".lock"_s).removeRecursively(); };
     }},
    {"FileSizeLimitStopsTheWriteHalfway",
     [](const QString&) -> std::function<void()> {
         rlimit saved{};
         getrlimit(RLIMIT_FSIZE, &saved);
         rlimit small = saved;
         small.rlim_cur = 64;
         // SIGXFSZ is ignored so that going over the limit makes the write call fail instead of
         // killing the test process. The limit is 64 bytes, below the size of the 200-character
         // value written below.
         const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
         setrlimit(RLIMIT_FSIZE, &small);
         return [saved, previousHandler] {
             setrlimit(RLIMIT_FSIZE, &saved);
             std::signal(SIGXFSZ, previousHandler);
         };
     }},
};

TEST_P(SetupStorageTest, FailingWriteRaisesAndLeavesTheOldFile) {
    const IxiStoragePtr storage = createStorage();
    // An earlier write makes sure a store file exists, so the test can check that it survives
    // unchanged.
    storage->WriteString(u"k"_s, u"old"_s);
    const QByteArray before = fileBytes(storeFilePath());
    const QString longText(200, u'x');
    for (const Sabotage& sabotage : sabotages) {
        SCOPED_TRACE(sabotage.name);
        std::optional<QString> message;
        {
            // The guard undoes the sabotage at the closing brace, before the checks below. This
            // matters because the reads and file comparisons must not run under the size limit.
            const auto undo = qScopeGuard(sabotage.apply(storeFilePath()));
            try {
                storage->WriteString(u"k"_s, longText);
            } catch (const platform::EFileError& error) {
                message = error.message();
            }
        }
        ASSERT_TRUE(message.has_value()) << "no error raised";
        EXPECT_TRUE(message->contains(storeFilePath())) << message->toStdString();
        EXPECT_EQ(fileBytes(storeFilePath()), before);
        EXPECT_EQ(storage->ReadString(u"k"_s, {}), u"old"_s);
        // A failed write must not leave behind a temporary file named after the store.
        EXPECT_EQ(QDir(folder_.lorvaneFolder()).entryList({u"*.tmp-*"_s}).size(), 0);
    }
}

TEST_P(SetupStorageTest, UnusableLocationRaisesOnWrite) {
    struct Location {
        const char* name;
        std::function<void(const QString& storePath)> prepare;
    };
    const Location locations[] = {
        {"StorePathIsAFolder", [](const QString& storePath) { QDir().mkpath(storePath); }},
        {"FolderIsAFile",
         [](const QString& storePath) {
             // A plain file takes the place of the folder, so the store cannot be created inside
             // it.
             writeFile(QFileInfo(storePath).absolutePath(), "plain file");
         }},
    };
    for (const Location& location : locations) {
        SCOPED_TRACE(location.name);
        // Each location starts from nothing: the folder, or a plain file with its name left by the
        // previous case, is removed first.
        QDir(folder_.lorvaneFolder()).removeRecursively();
        QFile::remove(folder_.lorvaneFolder());
        location.prepare(storeFilePath());
        EXPECT_THROW(createStorage()->WriteString(u"k"_s, u"v"_s), platform::EFileError);
    }
}

// ---- Writing together ----------------------------------------------------------------------

// root: box first, panel group (box inner, box twin), plain (box deep); four values.
const QString fourValueTree =
    u"<root><box name=\"first\"/>"
    "<panel name=\"group\"><box name=\"inner\"/><box name=\"twin\"/></panel>"
    "<plain><box name=\"deep\"/></plain></root>"_s;

TEST_P(SetupStorageTest, SavingATreeReplacesTheFileOnce) {
    // SaveTree walks the parsed tree, and the values of the four test boxes are set to "saved "
    // plus each box's name.
    xitest::RegisterTestElements();
    const xitest::ScopedScreen screen(96, 96);
    const auto root = ParseInterface(TxiSourceType::stRawXML, fourValueTree);
    const std::vector<TxiBaseControlNode*> nodes = xitest::NodesOf(*root);
    for (TxiBaseControlNode* node : nodes) {
        if (auto* box = dynamic_cast<xitest::TestBoxNode*>(node))
            box->Value = u"saved "_s + box->Name();
    }
    const IxiStoragePtr storage = createStorage();
    storage->WriteString(u"other"_s, u"kept"_s);

    // FileReplacements counts how many times the store file gets replaced while it is alive.
    const testsupport::FileReplacements replacements(storeFilePath());
    SaveTree(*root, *storage);

    // All four values must go in with one replacement, and the value "other" written earlier must
    // survive it.
    EXPECT_EQ(replacements.count(), 1);
    const IxiStoragePtr reread = createStorage();
    for (const QString& name : {u"first"_s, u"inner"_s, u"twin"_s, u"deep"_s})
        EXPECT_EQ(reread->ReadString(name, {}), u"saved "_s + name);
    EXPECT_EQ(reread->ReadString(u"other"_s, {}), u"kept"_s);
}

TEST_P(SetupStorageTest, ValuesWrittenTogetherAreReadBackInsideAndNotWrittenWhenARaiseEndsThem) {
    const IxiStoragePtr storage = createStorage();
    storage->WriteInteger(u"count"_s, 1);
    const QByteArray before = fileBytes(storeFilePath());

    // Inside UpdateTogether, reads see the writes made earlier in the same call, even though
    // nothing reaches the file until the call ends.
    const auto failHalfway = [&] {
        storage->WriteInteger(u"count"_s, 2);
        storage->WriteString(u"text"_s, u"two\nlines"_s);
        EXPECT_EQ(storage->ReadInteger(u"count"_s, 0), 2);
        EXPECT_EQ(storage->ReadString(u"text"_s, {}), u"two\nlines"_s);
        throw platform::EFileError(u"saving stopped"_s);
    };
    // The exception ends the call, so the pending writes are dropped: the file keeps its old
    // bytes, count is 1 again, and "text" was never stored.
    EXPECT_THROW(storage->UpdateTogether(failHalfway), platform::EFileError);

    EXPECT_EQ(fileBytes(storeFilePath()), before);
    EXPECT_EQ(storage->ReadInteger(u"count"_s, 0), 1);
    EXPECT_EQ(storage->ReadString(u"text"_s, u"none"_s), u"none"_s);
}

// ---- Two processes -------------------------------------------------------------------------

constexpr int writesPerProcess = 200;
const char* const writerKindVariable = "LORVANE_TEST_WRITER_KIND";
const char* const writerPrefixVariable = "LORVANE_TEST_WRITER_PREFIX";

// Not a test of its own: the concurrent writers test starts this test binary twice with
// a filter on this test and tells it through the environment what to write.
TEST(SetupStorageWriterProcess, WritesTheValuesItIsToldTo) {
    // Without the kind variable, this is an ordinary run of the suite, so the test skips. The
    // parent test sets the variable in the environment of each child it starts.
    const QString kind = qEnvironmentVariable(writerKindVariable);
    if (kind.isEmpty())
        GTEST_SKIP() << "runs only when started by the concurrent writers test";
    const QString prefix = qEnvironmentVariable(writerPrefixVariable);
    const bool registry = kind == kindName(TxiStorageKind::skRegistry);
    const IxiStoragePtr storage = TxiSetupStorage::CreateStorage(
        registry ? TxiStorageKind::skRegistry : TxiStorageKind::skIniFile,
        registry ? u"Software"_s : iniFileName, u"Lorvane"_s);
    // Each write is a separate store update, so the two child processes keep interleaving their
    // updates to the same file.
    for (int i = 0; i < writesPerProcess; ++i)
        storage->WriteInteger(prefix + QString::number(i), i + 1);
}

TEST_P(SetupStorageTest, TwoProcessesWritingAtOnceLoseNothing) {
    std::vector<std::unique_ptr<QProcess>> writers;
    // The test binary itself is started twice, filtered to the writer test, with different key
    // prefixes. The standard error of each child is forwarded, so failures show in this process's
    // output.
    for (const QString& prefix : {u"first"_s, u"second"_s}) {
        auto writer = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(writerKindVariable), kindName(kind()));
        environment.insert(QString::fromLatin1(writerPrefixVariable), prefix);
        writer->setProcessEnvironment(environment);
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(QCoreApplication::applicationFilePath(),
                      {u"--gtest_filter=SetupStorageWriterProcess.*"_s});
        writers.push_back(std::move(writer));
    }
    for (const auto& writer : writers) {
        // The test waits up to 180 seconds for each child. A crash, or a failure that gives a
        // nonzero exit code, fails the test.
        ASSERT_TRUE(writer->waitForFinished(180'000));
        ASSERT_EQ(writer->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(writer->exitCode(), 0) << writer->readAllStandardOutput().toStdString();
    }

    // Every one of the 400 keys must hold its value. A key lost because one process overwrote the
    // other's update reads as 0.
    const IxiStoragePtr storage = createStorage();
    for (const QString& prefix : {u"first"_s, u"second"_s}) {
        for (int i = 0; i < writesPerProcess; ++i)
            ASSERT_EQ(storage->ReadInteger(prefix + QString::number(i), 0), i + 1)
                << prefix.toStdString() << i;
    }
}

} // namespace

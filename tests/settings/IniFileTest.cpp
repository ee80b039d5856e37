// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/IniFile.h"

#include "platform/base/Exception.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class IniFileTest : public testing::Test {
protected:
    // Each test gets a fresh temporary folder, so the file does not exist until a test writes it.
    QString path() const { return folder_.filePath(u"settings.ini"_s); }

    void writeFile(const QByteArray& bytes) const { testsupport::writeFile(path(), bytes); }

    QByteArray fileBytes() const { return testsupport::fileBytes(path()); }

    std::optional<QString> read(const QString& section, const QString& key) const {
        // A new IniFile is built for every call, so each read and write goes to the file on disk
        // with nothing carried over between calls.
        return platform::IniFile(path()).readValue(section, key);
    }

    void write(const QString& section, const QString& key, const QString& value) const {
        platform::IniFile(path()).writeValue(section, key, value);
    }

    QTemporaryDir folder_;
};

TEST_F(IniFileTest, ReadsKeysExactlyAsWritten) {
    // Keys are case-sensitive and neither keys nor values are trimmed. A line splits at its first
    // "=" only, and an empty key is allowed. ";" lines are ordinary keys. An indented header and a
    // header with trailing text still open sections. For "Main", the first "Key" wins over the one
    // in the repeated section, while "only" is found in the second section.
    writeFile("top=outside any section\n"
              "[Main]\n"
              "Key=upper\n"
              "key=lower\n"
              " key = blanks \n"
              "eq=a=b\n"
              "empty=\n"
              "=no name\n"
              "; comment=not special\n"
              "  [Indented]\n"
              "Key=indented\n"
              "[Main] trailing text\n"
              "Key=second main\n"
              "only=in second main\n");
    struct ReadCase {
        QString section;
        QString key;
        std::optional<QString> expected;
    };
    const ReadCase cases[] = {
        {u"Main"_s, u"Key"_s, u"upper"_s},
        {u"Main"_s, u"key"_s, u"lower"_s},
        {u"Main"_s, u" key "_s, u" blanks "_s},
        {u"Main"_s, u"eq"_s, u"a=b"_s},
        {u"Main"_s, u"empty"_s, u""_s},
        {u"Main"_s, QString(), u"no name"_s},
        {u"Main"_s, u"; comment"_s, u"not special"_s},
        {u"Main"_s, u"KEY"_s, std::nullopt},
        {u"main"_s, u"Key"_s, std::nullopt},
        {u"Main"_s, u"top"_s, std::nullopt},
        {u"Indented"_s, u"Key"_s, u"indented"_s},
        {u"Main"_s, u"only"_s, u"in second main"_s},
    };
    for (const ReadCase& readCase : cases) {
        SCOPED_TRACE((readCase.section + u'/' + readCase.key).toStdString());
        EXPECT_EQ(read(readCase.section, readCase.key), readCase.expected);
    }
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    // Reading a missing file gives nullopt and must not create the file.
    EXPECT_EQ(read(u"S"_s, u"k"_s), std::nullopt);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(IniFileTest, FirstWriteCreatesSectionAndKey) {
    write(u"S"_s, u"k"_s, u"v"_s);
    // A new file uses LF breaks and needs no blank line before its first header.
    EXPECT_EQ(fileBytes(), QByteArray("[S]\nk=v\n"));
}

// The changed key is rewritten in place. A new key goes after the last key line of its section,
// before the blank line that follows it, so in "Second" it comes after the junk line. A new
// section is appended after a blank separator line. Comments and junk lines are copied untouched.
TEST_F(IniFileTest, RewriteKeepsEveryOtherLineAsItIs) {
    writeFile("; settings of Lorvane\n"
              "\n"
              "[First]\n"
              "a=1\n"
              "# not a comment to us, kept all the same\n"
              "b=2\n"
              "\n"
              "[Second]\n"
              "c=3\n"
              "junk line without equals\n");
    write(u"First"_s, u"b"_s, u"changed"_s);
    write(u"First"_s, u"new"_s, u"added at the end of First"_s);
    write(u"Second"_s, u"d"_s, u"4"_s);
    write(u"Third"_s, u"e"_s, u"5"_s);
    EXPECT_EQ(fileBytes(), QByteArray("; settings of Lorvane\n"
                                      "\n"
                                      "[First]\n"
                                      "a=1\n"
                                      "# not a comment to us, kept all the same\n"
                                      "b=changed\n"
                                      "new=added at the end of First\n"
                                      "\n"
                                      "[Second]\n"
                                      "c=3\n"
                                      "junk line without equals\n"
                                      "d=4\n"
                                      "\n"
                                      "[Third]\n"
                                      "e=5\n"));
}

TEST_F(IniFileTest, KeepsByteOrderMarkAndCrLfLineBreaks) {
    writeFile("\xEF\xBB\xBF[S]\r\na=1\r\n");
    write(u"S"_s, u"b"_s, u"2"_s);
    // Both the BOM and CR LF carry over to the appended line, and the BOM does not hide the first
    // header from readers.
    EXPECT_EQ(fileBytes(), QByteArray("\xEF\xBB\xBF[S]\r\na=1\r\nb=2\r\n"));
    EXPECT_EQ(read(u"S"_s, u"a"_s), u"1"_s);
}

TEST_F(IniFileTest, LastLineWithoutLineBreakGetsOne) {
    writeFile("[S]\na=1");
    write(u"S"_s, u"b"_s, u"2"_s);
    // The missing final break is added before the new line, so "a=1" and "b=2" do not merge.
    EXPECT_EQ(fileBytes(), QByteArray("[S]\na=1\nb=2\n"));
}

TEST_F(IniFileTest, EmptySectionNameIsASectionOfItsOwn) {
    writeFile("k=before any header\n");
    write(QString(), u"k"_s, u"v"_s);
    EXPECT_EQ(read(QString(), u"k"_s), u"v"_s);
    // An empty section name is written as an explicit "[]" header, after a blank line. The key
    // line before any header stays apart, so writing does not change it.
    EXPECT_EQ(fileBytes(), QByteArray("k=before any header\n\n[]\nk=v\n"));
}

TEST_F(IniFileTest, AnyWritableTextRoundTrips) {
    const QString texts[] = {
        u"Съешь же ещё"_s,
        u"\U0001F600 emoji"_s,
        QString(QChar(0)) + u"\x01\t\x7f\u0085 controls"_s,
        u"\"quotes\" \\backslashes\\"_s,
        u"=;[]#"_s,
        u" padded "_s,
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Only ']' in section names and '=' or a leading '[' in keys are refused.
        const QString section = QString(text).remove(u']');
        const QString key = QString(text).remove(u'=').replace(u'[', u'(');
        write(section, key, text);
        EXPECT_EQ(read(section, key), text);
    }
}

TEST_F(IniFileTest, RefusesWhatTheFormatCannotHold) {
    struct RefusedCase {
        const char* name;
        QString section;
        QString key;
        QString value;
    };
    // A lone low surrogate has no UTF-8 form, so it cannot be stored.
    const QString lone(QChar(0xDC00));
    const RefusedCase cases[] = {
        {"SectionWithBracket", u"a]b"_s, u"k"_s, u"v"_s},
        {"SectionWithLineFeed", u"a\nb"_s, u"k"_s, u"v"_s},
        {"SectionWithCarriageReturn", u"a\rb"_s, u"k"_s, u"v"_s},
        {"SectionWithLoneSurrogate", lone, u"k"_s, u"v"_s},
        {"KeyWithEquals", u"S"_s, u"a=b"_s, u"v"_s},
        {"KeyStartingWithBracket", u"S"_s, u"[k"_s, u"v"_s},
        {"KeyStartingWithBlanksAndBracket", u"S"_s, u" \t[k"_s, u"v"_s},
        {"KeyWithLineFeed", u"S"_s, u"a\nb"_s, u"v"_s},
        {"KeyWithCarriageReturn", u"S"_s, u"a\r"_s, u"v"_s},
        {"KeyWithLoneSurrogate", u"S"_s, lone, u"v"_s},
        {"ValueWithLineFeed", u"S"_s, u"k"_s, u"a\nb"_s},
        {"ValueWithCarriageReturn", u"S"_s, u"k"_s, u"a\r"_s},
        {"ValueWithLoneSurrogate", u"S"_s, u"k"_s, lone},
    };
    // The file is checked after all the refused writes, so a refusal must raise before anything on
    // disk changes.
    writeFile("[S]\nk=old\n");
    for (const RefusedCase& refused : cases) {
        SCOPED_TRACE(refused.name);
        try {
            write(refused.section, refused.key, refused.value);
            ADD_FAILURE() << "no error raised";
        } catch (const platform::EFileError& error) {
            // The error text must name the file path, so the user can see which file was involved.
            EXPECT_TRUE(error.message().contains(path())) << error.what();
        }
    }
    EXPECT_EQ(fileBytes(), QByteArray("[S]\nk=old\n"));
}

// A CR before the line break is part of the value; writing another key keeps it there.
TEST_F(IniFileTest, WritingAKeyKeepsATrailingCrOfAnotherValue) {
    // The three layouts are a CR as the last break, CR LF as the break, and CR LF in the header
    // line too. In each, one CR before the break belongs to "a"'s value, and rewriting for "b"
    // must neither drop it nor turn it into another break.
    for (const QByteArray& content : {QByteArray("[S]\na=v\r\r"), QByteArray("[S]\na=v\r\r\n"),
                                      QByteArray("[S]\r\na=v\r\r\n")}) {
        SCOPED_TRACE(content.toStdString());
        writeFile(content);
        ASSERT_EQ(read(u"S"_s, u"a"_s), u"v\r"_s);
        write(u"S"_s, u"b"_s, u"x"_s);
        EXPECT_EQ(read(u"S"_s, u"a"_s), u"v\r"_s);
        EXPECT_EQ(read(u"S"_s, u"b"_s), u"x"_s);
    }
}

TEST_F(IniFileTest, KeepsTheStyleOfTheFirstLineBreak) {
    writeFile("[S]\na=1\r\n");
    write(u"S"_s, u"b"_s, u"2"_s);
    // The first break is LF, so the rewritten file uses LF throughout, and the CR LF after "a=1"
    // becomes LF.
    EXPECT_EQ(fileBytes(), QByteArray("[S]\na=1\nb=2\n"));
}

TEST_F(IniFileTest, InvalidUtf8ReadsAsEmptyAndIsMovedAsideBeforeTheWrite) {
    const QByteArray broken = "[S]\nk=\xff\n";
    writeFile(broken);
    // Invalid UTF-8 makes the whole file read as empty, not just the broken line.
    EXPECT_EQ(read(u"S"_s, u"k"_s), std::nullopt);

    write(u"S"_s, u"k"_s, u"new"_s);

    // Exactly one "settings.ini.broken-*" copy must hold the old bytes unchanged, and the new file
    // holds only the written key.
    const QStringList aside =
        QDir(folder_.path()).entryList({u"settings.ini.broken-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::fileBytes(folder_.filePath(aside[0])), broken);
    EXPECT_EQ(fileBytes(), QByteArray("[S]\nk=new\n"));
}

} // namespace

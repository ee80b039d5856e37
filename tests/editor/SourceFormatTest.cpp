// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderWithoutNewFiles.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"
#include "support/TestFiles.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using editor::LineBreakStyle;
using editor::SourceEncoding;
using editor::SourceFormat;

namespace editor {
// Lets GoogleTest print a break style by name when an expectation fails; GoogleTest finds PrintTo
// overloads in the type's own namespace, and any style other than CrLf or Lf is printed as "CR".
void PrintTo(LineBreakStyle style, std::ostream* out) {
    *out << (style == LineBreakStyle::CrLf ? "CR LF" : style == LineBreakStyle::Lf ? "LF" : "CR");
}
// Prints an encoding under the same name that encodingName gives the error messages tested below.
void PrintTo(SourceEncoding encoding, std::ostream* out) {
    *out << encodingName(encoding).toStdString();
}
// Prints a whole format as the encoding name, a comma and the break style, so a failed EXPECT_EQ
// on two SourceFormat values shows both parts.
void PrintTo(const SourceFormat& format, std::ostream* out) {
    PrintTo(format.encoding, out);
    *out << ", ";
    PrintTo(format.lineBreak, out);
}
} // namespace editor

namespace {

// The formats the single-byte cases expect; the parse table below expects CR LF also when a text
// has no break at all or mixes styles.
constexpr SourceFormat kCp1251CrLf{SourceEncoding::Windows1251, LineBreakStyle::CrLf};
constexpr SourceFormat kCp1251Lf{SourceEncoding::Windows1251, LineBreakStyle::Lf};
constexpr SourceFormat kCp1251Cr{SourceEncoding::Windows1251, LineBreakStyle::Cr};

// Every byte value but the two that end a line, so one line can hold them all.
QByteArray allLineBytes() {
    QByteArray bytes;
    // Yields 254 bytes: all 256 values except CR and LF, NUL and every byte from 0x80 up included;
    // the cast stores values above 127 as the same byte in a signed char.
    for (int value = 0; value < 256; ++value) {
        if (value != '\r' && value != '\n')
            bytes.append(static_cast<char>(value));
    }
    return bytes;
}

QByteArray utf16Le(const QString& text) {
    // QStringEncoder writes no byte-order mark unless asked, so the little-endian mark FF FE is
    // put in front by hand; parseSource needs it to choose Utf16LeWithBom.
    return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
}

QByteArray utf16Be(const QString& text) {
    // Same as utf16Le with the big-endian mark FE FF, which parseSource needs to choose
    // Utf16BeWithBom.
    return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
}

// ---- Reading --------------------------------------------------------------------------------

struct ParseCase {
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char* name;
    // The raw file content handed to parseSource.
    QByteArray bytes;
    // Expected text, in which every break of any style has become a single '\n'.
    QString text;
    // Encoding and break style parseSource must report for these bytes.
    SourceFormat format;
};

// Reading turns every CR, LF and CR LF into one '\n' and reports the style. One style throughout
// gives that style; no break or a mix gives CR LF, so "a\rb\nc" reports CR LF. Bytes that are
// valid UTF-8 with non-ASCII give Utf8, while plain ASCII, cut, overlong or out-of-range sequences
// all fall back to Windows-1251. A UTF-8 mark followed by non-UTF-8 bytes is kept as text too.
// "\n\r" counts as two breaks, while "\r\n" counts as one.
TEST(SourceParse, SplitsAndFindsTheStyleAndTheEncoding) {
    // Builds the expected text of fallback cases from the same Windows-1251 codec the reader uses,
    // rather than from a hand-written literal.
    const auto cp1251 = [](const char* bytes) { return platform::cp1251::decode(bytes); };
    const ParseCase cases[] = {
        {"empty file", "", u""_s, kCp1251CrLf},
        {"one line without break", "abc", u"abc"_s, kCp1251CrLf},
        {"crlf", "a\r\nb", u"a\nb"_s, kCp1251CrLf},
        {"lf", "a\nb", u"a\nb"_s, kCp1251Lf},
        {"lone cr", "a\rb", u"a\nb"_s, kCp1251Cr},
        {"lf and crlf mixed", "a\nb\r\nc", u"a\nb\nc"_s, kCp1251CrLf},
        {"lone cr and lone lf mixed", "a\rb\nc", u"a\nb\nc"_s, kCp1251CrLf},
        {"trailing crlf", "a\r\n", u"a\n"_s, kCp1251CrLf},
        {"trailing lf", "a\nb\n", u"a\nb\n"_s, kCp1251Lf},
        {"trailing cr", "a\r", u"a\n"_s, kCp1251Cr},
        {"only a cr", "\r", u"\n"_s, kCp1251Cr},
        {"empty lines", "\n\n", u"\n\n"_s, kCp1251Lf},
        {"cr then crlf", "\r\r\n", u"\n\n"_s, kCp1251CrLf},
        {"lf then cr is two breaks", "\n\r", u"\n\n"_s, kCp1251CrLf},
        {"cyrillic Windows-1251", "#\xCD\xE0\xF7\xE0\xEB\xEE\r\n-", u"#Начало\n-"_s, kCp1251CrLf},
        {"ASCII alone stays Windows-1251", "#start\n", u"#start\n"_s, kCp1251Lf},
        {"UTF-8 with two-byte sequences",
         "#\xD0\x9D\xD0\xB0\xD1\x87\xD0\xB0\xD0\xBB\xD0\xBE\n-",
         u"#Начало\n-"_s,
         {SourceEncoding::Utf8, LineBreakStyle::Lf}},
        {"UTF-8 with three- and four-byte sequences",
         "\xE2\x82\xAC \xF0\x9F\x98\x80",
         u"€ 😀"_s,
         {SourceEncoding::Utf8, LineBreakStyle::CrLf}},
        {"UTF-8 mark",
         "\xEF\xBB\xBFx\r\ny",
         u"x\ny"_s,
         {SourceEncoding::Utf8WithBom, LineBreakStyle::CrLf}},
        {"UTF-8 mark alone",
         "\xEF\xBB\xBF",
         u""_s,
         {SourceEncoding::Utf8WithBom, LineBreakStyle::CrLf}},
        {"UTF-8 mark before bytes that are not UTF-8 stays text", "\xEF\xBB\xBF\xCD\xE0",
         cp1251("\xEF\xBB\xBF\xCD\xE0"), kCp1251CrLf},
        {"UTF-16 LE mark",
         utf16Le(u"#Дом\rpl"_s),
         u"#Дом\npl"_s,
         {SourceEncoding::Utf16LeWithBom, LineBreakStyle::Cr}},
        {"UTF-16 BE mark",
         utf16Be(u"#Дом\r\n😀"_s),
         u"#Дом\n😀"_s,
         {SourceEncoding::Utf16BeWithBom, LineBreakStyle::CrLf}},
        {"overlong form is not UTF-8", "\xC0\x80 \xE0\x80\x80", cp1251("\xC0\x80 \xE0\x80\x80"),
         kCp1251CrLf},
        {"encoded surrogate is not UTF-8", "\xED\xA0\x80", cp1251("\xED\xA0\x80"), kCp1251CrLf},
        {"past U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", cp1251("\xF4\x90\x80\x80"), kCp1251CrLf},
        {"cut sequence at the end is not UTF-8", "ok \xD0", cp1251("ok \xD0"), kCp1251CrLf},
        {"UTF-8 then a Windows-1251 letter", "\xD0\x94 \xC4", cp1251("\xD0\x94 \xC4"), kCp1251CrLf},
    };
    // Every case runs even after one fails, because EXPECT_ is used and not ASSERT_.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // parseSource works on bytes already in memory and returns the text as UTF-8 together with
        // the format.
        const editor::SourceText source = editor::parseSource(c.bytes);
        // Both sides are compared as UTF-8 bytes, so a wrong replacement character or a lost NUL
        // is caught too.
        EXPECT_EQ(source.utf8, c.text.toUtf8());
        EXPECT_EQ(source.format, c.format);
    }
}

// One line holding all 254 other bytes, twice, separated by LF. Each byte must become exactly one
// character: 254 of them, with none dropped and none merged. Both lines must read the same, and
// since the bytes are not valid UTF-8 the whole file reads as Windows-1251.
TEST(SourceParse, LineHoldingEveryOtherByte) {
    const QByteArray line = allLineBytes();
    const editor::SourceText source = editor::parseSource(line + "\n" + line);
    // No break follows the second line, so splitting on '\n' gives exactly two parts.
    const QStringList lines = QString::fromUtf8(source.utf8).split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), line.size());
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(source.format, kCp1251Lf);
}

// ---- Writing back what was read -------------------------------------------------------------

QByteArray encoded(const QString& text, SourceEncoding encoding) {
    // Produces the bytes a file in the given encoding would hold, marks included, so tests can
    // write files and compare saves against them.
    switch (encoding) {
    case SourceEncoding::Windows1251:
        return platform::cp1251::encode(text);
    case SourceEncoding::Utf8:
        return text.toUtf8();
    case SourceEncoding::Utf8WithBom:
        // The three bytes EF BB BF are the UTF-8 mark; the const char* + QByteArray sum is itself
        // a QByteArray.
        return "\xEF\xBB\xBF" + text.toUtf8();
    case SourceEncoding::Utf16LeWithBom:
        return utf16Le(text);
    case SourceEncoding::Utf16BeWithBom:
        // Utf16BeWithBom leaves the switch and takes the return below it, so the function ends in
        // a return on every path.
        break;
    }
    return utf16Be(text);
}

// Every encoding with every break style, with and without a final break, comes back byte for
// byte and is read as what it is.
TEST(SourceRoundTrip, EveryEncodingAndBreakStyleComesBackByteForByte) {
    // The five encodings that encoded() can produce; together with three styles and two endings
    // this gives 30 round trips.
    const SourceEncoding encodings[] = {SourceEncoding::Windows1251, SourceEncoding::Utf8,
                                        SourceEncoding::Utf8WithBom, SourceEncoding::Utf16LeWithBom,
                                        SourceEncoding::Utf16BeWithBom};
    // Pairs each style with the characters it stands for in the text to be encoded.
    const struct {
        LineBreakStyle style;
        QString text;
    } breaks[] = {{LineBreakStyle::CrLf, u"\r\n"_s},
                  {LineBreakStyle::Lf, u"\n"_s},
                  {LineBreakStyle::Cr, u"\r"_s}};
    for (const SourceEncoding encoding : encodings) {
        for (const auto& [style, lineBreak] : breaks) {
            for (const bool finalBreak : {false, true}) {
                // Uses only characters Windows-1251 can hold, so every encoding can carry the
                // text. Its two or three breaks all share one style, so the style is never
                // reported as mixed.
                const QString text = u"#Начало"_s + lineBreak + u"pl 'ёЁ «№1»'"_s + lineBreak +
                                     u"-"_s + (finalBreak ? lineBreak : QString());
                const QByteArray bytes = encoded(text, encoding);
                // Shows the break as hex, so CR LF appears as "0d0a" instead of invisible control
                // characters.
                SCOPED_TRACE(editor::encodingName(encoding).toStdString() + " " +
                             lineBreak.toUtf8().toHex().toStdString() +
                             (finalBreak ? " final break" : ""));
                const editor::SourceText source = editor::parseSource(bytes);
                // The parentheses keep the comma inside the braces from splitting the macro's
                // arguments.
                EXPECT_EQ(source.format, (SourceFormat{encoding, style}));
                // Reading and then writing back with the reported format must give exactly the
                // original bytes.
                EXPECT_EQ(editor::serializeSource(source.utf8, source.format), bytes);
            }
        }
    }
}

// Bytes beyond ordinary text must survive a read and a write: NUL in every encoding, the byte
// 0x98, a U+FEFF right after a mark (kept as text, not taken as a second mark), and UTF-16 without
// a mark, which reads as single bytes with its NULs kept.
TEST(SourceRoundTrip, OddFilesComeBackByteForByte) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"every byte in Windows-1251", allLineBytes() + "\r\n" + allLineBytes()},
        {"0x98, the byte Windows-1251 leaves undefined", "#\x98\r\n\x98\x98"},
        {"NUL bytes", QByteArray("#a\0b\n\0\n", 7)},
        {"NUL bytes in UTF-8", QByteArray("\xD0\x94\0\r\n\0", 6)},
        {"NUL units in UTF-16", utf16Le(u"a"_s + QChar(0) + u"\r\n"_s + QChar(0))},
        {"U+FEFF after the mark of UTF-16", utf16Le(u"\uFEFFa"_s)},
        {"U+FEFF after the mark of UTF-8", "\xEF\xBB\xBF\xEF\xBB\xBF\xD0\x94"},
        {"UTF-16 without a mark reads as Windows-1251", QByteArray("#\0a\0\n\0", 6)},
        {"empty", ""},
        {"only breaks", "\r\n\r\n"},
    };
    // Only the round trip is checked here; the reported format is whatever the reader decides.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const editor::SourceText source = editor::parseSource(c.bytes);
        EXPECT_EQ(editor::serializeSource(source.utf8, source.format), c.bytes);
    }
}

// The editor keeps its text as UTF-8, which has no place for a lone surrogate or half a unit: the
// read says where the first was, since the next save changes the file there.
TEST(SourceRoundTrip, WhatUtf8CannotHoldComesBackAsReplacementCharactersAndIsTold) {
    // A high surrogate with no low one after it, which UTF-16 decoding cannot pair.
    const QString high(QChar(0xD800));
    // A low surrogate standing alone.
    const QString low(QChar(0xDC00));
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
        int lossLine;
    } cases[] = {
        {"LE, a last odd byte", utf16Le(u"a\r\nb"_s) + "x", u"a\nb\uFFFD"_s, 2},
        {"BE, a last odd byte", utf16Be(u"ab"_s) + "x", u"ab\uFFFD"_s, 1},
        {"LE, a lone high surrogate", utf16Le(u"a\rb"_s + high + u"c"_s), u"a\nb\uFFFDc"_s, 2},
        {"BE, a lone high surrogate at the end", utf16Be(u"a"_s + high), u"a\uFFFD"_s, 1},
        {"LE, a lone low surrogate", utf16Le(low + u"\n\n"_s + low), u"\uFFFD\n\n\uFFFD"_s, 1},
        {"BE, a lone low surrogate", utf16Be(u"\n\n"_s + low + high), u"\n\n\uFFFD\uFFFD"_s, 3},
        {"LE, a surrogate pair and no fault", utf16Le(u"a\r\n😀"_s), u"a\n😀"_s, 0},
        {"BE, no fault", utf16Be(u"#Дом\n-"_s), u"#Дом\n-"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const editor::SourceText source = editor::parseSource(c.bytes);
        EXPECT_EQ(source.utf8, c.text.toUtf8());
        EXPECT_EQ(source.lossLine, c.lossLine);
        const QByteArray written = editor::serializeSource(source.utf8, source.format);
        // Where nothing was lost the save must equal the file; otherwise it must differ, because
        // U+FFFD is written where the bad units stood.
        if (c.lossLine == 0)
            EXPECT_EQ(written, c.bytes);
        else
            EXPECT_NE(written, c.bytes);
    }
}

// A file whose styles mix reports CR LF, so a save rewrites every break, the final one included,
// as CR LF: "a\rb\nc\n" becomes "a\r\nb\r\nc\r\n".
TEST(SourceRoundTrip, MixedBreaksAreWrittenWithOneStyle) {
    const struct {
        QByteArray bytes;
        QByteArray written;
    } cases[] = {
        {"a\nb\r\nc", "a\r\nb\r\nc"},
        {"a\rb\nc\n", "a\r\nb\r\nc\r\n"},
        {"a\r\nb\rc", "a\r\nb\r\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const editor::SourceText source = editor::parseSource(c.bytes);
        EXPECT_EQ(editor::serializeSource(source.utf8, source.format), c.written);
    }
}

// serializeSource treats CR, LF and CR LF in its input all as breaks and writes each one in the
// chosen style, so "a\rb\r\nc\nd" with LF gives "a\nb\nc\nd". Encodings with a mark write it even
// for empty text.
TEST(SourceSerialize, WritesEveryBreakInTheStyleWithTheMark) {
    const struct {
        const char* name;
        QString text;
        SourceFormat format;
        QByteArray bytes;
    } cases[] = {
        {"new document, CR LF", editor::newDocumentText(), kCp1251CrLf,
         "#\xCD\xE0\xF7\xE0\xEB\xEE\r\n\r\n-"},
        {"new document, LF", editor::newDocumentText(), kCp1251Lf,
         "#\xCD\xE0\xF7\xE0\xEB\xEE\n\n-"},
        {"new document, CR", editor::newDocumentText(), kCp1251Cr,
         "#\xCD\xE0\xF7\xE0\xEB\xEE\r\r-"},
        {"empty", u""_s, kCp1251CrLf, ""},
        {"one empty line break", u"\n"_s, kCp1251CrLf, "\r\n"},
        {"breaks of every kind in the text", u"a\rb\r\nc\nd"_s, kCp1251Lf, "a\nb\nc\nd"},
        {"breaks of every kind in the text, CR LF", u"\ra\rb\r\nc\nd\n"_s, kCp1251CrLf,
         "\r\na\r\nb\r\nc\r\nd\r\n"},
        {"breaks of every kind in the text, CR", u"a\r\n\nb\r"_s, kCp1251Cr, "a\r\rb\r"},
        {"Windows-1251 punctuation", u"«№1» — €"_s, kCp1251Lf, "\xAB\xB9\x31\xBB \x97 \x88"},
        {"UTF-8", u"Д\n"_s, {SourceEncoding::Utf8, LineBreakStyle::CrLf}, "\xD0\x94\r\n"},
        {"UTF-8 with mark",
         u"Д"_s,
         {SourceEncoding::Utf8WithBom, LineBreakStyle::CrLf},
         "\xEF\xBB\xBF\xD0\x94"},
        {"UTF-16 LE with mark",
         u"Д\n"_s,
         {SourceEncoding::Utf16LeWithBom, LineBreakStyle::CrLf},
         QByteArray("\xFF\xFE\x14\x04\r\0\n\0", 8)},
        {"UTF-16 BE with mark",
         u"Д\n"_s,
         {SourceEncoding::Utf16BeWithBom, LineBreakStyle::Lf},
         QByteArray("\xFE\xFF\x04\x14\0\n", 6)},
        {"a mark even when empty",
         u""_s,
         {SourceEncoding::Utf8WithBom, LineBreakStyle::Lf},
         "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is the UTF-8 form of the text, as the editor keeps it.
        EXPECT_EQ(editor::serializeSource(c.text.toUtf8(), c.format), c.bytes);
    }
}

// In Windows-1251, "#Начало" takes 7 bytes, each of the two breaks 2 bytes as CR LF, and "-" 1
// byte: 7 + 2 + 2 + 1 = 12.
TEST(SourceNewDocument, IsOneLocationOfTwelveBytes) {
    EXPECT_EQ(editor::newDocumentText(), u"#Начало\n\n-"_s);
    EXPECT_EQ(editor::serializeSource(editor::newDocumentText().toUtf8(), kCp1251CrLf).size(), 12);
}

// A character the target encoding cannot hold raises ESourceEncodingError with its 1-based line
// and code point. Lines are counted over breaks of every style in the input, whatever style is
// written. A character after 200,000 lines is counted past the first piece of the text. Bytes that
// are not valid UTF-8 are reported as U+FFFD.
TEST(SourceUnencodable, NamesTheFirstCharacterAndItsLine) {
    const struct {
        const char* name;
        QByteArray text;
        SourceFormat format;
        int line;
        // Compared with error.character(); U'中' is U+4E2D and U'😀' is U+1F600.
        char32_t character;
    } cases[] = {
        {"cjk on line 3", u"ok\nfine\nbad 中 here\nx 😀"_s.toUtf8(), kCp1251CrLf, 3, U'中'},
        {"emoji on line 1", u"😀 ж\n中"_s.toUtf8(), kCp1251CrLf, 1, U'😀'},
        {"lines counted over CR breaks too", u"a\rb\r\nc 中"_s.toUtf8(), kCp1251Lf, 3, U'中'},
        {"lines counted over CR breaks written as CR LF", u"a\rb\r\nc 中"_s.toUtf8(), kCp1251CrLf,
         3, U'中'},
        {"past the first piece of a big text", (u"ж\n"_s.repeated(200'000) + u"中"_s).toUtf8(),
         kCp1251CrLf, 200'001, U'中'},
        {"a byte that is not UTF-8, on the last line", "a\nb\xED\xB0\x80", kCp1251Cr, 2, 0xFFFD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            editor::serializeSource(c.text, c.format);
            // ADD_FAILURE does not leave the function the way FAIL does, so the remaining cases
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const editor::ESourceEncodingError& error) {
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.character(), c.character);
            const QString message = error.message();
            EXPECT_TRUE(message.contains(u"Line %1"_s.arg(c.line))) << error.what();
            // The code point must appear in upper-case hex, so U+4E2D must show as "4E2D".
            EXPECT_TRUE(message.contains(QString::number(c.character, 16).toUpper()))
                << error.what();
            // The message also names the encoding the text was being written in.
            EXPECT_TRUE(message.contains(editor::encodingName(c.format.encoding))) << error.what();
        }
    }
}

// ---- Files ----------------------------------------------------------------------------------

using testsupport::fileBytes;
using testsupport::writeFile;

// Each test gets its own temporary folder, which is removed when the fixture is destroyed.
class SourceFile : public testing::Test {
protected:
    // Paths are built inside the test's own temporary folder.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A folder that allows no new file, holding one writable file; skips the test where the
    // system offers no way to make one.
    QString lockedFolderWithFile(const QByteArray& content, const QString& name = u"doc.qsp"_s) {
        // The file is written before the lock is taken, because a locked folder would refuse to
        // create it.
        const QString folder = path(u"locked"_s);
        EXPECT_TRUE(QDir().mkpath(folder));
        writeFile(folder + u'/' + name, content);
        // Callers check lock_->locked() and skip the test when the lock could not be made.
        lock_ = std::make_unique<FolderWithoutNewFiles>(folder);
        return folder;
    }

    // Declared before backups_, because members are built in declaration order and backups_ takes
    // its path from dir_.
    QTemporaryDir dir_;
    // Declared after dir_, so it is destroyed before dir_ removes the folder tree.
    std::unique_ptr<FolderWithoutNewFiles> lock_;
    // Copies of old content for in-place writes go to a "state/save-backups" folder inside the
    // test folder.
    const editor::SaveBackups backups_{dir_.filePath(u"state/save-backups"_s)};
};

// Two 254-byte lines, an empty line and a final CR LF go through a real file read and a real file
// write, and must come back byte for byte.
TEST_F(SourceFile, EveryByteRoundTripsThroughReadAndWrite) {
    const QByteArray original = allLineBytes() + "\r\n\r\n" + allLineBytes() + "\r\n";
    writeFile(path(u"in.qsp"_s), original);
    const editor::SourceText source = editor::readSourceFile(path(u"in.qsp"_s));
    editor::writeSourceFile(path(u"out.qsp"_s), source.utf8, source.format);
    EXPECT_EQ(fileBytes(path(u"out.qsp"_s)), original);
}

// What a sink is given while a file is read.
class RecordingSink : public editor::SourceTextSink {
public:
    // Keeps the size last reserved; the default of -1 lets tests prove that a refused file never
    // reached reserve.
    void reserve(qsizetype size) override { reserved = size; }
    // Concatenates every piece and counts them, so a test can check both the whole text and that
    // it came in more than one piece.
    void append(QByteArrayView utf8) override {
        text += utf8;
        ++pieces;
    }

    qsizetype reserved = -1;
    QByteArray text;
    int pieces = 0;
};

// A file of several pieces, shifted a byte at a time so that a piece ends inside a CR LF and inside
// a character of every length somewhere: the text is what the whole file holds, and it fits the
// room reserved for it, which is no more than a few bytes too much.
TEST_F(SourceFile, ReadingInPiecesGivesTheWholeText) {
    const struct {
        SourceEncoding encoding;
        QString line;
    } cases[] = {{SourceEncoding::Windows1251, u"жж ё №%1\r\n"_s},
                 {SourceEncoding::Utf8, u"жж ё №%1 😀\r\n"_s}};
    for (const auto& [encoding, line] : cases) {
        QString body;
        // Builds at least 300,000 UTF-16 units of lines that differ only in the digit index % 10.
        for (int index = 0; body.size() < 300'000; ++index)
            body += line.arg(index % 10);
        // Prefixes of 0 to 17 'x' characters move every piece boundary one byte at a time, so that
        // somewhere a boundary falls inside a CR LF and inside characters of two, three and four
        // UTF-8 bytes.
        for (int shift = 0; shift < 18; ++shift) {
            SCOPED_TRACE(editor::encodingName(encoding).toStdString() + " shifted by " +
                         std::to_string(shift));
            const QString text = QString(shift, u'x') + body;
            // The expected text is the whole file with each CR LF turned into '\n'.
            const QByteArray expected = QString(text).replace(u"\r\n"_s, u"\n"_s).toUtf8();
            writeFile(path(u"big.qsp"_s), encoded(text, encoding));
            RecordingSink sink;
            EXPECT_EQ(editor::readSourceFile(path(u"big.qsp"_s), sink).format,
                      (SourceFormat{encoding, LineBreakStyle::CrLf}));
            // More than one piece shows the file was streamed, not read in one go.
            EXPECT_GT(sink.pieces, 1);
            // Compared with EXPECT_TRUE, so a failure does not print two arrays of several hundred
            // kilobytes.
            EXPECT_TRUE(sink.text == expected);
            // Each ё (two bytes in UTF-8) is counted as a symbol that might take three.
            EXPECT_GE(sink.reserved, expected.size());
            // Each 'ё' takes two bytes in UTF-8 but may be reserved as three, so the reservation
            // may exceed the text by at most one byte per 'ё'.
            EXPECT_LE(sink.reserved, expected.size() + text.count(u'ё'));
            // Reading from memory must give the same text as reading the file in pieces.
            EXPECT_TRUE(editor::parseSource(encoded(text, encoding)).utf8 == expected);
        }
    }
}

// A pipe with no writer would block the open, a device would never end, a folder holds no text.
TEST_F(SourceFile, WhatIsNoRegularFileIsRefusedBeforeItIsOpened) {
    const QString fifo = path(u"pipe.qsp"_s);
    // A FIFO with no writer; an open of it for reading would wait for one.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToDevice = path(u"zero.qsp"_s);
    // A link to a device, to show that the target is checked and not the link itself.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, linkToDevice));
    // A pipe, a device directly, a link to a device and a folder must all be refused with the same
    // message that names the path given.
    for (const QString& file : {fifo, u"/dev/zero"_s, linkToDevice, dir_.path()}) {
        SCOPED_TRACE(file.toStdString());
        RecordingSink sink;
        try {
            editor::readSourceFile(file, sink);
            ADD_FAILURE() << "read as a source";
        } catch (const editor::ERefusedFile& error) {
            EXPECT_EQ(error.message(), u"«%1» — не обычный файл (устройство, канал или папка); "
                                       u"открыть его как исходник нельзя."_s.arg(file));
        }
        // reserve was never called, so the refusal came before any reading.
        EXPECT_EQ(sink.reserved, -1);
    }
}

// Only its size is looked at: the file is sparse and never read.
TEST_F(SourceFile, AFileLargerThanTheEditorHoldsIsRefusedBeforeItIsRead) {
    const QString file = path(u"huge.qsp"_s);
    // Resizing without writing leaves a sparse 3 GiB file (3 << 30 = 3,221,225,472 bytes) that
    // takes almost no disk space.
    QFile huge(file);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(3) << 30));
    huge.close();
    RecordingSink sink;
    try {
        editor::readSourceFile(file, sink);
        ADD_FAILURE() << "read as a source";
    } catch (const editor::ERefusedFile& error) {
        // The message shows the size as "3,0 ГБ" next to the 512 МБ limit.
        EXPECT_EQ(
            error.message(),
            u"Файл «%1» слишком велик: 3,0 ГБ; редактор открывает файлы до 512 МБ."_s.arg(file));
    }
    EXPECT_EQ(sink.reserved, -1);
}

// The first bytes of two games the public compiler made of one small source: by default (UTF-16)
// and in single bytes ("-a"). Neither is decoded; a source that only starts with the word is.
TEST_F(SourceFile, ACompiledGameIsRefusedBeforeAnyTextIsRead) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool game;
    } cases[] = {
        {"UTF-16 game",
         QByteArray::fromHex("510053005000470041004d0045000d000a0032003000320036002d00310032002d00"
                             "3100370020002800540058005400"),
         true},
        {"single-byte game",
         QByteArray::fromHex("51535047414d450d0a323032362d31322d313720285458543247414d20302e302e30"
                             "290d0a496a0d0a2c0d0a6e6f5c6d"),
         true},
        {"source starting with the word", QByteArray("QSPGAME is a word\r\n"), false},
    };
    // Only the two compiled files must throw ECompiledGame; the plain text that merely starts with
    // the same word must read without error.
    for (const auto& [name, bytes, game] : cases) {
        SCOPED_TRACE(name);
        const QString file = path(u"game.qsp"_s);
        writeFile(file, bytes);
        RecordingSink sink;
        if (!game) {
            EXPECT_NO_THROW(editor::readSourceFile(file, sink));
            continue;
        }
        try {
            editor::readSourceFile(file, sink);
            ADD_FAILURE() << "read as a source";
        } catch (const editor::ECompiledGame& error) {
            EXPECT_TRUE(error.message().contains(file)) << error.what();
        }
        // Neither reserve nor append saw anything, so the check happens before any text is
        // decoded.
        EXPECT_EQ(sink.reserved, -1);
        EXPECT_TRUE(sink.text.isEmpty());
    }
}

// The 12-byte new document written over 1000 bytes must leave no old bytes behind it.
TEST_F(SourceFile, WriteReplacesWholeContent) {
    writeFile(path(u"doc.qsp"_s), QByteArray(1000, 'z'));
    editor::writeSourceFile(path(u"doc.qsp"_s), editor::newDocumentText().toUtf8(), kCp1251CrLf);
    EXPECT_EQ(fileBytes(path(u"doc.qsp"_s)), QByteArray("#\xCD\xE0\xF7\xE0\xEB\xEE\r\n\r\n-"));
}

TEST_F(SourceFile, ReplacingKeepsPermissionsAndSymlink) {
    // Saving through a link must update the file it points to, not replace the link, and
    // must not widen the permissions the user gave the file.
    const QString target = path(u"target.qsp"_s);
    const QString link = path(u"link.qsp"_s);
    writeFile(target, "old");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Owner read and write only, so any widening by the save would show.
    ASSERT_TRUE(QFile::setPermissions(target, permissions));
    ASSERT_TRUE(QFile::link(target, link));

    editor::writeSourceFile(link, "new", kCp1251CrLf);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(target), QByteArray("new"));
    // The "user" bits describe the current process and depend on who runs the test.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // Only the owner, group and other bits are compared.
    EXPECT_EQ(QFile::permissions(target) & ~userBits, permissions);
}

// The encoding error comes before the disk is touched: the old file keeps its bytes and no other
// file is listed beside it.
TEST_F(SourceFile, UnencodableCharacterLeavesExistingFileUntouched) {
    const QString existing = path(u"doc.qsp"_s);
    writeFile(existing, "before\r\n");
    try {
        editor::writeSourceFile(existing, u"#Начало\n\n中\n-"_s.toUtf8(), kCp1251CrLf);
        FAIL() << "no error";
    } catch (const editor::ESourceEncodingError& error) {
        EXPECT_EQ(error.line(), 3);
    }
    EXPECT_EQ(fileBytes(existing), QByteArray("before\r\n"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{u"doc.qsp"_s});
}

// With a path that does not exist yet, the failed encode must not create the file.
TEST_F(SourceFile, UnencodableCharacterCreatesNoFile) {
    EXPECT_THROW(editor::writeSourceFile(path(u"new.qsp"_s), u"😀"_s.toUtf8(), kCp1251CrLf),
                 editor::ESourceEncodingError);
    EXPECT_FALSE(QFileInfo::exists(path(u"new.qsp"_s)));
}

// When a new file cannot be made in the folder, the file is rewritten where it is and
// writeSourceFile reports InPlace. The old content is longer than the new, so the file must also
// shrink; no hidden file and no interrupted-save copy may remain.
TEST_F(SourceFile, AFolderWithoutNewFilesIsWrittenInPlace) {
    const QString folder = lockedFolderWithFile("old content, longer than the new");
    if (!lock_->locked())
        GTEST_SKIP() << "this file system offers no folder that refuses new files";
    const QString document = folder + u"/doc.qsp"_s;

    EXPECT_EQ(editor::writeSourceFile(document, u"#Дом\nnew"_s.toUtf8(), kCp1251CrLf, backups_),
              editor::FileWrite::InPlace);

    // "#Дом" takes 4 bytes in Windows-1251 and the break 2 more.
    EXPECT_EQ(fileBytes(document), QByteArray("#\xC4\xEE\xEC\r\nnew"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"doc.qsp"_s});
    EXPECT_TRUE(backups_.interrupted().empty());
}

// An ordinary folder lets the file be replaced whole, so no copy is kept and the backups folder is
// never created.
TEST_F(SourceFile, AReplacedFileNeedsNoCopy) {
    writeFile(path(u"doc.qsp"_s), "old");
    EXPECT_EQ(editor::writeSourceFile(path(u"doc.qsp"_s), "new", kCp1251CrLf, backups_),
              editor::FileWrite::Replaced);
    EXPECT_FALSE(QFileInfo::exists(backups_.folder()));
}

// Stands for a crash right after the copy is kept: what the next start finds.
class BackupsCutAfterTheCopy : public editor::SaveBackups {
public:
    using SaveBackups::SaveBackups;

    // Keeps the copy through the base class, notes what the file held at that moment, then throws
    // as if the process had stopped there.
    void keep(const QString& filePath, QByteArrayView oldContent) const override {
        SaveBackups::keep(filePath, oldContent);
        fileWhenKept = fileBytes(filePath);
        throw platform::EFileError(u"cut off"_s);
    }

    // Mutable because keep is const.
    mutable QByteArray fileWhenKept;
};

// The name holds what a line-based or UTF-8 record of it would lose.
TEST_F(SourceFile, AWriteInPlaceKeepsTheOldContentAndItsPathBeforeTouchingTheFile) {
    // A newline, a control character and Cyrillic letters in the name test that the copy keeps its
    // path exactly.
    const QString name = u"дом\nкопия \u0001.qsp"_s;
    // The length is given because the content holds a NUL, which the pointer-only constructor
    // would stop at.
    const QByteArray old("old content\r\n\0\xFF", 15);
    const QString folder = lockedFolderWithFile(old, name);
    if (!lock_->locked())
        GTEST_SKIP() << "this file system offers no folder that refuses new files";
    const QString document = folder + u'/' + name;
    // Shares backups_'s folder, so backups_ later sees the copy this one leaves.
    const BackupsCutAfterTheCopy cut(backups_.folder());

    EXPECT_THROW(editor::writeSourceFile(document, "new", kCp1251CrLf, cut), platform::EFileError);

    // The copy was made while the file still held its old bytes.
    EXPECT_EQ(cut.fileWhenKept, old);
    EXPECT_EQ(fileBytes(document), old);
    // What the next start would find: one interrupted save with the exact path and the old bytes.
    const std::vector<editor::InterruptedSave> left = backups_.interrupted();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].filePath, document);
    EXPECT_EQ(left[0].oldContent, old);

    // The next write of the file takes the copy's place, and forgets it once it is complete.
    editor::writeSourceFile(document, "new", kCp1251CrLf, backups_);
    EXPECT_EQ(fileBytes(document), QByteArray("new"));
    EXPECT_TRUE(backups_.interrupted().empty());
}

// keep followed by a partial write stands for a save cut off midway; restore must put the kept
// bytes back and drop the copy.
TEST_F(SourceFile, RestoringAnInterruptedSavePutsTheOldContentBackAndForgetsTheCopy) {
    const QString document = path(u"doc.qsp"_s);
    backups_.keep(document, "the whole old content");
    writeFile(document, "half");
    const std::vector<editor::InterruptedSave> left = backups_.interrupted();
    ASSERT_EQ(left.size(), 1u);

    backups_.restore(left[0]);

    EXPECT_EQ(fileBytes(document), QByteArray("the whole old content"));
    EXPECT_TRUE(backups_.interrupted().empty());
}

// A new file cannot be made in a locked folder, so the error names both the file and the folder,
// and no file appears.
TEST_F(SourceFile, ANewFileInAFolderWithoutNewFilesNamesTheFolder) {
    const QString folder = lockedFolderWithFile("x");
    if (!lock_->locked())
        GTEST_SKIP() << "this file system offers no folder that refuses new files";
    const QString document = folder + u"/new.qsp"_s;
    try {
        editor::writeSourceFile(document, "x", kCp1251CrLf, backups_);
        FAIL() << "no error";
    } catch (const platform::EFileError& error) {
        EXPECT_TRUE(error.message().contains(document)) << error.what();
        EXPECT_TRUE(error.message().contains(u"folder \"%1\""_s.arg(folder))) << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(document));
}

// A write in place that fails keeps the old content, and then needs no copy of it: here no file
// may grow past a size that the copy fits in and the new content does not (a process file-size
// limit stands in for a full disk).
TEST_F(SourceFile, AFailedWriteInPlaceKeepsTheOldContent) {
    const QByteArray old(100, 'o');
    const QString folder = lockedFolderWithFile(old);
    if (!lock_->locked())
        GTEST_SKIP() << "this file system offers no folder that refuses new files";
    const QString document = folder + u"/doc.qsp"_s;
    // The current limit is saved so it can be restored after the write.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // 4096 bytes lets the 100-byte old content and its copy be written but not the 8192-byte new
    // content.
    limit.rlim_cur = 4096;
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process; the handler is set before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);

    bool failed = false;
    try {
        editor::writeSourceFile(document, QByteArray(8192, 'n'), kCp1251CrLf, backups_);
    } catch (const platform::EFileError& error) {
        // The error must name the document and must not mention the copy, which shows the copy
        // succeeded and the write of the file failed.
        failed = error.message().contains(document) && !error.message().contains(u"copy"_s);
    }

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(fileBytes(document), old);
    // After a failed write the old content is in the file itself, so no interrupted-save copy is
    // left.
    EXPECT_TRUE(backups_.interrupted().empty());
}

// A path that cannot be read or written, and whether making it so needs permission
// checks (which do not apply to root, under which such cases are skipped).
struct FailingPath {
    const char* name;
    // Builds the failing path inside the folder it is given and returns it.
    std::function<QString(const QTemporaryDir&)> prepare;
    // Root bypasses permission checks, so such a path would not fail under root.
    bool needsPermissionChecks = false;
};

// A plain file that later cases use as a file or as a false parent folder.
QString regularFile(const QTemporaryDir& dir) {
    const QString file = dir.filePath(u"plain.txt"_s);
    writeFile(file, "x");
    return file;
}

// Paths whose read must raise EFileError: a missing file, a folder, a path below a file, and a
// file without read permission.
const FailingPath kUnreadable[] = {
    {"missing file", [](const QTemporaryDir& dir) { return dir.filePath(u"missing.qsp"_s); }},
    {"directory", [](const QTemporaryDir& dir) { return dir.path(); }},
    {"below a regular file",
     [](const QTemporaryDir& dir) { return regularFile(dir) + u"/doc.qsp"_s; }},
    {"no read permission",
     [](const QTemporaryDir& dir) {
         const QString file = regularFile(dir);
         // Write-only for the owner, so opening the file for reading fails.
         QFile::setPermissions(file, QFileDevice::WriteOwner);
         return file;
     },
     true},
};

// Paths whose write must raise EFileError: a missing parent folder, a folder itself, a path below
// a file, and a read-only file.
const FailingPath kUnwritable[] = {
    {"missing folder", [](const QTemporaryDir& dir) { return dir.filePath(u"none/doc.qsp"_s); }},
    {"directory", [](const QTemporaryDir& dir) { return dir.path(); }},
    {"below a regular file",
     [](const QTemporaryDir& dir) { return regularFile(dir) + u"/doc.qsp"_s; }},
    {"no write permission on the file",
     [](const QTemporaryDir& dir) {
         const QString file = regularFile(dir);
         // Read-only for the owner, so the write fails for any user subject to permission checks.
         QFile::setPermissions(file, QFileDevice::ReadOwner);
         return file;
     },
     true},
};

// Runs an action that must throw EFileError whose message names the path and goes on after it with
// a reason.
void expectFileError(const std::function<void()>& action, const QString& path) {
    try {
        action();
        FAIL() << "no error for " << path.toStdString();
    } catch (const platform::EFileError& error) {
        EXPECT_TRUE(error.message().contains(path)) << error.what();
        // The reason follows the file name: the message must not stop at the name.
        EXPECT_FALSE(error.message().endsWith(u'"')) << error.what();
    }
}

TEST_F(SourceFile, UnreadablePathsRaiseFileError) {
    for (const FailingPath& failing : kUnreadable) {
        SCOPED_TRACE(failing.name);
        // Cases that rely on permissions are skipped where permissionChecksApply() is false.
        if (failing.needsPermissionChecks && !permissionChecksApply())
            continue;
        // Each case gets a fresh folder, so files made by one case cannot affect another.
        QTemporaryDir dir;
        const QString target = failing.prepare(dir);
        expectFileError([&] { editor::readSourceFile(target); }, target);
    }
}

TEST_F(SourceFile, UnwritablePathsRaiseFileError) {
    for (const FailingPath& failing : kUnwritable) {
        SCOPED_TRACE(failing.name);
        if (failing.needsPermissionChecks && !permissionChecksApply())
            continue;
        QTemporaryDir dir;
        const QString target = failing.prepare(dir);
        // Keeps the current bytes of a path that is a file, so a failed write can be shown to
        // leave them as they were.
        const QByteArray before = QFileInfo(target).isFile() ? fileBytes(target) : QByteArray();
        expectFileError(
            [&] {
                editor::writeSourceFile(target, editor::newDocumentText().toUtf8(), kCp1251CrLf);
            },
            target);
        if (QFileInfo(target).isFile()) {
            EXPECT_EQ(fileBytes(target), before);
        }
    }
}

TEST_F(SourceFile, MissingFileMessageGivesSystemReason) {
    const QString missing = path(u"missing.qsp"_s);
    try {
        editor::readSourceFile(missing);
        FAIL() << "no error";
    } catch (const platform::EFileError& error) {
        // The system's own text for ENOENT, decoded from the locale encoding, must appear in the
        // message.
        EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(strerror(ENOENT))))
            << error.what();
    }
}

// A copy whose writer still runs belongs to a save another editor is making now: offering it
// back would undo that save. Its own process and one that no longer runs left it.
TEST_F(SourceFile, ACopyIsLeftOnlyWhenItsWriterNoLongerRuns) {
    const struct {
        const char* name;
        // Process id written into the copy's second line.
        qint64 writer;
        // Whether interrupted() must list the copy: yes for this process and for an id above 2^22,
        // which is the largest pid limit Linux allows; no for the parent process, which runs for
        // the whole test.
        bool left;
    } cases[] = {
        {"this process", ::getpid(), true},
        {"another living process", ::getppid(), false},
        {"past the largest process number", (qint64(1) << 22) + 1, true},
    };
    backups_.keep(path(u"doc.qsp"_s), "old");
    // The folder holds only the copy keep just made, so its first file is that copy.
    const QString copy = QDir(backups_.folder()).entryInfoList(QDir::Files).value(0).filePath();
    const QByteArray kept = fileBytes(copy);
    // The copy begins with a fixed first line and then a line holding the writer's process id.
    const auto writerLine = [](qint64 writer) {
        return "Lorvane save backup 1\n" + QByteArray::number(writer) + '\n';
    };
    // Confirms the real header layout before rewriting it, so the cases below change only the id.
    ASSERT_TRUE(kept.startsWith(writerLine(::getpid())));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Swaps in another writer id and keeps the rest of the copy as it was.
        writeFile(copy, writerLine(c.writer) + kept.sliced(writerLine(::getpid()).size()));
        EXPECT_EQ(backups_.interrupted().size(), c.left ? 1u : 0u);
    }
}

// The backups folder would lie below a regular file, so no copy can be kept; the in-place write
// must then fail, name the document and leave its bytes unchanged.
TEST_F(SourceFile, WithoutACopyOfTheOldContentNothingIsWrittenInPlace) {
    const QString folder = lockedFolderWithFile("old");
    if (!lock_->locked())
        GTEST_SKIP() << "this file system offers no folder that refuses new files";
    const QString document = folder + u"/doc.qsp"_s;
    writeFile(path(u"plain"_s), "a file where the copies' folder would be");
    // mkdir below "plain" fails because "plain" is a file, not a folder.
    const editor::SaveBackups nowhere(path(u"plain/save-backups"_s));

    expectFileError([&] { editor::writeSourceFile(document, "new", kCp1251CrLf, nowhere); },
                    document);

    EXPECT_EQ(fileBytes(document), QByteArray("old"));
}

} // namespace

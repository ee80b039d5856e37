#include "editor/lvSourceFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using editor::LineBreakStyle;

namespace {

const char* styleName(LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::CrLf:
        return "CrLf";
    case LineBreakStyle::Lf:
        return "Lf";
    case LineBreakStyle::Cr:
        return "Cr";
    }
    return "?";
}

// Every byte value but the two that end a line, so one line can hold them all.
QByteArray allLineBytes() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        if (value != '\r' && value != '\n')
            bytes.append(static_cast<char>(value));
    }
    return bytes;
}

struct ParseCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
    LineBreakStyle style;
};

class SourceParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SourceParse, SplitsAndFindsStyle) {
    const ParseCase& c = GetParam();
    const editor::SourceText text = editor::parseSource(c.bytes);
    EXPECT_EQ(text.lines, c.lines) << c.name;
    EXPECT_EQ(text.lineBreak, c.style)
        << c.name << ": got " << styleName(text.lineBreak) << ", expected " << styleName(c.style);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SourceParse,
    testing::Values(
        ParseCase{"empty file", "", {}, LineBreakStyle::CrLf},
        ParseCase{"one line without break", "abc", {u"abc"_s}, LineBreakStyle::CrLf},
        ParseCase{"crlf", "a\r\nb", {u"a"_s, u"b"_s}, LineBreakStyle::CrLf},
        ParseCase{"lf", "a\nb", {u"a"_s, u"b"_s}, LineBreakStyle::Lf},
        ParseCase{"lone cr", "a\rb", {u"a"_s, u"b"_s}, LineBreakStyle::Cr},
        ParseCase{"lf and crlf mixed", "a\nb\r\nc", {u"a"_s, u"b"_s, u"c"_s}, LineBreakStyle::CrLf},
        ParseCase{
            "lone cr and lone lf mixed", "a\rb\nc", {u"a"_s, u"b"_s, u"c"_s}, LineBreakStyle::CrLf},
        ParseCase{"trailing crlf", "a\r\n", {u"a"_s, u""_s}, LineBreakStyle::CrLf},
        ParseCase{"trailing lf", "a\nb\n", {u"a"_s, u"b"_s, u""_s}, LineBreakStyle::Lf},
        ParseCase{"trailing cr", "a\r", {u"a"_s, u""_s}, LineBreakStyle::Cr},
        ParseCase{"only a cr", "\r", {u""_s, u""_s}, LineBreakStyle::Cr},
        ParseCase{"empty lines", "\n\n", {u""_s, u""_s, u""_s}, LineBreakStyle::Lf},
        ParseCase{"cr then crlf", "\r\r\n", {u""_s, u""_s, u""_s}, LineBreakStyle::CrLf},
        ParseCase{"lf then cr is two breaks", "\n\r", {u""_s, u""_s, u""_s}, LineBreakStyle::CrLf},
        ParseCase{"cyrillic",
                  "#\xCD\xE0\xF7\xE0\xEB\xEE\r\n-",
                  {u"#Начало"_s, u"-"_s},
                  LineBreakStyle::CrLf},
        ParseCase{"byte-order mark stays text",
                  "\xEF\xBB\xBFx\ny",
                  {u"п»їx"_s, u"y"_s},
                  LineBreakStyle::Lf}),
    [](const testing::TestParamInfo<ParseCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(SourceParse, LineHoldingEveryOtherByte) {
    const QByteArray line = allLineBytes();
    const editor::SourceText text = editor::parseSource(line + "\n" + line);
    ASSERT_EQ(text.lines.size(), 2);
    EXPECT_EQ(text.lines[0].size(), line.size());
    EXPECT_EQ(text.lines[0], text.lines[1]);
}

// Files whose breaks are all alike come back byte for byte.
class SourceRoundTrip : public testing::TestWithParam<QByteArray> {};

TEST_P(SourceRoundTrip, ParseThenSerializeGivesSameBytes) {
    const editor::SourceText text = editor::parseSource(GetParam());
    EXPECT_EQ(editor::serializeSource(text.lines, text.lineBreak), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, SourceRoundTrip,
                         testing::Values(QByteArray(), QByteArray("abc"), QByteArray("a\r\nb"),
                                         QByteArray("a\r\nb\r\n"), QByteArray("a\nb\n"),
                                         QByteArray("\r\r"), QByteArray("a\rb\r"),
                                         QByteArray("\r\n\r\n"),
                                         allLineBytes() + "\r\n" + allLineBytes(),
                                         allLineBytes() + "\n" + allLineBytes() + "\n",
                                         allLineBytes() + "\r" + allLineBytes()));

struct NormaliseCase {
    QByteArray bytes;
    QByteArray written;
};

class SourceMixedBreaks : public testing::TestWithParam<NormaliseCase> {};

TEST_P(SourceMixedBreaks, AreWrittenWithOneStyle) {
    const editor::SourceText text = editor::parseSource(GetParam().bytes);
    EXPECT_EQ(editor::serializeSource(text.lines, text.lineBreak), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Files, SourceMixedBreaks,
                         testing::Values(NormaliseCase{"a\nb\r\nc", "a\r\nb\r\nc"},
                                         NormaliseCase{"a\rb\nc\n", "a\r\nb\r\nc\r\n"},
                                         NormaliseCase{"a\r\nb\rc", "a\r\nb\r\nc"}));

struct SerializeCase {
    QStringList lines;
    LineBreakStyle style;
    QByteArray bytes;
};

class SourceSerialize : public testing::TestWithParam<SerializeCase> {};

TEST_P(SourceSerialize, JoinsWithStyleAndNoFinalBreak) {
    const SerializeCase& c = GetParam();
    EXPECT_EQ(editor::serializeSource(c.lines, c.style), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SourceSerialize,
    testing::Values(SerializeCase{editor::newDocumentLines(), LineBreakStyle::CrLf,
                                  "#\xCD\xE0\xF7\xE0\xEB\xEE\r\n\r\n-"},
                    SerializeCase{editor::newDocumentLines(), LineBreakStyle::Lf,
                                  "#\xCD\xE0\xF7\xE0\xEB\xEE\n\n-"},
                    SerializeCase{editor::newDocumentLines(), LineBreakStyle::Cr,
                                  "#\xCD\xE0\xF7\xE0\xEB\xEE\r\r-"},
                    SerializeCase{{}, LineBreakStyle::CrLf, ""},
                    SerializeCase{{u""_s}, LineBreakStyle::CrLf, ""},
                    SerializeCase{{u""_s, u""_s}, LineBreakStyle::CrLf, "\r\n"},
                    SerializeCase{
                        {u"«№1» — €"_s}, LineBreakStyle::Lf, "\xAB\xB9\x31\xBB \x97 \x88"}));

TEST(SourceNewDocument, IsOneLocationOfTwelveBytes) {
    EXPECT_EQ(editor::newDocumentLines(), (QStringList{u"#Начало"_s, u""_s, u"-"_s}));
    EXPECT_EQ(editor::serializeSource(editor::newDocumentLines(), LineBreakStyle::CrLf).size(), 12);
}

struct UnencodableCase {
    const char* name;
    QStringList lines;
    int line;
    char32_t character;
};

class SourceUnencodable : public testing::TestWithParam<UnencodableCase> {};

TEST_P(SourceUnencodable, NamesFirstCharacterAndItsLine) {
    const UnencodableCase& c = GetParam();
    try {
        editor::serializeSource(c.lines, LineBreakStyle::CrLf);
        FAIL() << c.name << ": no error";
    } catch (const editor::ESourceEncodingError& error) {
        EXPECT_EQ(error.line(), c.line) << c.name;
        EXPECT_EQ(error.character(), c.character) << c.name;
        const QString message = error.message();
        EXPECT_TRUE(message.contains(u"%1"_s.arg(c.line))) << error.what();
        EXPECT_TRUE(message.contains(QString::number(c.character, 16).toUpper())) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SourceUnencodable,
    testing::Values(
        UnencodableCase{
            "cjk on line 3", {u"ok"_s, u"fine"_s, u"bad 中 here"_s, u"x 😀"_s}, 3, U'中'},
        UnencodableCase{"emoji on line 1", {u"😀 ж"_s, u"中"_s}, 1, U'😀'},
        UnencodableCase{
            "lone surrogate on last line", {u"a"_s, u"b"_s + QChar(0xDC00)}, 2, 0xDC00}));

// --- files -------------------------------------------------------------------------------

QByteArray readRaw(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class SourceFile : public testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(SourceFile, EveryByteRoundTripsThroughReadAndWrite) {
    const QByteArray original = allLineBytes() + "\r\n\r\n" + allLineBytes() + "\r\n";
    writeRaw(path(u"in.qsp"_s), original);
    const editor::SourceText text = editor::readSourceFile(path(u"in.qsp"_s));
    editor::writeSourceFile(path(u"out.qsp"_s), text.lines, text.lineBreak);
    EXPECT_EQ(readRaw(path(u"out.qsp"_s)), original);
}

TEST_F(SourceFile, WriteReplacesWholeContent) {
    writeRaw(path(u"doc.qsp"_s), QByteArray(1000, 'z'));
    editor::writeSourceFile(path(u"doc.qsp"_s), editor::newDocumentLines(), LineBreakStyle::CrLf);
    EXPECT_EQ(readRaw(path(u"doc.qsp"_s)), QByteArray("#\xCD\xE0\xF7\xE0\xEB\xEE\r\n\r\n-"));
}

TEST_F(SourceFile, ReplacingKeepsPermissionsAndSymlink) {
    // Saving through a link must update the file it points to, not replace the link, and
    // must not widen the permissions the user gave the file.
    const QString target = path(u"target.qsp"_s);
    const QString link = path(u"link.qsp"_s);
    writeRaw(target, "old");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(target, permissions));
    ASSERT_TRUE(QFile::link(target, link));

    editor::writeSourceFile(link, {u"new"_s}, LineBreakStyle::CrLf);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readRaw(target), QByteArray("new"));
    // The "user" bits describe the current process and depend on who runs the test.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFile::permissions(target) & ~userBits, permissions);
}

TEST_F(SourceFile, UnencodableCharacterLeavesExistingFileUntouched) {
    const QString existing = path(u"doc.qsp"_s);
    writeRaw(existing, "before\r\n");
    const QStringList lines{u"#Начало"_s, u""_s, u"中"_s, u"-"_s};
    try {
        editor::writeSourceFile(existing, lines, LineBreakStyle::CrLf);
        FAIL() << "no error";
    } catch (const editor::ESourceEncodingError& error) {
        EXPECT_EQ(error.line(), 3);
    }
    EXPECT_EQ(readRaw(existing), QByteArray("before\r\n"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{u"doc.qsp"_s});
}

TEST_F(SourceFile, UnencodableCharacterCreatesNoFile) {
    EXPECT_THROW(editor::writeSourceFile(path(u"new.qsp"_s), {u"😀"_s}, LineBreakStyle::CrLf),
                 editor::ESourceEncodingError);
    EXPECT_FALSE(QFileInfo::exists(path(u"new.qsp"_s)));
}

// A path that cannot be read or written, and whether making it so needs permission
// checks (which do not apply to root, under which such cases are skipped).
struct FailingPath {
    const char* name;
    std::function<QString(const QTemporaryDir&)> prepare;
    bool needsPermissionChecks = false;
};

QString regularFile(const QTemporaryDir& dir) {
    const QString file = dir.filePath(u"plain.txt"_s);
    writeRaw(file, "x");
    return file;
}

const FailingPath kUnreadable[] = {
    {"missing file", [](const QTemporaryDir& dir) { return dir.filePath(u"missing.qsp"_s); }},
    {"directory", [](const QTemporaryDir& dir) { return dir.path(); }},
    {"below a regular file",
     [](const QTemporaryDir& dir) { return regularFile(dir) + u"/doc.qsp"_s; }},
    {"no read permission",
     [](const QTemporaryDir& dir) {
         const QString file = regularFile(dir);
         QFile::setPermissions(file, QFileDevice::WriteOwner);
         return file;
     },
     true},
};

const FailingPath kUnwritable[] = {
    {"missing folder", [](const QTemporaryDir& dir) { return dir.filePath(u"none/doc.qsp"_s); }},
    {"directory", [](const QTemporaryDir& dir) { return dir.path(); }},
    {"below a regular file",
     [](const QTemporaryDir& dir) { return regularFile(dir) + u"/doc.qsp"_s; }},
    {"read-only folder",
     [](const QTemporaryDir& dir) {
         const QString folder = dir.filePath(u"locked"_s);
         QDir(dir.path()).mkdir(u"locked"_s);
         QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         return folder + u"/doc.qsp"_s;
     },
     true},
};

bool permissionChecksApply() {
    return geteuid() != 0;
}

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
        if (failing.needsPermissionChecks && !permissionChecksApply())
            continue;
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
        expectFileError(
            [&] {
                editor::writeSourceFile(target, editor::newDocumentLines(), LineBreakStyle::CrLf);
            },
            target);
    }
}

TEST_F(SourceFile, MissingFileMessageGivesSystemReason) {
    const QString missing = path(u"missing.qsp"_s);
    try {
        editor::readSourceFile(missing);
        FAIL() << "no error";
    } catch (const platform::EFileError& error) {
        EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(strerror(ENOENT))))
            << error.what();
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeUserDialogs.h"
#include "editor/lvGamePath.h"
#include "editor/lvMain.h"
#include "editor/lvSourceFormat.h"
#include "support/TestFiles.h"
#include "xi/XIStorage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Compile and run with the public QSP compiler: each source goes through the window's own F9,
// and the game is decoded back with the compiler and compared with the source, location by
// location. The compiler is named by LORVANE_TXT2GAM; ../shared/tools/build-txt2gam builds it.

namespace {

struct Location {
    QString name;
    QString code;

    friend bool operator==(const Location&, const Location&) = default;
};

void PrintTo(const Location& location, std::ostream* out) {
    *out << "{" << location.name.toStdString() << ": " << location.code.toStdString() << "}";
}

// Whitespace-only lines count as blank, since trimmed() strips every space, tab and carriage
// return.
bool isBlankText(const QString& line) {
    return line.trimmed().isEmpty();
}

// A location starts at a line whose first visible character is "#" and ends at a line starting
// with "-" (the source's "-", the decoded game's "--"). The name is compared without the blanks
// around it, the code without the empty lines at its end; the compiler keeps neither.
std::vector<Location> locationsOf(const QString& text) {
    // The locations in the order their headers appear. Lines before the first header, or between
    // an ending line and the next header, belong to no location and are dropped.
    std::vector<Location> locations;
    // Engaged only while inside a location, holding its code lines so far. A location whose ending
    // line never comes is still pushed, but its code stays empty because the lines are only stored
    // at the ending.
    std::optional<QStringList> code;
    for (const QString& line : text.split(u'\n')) {
        if (!code) {
            const QString header = line.trimmed();
            // A header is found after trimming, so leading blanks are allowed. Example: "# Сад у
            // реки" becomes "Сад у реки" through mid(1) and a second trim.
            if (header.startsWith(u'#')) {
                locations.push_back({header.mid(1).trimmed(), {}});
                code.emplace();
            }
            continue;
        }
        // Unlike a header, an ending line must start at column zero, so an indented "-" stays
        // code. Anything after the dash, as in "- конец", is ignored along with the line.
        if (line.startsWith(u'-')) {
            // Only the blank lines at the end go. The empty line after the comment in the second
            // sample location sits between code lines, so it is kept.
            while (!code->isEmpty() && isBlankText(code->constLast()))
                code->removeLast();
            // Joining with "\n" gives no final line break, so "pl 1\n" and "pl 1" compare equal.
            locations.back().code = code->join(u'\n');
            code.reset();
            continue;
        }
        code->append(line);
    }
    return locations;
}

// The headers come with and without a space after "#". The sample also has indented code, a
// comment followed by an empty line, text after an ending dash, and a double-quoted string holding
// "ёЁ" and "№", all meant to survive every encoding below.
const QString threeLocations = u"#Начало\n"
                               u"*pl 'Вы стоите у входа в пещеру.'\n"
                               u"act 'Войти': gt 'Тёмный зал'\n"
                               u"-\n"
                               u"#Тёмный зал\n"
                               u"! комментарий автора\n"
                               u"\n"
                               u"if obj 'Факел': *pl \"Светло: ёЁ №1\" else gt 'Сад у реки'\n"
                               u"-\n"
                               u"# Сад у реки\n"
                               u"  pl 'Тихо.'\n"
                               u"- конец\n"_s;

// Builds a shown main window whose settings point at the real compiler and at a stub player, so F9
// both compiles and runs.
class RealCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        compiler = qEnvironmentVariable("LORVANE_TXT2GAM");
        // An unset or empty variable skips the test instead of failing it. A path that is set but
        // not executable fails below.
        if (compiler.isEmpty())
            GTEST_SKIP() << "set LORVANE_TXT2GAM to the QSP compiler txt2gam to run this test; "
                            "../shared/tools/build-txt2gam builds it and prints its path";
        ASSERT_TRUE(QFileInfo(compiler).isExecutable()) << compiler.toStdString();
        ASSERT_TRUE(folder.isValid());
        player = folder.filePath(u"player"_s);
        // The stub player exits 0 at once, so the run step after compiling starts nothing that
        // stays.
        testsupport::writeFile(player, "#!/bin/sh\nexit 0\n");
        // Owner-only read, write and execute bits. Without the execute bit the script could not be
        // started.
        QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Both paths go into the in-memory storage before the window is built, and the window is
        // then handed that same storage.
        storage->WriteString(u"CompilerPath"_s, compiler);
        storage->WriteString(u"RunnerPath"_s, player);
        // Keeps a hidden or closed test window from quitting the application that runs the tests.
        QApplication::setQuitOnLastWindowClosed(false);
        form = std::make_unique<TMainForm>(dialogs, storage);
        form->show();
    }

    // The name must be the object name of one of the window's actions. findChild gives null
    // otherwise, and that null is dereferenced here.
    QAction& action(const QString& name) const { return *form->findChild<QAction*>(name); }

    void open(const QString& path) {
        // The fake dialogs answer the open dialog with the queued path.
        dialogs->filesToOpen.push_back(path);
        action(u"acFileOpen"_s).trigger();
    }

    QString writeSource(const QString& name, const QString& text, editor::SourceFormat format) {
        const QString path = folder.filePath(name);
        // The text is written as bytes in the requested encoding and line-break style.
        editor::writeSourceFile(path, text.toUtf8(), format);
        return path;
    }

    // Compiles the open document with F9 and decodes its game back into text.
    QString compileAndDecode(bool windows1251) {
        const QString game = editor::gameFilePath(form->fileName());
        // Removing any old game first means the existence check below proves that this F9 made it.
        QFile::remove(game);
        action(u"acFileRun"_s).trigger();
        // gtest builds the message only when the check fails, so front() is only read when a
        // dialog was shown.
        EXPECT_TRUE(dialogs->shown.empty()) << dialogs->shown.front().text.toStdString() << "\n"
                                            << dialogs->shown.front().details.toStdString();
        EXPECT_TRUE(QFileInfo::exists(game));
        const QString decoded = folder.filePath(u"decoded.txt"_s);
        QStringList arguments{u"-d"_s};
        // The Windows-1251 case adds "-a" to the "-d" decode request.
        if (windows1251)
            arguments << u"-a"_s;
        arguments << game << decoded;
        QProcess decoder;
        decoder.start(compiler, arguments);
        // -1 waits with no time limit.
        EXPECT_TRUE(decoder.waitForFinished(-1));
        EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAll().toStdString();
        // The decoded file goes through readSourceFile, so its encoding is read as for any source
        // before it becomes text.
        return QString::fromUtf8(editor::readSourceFile(decoded).utf8);
    }

    // The path read from LORVANE_TXT2GAM, used both for F9 and for decoding.
    QString compiler;
    QString player;
    // Holds the stub player, the sources, the games and the decoded text. It is removed with the
    // fixture.
    QTemporaryDir folder;
    IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    std::shared_ptr<FakeUserDialogs> dialogs = std::make_shared<FakeUserDialogs>();
    // Declared last so it is destroyed first, while the dialogs, storage and folder it uses still
    // exist.
    std::unique_ptr<TMainForm> form;
};

TEST_F(RealCompilerTest, TheNewDocumentTemplateCompilesToItsOneLocation) {
    // Saving first gives the new document a file name, which gameFilePath needs for F9.
    dialogs->filesToSave.push_back(folder.filePath(u"template.qsp"_s));
    action(u"acFileSaveAs"_s).trigger();
    // The template is expected to hold exactly one location, "Начало", with no code, both as text
    // and after a round trip through the compiler.
    const std::vector<Location> expected{{u"Начало"_s, u""_s}};
    EXPECT_EQ(locationsOf(editor::newDocumentText()), expected);
    EXPECT_EQ(locationsOf(compileAndDecode(true)), expected);
}

TEST_F(RealCompilerTest, EveryEncodingCompilesToTheSameLocations) {
    // Each case pairs an encoding with a line-break style, so both CRLF and LF sources are
    // compiled.
    const struct {
        const char* name;
        editor::SourceFormat format;
    } cases[] = {
        {"Windows-1251", {editor::SourceEncoding::Windows1251, editor::LineBreakStyle::CrLf}},
        {"UTF-8", {editor::SourceEncoding::Utf8, editor::LineBreakStyle::Lf}},
        {"UTF-8 with mark", {editor::SourceEncoding::Utf8WithBom, editor::LineBreakStyle::CrLf}},
        {"UTF-16 LE", {editor::SourceEncoding::Utf16LeWithBom, editor::LineBreakStyle::CrLf}},
    };
    const std::vector<Location> expected = locationsOf(threeLocations);
    // Checks the parse of the sample itself before the compiled results are compared with it.
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected[1].name, u"Тёмный зал"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A dialog left from an earlier case would otherwise fail the check in compileAndDecode.
        dialogs->shown.clear();
        open(
            writeSource(u"cave %1.qsp"_s.arg(QString::fromUtf8(c.name)), threeLocations, c.format));
        EXPECT_EQ(
            locationsOf(compileAndDecode(c.format.encoding == editor::SourceEncoding::Windows1251)),
            expected);
    }
}

} // namespace

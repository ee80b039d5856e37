// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeUserDialogs.h"
#include "editor/lvCompileCommand.h"
#include "editor/lvErrorDetailsDialog.h"
#include "editor/lvGamePath.h"
#include "editor/lvMain.h"
#include "support/TestFiles.h"
#include "xi/ModalDialogDriver.h"
#include "xi/XIControls.h"
#include "xi/XIJvControls.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The options dialog's description is a resource of the editor library, which a static
// library must register.
static void RegisterSettingsResource() {
    // Q_INIT_RESOURCE may not be used inside a namespace, so it stays in this free function
    // outside the anonymous one.
    Q_INIT_RESOURCE(settings);
}

namespace {

// The question asked when a tool path is wrong; the expected text adds a blank line and then the
// reason for each wrong tool.
const QString wrongPathQuestion =
    u"Неверно указан путь к txt2gam.exe или qspgui.exe. Открыть окно настроек?"_s;
// The error's text when the compiler fails or crashes; what the compiler printed goes in the
// details.
const QString compileFailed = u"Ошибка при компиляции!"_s;

// ---- The game file path -------------------------------------------------------------------

struct GamePathCase {
    QString document;
    QString game;
};

// Only the last extension of the file name is replaced, or ".gam" added where there is none. The
// dot in "my.games" is left alone, and "story.v2.qsp" keeps ".v2". "story." and ".qsp" both end in
// ".gam", and a document already named ".gam" maps to itself. Blanks, quotes and "$(x)" stay as
// they are.
TEST(GameFilePath, ReplacesTheExtensionOfTheFileNameOnly) {
    const GamePathCase cases[] = {
        {u"/home/a/cave.qsp"_s, u"/home/a/cave.gam"_s},
        {u"/home/a/story.txt"_s, u"/home/a/story.gam"_s},
        {u"/home/a/story"_s, u"/home/a/story.gam"_s},
        {u"/home/a/my.games/story"_s, u"/home/a/my.games/story.gam"_s},
        {u"/home/a/my.games/story.v2.qsp"_s, u"/home/a/my.games/story.v2.gam"_s},
        {u"/home/a/story."_s, u"/home/a/story.gam"_s},
        {u"/home/a/.qsp"_s, u"/home/a/.gam"_s},
        {u"/home/a/cave.gam"_s, u"/home/a/cave.gam"_s},
        {u"/home/a b/c\"d $(x)/игра.qsp"_s, u"/home/a b/c\"d $(x)/игра.gam"_s},
        {u"story.qsp"_s, u"story.gam"_s},
        {u"story"_s, u"story.gam"_s},
    };
    for (const GamePathCase& c : cases)
        EXPECT_EQ(editor::gameFilePath(c.document), c.game) << c.document.toStdString();
}

// ---- The compiler's arguments --------------------------------------------------------------

TEST(SplitArguments, SplitsLikeAShellWithoutExpandingAnything) {
    // Single quotes keep everything, backslashes included. In double quotes a backslash escapes
    // '"' and '$' and stays before other characters, so "a\"b\$c\d" gives a"b$c\d. Adjacent quoted
    // and bare parts join into one argument, and '' and "" give empty arguments. $HOME,
    // backquotes, $(…), globs and ~ pass unexpanded.
    const struct {
        QString text;
        QStringList arguments;
    } cases[] = {
        {u""_s, {}},
        {u"   \t "_s, {}},
        {u"-e -"_s, {u"-e"_s, u"-"_s}},
        {u"  -a\t-e   --  "_s, {u"-a"_s, u"-e"_s, u"--"_s}},
        {u"-p 'My Password'"_s, {u"-p"_s, u"My Password"_s}},
        {u"-p \"My Password\""_s, {u"-p"_s, u"My Password"_s}},
        {u"a'b c'\"d e\"f"_s, {u"ab cd ef"_s}},
        {u"'' \"\""_s, {u""_s, u""_s}},
        {u"a\\ b"_s, {u"a b"_s}},
        {u"\\'x"_s, {u"'x"_s}},
        {u"'a\\b'"_s, {u"a\\b"_s}},
        {u"\"a\\\"b\\$c\\d\""_s, {u"a\"b$c\\d"_s}},
        {u"$HOME `id` $(id) *.qsp ~"_s, {u"$HOME"_s, u"`id`"_s, u"$(id)"_s, u"*.qsp"_s, u"~"_s}},
        {u"-s Начало"_s, {u"-s"_s, u"Начало"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(editor::splitArguments(c.text), c.arguments);
    }
}

TEST(SplitArguments, RefusesATextThatCannotBeSplit) {
    // Refused texts: an unclosed single quote, an unclosed double quote, a double quote closed
    // only by an escaped quote, and a backslash with nothing after it.
    for (const QString& text : {u"-p 'open"_s, u"-p \"open"_s, u"-p \"a\\\""_s, u"-e \\"_s}) {
        SCOPED_TRACE(text.toStdString());
        try {
            editor::splitArguments(text);
            ADD_FAILURE() << "no error";
        } catch (const editor::ECompilerOptionsError& error) {
            // The message quotes the whole text, so the user can find it among the options.
            EXPECT_TRUE(error.message().contains(text)) << error.what();
        }
    }
}

TEST(MarkersOf, TakeTheLastStartAndEndOptionsAsTheCompilerDoes) {
    // Each option letter matches in either case ("-E", "-S") and takes its value attached ("-e-",
    // "-eКонец") or from the next argument, whatever that looks like ("-e -a" ends with "-a"). The
    // last one counts, and an option with no value left is skipped. Other options consume the next
    // argument too, so "-p -e" and "-x -e =" leave the default "--". A Cyrillic "Е" is not "e".
    const struct {
        QStringList options;
        QString start;
        QString end;
    } cases[] = {
        {{}, u"#"_s, u"--"_s},
        {{u"-a"_s}, u"#"_s, u"--"_s},
        {{u"-e"_s, u"-"_s}, u"#"_s, u"-"_s},
        {{u"-e-"_s}, u"#"_s, u"-"_s},
        {{u"-E"_s, u"*end"_s}, u"#"_s, u"*end"_s},
        {{u"-eКонец"_s}, u"#"_s, u"Конец"_s},
        {{u"-e"_s, u"-a"_s}, u"#"_s, u"-a"_s},
        {{u"-e"_s, u"-"_s, u"-e"_s, u"=="_s}, u"#"_s, u"=="_s},
        {{u"-p"_s, u"-e"_s}, u"#"_s, u"--"_s},
        {{u"-s"_s, u"#"_s, u"-P-eX"_s, u"-e"_s, u"~"_s}, u"#"_s, u"~"_s},
        {{u"-e"_s}, u"#"_s, u"--"_s},
        {{u"-e"_s, u"="_s, u"-e"_s}, u"#"_s, u"="_s},
        {{u"-e"_s, u""_s}, u"#"_s, u""_s},
        {{u"in.qsps"_s, u"out.qsp"_s, u"e="_s}, u"#"_s, u"="_s},
        {{u"in.qsps"_s, u"e="_s}, u"#"_s, u"--"_s},
        {{u"-"_s, u"-"_s, u"E"_s, u"=="_s}, u"#"_s, u"=="_s},
        {{u"-x"_s, u"-e"_s, u"="_s}, u"#"_s, u"--"_s},
        {{u"-e"_s, u"="_s, u"-Е"_s, u"~"_s}, u"#"_s, u"="_s},
        {{u"-s"_s, u"@"_s}, u"@"_s, u"--"_s},
        {{u"-s@"_s, u"-e~"_s}, u"@"_s, u"~"_s},
        {{u"-S"_s, u"Локация:"_s, u"-e"_s, u"-"_s}, u"Локация:"_s, u"-"_s},
        {{u"-s"_s, u"@"_s, u"-s"_s, u"$"_s}, u"$"_s, u"--"_s},
        {{u"-s"_s, u"-e"_s}, u"-e"_s, u"--"_s},
        {{u"-e"_s, u"-"_s, u"-s"_s}, u"#"_s, u"-"_s},
        {{u"-s"_s, u""_s}, u""_s, u"--"_s},
        {{u"in.qsps"_s, u"out.qsp"_s, u"s@"_s}, u"@"_s, u"--"_s},
        {{u"-x"_s, u"-s"_s, u"@"_s}, u"#"_s, u"--"_s},
    };
    // After two file names, an argument without a dash is read as an option: "in.qsps out.qsp e="
    // sets "=" and "- - E ==" sets "==", while "in.qsps e=" keeps "--". Empty values are kept as
    // given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const qsp::SourceMarkers markers = editor::markersOf(c.options);
        EXPECT_EQ(markers.start, c.start);
        EXPECT_EQ(markers.end, c.end);
    }
    // The editor's default options set the end marker to "-", unlike the compiler's own "--", and
    // leave the start marker at "#".
    const qsp::SourceMarkers byDefault =
        editor::markersOf(editor::splitArguments(editor::defaultCompilerOptions()));
    EXPECT_EQ(byDefault.start, u"#"_s);
    EXPECT_EQ(byDefault.end, u"-"_s);
}

TEST(CompilerArguments, AddWindows1251ModeOnlyForWindows1251Sources) {
    // The options come first, then "-a" for Windows-1251 sources only, then the source and the
    // game. UTF-8 and UTF-16, with or without a mark, add no mode.
    const QStringList options{u"-e"_s, u"-"_s};
    const QString source = u"/g/a.qsp"_s;
    const QString game = u"/g/a.gam"_s;
    const struct {
        editor::SourceEncoding encoding;
        QStringList arguments;
    } cases[] = {
        {editor::SourceEncoding::Windows1251, {u"-e"_s, u"-"_s, u"-a"_s, source, game}},
        {editor::SourceEncoding::Utf8, {u"-e"_s, u"-"_s, source, game}},
        {editor::SourceEncoding::Utf8WithBom, {u"-e"_s, u"-"_s, source, game}},
        {editor::SourceEncoding::Utf16LeWithBom, {u"-e"_s, u"-"_s, source, game}},
        {editor::SourceEncoding::Utf16BeWithBom, {u"-e"_s, u"-"_s, source, game}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(editor::encodingName(c.encoding).toStdString());
        EXPECT_EQ(editor::compilerArguments(options, c.encoding, source, game), c.arguments);
    }
}

TEST(IsSameFile, SeesThroughLinks) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"story.qsp"_s);
    // Opening for writing creates the empty file that the links point to.
    QFile(file).open(QIODevice::WriteOnly);
    const QString symlink = dir.filePath(u"story.gam"_s);
    ASSERT_TRUE(QFile::link(file, symlink));
    const QString hardLink = dir.filePath(u"hard.gam"_s);
    // QFile makes only symbolic links, so the hard link comes from POSIX link(), whose 0 means
    // success.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hardLink).constData()),
              0);
    const QString other = dir.filePath(u"other.gam"_s);
    QFile(other).open(QIODevice::WriteOnly);

    EXPECT_TRUE(editor::isSameFile(file, file));
    EXPECT_TRUE(editor::isSameFile(file, dir.path() + u"/./story.qsp"_s));
    EXPECT_TRUE(editor::isSameFile(file, symlink));
    EXPECT_TRUE(editor::isSameFile(file, hardLink));
    EXPECT_FALSE(editor::isSameFile(file, other));
    // A file that does not exist is not the same as an existing one.
    EXPECT_FALSE(editor::isSameFile(file, dir.filePath(u"missing.gam"_s)));
}

// ---- The error box with details -----------------------------------------------------------

TEST(ErrorWithDetails, ShowsTheWholeDetailsInAFixedFontFromTheirEnd) {
    QWidget window;
    editor::QtUserDialogs dialogs(&window);
    QString details;
    // Two hundred progress lines make the details taller than the view, so the scroll position can
    // be checked.
    for (int step = 1; step <= 200; ++step)
        details += u"Обработка локации %1\n"_s.arg(step);
    details += u"Encoding failed!\n\nКод завершения: 1"_s;
    bool shown = false;
    const auto driver =
        xitest::WhenModalShown<editor::ErrorDetailsDialog>([&](editor::ErrorDetailsDialog& box) {
            shown = true;
            EXPECT_EQ(box.findChild<QLabel*>(u"lbMessage"_s)->text(), u"Ошибка при компиляции!"_s);
            const auto* view = box.findChild<QPlainTextEdit*>(u"edDetails"_s);
            EXPECT_EQ(view->toPlainText(), details);
            EXPECT_EQ(view->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
            const QFontMetrics metrics(view->font());
            // Equal widths for 'i' and 'W' show that the font is monospaced in fact, not only by
            // its name.
            EXPECT_EQ(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W'));
            EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
            const QScrollBar& bar = *view->verticalScrollBar();
            EXPECT_GT(bar.maximum(), 0);
            // The view is scrolled to its end, where the compiler's reason and exit code are.
            EXPECT_EQ(bar.value(), bar.maximum());
            EXPECT_TRUE(box.isSizeGripEnabled());
            EXPECT_GT(box.maximumSize().height(), box.height());
            EXPECT_GT(box.maximumSize().width(), box.width());
            // Accepting closes the modal box, so showError can return.
            box.accept();
        });

    dialogs.showError(u"Ошибка при компиляции!"_s, details);

    // shown proves the callback ran at all.
    EXPECT_TRUE(shown);
}

// ---- Compile and run in the window --------------------------------------------------------

// Calls observe with every event the watched object receives.
class EventObserver : public QObject {
public:
    explicit EventObserver(std::function<void(QEvent::Type)> observe)
        : observe_(std::move(observe)) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        observe_(event->type());
        // Returning false lets every event reach the watched object; the observer only looks.
        return false;
    }

private:
    std::function<void(QEvent::Type)> observe_;
};

class CompileAndRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools.isValid());
        ASSERT_TRUE(files.isValid());
        // Blanks, quotes and a command substitution in the tools' folder: a shell would break
        // the paths apart or run the substitution.
        toolFolder = tools.filePath(u"my \"tools\" $(touch injected)"_s);
        ASSERT_TRUE(QDir().mkpath(toolFolder));
        // The form is closed or hidden during some tests; with this off, that does not end the
        // application.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    QString toolPath(const QString& name) const { return toolFolder + u'/' + name; }
    QString recordOf(const QString& tool) const { return tool + u".args"_s; }

    // A tool that records its arguments, one a line, prints a line and exits with exitCode;
    // then, when given, runs more of the shell before it ends.
    QString writeTool(const QString& name, int exitCode, const QString& more = {}) const {
        // The record is named from $0, so it lands at recordOf(tool) when the editor starts the
        // tool by the path it was given.
        const QString path = toolPath(name);
        const QString script = u"#!/bin/sh\n"
                               u"for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
                               u"echo '%1 говорит: готово'\n"_s.arg(name) +
                               more + u"\nexit %1\n"_s.arg(exitCode);
        testsupport::writeFile(path, script.toUtf8());
        // Owner-only rights, execute included. Tests that need a tool that cannot start take the
        // execute right away again.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Tests change these after start() and expect each compile to use the paths stored at that
    // moment.
    void useTools(const QString& compiler, const QString& player) {
        storage->WriteString(u"CompilerPath"_s, compiler);
        storage->WriteString(u"RunnerPath"_s, player);
    }

    // Working tools: a compiler and a player that end with the given exit codes.
    void useWorkingTools(int compilerExit = 0, int playerExit = 0) {
        compiler = writeTool(u"txt2gam"_s, compilerExit);
        player = writeTool(u"qspgui"_s, playerExit);
        useTools(compiler, player);
    }

    TMainForm& start() {
        // The form gets the fake dialogs and the memory storage, so questions, file choices and
        // settings stay within the test.
        form = std::make_unique<TMainForm>(dialogs, storage);
        form->show();
        return *form;
    }

    // Opens a document of the given name in a folder whose name a shell would misread.
    QString openDocument(const QString& name) {
        // A shell would split this name at its blanks, stop at its quotes, or run its $(…) and
        // backquotes.
        const QString folder = files.filePath(u"it's a \"game\" $(touch injected) `x`"_s);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = folder + u'/' + name;
        // One location, closed by "-", the default end marker, so the compile does not ask first.
        testsupport::writeFile(path, "#start\r\n-\r\n");
        // The fake open dialog hands out this path when acFileOpen is triggered.
        dialogs->filesToOpen.push_back(path);
        action(u"acFileOpen"_s).trigger();
        EXPECT_EQ(form->fileName(), path);
        return path;
    }

    QAction& action(const QString& name) const { return *form->findChild<QAction*>(name); }
    void compileAndRun() const { action(u"acFileRun"_s).trigger(); }

    // The arguments a tool was started with, or nothing when it never ran.
    std::optional<QStringList> argumentsOf(const QString& tool) const {
        QFile record(recordOf(tool));
        // No record means the tool never started, or never reached the line that writes the
        // record.
        if (!record.open(QIODevice::ReadOnly))
            return std::nullopt;
        // SkipEmptyParts drops the piece after the final line break; it would drop an empty
        // argument too.
        return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    bool anythingInjected() const {
        // Looks in the test's working folder and in the tool folder, where a shell running $(touch
        // injected) would leave the file.
        return QFile::exists(u"injected"_s) || QFile::exists(toolFolder + u"/injected"_s);
    }

    QTemporaryDir tools;
    QTemporaryDir files;
    QString toolFolder;
    QString compiler;
    QString player;
    IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    std::shared_ptr<FakeUserDialogs> dialogs = std::make_shared<FakeUserDialogs>();
    std::unique_ptr<TMainForm> form;
};

TEST_F(CompileAndRunTest, AWrongToolPathSaysWhichAndCompilesNothing) {
    const QString compilerFile = writeTool(u"txt2gam"_s, 0);
    const QString playerFile = writeTool(u"qspgui"_s, 0);
    const QString missing = toolPath(u"missing"_s);
    // Each wrong tool gets a line, the compiler's first. The question offers Yes and No, and
    // answering No compiles nothing.
    const struct {
        const char* why;
        QString compiler;
        QString player;
        QStringList lines;
    } cases[] = {
        {"nothing set",
         {},
         {},
         {u"Путь к компилятору не указан."_s, u"Путь к плееру не указан."_s}},
        {"no compiler set", {}, playerFile, {u"Путь к компилятору не указан."_s}},
        {"no player set", compilerFile, {}, {u"Путь к плееру не указан."_s}},
        {"compiler missing", missing, playerFile, {u"Компилятор не найден: "_s + missing}},
        {"player missing", compilerFile, missing, {u"Плеер не найден: "_s + missing}},
        {"compiler is a folder",
         toolFolder,
         playerFile,
         {u"Вместо компилятора указана папка: "_s + toolFolder}},
        {"compiler missing, player is a folder",
         missing,
         toolFolder,
         {u"Компилятор не найден: "_s + missing, u"Вместо плеера указана папка: "_s + toolFolder}},
    };
    start();
    openDocument(u"cave.qsp"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs->shown.clear();
        useTools(c.compiler, c.player);
        // One answer is queued per case, for the one question that case asks.
        dialogs->answers.push_back(QMessageBox::No);

        compileAndRun();

        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].icon, QMessageBox::Critical);
        EXPECT_EQ(dialogs->shown[0].text, wrongPathQuestion + u"\n\n"_s + c.lines.join(u'\n'));
        EXPECT_EQ(dialogs->shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_FALSE(argumentsOf(compilerFile));
        EXPECT_FALSE(argumentsOf(playerFile));
    }
}

TEST_F(CompileAndRunTest, AnsweringYesToTheWrongPathOpensTheSettings) {
    // The options dialog needs its resource and the registered controls to be built.
    RegisterSettingsResource();
    RegisterStandardControls();
    RegisterExtendedControls();
    start();
    dialogs->answers.push_back(QMessageBox::Yes);
    QString shownCaption;
    // The settings dialog is rejected as soon as it shows, so compileAndRun returns.
    const auto driver = xitest::WhenModalShown<TfrmOptions>([&](TfrmOptions& options) {
        shownCaption = options.windowTitle();
        options.reject();
    });

    compileAndRun();

    EXPECT_EQ(shownCaption, u"Настройки"_s);
    // Only the question is counted; after the options are closed, no further message follows.
    EXPECT_EQ(dialogs->shown.size(), 1u);
}

TEST_F(CompileAndRunTest, AnUnnamedDocumentIsOnlySavedAndNeverCompiled) {
    useWorkingTools();
    start();

    compileAndRun();
    EXPECT_EQ(dialogs->saveDialogsShown, 0) << "an unmodified document is not saved";

    form->SetModified(true);
    // The fake save dialog is cancelled, so the document stays unnamed and nothing runs.
    dialogs->filesToSave.push_back(std::nullopt);
    compileAndRun();
    EXPECT_EQ(dialogs->saveDialogsShown, 1);

    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_FALSE(argumentsOf(compiler));
    EXPECT_FALSE(argumentsOf(player));
}

TEST_F(CompileAndRunTest, AModifiedDocumentIsSavedBeforeItIsCompiled) {
    // The compiler proves the file was written first by recording it.
    compiler = writeTool(u"txt2gam"_s, 0,
                         u"for a; do source=$game; game=$a; done\n"
                         u"cat \"$source\" > \"$0.source\""_s);
    player = writeTool(u"qspgui"_s, 0);
    useTools(compiler, player);
    start();
    // The fake save dialog names the file, which then becomes the document's name.
    dialogs->filesToSave.push_back(files.filePath(u"new story.qsp"_s));
    form->SetModified(true);

    compileAndRun();

    EXPECT_EQ(form->fileName(), files.filePath(u"new story.qsp"_s));
    EXPECT_FALSE(form->isModified());
    // The compiler's loop leaves source set to the next-to-last argument, the document. Its copy
    // starting with "#" shows the file was on disk before the compile.
    EXPECT_TRUE(testsupport::fileBytes(compiler + u".source"_s).startsWith("#"));
}

TEST_F(CompileAndRunTest, EveryPathArrivesUnchangedWithoutAShell) {
    useWorkingTools();
    start();
    // The name holds "$(id)", in a folder that a shell would misread as well.
    const QString document = openDocument(u"story one $(id).qsp"_s);
    const QString game = editor::gameFilePath(document);

    compileAndRun();

    // The ASCII document opens as Windows-1251, hence "-a". Each path arrives as one argument,
    // unchanged.
    EXPECT_EQ(argumentsOf(compiler), (QStringList{u"-e"_s, u"-"_s, u"-a"_s, document, game}));
    EXPECT_EQ(argumentsOf(player), QStringList{game});
    EXPECT_FALSE(anythingInjected());
    EXPECT_TRUE(dialogs->shown.empty());
}

// A bare name would be looked up on the search path, where the check never looked.
TEST_F(CompileAndRunTest, RelativeToolPathsRunTheFilesOfTheWorkingFolder) {
    // The compiler's name starts with "-". Both tools are named relative to the working folder,
    // one bare and one as "./qspgui", and their records show that both ran from there.
    compiler = writeTool(u"-txt2gam"_s, 0);
    player = writeTool(u"qspgui"_s, 0);
    const QString workingFolder = QDir::currentPath();
    // The guard restores the working folder however the test ends, a failed ASSERT included.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(workingFolder); });
    ASSERT_TRUE(QDir::setCurrent(toolFolder));
    useTools(u"-txt2gam"_s, u"./qspgui"_s);
    start();
    const QString document = openDocument(u"cave.qsp"_s);

    compileAndRun();

    const QString game = editor::gameFilePath(document);
    EXPECT_EQ(argumentsOf(compiler), (QStringList{u"-e"_s, u"-"_s, u"-a"_s, document, game}));
    EXPECT_EQ(argumentsOf(player), QStringList{game});
    EXPECT_TRUE(dialogs->shown.empty());
}

struct ExitCase {
    const char* why;
    int compilerExit;
    int playerExit;
    bool playerRuns;
    bool reported;
};

TEST_F(CompileAndRunTest, TheCompilersExitCodeAloneDecidesWhetherThePlayerRuns) {
    // The player's exit code is ignored. Any non-zero compiler code, 1 or 255, stops the command
    // before the player and shows the failure.
    const ExitCase cases[] = {
        {"both succeed", 0, 0, true, false},
        {"a failing player is not reported", 0, 3, true, false},
        {"a failing compiler is reported", 1, 0, false, true},
        {"any non-zero code is a failure", 255, 0, false, true},
    };
    start();
    openDocument(u"cave.qsp"_s);
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs->shown.clear();
        useWorkingTools(c.compilerExit, c.playerExit);
        // Removed so that a record left by the previous case cannot pass for a run.
        QFile::remove(recordOf(player));

        compileAndRun();

        EXPECT_EQ(argumentsOf(player).has_value(), c.playerRuns);
        EXPECT_EQ(dialogs->errors(),
                  c.reported ? std::vector{compileFailed} : std::vector<QString>{});
        // The window is visible again after each run or failure.
        EXPECT_TRUE(form->isVisible());
    }
}

// The public compiler prints its progress, then the reason last; all of it is the details.
TEST_F(CompileAndRunTest, TheErrorsDetailsAreAllTheCompilerPrintedAndHowItEnded) {
    // Forty lines of progress come before the reason, so the details must keep all of them.
    QString progress;
    for (int step = 1; step <= 40; ++step)
        progress += u"step %1\n"_s.arg(step);
    // The details hold standard output and standard error in the order printed, then a blank line
    // and the exit code. In the crash case the shell kills itself with SIGSEGV before its exit
    // line, and a sentence on the crash replaces the code. Output without a final line break gets
    // one.
    const struct {
        const char* why;
        int exitCode;
        QString more;
        QString details;
    } cases[] = {
        {"a failure with its reason on the error channel", 1,
         u"i=1; while [ $i -le 40 ]; do echo \"step $i\"; i=$((i+1)); done\n"
         u"echo 'Encoding failed!' >&2"_s,
         u"txt2gam говорит: готово\n"_s + progress + u"Encoding failed!\n\nКод завершения: 1"_s},
        {"a crash", 0, u"kill -SEGV $$"_s,
         u"txt2gam говорит: готово\n\nКомпилятор завершился аварийно."_s},
        {"an end without a line break", 2, u"printf 'no line break'"_s,
         u"txt2gam говорит: готово\nno line break\n\nКод завершения: 2"_s},
    };
    // The player stays the same; only the compiler is rewritten for each case.
    player = writeTool(u"qspgui"_s, 0);
    start();
    openDocument(u"cave.qsp"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs->shown.clear();
        useTools(writeTool(u"txt2gam"_s, c.exitCode, c.more), player);

        compileAndRun();

        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].text, compileFailed);
        EXPECT_EQ(dialogs->shown[0].details, c.details);
    }
}

TEST_F(CompileAndRunTest, TheWindowIsHiddenWhileThePlayerRunsAndShownAfterwards) {
    useWorkingTools();
    start();
    openDocument(u"cave.qsp"_s);
    // Minimising and hiding may each deliver a hide event, showing and restoring a show event:
    // the order of the changes is what counts.
    QStringList seen;
    // Repeats of one change are merged, so a minimise and a hide count as one hidden change.
    const auto see = [&](const QString& change) {
        if (seen.isEmpty() || seen.constLast() != change)
            seen << change;
    };
    // A show counts as "after the player" once the player's record exists, which the player writes
    // as it starts.
    EventObserver observer([&](QEvent::Type type) {
        if (type == QEvent::Hide)
            see(form->isMinimized() ? u"hidden minimised"_s : u"hidden"_s);
        if (type == QEvent::Show)
            see(argumentsOf(player) ? u"shown after the player"_s : u"shown early"_s);
    });
    form->installEventFilter(&observer);

    compileAndRun();
    form->removeEventFilter(&observer);

    // The window is minimised while the player runs and shown again only after the player has run.
    EXPECT_EQ(seen, (QStringList{u"hidden minimised"_s, u"shown after the player"_s}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(CompileAndRunTest, APlayerThatCannotStartLeavesTheWindowAsItWas) {
    useWorkingTools();
    // Without the execute right, the player cannot start.
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner);
    start();
    openDocument(u"cave.qsp"_s);
    int visibilityChanges = 0;
    EventObserver observer([&](QEvent::Type type) {
        if (type == QEvent::Hide || type == QEvent::Show || type == QEvent::WindowStateChange)
            ++visibilityChanges;
    });
    form->installEventFilter(&observer);

    compileAndRun();
    form->removeEventFilter(&observer);

    EXPECT_TRUE(argumentsOf(compiler));
    // When the player cannot start, the window is neither hidden nor shown, and its state does not
    // change.
    EXPECT_EQ(visibilityChanges, 0);
    ASSERT_EQ(dialogs->errors().size(), 1u);
    // The error names the player's path.
    EXPECT_TRUE(dialogs->errors()[0].contains(player));
}

struct StartFailureCase {
    const char* why;
    bool compilerFails;
    std::function<void(const QString&)> spoil;
    QString reason;
};

// A tool that cannot start is named, with the system's reason; a compiler's failure stops the
// command before the player.
TEST_F(CompileAndRunTest, AToolThatCannotStartIsNamedWithTheReason) {
    // Without the execute right, starting the tool gives EACCES.
    const auto withoutExecuteRight = [](const QString& tool) {
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner);
    };
    // Opening for writing empties the file. An ELF signature with nothing after it is refused with
    // ENOEXEC.
    const auto notAProgram = [](const QString& tool) {
        QFile file(tool);
        file.open(QIODevice::WriteOnly);
        file.write("\x7f"
                   "ELF but nothing else");
    };
    // The expected reason is the system's own text for the error, as strerror gives it.
    const StartFailureCase cases[] = {
        {"compiler without execute right", true, withoutExecuteRight,
         QString::fromLocal8Bit(strerror(EACCES))},
        {"compiler that is not a program", true, notAProgram,
         QString::fromLocal8Bit(strerror(ENOEXEC))},
        {"player without execute right", false, withoutExecuteRight,
         QString::fromLocal8Bit(strerror(EACCES))},
        {"player that is not a program", false, notAProgram,
         QString::fromLocal8Bit(strerror(ENOEXEC))},
    };
    start();
    openDocument(u"cave.qsp"_s);
    for (const StartFailureCase& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs->shown.clear();
        // The tools are rewritten for each case, undoing the damage from the previous case.
        useWorkingTools();
        const QString broken = c.compilerFails ? compiler : player;
        c.spoil(broken);

        compileAndRun();

        ASSERT_EQ(dialogs->errors().size(), 1u);
        const QString error = dialogs->errors()[0];
        EXPECT_TRUE(error.contains(broken)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        // A compiler that cannot start leaves the player unstarted.
        if (c.compilerFails) {
            EXPECT_FALSE(argumentsOf(player));
        }
        // No busy cursor is left behind after a failed start.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form->isVisible());
    }
}

TEST_F(CompileAndRunTest, TheOptionsComeFirstAndWindows1251OnlyAddsItsMode) {
    useWorkingTools();
    // The end marker stays the source's "-", or the source's locations would have no end and the
    // compile would ask first.
    storage->WriteString(u"CompilerOptions"_s, u"-e '-' -p \"My Password\""_s);
    start();
    const QString document = openDocument(u"cave.qsp"_s);
    const QString game = editor::gameFilePath(document);

    compileAndRun();
    // The stored options come first, with the quoted password as one argument, then "-a" for the
    // Windows-1251 document, then the paths.
    EXPECT_EQ(argumentsOf(compiler),
              (QStringList{u"-e"_s, u"-"_s, u"-p"_s, u"My Password"_s, u"-a"_s, document, game}));

    // Switching the document to UTF-8 drops only "-a".
    form->findChild<QAction*>(u"acEncodingUtf8"_s)->trigger();
    compileAndRun();
    EXPECT_EQ(argumentsOf(compiler),
              (QStringList{u"-e"_s, u"-"_s, u"-p"_s, u"My Password"_s, document, game}));
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(CompileAndRunTest, OptionsThatCannotBeSplitAreReportedBeforeAnythingRuns) {
    useWorkingTools();
    storage->WriteString(u"CompilerOptions"_s, u"-e 'open"_s);
    start();
    const QString document = openDocument(u"cave.qsp"_s);
    // The document is marked modified so that a save, had one happened, would show in isModified.
    form->SetModified(true);

    compileAndRun();

    ASSERT_EQ(dialogs->errors().size(), 1u);
    // The error quotes the options text.
    EXPECT_TRUE(dialogs->errors()[0].contains(u"-e 'open"_s));
    EXPECT_FALSE(argumentsOf(compiler));
    EXPECT_FALSE(argumentsOf(player));
    EXPECT_TRUE(form->isModified()) << "nothing ran, the document was not saved either";
}

// The game would overwrite the source: a document named like its game, or a game path that is a
// link to the document.
TEST_F(CompileAndRunTest, AGameThatWouldOverwriteTheSourceIsRefused) {
    const struct {
        const char* why;
        QString document;
        QString link;
    } cases[] = {
        {"a document named .gam", u"story.gam"_s, {}},
        {"a game path linked to the document", u"linked.qsp"_s, u"linked.gam"_s},
    };
    useWorkingTools();
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs->shown.clear();
        const QString document = openDocument(c.document);
        const QString game = editor::gameFilePath(document);
        // The game path becomes a symbolic link to the document, so writing the game would
        // overwrite the document.
        if (!c.link.isEmpty()) {
            ASSERT_TRUE(QFile::link(document, game));
        }

        compileAndRun();

        ASSERT_EQ(dialogs->errors().size(), 1u);
        // The error names the game path, and the compiler never starts.
        EXPECT_TRUE(dialogs->errors()[0].contains(game));
        EXPECT_FALSE(argumentsOf(compiler));
        // The document's bytes are untouched.
        EXPECT_EQ(testsupport::fileBytes(document), "#start\r\n-\r\n");
    }
}

TEST_F(CompileAndRunTest, ASecondCompileAndRunWhileCompilingOnlySaysSo) {
    // The compiler counts its starts and waits until it is released.
    compiler = writeTool(u"txt2gam"_s, 0,
                         u"echo start >> \"$0.starts\"\n"
                         u"while [ ! -e \"$0.release\" ]; do sleep 0.01; done"_s);
    player = writeTool(u"qspgui"_s, 0, u"echo run >> \"$0.runs\""_s);
    useTools(compiler, player);
    start();
    openDocument(u"cave.qsp"_s);
    QStringList statusWhileCompiling;
    const QCursor* cursorWhileCompiling = nullptr;
    QTimer secondRun;
    // The timer fires while the first compile waits for its compiler, so the window's event loop
    // keeps running during a compile. It acts once the compiler has recorded its start.
    QObject::connect(&secondRun, &QTimer::timeout, form.get(), [&] {
        if (!QFile::exists(compiler + u".starts"_s))
            return;
        secondRun.stop();
        statusWhileCompiling << form->statusBar()->currentMessage();
        cursorWhileCompiling = QGuiApplication::overrideCursor();
        // Released first: a second compile that ran would not wait for ever.
        QFile(compiler + u".release"_s).open(QIODevice::WriteOnly);
        // The second compile comes while the first is still running, and only sets the status
        // message.
        compileAndRun();
        statusWhileCompiling << form->statusBar()->currentMessage();
    });
    secondRun.start(10);

    compileAndRun();

    // The compiler started once and the player ran once: the second request started neither.
    EXPECT_EQ(testsupport::fileBytes(compiler + u".starts"_s), "start\n");
    EXPECT_EQ(testsupport::fileBytes(player + u".runs"_s), "run\n");
    EXPECT_EQ(statusWhileCompiling, (QStringList{u"Компиляция…"_s, u"Игра уже компилируется"_s}));
    ASSERT_NE(cursorWhileCompiling, nullptr);
    EXPECT_EQ(cursorWhileCompiling->shape(), Qt::BusyCursor);
    // Once the compile ends, the busy cursor and the status message are cleared.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->statusBar()->currentMessage(), QString());
    EXPECT_TRUE(dialogs->shown.empty());
}

TEST_F(CompileAndRunTest, ClosingTheWindowWhileCompilingEndsTheCompilerAndRunsNoPlayer) {
    // exec makes sleep the process the editor started, so ending it ends the tool, with no shell
    // left to continue.
    compiler = writeTool(u"txt2gam"_s, 0, u"exec sleep 60"_s);
    player = writeTool(u"qspgui"_s, 0);
    useTools(compiler, player);
    start();
    openDocument(u"cave.qsp"_s);
    // The window stays usable while the compiler runs: this timer closes it meanwhile.
    QTimer closer;
    // Closes the form once the compiler has recorded its arguments, that is, while it runs.
    QObject::connect(&closer, &QTimer::timeout, form.get(), [&] {
        if (argumentsOf(compiler))
            form->close();
    });
    closer.start(10);

    compileAndRun();

    EXPECT_FALSE(form->isVisible());
    // Closing during the compile ends it without running the player or showing any message, and it
    // clears the busy cursor.
    EXPECT_FALSE(argumentsOf(player));
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

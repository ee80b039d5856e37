// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInput.h"
#include "FakeUserDialogs.h"
#include "FolderWithoutNewFiles.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvLocationList.h"
#include "editor/lvMain.h"
#include "platform/base/Cp1251Codec.h"
#include "platform/widgets/ScreenMetrics.h"
#include "support/ScopedVariable.h"
#include "support/TestFiles.h"
#include "support/TestNames.h"
#include "xi/XIStorage.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace editor_input;

namespace {

// The title the window shows for a nameless, unmodified document. Tests compare against it after
// start, after New, and after a refused or unreadable start file.
const QString newDocumentTitle = u"Новый файл - Lorvane"_s;
// The three lines a new document holds. Its one header "Начало" makes a single list entry, and
// saved in Windows-1251 with CR LF it takes 12 bytes.
const QStringList newDocumentText{u"#Начало"_s, u""_s, u"-"_s};
// The exact wording of the question asked before a modified document is given up. Tests compare
// against it to tell this question apart from error and warning messages.
const QString saveQuestion = u"Редактируемый файл не сохранен. Сохранить его?"_s;

// Expected file contents with Cyrillic text are built in Windows-1251, the encoding the status bar
// shows for a new document.
QByteArray cp1251(const QString& text) {
    return platform::cp1251::encode(text);
}

// Each test gets a temporary settings home and a temporary folder for documents. Settings and save
// copies written by one test therefore never reach another, and a missing settings file means
// nothing is remembered.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An invalid temporary folder would send settings into the real home, so the test stops
        // here instead.
        ASSERT_TRUE(configHome.isValid());
        ASSERT_TRUE(files.isValid());
        // The settings store is looked for under this folder, at lorvane/registry.reg. Tests
        // delete, corrupt or lock that file by this path.
        configHomeVariable.emplace("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
        // Copies of files being saved are kept there, and looked for at every start.
        stateHomeVariable.emplace("XDG_STATE_HOME",
                                  QFile::encodeName(configHome.filePath(u"state"_s)));
        // Tests close windows and make new ones within one test; without this, closing the last
        // window could end the application's event handling.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // The window is destroyed first, while the variables still point at the temporary folders, so
    // whatever it writes on the way out lands there. The variables are then restored in the
    // reverse order they were set.
    void TearDown() override {
        form.reset();
        stateHomeVariable.reset();
        configHomeVariable.reset();
    }

    // The same per-user store the window uses, read anew at every call.
    static IxiStoragePtr settings() {
        // The registry kind under "Software"/"Lorvane" is the store whose file the tests find at
        // lorvane/registry.reg in the settings home.
        return TxiSetupStorage::CreateStorage(TxiStorageKind::skRegistry, u"Software"_s,
                                              u"Lorvane"_s);
    }

    // Replaces any earlier window, destroying it, and hands the new one the current dialogs
    // object. The start file is set before show because it is read when the window appears. An
    // empty name means none was given.
    TMainForm& start(const QString& startFile = {}) {
        form = std::make_unique<TMainForm>(dialogs);
        form->SetStartFile(startFile);
        form->show();
        return *form;
    }

    QString filePath(const QString& name) const { return files.filePath(name); }

    // The remembered file is read once the window system shows the window, within a second
    // and a bit; waits for that.
    static void waitUntil(const std::function<bool()>& done, int milliseconds = 5000) {
        // Polls the condition, handling events and sleeping 5 ms between checks. After the limit
        // it returns without failing, so the caller's next expectations report the timeout.
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < milliseconds) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    // Writes the bytes unchanged and returns the full path, which the tests then compare with
    // titles, messages and stored settings.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    // Each helper finds a widget or command by its object name, so these names are part of what
    // the tests hold the window to.
    editor::CodeEditor& code() const { return *form->findChild<editor::CodeEditor*>(u"edCode"_s); }
    QAction& action(const QString& name) const { return *form->findChild<QAction*>(name); }
    QListView& list() const { return *form->findChild<QListView*>(u"lbLocations"_s); }
    QTimer& timer() const { return *form->findChild<QTimer*>(u"LocUpdateTimer"_s); }
    QLineEdit& filter() const { return *form->findChild<QLineEdit*>(u"edLocationFilter"_s); }
    QMenu& recentMenu() const { return *form->findChild<QMenu*>(u"mnRecentFiles"_s); }
    QSplitter& splitter() const { return *form->findChild<QSplitter*>(u"JvSplitter1"_s); }
    // The list's width is measured on its left panel, the part the splitter sizes.
    int listWidth() const { return form->findChild<QWidget*>(u"pnlLeft"_s)->width(); }

    // Reads each item's data, the plain path, rather than its text. The text carries a "&n "
    // prefix and doubled ampersands.
    QStringList recentFiles() const {
        QStringList paths;
        for (const QAction* item : recentMenu().actions())
            paths << item->data().toString();
        return paths;
    }

    // Reads the rows the list's model currently holds, so an active filter narrows the result.
    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < list().model()->rowCount(); ++row)
            names << list().model()->index(row, 0).data().toString();
        return names;
    }

    // Names of the selected rows; empty when the caret's location is filtered out or lies before
    // any header.
    QStringList selectedNames() const {
        QStringList names;
        for (const QModelIndex& index : list().selectionModel()->selectedIndexes())
            names << index.data().toString();
        return names;
    }

    // The title is read from the native window, so it is the text the window system gets, with no
    // "[*]" placeholder handling.
    QString title() const { return form->windowHandle()->title(); }

    // The fake open dialog hands back the queued path when the command asks for a file. Any save
    // question this raises must already have an answer queued in dialogs->answers.
    void open(const QString& path) {
        dialogs->filesToOpen.push_back(path);
        action(u"acFileOpen"_s).trigger();
    }

    // A nullopt makes the fake save dialog act as cancelled.
    void saveAs(const std::optional<QString>& path) {
        dialogs->filesToSave.push_back(path);
        action(u"acFileSaveAs"_s).trigger();
    }

    // ClearAndSelect leaves exactly one selected row. Selecting alone does not jump; Return or a
    // double click does.
    void selectLocation(int row) {
        list().selectionModel()->select(list().model()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect);
    }

    // Holds the settings file and, under "state", the copies kept while files are saved.
    QTemporaryDir configHome;
    // The documents the tests open and save live here.
    QTemporaryDir files;
    // Kept optional so TearDown can restore the variables after the window is gone.
    std::optional<testsupport::ScopedVariable> configHomeVariable;
    std::optional<testsupport::ScopedVariable> stateHomeVariable;
    // Shared with each window made by start. A test may swap in a fresh object before start to
    // clear its record of shown messages.
    std::shared_ptr<FakeUserDialogs> dialogs = std::make_shared<FakeUserDialogs>();
    // Null until start or a test builds a window; reset both by start and by TearDown.
    std::unique_ptr<TMainForm> form;
};

// ---- Start-up -----------------------------------------------------------------------------

TEST_F(MainFormTest, StartsWithANewDocumentWhenNothingIsRemembered) {
    // With an empty settings home, nothing is remembered.
    start();
    EXPECT_EQ(title(), newDocumentTitle);
    EXPECT_EQ(code().textLines(), newDocumentText);
    // The second line is empty, so column 1 lies past its end. Typing there gives " x", as the
    // saves below show.
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{1, 1}));
    EXPECT_FALSE(form->isModified());
    EXPECT_EQ(listedNames(), QStringList{u"Начало"_s});
    // Putting the template in place is not an undoable edit.
    EXPECT_FALSE(action(u"acEditUndo"_s).isEnabled());
    EXPECT_TRUE(dialogs->shown.empty());
}

// One start-up case: what the LoadLastFile setting holds, whether a file name is stored, and
// whether the window should reopen it.
struct StartupCase {
    const char* why;
    // nullopt means the key is left unwritten, to check its default.
    std::optional<bool> loadLastFile;
    bool remembersFile;
    bool reopens;
};

// Runs the four cases in one window sequence, each start replacing the previous window.
TEST_F(MainFormTest, ReopensTheRememberedFileUnlessToldNotTo) {
    const StartupCase cases[] = {
        {"LoadLastFile absent means true", std::nullopt, true, true},
        {"LoadLastFile true", true, true, true},
        {"LoadLastFile false", false, true, false},
        {"no file remembered", std::nullopt, false, false},
    };
    // The fixture uses CR LF breaks; the editor shows them as three lines.
    const QString path = writeFile(u"cave.qsp"_s, cp1251(u"#Пещера\r\npl 1\r\n-"_s));
    for (const StartupCase& startupCase : cases) {
        SCOPED_TRACE(startupCase.why);
        // Deleting the settings file clears what the previous case stored. Otherwise its
        // LoadLastFile=false or LastFileName would carry over.
        QFile::remove(configHome.filePath(u"lorvane/registry.reg"_s));
        if (startupCase.loadLastFile)
            settings()->WriteBool(u"LoadLastFile"_s, *startupCase.loadLastFile);
        if (startupCase.remembersFile)
            settings()->WriteString(u"LastFileName"_s, path);

        // The store is re-read by the new window, so the writes just made take effect.
        start();

        // Reopening happens only after the window is shown, so the check waits until the list has
        // filled.
        if (startupCase.reopens) {
            waitUntil([&] { return !listedNames().isEmpty(); });
            EXPECT_EQ(title(), path + u" - Lorvane"_s);
            EXPECT_EQ(code().textLines(), (QStringList{u"#Пещера"_s, u"pl 1"_s, u"-"_s}));
            EXPECT_EQ(listedNames(), QStringList{u"Пещера"_s});
        } else {
            // Without a file to reopen, the template is there as soon as start returns, with no
            // waiting.
            EXPECT_EQ(title(), newDocumentTitle);
            EXPECT_EQ(code().textLines(), newDocumentText);
        }
        EXPECT_FALSE(form->isModified());
        EXPECT_TRUE(dialogs->shown.empty());
    }
}

// A big remembered file would keep the window from appearing: it is read once the window is
// shown, the status bar saying what is being read meanwhile.
TEST_F(MainFormTest, TheWindowAppearsBeforeTheRememberedFileIsRead) {
    const QString path = writeFile(u"cave.qsp"_s, cp1251(u"#Пещера\r\n-"_s));
    settings()->WriteString(u"LastFileName"_s, path);
    // Built without start so the status bar's signal can be connected before show emits the
    // loading message.
    form = std::make_unique<TMainForm>(dialogs);
    QStringList statusMessages;
    QObject::connect(form->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& message) { statusMessages << message; });

    // Show returns before the file is read: the editor holds one empty line, not the template, and
    // the title already names the file.
    form->show();
    EXPECT_EQ(code().textLines(), QStringList{QString()});
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_EQ(title(), path + u" - Lorvane"_s);

    // Waits for the deferred read to finish.
    waitUntil([&] { return !listedNames().isEmpty(); });
    EXPECT_EQ(code().textLines(), (QStringList{u"#Пещера"_s, u"-"_s}));
    EXPECT_EQ(listedNames(), QStringList{u"Пещера"_s});
    EXPECT_FALSE(form->isModified());
    // Two messages: the loading notice with the path in native separators, then an empty one
    // clearing it when reading ends.
    EXPECT_EQ(statusMessages,
              (QStringList{u"Загрузка файла %1..."_s.arg(QDir::toNativeSeparators(path)), {}}));
}

// The document carries the remembered name before it holds the file's text: nothing typed or
// saved meanwhile may reach the file.
TEST_F(MainFormTest, NothingTypedOrSavedBeforeTheRememberedFileIsReadReachesIt) {
    // The file's bytes are kept to prove later that nothing was written to it.
    const QByteArray content = cp1251(u"#Пещера"_s);
    const QString path = writeFile(u"cave.qsp"_s, content);
    settings()->WriteString(u"LastFileName"_s, path);
    start();
    // Typing while the read is pending is ignored; the editor stays one empty line.
    typeText(code(), u"x"_s);
    EXPECT_EQ(code().textLines(), QStringList{QString()});
    // Save, Save As and the encoding choice are disabled until the read ends. Triggering them
    // anyway shows no dialog and leaves the document unmodified.
    for (const QString& name : {u"acFileSave"_s, u"acFileSaveAs"_s, u"acEncodingUtf8"_s}) {
        EXPECT_FALSE(action(name).isEnabled()) << name.toStdString();
        action(name).trigger();
    }
    EXPECT_FALSE(form->isModified());
    EXPECT_TRUE(dialogs->shown.empty());

    // After the read the text is the file's, and the file still holds its original bytes.
    waitUntil([&] { return !listedNames().isEmpty(); });
    EXPECT_EQ(code().textLines(), QStringList{u"#Пещера"_s});
    EXPECT_EQ(testsupport::fileBytes(path), content);
    // Once loaded, editing works again and re-enables the commands that were held back.
    typeText(code(), u"x"_s);
    EXPECT_TRUE(form->isModified());
    EXPECT_TRUE(action(u"acFileSave"_s).isEnabled());
    EXPECT_TRUE(action(u"acEncodingUtf8"_s).isEnabled());
}

// The file is never written, so reading the remembered name fails.
TEST_F(MainFormTest, AnUnreadableRememberedFileIsReportedAndKeptAsTheName) {
    const QString path = filePath(u"gone.qsp"_s);
    settings()->WriteString(u"LastFileName"_s, path);

    start();
    // The failure is reported only after the deferred read, so the test waits for the error.
    waitUntil([&] { return !dialogs->errors().empty(); });

    ASSERT_EQ(dialogs->errors().size(), 1U);
    EXPECT_TRUE(dialogs->errors().front().contains(path));
    EXPECT_TRUE(form->isVisible());
    // The document is left empty and unmodified, yet keeps the remembered path as its name. A
    // refused file is handled differently and leaves a new document.
    EXPECT_EQ(code().textLines(), QStringList{QString()});
    EXPECT_FALSE(form->isModified());
    EXPECT_EQ(title(), path + u" - Lorvane"_s);
    EXPECT_TRUE(listedNames().isEmpty());

    // A later Save writes to the remembered path.
    typeText(code(), u"#Дом"_s);
    // Save needs no dialog here because the document has a name; the bytes come out in
    // Windows-1251.
    action(u"acFileSave"_s).trigger();
    EXPECT_EQ(testsupport::fileBytes(path), cp1251(u"#Дом"_s));
}

// A start file takes precedence over LastFileName and does not overwrite it.
TEST_F(MainFormTest, AFileGivenAtStartIsOpenedInsteadOfTheRememberedOne) {
    const QString remembered = writeFile(u"remembered.qsp"_s, "#a");
    settings()->WriteString(u"LastFileName"_s, remembered);
    const QString given = writeFile(u"cave.qsp"_s, cp1251(u"#Пещера\npl 1\n-"_s));

    // The given file is read right after the window is shown, so the template is visible first.
    start(given);
    // The window is shown with the template first; the file is read right after.
    EXPECT_EQ(code().textLines(), newDocumentText);
    // One pass of event handling is enough to read a given start file here, with no waiting loop.
    QCoreApplication::processEvents();

    EXPECT_EQ(title(), given + u" - Lorvane"_s);
    EXPECT_EQ(code().textLines(), (QStringList{u"#Пещера"_s, u"pl 1"_s, u"-"_s}));
    EXPECT_EQ(listedNames(), QStringList{u"Пещера"_s});
    EXPECT_FALSE(form->isModified());
    EXPECT_TRUE(dialogs->shown.empty());
    // Opening is not saving: the next start without a file reopens the remembered one.
    EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, {}), remembered);
}

// A copy of a file's old content left at start means that a write in place was cut off: the user
// decides, before the file is opened, whether it gets its old content back; Cancel asks again at
// the next start.
TEST_F(MainFormTest, ASaveCutOffIsOfferedBackAtStartBeforeTheFileIsRead) {
    // Per answer, the file's bytes afterwards and whether the copy is still there. Yes puts "#old"
    // back and drops the copy. No keeps "#ha" and drops the copy. Cancel keeps both, so the next
    // start asks again.
    const struct {
        QMessageBox::StandardButton answer;
        QByteArray file;
        bool copyLeft;
    } cases[] = {
        {QMessageBox::Yes, "#old", false},
        {QMessageBox::No, "#ha", false},
        {QMessageBox::Cancel, "#ha", true},
    };
    // Reads and writes the same copies folder the window uses, which SetUp placed under the
    // temporary state home.
    const editor::SaveBackups backups;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString path = writeFile(u"cut.qsp"_s, "#ha");
        // Leaves a copy of older content beside the file, as a save cut off mid-write would.
        backups.keep(path, "#old");
        // A fresh dialogs object per case, so shown holds only this case's message. start hands it
        // to the new window.
        dialogs = std::make_shared<FakeUserDialogs>();
        dialogs->answers.push_back(c.answer);

        start(path);
        // The question and the read both happen during this pass of event handling.
        QCoreApplication::processEvents();

        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_TRUE(dialogs->shown[0].text.contains(path)) << dialogs->shown[0].text.toStdString();
        EXPECT_EQ(testsupport::fileBytes(path), c.file);
        // The editor shows what the file holds after the answer, so the question comes before the
        // file is read.
        EXPECT_EQ(code().textLines(), QStringList{QString::fromLatin1(c.file)});
        // The copy remains only for Cancel: 1 left for Cancel, 0 for Yes and No.
        EXPECT_EQ(backups.interrupted().size(), c.copyLeft ? 1u : 0u);
        // The window goes before the next case rewrites the file and leaves a new copy.
        form.reset();
    }
}

// A remembered file is written too, to show that an unreadable start file falls back to a new
// document rather than to the remembered one.
TEST_F(MainFormTest, AStartFileThatCannotBeReadIsReportedOverANewDocument) {
    settings()->WriteString(u"LastFileName"_s, writeFile(u"remembered.qsp"_s, "#a"));
    // Two unreadable cases: a path that does not exist, and a folder.
    for (const QString& unreadable : {filePath(u"missing.qsp"_s), files.path()}) {
        SCOPED_TRACE(unreadable.toStdString());
        // The dialogs object is shared by both cases, so its record is cleared before each.
        dialogs->shown.clear();

        start(unreadable);
        QCoreApplication::processEvents();

        EXPECT_EQ(title(), newDocumentTitle);
        EXPECT_EQ(code().textLines(), newDocumentText);
        EXPECT_FALSE(form->isModified());
        EXPECT_EQ(listedNames(), QStringList{u"Начало"_s});
        // The same report as a failed Open of that file.
        open(unreadable);
        ASSERT_EQ(dialogs->errors().size(), 2U);
        EXPECT_TRUE(dialogs->errors().front().contains(unreadable));
        EXPECT_EQ(dialogs->errors().front(), dialogs->errors().back());
    }
}

// ---- Settings that cannot be read or written ----------------------------------------------

std::vector<QString> warnings(const FakeUserDialogs& dialogs) {
    // Keeps only the warning-icon messages, leaving errors and questions out.
    std::vector<QString> texts;
    for (const FakeUserDialogs::Message& message : dialogs.shown) {
        if (message.icon == QMessageBox::Warning)
            texts.push_back(message.text);
    }
    return texts;
}

// mkpath makes registry.reg itself a folder, so the settings file can be neither read nor written.
TEST_F(MainFormTest, ASettingsFolderInTheFilesPlaceIsToldOnceAndASaveStillSucceeds) {
    const QString settingsPath = configHome.filePath(u"lorvane/registry.reg"_s);
    // The settings file's place is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(settingsPath));

    start();
    QCoreApplication::processEvents();

    // Start-up tells of this once, as a warning rather than an error, and naming the blocked path.
    ASSERT_EQ(warnings(*dialogs).size(), 1U);
    EXPECT_TRUE(warnings(*dialogs)[0].contains(settingsPath));
    EXPECT_TRUE(dialogs->errors().empty());
    EXPECT_EQ(title(), newDocumentTitle);
    EXPECT_EQ(code().textLines(), newDocumentText);

    const QString path = filePath(u"saved.qsp"_s);
    // The save itself succeeds; only keeping the settings fails.
    saveAs(path);

    // The template's three lines joined by CR LF, the break style a new document uses here.
    EXPECT_EQ(testsupport::fileBytes(path), cp1251(newDocumentText.join(u"\r\n"_s)));
    EXPECT_FALSE(form->isModified());
    EXPECT_TRUE(dialogs->errors().empty());
    // The save adds one more warning, which says the file was saved and names the settings path,
    // rather than reporting an error.
    ASSERT_EQ(warnings(*dialogs).size(), 2U);
    EXPECT_TRUE(warnings(*dialogs)[1].startsWith(u"Файл сохранён"_s))
        << warnings(*dialogs)[1].toStdString();
    EXPECT_TRUE(warnings(*dialogs)[1].contains(settingsPath));
}

// The fourth line's quoted value is never closed.
TEST_F(MainFormTest, ADamagedSettingsFileIsToldWithItsLineAndThenItsNewName) {
    const QString settingsPath = configHome.filePath(u"lorvane/registry.reg"_s);
    ASSERT_TRUE(QDir().mkpath(configHome.filePath(u"lorvane"_s)));
    testsupport::writeFile(settingsPath, "Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\Software\\Lorvane]\n"
                                         "\"LoadLastFile\"=\"0\n");

    start();
    QCoreApplication::processEvents();

    ASSERT_EQ(warnings(*dialogs).size(), 1U);
    EXPECT_TRUE(warnings(*dialogs)[0].contains(settingsPath));
    // The warning names the damaged line by its number.
    EXPECT_TRUE(warnings(*dialogs)[0].contains(u"строки 4"_s))
        << warnings(*dialogs)[0].toStdString();
    EXPECT_EQ(code().textLines(), newDocumentText);

    // On the first write of settings, the damaged file is moved aside and a new one is written in
    // its place.
    saveAs(filePath(u"saved.qsp"_s));
    QCoreApplication::processEvents();

    // The moved file keeps its name with a ".broken-" suffix; exactly one such file must exist.
    const QStringList aside =
        QDir(configHome.filePath(u"lorvane"_s)).entryList({u"registry.reg.broken-*"_s});
    ASSERT_EQ(aside.size(), 1);
    ASSERT_EQ(warnings(*dialogs).size(), 2U);
    EXPECT_TRUE(warnings(*dialogs)[1].contains(configHome.filePath(u"lorvane/"_s) + aside[0]));
    EXPECT_TRUE(dialogs->errors().empty());
    // The new settings file works: the saved path is stored and read back.
    EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, {}), filePath(u"saved.qsp"_s));
}

// The user made the settings file read-only: it stays as it is, saves of the document succeed,
// and the first of them says once that settings are not kept.
TEST_F(MainFormTest, AReadOnlySettingsFileIsLeftAsItIsAndToldOnce) {
    const QString settingsPath = configHome.filePath(u"lorvane/registry.reg"_s);
    // LoadLastFile=false makes the settings file exist and keeps start from reopening anything.
    settings()->WriteBool(u"LoadLastFile"_s, false);
    const QByteArray settingsBytes = testsupport::fileBytes(settingsPath);
    // Owner and group may read but not write the file.
    ASSERT_TRUE(QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::ReadGroup));

    start();
    const QString path = filePath(u"saved.qsp"_s);
    saveAs(path);
    typeText(code(), u"x"_s);
    action(u"acFileSave"_s).trigger();

    EXPECT_TRUE(testsupport::fileBytes(path).contains('x'));
    EXPECT_FALSE(form->isModified());
    EXPECT_TRUE(dialogs->errors().empty());
    // Two saves happen, yet only one warning appears, with this exact text.
    EXPECT_EQ(warnings(*dialogs),
              std::vector{u"Настройки не сохраняются: файл «%1» доступен только для чтения."_s.arg(
                  settingsPath)});
    // The read-only file keeps its bytes.
    EXPECT_EQ(testsupport::fileBytes(settingsPath), settingsBytes);
}

// ---- Title and modified flag --------------------------------------------------------------

TEST_F(MainFormTest, TitleShowsNameAndModifiedFlag) {
    start();
    // The name and flag are set directly, each case overriding the last.
    const struct {
        QString fileName;
        bool modified;
        QString title;
    } cases[] = {
        {u""_s, false, newDocumentTitle},
        {u""_s, true, u"* Новый файл - Lorvane"_s},
        {u"/games/cave.qsp"_s, false, u"/games/cave.qsp - Lorvane"_s},
        {u"/games/cave.qsp"_s, true, u"* /games/cave.qsp - Lorvane"_s},
        {u"/games/a[*]b.qsp"_s, false, u"/games/a[*]b.qsp - Lorvane"_s},
    };
    // A leading "* " marks a modified document; "Новый файл" stands in for a missing name; " -
    // Lorvane" always ends the title.
    for (const auto& titleCase : cases) {
        form->SetFileName(titleCase.fileName);
        form->SetModified(titleCase.modified);
        EXPECT_EQ(title(), titleCase.title);
    }
}

// The modified flag is not tied to the undo history: undoing the first edit restores the template
// text but keeps the star.
TEST_F(MainFormTest, UndoingTheFirstEditKeepsTheStar) {
    start();
    typeText(code(), u"x"_s);
    EXPECT_EQ(title(), u"* Новый файл - Lorvane"_s);
    // Undo brings back the template exactly.
    action(u"acEditUndo"_s).trigger();
    EXPECT_EQ(code().textLines(), newDocumentText);
    EXPECT_EQ(title(), u"* Новый файл - Lorvane"_s);
    EXPECT_TRUE(form->isModified());
}

// Save As gives the window the new name, clears the star, and stores the path as LastFileName.
TEST_F(MainFormTest, SavingAsRenamesAndSavingClearsTheStar) {
    start();
    typeText(code(), u"x"_s);
    const QString path = filePath(u"story.qsp"_s);
    saveAs(path);
    EXPECT_EQ(title(), path + u" - Lorvane"_s);
    // " x" because the caret starts past the end of the empty second line.
    EXPECT_EQ(testsupport::fileBytes(path), cp1251(u"#Начало\r\n x\r\n-"_s));
    EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, {}), path);

    typeText(code(), u"y"_s);
    EXPECT_EQ(title(), u"* "_s + path + u" - Lorvane"_s);
    // Save As to the file's own path writes again and clears the star once more.
    saveAs(path);
    EXPECT_EQ(title(), path + u" - Lorvane"_s);
    EXPECT_EQ(testsupport::fileBytes(path), cp1251(u"#Начало\r\n xy\r\n-"_s));
}

// Save writes even when nothing changed: the removed file is recreated from the document.
TEST_F(MainFormTest, SavingAnUnmodifiedDocumentWritesItAgain) {
    start();
    const QString path = writeFile(u"cave.qsp"_s, "#a");
    open(path);
    // Deleting the file proves the next save really writes.
    QFile::remove(path);
    action(u"acFileSave"_s).trigger();
    EXPECT_EQ(testsupport::fileBytes(path), QByteArray("#a"));
}

// ---- The save question --------------------------------------------------------------------

enum class Route { CloseBox, ExitCommand, New, Open };
// SaveButCancelTheDialog answers Yes to the question, then cancels the file dialog, which leaves
// the document unsaved.
enum class Answer { SaveUnderAName, SaveButCancelTheDialog, DontSave, Cancel };

// Runs each of the four ways of leaving a modified, nameless document against each of the four
// answers to the save question.
class SaveQuestionTest : public MainFormTest,
                         public ::testing::WithParamInterface<std::tuple<Route, Answer>> {
protected:
    // Runs the route and tells whether the current document was given up.
    bool runRoute(Route route, const QString& otherFile) {
        // What "given up" means differs per route, so each returns its own evidence.
        switch (route) {
        case Route::CloseBox:
            // close() returns false when the window refuses to close.
            return form->close();
        case Route::ExitCommand:
            // Exit reports no result, so a hidden window shows it went through.
            action(u"acFileExit"_s).trigger();
            return !form->isVisible();
        // New went through if the editor holds the template again.
        case Route::New:
            action(u"acFileNew"_s).trigger();
            return code().textLines() == newDocumentText;
        // Open went through if the window took the other file's name.
        case Route::Open:
            open(otherFile);
            return form->fileName() == otherFile;
        }
        // Reached only for a value outside the enum.
        return false;
    }

    // Answers are queued before the route runs, since the fake dialogs hand them out in order when
    // asked.
    void scriptAnswer(Answer answer, const QString& savePath) {
        switch (answer) {
        case Answer::SaveUnderAName:
            dialogs->answers.push_back(QMessageBox::Yes);
            dialogs->filesToSave.push_back(savePath);
            break;
        case Answer::SaveButCancelTheDialog:
            dialogs->answers.push_back(QMessageBox::Yes);
            dialogs->filesToSave.push_back(std::nullopt);
            break;
        case Answer::DontSave:
            dialogs->answers.push_back(QMessageBox::No);
            break;
        case Answer::Cancel:
            dialogs->answers.push_back(QMessageBox::Cancel);
            break;
        }
    }
};

// Leaving goes ahead only after a successful save or a No. Either way the question is asked
// exactly once.
TEST_P(SaveQuestionTest, GoesOnOnlyWhenTheDocumentWasSavedOrGivenUp) {
    const auto [route, answer] = GetParam();
    start();
    typeText(code(), u"x"_s);
    const QStringList editedText = code().textLines();
    const QString otherFile = writeFile(u"other.qsp"_s, cp1251(u"#Другой"_s));
    const QString savePath = filePath(u"saved.qsp"_s);
    // The Yes answers also queue a save path, for the file dialog that follows, since the document
    // has no name.
    scriptAnswer(answer, savePath);

    const bool goesOn = runRoute(route, otherFile);

    // Two of the four answers let the route go on; a Yes whose file dialog is cancelled counts as
    // a refusal.
    const bool expectGoesOn = answer == Answer::SaveUnderAName || answer == Answer::DontSave;
    EXPECT_EQ(goesOn, expectGoesOn);
    // Exactly one message, the question with three buttons. A successful save adds no other
    // message.
    ASSERT_EQ(dialogs->shown.size(), 1U);
    EXPECT_EQ(dialogs->shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(dialogs->shown[0].text, saveQuestion);
    EXPECT_EQ(dialogs->shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == Answer::SaveUnderAName) {
        EXPECT_EQ(testsupport::fileBytes(savePath), cp1251(u"#Начало\r\n x\r\n-"_s));
        EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, {}), savePath);
    }
    // A refused route leaves the window, the text, the star and the empty name as they were.
    if (!expectGoesOn) {
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(code().textLines(), editedText);
        EXPECT_TRUE(form->isModified());
        // The name stays empty even after a cancelled Save As dialog.
        EXPECT_TRUE(form->fileName().isEmpty());
    }
}

// Builds a case name such as "Open_Cancel" by indexing the arrays with the enum values, so each
// array must list its names in the enum's order.
QString routeAndAnswer(const std::tuple<Route, Answer>& routeAndAnswer) {
    static const char* const routes[] = {"CloseBox", "ExitCommand", "New", "Open"};
    static const char* const answers[] = {"SaveUnderAName", "SaveButCancelTheDialog", "DontSave",
                                          "Cancel"};
    return QString::fromLatin1(routes[static_cast<int>(std::get<0>(routeAndAnswer))]) + u'_' +
           QString::fromLatin1(answers[static_cast<int>(std::get<1>(routeAndAnswer))]);
}

// 4 routes times 4 answers gives 16 cases, named by routeAndAnswer.
INSTANTIATE_TEST_SUITE_P(AllRoutes, SaveQuestionTest,
                         ::testing::Combine(::testing::Values(Route::CloseBox, Route::ExitCommand,
                                                              Route::New, Route::Open),
                                            ::testing::Values(Answer::SaveUnderAName,
                                                              Answer::SaveButCancelTheDialog,
                                                              Answer::DontSave, Answer::Cancel)),
                         testsupport::caseNameBy(routeAndAnswer));

// An unmodified document is given up with no question: once by New, once by closing.
TEST_F(MainFormTest, AnUnmodifiedDocumentIsGivenUpWithoutAQuestion) {
    start();
    const QString path = writeFile(u"cave.qsp"_s, "#a");
    open(path);
    action(u"acFileNew"_s).trigger();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(dialogs->shown.empty());
}

// ---- Document files -----------------------------------------------------------------------

struct RoundTripCase {
    // Why this case exists, shown in the failure trace.
    const char* why;
    // The bytes put on disk before opening.
    QByteArray file;
    // The lines the editor must show.
    QStringList lines;
    // The bytes the following Save must write back.
    QByteArray saved;
};

TEST_F(MainFormTest, OpensAndSavesFilesByteForByte) {
    // A line holding a NUL character; the NUL must reach the editor and come back out in the save.
    const QString withNul = u"\u0098"_s + QChar(0) + u"я"_s;
    // A file's own break style is kept when its breaks are uniform. Mixed breaks are saved as CR
    // LF. A trailing break shows as an empty last line. An empty file is one empty line, and saves
    // to zero bytes.
    const RoundTripCase cases[] = {
        {"CR LF", "a\r\nb", {u"a"_s, u"b"_s}, "a\r\nb"},
        {"LF with a final break", "a\nb\n", {u"a"_s, u"b"_s, u""_s}, "a\nb\n"},
        {"lone CR", "a\rb", {u"a"_s, u"b"_s}, "a\rb"},
        {"a final CR LF is an empty last line", "x\r\n", {u"x"_s, u""_s}, "x\r\n"},
        {"mixed breaks come back as CR LF", "a\nb\r\nc", {u"a"_s, u"b"_s, u"c"_s}, "a\r\nb\r\nc"},
        {"no break at all", "abc", {u"abc"_s}, "abc"},
        {"an empty file", "", {u""_s}, ""},
        {"Windows-1251 bytes",
         QByteArray("\xc4\xee\xec\r\n\x98\x00\xff", 8),
         {u"Дом"_s, withNul},
         QByteArray("\xc4\xee\xec\r\n\x98\x00\xff", 8)},
        {"UTF-8 with a byte-order mark",
         "\xef\xbb\xbf#a\n\xd0\x94",
         {u"#a"_s, u"Д"_s},
         "\xef\xbb\xbf#a\n\xd0\x94"},
        {"UTF-8 without a mark", "#\xd0\x94\r\n", {u"#Д"_s, u""_s}, "#\xd0\x94\r\n"},
        {"UTF-16 LE",
         QByteArray("\xff\xfe#\x00\x14\x04\r\x00\n\x00", 10),
         {u"#Д"_s, u""_s},
         QByteArray("\xff\xfe#\x00\x14\x04\r\x00\n\x00", 10)},
    };
    // One window serves every case. Each open replaces an unmodified document, so no question is
    // asked.
    start();
    for (const RoundTripCase& roundTrip : cases) {
        SCOPED_TRACE(roundTrip.why);
        // Every case overwrites the same path.
        const QString path = writeFile(u"round.qsp"_s, roundTrip.file);
        open(path);
        EXPECT_EQ(code().textLines(), roundTrip.lines);
        // Save writes even an unmodified document, so the bytes show the encoding and break style
        // found when the file was opened.
        action(u"acFileSave"_s).trigger();
        EXPECT_EQ(testsupport::fileBytes(path), roundTrip.saved);
        EXPECT_TRUE(dialogs->errors().empty());
    }
}

// A document that holds U+FFFD for bytes of its file differs from the file: the user is told
// where, and closing it asks whether to save it.
TEST_F(MainFormTest, AUtf16FileWithBytesTheDocumentCannotKeepIsToldOfAndCountsAsChanged) {
    // The same content as clean, plus two more bytes at the end; only those bytes differ between
    // the two files.
    const QByteArray lossy = QByteArray("\xff\xfe#\x00\r\x00\n\x00\x00\xd8", 10);
    // The reference file, which opens with no message.
    const QByteArray clean = QByteArray("\xff\xfe#\x00\r\x00\n\x00", 8);
    start();
    // The clean file opens without any message and unmodified.
    open(writeFile(u"clean.qsp"_s, clean));
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_FALSE(form->isModified());

    const QString path = writeFile(u"lossy.qsp"_s, lossy);
    open(path);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    const QString warning = dialogs->shown.front().text;
    EXPECT_EQ(dialogs->shown.front().icon, QMessageBox::Warning);
    // Both the path and "строке 2" must appear in the warning.
    EXPECT_TRUE(warning.contains(path) && warning.contains(u"строке 2"_s)) << warning.toStdString();
    // Counting as modified means closing will ask before the difference is lost.
    EXPECT_TRUE(form->isModified());
    EXPECT_TRUE(title().startsWith(u"* "_s));
    // The question is answered No, so the file is not rewritten.
    dialogs->answers.push_back(QMessageBox::No);
    form->close();
    EXPECT_EQ(dialogs->shown.back().text, saveQuestion);
    // The lossy file keeps its bytes.
    EXPECT_EQ(testsupport::fileBytes(path), lossy);
}

// Saved in place, a file is at risk while it is written; the window says so.
TEST_F(MainFormTest, ASaveInAFolderWithoutNewFilesSaysItWasWrittenInPlace) {
    // A subfolder where the test then blocks the creation of new files.
    const QString folder = filePath(u"locked"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = writeFile(u"locked/doc.qsp"_s, "#a");
    // Takes away permission to create files in the folder for as long as lock lives.
    const FolderWithoutNewFiles lock(folder);
    // Where the file system ignores that restriction, there is nothing to test.
    if (!lock.locked())
        GTEST_SKIP() << "this file system offers no folder that refuses new files";
    start();
    open(path);
    // Changes the document without typing, so the Save has something new to write.
    code().replaceText(u"#b"_s);

    action(u"acFileSave"_s).trigger();

    // The file is written even though no new file could be made beside it.
    EXPECT_EQ(testsupport::fileBytes(path), QByteArray("#b"));
    EXPECT_FALSE(form->isModified());
    EXPECT_EQ(form->statusBar()->currentMessage(),
              u"Папка не позволяет сохранить файл безопасно: файл записан на месте."_s);
    // No copy remains after the in-place write succeeds, so the next start offers nothing back.
    EXPECT_TRUE(editor::SaveBackups().interrupted().empty());
    EXPECT_TRUE(dialogs->shown.empty());
}

// 7 characters of "#Начало", one byte each in Windows-1251, plus 2 CR LF breaks of 2 bytes each,
// plus "-" makes 7 + 4 + 1 = 12.
TEST_F(MainFormTest, ANewDocumentIsSavedInTwelveBytes) {
    start();
    const QString path = filePath(u"new.qsp"_s);
    saveAs(path);
    EXPECT_EQ(testsupport::fileBytes(path), cp1251(u"#Начало\r\n\r\n-"_s));
    // The byte count repeats the encoding check as a number.
    EXPECT_EQ(testsupport::fileBytes(path).size(), 12);
}

// The break style of the last opened file carries over to a New document.
TEST_F(MainFormTest, TheLineBreakStyleOutlivesTheDocument) {
    start();
    // An LF-only file sets the style for the documents that follow.
    open(writeFile(u"unix.qsp"_s, "a\nb"));
    action(u"acFileNew"_s).trigger();
    const QString path = filePath(u"new.qsp"_s);
    saveAs(path);
    // The template is saved with LF instead of CR LF.
    EXPECT_EQ(testsupport::fileBytes(path), cp1251(u"#Начало\n\n-"_s));
}

// The status bar names the document's encoding. The Encoding menu marks the matching item and
// chooses the encoding for later saves.
TEST_F(MainFormTest, TheStatusBarShowsTheEncodingAndTheMenuChoosesTheNextSaves) {
    start();
    auto* shown = form->findChild<QLabel*>(u"lbEncoding"_s);
    // Collects the object names of the menu's checked items, expecting at most one.
    const auto checkedEncoding = [&] {
        QStringList checked;
        for (QAction* item : form->findChild<QMenu*>(u"mnEncoding"_s)->actions()) {
            if (item->isChecked())
                checked << item->objectName();
        }
        return checked;
    };
    // A new document starts in Windows-1251.
    EXPECT_EQ(shown->text(), u"Windows-1251"_s);
    EXPECT_EQ(checkedEncoding(), QStringList{u"acEncodingWindows1251"_s});

    const QString path = writeFile(u"utf8.qsps"_s, "#\xD0\x94\n-");
    open(path);
    EXPECT_EQ(shown->text(), u"UTF-8"_s);
    EXPECT_EQ(checkedEncoding(), QStringList{u"acEncodingUtf8"_s});
    // Choosing the encoding the document already has changes nothing.
    action(u"acEncodingUtf8"_s).trigger();
    EXPECT_FALSE(form->isModified()) << "the same encoding again changes nothing";

    // Choosing another encoding marks the document modified, since the next save writes different
    // bytes.
    action(u"acEncodingUtf16Le"_s).trigger();
    EXPECT_TRUE(form->isModified());
    EXPECT_EQ(shown->text(), u"UTF-16 LE с BOM"_s);
    EXPECT_EQ(checkedEncoding(), QStringList{u"acEncodingUtf16Le"_s});
    action(u"acFileSave"_s).trigger();
    // After the switch the saved bytes start with a byte-order mark, and LF breaks stay LF.
    EXPECT_EQ(testsupport::fileBytes(path), QByteArray("\xFF\xFE#\0\x14\x04\n\0-\0", 10));

    action(u"acEncodingWindows1251"_s).trigger();
    action(u"acFileSave"_s).trigger();
    // Switching back to Windows-1251 writes single bytes again.
    EXPECT_EQ(testsupport::fileBytes(path), QByteArray("#\xC4\n-"));

    // An encoding the menu has no item for is still shown in the status bar.
    open(writeFile(u"be.qsp"_s, QByteArray("\xFE\xFF\0#", 4)));
    EXPECT_EQ(shown->text(), u"UTF-16 BE с BOM"_s);
    // The menu holds four items, none of them UTF-16 BE, so nothing is checked.
    EXPECT_TRUE(checkedEncoding().isEmpty());
    EXPECT_TRUE(dialogs->errors().empty());
}

// Each file dialog starts at the document's path, or at an empty path while the document has none.
TEST_F(MainFormTest, TheFileDialogsAreGivenTheDocumentsPath) {
    start();
    saveAs(std::nullopt);
    const QString path = writeFile(u"cave.qsp"_s, "#a");
    open(path);
    saveAs(std::nullopt);
    open(path);
    // The first Save As came before any file was open; the second came after opening cave.qsp.
    EXPECT_EQ(dialogs->saveDialogStarts, (std::vector<QString>{QString(), path}));
    EXPECT_EQ(dialogs->openDialogStarts, (std::vector<QString>{QString(), path}));
}

// LastFileName changes only on a write: opening second keeps first stored, and saving stores
// second.
TEST_F(MainFormTest, OnlyWritingAFileChangesTheRememberedName) {
    const QString first = writeFile(u"first.qsp"_s, "#a");
    const QString second = writeFile(u"second.qsp"_s, "#b");
    settings()->WriteString(u"LastFileName"_s, first);
    start();
    open(second);
    // Open alone leaves the remembered name untouched.
    EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, {}), first);
    action(u"acFileSave"_s).trigger();
    EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, {}), second);
}

// A failed open keeps the document, its lack of a name, its star and its list.
TEST_F(MainFormTest, AFileThatCannotBeReadLeavesTheDocumentAsItWas) {
    start();
    typeText(code(), u"x"_s);
    const QStringList editedText = code().textLines();
    // The edit makes the open ask first; No lets it proceed to the failing read.
    dialogs->answers.push_back(QMessageBox::No);
    const QString missing = filePath(u"missing.qsp"_s);
    open(missing);
    ASSERT_EQ(dialogs->errors().size(), 1U);
    EXPECT_TRUE(dialogs->errors().front().contains(missing));
    EXPECT_EQ(code().textLines(), editedText);
    // The failed path is not taken as the name.
    EXPECT_TRUE(form->fileName().isEmpty());
    EXPECT_TRUE(form->isModified());
    EXPECT_EQ(listedNames(), QStringList{u"Начало"_s});
}

// The first bytes of a game the public compiler wrote: the line "QSPGAME" in UTF-16 LE.
const QByteArray compiledGame = QByteArray::fromHex(
    "510053005000470041004d0045000d000a0032003000320036002d00310032002d003100370020002800");

// A file the editor refuses to open, and the words that tell why.
struct RefusedFile {
    // Path of the refused file, as it must appear in the error.
    QString file;
    // Words that must appear in the error to tell why the file was refused.
    QString why;
};

// An error counts as telling of a refusal only if it names both the file and the reason.
bool tellsOf(const QString& message, const RefusedFile& refused) {
    return message.contains(refused.file) && message.contains(refused.why);
}

// Reason given for a compiled game file.
const QString gameRefused = u"скомпилированная игра QSP"_s;
// Reason given for anything that is not a regular file.
const QString notRegularRefused = u"не обычный файл"_s;

// A refused open behaves like a failed read: the modified document stays, and the refused file is
// left unwritten.
TEST_F(MainFormTest, ARefusedFileIsNotOpenedAndLeavesTheDocumentAsItWas) {
    const QString game = writeFile(u"game.qsp"_s, compiledGame);
    // A compiled game, and a device file that is not a regular file.
    const RefusedFile cases[] = {{game, gameRefused}, {u"/dev/zero"_s, notRegularRefused}};
    start();
    typeText(code(), u"x"_s);
    const QStringList editedText = code().textLines();
    for (const RefusedFile& refused : cases) {
        SCOPED_TRACE(refused.file.toStdString());
        dialogs->shown.clear();
        // The document stays modified across cases, so each open needs its own No.
        dialogs->answers.push_back(QMessageBox::No);
        open(refused.file);
        ASSERT_EQ(dialogs->errors().size(), 1U);
        EXPECT_TRUE(tellsOf(dialogs->errors().front(), refused))
            << dialogs->errors().front().toStdString();
        EXPECT_EQ(code().textLines(), editedText);
        EXPECT_TRUE(form->fileName().isEmpty());
        EXPECT_TRUE(form->isModified());
    }
    // Refusing the game never writes to it.
    EXPECT_EQ(testsupport::fileBytes(game), compiledGame);
}

// Kept as the name of an empty document, a refused file would be written over by a Save.
TEST_F(MainFormTest, AFileRefusedAtStartIsReportedOverANewDocument) {
    // Start-up refusal is checked for a compiled game and for a named pipe, each both as the
    // remembered file and as a given start file.
    const QString game = writeFile(u"game.qsp"_s, compiledGame);
    const QString pipe = filePath(u"pipe.qsp"_s);
    // Creates a named pipe, which is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const RefusedFile cases[] = {{game, gameRefused}, {pipe, notRegularRefused}};
    for (const RefusedFile& refused : cases) {
        // Each file is tried both as LastFileName and as the start argument.
        for (const bool remembered : {true, false}) {
            SCOPED_TRACE(refused.file.toStdString() +
                         (remembered ? " remembered" : " given at start"));
            dialogs->shown.clear();
            // For the given-at-start round the stored name is cleared, so only the start file is
            // tried.
            settings()->WriteString(u"LastFileName"_s, remembered ? refused.file : QString());
            start(remembered ? QString() : refused.file);
            // A remembered file is read after show, so the error arrives later.
            waitUntil([&] { return !dialogs->errors().empty(); });
            ASSERT_EQ(dialogs->errors().size(), 1U);
            EXPECT_TRUE(tellsOf(dialogs->errors().front(), refused))
                << dialogs->errors().front().toStdString();
            // The refused name is dropped: the title and text are those of a new document.
            EXPECT_EQ(title(), newDocumentTitle);
            EXPECT_EQ(code().textLines(), newDocumentText);
            EXPECT_FALSE(form->isModified());
        }
    }
    EXPECT_EQ(testsupport::fileBytes(game), compiledGame);
}

// A character Windows-1251 cannot encode stops the save before the file is touched.
TEST_F(MainFormTest, ACharacterWithoutAByteStopsTheSaveAndKeepsTheOldFile) {
    const QString path = writeFile(u"cave.qsp"_s, "#a");
    start();
    open(path);
    // The inserted character has no Windows-1251 byte.
    code().insert(u"漢"_s);
    action(u"acFileSave"_s).trigger();
    EXPECT_EQ(dialogs->errors().size(), 1U);
    EXPECT_EQ(testsupport::fileBytes(path), QByteArray("#a"));
    EXPECT_TRUE(form->isModified());
    // ReadString returns its default "(none)", which shows LastFileName was never written.
    EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, u"(none)"_s), u"(none)"_s);
}

// Save As into a path that cannot be created fails, yet the window keeps the new name and the
// star.
TEST_F(MainFormTest, AFailedSaveAsKeepsTheNewNameAndTheStar) {
    start();
    typeText(code(), u"x"_s);
    // A regular file used as a folder makes the target path impossible to create.
    const QString blocker = writeFile(u"plain-file"_s, "x");
    const QString impossible = blocker + u"/story.qsp"_s;
    saveAs(impossible);
    EXPECT_EQ(dialogs->errors().size(), 1U);
    // The title already shows the new name, still marked modified.
    EXPECT_EQ(title(), u"* "_s + impossible + u" - Lorvane"_s);
    EXPECT_TRUE(form->isModified());
    // The failed write does not store the name.
    EXPECT_EQ(settings()->ReadString(u"LastFileName"_s, u"(none)"_s), u"(none)"_s);
}

// Answering Yes, then failing to write, makes close() return false and keeps the window.
TEST_F(MainFormTest, AFailedSaveOnClosingKeepsTheWindowOpen) {
    start();
    typeText(code(), u"x"_s);
    dialogs->answers.push_back(QMessageBox::Yes);
    dialogs->filesToSave.push_back(writeFile(u"plain-file"_s, "x") + u"/story.qsp"_s);
    // The close is refused after one error.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialogs->errors().size(), 1U);
    EXPECT_TRUE(form->isVisible());
}

// ---- Edit commands ------------------------------------------------------------------------

bool enabled(const QAction& action) {
    // Reads an action's enabled state; used by the tests of the edit commands below.
    return action.isEnabled();
}

// Copy and Cut are updated only when the key is released, not while the selection is made on key
// press.
TEST_F(MainFormTest, CopyAndCutFollowTheSelectionWhenTheKeyIsReleased) {
    start();
    EXPECT_FALSE(enabled(action(u"acEditCopy"_s)));
    EXPECT_FALSE(enabled(action(u"acEditCut"_s)));
    code().placeCaret(0, 0);
    // Shift+Right from the start of the text selects one character.
    sendKey(code(), QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier, {});
    ASSERT_TRUE(code().hasSelectedText());
    EXPECT_FALSE(enabled(action(u"acEditCopy"_s)));
    // Releasing the key brings Copy and Cut up to date.
    sendKey(code(), QEvent::KeyRelease, Qt::Key_Right, Qt::ShiftModifier, {});
    EXPECT_TRUE(enabled(action(u"acEditCopy"_s)));
    EXPECT_TRUE(enabled(action(u"acEditCut"_s)));
}

// A selection made by code is noticed only at the next mouse release in the editor.
TEST_F(MainFormTest, CopyFollowsTheSelectionWhenTheMouseIsReleased) {
    start();
    code().selectAll();
    EXPECT_FALSE(enabled(action(u"acEditCopy"_s)));
    // A release at (5,5) in the viewport, with the selection already in place.
    sendMouse(*code().viewport(), QEvent::MouseButtonRelease, {5, 5});
    ASSERT_TRUE(code().hasSelectedText());
    EXPECT_TRUE(enabled(action(u"acEditCopy"_s)));
}

// Paste's state is refreshed by the editor's own events, not by the clipboard's change.
TEST_F(MainFormTest, PasteNoticesTheClipboardOnlyAtTheNextEditorEvent) {
    QGuiApplication::clipboard()->clear();
    start();
    EXPECT_FALSE(enabled(action(u"acEditPaste"_s)));
    // Setting clipboard text alone does not enable Paste.
    QGuiApplication::clipboard()->setText(u"text"_s);
    EXPECT_FALSE(enabled(action(u"acEditPaste"_s)));
    // A plain Shift press in the editor is enough to refresh it.
    pressKey(code(), Qt::Key_Shift);
    EXPECT_TRUE(enabled(action(u"acEditPaste"_s)));
    QGuiApplication::clipboard()->clear();
    pressKey(code(), Qt::Key_Shift);
    EXPECT_FALSE(enabled(action(u"acEditPaste"_s)));
}

// Undo and Redo are enabled and disabled as edits are made and undone.
TEST_F(MainFormTest, UndoAndRedoFollowTheEditHistory) {
    start();
    typeText(code(), u"x"_s);
    EXPECT_TRUE(enabled(action(u"acEditUndo"_s)));
    EXPECT_FALSE(enabled(action(u"acEditRedo"_s)));
    action(u"acEditUndo"_s).trigger();
    EXPECT_FALSE(enabled(action(u"acEditUndo"_s)));
    EXPECT_TRUE(enabled(action(u"acEditRedo"_s)));
    action(u"acEditRedo"_s).trigger();
    // Redo restores " x" on the second line, where the caret started past the line's end.
    EXPECT_EQ(code().textLines().value(1), u" x"_s);
}

// Ctrl+A, Cut and Paste go through the system clipboard and bring the template back.
TEST_F(MainFormTest, CutAndPasteGoThroughTheClipboard) {
    start();
    // Ctrl+A selects the whole text.
    pressKey(code(), Qt::Key_A, Qt::ControlModifier);
    action(u"acEditCut"_s).trigger();
    // The clipboard text uses LF breaks even though the document would be saved with CR LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"#Начало\n\n-"_s);
    EXPECT_EQ(code().textLines(), QStringList{QString()});
    action(u"acEditPaste"_s).trigger();
    EXPECT_EQ(code().textLines(), newDocumentText);
    EXPECT_TRUE(form->isModified());
}

// Each window shortcut must reach the window: the editor may not claim these keys when Qt asks
// first.
TEST_F(MainFormTest, TheWindowsShortcutsAreNotTakenByTheEditor) {
    start();
    const QKeyCombination keys[] = {
        Qt::CTRL | Qt::Key_N,        Qt::CTRL | Qt::Key_O,   Qt::CTRL | Qt::Key_S,
        QKeyCombination(Qt::Key_F9), Qt::CTRL | Qt::Key_L,   QKeyCombination(Qt::Key_F12),
        Qt::ALT | Qt::Key_Left,      Qt::CTRL | Qt::Key_F,   Qt::CTRL | Qt::Key_H,
        QKeyCombination(Qt::Key_F3), Qt::SHIFT | Qt::Key_F3, Qt::CTRL | Qt::Key_G};
    for (const QKeyCombination key : keys) {
        // A ShortcutOverride event is how Qt asks a focused widget whether it wants a key before
        // shortcuts run.
        QKeyEvent event(QEvent::ShortcutOverride, key.key(), key.keyboardModifiers());
        // Starts ignored, so an accepted state after sending can only come from the editor.
        event.ignore();
        QApplication::sendEvent(&code(), &event);
        // Accepting would mean the editor keeps the key and the command never fires.
        EXPECT_FALSE(event.isAccepted()) << QKeySequence(key).toString().toStdString();
    }
}

// ---- Window placement -----------------------------------------------------------------------

TEST_F(MainFormTest, TheWindowComesBackWithItsSizeItsStateAndItsListWidth) {
    // Fixes the available screen area so sizes and fitting do not depend on the real display.
    const platform::AvailableScreenOverride screen({0, 0, 1600, 1000});
    // An in-memory store shared by every window in this test stands in for the settings file.
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    // Closing the window stores its placement; the new window, built on the same store, must
    // restore it.
    const auto reopen = [&] {
        // There is no earlier window to close on the first call.
        if (form)
            form->close();
        form = std::make_unique<TMainForm>(dialogs, storage);
        form->show();
        QApplication::processEvents();
    };
    reopen();
    form->resize(1100, 720);
    // Gives the list panel 280 pixels; the editor gets the rest.
    splitter().setSizes({280, 817});
    reopen();
    EXPECT_EQ(form->size(), QSize(1100, 720));
    EXPECT_EQ(listWidth(), 280);
    // The stored state was normal, so the window comes back not maximised.
    EXPECT_FALSE(form->isMaximized());

    // Maximising is stored on close and restored on the next opening.
    form->showMaximized();
    QApplication::processEvents();
    reopen();
    EXPECT_TRUE(form->isMaximized());
    form->showNormal();
    QApplication::processEvents();
    // Leaving the maximised state returns to the stored normal size, 1100x720.
    EXPECT_EQ(form->size(), QSize(1100, 720)) << "the size it has when not maximised";
}

// Stored values out of range are corrected: a size larger than the screen and a list width below
// the minimum.
TEST_F(MainFormTest, AStoredSizeIsFittedIntoTheScreenAndTheListIsNeverNarrowerThan150) {
    const QRect area(0, 0, 1024, 700);
    const platform::AvailableScreenOverride screen(area);
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    // 3000x2000 cannot fit the 1024x700 area.
    storage->WriteInteger(u"WindowWidth"_s, 3000);
    storage->WriteInteger(u"WindowHeight"_s, 2000);
    // 20 is below the minimum list width of 150.
    storage->WriteInteger(u"LocationListWidth"_s, 20);
    form = std::make_unique<TMainForm>(dialogs, storage);
    form->show();
    QApplication::processEvents();
    // The whole frame must lie inside the available area.
    EXPECT_TRUE(area.contains(form->geometry()))
        << form->width() << "x" << form->height() << " at " << form->x() << "," << form->y();
    // The stored 20 is raised to 150.
    EXPECT_EQ(listWidth(), 150);
}

// ---- Commands, menus and tool bar ---------------------------------------------------------

QStringList namesOf(const QList<QAction*>& actions) {
    // A separator has an empty object name, so it shows up as an empty entry.
    QStringList names;
    for (const QAction* action : actions)
        names << action->objectName();
    return names;
}

// The menus, the submenus, the context menu and the toolbar must list their commands in this
// order, with empty names marking separators.
TEST_F(MainFormTest, MenusAndToolBarHoldTheCommandsInOrder) {
    start();
    const QList<QAction*> menus = form->menuBar()->actions();
    QStringList titles;
    for (const QAction* menu : menus)
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{u"&Файл"_s, u"&Редактировать"_s, u"&Запуск"_s, u"П&ереход"_s,
                                   u"&Помощь"_s}));
    // Submenus appear in the list under their own object names.
    EXPECT_EQ(namesOf(menus[0]->menu()->actions()), (QStringList{u"acFileOpen"_s,
                                                                 u"acFileSave"_s,
                                                                 u"acFileSaveAs"_s,
                                                                 u"mnEncoding"_s,
                                                                 {},
                                                                 u"acFileExit"_s,
                                                                 {},
                                                                 u"mnRecentFiles"_s}));
    // The encoding menu offers four encodings.
    EXPECT_EQ(namesOf(form->findChild<QMenu*>(u"mnEncoding"_s)->actions()),
              (QStringList{u"acEncodingWindows1251"_s, u"acEncodingUtf8"_s, u"acEncodingUtf8Bom"_s,
                           u"acEncodingUtf16Le"_s}));
    EXPECT_EQ(namesOf(menus[1]->menu()->actions()), (QStringList{u"acEditCopy"_s,
                                                                 u"acEditCut"_s,
                                                                 u"acEditPaste"_s,
                                                                 {},
                                                                 u"acEditUndo"_s,
                                                                 u"acEditRedo"_s,
                                                                 {},
                                                                 u"acSettings"_s,
                                                                 {},
                                                                 u"acSearchFind"_s,
                                                                 u"acSearchReplace"_s,
                                                                 u"acSearchNext"_s,
                                                                 u"acSearchPrevious"_s,
                                                                 u"acSearchGoToLine"_s}));
    EXPECT_EQ(namesOf(menus[2]->menu()->actions()), QStringList{u"acFileRun"_s});
    EXPECT_EQ(namesOf(menus[3]->menu()->actions()), (QStringList{u"acLocationFilter"_s,
                                                                 u"acGoToReference"_s,
                                                                 u"acGoBack"_s,
                                                                 {},
                                                                 u"acNextProblem"_s,
                                                                 u"acPreviousProblem"_s}));
    EXPECT_EQ(namesOf(menus[4]->menu()->actions()), QStringList{u"acAbout"_s});
    EXPECT_EQ(namesOf(form->findChild<QMenu*>(u"pmEdit"_s)->actions()),
              (QStringList{u"acEditCopy"_s,
                           u"acEditCut"_s,
                           u"acEditPaste"_s,
                           {},
                           u"acEditUndo"_s,
                           u"acEditRedo"_s}));
    auto* toolBar = form->findChild<QToolBar*>(u"ToolBar1"_s);
    EXPECT_EQ(namesOf(toolBar->actions()), (QStringList{u"acFileNew"_s,
                                                        u"acFileOpen"_s,
                                                        u"acFileSave"_s,
                                                        {},
                                                        u"acSettings"_s,
                                                        {},
                                                        u"acFileRun"_s}));
    // Separators are 20 pixels wide, and each command button has an icon.
    for (QAction* action : toolBar->actions()) {
        // An empty name marks a separator.
        if (action->objectName().isEmpty())
            EXPECT_EQ(toolBar->widgetForAction(action)->width(), 20);
        else
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
}

// Each key sequence may belong to one command only: action shortcuts, menu access keys and the
// extra menu keys together.
TEST_F(MainFormTest, NoTwoCommandsShareAShortcut) {
    start();
    QMap<QString, QString> commandOfShortcut;
    // Records the first owner of each key text; a second owner fails and names both.
    const auto take = [&](const QKeySequence& shortcut, const QString& command) {
        const QString keys = shortcut.toString();
        // The streamed message names the key and both commands that claim it.
        EXPECT_FALSE(commandOfShortcut.contains(keys))
            << keys.toStdString() << ": " << commandOfShortcut[keys].toStdString() << " and "
            << command.toStdString();
        commandOfShortcut[keys] = command;
    };
    for (const QAction* command : form->findChildren<QAction*>()) {
        for (const QKeySequence& shortcut : command->shortcuts())
            take(shortcut, command->objectName());
    }
    // The menus' access keys, and the keys that stand in for them under a Latin layout.
    for (const QAction* menu : form->menuBar()->actions())
        take(QKeySequence::mnemonic(menu->text()), menu->text());
    // Keys that stand in for the menu access keys under a Latin layout.
    for (const QShortcut* key : form->findChildren<QShortcut*>())
        take(key->key(), u"menu key"_s);
}

// An access key is Alt with a Russian letter; under a Latin layout the key in that letter's place
// types a Latin letter, and reaches the same menu.
TEST_F(MainFormTest, AltWithTheAccessKeyOpensItsMenuUnderEitherLayoutAndF10TheFirst) {
    // Alt plus each menu's Russian access letter, or the Latin letter on the same physical key,
    // opens that menu without typing into the editor; F10 opens the first.
    start();
    form->activateWindow();
    // Menu keys work only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const QStringList text = code().textLines();
    const QList<QAction*> menus = form->menuBar()->actions();
    const struct {
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        qsizetype menu;
    } keys[] = {
        {Qt::Key(u'Ф'), u"ф"_s, Qt::AltModifier, 0}, {Qt::Key_A, u"a"_s, Qt::AltModifier, 0},
        {Qt::Key(u'Р'), u"р"_s, Qt::AltModifier, 1}, {Qt::Key_H, u"h"_s, Qt::AltModifier, 1},
        {Qt::Key(u'З'), u"з"_s, Qt::AltModifier, 2}, {Qt::Key_P, u"p"_s, Qt::AltModifier, 2},
        {Qt::Key(u'Е'), u"е"_s, Qt::AltModifier, 3}, {Qt::Key_T, u"t"_s, Qt::AltModifier, 3},
        {Qt::Key(u'П'), u"п"_s, Qt::AltModifier, 4}, {Qt::Key_G, u"g"_s, Qt::AltModifier, 4},
        {Qt::Key_F10, {}, Qt::NoModifier, 0},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(
            QKeySequence(QKeyCombination(key.modifiers, key.key)).toString().toStdString());
        // The key goes to the editor, the usual focus.
        QTest::sendKeyEvent(QTest::Click, &code(), key.key, key.text, key.modifiers);
        QMenu* menu = menus[key.menu]->menu();
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
        // The letter does not reach the text.
        EXPECT_EQ(code().textLines(), text);
    }
}

// New, Open and Save show short hints. Settings and Run must not show the action's own tooltip.
TEST_F(MainFormTest, ToolBarTooltipsAreTheShortHints) {
    start();
    auto* toolBar = form->findChild<QToolBar*>(u"ToolBar1"_s);
    const struct {
        QString action;
        QString tooltip;
    } cases[] = {
        {u"acFileNew"_s, u"Новый файл"_s},
        {u"acFileOpen"_s, u"Открыть"_s},
        {u"acFileSave"_s, u"Сохранить"_s},
        {u"acSettings"_s, {}},
        {u"acFileRun"_s, {}},
    };
    for (const auto& tooltipCase : cases) {
        SCOPED_TRACE(tooltipCase.action.toStdString());
        QAction& command = action(tooltipCase.action);
        QWidget* button = toolBar->widgetForAction(&command);
        const QPoint center = button->rect().center();
        // A tooltip request at the button's centre, as hovering would send.
        QHelpEvent help(QEvent::ToolTip, center, button->mapToGlobal(center));
        QApplication::sendEvent(button, &help);
        // With no tooltip visible, an empty string stands for what was shown.
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        // An empty expectation marks the two commands that only need to differ from the action's
        // tooltip.
        if (tooltipCase.tooltip.isEmpty())
            EXPECT_NE(shown, command.toolTip()) << "Qt's default tooltip, the caption";
        else
            EXPECT_EQ(shown, tooltipCase.tooltip);
    }
}

// An open that fails inside the command shows one error with only an OK button, and editing still
// works afterwards.
TEST_F(MainFormTest, AnErrorEscapingACommandIsShownAndTheProgramGoesOn) {
    start();
    dialogs->filesToOpen.push_back(filePath(u"nowhere/missing.qsp"_s));
    action(u"acFileOpen"_s).trigger();
    EXPECT_EQ(dialogs->errors().size(), 1U);
    // The error dialog carries a single button.
    EXPECT_EQ(dialogs->shown.front().buttons, QMessageBox::Ok);
    // The window still works.
    typeText(code(), u"x"_s);
    EXPECT_TRUE(form->isModified());
}

// ---- Location index -----------------------------------------------------------------------

TEST_F(MainFormTest, EnterOnALocationJumpsToItsOwnHeader) {
    // Return jumps by the row chosen, not by the name: both locations are called "twin".
    start();
    open(writeFile(u"twins.qsp"_s, "#twin\r\npl 1\r\n-\r\n#twin\r\npl 2\r\n-"));
    EXPECT_EQ(listedNames(), (QStringList{u"twin"_s, u"twin"_s}));
    form->activateWindow();
    QApplication::processEvents();
    for (const auto& [row, line] : {std::pair{1, 3}, std::pair{0, 0}}) {
        // Placing the caret elsewhere first makes each jump visible.
        code().placeCaret(4, 3);
        list().setFocus();
        selectLocation(row);
        pressKey(list(), Qt::Key_Return);
        EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{line, 0}));
        EXPECT_TRUE(code().hasFocus());
    }
}

// A double click jumps only when a row is selected.
TEST_F(MainFormTest, DoubleClickJumpsAndNeedsASelection) {
    start();
    open(writeFile(u"cave.qsp"_s, "#a\r\n-\r\n#b\r\n-"));
    code().placeCaret(1, 0);
    // With nothing selected, the double click does nothing.
    list().selectionModel()->clear();
    const QPoint onSecondItem = list().visualRect(list().model()->index(1, 0)).center();
    sendMouse(*list().viewport(), QEvent::MouseButtonDblClick, onSecondItem);
    EXPECT_EQ(code().caretPosition().line, 1) << "nothing was selected";
    selectLocation(1);
    sendMouse(*list().viewport(), QEvent::MouseButtonDblClick, onSecondItem);
    EXPECT_EQ(code().caretPosition().line, 2);
}

// Rebuilding the list reselects the caret's location instead of keeping a stale selection.
TEST_F(MainFormTest, ARebuildSelectsTheCaretsLocationAgain) {
    start();
    open(writeFile(u"cave.qsp"_s, "#a\r\n-\r\n#b\r\n-"));
    code().placeCaret(3, 0);
    selectLocation(0);
    form->RefreshLocations();
    EXPECT_EQ(selectedNames(), QStringList{u"b"_s});
}

// The list shows where the caret is, as the caret moves from one location into another; the
// focus stays in the editor, the editor's view stays put, and nothing jumps.
TEST_F(MainFormTest, TheListSelectsTheLocationOfTheCaretWhenTheFilterShowsIt) {
    // Selection follows the caret, and the filter can hide the caret's location.
    start();
    QByteArray text = "pl 0\r\n#a\r\n-\r\n#ba\r\n-\r\n#c\r\n";
    text += QByteArray("pl\r\n").repeated(200);
    open(writeFile(u"cave.qsp"_s, text));
    form->activateWindow();
    code().setFocus();
    QApplication::processEvents();
    // Moves the caret, then waits up to two seconds for the list's selection. The top line, the
    // caret and the focus must all stay put.
    const auto caretTo = [&](int line, const QStringList& selected) {
        code().placeCaret(line, 1);
        const int topLine = code().firstVisibleLine();
        // The selection follows the caret a short while later, not at once.
        waitUntil([&] { return selectedNames() == selected; }, 2000);
        EXPECT_EQ(selectedNames(), selected) << "line " << line;
        EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{line, 1}));
        // Selecting in the list does not scroll the editor.
        EXPECT_EQ(code().firstVisibleLine(), topLine);
        EXPECT_TRUE(code().hasFocus());
    };
    caretTo(4, {u"ba"_s});
    caretTo(0, {});
    caretTo(2, {u"a"_s});
    caretTo(150, {u"c"_s});

    filter().setText(u"b"_s);
    caretTo(2, {});
    caretTo(3, {u"ba"_s});
}

// The list's lines come from the last rebuild, not from the current text.
TEST_F(MainFormTest, AJumpUsesTheLineIndexOfTheLastRebuild) {
    start();
    open(writeFile(u"cave.qsp"_s, "pl 0\r\npl 1\r\n#b\r\n-"));
    // Removes the first two lines; no rebuild follows.
    code().setSelection(0, 0, 2, 0);
    code().removeSelectedText();
    selectLocation(0);
    pressKey(list(), Qt::Key_Return);
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{1, 0})); // the text has only two lines
}

// A header jumped to is placed at the top of the view. Near the end the view stops at the last
// line instead.
TEST_F(MainFormTest, AJumpShowsTheHeaderAtTheTopUnlessTheTextEndsFirst) {
    form = std::make_unique<TMainForm>(dialogs);
    // The size fixes how many rows fit on screen and where lines wrap.
    form->resize(800, 500);
    form->show();
    // Long lines that wrap into several rows each, with headers early, midway and near the end.
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << (i == 0 || i == 50 || i == 97 ? u"#loc%1"_s.arg(i) : u"word "_s.repeated(40));
    const QString path = writeFile(u"wrapped.qsp"_s, lines.join(u"\r\n"_s).toLatin1());
    open(path);
    ASSERT_EQ(listedNames(), (QStringList{u"loc0"_s, u"loc50"_s, u"loc97"_s}));
    editor::CodeEditor& editor = code();

    // The view is set at once; the lines away from it are wrapped in the background, and the
    // view keeps its top line meanwhile.
    const auto wrapEverything = [] {
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
    };
    // Row 1 is loc50.
    selectLocation(1);
    pressKey(list(), Qt::Key_Return);
    wrapEverything();
    EXPECT_EQ(editor.caretPosition(), (editor::CaretPosition{50, 0}));
    EXPECT_GT(editor.displayRowOfLine(50), 50) << "the long lines above wrap";
    EXPECT_EQ(editor.firstVisibleLine(), editor.displayRowOfLine(50));

    selectLocation(2);
    pressKey(list(), Qt::Key_Return);
    wrapEverything();
    // The number of display rows the view shows at once.
    const long rowsOnScreen = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    // The display row of the last line plus its wrap count gives the total number of display rows.
    const long allRows =
        editor.displayRowOfLine(99) + editor.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 99);
    EXPECT_EQ(editor.caretPosition(), (editor::CaretPosition{97, 0}));
    // With only two lines after loc97, the view scrolls to the end and stops there.
    EXPECT_EQ(editor.firstVisibleLine(), allRows - rowsOnScreen)
        << "the last line is at the bottom";
    EXPECT_GT(editor.displayRowOfLine(97), editor.firstVisibleLine());
}

// The list is rebuilt by LocUpdateTimer about a second after the last edit, not at each keystroke.
TEST_F(MainFormTest, TheListIsRebuiltOneSecondAfterTheLastEdit) {
    start();
    code().placeCaret(2, 1);
    pressKey(code(), Qt::Key_Return, {}, u"\r"_s);
    typeText(code(), u"#Лес"_s);
    EXPECT_TRUE(timer().isActive());
    // More than 500 ms remain right after typing.
    EXPECT_GT(timer().remainingTime(), 500);
    EXPECT_EQ(listedNames(), QStringList{u"Начало"_s});
    QElapsedTimer waited;
    waited.start();
    // Polls in 50 ms slices for up to three seconds.
    while (listedNames().size() == 1 && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // The rebuild came no sooner than half a second.
    EXPECT_GE(waited.elapsed(), 500) << "not rebuilt at once";
    EXPECT_EQ(listedNames(), (QStringList{u"Начало"_s, u"Лес"_s}));
    EXPECT_FALSE(timer().isActive());
}

// ---- Location filter ------------------------------------------------------------------------

TEST_F(MainFormTest, TheFilterNarrowsTheListAndOutlivesItsRebuilds) {
    // Matching ignores case, including Cyrillic letters and Ё. The filter survives rebuilds and
    // the opening of another file.
    start();
    open(writeFile(u"cave.qsp"_s, cp1251(u"#Пещера\r\n-\r\n#Лес\r\n-\r\n#Большая ПЕЩЕРА\r\n-"_s)));
    // "пещ" matches both "Пещера" and "ПЕЩЕРА".
    typeText(filter(), u"пещ"_s);
    EXPECT_EQ(listedNames(), (QStringList{u"Пещера"_s, u"Большая ПЕЩЕРА"_s}));

    code().placeCaret(5, 1);
    pressKey(code(), Qt::Key_Return, {}, u"\r"_s);
    typeText(code(), u"#Пещерка"_s);
    // An explicit rebuild; its result is filtered too.
    form->RefreshLocations();
    EXPECT_EQ(listedNames(), (QStringList{u"Пещера"_s, u"Большая ПЕЩЕРА"_s, u"Пещерка"_s}));

    // The typed header made the document modified, so the open asks first.
    dialogs->answers.push_back(QMessageBox::No);
    open(writeFile(u"forest.qsp"_s, cp1251(u"#Ёлка\r\n-\r\n#Пещь\r\n-"_s)));
    EXPECT_EQ(listedNames(), QStringList{u"Пещь"_s});
    // "ЁЛ" matches "Ёлка".
    filter().setText(u"ЁЛ"_s);
    EXPECT_EQ(listedNames(), QStringList{u"Ёлка"_s});
}

// The filter's keys: Return jumps to the first listed row, Down moves focus into the list, Escape
// clears the filter.
TEST_F(MainFormTest, TheFilterKeysJumpMoveIntoTheListAndClear) {
    start();
    open(writeFile(u"cave.qsp"_s, "#a\r\n-\r\n#ba\r\n-\r\n#c\r\n-"));
    form->activateWindow();
    QApplication::processEvents();

    // The command moves focus to the filter.
    action(u"acLocationFilter"_s).trigger();
    EXPECT_TRUE(filter().hasFocus());
    typeText(filter(), u"b"_s);
    // Return in the filter jumps to the first listed location and hands focus to the editor.
    pressKey(filter(), Qt::Key_Return);
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{2, 0})) << "the first listed";
    EXPECT_TRUE(code().hasFocus());

    action(u"acLocationFilter"_s).trigger();
    typeText(filter(), u"a"_s);
    EXPECT_EQ(listedNames(), (QStringList{u"a"_s, u"ba"_s}));
    // Down from the filter moves focus into the list.
    pressKey(filter(), Qt::Key_Down);
    EXPECT_TRUE(list().hasFocus());
    pressKey(list(), Qt::Key_Down);
    pressKey(list(), Qt::Key_Return);
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{2, 0})) << "the selected one";

    // Escape empties the filter and lists every location again.
    pressKey(filter(), Qt::Key_Escape);
    EXPECT_TRUE(filter().text().isEmpty());
    EXPECT_EQ(listedNames(), (QStringList{u"a"_s, u"ba"_s, u"c"_s}));
}

// ---- Jumps from the code -------------------------------------------------------------------

TEST_F(MainFormTest, F12JumpsToTheLocationNamedAtTheCaretAndAltLeftReturns) {
    // Go to Reference jumps to the location named under the caret, ignoring case. A failed jump
    // leaves the caret, tells why in the status bar, and adds nothing to the Back history.
    start();
    open(writeFile(u"jumps.qsp"_s,
                   "#start\r\npl 1\r\nif x: gt 'CAVE'\r\n-\r\n#cave\r\ngs 'nowhere'\r\n-"));
    // Column 11 lies inside 'CAVE'.
    code().placeCaret(2, 11);
    action(u"acGoToReference"_s).trigger();
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{4, 0}));

    // Positions where a jump must fail, with the status bar text for each.
    const struct {
        editor::CaretPosition caret;
        QString message;
    } failures[] = {
        {{5, 5}, u"Локация «nowhere» не найдена"_s},
        {{1, 1}, u"Под курсором нет имени локации"_s},
    };
    // Each failure keeps the caret in place.
    for (const auto& failure : failures) {
        code().placeCaret(failure.caret.line, failure.caret.column);
        action(u"acGoToReference"_s).trigger();
        // The caret does not move.
        EXPECT_EQ(code().caretPosition(), failure.caret);
        EXPECT_EQ(form->statusBar()->currentMessage(), failure.message);
    }

    // Back returns to where the jump started, and a second Back has nothing left.
    action(u"acGoBack"_s).trigger();
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{2, 11}));
    // The failed attempts were not recorded.
    action(u"acGoBack"_s).trigger();
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{2, 11}))
        << "nothing more to return to";
}

// Ctrl and a click on a location name jumps; a plain click does not.
TEST_F(MainFormTest, ACtrlClickOnALocationNameJumps) {
    start();
    open(writeFile(u"jumps.qsp"_s, "#start\r\ngt 'cave' & gs 'start'\r\n-\r\n#cave\r\n-"));
    QWidget& view = *code().viewport();
    const long onCave = code().positionFromLineIndex(1, 5);
    // Pixel position of that character; 2 pixels down lands inside the text rather than on its top
    // edge.
    const QPoint point(static_cast<int>(code().SendScintilla(
                           QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, onCave)),
                       static_cast<int>(code().SendScintilla(
                           QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, onCave)) +
                           2);
    // A plain press and release come first, then a Ctrl press and release; only the second pair
    // may jump.
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(
                type, QPointF(point), view.mapToGlobal(QPointF(point)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(&view, &event);
        }
    }
    // The jump happens after the events have been handled.
    QApplication::processEvents();
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{3, 0}));
    action(u"acGoBack"_s).trigger();
    EXPECT_EQ(code().caretPosition().line, 1);
}

// ---- Recent files and dropped files ----------------------------------------------------------

TEST_F(MainFormTest, RecentFilesAreTheLastOpenedOrSavedAndOutliveTheWindow) {
    // The recent list is ordered most recent first, counts both opens and saves, and is stored so
    // a new window has it.
    start();
    // An empty recent list leaves the menu disabled.
    EXPECT_FALSE(recentMenu().isEnabled());
    const QString a = writeFile(u"a.qsp"_s, "#a");
    // The ampersand checks how names are escaped in the menu text.
    const QString b = writeFile(u"b&c.qsp"_s, "#b");
    const QString saved = filePath(u"saved.qsp"_s);
    open(a);
    open(b);
    saveAs(saved);
    // Opening a again moves it to the top without duplicating it.
    open(a);
    EXPECT_EQ(recentFiles(), (QStringList{a, saved, b}));
    // The text is "&3 " plus the path with its ampersand doubled.
    EXPECT_EQ(recentMenu().actions()[2]->text(), u"&3 "_s + filePath(u"b&&c.qsp"_s));
    EXPECT_EQ(settings()->ReadString(u"RecentFile3"_s, {}), b);

    // A window built without start reads the list from the stored settings.
    form = std::make_unique<TMainForm>(dialogs);
    EXPECT_EQ(recentFiles(), (QStringList{a, saved, b}));
    EXPECT_TRUE(recentMenu().isEnabled());
}

// A recent item opens through the same save question as Open. An item whose file is gone is
// reported and dropped from both the menu and the settings.
TEST_F(MainFormTest, ARecentFileOpensThroughTheSaveQuestionAndAMissingOneIsForgotten) {
    start();
    const QString a = writeFile(u"a.qsp"_s, "#a");
    const QString b = writeFile(u"b.qsp"_s, "#b");
    open(a);
    open(b);
    typeText(code(), u"x"_s);
    dialogs->answers.push_back(QMessageBox::No);
    // Item 1 is a, since b was opened last.
    recentMenu().actions()[1]->trigger();
    EXPECT_EQ(form->fileName(), a);
    ASSERT_EQ(dialogs->shown.size(), 1U);
    EXPECT_EQ(dialogs->shown[0].text, saveQuestion);

    // After a was opened, item 1 is b, which no longer exists.
    QFile::remove(b);
    recentMenu().actions()[1]->trigger();
    EXPECT_EQ(form->fileName(), a);
    ASSERT_EQ(dialogs->shown.size(), 2U);
    EXPECT_EQ(dialogs->shown[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(dialogs->shown[1].text.contains(b)) << dialogs->shown[1].text.toStdString();
    // Only a remains in the menu.
    EXPECT_EQ(recentFiles(), QStringList{a});
    EXPECT_EQ(settings()->ReadString(u"RecentFile1"_s, {}), a);
    // RecentFile2 is cleared in the store.
    EXPECT_EQ(settings()->ReadString(u"RecentFile2"_s, {}), u""_s);
}

// A dropped file is opened on both drop targets, but only after the save question.
TEST_F(MainFormTest, AFileDroppedOnTheWindowOrTheEditorIsOpenedThroughTheSaveQuestion) {
    start();
    const QString path = writeFile(u"dropped.qsp"_s, cp1251(u"#Пещера\r\n-"_s));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(path);
    // The window and the editor's viewport each accept drops.
    for (QWidget* target : {static_cast<QWidget*>(form.get()), code().viewport()}) {
        SCOPED_TRACE(target->metaObject()->className());
        action(u"acFileNew"_s).trigger();
        typeText(code(), u"x"_s);
        dialogs->answers.push_back(QMessageBox::No);
        // Accepting the enter event is what allows the drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The open happens after the drop returns, so the test waits for the name.
        waitUntil([&] { return form->fileName() == path; });
        EXPECT_EQ(code().textLines(), (QStringList{u"#Пещера"_s, u"-"_s}));
        // The last message is the save question, asked for the typed "x".
        EXPECT_EQ(dialogs->shown.back().text, saveQuestion);
    }
}

} // namespace

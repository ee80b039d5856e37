// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInput.h"
#include "FakeUserDialogs.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvDiskWatch.h"
#include "editor/lvMain.h"
#include "support/TestFiles.h"
#include "xi/XIStorage.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace editor_input;

namespace {

// Sources in UTF-8 with LF breaks, so that a save writes back exactly the editor's text.
const QString ourVersion = u"#Начало\n*pl 'наша версия'\n-\n"_s;
const QString theirVersion = u"#Начало\n*pl 'версия другой программы, длиннее'\n-\n"_s;
const QString reloadedMessage = u"Файл изменён другой программой и загружен заново"_s;
constexpr int waitMs = 5000;

// How another program changes a file, as the tools authors use beside the editor do.
enum class Outside { InPlace, Rename, Delete, Lock };

void changeOutside(Outside how, const QString& path, const QByteArray& bytes) {
    switch (how) {
    case Outside::InPlace: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        break;
    }
    case Outside::Rename: {
        // As git and most editors write: a new file renamed over the old one.
        const QString temporary = path + u".new"_s;
        testsupport::writeFile(temporary, bytes);
        ASSERT_EQ(
            ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()),
            0);
        break;
    }
    case Outside::Delete:
        ASSERT_TRUE(QFile::remove(path));
        break;
    case Outside::Lock:
        ASSERT_TRUE(QFile::setPermissions(path, {}));
        break;
    }
}

class OutsideChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        QApplication::setQuitOnLastWindowClosed(false);
        form = std::make_unique<TMainForm>(dialogs, storage);
        form->show();
        // The window looks at its file when the application becomes active; that comes once,
        // and it must not fall in the middle of a test's writes.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, waitMs));
    }

    QString open(const QString& text) {
        const QString path = files.filePath(u"story.qsp"_s);
        testsupport::writeFile(path, text.toUtf8());
        dialogs->filesToOpen.push_back(path);
        action(u"acFileOpen"_s).trigger();
        EXPECT_EQ(form->fileName(), path);
        return path;
    }

    void edit() {
        code().placeCaret(0, 0);
        typeText(code(), u";"_s);
        ASSERT_TRUE(form->isModified());
    }

    // The watcher's notices of a write have come, and the quiet moment after them has passed.
    void waitForQuiet() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return quiet().isActive(); }, waitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !quiet().isActive(); }, waitMs));
    }

    QTimer& quiet() const { return *watch().findChild<QTimer*>(); }

    editor::CodeEditor& code() const { return *form->findChild<editor::CodeEditor*>(u"edCode"_s); }
    editor::DiskWatch& watch() const { return *form->findChild<editor::DiskWatch*>(); }
    QAction& action(const QString& name) const { return *form->findChild<QAction*>(name); }
    QWidget& bar() const { return *form->findChild<QWidget*>(u"pnlOutsideChange"_s); }
    QPushButton& button(const QString& name) const { return *form->findChild<QPushButton*>(name); }
    bool barShown() const { return bar().isVisible(); }

    QTemporaryDir files;
    IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    std::shared_ptr<FakeUserDialogs> dialogs = std::make_shared<FakeUserDialogs>();
    std::unique_ptr<TMainForm> form;
};

struct OutsideCase {
    const char* name;
    Outside how;
    bool edited;
    // What the editor holds afterwards: the other program's text, or ours.
    bool reloads;
    bool reloadOffered;
    // Whether Save asks before it writes over the file.
    bool saveAsks;
};

// The document follows the file while it holds nothing of the author's; otherwise the bar says
// what happened, and Save writes over another program's version only when told to.
TEST_F(OutsideChangeTest, EachOutsideChangeWithAndWithoutEdits) {
    const OutsideCase cases[] = {
        {"in place, unedited", Outside::InPlace, false, true, false, false},
        {"in place, edited", Outside::InPlace, true, false, true, true},
        {"renamed over, unedited", Outside::Rename, false, true, false, false},
        {"renamed over, edited", Outside::Rename, true, false, true, true},
        {"deleted, unedited", Outside::Delete, false, false, false, false},
        {"deleted, edited", Outside::Delete, true, false, false, false},
        {"locked, unedited", Outside::Lock, false, false, false, true},
        {"locked, edited", Outside::Lock, true, false, false, true},
    };
    for (const OutsideCase& outside : cases) {
        SCOPED_TRACE(outside.name);
        // Root reads a file whatever its permission bits say, so no lock bites it; the tests
        // run as root in the container and in CI.
        if (outside.how == Outside::Lock && ::geteuid() == 0)
            continue;
        dialogs->shown.clear();
        form->statusBar()->clearMessage();
        const QString path = open(ourVersion);
        if (outside.edited)
            edit();
        const QString ours = code().documentText();
        changeOutside(outside.how, path, theirVersion.toUtf8());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return barShown() || code().documentText() == theirVersion; }, waitMs));

        EXPECT_EQ(code().documentText(), outside.reloads ? theirVersion : ours);
        EXPECT_EQ(barShown(), !outside.reloads);
        EXPECT_EQ(button(u"btnOutsideReload"_s).isVisible(), outside.reloadOffered);
        EXPECT_EQ(form->statusBar()->currentMessage(),
                  outside.reloads ? reloadedMessage : QString());
        // A file that is gone leaves the text as the one copy: closing asks to save it.
        EXPECT_EQ(form->isModified(), outside.edited || outside.how == Outside::Delete);

        if (outside.saveAsks) {
            dialogs->answers.push_back(QMessageBox::No);
            action(u"acFileSave"_s).trigger();
            EXPECT_EQ(dialogs->shown.size(), 1u);
            EXPECT_EQ(form->isModified(), outside.edited);
            if (outside.how != Outside::Lock) {
                EXPECT_EQ(testsupport::fileBytes(path), theirVersion.toUtf8());
            }
            dialogs->answers.push_back(QMessageBox::Yes);
        }
        action(u"acFileSave"_s).trigger();
        EXPECT_TRUE(dialogs->answers.empty());
        // A lock forbids writing as it forbids reading: the save fails, says so and changes
        // nothing.
        const bool written = outside.how != Outside::Lock;
        EXPECT_EQ(dialogs->errors().size(), written ? 0u : 1u);
        EXPECT_EQ(form->isModified(), !written && outside.edited);
        EXPECT_EQ(barShown(), !written);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(testsupport::fileBytes(path),
                  (written ? code().documentText() : ourVersion).toUtf8());
    }
}

TEST_F(OutsideChangeTest, OurOwnSaveRaisesNothing) {
    open(ourVersion);
    edit();
    QSignalSpy told(&watch(), &editor::DiskWatch::changed);
    action(u"acFileSave"_s).trigger();
    waitForQuiet();
    EXPECT_EQ(told.count(), 0);
    EXPECT_FALSE(barShown());
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(dialogs->shown.empty());
}

// A branch switch may write a file several times in a row: the editor reads it once, at the end.
TEST_F(OutsideChangeTest, ABurstOfRewritesGivesOneReload) {
    const QString path = open(ourVersion);
    QSignalSpy told(&watch(), &editor::DiskWatch::changed);
    QString last;
    for (int rewrite = 1; rewrite <= 5; ++rewrite) {
        last = theirVersion + u";%1\n"_s.arg(rewrite);
        changeOutside(rewrite % 2 ? Outside::Rename : Outside::InPlace, path, last.toUtf8());
        // The watcher's notices of each write arrive before the next one.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return code().documentText() == last; }, waitMs));
    // The versions in between were never read.
    EXPECT_EQ(told.count(), 1);
    EXPECT_FALSE(quiet().isActive());
}

// A file touched, or rewritten with the same bytes, is no change: only the bytes tell.
TEST_F(OutsideChangeTest, ATouchWithoutChangeIsNoChange) {
    const QString path = open(ourVersion);
    edit();
    QSignalSpy told(&watch(), &editor::DiskWatch::changed);
    changeOutside(Outside::Rename, path, ourVersion.toUtf8());
    waitForQuiet();
    EXPECT_EQ(told.count(), 0);
    EXPECT_EQ(watch().difference(), editor::DiskChange::None);
    action(u"acFileSave"_s).trigger();
    EXPECT_TRUE(dialogs->shown.empty());
}

struct PlaceCase {
    const char* name;
    int linesAfter;
    int caretLineAfter;
};

TEST_F(OutsideChangeTest, AReloadKeepsTheCaretLineAsFarAsTheTextAllows) {
    const PlaceCase cases[] = {
        {"line still there", 120, 60},
        {"text now shorter", 20, 20},
    };
    const auto source = [](int lines, const QString& mark) {
        QString text = u"#Начало\n"_s;
        for (int line = 1; line < lines; ++line)
            text += u"*pl '%1 %2'\n"_s.arg(mark).arg(line);
        return text;
    };
    for (const PlaceCase& place : cases) {
        SCOPED_TRACE(place.name);
        const QString path = open(source(100, u"было"_s));
        code().placeCaret(60, 4);
        code().setFirstVisibleLine(50);
        const QString after = source(place.linesAfter, u"стало"_s);
        changeOutside(Outside::Rename, path, after.toUtf8());
        ASSERT_TRUE(QTest::qWaitFor([&] { return code().documentText() == after; }, waitMs));
        EXPECT_EQ(code().caretPosition().line, place.caretLineAfter);
        if (place.linesAfter > 60) {
            EXPECT_EQ(code().firstVisibleLine(), 50);
        }
    }
}

// The bar: Reload asks first, No by default, and drops the edits only on Yes; Save my version
// writes at once; the buttons take Tab and access keys, and Esc closes the message.
TEST_F(OutsideChangeTest, TheBarsButtonsAndKeys) {
    const QString path = open(ourVersion);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    edit();
    const QString ours = code().documentText();
    changeOutside(Outside::InPlace, path, theirVersion.toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barShown(); }, waitMs));

    dialogs->answers.push_back(QMessageBox::No);
    button(u"btnOutsideReload"_s).click();
    EXPECT_EQ(code().documentText(), ours);
    EXPECT_TRUE(barShown());

    // Alt+Н is the reload's access key; a button shows its press a moment before it acts.
    dialogs->answers.push_back(QMessageBox::Yes);
    QTest::sendKeyEvent(QTest::Click, &code(), Qt::Key(u'Н'), u"н"_s, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return code().documentText() == theirVersion; }, waitMs));
    EXPECT_FALSE(barShown());
    EXPECT_FALSE(form->isModified());
    EXPECT_EQ(dialogs->shown.size(), 2u);

    edit();
    changeOutside(Outside::Rename, path, ourVersion.toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barShown(); }, waitMs));
    button(u"btnOutsideSaveMine"_s).click();
    EXPECT_EQ(testsupport::fileBytes(path), code().documentText().toUtf8());
    EXPECT_FALSE(barShown());
    EXPECT_FALSE(form->isModified());

    edit();
    changeOutside(Outside::InPlace, path, theirVersion.toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return barShown(); }, waitMs));
    button(u"btnOutsideReload"_s).setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &button(u"btnOutsideSaveMine"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &button(u"btnOutsideClose"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(barShown());
    EXPECT_EQ(QApplication::focusWidget(), &code());
    // Closing the message is no choice: Save still asks.
    dialogs->answers.push_back(QMessageBox::No);
    action(u"acFileSave"_s).trigger();
    EXPECT_EQ(testsupport::fileBytes(path), theirVersion.toUtf8());
    EXPECT_TRUE(dialogs->answers.empty());
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInput.h"
#include "FakeUserDialogs.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvMain.h"
#include "editor/lvRecovery.h"
#include "platform/base/Cp1251Codec.h"
#include "platform/base/UserFolders.h"
#include "support/ScopedVariable.h"
#include "support/TestFiles.h"
#include "xi/XIStorage.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace editor_input;

namespace {

using editor::LeftRecovery;
using editor::RecoveryAnswer;
using editor::RecoverySnapshot;
using editor::RecoveryStore;
using platform::LineBreakStyle;
using platform::SourceEncoding;

// Returns only the permission bits (07777), dropping the file type bits. A failed stat is reported
// with the path and gives 0.
mode_t permissions(const QString& path) {
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Only the recovery files, so lock files in the folder are not counted.
QStringList recoveryFiles(const QString& folder) {
    return QDir(folder).entryList({u"*.recovery"_s}, QDir::Files);
}

// What the warnings logged while it lives said.
class WarningLog {
public:
    // Catches messages while it lives and restores the previous handler when it goes, clearing
    // what it caught. Messages of other types are dropped, not handed on.
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::take); }
    ~WarningLog() {
        qInstallMessageHandler(previous_);
        taken().clear();
    }
    // A function-local static, because the handler is a plain function with no object to hold the
    // list.
    static QStringList& taken() {
        static QStringList messages;
        return messages;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg)
            taken().append(message);
    }
    QtMessageHandler previous_ = nullptr;
};

// ---- The store ----------------------------------------------------------------------------

class RecoveryStoreTest : public ::testing::Test {
protected:
    QString folder() const { return home.filePath(u"state/recovery"_s); }

    QTemporaryDir home;
    // The snapshot uses a Cyrillic path, a format other than the default, a time with
    // milliseconds, and bytes that include non-ASCII and an embedded NUL. The "_ba" literal keeps
    // the NUL and everything after it, so the text round trip must not stop at a zero byte.
    const RecoverySnapshot snapshot{u"/games/пещера.qsp"_s,
                                    {SourceEncoding::Utf16LeWithBom, LineBreakStyle::Cr},
                                    QDateTime(QDate(2026, 12, 17), QTime(17, 5, 1, 250), Qt::UTC),
                                    "#\xd0\x9f\n\0pl 1\n-"_ba};
};

TEST_F(RecoveryStoreTest, KeepsItsOwnFileOwnerOnlyAndNeverOffersALivingOwnersFile) {
    // With the umask at 0, the 0700 and 0600 checks see the modes the store sets itself, not modes
    // a umask pared down. The guard puts the old umask back.
    const mode_t savedUmask = ::umask(0);
    const auto restoreUmask = qScopeGuard([savedUmask] { ::umask(savedUmask); });
    // Held in a unique_ptr so it can be destroyed midway, standing for an editor that is gone.
    auto owner = std::make_unique<RecoveryStore>(folder());
    RecoveryStore other(folder());
    // Making a store creates nothing. The folder appears only with the first write.
    EXPECT_FALSE(QFile::exists(folder())) << "nothing is made before there is something to keep";

    // Two writes leave one file, because each write replaces the store's own file.
    owner->write({.fileName = u"old"_s, .format = {}, .time = snapshot.time, .utf8 = "old text"});
    owner->write(snapshot);
    EXPECT_EQ(permissions(folder()), mode_t(0700));
    EXPECT_EQ(permissions(owner->filePath()), mode_t(0600));
    EXPECT_EQ(recoveryFiles(folder()).size(), 1) << "a write replaces the window's file";
    EXPECT_TRUE(owner->claimLeft().empty()) << "its own";
    EXPECT_TRUE(other.claimLeft().empty()) << "a living owner's";

    // Once the owner is destroyed, its file is left, and the other store's claim returns it with
    // every field intact.
    owner.reset();
    std::vector<LeftRecovery> left = other.claimLeft();
    ASSERT_EQ(left.size(), 1u) << "left once its owner is gone";
    EXPECT_EQ(left[0].fileName, snapshot.fileName);
    EXPECT_EQ(left[0].format, snapshot.format);
    EXPECT_EQ(left[0].time, snapshot.time);
    EXPECT_EQ(RecoveryStore::readText(left[0]), snapshot.utf8);
    // A third store finds nothing, because the first claim took the file.
    EXPECT_TRUE(RecoveryStore(folder()).claimLeft().empty()) << "claimed by the first to list it";

    RecoveryStore::discard(left[0]);
    left.clear();
    // The folder must be fully empty after the discard, lock files included.
    EXPECT_TRUE(QDir(folder()).isEmpty()) << QDir(folder()).entryList().join(u' ').toStdString();
}

TEST_F(RecoveryStoreTest, RemovesItsFileAndLeavesNoLockBehind) {
    {
        RecoveryStore store(folder());
        store.write(snapshot);
        store.remove();
        EXPECT_FALSE(QFile::exists(store.filePath()));
        // A second remove with no file present must do nothing harmful.
        store.remove();
    }
    EXPECT_TRUE(QDir(folder()).isEmpty()) << QDir(folder()).entryList().join(u' ').toStdString();
    // An owner that died before its first write left its lock alone.
    testsupport::writeFile(folder() + u"/gone.lock"_s, {});
    RecoveryStore living(folder());
    living.write(snapshot);
    EXPECT_TRUE(living.claimLeft().empty());
    // Exactly two files are expected: the living store's recovery file and its lock.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2)
        << "the living store's file and lock";
}

TEST_F(RecoveryStoreTest, SkipsADamagedFileWithALogLine) {
    // Cases in order: empty, header only, unfinished JSON, not JSON, an unknown encoding name, a
    // file name that is a number, and an unreadable time. Each must be skipped with exactly one
    // warning naming the file.
    const QByteArray damaged[] = {
        "",
        "Lorvane recovery 1\n",
        "Lorvane recovery 1\n{\"file\": \"a\", \"encoding\": \"utf-8\"\n",
        "Lorvane recovery 1\nnot json\ntext",
        "Lorvane recovery 1\n{\"file\":\"a\",\"encoding\":\"koi8-r\",\"breaks\":\"lf\","
        "\"time\":\"2026-12-17T17:05:01.250Z\"}\ntext",
        "Lorvane recovery 1\n{\"file\":1,\"encoding\":\"utf-8\",\"breaks\":\"lf\","
        "\"time\":\"2026-12-17T17:05:01.250Z\"}\ntext",
        "Lorvane recovery 1\n{\"file\":\"a\",\"encoding\":\"utf-8\",\"breaks\":\"lf\","
        "\"time\":\"yesterday\"}\ntext",
    };
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        // A fresh folder each round, so the one damaged file is all there is to claim.
        QDir(folder()).removeRecursively();
        testsupport::writeFile(folder() + u"/x.recovery"_s, content);
        // Made per round; its destructor clears the caught warnings before the next round.
        const WarningLog log;
        EXPECT_TRUE(RecoveryStore(folder()).claimLeft().empty());
        ASSERT_EQ(WarningLog::taken().size(), 1);
        EXPECT_TRUE(WarningLog::taken()[0].contains(u"x.recovery"_s));
    }
}

TEST_F(RecoveryStoreTest, KeeperWritesTheLastWish) {
    auto store = std::make_unique<RecoveryStore>(folder());
    const QString path = store->filePath();
    editor::RecoveryKeeper keeper(std::move(store));
    // A drop with nothing kept creates no folder.
    keeper.drop();
    keeper.wait();
    EXPECT_FALSE(QFile::exists(folder())) << "nothing kept, nothing to remove";
    // Three quick keeps: after wait(), the file must hold the last one.
    for (const char* text : {"first", "second", "third"}) {
        RecoverySnapshot next = snapshot;
        next.utf8 = text;
        keeper.keep(next);
    }
    keeper.wait();
    EXPECT_TRUE(testsupport::fileBytes(path).endsWith("\nthird"));
    // A keep then a drop: the removal must not run before the write it follows.
    keeper.keep(snapshot);
    keeper.drop();
    keeper.wait();
    EXPECT_FALSE(QFile::exists(path)) << "a removal after a write waits for it";
}

// ---- The window ---------------------------------------------------------------------------

const QByteArray caveSource = "#\xcf\xe5\xf9\xe5\xf0\xe0\r\npl 1\r\n-"; // "#Пещера" in cp1251
const QString typed = u" + 2"_s;
// The editor text after typing, with LF line breaks where the file has CRLF.
const QString caveAfterTyping = u"#Пещера\npl 1 + 2\n-"_s;

class RecoveryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before the body runs.
        ASSERT_TRUE(home.isValid());
        // A child run shares the parent's folders.
        if (!isChild()) {
            // Points the state and config folders into the temporary home. The child process
            // inherits these variables and so uses the parent's folders, which is why it sets none
            // of its own.
            stateHomeVariable.emplace("XDG_STATE_HOME",
                                      QFile::encodeName(home.filePath(u"state"_s)));
            configHomeVariable.emplace("XDG_CONFIG_HOME",
                                       QFile::encodeName(home.filePath(u"config"_s)));
        }
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void TearDown() override {
        // Windows are destroyed before the variables are restored, so none of them sees the real
        // folders.
        forms.clear();
        configHomeVariable.reset();
        stateHomeVariable.reset();
    }

    // The same variable carries the path of the cave for the child.
    static bool isChild() { return qEnvironmentVariableIsSet("LORVANE_RECOVERY_CHILD"); }
    // Follows XDG_STATE_HOME as set in SetUp.
    static QString folder() { return platform::userStateFolder() + u"/recovery"_s; }

    // A window of its own answering from dialogs; its recovery pause shortened.
    TMainForm& start(const std::shared_ptr<FakeUserDialogs>& dialogs, const QString& file = {}) {
        auto& form = *forms.emplace_back(
            std::make_unique<TMainForm>(dialogs, TxiMemoryStorage::CreateStorage()));
        // 50 ms instead of the normal pause before a recovery write.
        form.findChild<QTimer*>(u"RecoveryTimer"_s)->setInterval(50);
        form.SetStartFile(file);
        form.show();
        if (!file.isEmpty()) {
            // Waits until the start file is loaded, so typing goes into it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.fileName() == file; }));
        }
        // Lets startup events run before the test continues, such as the offer of left files.
        QCoreApplication::processEvents();
        return form;
    }

    static editor::CodeEditor& code(TMainForm& form) {
        return *form.findChild<editor::CodeEditor*>(u"edCode"_s);
    }

    // Types at the end of the cave's second line and waits for the recovery file.
    static void typeIntoCave(TMainForm& form) {
        code(form).placeCaret(1, 4);
        typeText(code(form), typed);
        ASSERT_TRUE(QTest::qWaitFor([] { return !recoveryFiles(folder()).isEmpty(); }, 10000));
    }

    QString writeCave() const {
        const QString path = home.filePath(u"cave.qsp"_s);
        testsupport::writeFile(path, caveSource);
        return path;
    }

    QTemporaryDir home;
    std::optional<testsupport::ScopedVariable> stateHomeVariable;
    std::optional<testsupport::ScopedVariable> configHomeVariable;
    std::vector<std::unique_ptr<TMainForm>> forms;
};

// why names the case in the trace, end finishes the window, and fileStays says whether a recovery
// file should remain once the window is destroyed.
struct Ending {
    const char* why;
    std::function<void(TMainForm&, FakeUserDialogs&)> end;
    bool fileStays;
};

TEST_F(RecoveryWindowTest, KeepsEditsAfterThePauseUntilSavedOrGivenUp) {
    const Ending endings[] = {
        {"saved", [](TMainForm& form, FakeUserDialogs&) { EXPECT_TRUE(form.SaveDocument()); },
         false},
        {"closed without saving",
         [](TMainForm& form, FakeUserDialogs& dialogs) {
             // No answers the question about saving the changes.
             dialogs.answers.push_back(QMessageBox::No);
             EXPECT_TRUE(form.close());
         },
         false},
        {"the session ends",
         [](TMainForm& form, FakeUserDialogs&) {
             code(form).placeCaret(0, 0);
             typeText(code(form), u"!"_s);
             // The program then ends without closing its window.
             form.SessionEnding();
         },
         true},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.why);
        auto dialogs = std::make_shared<FakeUserDialogs>();
        TMainForm& form = start(dialogs, writeCave());
        EXPECT_TRUE(recoveryFiles(folder()).isEmpty()) << "an unmodified document keeps none";
        typeIntoCave(form);
        const QString kept = folder() + u'/' + recoveryFiles(folder()).constFirst();
        EXPECT_TRUE(testsupport::fileBytes(kept).endsWith(caveAfterTyping.toUtf8()));
        ending.end(form, *dialogs);
        // Destroys the window, which finishes each ending.
        forms.clear();
        EXPECT_EQ(recoveryFiles(folder()).size(), ending.fileStays ? 1 : 0);
        if (ending.fileStays) {
            EXPECT_TRUE(testsupport::fileBytes(kept).endsWith((u"!"_s + caveAfterTyping).toUtf8()))
                << "written at once, the last edit in it";
        }
        // Clears the folder so the next ending starts with no recovery files.
        QDir(folder()).removeRecursively();
    }
}

// A second editor running beside the first leaves its files alone; once the first is gone they
// are offered, kept for later, and deleted after the question.
TEST_F(RecoveryWindowTest, OffersOnlyTheFilesOfEditorsThatAreGone) {
    const QString cave = writeCave();
    auto first = std::make_shared<FakeUserDialogs>();
    typeIntoCave(start(first, cave));
    auto second = std::make_shared<FakeUserDialogs>();
    // While the first window lives, its file is not offered.
    start(second);
    EXPECT_TRUE(second->recoveryOffers.empty());

    // Destroying the windows without closing them leaves the first window's file behind.
    forms.clear();
    auto later = std::make_shared<FakeUserDialogs>();
    later->recoveryAnswers.push_back({RecoveryAnswer::Later});
    start(later);
    // Later leaves the file in place, so it is still there after this window goes.
    EXPECT_EQ(later->recoveryOffers, (std::vector<std::vector<QString>>{{cave}}));
    forms.clear();
    EXPECT_EQ(recoveryFiles(folder()).size(), 1);

    auto deleting = std::make_shared<FakeUserDialogs>();
    // Both offers are answered Delete. The first confirmation gets No, so the file is offered
    // again, and the second gets Yes.
    deleting->recoveryAnswers = {{RecoveryAnswer::Delete, 0}, {RecoveryAnswer::Delete, 0}};
    deleting->answers = {QMessageBox::No, QMessageBox::Yes};
    TMainForm& form = start(deleting);
    EXPECT_EQ(deleting->recoveryOffers.size(), 2u) << "offered again after a declined question";
    EXPECT_TRUE(recoveryFiles(folder()).isEmpty());
    EXPECT_FALSE(form.isModified());
    EXPECT_TRUE(form.fileName().isEmpty()) << "a new document";
}

// The child half of the crash below: run alone, it is skipped.
TEST_F(RecoveryWindowTest, ChildTypesIntoTheCaveAndWaitsToBeKilled) {
    // Runs only as the child that the crash test starts.
    if (!isChild())
        GTEST_SKIP() << "the crash test's child";
    auto dialogs = std::make_shared<FakeUserDialogs>();
    typeIntoCave(start(dialogs, qEnvironmentVariable("LORVANE_RECOVERY_CHILD")));
    QFile out;
    ASSERT_TRUE(out.open(stdout, QIODevice::WriteOnly));
    // Tells the parent, after the recovery file exists, that it may kill the child. The flush
    // makes sure the line gets through.
    out.write("kept\n");
    out.flush();
    // Keeps the window alive and processing events until the kill, so the recovery file still has
    // a living owner when the parent looks.
    for (;;) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

TEST_F(RecoveryWindowTest, RestoresWhatWasTypedBeforeAKill) {
    const QString cave = writeCave();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LORVANE_RECOVERY_CHILD"_s, cave);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test binary, filtered to the child test, with stderr passed through.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=RecoveryWindowTest.ChildTypesIntoTheCaveAndWaitsToBeKilled"_s});
    // What the child says may come in pieces.
    QByteArray said;
    // Output is gathered across reads until the whole line has come, within 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return said.append(child.readAllStandardOutput()).contains("kept\n"); }, 60000));
    EXPECT_TRUE(RecoveryStore(folder()).claimLeft().empty()) << "another living editor's file";
    // A kill gives the child no chance to clean up, so its file is left as after a crash.
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto dialogs = std::make_shared<FakeUserDialogs>();
    // Restores the first offered file.
    dialogs->recoveryAnswers.push_back({RecoveryAnswer::Restore, 0});
    TMainForm& form = start(dialogs);
    EXPECT_EQ(dialogs->recoveryOffers, (std::vector<std::vector<QString>>{{cave}}));
    EXPECT_EQ(code(form).documentText(), caveAfterTyping);
    EXPECT_EQ(form.fileName(), cave);
    EXPECT_TRUE(form.isModified());
    EXPECT_EQ(testsupport::fileBytes(cave), caveSource) << "the file itself is untouched";
    // After the restore, the one recovery file belongs to this window.
    EXPECT_EQ(recoveryFiles(folder()).size(), 1) << "the window's own now";

    // Another program's change after the restore is not written over without a question.
    testsupport::writeFile(cave, caveSource + "\r\n");
    // No to overwriting the file that changed on disk, so the save fails and the file keeps its
    // change.
    dialogs->answers.push_back(QMessageBox::No);
    EXPECT_FALSE(form.SaveDocument());
    EXPECT_EQ(testsupport::fileBytes(cave), caveSource + "\r\n");

    // Written back in the file's own encoding and breaks.
    dialogs->answers.push_back(QMessageBox::Yes);
    EXPECT_TRUE(form.SaveDocument());
    // chopped(3) drops the final "\r\n-" from "pl 1\r\n-". Then " + 2" in cp1251 and "\r\n-"
    // follow. The external extra "\r\n" is written over.
    EXPECT_EQ(testsupport::fileBytes(cave),
              caveSource.chopped(3) + platform::cp1251::encode(typed) + "\r\n-");
    // Saving removes the window's recovery file.
    EXPECT_TRUE(QTest::qWaitFor([] { return recoveryFiles(folder()).isEmpty(); }));
}

} // namespace

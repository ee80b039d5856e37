// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvUserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs handle on the modal box or dialog as soon as it shows, the way a user would answer it.
template <typename Box> void whenShown(std::function<void(Box&)> handle) {
    // The zero-delay timer fires only once an event loop runs, which is the modal dialog's own
    // loop, so whenShown must be called before the call that opens the dialog; by then the dialog
    // is the active modal widget.
    QTimer::singleShot(0, [handle] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no modal box is shown";
        handle(*box);
    });
}

// window is declared before dialogs, so it is built first and destroyed last, and dialogs never
// outlives its parent; folder is a temporary directory removed when the test ends.
class QtUserDialogsTest : public ::testing::Test {
protected:
    // Where a file dialog started: its folder and the files it offered.
    struct DialogStart {
        QString folder;
        QStringList files;
    };

    // Runs a file dialog that the user cancels, and tells where it started.
    static DialogStart startOfCancelled(const std::function<std::optional<QString>()>& choose) {
        DialogStart start;
        whenShown<QFileDialog>([&](QFileDialog& dialog) {
            start = {dialog.directory().absolutePath(), dialog.selectedFiles()};
            dialog.reject();
        });
        EXPECT_FALSE(choose());
        return start;
    }

    QWidget window;
    editor::QtUserDialogs dialogs{&window};
    QTemporaryDir folder;
};

TEST_F(QtUserDialogsTest, AMessageBoxReturnsTheChosenButton) {
    whenShown<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.text(), u"Сохранить?"_s);
        box.button(QMessageBox::No)->click();
    });
    // Clicking No must come back as No, not as the Yes or Cancel also offered.
    EXPECT_EQ(dialogs.showMessage(QMessageBox::Warning, u"Сохранить?"_s,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
              QMessageBox::No);
}

TEST_F(QtUserDialogsTest, ClosingAQuestionWithoutAChoiceCancels) {
    whenShown<QMessageBox>([](QMessageBox& box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape, with no button clicked, has to map to Cancel when Cancel is among the buttons.
        QApplication::sendEvent(&box, &escape);
    });
    EXPECT_EQ(dialogs.showMessage(QMessageBox::Warning, u"?"_s,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
              QMessageBox::Cancel);
}

// Both file dialogs are expected to offer these filters in this order.
const QStringList sourceFilters{u"Исходники QSP (*.qsp *.qsps *.txt)"_s, u"Все файлы (*)"_s};

// The name is typed with no extension while the all-files filter is chosen, and .qsp must still be
// appended; the second run must start on that file and on that filter.
TEST_F(QtUserDialogsTest, TheSaveDialogAddsTheExtensionAndOffersTheLastNameAgain) {
    ASSERT_TRUE(folder.isValid());
    const QString typed = folder.filePath(u"story"_s);
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.nameFilters(), sourceFilters);
        dialog.selectNameFilter(u"Все файлы (*)"_s);
        dialog.selectFile(typed);
        static_cast<QDialog&>(dialog).accept(); // QFileDialog hides accept(); its checks still run
    });
    const std::optional<QString> chosen = dialogs.chooseFileToSave({});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, typed + u".qsp"_s);

    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.selectedFiles(), QStringList{*chosen});
        EXPECT_EQ(dialog.selectedNameFilter(), u"Все файлы (*)"_s);
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.chooseFileToSave({}));
}

TEST_F(QtUserDialogsTest, TheSaveDialogKeepsATypedExtension) {
    ASSERT_TRUE(folder.isValid());
    for (const QString& name :
         {u"story.qsps"_s, u"story.txt"_s, u"story.qsp"_s, u"story.v2.qsps"_s}) {
        SCOPED_TRACE(name.toStdString());
        whenShown<QFileDialog>([&](QFileDialog& dialog) {
            dialog.selectFile(folder.filePath(name));
            static_cast<QDialog&>(dialog).accept();
        });
        EXPECT_EQ(dialogs.chooseFileToSave({}), folder.filePath(name));
    }
}

TEST_F(QtUserDialogsTest, TheSaveDialogStartsOnTheDocumentsOwnPath) {
    ASSERT_TRUE(folder.isValid());
    // Only the games folder is created; cave.qsp does not need to exist for the save dialog to
    // start on it.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"games"_s));
    const QString document = folder.filePath(u"games/cave.qsp"_s);
    const DialogStart start = startOfCancelled([&] { return dialogs.chooseFileToSave(document); });
    EXPECT_EQ(start.folder, folder.filePath(u"games"_s));
    EXPECT_EQ(start.files, QStringList{document});
}

// The first Open starts beside the open document, not in the home folder; from then on the dialog
// offers the file chosen in it the last time.
TEST_F(QtUserDialogsTest, TheFirstOpenStartsInTheDocumentsFolderThenOnTheLastChoice) {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"games/old"_s));
    const QString document = folder.filePath(u"games/cave.qsp"_s);
    const QString chosen = folder.filePath(u"games/old/forest.qsp"_s);
    // The file is created because the open dialog accepts only a file that exists.
    ASSERT_TRUE(QFile(chosen).open(QIODevice::WriteOnly));
    QString shownFolder;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        shownFolder = dialog.directory().absolutePath();
        dialog.selectFile(chosen);
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(dialogs.chooseFileToOpen(document), chosen);
    EXPECT_EQ(shownFolder, folder.filePath(u"games"_s));

    // The same document is passed again, yet the dialog has to start on the earlier choice in
    // games/old.
    const DialogStart start = startOfCancelled([&] { return dialogs.chooseFileToOpen(document); });
    EXPECT_EQ(start.folder, folder.filePath(u"games/old"_s));
    EXPECT_EQ(start.files, QStringList{chosen});
}

TEST_F(QtUserDialogsTest, WithoutADocumentTheFirstOpenStartsAtHome) {
    // With no document and nothing chosen yet in this fixture, the open dialog starts in the home
    // folder.
    EXPECT_EQ(startOfCancelled([&] { return dialogs.chooseFileToOpen({}); }).folder,
              QDir::homePath());
}

// A dialog kept after use kept its file-name completion popup, which took the next key typed
// in the window: no dialog outlives its use.
TEST_F(QtUserDialogsTest, NoFileDialogOutlivesItsUse) {
    // Any file dialog left behind with window as parent would show up among its children.
    EXPECT_TRUE(window.findChildren<QFileDialog*>().isEmpty());
    whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    dialogs.chooseFileToOpen({});
    whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    dialogs.chooseFileToSave({});
    EXPECT_TRUE(window.findChildren<QFileDialog*>().isEmpty());
}

TEST_F(QtUserDialogsTest, TheOpenDialogWantsAnExistingFile) {
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.defaultSuffix(), u"qsp"_s);
        EXPECT_EQ(dialog.nameFilters(), sourceFilters);
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.chooseFileToOpen({}));
}

// The current line is 12 and the range is 1–250; the label text gives that range, the spin value
// starts on the current line, and a cancel gives no number.
TEST_F(QtUserDialogsTest, TheLineQuestionOffersTheCurrentLineWithinTheLineCount) {
    whenShown<QInputDialog>([](QInputDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Перейти к строке"_s);
        QFont titleFont = dialog.font();
        titleFont.setBold(true);
        // Three title-bar buttons on either side of a centred title.
        const int titleBarButtons =
            6 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
        EXPECT_GE(dialog.width(),
                  QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + titleBarButtons)
            << "the title shows whole";
        EXPECT_EQ(dialog.labelText(), u"Номер строки (1–250):"_s);
        EXPECT_EQ(dialog.intValue(), 12);
        EXPECT_EQ(dialog.intMinimum(), 1);
        EXPECT_EQ(dialog.intMaximum(), 250);
        dialog.setIntValue(40);
        dialog.accept();
    });
    EXPECT_EQ(dialogs.askLineNumber(12, 250), 40);
    whenShown<QInputDialog>([](QInputDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(dialogs.askLineNumber(1, 3), std::nullopt);
}

} // namespace

namespace {

// The button text to click, the row to select before clicking, and the answer askRecovery must
// return.
struct RecoveryChoice {
    QString button;
    int row;
    editor::RecoveryAnswer expected;
};

TEST_F(QtUserDialogsTest, TheRecoveryOfferListsEachDocumentAndTellsWhatWasChosen) {
    // The second offer is 60 seconds newer, so it is the one preselected; an offer with no file
    // name is listed as a new document.
    const QDateTime time(QDate(2026, 12, 17), QTime(9, 5, 7), Qt::LocalTime);
    const std::vector<editor::LeftRecovery> offers{
        {.path = {}, .fileName = u"/games/cave.qsp"_s, .format = {}, .time = time, .claim = {}},
        {.path = {}, .fileName = {}, .format = {}, .time = time.addSecs(60), .claim = {}},
    };
    const RecoveryChoice choices[] = {
        {u"Восстановить"_s, 0, {editor::RecoveryAnswer::Restore, 0}},
        {u"Удалить"_s, 1, {editor::RecoveryAnswer::Delete, 1}},
        {u"Позже"_s, 0, {editor::RecoveryAnswer::Later, 0}},
    };
    for (const RecoveryChoice& choice : choices) {
        SCOPED_TRACE(choice.button.toStdString());
        whenShown<QDialog>([&](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>(u"lbRecoveries"_s);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 2);
            // Each entry is the file name or "новый документ", a dash, then the local time as
            // day.month.year and hours:minutes:seconds.
            EXPECT_EQ(list->item(0)->text(), u"/games/cave.qsp — 17.12.2026 09:05:07"_s);
            EXPECT_EQ(list->item(1)->text(), u"новый документ — 17.12.2026 09:06:07"_s);
            EXPECT_EQ(list->currentRow(), 1) << "the newest chosen";
            // The answer's index follows the row selected when the button is pressed, not the
            // preselected row.
            list->setCurrentRow(choice.row);
            // Only the button whose text matches is clicked, because the three button texts
            // differ.
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->text() == choice.button)
                    button->click();
            }
        });
        const editor::RecoveryAnswer answer = dialogs.askRecovery(offers);
        EXPECT_EQ(answer.action, choice.expected.action);
        EXPECT_EQ(answer.index, choice.expected.index);
    }
}

} // namespace

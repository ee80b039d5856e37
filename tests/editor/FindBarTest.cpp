// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInput.h"
#include "FakeUserDialogs.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvFindBar.h"
#include "editor/lvMain.h"
#include "support/TestFiles.h"
#include "xi/XIStorage.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace editor_input;
using Sci = QsciScintillaBase;

namespace {

// The bar's messages, compared exactly with bar().message().
const QString wrappedForward = u"Поиск продолжен с начала"_s;
const QString wrappedBackward = u"Поиск продолжен с конца"_s;
const QString notFound = u"Не найдено"_s;

// The real main window, offscreen, on a file of ours, with the find bar's parts at hand.
class FindBarTest : public ::testing::Test {
protected:
    // Showing and activating the window, then running pending events, lets the hasFocus checks in
    // the tests see a focused window.
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        form = std::make_unique<TMainForm>(dialogs, TxiMemoryStorage::CreateStorage());
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }

    // Each call overwrites the same game.qsp, queues its path as the open-file dialog's answer and
    // opens it through the menu action.
    void open(const QString& text) {
        const QString path = files.filePath(u"game.qsp"_s);
        testsupport::writeFile(path, text.toUtf8());
        dialogs->filesToOpen.push_back(path);
        action(u"acFileOpen"_s).trigger();
    }

    // Finds the child by object name anywhere under the form and names a missing part in the
    // failure.
    template <typename T = QWidget> T& part(const QString& name) const {
        T* found = form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return *found;
    }
    editor::CodeEditor& code() const { return part<editor::CodeEditor>(u"edCode"_s); }
    editor::FindBar& bar() const { return part<editor::FindBar>(u"pnlFind"_s); }
    QLineEdit& findField() const { return part<QLineEdit>(u"edFindText"_s); }
    QLineEdit& replaceField() const { return part<QLineEdit>(u"edReplaceText"_s); }
    QAction& action(const QString& name) const { return part<QAction>(name); }

    // The selection as line, column of its start and its text.
    std::tuple<int, int, QString> selection() const {
        // The end line and column are read only because getSelection fills all four.
        int line = 0;
        int column = 0;
        int endLine = 0;
        int endColumn = 0;
        code().getSelection(&line, &column, &endLine, &endColumn);
        return {line, column, code().selectedText()};
    }

    QStringList listedNames() const {
        // Row order of column 0, which is how the tests compare the listed location names.
        const QAbstractItemModel& model = *part<QListView>(u"lbLocations"_s).model();
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 0).data().toString();
        return names;
    }

    // Members are destroyed in reverse order, so the form goes before the dialogs it shares and
    // before the temporary folder is removed.
    QTemporaryDir files;
    std::shared_ptr<FakeUserDialogs> dialogs = std::make_shared<FakeUserDialogs>();
    std::unique_ptr<TMainForm> form;
};

TEST_F(FindBarTest, CtrlFTakesAOneLineSelectionAndEscapeGivesTheEditorBack) {
    open(u"#Лес\ngt 'Поле'\n-"_s);
    EXPECT_FALSE(bar().isVisible());
    code().setSelection(1, 4, 1, 8);
    action(u"acSearchFind"_s).trigger();
    EXPECT_TRUE(bar().isVisible());
    EXPECT_FALSE(replaceField().isVisible());
    EXPECT_EQ(findField().text(), u"Поле"_s);
    EXPECT_TRUE(findField().hasFocus());

    pressKey(findField(), Qt::Key_Escape);
    EXPECT_FALSE(bar().isVisible());
    EXPECT_TRUE(code().hasFocus());

    code().setSelection(0, 1, 1, 2);
    action(u"acSearchReplace"_s).trigger();
    EXPECT_EQ(findField().text(), u"Поле"_s) << "a selection over lines is not a search";
    EXPECT_TRUE(replaceField().isVisible());
    EXPECT_TRUE(findField().hasFocus());
}

// Lines are 0 "gt 'a'", 1 "pl", 2 "GT 'b'". Matching ignores case, so both "gt" and "GT" are
// found.
TEST_F(FindBarTest, EnterAndF3FindOnShiftFindsBackAndTheBarSaysWhenItWraps) {
    open(u"gt 'a'\npl\nGT 'b'"_s);
    action(u"acSearchFind"_s).trigger();
    findField().setText(u"gt"_s);
    const auto enter = [&] { pressKey(findField(), Qt::Key_Return); };
    const auto shiftEnter = [&] { pressKey(findField(), Qt::Key_Return, Qt::ShiftModifier); };
    const auto f3 = [&] { action(u"acSearchNext"_s).trigger(); };
    const auto shiftF3 = [&] { action(u"acSearchPrevious"_s).trigger(); };
    const struct {
        const char* step;
        std::function<void()> press;
        int line;
        QString text;
        QString message;
    } steps[] = {
        {"Enter: the first after the caret", enter, 2, u"GT"_s, {}},
        {"F3 past the end wraps", f3, 0, u"gt"_s, wrappedForward},
        {"Enter again", enter, 2, u"GT"_s, {}},
        {"Shift+Enter goes back", shiftEnter, 0, u"gt"_s, {}},
        {"Shift+F3 before the first wraps", shiftF3, 2, u"GT"_s, wrappedBackward},
    };
    code().placeCaret(1, 0);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.press();
        // Each match is selected whole from column 0, so line and text identify which one was
        // found.
        EXPECT_EQ(selection(), std::tuple(step.line, 0, step.text));
        // A step that does not wrap must show no message, so the wrap message is expected to be
        // cleared by the next search.
        EXPECT_EQ(bar().message(), step.message);
    }
    EXPECT_TRUE(findField().hasFocus());
}

TEST_F(FindBarTest, WhatIsNotFoundOrCannotBeSearchedIsSaidInTheBar) {
    open(u"gt 'a'"_s);
    action(u"acSearchFind"_s).trigger();
    code().placeCaret(0, 1);
    findField().setText(u"GT"_s);
    // With match case on, "GT" does not match "gt": nothing is found and the caret stays at 0, 1.
    part<QCheckBox>(u"cbMatchCase"_s).setChecked(true);
    pressKey(findField(), Qt::Key_Return);
    EXPECT_EQ(bar().message(), notFound);
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{0, 1}));

    // The unclosed parenthesis makes the expression invalid once regular expressions are on.
    findField().setText(u"gt ("_s);
    part<QCheckBox>(u"cbRegExp"_s).setChecked(true);
    pressKey(findField(), Qt::Key_Return);
    EXPECT_TRUE(bar().message().startsWith(u"Ошибка в выражении: "_s))
        << bar().message().toStdString();
    EXPECT_TRUE(dialogs->shown.empty()) << "never a message box";
}

TEST_F(FindBarTest, ReplaceAllIsOneEditThatTheStarTheListAndTheColoursFollow) {
    open(u"#Лес\nfoo 'Поле'\nact 'x'\n-\n#Поле\nfoo 'Лес'\n-"_s);
    ASSERT_EQ(listedNames(), (QStringList{u"Лес"_s, u"Поле"_s}));
    const QString before = code().documentText();
    const auto styleAt = [&](int line, int index) {
        // Colours the whole document before reading, so the style reflects the latest edit.
        code().SendScintilla(Sci::SCI_COLOURISE, 0, -1L);
        return code().SendScintilla(Sci::SCI_GETSTYLEAT, code().positionFromLineIndex(line, index));
    };
    const long actStyle = styleAt(2, 0);
    ASSERT_NE(styleAt(1, 0), actStyle);
    code().placeCaret(5, 6);

    action(u"acSearchReplace"_s).trigger();
    findField().setText(u"FOO"_s);
    replaceField().setText(u"act"_s);
    part<QPushButton>(u"btnReplaceAll"_s).click();
    EXPECT_EQ(bar().message(), u"Заменено: 2"_s);
    EXPECT_EQ(code().textLines(), (QStringList{u"#Лес"_s, u"act 'Поле'"_s, u"act 'x'"_s, u"-"_s,
                                               u"#Поле"_s, u"act 'Лес'"_s, u"-"_s}));
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{5, 6})) << "the caret stays";
    EXPECT_TRUE(form->isModified());
    EXPECT_TRUE(form->windowTitle().startsWith(u"* "_s));
    EXPECT_EQ(styleAt(1, 0), actStyle);

    findField().setText(u"#Поле"_s);
    replaceField().setText(u"#Луг"_s);
    part<QPushButton>(u"btnReplaceAll"_s).click();
    QElapsedTimer waited;
    waited.start();
    // The location list follows the edit later than the text does, so events are processed in 5 ms
    // steps for up to 3 seconds until "Поле" leaves it.
    while (listedNames().contains(u"Поле"_s) && waited.elapsed() < 3000) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(listedNames(), (QStringList{u"Лес"_s, u"Луг"_s}));

    // Two undos for two Replace all clicks, and they must restore the text as it was opened.
    code().undo();
    code().undo();
    EXPECT_EQ(code().documentText(), before) << "each Replace all is one undo step";
}

TEST_F(FindBarTest, ReplaceTakesTheSelectedMatchWithItsCapturesThenFindsTheNext) {
    open(u"gt 'Лес' & gt 'Поле'"_s);
    action(u"acSearchReplace"_s).trigger();
    part<QCheckBox>(u"cbRegExp"_s).setChecked(true);
    findField().setText(u"gt '(\\w+)'"_s);
    // Both \1 and $1 insert the capture, so "gt 'Лес'" becomes "gs 'Лес', Лес".
    replaceField().setText(u"gs '\\1', $1"_s);
    QPushButton& replace = part<QPushButton>(u"btnReplace"_s);
    replace.click();
    // The selection is not yet a match, so the first click only selects the first match and edits
    // nothing.
    EXPECT_EQ(selection(), std::tuple(0, 0, u"gt 'Лес'"_s)) << "not a match yet: found first";
    EXPECT_FALSE(form->isModified());
    replace.click();
    EXPECT_EQ(code().documentText(), u"gs 'Лес', Лес & gt 'Поле'"_s);
    // Column 16 is where "gt 'Поле'" starts after the first replacement lengthened the text: "gs
    // 'Лес', Лес & " holds 16 characters.
    EXPECT_EQ(selection(), std::tuple(0, 16, u"gt 'Поле'"_s));
    // Enter in the replace field replaces as well, and with no match left the bar says nothing was
    // found.
    pressKey(replaceField(), Qt::Key_Return);
    EXPECT_EQ(code().documentText(), u"gs 'Лес', Лес & gs 'Поле', Поле"_s);
    EXPECT_EQ(bar().message(), notFound);
}

TEST_F(FindBarTest, TheReplaceButtonsStandApartAsTheStyleSpacesThem) {
    action(u"acSearchReplace"_s).trigger();
    // Activating the layout sets the button geometry now instead of waiting for an event pass.
    bar().layout()->activate();
    const QRect replace = part<QPushButton>(u"btnReplace"_s).geometry();
    const QRect replaceAll = part<QPushButton>(u"btnReplaceAll"_s).geometry();
    // right() is left() + width() - 1, so this gives the count of pixels between the buttons.
    EXPECT_GE(replaceAll.left() - replace.right() - 1,
              bar().style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
}

TEST_F(FindBarTest, CtrlGAsksForALineAndJumpsThereAsTheLocationListDoes) {
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << u"pl %1"_s.arg(i);
    open(lines.join(u'\n'));
    code().placeCaret(9, 2);
    // Lines are numbered from 1 in the dialog: 200 lands on index 199. The second, std::nullopt,
    // answers as a cancelled dialog.
    dialogs->lineNumbers = {200, std::nullopt};
    action(u"acSearchGoToLine"_s).trigger();
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{199, 0}));
    // Compared as display rows, since a wrapped line can span more than one row.
    EXPECT_EQ(code().firstVisibleLine(), code().displayRowOfLine(199));
    EXPECT_TRUE(code().hasFocus());
    action(u"acSearchGoToLine"_s).trigger();
    EXPECT_EQ(code().caretPosition(), (editor::CaretPosition{199, 0})) << "cancelled";
    EXPECT_EQ(dialogs->lineQuestions, (std::vector<std::pair<int, int>>{{10, 300}, {200, 300}}));
}

TEST_F(FindBarTest, TheStatusBarShowsTheCaretAfterTheEncoding) {
    open(u"#Лес\n\tpl 'Поле'\n-"_s);
    auto& caret = part<QLabel>(u"lbCaret"_s);
    code().placeCaret(1, 4);
    // Runs pending events, so the caret label can catch up with the caret before it is read.
    QApplication::processEvents();
    EXPECT_EQ(caret.text(), u"Стр 2, Кол 5"_s);
    pressKey(code(), Qt::Key_End);
    QApplication::processEvents();
    EXPECT_EQ(caret.text(), u"Стр 2, Кол 12"_s) << "a tab counts as its width";
    // The caret label sits to the right of the encoding label in the status bar.
    EXPECT_GT(caret.x(), part<QLabel>(u"lbEncoding"_s).x());
}

} // namespace

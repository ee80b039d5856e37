// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInput.h"
#include "FakeUserDialogs.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvDiagnostics.h"
#include "editor/lvLocationList.h"
#include "editor/lvMain.h"
#include "editor/lvProblemMarks.h"
#include "support/TestFiles.h"
#include "xi/XIStorage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace editor_input;

namespace {

// Two problems: a jump to a location that is not there (a warning) on line 2, and a string left
// open after Cyrillic text on line 5, which swallows the last location (an error).
const QString troubledSource = u"#Начало\n"
                               u"gt 'Лес'\n"
                               u"-\n"
                               u"#Дом\n"
                               u"*pl 'Привет', \"мир\n"
                               u"-\n"
                               u"#Сад\n"
                               u"-\n"_s;
const QString missingForest = u"строка 2: Нет локации «Лес»"_s;
const QString openString =
    u"строка 5: Незакрытая строка: локация «Сад» будет потеряна компилятором"_s;
const QString compileFailed = u"Ошибка при компиляции!"_s;

// A game in the compiler's new format, in UTF-16 LE or in a single byte a character, with empty
// locations of the given names: after its first line every character code is lowered by 5.
QByteArray game(const QStringList& names, bool utf16) {
    const auto coded = [](const QString& text) {
        QString lowered = text;
        for (QChar& c : lowered)
            c = QChar(char16_t(c.unicode() - 5));
        return lowered;
    };
    QStringList lines{u"QSPGAME"_s, coded(u"version"_s), coded(u"password"_s),
                      coded(QString::number(names.size()))};
    for (const QString& name : names)
        lines << coded(name) << coded(u"description"_s) << coded(u"code"_s) << coded(u"0"_s);
    const QString text = lines.join(u"\r\n"_s);
    if (!utf16)
        return text.toLatin1();
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

class ProblemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        QApplication::setQuitOnLastWindowClosed(false);
    }

    TMainForm& start() {
        form = std::make_unique<TMainForm>(dialogs, storage);
        form->show();
        return *form;
    }

    // Opens a file with the text and waits until its problems are shown.
    QString open(const QString& text, const QString& name = u"story.qsp"_s) {
        const QString path = files.filePath(name);
        testsupport::writeFile(path, text.toUtf8());
        dialogs->filesToOpen.push_back(path);
        action(u"acFileOpen"_s).trigger();
        EXPECT_EQ(form->fileName(), path);
        waitForAnalysis();
        return path;
    }

    // The pause after a change, then the analysis on its thread.
    void waitForAnalysis() {
        editor::Diagnostics& diagnostics = *form->findChild<editor::Diagnostics*>();
        waitUntil([&] { return diagnostics.isCurrent(); });
        ASSERT_TRUE(diagnostics.isCurrent());
    }

    static void waitUntil(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
    }

    editor::CodeEditor& code() const { return *form->findChild<editor::CodeEditor*>(u"edCode"_s); }
    QAction& action(const QString& name) const { return *form->findChild<QAction*>(name); }
    QListView& rows() const { return *form->findChild<QListView*>(u"lwProblems"_s); }
    int currentRow() const { return rows().currentIndex().row(); }
    QWidget& problemsPanel() const { return *form->findChild<QWidget*>(u"pnlProblems"_s); }
    QLabel& counts() const { return *form->findChild<QLabel*>(u"lbProblems"_s); }

    QStringList rowTexts() const {
        QStringList texts;
        for (int row = 0; row < rows().model()->rowCount(); ++row)
            texts.append(rows().model()->index(row, 0).data().toString());
        return texts;
    }

    // The UTF-16 offset of a line and column of the text, whose lines end with LF.
    qsizetype offsetOf(int line, int column) const {
        const QStringList lines = code().textLines();
        qsizetype offset = column;
        for (int i = 0; i < line; ++i)
            offset += lines[i].size() + 1;
        return offset;
    }

    qsizetype caretOffset() const {
        return code().offsetOfPosition(code().SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    }

    // The range of an indicator around a position, as offsets.
    std::pair<qsizetype, qsizetype> indicatorRange(int indicator, long position) const {
        const long start =
            code().SendScintilla(QsciScintillaBase::SCI_INDICATORSTART, indicator, position);
        const long end =
            code().SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, position);
        return {code().offsetOfPosition(start), code().offsetOfPosition(end)};
    }

    // The marks in the editor are those of the last analysis and nothing else, however they were
    // come to: a position is underlined in a kind's colour exactly where a problem of that kind
    // covers it, a line has the margin marks of the problems that start on it, and the tooltip
    // at a problem tells it.
    void expectMarksOfTheAnalysis() {
        const auto& marks = *form->findChild<editor::ProblemMarks*>();
        const std::vector<qsp::Problem>& problems =
            form->findChild<editor::Diagnostics*>()->analysis().problems;
        const long length = code().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        for (const qsp::Severity severity : {qsp::Severity::Error, qsp::Severity::Warning}) {
            std::vector<bool> covered(std::size_t(length), false);
            for (const qsp::Problem& problem : problems) {
                const auto [start, end] = editor::positionsOfProblem(code(), problem);
                for (long position = start; problem.severity == severity && position < end;
                     ++position)
                    covered[std::size_t(position)] = true;
            }
            for (long position = 0; position < length; ++position)
                EXPECT_EQ(code().SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                               marks.indicatorOf(severity), position) != 0,
                          covered[std::size_t(position)])
                    << "position " << position;
        }
        for (int line = 0; line < code().lines(); ++line) {
            unsigned expected = 0;
            for (const qsp::Problem& problem : problems) {
                if (problem.line == line)
                    expected |= 1u << marks.markerOf(problem.severity);
            }
            EXPECT_EQ(code().markersAtLine(line), expected) << "line " << line;
        }
        // Where problems of a kind overlap, the one marked last names the range.
        for (const qsp::Problem& problem : problems) {
            const auto [start, end] = editor::positionsOfProblem(code(), problem);
            if (start == end)
                continue;
            QStringList expected;
            for (const qsp::Severity severity : {qsp::Severity::Error, qsp::Severity::Warning}) {
                const auto last = std::find_if(
                    problems.rbegin(), problems.rend(), [&](const qsp::Problem& other) {
                        const auto [from, to] = editor::positionsOfProblem(code(), other);
                        return other.severity == severity && from <= start && start < to;
                    });
                if (last != problems.rend())
                    expected.append(last->message);
            }
            QToolTip::hideText();
            Q_EMIT code().SCN_DWELLSTART(int(start), 0, 0);
            EXPECT_EQ(QToolTip::text(), expected.join(u'\n')) << "position " << start;
        }
    }

    QString toolPath(const QString& name) const { return files.filePath(name); }

    // A tool that records that it ran, then runs more of the shell.
    QString writeTool(const QString& name, const QString& more = {}) const {
        const QString path = toolPath(name);
        testsupport::writeFile(
            path, (u"#!/bin/sh\necho ran > \"$0.ran\"\necho '%1 говорит: готово'\n"_s.arg(name) +
                   more + u"\nexit 0\n"_s)
                      .toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A compiler that writes the game it is given, when one is given, and a player.
    void useTools(const std::optional<QByteArray>& game = std::nullopt) {
        compiler = writeTool(u"txt2gam"_s);
        if (game) {
            testsupport::writeFile(compiler + u".game"_s, *game);
            writeTool(u"txt2gam"_s, u"for last; do :; done\ncp \"$0.game\" \"$last\""_s);
        }
        player = writeTool(u"qspgui"_s);
        storage->WriteString(u"CompilerPath"_s, compiler);
        storage->WriteString(u"RunnerPath"_s, player);
        QFile::remove(compiler + u".ran"_s);
        QFile::remove(player + u".ran"_s);
    }

    bool ran(const QString& tool) const { return QFile::exists(tool + u".ran"_s); }

    QTemporaryDir files;
    QString compiler;
    QString player;
    IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    std::shared_ptr<FakeUserDialogs> dialogs = std::make_shared<FakeUserDialogs>();
    std::unique_ptr<TMainForm> form;
};

TEST_F(ProblemsTest, ProblemsAreListedCountedAndMarkedAfterThePause) {
    start();
    open(troubledSource);

    EXPECT_EQ(rowTexts(), (QStringList{missingForest, openString}));
    const auto iconOf = [this](int row) {
        return rows().model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey();
    };
    EXPECT_NE(iconOf(0), iconOf(1));
    EXPECT_FALSE(problemsPanel().isVisible());
    EXPECT_TRUE(counts().isVisible());
    EXPECT_EQ(counts().text(), u"Ошибок: 1, предупреждений: 1"_s);
    // Only the location that holds the open string is red.
    const auto& locations = *form->findChild<editor::LocationListModel*>();
    ASSERT_EQ(locations.rowCount(), 3);
    EXPECT_EQ(
        std::vector({locations.holdsError(0), locations.holdsError(1), locations.holdsError(2)}),
        std::vector({false, true, false}));
    EXPECT_EQ(locations.index(1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(locations.index(0).data(Qt::ForegroundRole).isValid());

    // A click on the counts opens the list.
    sendMouse(counts(), QEvent::MouseButtonPress, {2, 2});
    sendMouse(counts(), QEvent::MouseButtonRelease, {2, 2});
    EXPECT_TRUE(problemsPanel().isVisible());
}

TEST_F(ProblemsTest, TheRangesAreUnderlinedWhereTheCyrillicTextPutsThem) {
    start();
    open(troubledSource);
    const auto* marks = form->findChild<editor::ProblemMarks*>();
    ASSERT_NE(marks, nullptr);
    const struct {
        qsp::Severity severity;
        int line;
        int column;
        int endColumn;
        int marginLine;
        QString message;
    } cases[] = {
        {qsp::Severity::Warning, 1, 0, 8, 1, u"Нет локации «Лес»"_s},
        {qsp::Severity::Error, 4, 14, 15, 4,
         u"Незакрытая строка: локация «Сад» будет потеряна компилятором"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const int indicator = marks->indicatorOf(c.severity);
        const long inside = code().positionOfOffset(offsetOf(c.line, c.column));
        EXPECT_EQ(
            code().SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, inside) != 0,
            true);
        EXPECT_EQ(indicatorRange(indicator, inside),
                  std::pair(offsetOf(c.line, c.column), offsetOf(c.line, c.endColumn)));
        EXPECT_EQ(code().markersAtLine(c.marginLine), 1u << marks->markerOf(c.severity));

        const QPoint place(
            code().SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, inside),
            code().SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, inside));
        Q_EMIT code().SCN_DWELLSTART(int(inside), place.x(), place.y());
        EXPECT_EQ(QToolTip::text(), c.message);
    }
    // The other kind has nothing there, and a line without problems has no mark.
    const long error = code().positionOfOffset(offsetOf(4, 14));
    EXPECT_EQ(code().SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                   marks->indicatorOf(qsp::Severity::Warning), error),
              0);
    EXPECT_EQ(code().markersAtLine(0), 0u);
}

TEST_F(ProblemsTest, AResultOfATextChangedMeanwhileIsNeverShown) {
    start();
    open(u"#A\n-\n"_s);
    std::vector<std::size_t> shown;
    auto& diagnostics = *form->findChild<editor::Diagnostics*>();
    QObject::connect(&diagnostics, &editor::Diagnostics::analysed,
                     [&] { shown.push_back(diagnostics.analysis().problems.size()); });
    code().placeCaret(0, 2);
    typeText(code(), u" '"_s);
    // Once the pause is over the open string is being analysed; the next key closes it before
    // that result is delivered.
    QTimer& pause = *form->findChild<QTimer*>(u"DiagnosticsTimer"_s);
    waitUntil([&] { return !pause.isActive(); });
    typeText(code(), u"'"_s);
    waitForAnalysis();

    EXPECT_EQ(code().textLines().constFirst(), u"#A ''"_s);
    EXPECT_EQ(shown, std::vector<std::size_t>{0});
    EXPECT_FALSE(counts().isVisible());
}

TEST_F(ProblemsTest, TheMarksFollowEachNewAnalysisAndGoWithTheProblems) {
    start();
    open(troubledSource);
    expectMarksOfTheAnalysis();
    // Each step types at a line and column: '\b' is Backspace, '\r' is Enter. The steps keep
    // the problems, change some of them on their line, add and take away line breaks above,
    // between and below them, and end with none left.
    const struct {
        int line;
        int column;
        QString keys;
        std::size_t problems;
        // False when the next step types before the text is analysed again.
        bool analysed = true;
    } steps[] = {
        {4, 5, u"\b'"_s, 2, false},     // the quote in error typed again: the same problems,
        {0, 0, u"\r"_s, 2},             // its line moved down before they come
        {1, 0, u"\b"_s, 2},             // and up again
        {1, 8, u"x"_s, 2},              // after the warned jump, nothing new
        {1, 5, u"x"_s, 2},              // inside the missing name, the warning names another
        {1, 10, u"'"_s, 2},             // a string left open at the jump takes the error
        {1, 11, u"\b"_s, 2},            // and taken away again
        {0, 0, u"\r"_s, 2},             // every problem a line down
        {5, 18, u"\""_s, 2},            // the open string closed, another error on its line
        {3, 0, u"\r\r"_s, 2},           // lines between the problems
        {5, 0, u"\b\b"_s, 2},           // and away again
        {1, 0, u"\b"_s, 2},             // the line break goes again
        {1, 10, QString(10, u'\b'), 1}, // the jump goes
        {4, 19, QString(19, u'\b'), 0}, // and the line with the error: nothing is left
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys.toStdString() + " at line " + std::to_string(step.line));
        code().placeCaret(step.line, step.column);
        for (const QChar key : step.keys) {
            if (key == u'\b')
                pressKey(code(), Qt::Key_Backspace);
            else if (key == u'\r')
                pressKey(code(), Qt::Key_Return, {}, u"\r"_s);
            else
                typeText(code(), QString(key));
        }
        if (!step.analysed)
            continue;
        waitForAnalysis();
        EXPECT_EQ(form->findChild<editor::Diagnostics*>()->analysis().problems.size(),
                  step.problems);
        expectMarksOfTheAnalysis();
    }
}

TEST_F(ProblemsTest, ARowJumpsToItsProblemAndF8GoesRoundThemAll) {
    start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    open(troubledSource);
    const qsizetype warning = offsetOf(1, 0);
    const qsizetype error = offsetOf(4, 14);

    ASSERT_FALSE(problemsPanel().isVisible());
    problemsPanel().show();
    rows().setCurrentIndex(rows().model()->index(1, 0));
    pressKey(rows(), Qt::Key_Return);
    EXPECT_EQ(caretOffset(), error);
    EXPECT_TRUE(code().hasFocus());
    const QPoint firstRow = rows().visualRect(rows().model()->index(0, 0)).center();
    sendMouse(*rows().viewport(), QEvent::MouseButtonPress, firstRow);
    sendMouse(*rows().viewport(), QEvent::MouseButtonRelease, firstRow);
    EXPECT_EQ(caretOffset(), warning);
    EXPECT_TRUE(code().hasFocus());

    const struct {
        Qt::KeyboardModifiers modifiers;
        qsizetype from;
        qsizetype to;
    } steps[] = {
        {Qt::NoModifier, 0, warning},        {Qt::NoModifier, warning, error},
        {Qt::NoModifier, error, warning},    {Qt::ShiftModifier, warning, error},
        {Qt::ShiftModifier, error, warning}, {Qt::NoModifier, offsetOf(2, 0), error},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from);
        code().selectOffsets(step.from, step.from);
        QTest::keyClick(&code(), Qt::Key_F8, step.modifiers);
        EXPECT_EQ(caretOffset(), step.to);
        EXPECT_EQ(currentRow(), step.to == warning ? 0 : 1);
    }
}

TEST_F(ProblemsTest, F9AsksBeforeCompilingASourceWithErrors) {
    start();
    open(troubledSource);
    const struct {
        QMessageBox::StandardButton answer;
        bool compiled;
    } cases[] = {{QMessageBox::No, false}, {QMessageBox::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compiled);
        useTools();
        problemsPanel().hide();
        dialogs->shown.clear();
        dialogs->answers.push_back(c.answer);

        action(u"acFileRun"_s).trigger();

        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(dialogs->shown[0].text.startsWith(u"В исходнике есть ошибки (1)"_s));
        EXPECT_TRUE(problemsPanel().isVisible());
        EXPECT_EQ(ran(compiler), c.compiled);
        EXPECT_EQ(ran(player), c.compiled);
    }
}

TEST_F(ProblemsTest, AGameWithoutEveryLocationOfTheSourceIsACompileFailure) {
    const struct {
        const char* why;
        QString source;
        QByteArray game;
        QString details;
    } cases[] = {
        {"as many as the headers", u"#Начало\n-\n#Конец\n-\n"_s, game({u"a"_s, u"b"_s}, false), {}},
        {"one lost", troubledSource, game({u"a"_s, u"b"_s}, false),
         u"В игре локаций: 2, а в исходнике их заголовков: 3.\n"
         u"Локация «Сад» (строка 7) не попала в игру.\n"
         u"Её поглотило то, что открыто в строке 5."_s},
        {"the names of a UTF-16 game tell which", troubledSource,
         game({u"Начало"_s, u"Сад"_s}, true),
         u"В игре локаций: 2, а в исходнике их заголовков: 3.\n"
         u"Локация «Дом» (строка 4) не попала в игру."_s},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        open(c.source);
        useTools(c.game);
        dialogs->shown.clear();
        // Only the source with an error asks first.
        if (!c.details.isEmpty())
            dialogs->answers.push_back(QMessageBox::Yes);

        action(u"acFileRun"_s).trigger();

        EXPECT_TRUE(ran(compiler));
        EXPECT_EQ(ran(player), c.details.isEmpty());
        if (c.details.isEmpty()) {
            EXPECT_EQ(dialogs->errors(), std::vector<QString>{});
            continue;
        }
        EXPECT_EQ(dialogs->errors(), std::vector{compileFailed});
        const QString details = dialogs->shown.back().details;
        EXPECT_TRUE(details.startsWith(c.details + u"\n\n"_s)) << details.toStdString();
        EXPECT_TRUE(details.contains(u"txt2gam говорит: готово"_s)) << details.toStdString();
    }
}

} // namespace

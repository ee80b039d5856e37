// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInput.h"
#include "editor/lvCodeEditor.h"
#include "platform/base/Exception.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using editor::CaretPosition;
using editor::CodeEditor;
using namespace editor_input;

namespace editor {
// Defined in namespace editor so gtest finds it by argument-dependent lookup and prints a failing
// caret comparison as line and column.
void PrintTo(const CaretPosition& caret, std::ostream* out) {
    *out << "line " << caret.line << ", column " << caret.column;
}
} // namespace editor

namespace {

// The editor is sized and shown so that it lays out its lines: the first visible line and the
// viewport's centre, used for drops and clicks, depend on that layout. changes counts each changed
// signal.
class CodeEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor.resize(600, 400);
        editor.show();
        QObject::connect(&editor, &CodeEditor::changed, [this] { ++changes; });
    }

    // QStringList::value gives an empty string for a line past the end instead of failing.
    QString lineText(int line) const { return editor.textLines().value(line); }
    void setLines(const QStringList& lines) { editor.replaceText(lines.join(u'\n')); }

    CodeEditor editor;
    int changes = 0;
};

TEST_F(CodeEditorTest, ReplacingTheTextIsNotAnEdit) {
    QStringList manyLines;
    for (int i = 0; i < 200; ++i)
        manyLines << u"line %1"_s.arg(i);
    setLines(manyLines);
    typeText(editor, u"xy"_s);
    editor.placeCaret(150, 3);
    ASSERT_GT(editor.firstVisibleLine(), 0);
    ASSERT_TRUE(editor.isUndoAvailable());
    // Reset here so that only notices from the replacement are counted.
    changes = 0;

    const QStringList replacement{u"#Начало"_s, u""_s, u"-"_s};
    setLines(replacement);

    EXPECT_EQ(changes, 0);
    EXPECT_EQ(editor.textLines(), replacement);
    EXPECT_FALSE(editor.isUndoAvailable());
    EXPECT_FALSE(editor.isRedoAvailable());
    EXPECT_EQ(editor.caretPosition(), (CaretPosition{0, 0}));
    EXPECT_EQ(editor.firstVisibleLine(), 0);
}

TEST_F(CodeEditorTest, KeepsEveryCharacterOfTheLines) {
    // The NUL sits inside the line, so a text cut at the first NUL would lose "b".
    const QString withNul = u"a"_s + QChar(0) + u"b"_s;
    // A leading U+FEFF is a character too, not a byte-order mark to drop.
    const QStringList lines{u"\uFEFF"_s + withNul, u"Дом \u0098\t"_s, u""_s};
    setLines(lines);
    EXPECT_EQ(editor.textLines(), lines);
    // utf8Text is compared byte for byte with the joined lines, so the U+FEFF and the NUL must
    // reach the bytes too.
    EXPECT_EQ(editor.utf8Text(), lines.join(u'\n').toUtf8());
}

TEST_F(CodeEditorTest, NoLinesShowAsOneEmptyLine) {
    // An empty list joins to an empty text.
    setLines({});
    EXPECT_EQ(editor.textLines(), QStringList{QString()});
}

TEST_F(CodeEditorTest, SplitsLinesAtEveryBreakTheEditorShows) {
    setLines({});
    // A lone CR, a CRLF and an LF each end one line, the CRLF counting once, so "a\rb\r\nc\nd"
    // gives 4 lines.
    editor.insert(u"a\rb\r\nc\nd"_s);
    EXPECT_EQ(editor.lines(), 4);
    EXPECT_EQ(editor.textLines(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

// prepare runs before the text is recorded and the counter reset, so edit is the only step whose
// notices count.
struct EditCase {
    const char* name;
    std::function<void(CodeEditor&)> prepare;
    std::function<void(CodeEditor&)> edit;
};

TEST_F(CodeEditorTest, EveryEditThroughTheEditorNotifies) {
    const auto nothing = [](CodeEditor&) {};
    const auto typeX = [](CodeEditor& e) { typeText(e, u"x"_s); };
    const auto selectAll = [](CodeEditor& e) { e.selectAll(); };
    const EditCase cases[] = {
        {"typing", nothing, typeX},
        {"backspace", nothing, [](CodeEditor& e) { pressKey(e, Qt::Key_Backspace); }},
        {"delete", nothing, [](CodeEditor& e) { pressKey(e, Qt::Key_Delete); }},
        {"enter", nothing, [](CodeEditor& e) { pressKey(e, Qt::Key_Return, {}, u"\r"_s); }},
        {"tab", nothing, [](CodeEditor& e) { pressKey(e, Qt::Key_Tab, {}, u"\t"_s); }},
        {"cut", selectAll, [](CodeEditor& e) { e.cut(); }},
        {"paste", [](CodeEditor&) { QGuiApplication::clipboard()->setText(u"pasted"_s); },
         [](CodeEditor& e) { e.paste(); }},
        {"undo", typeX, [](CodeEditor& e) { e.undo(); }},
        {"redo",
         [](CodeEditor& e) {
             // Redo needs an undone step, so prepare types and then undoes before the edit.
             typeText(e, u"x"_s);
             e.undo();
         },
         [](CodeEditor& e) { e.redo(); }},
        {"undo by key", typeX, [](CodeEditor& e) { pressKey(e, Qt::Key_Z, Qt::ControlModifier); }},
        {"drop", nothing,
         [](CodeEditor& e) {
             // The drag is sent the way a real one arrives: enter, move, then drop, all to the
             // viewport at its centre, which lies in the text.
             QMimeData data;
             data.setText(u"dropped"_s);
             const QPointF at(e.viewport()->rect().center());
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(e.viewport(), &enter);
             QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(e.viewport(), &move);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
             QApplication::sendEvent(e.viewport(), &drop);
         }},
    };
    for (const EditCase& editCase : cases) {
        SCOPED_TRACE(editCase.name);
        // Each case starts from the same two lines with the caret after the "a" of "abc", so
        // Backspace and Delete each have a character to remove.
        setLines({u"#start"_s, u"abc"_s});
        editor.placeCaret(1, 1);
        editCase.prepare(editor);
        const QString before = editor.text();
        changes = 0;
        editCase.edit(editor);
        // ASSERT ends the loop on an edit that changed nothing, since a missing notice would then
        // prove nothing.
        ASSERT_NE(editor.text(), before) << "the edit did nothing";
        EXPECT_GT(changes, 0);
    }
}

// What a change notice tells of an insertion or deletion.
struct ChangeNotice {
    // Byte offset into the UTF-8 text, counted from its start.
    int position;
    int type;
    int length;
    int linesAdded;
    // A copy of the notice's bytes, which outlives the buffer the notice pointed to.
    QByteArray text;

    friend bool operator==(const ChangeNotice&, const ChangeNotice&) = default;
};

// Lets a failing comparison of notices print each one readably.
void PrintTo(const ChangeNotice& notice, std::ostream* out) {
    *out << "{" << notice.position << ", type " << notice.type << ", " << notice.length << ", "
         << notice.linesAdded << " lines, \"" << notice.text.toStdString() << "\"}";
}

// Edits the user makes are kept from QScintilla's accessibility notice, which counts characters
// from the start of the text, and told once made: every insertion and deletion, with its
// position, length, text and lines added, as Scintilla tells them.
TEST_F(CodeEditorTest, UserEditsTellEveryChangeOnceMade) {
    constexpr int kInsert = QsciScintillaBase::SC_MOD_INSERTTEXT;
    constexpr int kDelete = QsciScintillaBase::SC_MOD_DELETETEXT;
    constexpr int kUser = QsciScintillaBase::SC_PERFORMED_USER;
    constexpr int kUndo = QsciScintillaBase::SC_PERFORMED_UNDO;
    constexpr int kRedo = QsciScintillaBase::SC_PERFORMED_REDO;
    // Notices carry other flags too. Masking with kKind compares only the kind of change and
    // whether the user, an undo or a redo made it.
    constexpr int kKind = kInsert | kDelete | kUser | kUndo | kRedo;
    setLines({u"ab"_s, u"cd"_s});
    editor.placeCaret(1, 1);
    std::vector<ChangeNotice> notices;
    QObject::connect(
        &editor, &QsciScintillaBase::SCN_MODIFIED,
        [&](int position, int type, const char* text, int length, int linesAdded) {
            // The text is there, as told, when the notice comes.
            if (type & kInsert) {
                // The document already holds the inserted bytes when the notice arrives: the bytes
                // at its position equal the notice's text.
                EXPECT_EQ(editor.utf8Text().sliced(position, length), QByteArrayView(text, length));
            }
            // Other modification notices are ignored.
            if (type & (kInsert | kDelete))
                notices.push_back({position, type & kKind, length, linesAdded, {text, length}});
        });
    // "ab\ncd" with the caret after "c" puts the insertion at byte 4. "Ж" takes two bytes in
    // UTF-8, so the Enter after it lands at byte 6, where Backspace and then Delete remove "\n"
    // and "d".
    typeText(editor, u"Ж"_s);
    pressKey(editor, Qt::Key_Return, {}, u"\r"_s);
    pressKey(editor, Qt::Key_Backspace);
    pressKey(editor, Qt::Key_Delete);
    // Ctrl+Z undoes Backspace and Delete together, reinserting "d" and then "\n". The next undo
    // takes back Enter and "Ж" in reverse order, and redo restores them.
    pressKey(editor, Qt::Key_Z, Qt::ControlModifier);
    editor.undo();
    editor.redo();
    editor.setSelection(0, 1, 1, 1);
    editor.cut();
    editor.paste();

    // Backspace and Delete make one undo step, and so do the letter and Enter.
    const std::vector<ChangeNotice> expected = {
        {4, kInsert | kUser, 2, 0, "Ж"},     {6, kInsert | kUser, 1, 1, "\n"},
        {6, kDelete | kUser, 1, -1, "\n"},   {6, kDelete | kUser, 1, 0, "d"},
        {6, kInsert | kUndo, 1, 0, "d"},     {6, kInsert | kUndo, 1, 1, "\n"},
        {6, kDelete | kUndo, 1, -1, "\n"},   {4, kDelete | kUndo, 2, 0, "Ж"},
        {4, kInsert | kRedo, 2, 0, "Ж"},     {6, kInsert | kRedo, 1, 1, "\n"},
        {1, kDelete | kUser, 3, -1, "b\nc"}, {1, kInsert | kUser, 3, 1, "b\nc"},
    };
    EXPECT_EQ(notices, expected);
}

// A text loaded in pieces is told once it is all in, as one insertion after the old text's
// deletion; a load that fails, before or after its first piece, leaves the document as it was.
TEST_F(CodeEditorTest, LoadingTellsTheWholeTextOnceAndAFailedOneLeavesTheDocumentAsItWas) {
    constexpr int kInsert = QsciScintillaBase::SC_MOD_INSERTTEXT;
    constexpr int kDelete = QsciScintillaBase::SC_MOD_DELETETEXT;
    // The old text, "old", is three bytes: the deletion the load must report.
    setLines({u"old"_s});
    std::vector<ChangeNotice> notices;
    QObject::connect(
        &editor, &QsciScintillaBase::SCN_MODIFIED,
        [&](int position, int type, const char* text, int length, int linesAdded) {
            if (type & (kInsert | kDelete))
                notices.push_back(
                    {position, type & (kInsert | kDelete), length, linesAdded, {text, length}});
        });
    // The two pieces give "a\nЖ\nc\n", seven bytes with three line breaks, which arrive as a
    // single insertion. The reserve of 9 bytes need not match the text.
    editor.loadText([](editor::SourceTextSink& sink) {
        sink.reserve(9);
        sink.append("a\nЖ");
        sink.append("\nc\n");
    });
    // Without an undo history, Scintilla keeps no deleted text to tell.
    const std::vector<ChangeNotice> expected = {{0, kDelete, 3, 0, ""},
                                                {0, kInsert, 7, 3, "a\nЖ\nc\n"}};
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(editor.textLines(), (QStringList{u"a"_s, u"Ж"_s, u"c"_s, u""_s}));
    // A load is not the user's edit, so changed is not signalled.
    EXPECT_EQ(changes, 0);

    const QStringList edited{u"a"_s, u"Жx"_s, u"c"_s, u""_s};
    // Typing after "Ж" makes "Жx" with the caret at column 2: an edit with an undo step that each
    // failed load must keep.
    editor.placeCaret(1, 1);
    typeText(editor, u"x"_s);
    // Cleared so that a failed load must add no notice of its own.
    notices.clear();
    // One load fails before giving any text, the other after reserving and appending a piece.
    for (const bool afterAPiece : {false, true}) {
        SCOPED_TRACE(afterAPiece ? "after a piece" : "before any piece");
        EXPECT_THROW(editor.loadText([afterAPiece](editor::SourceTextSink& sink) {
            if (afterAPiece) {
                sink.reserve(9);
                sink.append("part\nof a file");
            }
            // The callback's exception comes out of loadText as the same type, as EXPECT_THROW
            // checks.
            throw platform::Exception(u"read failed"_s);
        }),
                     platform::Exception);
        EXPECT_EQ(editor.textLines(), edited);
        EXPECT_EQ(editor.caretPosition(), (CaretPosition{1, 2}));
        EXPECT_TRUE(notices.empty());
        EXPECT_TRUE(editor.isUndoAvailable());
    }
    // The undo step from before the failed loads still takes back the typed "x".
    editor.undo();
    EXPECT_EQ(editor.textLines(), (QStringList{u"a"_s, u"Ж"_s, u"c"_s, u""_s}));
}

// The program's own text goes into an editor the user may not type in.
TEST_F(CodeEditorTest, AReadOnlyEditorTakesALoadedTextButNoTyping) {
    // Read-only is set before the text is loaded, so replaceText must still replace the text.
    editor.setReadOnly(true);
    setLines({u"#Дом"_s, u"-"_s});
    typeText(editor, u"x"_s);
    EXPECT_EQ(editor.textLines(), (QStringList{u"#Дом"_s, u"-"_s}));
    EXPECT_TRUE(editor.isReadOnly());
    // The refused key makes no change and sends no notice.
    EXPECT_EQ(changes, 0);
}

// placeCaret allows columns beyond the end of a line and limits only the line.
TEST_F(CodeEditorTest, PlacesTheCaretBeyondTheEndOfALine) {
    setLines({u"abc"_s, u""_s});
    const struct {
        int line, column;
        CaretPosition expected;
    } cases[] = {
        {1, 1, {1, 1}},  // one column past the end of an empty line
        {0, 5, {0, 5}},  // two columns past the end of "abc"
        {0, 2, {0, 2}},  // inside the text
        {99, 2, {1, 2}}, // the line is limited to the last one
        {-3, 0, {0, 0}},
    };
    for (const auto& placement : cases) {
        editor.placeCaret(placement.line, placement.column);
        EXPECT_EQ(editor.caretPosition(), placement.expected);
    }
}

// The words on the line above start at columns 4 ('Go'), 10 (gt) and 13 ('Cave'). Each Tab moves
// the caret to the next of these, filling with spaces, and Backspace walks back through the same
// stops.
TEST_F(CodeEditorTest, TabInsertsSpacesUpToTheWordsAboveAndBackspaceTakesThemBack) {
    setLines({u"act 'Go': gt 'Cave'"_s, u""_s});
    editor.placeCaret(1, 0);
    const struct {
        int key;
        QString line;
        int column;
    } steps[] = {
        {Qt::Key_Tab, u"    "_s, 4},
        {Qt::Key_Tab, u"          "_s, 10},
        {Qt::Key_Tab, u"             "_s, 13},
        {Qt::Key_Tab, u"              "_s, 14}, // no word further right: the next tab stop
        {Qt::Key_Backspace, u"             "_s, 13},
        {Qt::Key_Backspace, u"          "_s, 10},
        {Qt::Key_Backspace, u"    "_s, 4},
        {Qt::Key_Backspace, u""_s, 0},
    };
    for (const auto& step : steps) {
        pressKey(editor, step.key);
        EXPECT_EQ(lineText(1), step.line);
        EXPECT_EQ(editor.caretPosition(), (CaretPosition{1, step.column}));
    }
}

// The caret sits in virtual space at column 1 of the empty line. Tab writes real spaces up to
// column 4, where "pl" starts on the line above.
TEST_F(CodeEditorTest, TabFromVirtualSpaceFillsItWithSpaces) {
    setLines({u"    pl 1"_s, u""_s});
    editor.placeCaret(1, 1);
    pressKey(editor, Qt::Key_Tab);
    EXPECT_EQ(lineText(1), u"    "_s);
    EXPECT_EQ(editor.caretPosition(), (CaretPosition{1, 4}));
}

// With text before the caret, Backspace removes only the "b", not spaces back to a stop.
TEST_F(CodeEditorTest, BackspaceAfterTextDeletesOneCharacter) {
    setLines({u"    pl 1"_s, u"  ab"_s});
    editor.placeCaret(1, 4);
    pressKey(editor, Qt::Key_Backspace);
    EXPECT_EQ(lineText(1), u"  a"_s);
}

// The new line starts with the two blanks that begin "  pl 1", and the caret is placed after them.
TEST_F(CodeEditorTest, EnterKeepsTheIndentation) {
    setLines({u"  pl 1"_s});
    editor.placeCaret(0, 6);
    pressKey(editor, Qt::Key_Return, {}, u"\r"_s);
    EXPECT_EQ(editor.textLines(), (QStringList{u"  pl 1"_s, u"  "_s}));
    EXPECT_EQ(editor.caretPosition(), (CaretPosition{1, 2}));
}

// Alt with a key comes with the key's text, which is no text to type: it is a menu's access key
// or a command. AltGr, a modifier of its own, types its characters; Alt+Shift+Right still selects.
TEST_F(CodeEditorTest, AltKeysTypeNothingButAltGrTypes) {
    setLines({u"ab"_s});
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    } altKeys[] = {
        {Qt::Key_F, Qt::AltModifier, u"f"_s},
        {Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, u"F"_s},
        {0x0424, Qt::AltModifier, u"ф"_s},
        {Qt::Key_1, Qt::AltModifier, u"1"_s},
    };
    // Each key is pressed with the caret between "a" and "b", where any typed character would
    // show.
    for (const auto& key : altKeys) {
        SCOPED_TRACE(key.text.toStdString());
        editor.placeCaret(0, 1);
        pressKey(editor, key.key, key.modifiers, key.text);
        EXPECT_EQ(lineText(0), u"ab"_s);
    }
    EXPECT_EQ(changes, 0);

    // The last case left the caret at column 1. Alt+Shift+Right selects one character, from column
    // 1 to column 2.
    pressKey(editor, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
    int fromLine = 0;
    int from = 0;
    int toLine = 0;
    int to = 0;
    editor.getSelection(&fromLine, &from, &toLine, &to);
    EXPECT_EQ(std::tuple(fromLine, from, toLine, to), std::tuple(0, 1, 0, 2));
    editor.placeCaret(0, 1);
    // Here Qt::GroupSwitchModifier alone stands for AltGr, and its "€" is typed.
    pressKey(editor, Qt::Key_E, Qt::GroupSwitchModifier, u"€"_s);
    EXPECT_EQ(lineText(0), u"a€b"_s);
}

TEST_F(CodeEditorTest, DraggingTheScrollBarShowsTheTopLineNumber) {
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << u"pl %1"_s.arg(i);
    setLines(lines);
    Q_EMIT editor.verticalScrollBar()->sliderMoved(41);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), u"42"_s);
}

TEST_F(CodeEditorTest, ReportsClicksAndReleasedKeys) {
    int clicks = 0;
    int releasedKeys = 0;
    QObject::connect(&editor, &CodeEditor::clicked, [&] { ++clicks; });
    QObject::connect(&editor, &CodeEditor::keyReleased, [&] { ++releasedKeys; });
    const QPoint inside = editor.viewport()->rect().center();
    // A left click and a right click follow; only the left one counts as a click.
    sendMouse(*editor.viewport(), QEvent::MouseButtonPress, inside);
    sendMouse(*editor.viewport(), QEvent::MouseButtonRelease, inside);
    sendMouse(*editor.viewport(), QEvent::MouseButtonPress, inside, Qt::RightButton);
    sendMouse(*editor.viewport(), QEvent::MouseButtonRelease, inside, Qt::RightButton);
    sendKey(editor, QEvent::KeyPress, Qt::Key_Right, {}, {});
    EXPECT_EQ(releasedKeys, 0);
    // The key is reported on its release, not on its press.
    sendKey(editor, QEvent::KeyRelease, Qt::Key_Right, {}, {});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(releasedKeys, 1);
}

TEST_F(CodeEditorTest, RightClickShowsTheGivenMenu) {
    QMenu menu;
    menu.addAction(u"item"_s);
    editor.setContextMenu(&menu);
    QWidget* shown = nullptr;
    // A zero-delay timer fires on the next pass of an event loop. The test expects the menu to be
    // up by then, records the active popup and closes it.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    const QPoint inside = editor.viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside,
                            editor.viewport()->mapToGlobal(inside));
    QApplication::sendEvent(editor.viewport(), &event);
    EXPECT_EQ(shown, &menu);
}

} // namespace

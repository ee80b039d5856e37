// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInput.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvHighlighter.h"
#include "editor/lvQspLexer.h"
#include "platform/base/Exception.h"
#include "support/TestNames.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;
using syntax::SynState;
using syntax::SynToken;

namespace {

using Sci = QsciScintillaBase;

// The rules' attribute the editor shows at a position.
int attributeAt(const QsciScintilla& widget, long position) {
    return editor::QspLexer::attributeOfStyle(
        int(widget.SendScintilla(Sci::SCI_GETSTYLEAT, position)));
}

// An editor coloured by the QSP rules, as the main window sets it up.
class ColouredEditor {
public:
    ColouredEditor() {
        widget.setUtf8(true);
        lexer = new editor::QspLexer(std::make_unique<TQSPHighlighter>(), &widget);
        widget.setLexer(lexer);
    }

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return widget.SendScintilla(message, wParam, lParam);
    }
    int position(int line, int index) const {
        return index < 0 ? int(send(Sci::SCI_GETLINEENDPOSITION, line))
                         : widget.positionFromLineIndex(line, index);
    }
    // Asks for styles from where the editor's styling stopped to the end of the text, as
    // the editor does when it paints after an edit.
    void styleToEnd() const { send(Sci::SCI_COLOURISE, send(Sci::SCI_GETENDSTYLED), -1); }
    std::vector<int> styles() const {
        std::vector<int> styles;
        for (long pos = 0, length = send(Sci::SCI_GETLENGTH); pos < length; ++pos)
            styles.push_back(attributeAt(widget, pos));
        return styles;
    }
    void insert(int line, int index, const QString& text) {
        const QByteArray bytes = text.toUtf8();
        widget.SendScintilla(Sci::SCI_INSERTTEXT, uintptr_t(position(line, index)),
                             bytes.constData());
    }
    void remove(int line, int index, int bytes) {
        send(Sci::SCI_DELETERANGE, position(line, index), bytes);
    }

    QsciScintilla widget;
    editor::QspLexer* lexer = nullptr;
};

// The style every byte of the text should have: each token's attribute on all of its
// UTF-8 bytes, and a line break in the text attribute of the range the line ends in.
std::vector<int> expectedStyles(const QString& text) {
    const TQSPHighlighter rules;
    std::vector<int> styles;
    SynState state;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        std::vector<SynToken> tokens;
        state = rules.scanLine(lines[i], state, tokens);
        for (const SynToken& token : tokens) {
            const auto bytes = lines[i].sliced(token.start, token.length).toUtf8().size();
            styles.insert(styles.end(), bytes, token.attribute);
        }
        if (i + 1 < lines.size())
            styles.push_back(rules.textAttribute(state));
    }
    return styles;
}

const QString kSample = u"#Начало\n"
                        u"p 'Привет, <<$имя>>!'\n"
                        u"x = 1 ! комментарий 'не строка'\n"
                        u"pl 'a <<b+1>> c'\n"
                        u"if x: gt 'loc' & $CURLOC\n"
                        u"-\n"
                        u"#loc\n"
                        u"'multi <<x\n"
                        u"y>> line'\n"
                        u"end"_s;

TEST(QspLexer, ColoursEveryByteAsTheRulesSay) {
    ColouredEditor editor;
    editor.widget.setText(kSample);
    editor.styleToEnd();
    EXPECT_EQ(editor.styles(), expectedStyles(kSample));
}

TEST(QspLexer, ColoursOnlyTheLinesTheEditorAsksFor) {
    ColouredEditor editor;
    QStringList lines(100, u"goto 'x' ! y"_s);
    editor.widget.setText(lines.join(u'\n'));
    editor.send(Sci::SCI_COLOURISE, 0, editor.position(9, -1));
    EXPECT_EQ(editor.lexer->restyledLines(), 10);
    EXPECT_EQ(editor.send(Sci::SCI_GETENDSTYLED), editor.position(10, 0));
    editor.styleToEnd();
    EXPECT_EQ(editor.lexer->restyledLines(), 100);
}

// Keys typed into the code editor, which tells the lexer of each change once the key's edits
// are made, leave the colouring of the whole text.
TEST(QspLexer, KeysTypedInTheCodeEditorLeaveTheColouringOfTheWholeText) {
    editor::CodeEditor widget;
    widget.setLexer(new editor::QspLexer(std::make_unique<TQSPHighlighter>(), &widget));
    widget.resize(300, 200);
    widget.show();
    widget.replaceText(kSample);
    widget.placeCaret(2, 0);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    } keys[] = {
        {Qt::Key_Apostrophe, {}, u"'"_s}, {Qt::Key_Return, {}, u"\r"_s},
        {Qt::Key_Return, {}, u"\r"_s},    {Qt::Key_Backspace, {}, {}},
        {Qt::Key_Less, {}, u"<"_s},       {Qt::Key_Z, Qt::ControlModifier, {}},
        {Qt::Key_Backspace, {}, {}},      {Qt::Key_Backspace, {}, {}},
    };
    for (const auto& key : keys) {
        editor_input::pressKey(widget, key.key, key.modifiers, key.text);
        widget.SendScintilla(Sci::SCI_COLOURISE, widget.SendScintilla(Sci::SCI_GETENDSTYLED), -1);
        std::vector<int> styles;
        for (long pos = 0, length = widget.SendScintilla(Sci::SCI_GETLENGTH); pos < length; ++pos)
            styles.push_back(attributeAt(widget, pos));
        EXPECT_EQ(styles, expectedStyles(widget.text())) << "after " << key.text.toStdString();
    }
}

struct Edit {
    enum Kind { Insert, Remove, Undo, Redo } kind;
    int line;
    int index;    // in characters; -1 is the end of the line
    QString text; // inserted
    int bytes;    // removed
};

Edit insertion(int line, int index, const QString& text) {
    return {Edit::Insert, line, index, text, 0};
}
Edit removal(int line, int index, int bytes) {
    return {Edit::Remove, line, index, {}, bytes};
}
const Edit kUndo{Edit::Undo, 0, 0, {}, 0};
const Edit kRedo{Edit::Redo, 0, 0, {}, 0};

struct EditCase {
    const char* name;
    std::vector<Edit> edits;
};

void PrintTo(const EditCase& param, std::ostream* out) {
    *out << param.name;
}

class QspLexerEdits : public ::testing::TestWithParam<EditCase> {};

// After every edit, colouring only what the editor asks for gives the same styles as
// colouring the resulting text from scratch.
TEST_P(QspLexerEdits, LeaveTheSameColouringAsColouringTheWholeText) {
    ColouredEditor editor;
    editor.widget.setText(kSample);
    editor.styleToEnd();
    int step = 0;
    for (const Edit& edit : GetParam().edits) {
        switch (edit.kind) {
        case Edit::Insert:
            editor.insert(edit.line, edit.index, edit.text);
            break;
        case Edit::Remove:
            editor.remove(edit.line, edit.index, edit.bytes);
            break;
        case Edit::Undo:
            editor.widget.undo();
            break;
        case Edit::Redo:
            editor.widget.redo();
            break;
        }
        editor.styleToEnd();
        EXPECT_EQ(editor.styles(), expectedStyles(editor.widget.text())) << "after edit " << step;
        ++step;
    }
}

const EditCase kEditCases[] = {
    {"OpenAStringInTheMiddle", {insertion(2, 0, u"'"_s)}},
    {"OpenAndCloseAString", {insertion(2, 0, u"'"_s), removal(2, 0, 1)}},
    {"BreakALineInsideAString", {insertion(1, 5, u"\n"_s)}},
    {"JoinACommentWithTheNextLine", {removal(2, -1, 1)}},
    {"JoinAStringEndWithTheNextLine", {removal(7, -1, 1)}},
    {"PasteABlockOpeningAnInsertion", {insertion(4, 0, u"'<<\nx\n"_s)}},
    {"PasteCodeLinesBetweenCodeLines", {insertion(5, 0, u"goto 'x'\n'y' + 1\n"_s)}},
    {"CloseAnInsertionEarly", {insertion(7, 9, u">>"_s)}},
    {"TypeCyrillicBeforeAToken", {insertion(1, 3, u"ЖЖ"_s), insertion(2, 0, u"Ё"_s)}},
    {"TurnCodeIntoAHeader", {insertion(4, 0, u"#"_s)}},
    {"DeleteEverythingThenUndoAndRedo",
     {removal(0, 0, int(kSample.toUtf8().size())), kUndo, kRedo}},
    {"UndoAndRedoAQuote", {insertion(5, 0, u"'"_s), kUndo, kRedo}},
    {"AppendAnOpenString", {insertion(9, -1, u"\n'x\n"_s)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, QspLexerEdits, ::testing::ValuesIn(kEditCases),
                         testsupport::caseName);

struct RestyleCase {
    const char* name;
    QString text;
    Edit edit;
    qint64 restyledLines;
};

void PrintTo(const RestyleCase& param, std::ostream* out) {
    *out << param.name;
}

class QspLexerRestyle : public ::testing::TestWithParam<RestyleCase> {};

// An edit restyles its own lines, then following lines only while the state they start
// in has changed.
TEST_P(QspLexerRestyle, RestylesOnlyLinesWhoseStartStateChanged) {
    ColouredEditor editor;
    editor.widget.setText(GetParam().text);
    editor.styleToEnd();
    const qint64 before = editor.lexer->restyledLines();
    const Edit& edit = GetParam().edit;
    if (edit.kind == Edit::Insert)
        editor.insert(edit.line, edit.index, edit.text);
    else
        editor.remove(edit.line, edit.index, edit.bytes);
    editor.styleToEnd();
    EXPECT_EQ(editor.lexer->restyledLines() - before, GetParam().restyledLines);
    EXPECT_EQ(editor.styles(), expectedStyles(editor.widget.text()));
}

const QString kCodeLines = u"a = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nh = 8\ni = 9"_s;

const RestyleCase kRestyleCases[] = {
    {"LetterInCode", kCodeLines, insertion(4, 1, u"x"_s), 1},
    {"LetterInAComment", u"a\n! b\nc"_s, insertion(1, 2, u"x"_s), 1},
    {"QuoteOpeningAStringToTheEnd", kCodeLines, insertion(4, 0, u"'"_s), 5},
    {"LineBreakInCode", kCodeLines, insertion(4, 2, u"\n"_s), 2},
    {"DeletedLineBreak", kCodeLines, removal(4, -1, 1), 1},
    {"StopsWhereALineEndsInItsOldState", u"'a\nb\nc>>d'e\nf\ng"_s, insertion(1, -1, u"<<"_s), 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, QspLexerRestyle, ::testing::ValuesIn(kRestyleCases),
                         testsupport::caseName);

// The styles of bytes styled whole in a fresh editor: the reference for edits whose text
// holds CR, which expectedStyles does not split at.
std::vector<int> stylesOfWholeText(const QByteArray& text) {
    ColouredEditor fresh;
    fresh.widget.SendScintilla(Sci::SCI_SETTEXT, text.constData());
    fresh.styleToEnd();
    return fresh.styles();
}

struct BreakEditCase {
    const char* name;
    QByteArray text;
    int position;
    QByteArray inserted; // removed instead when empty
    int removed;
};

void PrintTo(const BreakEditCase& param, std::ostream* out) {
    *out << param.name;
}

class QspLexerBreakEdits : public ::testing::TestWithParam<BreakEditCase> {};

// A CR and an LF that an edit brings together make one line break, so the editor reports
// one line fewer than the edit's text holds; the lines after it must not keep the styles
// of the lines that were there before.
TEST_P(QspLexerBreakEdits, RestyleEveryLineTheEditTouched) {
    const BreakEditCase& edit = GetParam();
    ColouredEditor editor;
    editor.widget.SendScintilla(Sci::SCI_SETTEXT, edit.text.constData());
    editor.styleToEnd();
    if (edit.inserted.isEmpty())
        editor.send(Sci::SCI_DELETERANGE, edit.position, edit.removed);
    else
        editor.widget.SendScintilla(Sci::SCI_INSERTTEXT, uintptr_t(edit.position),
                                    edit.inserted.constData());
    editor.styleToEnd();
    const int length = editor.widget.length();
    EXPECT_EQ(editor.styles(), stylesOfWholeText(editor.widget.bytes(0, length).left(length)));
}

const BreakEditCase kBreakEditCases[] = {
    {"LfInsertedRightAfterCr", "\r x", 1, "\nif a goto", 0},
    {"CrInsertedRightBeforeLf", "a\n\nif b", 1, "\r\r", 0},
    {"TextInsertedBetweenCrAndLf", "a\r\nif b", 2, "x\n", 0},
    {"DeletionJoiningCrAndLf", "\r'\nif a\nif b", 1, "", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, QspLexerBreakEdits, ::testing::ValuesIn(kBreakEditCases),
                         testsupport::caseName);

QColor fromScintilla(long bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

struct StyleColours {
    const char* attribute;
    QRgb foreground;
};

TEST(QspLexer, GivesEachAttributeItsColoursOnNavy) {
    const StyleColours expected[] = {
        {"Code", 0xC0C0C0},         {"CodeNumber", 0x00FF00},    {"String", 0xA6CAF0},
        {"StringNumber", 0xA6CAF0}, {"DoubleAngle", 0xFFFFFF},   {"DoubleAngleNumber", 0x00FF00},
        {"Comment", 0x808080},      {"CommentNumber", 0x808080}, {"Header", 0xFF9696},
        {"HeaderNumber", 0x808080}, {"Operators", 0xFEEF74},     {"Symbols", 0xFFFFFF},
        {"Logic", 0xDFFE74},        {"Funcs", 0xE66FFF},         {"Sysvars", 0x3EFDC9},
    };
    const QColor navy(0x00, 0x00, 0x80);
    ColouredEditor editor;
    for (const StyleColours& colours : expected) {
        int style = 0;
        while (style < 32 &&
               editor.lexer->description(style) != QString::fromLatin1(colours.attribute))
            ++style;
        ASSERT_LT(style, 32) << colours.attribute;
        EXPECT_EQ(fromScintilla(editor.send(Sci::SCI_STYLEGETFORE, style)),
                  QColor(colours.foreground))
            << colours.attribute;
        EXPECT_EQ(fromScintilla(editor.send(Sci::SCI_STYLEGETBACK, style)), navy)
            << colours.attribute;
        EXPECT_FALSE(editor.send(Sci::SCI_STYLEGETBOLD, style)) << colours.attribute;
        EXPECT_FALSE(editor.send(Sci::SCI_STYLEGETITALIC, style)) << colours.attribute;
        EXPECT_FALSE(editor.send(Sci::SCI_STYLEGETUNDERLINE, style)) << colours.attribute;
        EXPECT_TRUE(editor.send(Sci::SCI_STYLEGETEOLFILLED, style)) << colours.attribute;
    }
    EXPECT_TRUE(editor.lexer->description(int(std::size(expected))).isEmpty());
    EXPECT_EQ(fromScintilla(editor.send(Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT)), navy);
}

// The styles keep the font the editor was given before the lexer came.
TEST(QspLexer, KeepsTheEditorsFont) {
    QsciScintilla widget;
    QFont font(u"Courier New"_s);
    font.setPointSizeF(9.75);
    widget.setFont(font);
    widget.setLexer(new editor::QspLexer(std::make_unique<TQSPHighlighter>(), &widget));
    for (const int style : {0, 5, int(Sci::STYLE_DEFAULT)}) {
        EXPECT_EQ(widget.SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, style), 975);
        char family[64] = {};
        widget.SendScintilla(Sci::SCI_STYLEGETFONT, style, family);
        EXPECT_STREQ(family, "Courier New");
    }
}

TEST(QspLexer, TreatsDollarAndUnderscoreAsWordCharacters) {
    ColouredEditor editor;
    editor.widget.setText(u"$user_text+1"_s);
    EXPECT_EQ(editor.send(Sci::SCI_WORDENDPOSITION, 0, true), 10);
}

// Line states another lexer left behind, even ones that look like the lexer's own,
// are not taken for valid colouring.
TEST(QspLexer, ColoursAnEditorThatAlreadyHoldsText) {
    QsciScintilla widget;
    widget.setUtf8(true);
    widget.setText(kSample);
    for (int line = 0; line < widget.lines(); ++line)
        widget.SendScintilla(Sci::SCI_SETLINESTATE, line, long(1 << 30));
    auto* lexer = new editor::QspLexer(std::make_unique<TQSPHighlighter>(), &widget);
    widget.setLexer(lexer);
    widget.SendScintilla(Sci::SCI_COLOURISE, 0, -1L);
    std::vector<int> styles;
    for (int pos = 0; pos < widget.length(); ++pos)
        styles.push_back(attributeAt(widget, pos));
    EXPECT_EQ(styles, expectedStyles(kSample));
}

// Long strings and comments reach the editor in two styles, word by word, so that it measures
// each word once; it shows them as one run of their style: the same rows, the same pixels.
TEST(QspLexer, ShowsLongRunsAsOneStyleWould) {
    const QString text =
        u"*pl 'Вы стоите на поляне, <<$name>> смотрит на вас, а ветер качает травы.'\n"
        u"! комментарий,  где\tдва  пробела и табуляция, 'кавычки' ничего не открывают\n"
        u"act 'Идти на север по длинной дороге': x = rand(1, 6) & goto 'Лес'"_s;
    const auto shown = [&text](bool asOneStyle) {
        editor::CodeEditor widget;
        widget.setLexer(new editor::QspLexer(std::make_unique<TQSPHighlighter>(), &widget));
        widget.resize(300, 300);
        widget.show();
        widget.replaceText(text);
        widget.SendScintilla(Sci::SCI_COLOURISE, 0, -1L);
        QByteArray styles;
        for (long pos = 0; pos < widget.length(); ++pos)
            styles += char(asOneStyle ? attributeAt(widget, pos)
                                      : widget.SendScintilla(Sci::SCI_GETSTYLEAT, pos));
        widget.SendScintilla(Sci::SCI_STARTSTYLING, 0L);
        widget.SendScintilla(Sci::SCI_SETSTYLINGEX, uintptr_t(styles.size()), styles.constData());
        const QImage pixels = widget.grab().toImage();
        std::vector<int> rows;
        for (int line = 0; line <= widget.lines(); ++line)
            rows.push_back(widget.displayRowOfLine(line));
        return std::tuple(styles, rows, pixels);
    };
    const auto [twinStyles, twinRows, twinPixels] = shown(false);
    const auto [oneStyle, oneRows, onePixels] = shown(true);
    ASSERT_NE(twinStyles, oneStyle);
    // The styles change only where word wrap may break a line anyway: where a word follows a
    // space or a tab.
    const QByteArray bytes = text.toUtf8();
    const auto isSpaceOrTab = [](char byte) { return byte == ' ' || byte == '\t'; };
    for (qsizetype pos = 1; pos < bytes.size(); ++pos) {
        const bool onlyTheTwinChanges =
            twinStyles[pos] != twinStyles[pos - 1] && oneStyle[pos] == oneStyle[pos - 1];
        EXPECT_TRUE(!onlyTheTwinChanges ||
                    (isSpaceOrTab(bytes[pos - 1]) && !isSpaceOrTab(bytes[pos])))
            << pos;
    }
    ASSERT_GT(oneRows.back(), 6);
    EXPECT_EQ(twinRows, oneRows);
    EXPECT_TRUE(twinPixels == onePixels);
}

TEST(QspLexer, RefusesUnpreparedRules) {
    EXPECT_THROW(editor::QspLexer(std::make_unique<syntax::SynUniSyn>(u"Code"_s)),
                 platform::Exception);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCodeEditor.h"

#include "editor/lvChangeNotices.h"
#include "editor/lvScaling.h"
#include "platform/base/Utf8.h"
#include "qsp/lvIndentRules.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolTip>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

constexpr int tabSize = 2;
constexpr int rightMarginColumn = 160;
constexpr long kMeasuredPieces = 32768;
const QColor navy(0x00, 0x00, 0x80);
const QColor silver(0xC0, 0xC0, 0xC0);

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Alt, with or without Shift; Ctrl with Alt makes no text anyway.
bool isAltCombination(const QKeyEvent& event) {
    return event.modifiers().testFlag(Qt::AltModifier) &&
           !event.modifiers().testFlag(Qt::ControlModifier);
}

// QScintilla's accessible editor tells every caret move as a character offset that it counts from
// the start of the text: a walk over the whole text on every key and every repaint, once anything
// has asked for the editor's accessible object (Qt does whenever a widget changes). Unless an
// assistive tool is listening when that happens, a plain accessible widget stands for the editor
// instead. (Insertions and deletions are counted the same way whatever the object: see
// ChangeNotices::editQuietly.)
class PlainAccessibleEditor : public QAccessibleWidget {
public:
    explicit PlainAccessibleEditor(QWidget* editor)
        : QAccessibleWidget(editor, QAccessible::EditableText) {}
};

QAccessibleInterface* plainAccessibleEditor(const QString& className, QObject* object) {
    if (className != QLatin1StringView(CodeEditor::staticMetaObject.className()) ||
        QAccessible::isActive())
        return nullptr;
    return new PlainAccessibleEditor(static_cast<QWidget*>(object));
}

// QScintilla may have made its own accessible object while the editor was being built, before
// the editor was a CodeEditor; that one goes, and the next request finds the plain one.
void usePlainAccessibleObject(CodeEditor& editor) {
    static const bool installed = [] {
        QAccessible::installFactory(plainAccessibleEditor);
        return true;
    }();
    Q_UNUSED(installed);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
    if (accessible && !dynamic_cast<PlainAccessibleEditor*>(accessible) && !QAccessible::isActive())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

QStringList splitLines(QStringView text) {
    QStringList lines;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        lines.append(text.sliced(lineStart, i - lineStart).toString());
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    lines.append(text.sliced(lineStart).toString());
    return lines;
}

} // namespace

CodeEditor::CodeEditor(QWidget* parent) : QsciScintilla(parent) {
    usePlainAccessibleObject(*this);
    setUtf8(true);
    setUpAppearance();
    setUpEditing();
    notices_ = new ChangeNotices(*this);
    connect(notices_, &ChangeNotices::edited, this, &CodeEditor::changed);
    connect(this, &QsciScintilla::linesChanged, this, &CodeEditor::fitLineNumberMargin);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, &CodeEditor::showTopLineHint);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });
}

void CodeEditor::setUpAppearance() {
    setFont(designFont(u"Courier New"_s, 13));
    setPaper(navy);
    setColor(silver);
    setCaretForegroundColor(Qt::white);
    setMarginsFont(designFont(u"Courier New"_s, 11));
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    fitLineNumberMargin();
    setEdgeMode(EdgeLine);
    setEdgeColumn(rightMarginColumn);
    setEdgeColor(silver);
    setWrapMode(WrapWord);
    // QScintilla keeps the layout of every line of a wrapped text, and every styling call walks
    // them all: quadratic in the line count. A page of layouts is what painting needs.
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    // QScintilla shows annotations by default, and with wrapping on Scintilla then lays out
    // every inserted line at once to size them: seconds for a large file. We have none.
    setAnnotationDisplay(AnnotationHidden);
    // Measuring text is most of what wrapping a big source costs, and the lexer hands long
    // strings and comments over word by word so that each word is measured once: Scintilla's
    // cache of measured pieces (1,024 by default) must hold a game's vocabulary for that to
    // work. A piece takes about a hundred bytes, so the cache holds some 3 MB at most; twice the
    // pieces saved little more time on a big source and cost a tenth of its size in memory.
    SendScintilla(SCI_SETPOSITIONCACHE, kMeasuredPieces);
}

void CodeEditor::setUpEditing() {
    // Lines are kept with LF inside the editor whatever the file had; the file's own style is
    // kept in format_, applied again when the document is written.
    setEolMode(EolUnix);
    setAutoIndent(true);
    setIndentationsUseTabs(false);
    setTabWidth(tabSize);
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, SCVS_USERACCESSIBLE);
    SendScintilla(SCI_SETENDATLASTLINE, true);
}

void CodeEditor::loadText(const std::function<void(SourceTextSink&)>& read) {
    // The program's own text goes in even while the user may not edit. A text that is never
    // recorded and taken out again leaves the old one's undo history true.
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETREADONLY, false);
    SendScintilla(SCI_SETUNDOCOLLECTION, false);
    const auto restore = qScopeGuard([this, readOnly] {
        SendScintilla(SCI_SETUNDOCOLLECTION, true);
        SendScintilla(SCI_SETREADONLY, readOnly);
    });
    if (notices_->load(read))
        SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void CodeEditor::replaceText(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    loadText([&utf8](SourceTextSink& sink) {
        sink.reserve(utf8.size());
        sink.append(utf8);
    });
}

QString CodeEditor::documentText() const {
    return textOfUtf8(utf8Text());
}

QStringList CodeEditor::textLines() const {
    return splitLines(documentText());
}

QByteArrayView CodeEditor::utf8Text() const {
    const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return {bytes, SendScintilla(SCI_GETLENGTH)};
}

void CodeEditor::undo() {
    notices_->editQuietly([this] { QsciScintilla::undo(); });
}

void CodeEditor::redo() {
    notices_->editQuietly([this] { QsciScintilla::redo(); });
}

void CodeEditor::cut() {
    notices_->editQuietly([this] { QsciScintilla::cut(); });
}

void CodeEditor::paste() {
    notices_->editQuietly([this] { QsciScintilla::paste(); });
}

void CodeEditor::placeCaret(int line, int column) {
    const int limitedLine = std::clamp(line, 0, lines() - 1);
    const long position = SendScintilla(SCI_FINDCOLUMN, limitedLine, column);
    SendScintilla(SCI_GOTOPOS, position);
    const long beyondEnd = column - SendScintilla(SCI_GETCOLUMN, position);
    if (beyondEnd > 0) {
        SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, beyondEnd);
        SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, beyondEnd);
    }
}

CaretPosition CodeEditor::caretPosition() const {
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    return {static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, position)),
            static_cast<int>(SendScintilla(SCI_GETCOLUMN, position)) + virtualSpace()};
}

int CodeEditor::displayRowOfLine(int line) const {
    return static_cast<int>(SendScintilla(SCI_VISIBLEFROMDOCLINE, line));
}

void CodeEditor::showLineAtTop(int line) {
    // Counting the rows above the line exactly would mean wrapping the whole text first: seconds
    // for a big source. Scintilla wraps the lines it paints at once and the rest in the
    // background, keeping the top line where it is; so the view is set, painted, and set again
    // now that the lines it shows, which decide where the text ends, are wrapped.
    for (int pass = 0; pass < 2; ++pass) {
        setFirstVisibleLine(displayRowOfLine(line));
        viewport()->repaint();
    }
}

qsizetype CodeEditor::offsetOfPosition(long position) const {
    return platform::utf8::utf16Size(utf8Text().first(position));
}

long CodeEditor::positionOfOffset(qsizetype offset) const {
    return long(platform::utf8::advanceByUtf16(utf8Text(), 0, offset));
}

std::pair<qsizetype, qsizetype> CodeEditor::selectedOffsets() const {
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const qsizetype startOffset = offsetOfPosition(start);
    return {startOffset,
            startOffset + platform::utf8::utf16Size(utf8Text().sliced(start, end - start))};
}

void CodeEditor::selectOffsets(qsizetype start, qsizetype end) {
    const long startPosition = positionOfOffset(start);
    const auto endPosition =
        long(platform::utf8::advanceByUtf16(utf8Text(), startPosition, end - start));
    SendScintilla(SCI_SETSEL, startPosition, endPosition);
    SendScintilla(SCI_SCROLLRANGE, startPosition, endPosition);
}

void CodeEditor::replaceOffsets(qsizetype start, qsizetype end, QStringView text) {
    const long startPosition = positionOfOffset(start);
    const auto endPosition =
        long(platform::utf8::advanceByUtf16(utf8Text(), startPosition, end - start));
    const QByteArray utf8 = text.toUtf8();
    // Scintilla groups the deletion and the insertion of a target replacement in one undo step.
    SendScintilla(SCI_SETTARGETRANGE, startPosition, endPosition);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
}

int CodeEditor::virtualSpace() const {
    return static_cast<int>(
        SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, SendScintilla(SCI_GETMAINSELECTION)));
}

QString CodeEditor::lineWithoutBreak(int line) const {
    QString lineText = text(line);
    while (!lineText.isEmpty() && isLineBreak(lineText.back()))
        lineText.chop(1);
    return lineText;
}

void CodeEditor::releaseKeys(std::initializer_list<QKeySequence> keys) {
    for (const QKeySequence& key : keys) {
        const int code = key[0].toCombined();
        while (QsciCommand* command = standardCommands()->boundTo(code)) {
            if (command->key() == code)
                command->setKey(0);
            else
                command->setAlternateKey(0);
        }
    }
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    notices_->editQuietly([this, event] {
        if (isAltCombination(*event)) {
            passAsCommand(*event);
            return;
        }
        const bool plainKey =
            event->modifiers() == Qt::NoModifier && !isReadOnly() && !hasSelectedText();
        if (plainKey && event->key() == Qt::Key_Tab) {
            insertSmartTab();
            return;
        }
        if (plainKey && event->key() == Qt::Key_Backspace && deleteSmartIndent())
            return;
        // Typing beyond the end of a line first fills the gap with spaces; one undo takes back
        // both.
        const bool fillsVirtualSpace = virtualSpace() > 0 && !event->text().isEmpty();
        if (fillsVirtualSpace)
            beginUndoAction();
        QsciScintilla::keyPressEvent(event);
        if (fillsVirtualSpace)
            endUndoAction();
    });
}

// QScintilla types the text of any key that is not bound to a command, and Alt with a letter
// comes with the letter's text: that key is an access key or a command, never text. AltGr, which
// the window system reports as a modifier of its own, still types its characters.
void CodeEditor::passAsCommand(QKeyEvent& event) {
    QKeyEvent command(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
                      event.nativeVirtualKey(), event.nativeModifiers(), QString(),
                      event.isAutoRepeat(), event.count());
    QsciScintilla::keyPressEvent(&command);
    event.setAccepted(command.isAccepted());
}

void CodeEditor::inputMethodEvent(QInputMethodEvent* event) {
    notices_->editQuietly([this, event] { QsciScintilla::inputMethodEvent(event); });
}

void CodeEditor::insertSmartTab() {
    const CaretPosition caret = caretPosition();
    const QString lineAbove = caret.line > 0 ? lineWithoutBreak(caret.line - 1) : QString();
    const int target = qsp::smartTabColumn(lineAbove, caret.column, tabSize);
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    // Counting from the last real character fills the caret's virtual space as well.
    const auto spaceCount = static_cast<qsizetype>(target - SendScintilla(SCI_GETCOLUMN, position));
    SendScintilla(SCI_INSERTTEXT, position, QByteArray(spaceCount, ' ').constData());
    SendScintilla(SCI_GOTOPOS, position + static_cast<long>(spaceCount));
}

bool CodeEditor::deleteSmartIndent() {
    const CaretPosition caret = caretPosition();
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, caret.line);
    const auto indent = static_cast<int>(position - lineStart);
    const QString lineText = lineWithoutBreak(caret.line);
    const bool onlySpacesBefore =
        indent > 0 && virtualSpace() == 0 &&
        std::all_of(lineText.cbegin(),
                    lineText.cbegin() + std::min<qsizetype>(indent, lineText.size()),
                    [](QChar c) { return c == u' '; });
    if (!onlySpacesBefore || caret.line == 0)
        return false;
    const std::optional<int> target =
        qsp::smartBackspaceColumn(lineWithoutBreak(caret.line - 1), indent, tabSize);
    if (!target)
        return false;
    SendScintilla(SCI_DELETERANGE, lineStart + *target, indent - *target);
    return true;
}

void CodeEditor::keyReleaseEvent(QKeyEvent* event) {
    QsciScintilla::keyReleaseEvent(event);
    Q_EMIT keyReleased();
}

void CodeEditor::mouseReleaseEvent(QMouseEvent* event) {
    QsciScintilla::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

void CodeEditor::contextMenuEvent(QContextMenuEvent* event) {
    if (!contextMenu_) {
        QsciScintilla::contextMenuEvent(event);
        return;
    }
    contextMenu_->exec(event->globalPos());
}

void CodeEditor::showTopLineHint(int topRow) {
    const long topLine = SendScintilla(SCI_DOCLINEFROMVISIBLE, topRow);
    QToolTip::showText(QCursor::pos(), QString::number(topLine + 1), verticalScrollBar());
}

void CodeEditor::fitLineNumberMargin() {
    // Room for the widest line number and one digit more, so the numbers never touch the text.
    setMarginWidth(0, QString(QString::number(lines()).size() + 1, u'9'));
}

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCodeEditor.h"

#include "editor/lvScaling.h"
#include "platform/base/Utf8.h"
#include "qsp/lvIndentRules.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QScopeGuard>
#include <QScopedValueRollback>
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
constexpr qsizetype kLoadingSlack = 4096;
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
// CodeEditor::editQuietly.)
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

// What Scintilla tells of an insertion or deletion once it is made; an edit made quietly hides
// these from it (so from QScintilla's accessibility notice) and keeps the notices given before.
constexpr long kMadeChangeBits =
    QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
    QsciScintillaBase::SC_PERFORMED_USER | QsciScintillaBase::SC_PERFORMED_UNDO |
    QsciScintillaBase::SC_PERFORMED_REDO | QsciScintillaBase::SC_MULTISTEPUNDOREDO |
    QsciScintillaBase::SC_LASTSTEPINUNDOREDO | QsciScintillaBase::SC_MULTILINEUNDOREDO |
    QsciScintillaBase::SC_STARTACTION;
constexpr int kComingChangeBits =
    QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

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
    connect(this, &QsciScintilla::textChanged, this, [this] {
        if (!replacing_)
            Q_EMIT changed();
    });
    connect(this, &QsciScintilla::linesChanged, this, &CodeEditor::fitLineNumberMargin);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length) {
                holdChange(position, type, length);
            });
    // Connected before any lexer is set, so a lexer asked for styles mid-edit sees every change.
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this, &CodeEditor::reportHeldChange);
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
    const QScopedValueRollback notAnEdit(replacing_, true);
    // The program's own text goes in even while the user may not edit. A text that is never
    // recorded and taken out again leaves the old one's undo history true.
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETREADONLY, false);
    SendScintilla(SCI_SETUNDOCOLLECTION, false);
    const auto restore = qScopeGuard([this, readOnly] {
        SendScintilla(SCI_SETUNDOCOLLECTION, true);
        SendScintilla(SCI_SETREADONLY, readOnly);
    });
    LoadingSink sink(*this);
    try {
        read(sink);
    } catch (...) {
        sink.drop();
        throw;
    }
    if (sink.finish())
        SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void CodeEditor::replaceText(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    loadText([&utf8](SourceTextSink& sink) {
        sink.reserve(utf8.size());
        sink.append(utf8);
    });
}

// The new text goes in after the old one, which stays until the new one is all in: a read that
// fails takes out what it gave, and the document is as it was, caret, view and undo history
// included. Appending keeps the caret and the view where they are; both take an explicit length,
// so a NUL character in a file survives. The insertions are hidden from Scintilla's notices while
// they come, since QScintilla would count the whole text so far for each (see editQuietly), and
// told as one, after the old text is deleted.
CodeEditor::LoadingSink::LoadingSink(CodeEditor& editor) : editor_(editor) {}

void CodeEditor::LoadingSink::reserve(qsizetype size) {
    start();
    // The room is taken at once, so that the text is not copied each time it outgrows its buffer;
    // a little more than the text, since Scintilla grows a full buffer, a copy of it, as soon as
    // anything reads the whole text at once.
    editor_.SendScintilla(SCI_ALLOCATE,
                          static_cast<unsigned long>(oldLength_ + size + kLoadingSlack));
}

void CodeEditor::LoadingSink::append(QByteArrayView utf8) {
    start();
    editor_.SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
}

void CodeEditor::LoadingSink::start() {
    if (mask_)
        return;
    oldLength_ = editor_.SendScintilla(SCI_GETLENGTH);
    mask_ = editor_.SendScintilla(SCI_GETMODEVENTMASK);
    editor_.SendScintilla(SCI_SETMODEVENTMASK, 0UL);
}

void CodeEditor::LoadingSink::drop() {
    if (!mask_)
        return;
    editor_.SendScintilla(SCI_DELETERANGE, oldLength_,
                          editor_.SendScintilla(SCI_GETLENGTH) - oldLength_);
    editor_.SendScintilla(SCI_SETMODEVENTMASK, *std::exchange(mask_, std::nullopt));
}

bool CodeEditor::LoadingSink::finish() {
    if (!mask_)
        return false;
    editor_.SendScintilla(SCI_SETMODEVENTMASK, *std::exchange(mask_, std::nullopt));
    editor_.SendScintilla(SCI_DELETERANGE, 0UL, oldLength_);
    editor_.SendScintilla(SCI_SETEMPTYSELECTION, 0UL);
    editor_.SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    const long length = editor_.SendScintilla(SCI_GETLENGTH);
    if (length == 0)
        return true;
    const auto* text =
        reinterpret_cast<const char*>(editor_.SendScintilla(SCI_GETRANGEPOINTER, 0, length));
    Q_EMIT editor_.SCN_MODIFIED(0, SC_MOD_INSERTTEXT | SC_PERFORMED_USER, text, int(length),
                                editor_.lines() - 1, 0, 0, 0, 0, 0);
    return true;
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

// QScintilla turns every insertion and deletion into an accessibility notice whose character
// offset it counts from the start of the text, whether or not anything listens: typing at the end
// of a big source walked the whole text on every key. While no assistive tool listens, the edits
// the user makes are hidden from that notice and reported with the same signal, with the same
// figures, as soon as each is made: at the next change, at a styling request, at the end.
template <typename Edit> void CodeEditor::editQuietly(Edit edit) {
    if (quietEdits_ > 0 || QAccessible::isActive()) {
        edit();
        return;
    }
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, mask & ~kMadeChangeBits);
    ++quietEdits_;
    edit();
    --quietEdits_;
    SendScintilla(SCI_SETMODEVENTMASK, mask);
    reportHeldChange();
}

void CodeEditor::holdChange(int position, int type, int length) {
    if (quietEdits_ == 0 || !(type & kComingChangeBits))
        return;
    // A change is announced once the one before it is complete.
    reportHeldChange();
    HeldChange change{position, type, length, lines(), {}};
    if (type & SC_MOD_BEFOREDELETE)
        change.deleted = QByteArray(
            reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, position, length)),
            length);
    held_ = std::move(change);
}

void CodeEditor::reportHeldChange() {
    if (!held_)
        return;
    const HeldChange change = *std::exchange(held_, std::nullopt);
    const bool inserted = change.type & SC_MOD_BEFOREINSERT;
    const int type =
        (change.type & ~kComingChangeBits) | (inserted ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT);
    const char* text = inserted ? reinterpret_cast<const char*>(SendScintilla(
                                      SCI_GETRANGEPOINTER, change.position, change.length))
                                : change.deleted.constData();
    Q_EMIT SCN_MODIFIED(change.position, type, text, change.length, lines() - change.linesBefore, 0,
                        0, 0, 0, 0);
}

void CodeEditor::undo() {
    editQuietly([this] { QsciScintilla::undo(); });
}

void CodeEditor::redo() {
    editQuietly([this] { QsciScintilla::redo(); });
}

void CodeEditor::cut() {
    editQuietly([this] { QsciScintilla::cut(); });
}

void CodeEditor::paste() {
    editQuietly([this] { QsciScintilla::paste(); });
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
    editQuietly([this, event] {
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
    editQuietly([this, event] { QsciScintilla::inputMethodEvent(event); });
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

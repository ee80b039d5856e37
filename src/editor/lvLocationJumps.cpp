// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvLocationJumps.h"

#include "editor/lvSourceFormat.h"
#include "qsp/lvLocationReference.h"
#include "qsp/lvLocations.h"

#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace editor {

void showLocationLine(CodeEditor& editor, int line) {
    editor.placeCaret(line, 0);
    // The editor has limited the line to the text.
    editor.showLineAtTop(editor.caretPosition().line);
    editor.setFocus();
}

LocationJumps::LocationJumps(CodeEditor& editor) : QObject(&editor), editor_(editor) {
    editor_.viewport()->installEventFilter(this);
}

std::optional<QString> LocationJumps::jumpFromCaret() {
    const std::optional<QString> name = nameAtCaret();
    if (!name)
        return u"Под курсором нет имени локации"_s;
    // Read afresh: the list may not have caught up with the last edits yet.
    const std::optional<int> line =
        qsp::lineOfLocation(qsp::findLocations(editor_.utf8Text()), *name);
    if (!line)
        return u"Локация «%1» не найдена"_s.arg(*name);
    history_.push_back({editor_.caretPosition(), editor_.firstVisibleLine()});
    if (history_.size() > historySize)
        history_.pop_front();
    showLocationLine(editor_, *line);
    return std::nullopt;
}

void LocationJumps::goBack() {
    if (history_.empty())
        return;
    const Place place = history_.back();
    history_.pop_back();
    editor_.placeCaret(place.caret.line, place.caret.column);
    editor_.setFirstVisibleLine(place.topRow);
    editor_.setFocus();
}

std::optional<QString> LocationJumps::nameAtCaret() const {
    using Sci = QsciScintillaBase;
    const long position = editor_.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = editor_.SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    const long lineStart = editor_.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long lineEnd = editor_.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    const QByteArrayView text = editor_.utf8Text();
    const QString beforeCaret = textOfUtf8(text.sliced(lineStart, position - lineStart));
    const QString afterCaret = textOfUtf8(text.sliced(position, lineEnd - position));
    // A caret beyond the line's end stands that far past its last character.
    const long virtualSpace = editor_.SendScintilla(
        Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, editor_.SendScintilla(Sci::SCI_GETMAINSELECTION));
    return qsp::locationNameAt(beforeCaret + afterCaret, beforeCaret.size() + virtualSpace);
}

bool LocationJumps::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // Told once the editor has ended the click: ending it puts the caret back under the mouse.
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() & Qt::ControlModifier)
            QMetaObject::invokeMethod(this, &LocationJumps::ctrlClicked, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace editor

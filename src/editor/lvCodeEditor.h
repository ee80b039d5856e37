// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvSourceFormat.h"

// QScintilla's headers use Qt's bare keywords, which this project switches off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QByteArray>
#include <QByteArrayView>
#include <QKeySequence>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class QMenu;

namespace editor {

class ChangeNotices;

// A caret place in the text: zero-based line and column, the column counting characters with
// tabs expanded and including the virtual space beyond the end of the line.
struct CaretPosition {
    int line = 0;
    int column = 0;

    friend bool operator==(const CaretPosition&, const CaretPosition&) = default;
};

// The QSP code editor: QScintilla set up for QSP sources, plus the line store's line-break
// style and the notifications the main window relies on. Every edit made through the editor
// (typing, deleting, cut, paste, undo, redo, drag and drop) emits changed(); the program's own
// replaceText() does not, because loading a document is not an edit.
class CodeEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // Replaces the whole text with the pieces read() gives the sink, without an undo history;
    // caret and view go to the top. The editor takes each piece as it comes, and tells of the new
    // text once, when it is all in. When read() throws, the editor keeps its text, caret, view and
    // undo history. A read-only editor takes the text too.
    void loadText(const std::function<void(SourceTextSink&)>& read);
    // The same with a whole text.
    void replaceText(QStringView text);
    // The whole text, NUL characters included.
    QString documentText() const;
    // The text as lines; a break ends at CR LF, CR or LF, as the editor shows it.
    QStringList textLines() const;
    // The editor's own bytes, without a copy; valid until the next change of the text.
    QByteArrayView utf8Text() const;

    // The encoding and line-break style the text is written with: those of the file read last.
    SourceFormat sourceFormat() const { return format_; }
    void setSourceFormat(SourceFormat format) { format_ = format; }

    // Moves the caret to line and column, the line limited to the text; a column past the end
    // of the line goes into virtual space. The caret is scrolled into view.
    void placeCaret(int line, int column);
    CaretPosition caretPosition() const;
    // The display row (counting wrapped rows) at which a line of the text begins; lines that
    // have not been wrapped yet count one row each.
    int displayRowOfLine(int line) const;
    // Makes the row at which the line begins the top row of the view, as far as the view can
    // scroll: near the end of the text the last line stays at the bottom.
    void showLineAtTop(int line);

    // Offsets count the UTF-16 code units of documentText() before a place; the editor's own
    // positions count the bytes of its UTF-8 text. Both ways are one walk over the text before
    // the place, without decoding it.
    qsizetype offsetOfPosition(long position) const;
    long positionOfOffset(qsizetype offset) const;
    // The selection from its start to its end, as offsets.
    std::pair<qsizetype, qsizetype> selectedOffsets() const;
    // Selects from start to end (offsets), the caret at the end, and scrolls the selection into
    // view; start == end places the caret.
    void selectOffsets(qsizetype start, qsizetype end);
    // Replaces the text from start to end (offsets) as one edit that one undo takes back.
    void replaceOffsets(qsizetype start, qsizetype end, QStringView text);

    // The menu shown on a right click instead of QScintilla's own.
    void setContextMenu(QMenu* menu) { contextMenu_ = menu; }
    // Leaves these keys to the window's shortcuts, unbinding QScintilla's commands from them.
    void releaseKeys(std::initializer_list<QKeySequence> keys);

    void undo() override;
    void redo() override;
    void cut() override;
    void paste() override;

Q_SIGNALS:
    void changed();
    void clicked();
    void keyReleased();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setUpAppearance();
    void setUpEditing();
    void passAsCommand(QKeyEvent& event);
    void insertSmartTab();
    bool deleteSmartIndent();
    int virtualSpace() const;
    QString lineWithoutBreak(int line) const;
    void showTopLineHint(int topRow);
    void fitLineNumberMargin();

    ChangeNotices* notices_ = nullptr;
    SourceFormat format_;
    QMenu* contextMenu_ = nullptr;
};

} // namespace editor

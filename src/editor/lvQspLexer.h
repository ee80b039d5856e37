// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "syntax/SynUniEngine.h"

// QScintilla's headers use Qt's bare keywords, which this project switches off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QByteArray>
#include <QMetaObject>
#include <memory>
#include <optional>
#include <vector>

namespace editor {

// Colours a QsciScintilla with a rule-driven highlighter (in the editor, the QSP
// rules): one editor style per attribute, the background of the root range's text as
// the editor background. It colours only the lines the editor asks for and skips every
// line whose text is unchanged and that starts in the same range as when it was last
// coloured, so an edit restyles only the lines whose start state it changed. The styles
// of consecutive lines reach the editor in one call, long runs of one attribute in two
// styles, word by word, so that the editor measures their words once for the whole text.
class QspLexer : public QsciLexerCustom {
    Q_OBJECT

public:
    // Throws platform::Exception when the rules are not prepared or need more editor
    // styles or line states than the editor can keep.
    explicit QspLexer(std::unique_ptr<const syntax::SynUniSyn> rules, QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    bool defaultEolFill(int style) const override;
    const char* wordCharacters() const override;

    void setEditor(QsciScintilla* editor) override;
    void styleText(int start, int end) override;

    // The rules' attribute that an editor style shows: a long run of one attribute is told to
    // the editor in two styles that look the same (see splitLongRuns).
    static int attributeOfStyle(int style);

    // How many lines have been coloured since the lexer was created; lines skipped
    // because their colouring was still valid are not counted.
    qint64 restyledLines() const { return restyledLines_; }

    using QsciLexer::defaultColor;
    using QsciLexer::defaultFont;
    using QsciLexer::defaultPaper;

private:
    struct LineRecord {
        syntax::SynState start;
        syntax::SynState end;
    };

    void handleModified(int position, int modificationType, const char* text, int length,
                        int linesAdded);
    void forgetLines(std::size_t first, std::size_t last);
    std::optional<LineRecord> record(int line) const;
    syntax::SynState styleLine(int line, syntax::SynState start);
    void sendPendingStyles();
    const syntax::SynAttributes* attributesOf(int style) const;
    int lineEnd(int line) const;
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    std::unique_ptr<const syntax::SynUniSyn> rules_;
    QByteArray wordCharacters_;
    QMetaObject::Connection modifiedConnection_;
    // Per line of the text, what it was last coloured from and to; kept here rather than in
    // the editor's line states, because every change of those makes the editor repaint.
    std::vector<int> records_;
    // Styles of consecutive lines not yet sent, and where they begin.
    QByteArray pendingStyles_;
    int pendingStart_ = 0;
    std::vector<syntax::SynToken> tokens_;
    qint64 restyledLines_ = 0;
};

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvHighlighter.h"
#include "editor/lvQspLexer.h"

#include <memory>

// The QSP highlighter in the code editor. The input is a first text, up to the first zero
// byte, and after it a script of edits (insertions, deletions, line breaks of every kind)
// with partial restyling in between, as painting does; so any QSP file is an input too. Once the
// text is styled to the end, every byte has the style it gets when the final text is styled whole
// in a fresh editor.
using namespace Qt::StringLiterals;
using Sci = QsciScintillaBase;

namespace {

// A code editor coloured by the QSP rules, as the main window sets it up.
class ColouredEditor {
public:
    ColouredEditor() {
        widget_.setLexer(new editor::QspLexer(std::make_unique<TQSPHighlighter>(), &widget_));
    }

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return widget_.SendScintilla(message, wParam, lParam);
    }
    int length() const { return int(send(Sci::SCI_GETLENGTH)); }
    QByteArray text() const { return widget_.bytes(0, length()).left(length()); }

    // Empties the text; the lexer forgets it through the same notifications as any deletion.
    void clear() {
        send(Sci::SCI_CLEARALL);
        send(Sci::SCI_EMPTYUNDOBUFFER);
    }
    void insert(int position, const QByteArray& bytes) {
        widget_.SendScintilla(Sci::SCI_INSERTTEXT, uintptr_t(position), bytes.constData());
    }
    void remove(int position, int count) { send(Sci::SCI_DELETERANGE, position, count); }
    // Styles from where styling stopped up to position, as a repaint of that part would.
    void styleUpTo(int position) const {
        send(Sci::SCI_COLOURISE, send(Sci::SCI_GETENDSTYLED), position);
    }
    void styleToEnd() const { styleUpTo(-1); }

    QByteArray styles() const {
        QByteArray styles;
        for (int position = 0, end = length(); position < end; ++position)
            styles += char(send(Sci::SCI_GETSTYLEAT, position));
        return styles;
    }

private:
    editor::CodeEditor widget_;
};

QByteArray lineBreak(std::uint8_t choice) {
    constexpr const char* breaks[] = {"\n", "\r", "\r\n", "\n\r"};
    return breaks[choice % 4];
}

void runEdits(ColouredEditor& edited, fuzz::ByteReader& script) {
    while (!script.atEnd()) {
        const std::uint8_t operation = script.byte() % 4;
        const int position = script.upTo(edited.length());
        switch (operation) {
        case 0:
            edited.insert(position, script.piece(script.byte() % 8 + 1));
            break;
        case 1:
            edited.insert(position, lineBreak(script.byte()));
            break;
        case 2:
            edited.remove(position, std::min(script.byte() % 8 + 1, edited.length() - position));
            break;
        default:
            edited.styleUpTo(position);
            break;
        }
    }
}

QString describe(const QByteArray& text, const QByteArray& styles) {
    return u"text  %1\nstyles %2"_s.arg(QString::fromLatin1(text.left(80).toHex(' ')),
                                        QString::fromLatin1(styles.left(80).toHex(' ')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ensureApplication();
    const QByteArrayView input = fuzzBytes(data, size);
    const qsizetype zero = input.indexOf('\0');
    const qsizetype textEnd = zero < 0 ? input.size() : zero;
    fuzz::ByteReader script(input.sliced(std::min(textEnd + 1, input.size())));
    // Building the highlighter's lookup tables costs more than most inputs, so both editors
    // live for the whole run and start each input empty.
    static ColouredEditor edited;
    static ColouredEditor whole;
    edited.clear();
    whole.clear();
    edited.insert(0, input.first(textEnd).toByteArray());
    edited.styleToEnd();
    runEdits(edited, script);
    edited.styleToEnd();

    const QByteArray text = edited.text();
    whole.insert(0, text);
    whole.styleToEnd();
    fuzz::check(edited.styles() == whole.styles(),
                "styles after edits are those of the text styled whole",
                describe(text, edited.styles()) + u"\nwhole "_s +
                    QString::fromLatin1(whole.styles().left(80).toHex(' ')));
    return 0;
}

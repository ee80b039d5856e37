// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvQspLexFormat.h"

#include "editor/lvHighlighter.h"

namespace editor {

QString qspTokenMarkup(const QStringList& lines) {
    const TQSPHighlighter highlighter;
    QString markup;
    syntax::SynState state;
    std::vector<syntax::SynToken> tokens;
    for (const QString& line : lines) {
        tokens.clear();
        // The state a line ends in is the one the next line starts in, so a range left open on one
        // line colours the following ones; tokens are cleared so each line writes only its own.
        state = highlighter.scanLine(line, state, tokens);
        for (const syntax::SynToken& token : tokens) {
            markup += u'{';
            markup += highlighter.attributes()[token.attribute]->name;
            markup += u'}';
            // start and length are UTF-16 positions within this line.
            markup += QStringView(line).sliced(token.start, token.length);
        }
        markup += u'\n';
    }
    return markup;
}

} // namespace editor

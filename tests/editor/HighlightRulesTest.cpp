// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvHighlighter.h"

#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;
using syntax::SynState;
using syntax::SynToken;

namespace {

// The single token a text scans to in the code range, as "{Attribute}text"; several
// tokens are joined.
QString tokensOf(const TQSPHighlighter& rules, const QString& text) {
    std::vector<SynToken> tokens;
    rules.scanLine(text, SynState{}, tokens);
    QString markup;
    for (const SynToken& token : tokens)
        markup += u'{' + rules.attributes()[token.attribute]->name + u'}' +
                  text.sliced(token.start, token.length);
    return markup;
}

struct GroupSize {
    const char* name;
    qsizetype words;
};

// Every word of every group, however its ASCII letters are cased, is one token of its
// group when it stands alone or before a delimiter, and plain code text when a word
// character follows it.
TEST(QspHighlighterRules, EveryGroupWordIsFoundInAnyCase) {
    const TQSPHighlighter rules;
    const GroupSize expected[] = {
        {"Operators", 49}, {"Symbols", 23}, {"Logic", 4}, {"Funcs", 31}, {"Sysvars", 35}};
    const auto& groups = rules.rootRange().keyLists();
    ASSERT_EQ(groups.size(), std::size(expected));
    std::set<QString> seen;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const QString group = groups[g]->attributes().name;
        EXPECT_EQ(group, QString::fromLatin1(expected[g].name));
        EXPECT_EQ(groups[g]->keywords().size(), expected[g].words) << expected[g].name;
        for (const QString& word : groups[g]->keywords()) {
            EXPECT_TRUE(seen.insert(word.toLower()).second) << "twice: " << word.toStdString();
            for (const QString& text : {word, word.toUpper(), word.left(1).toUpper() + word.mid(1)})
                EXPECT_EQ(tokensOf(rules, text), u'{' + group + u'}' + text);
            EXPECT_EQ(tokensOf(rules, word + u" "_s), u'{' + group + u'}' + word + u"{Code} "_s);
            if (!syntax::SynUniSyn::isDelimiter(word.back())) {
                EXPECT_EQ(tokensOf(rules, word + u"z"_s), u"{Code}"_s + word + u'z');
            }
        }
    }
}

// The apostrophe, "!" and "#" open ranges instead of being symbols.
TEST(QspHighlighterRules, RangeMarksAreNoSymbols) {
    const TQSPHighlighter rules;
    EXPECT_EQ(tokensOf(rules, u"'"_s), u"{String}'"_s);
    EXPECT_EQ(tokensOf(rules, u"!"_s), u"{Comment}!"_s);
    EXPECT_EQ(tokensOf(rules, u"#"_s), u"{Header}#"_s);
}

} // namespace

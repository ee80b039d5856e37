// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvLocationReference.h"

#include "qsp/lvBuiltins.h"

#include <algorithm>
#include <array>

namespace qsp {

namespace {

// A jump statement takes its first argument bare or in parentheses; a function call only in
// parentheses.
enum class Keyword { None, Statement, Function };

const std::array<QStringView, 6> statementKeywords{u"gt",    u"goto", u"xgt",
                                                   u"xgoto", u"gs",   u"gosub"};
const std::array<QStringView, 2> functionKeywords{u"func", u"$func"};

// Most characters of a source are ASCII, which needs no look-up in Unicode's tables.
bool isNameCharacter(QChar c) {
    const char16_t code = c.unicode();
    if (code < 0x80)
        return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
               (code >= u'0' && code <= u'9') || code == u'_' || code == u'$';
    return c.isLetterOrNumber();
}

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

bool isOneOf(QStringView word, const auto& keywords) {
    return std::any_of(keywords.begin(), keywords.end(),
                       [word](QStringView keyword) { return isKeyword(word, keyword); });
}

Keyword keywordOf(QStringView word) {
    if (isOneOf(word, statementKeywords))
        return Keyword::Statement;
    if (isOneOf(word, functionKeywords))
        return Keyword::Function;
    return Keyword::None;
}

qsizetype skipBlanks(QStringView line, qsizetype i) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    return i;
}

qsizetype wordEnd(QStringView line, qsizetype i) {
    while (i < line.size() && isNameCharacter(line[i]))
        ++i;
    return i;
}

// A string's text and the index just after its closing quote.
struct QuotedText {
    QString text;
    qsizetype end = 0;
};

// The index after the string whose opening quote is at start; nothing when the line ends inside
// it. Skipping a string needs no copy of its text.
std::optional<qsizetype> quotedEnd(QStringView line, qsizetype start) {
    const QChar quote = line[start];
    for (qsizetype i = start + 1; i < line.size(); ++i) {
        if (line[i] != quote)
            continue;
        if (i + 1 < line.size() && line[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return std::nullopt;
}

// The string whose opening quote is at start; nothing when the line ends inside it.
std::optional<QuotedText> readQuoted(QStringView line, qsizetype start) {
    const QChar quote = line[start];
    const std::optional<qsizetype> end = quotedEnd(line, start);
    if (!end)
        return std::nullopt;
    // A doubled quote stands for one; the rest of the string is copied as it is, at once.
    QString text = line.sliced(start + 1, *end - start - 2).toString();
    if (text.contains(quote))
        text.replace(QString(2, quote), QString(quote));
    return QuotedText{text, *end};
}

// The first argument after a keyword that ends at from, when it is one string and nothing more:
// what follows the string ends the argument, the statement or a block in braces, or (a word such
// as "else") goes on with the next statement.
std::optional<QuotedText> stringArgument(QStringView line, qsizetype from, Keyword keyword) {
    qsizetype i = skipBlanks(line, from);
    const bool inParentheses = i < line.size() && line[i] == u'(';
    if (keyword == Keyword::Function && !inParentheses)
        return std::nullopt;
    if (inParentheses)
        i = skipBlanks(line, i + 1);
    if (i == line.size() || !isQuote(line[i]))
        return std::nullopt;
    std::optional<QuotedText> argument = readQuoted(line, i);
    if (!argument)
        return std::nullopt;
    const qsizetype next = skipBlanks(line, argument->end);
    const bool argumentEnds = next == line.size() || line[next] == u',' || line[next] == u'&' ||
                              line[next] == u'}' || (inParentheses && line[next] == u')') ||
                              (!inParentheses && isNameCharacter(line[next]));
    return argumentEnds ? argument : std::nullopt;
}

// Calls found(reference) for each reference of the line in order, until it returns true.
template <typename Found> void forEachReference(QStringView line, Found found) {
    // A statement starts the line and follows "&", the colon of an "if" or "act", an opening
    // brace and "else"; one that starts with "!" is a comment up to the line's end.
    bool statementStarts = true;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t') {
            ++i;
            continue;
        }
        if (statementStarts && c == u'!')
            return;
        statementStarts = c == u'&' || c == u':' || c == u'{';
        if (isQuote(c)) {
            const std::optional<qsizetype> skipped = quotedEnd(line, i);
            if (!skipped)
                return;
            i = *skipped;
            continue;
        }
        if (!isNameCharacter(c)) {
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(line, i);
        if (std::optional<LocationReference> reference = referenceOfWord(line, i, end)) {
            const qsizetype argumentEnd = reference->end;
            if (found(std::move(*reference)))
                return;
            i = argumentEnd;
            continue;
        }
        statementStarts = isKeyword(line.sliced(i, end - i), u"else");
        i = end;
    }
}

} // namespace

std::optional<LocationReference> referenceOfWord(QStringView line, qsizetype begin, qsizetype end) {
    const Keyword keyword = keywordOf(line.sliced(begin, end - begin));
    if (keyword == Keyword::None)
        return std::nullopt;
    std::optional<QuotedText> argument = stringArgument(line, end, keyword);
    if (!argument)
        return std::nullopt;
    return LocationReference{std::move(argument->text), begin, argument->end};
}

std::optional<QString> locationNameAt(QStringView line, qsizetype column) {
    std::optional<QString> name;
    forEachReference(line, [&](LocationReference&& reference) {
        if (column < reference.begin || column > reference.end)
            return false;
        name = std::move(reference.name);
        return true;
    });
    return name;
}

std::vector<LocationReference> locationReferences(QStringView line) {
    std::vector<LocationReference> references;
    forEachReference(line, [&](LocationReference&& reference) {
        references.push_back(std::move(reference));
        return false;
    });
    return references;
}

} // namespace qsp

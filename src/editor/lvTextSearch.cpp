// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvTextSearch.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// The word characters that whole-word plain matching looks for around a match: letters and digits
// of any alphabet, and the underscore.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// A text edge counts as a non-word neighbour, which is why each side checks its bound before
// indexing.
bool standsAlone(QStringView text, TextMatch match) {
    return (match.start == 0 || !isWordCharacter(text[match.start - 1])) &&
           (match.end() == text.size() || !isWordCharacter(text[match.end()]));
}

QRegularExpression compileExpression(const QString& pattern, SearchOptions options) {
    // With Unicode properties, \w and \b cover every alphabet; with Multiline, ^ and $ also match
    // at each line break.
    QRegularExpression::PatternOptions patternOptions =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (!options.matchCase)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression expression(pattern, patternOptions);
    // The pattern compiles alone first, so that its own parentheses are balanced inside the group
    // and its errors point into what the user typed.
    if (expression.isValid() && options.wholeWords)
        expression.setPattern(u"(?<!\\w)(?:"_s + pattern + u")(?!\\w)"_s);
    // An invalid expression is returned unwrapped, so isValid and errorString report on the user's
    // own pattern.
    return expression;
}

// A replacement text cut into literal runs and capture references, read once for every match.
class ReplacementTemplate {
public:
    // A reference takes exactly one digit, so "$12" is capture 1 followed by the literal "2", and
    // "\1-$$" becomes capture 1 then the literal "-$".
    explicit ReplacementTemplate(QStringView replacement) {
        QString literal;
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            const QChar c = replacement[i];
            // A null QChar past the end is neither a digit nor an escape, so a trailing "\" or "$"
            // stays literal.
            const QChar next = i + 1 < replacement.size() ? replacement[i + 1] : QChar();
            if ((c == u'\\' || c == u'$') && next >= u'0' && next <= u'9') {
                addLiteral(literal);
                // The pending literal is closed first so that pieces keep text order; ++i then
                // skips the digit.
                pieces_.push_back({{}, next.unicode() - u'0'});
                ++i;
            } else if (const QChar escaped = escapedCharacter(c, next); !escaped.isNull()) {
                // An unknown pair such as "\x" gets no escape and falls to the plain branch, which
                // keeps the backslash and reads "x" in the next round.
                literal += escaped;
                ++i;
            } else {
                literal += c;
            }
        }
        // An empty replacement leaves no pieces, so appendTo adds nothing.
        addLiteral(literal);
    }

    void appendTo(QString& out, const QRegularExpressionMatch& match) const {
        for (const Piece& piece : pieces_) {
            // A group that does not exist or took no part in the match gives a null view from Qt,
            // so it adds nothing.
            if (piece.group < 0)
                out += piece.literal;
            else
                out += match.capturedView(piece.group);
        }
    }

private:
    struct Piece {
        QString literal;
        int group = -1;
    };

    static QChar escapedCharacter(QChar c, QChar next) {
        if (c == u'$')
            return next == u'$' ? next : QChar();
        if (c != u'\\')
            return {};
        switch (next.unicode()) {
        case u'n':
            return u'\n';
        case u't':
            return u'\t';
        case u'\\':
            return u'\\';
        default:
            return {};
        }
    }

    void addLiteral(QString& literal) {
        if (!literal.isEmpty())
            pieces_.push_back({std::exchange(literal, {}), -1});
    }

    std::vector<Piece> pieces_;
};

} // namespace

// Walks the matches of a search through a text from a position, in order, without overlaps.
class TextSearch::Cursor {
public:
    // Both the search and the text are held by reference and must outlive the cursor. from is
    // clamped to [0, size], so an out-of-range start still works.
    Cursor(const TextSearch& search, const QString& text, qsizetype from)
        : search_(search), text_(text), position_(std::clamp<qsizetype>(from, 0, text.size())) {
        // Qt's global-match iterator tracks the position and steps past empty matches; position_
        // serves only the plain path.
        if (search.options_.regularExpression)
            matches_ = search.expression_.globalMatch(text, position_);
    }

    // Empty matches of a regular expression included.
    std::optional<TextMatch> next() {
        return search_.options_.regularExpression ? nextExpressionMatch() : nextPlainMatch();
    }

    // The next match that holds at least one character.
    std::optional<TextMatch> nextNonEmpty() {
        std::optional<TextMatch> match = next();
        while (match && match->length == 0)
            match = next();
        return match;
    }

    // The captures of the match next() gave last; for regular expressions only.
    const QRegularExpressionMatch& captures() const { return last_; }

private:
    // When whole words reject an occurrence, the scan resumes one unit later: for "ab" in "xab
    // ab", index 1 fails because "x" precedes it, and index 4 is taken.
    std::optional<TextMatch> nextPlainMatch() {
        const qsizetype length = search_.pattern_.size();
        for (qsizetype start = search_.matcher_.indexIn(text_, position_); start >= 0;
             start = search_.matcher_.indexIn(text_, start + 1)) {
            const TextMatch match{start, length};
            if (!search_.options_.wholeWords || standsAlone(text_, match)) {
                // The next search starts after this match, so matches never overlap.
                position_ = match.end();
                return match;
            }
        }
        // Once exhausted, later calls start at the end and return nothing at once.
        position_ = text_.size();
        return std::nullopt;
    }

    std::optional<TextMatch> nextExpressionMatch() {
        if (!matches_.hasNext())
            return std::nullopt;
        last_ = matches_.next();
        // last_ keeps the whole match so that captures() can feed the replacement template.
        return TextMatch{last_.capturedStart(), last_.capturedLength()};
    }

    const TextSearch& search_;
    const QString& text_;
    qsizetype position_;
    QRegularExpressionMatchIterator matches_;
    QRegularExpressionMatch last_;
};

// text is taken by value; a range from no matches (start = end = 0, empty text) leaves it
// unchanged.
QString withReplacement(QString text, const ReplacedRange& range) {
    return text.replace(range.start, range.end - range.start, range.text);
}

TextSearch::TextSearch(const QString& pattern, SearchOptions options)
    : pattern_(pattern), options_(options),
      matcher_(pattern, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) {
    if (options.regularExpression)
        expression_ = compileExpression(pattern, options);
}

bool TextSearch::isValid() const {
    // An empty plain pattern would match everywhere, so it counts as invalid just as a broken
    // expression does.
    return !pattern_.isEmpty() && (!options_.regularExpression || expression_.isValid());
}

QString TextSearch::errorString() const {
    return options_.regularExpression && !expression_.isValid() ? expression_.errorString()
                                                                : QString();
}

std::optional<FoundMatch> TextSearch::find(const QString& text, qsizetype from,
                                           SearchDirection direction) const {
    if (!isValid())
        return std::nullopt;
    if (direction == SearchDirection::Forward) {
        if (const std::optional<TextMatch> match = Cursor(*this, text, from).nextNonEmpty())
            return FoundMatch{*match, false};
        // Nothing lies at or after from, so the search starts again at 0 and the result is marked
        // wrapped.
        if (const std::optional<TextMatch> match = Cursor(*this, text, 0).nextNonEmpty())
            return FoundMatch{*match, true};
        return std::nullopt;
    }
    // Matches are only found forward: the last one before from is the one before the first
    // after it, and with none before, the last of all is the wrapped result.
    Cursor cursor(*this, text, 0);
    std::optional<TextMatch> last;
    while (const std::optional<TextMatch> match = cursor.nextNonEmpty()) {
        // With matches at 2, 8 and 15 and from 10, the walk returns 8, not wrapped.
        if (match->start >= from && last && last->start < from)
            return FoundMatch{*last, false};
        last = match;
    }
    if (!last)
        return std::nullopt;
    // From 1, no match precedes from, so the walk ends on 15, wrapped because 15 >= 1; from 20
    // also gives 15, but not wrapped.
    return FoundMatch{*last, last->start >= from};
}

std::optional<TextMatch> TextSearch::matchAt(const QString& text, qsizetype start) const {
    if (!isValid())
        return std::nullopt;
    const std::optional<TextMatch> match = Cursor(*this, text, start).nextNonEmpty();
    // The first non-empty match at or after start must begin exactly at start; a later one means
    // none is there.
    return match && match->start == start ? match : std::nullopt;
}

QString TextSearch::replacementFor(const QString& text, TextMatch match,
                                   const QString& replacement) const {
    if (!options_.regularExpression)
        return replacement;
    QString out;
    // The match is run again, anchored at its start, to recover its captures. The full text is
    // passed so that lookbehinds and the whole-word guard still see what precedes it.
    ReplacementTemplate(replacement)
        .appendTo(out, expression_.match(text, match.start, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption));
    return out;
}

ReplacedRange TextSearch::replaceAll(const QString& text, const QString& replacement,
                                     qsizetype caret) const {
    // caret stays as given when the search is invalid or finds nothing.
    ReplacedRange result{.caret = caret};
    if (!isValid())
        return result;
    const ReplacementTemplate expanded(replacement);
    const QStringView source(text);
    Cursor cursor(*this, text, 0);
    // -1 until the first match; after that, the old-text index up to which text has been copied.
    qsizetype copied = -1;
    // The net change in length from the matches that end at or before the caret.
    qsizetype shift = 0;
    bool caretInsideMatch = false;
    // next rather than nextNonEmpty: an empty match of a regular expression is replaced too.
    while (const std::optional<TextMatch> match = cursor.next()) {
        if (copied < 0) {
            result.start = copied = match->start;
            result.text.reserve(text.size() - match->start);
        }
        // Text between the previous match and this one is carried over unchanged.
        result.text += source.sliced(copied, match->start - copied);
        const qsizetype replacedAt = result.text.size();
        if (options_.regularExpression)
            expanded.appendTo(result.text, cursor.captures());
        else
            result.text += replacement;
        copied = match->end();
        ++result.count;
        // Once the caret is inside a match, later matches lie after it and cannot move it.
        if (caretInsideMatch)
            continue;
        if (match->end() <= caret) {
            // For "a-b-c" with "-" replaced by "==" and the caret at 4, each match adds 1, so
            // shift is 2 and the caret goes to 6, still before "c" in "a==b==c".
            shift += result.text.size() - replacedAt - match->length;
        } else if (match->start < caret) {
            // Only a caret strictly inside a match moves here, to its replacement's start in
            // new-text terms; a caret at a match's start stays before it.
            result.caret = result.start + replacedAt;
            caretInsideMatch = true;
        }
    }
    // With no match, copied is -1, so start and end are both 0 and the range is empty.
    result.end = std::max(copied, result.start);
    if (!caretInsideMatch)
        result.caret = caret + shift;
    return result;
}

} // namespace editor

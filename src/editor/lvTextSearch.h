// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringMatcher>
#include <QStringView>
#include <optional>

namespace editor {

struct SearchOptions {
    bool matchCase = false;
    // A match must not have a letter, digit or "_" right before or after it.
    bool wholeWords = false;
    bool regularExpression = false;
};

enum class SearchDirection { Forward, Backward };

// A match in a text, in UTF-16 code units.
struct TextMatch {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

struct FoundMatch {
    TextMatch match;
    // The search reached the end of the text (the start, searching backward) and went on from
    // the other end.
    bool wrapped = false;

    friend bool operator==(const FoundMatch&, const FoundMatch&) = default;
};

// What replacing every match changes: the text from start to end of the old text becomes text,
// and the caret kept across the change moves to caret.
struct ReplacedRange {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text{};
    qsizetype count = 0;
    qsizetype caret = 0;
};

// The old text with the range replaced.
QString withReplacement(QString text, const ReplacedRange& range);

// One search of a pattern with its options. Case-insensitive matching folds case as Unicode does,
// so Cyrillic letters (Ё and ё, А and а) match as Latin ones do. A regular expression is Perl's
// kind, with \w and \b knowing every alphabet; its replacement text may name captures as \1 or
// $1 (\0 or $0 is the whole match), and \n, \t, \\ and $$ stand for a line break, a tab, "\"
// and "$". A plain pattern's replacement is taken as it is.
class TextSearch {
public:
    TextSearch(const QString& pattern, SearchOptions options);

    // False for an empty pattern or a regular expression that does not compile.
    bool isValid() const;
    // Why a regular expression does not compile; empty otherwise.
    QString errorString() const;

    // Forward: the first match starting at or after from; backward: the last match starting
    // before from. When that side of the text has none, the search goes on from the other end.
    // Nothing when the text has no match at all. A match of nothing cannot be selected, so find
    // skips empty matches.
    std::optional<FoundMatch> find(const QString& text, qsizetype from,
                                   SearchDirection direction) const;
    // The match starting exactly at start, empty matches skipped; nothing when there is none.
    std::optional<TextMatch> matchAt(const QString& text, qsizetype start) const;
    // What match, found by find or matchAt in text, is replaced with.
    QString replacementFor(const QString& text, TextMatch match, const QString& replacement) const;
    // Replaces every match in one pass; the change spans the first match to the last. A caret
    // inside a match goes to the start of its replacement.
    ReplacedRange replaceAll(const QString& text, const QString& replacement,
                             qsizetype caret = 0) const;

private:
    class Cursor;

    QString pattern_;
    SearchOptions options_;
    QStringMatcher matcher_;
    QRegularExpression expression_;
};

} // namespace editor

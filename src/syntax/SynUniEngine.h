// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFlags>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

// A rule-driven syntax highlighter: a tree of ranges (lexical states), each with its
// keyword groups, text and number attributes and open and close marks. It knows no
// widget: it cuts one line at a time into tokens and carries the range state from the
// end of a line to the start of the next, so any editor can draw with it.
namespace syntax {

enum class SynFontStyle : unsigned { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(SynFontStyles, SynFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(SynFontStyles)

// How one kind of token is drawn. An invalid colour means "none": the editor's own
// foreground, or the editor background.
struct SynAttributes {
    QString name;
    QColor foreground;
    QColor background;
    SynFontStyles style;
};

// A group of keywords sharing one attribute, named after the group.
class SynKeyList {
public:
    explicit SynKeyList(const QString& name);

    SynAttributes& attributes() { return attributes_; }
    const SynAttributes& attributes() const { return attributes_; }

    // The words are given as one text, one word per line; empty entries are ignored.
    void setKeywords(QStringView text);
    const QStringList& keywords() const { return keywords_; }

private:
    SynAttributes attributes_;
    QStringList keywords_;
};

// A lexical state. Its text attribute (named after the range) draws plain text,
// delimiters and its own marks; its number attribute (the name followed by "Number")
// draws numbers. Finding the open mark in the parent range enters it, finding the close
// mark leaves it; an empty close mark is never found.
class SynRange {
public:
    explicit SynRange(const QString& name, QString openMark = {}, QString closeMark = {});

    const QString& name() const { return name_; }
    const QString& openMark() const { return openMark_; }
    const QString& closeMark() const { return closeMark_; }

    SynAttributes& textAttributes() { return textAttributes_; }
    const SynAttributes& textAttributes() const { return textAttributes_; }
    SynAttributes& numberAttributes() { return numberAttributes_; }
    const SynAttributes& numberAttributes() const { return numberAttributes_; }

    bool closeOnEol() const { return closeOnEol_; }
    void setCloseOnEol(bool value) { closeOnEol_ = value; }

    // When false, the letters A to Z and a to z match each other in this range's
    // lookup; every other character always matches only itself.
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool value) { caseSensitive_ = value; }

    SynRange& addRange(std::unique_ptr<SynRange> range);
    SynKeyList& addKeyList(std::unique_ptr<SynKeyList> keyList);

    const std::vector<std::unique_ptr<SynRange>>& ranges() const { return ranges_; }
    const std::vector<std::unique_ptr<SynKeyList>>& keyLists() const { return keyLists_; }

private:
    QString name_;
    QString openMark_;
    QString closeMark_;
    SynAttributes textAttributes_;
    SynAttributes numberAttributes_;
    bool closeOnEol_ = false;
    bool caseSensitive_ = true;
    std::vector<std::unique_ptr<SynRange>> ranges_;
    std::vector<std::unique_ptr<SynKeyList>> keyLists_;
};

// The range in force at a line boundary: all the state carried from line to line.
// Ranges are numbered in tree order from 0, the root.
struct SynState {
    int range = 0;

    friend bool operator==(SynState, SynState) = default;
};

// One piece of a line: `attribute` indexes SynUniSyn::attributes().
struct SynToken {
    qsizetype start = 0;
    qsizetype length = 0;
    int attribute = 0;
};

struct SynPreparedRange;

namespace detail {
// The characters 0, 9, 10, 13, 32 and every printable ASCII character other than a
// letter, a digit, "$" and "_"; everything from 127 up is a word character.
inline constexpr std::array<bool, 128> kSynDelimiters = [] {
    std::array<bool, 128> table{};
    for (const char16_t code : {0, 9, 10, 13, 32})
        table[code] = true;
    for (char16_t code = 33; code < 127; ++code) {
        const bool letter = (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z');
        const bool digit = code >= u'0' && code <= u'9';
        table[code] = !letter && !digit && code != u'$' && code != u'_';
    }
    return table;
}();
} // namespace detail

// A rule set: the tree of ranges under its root, and, once prepared, the lookups that
// cut lines into tokens by it.
class SynUniSyn {
public:
    // The root range is the state every document starts in.
    explicit SynUniSyn(const QString& rootName);
    virtual ~SynUniSyn();
    SynUniSyn(const SynUniSyn&) = delete;
    SynUniSyn& operator=(const SynUniSyn&) = delete;

    SynRange& rootRange() { return *root_; }
    const SynRange& rootRange() const { return *root_; }

    // Builds, for every range, one lookup of its keywords, the open marks of its
    // sub-ranges and its own close mark, and numbers ranges and attributes. Call it
    // after the last change to the rules and before scanning; it may be called again.
    void prepare();
    bool isPrepared() const;

    // Every attribute of the prepared rules: per range in tree order its text attribute,
    // its number attribute, then those of its keyword groups in the order added.
    const std::vector<const SynAttributes*>& attributes() const { return attributes_; }
    int rangeCount() const;
    const SynRange& range(SynState state) const;
    int textAttribute(SynState state) const;

    // Cuts a line into tokens and appends them to `tokens` in order, starting in the
    // state the previous line ended in; returns the state the next line starts in, with
    // the ranges that close at the end of a line closed. Throws platform::Exception when
    // the rules are not prepared or `start` names no range of them.
    SynState scanLine(QStringView line, SynState start, std::vector<SynToken>& tokens) const;

    // Delimiters end words; the set is the same in every range.
    static bool isDelimiter(QChar c) {
        const char16_t code = c.unicode();
        return code < detail::kSynDelimiters.size() && detail::kSynDelimiters[code];
    }

private:
    void checkState(SynState state) const;

    std::unique_ptr<SynRange> root_;
    std::vector<SynPreparedRange> prepared_;
    std::vector<const SynAttributes*> attributes_;
};

} // namespace syntax

// SPDX-License-Identifier: GPL-3.0-or-later
#include "syntax/SynUniEngine.h"

#include "platform/base/Exception.h"

#include <array>
#include <cstdint>
#include <utility>

using namespace Qt::StringLiterals;

namespace syntax {

namespace {

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype plainTokenEnd(QStringView line, qsizetype from) {
    while (from < line.size() && !SynUniSyn::isDelimiter(line[from]))
        ++from;
    return from;
}

qsizetype digitsEnd(QStringView line, qsizetype from) {
    while (from < line.size() && isDigit(line[from]))
        ++from;
    return from;
}

char16_t foldAsciiLetter(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// What finding an entry of a range's lookup means.
struct LookupEntry {
    int attribute = 0;
    int entersRange = -1; // the sub-range this open mark enters, or -1
    bool leavesRange = false;
    bool endsWithDelimiter = false;
};

struct LookupEdge {
    char16_t character;
    int target;
};

constexpr int kNoNode = -1;

// What a token is, judging by its first character: rules b, c and d, or a lookup.
enum class TokenStart : std::uint8_t { Delimiter, Word, Digit, Entry };

// A character trie over the words and marks of one range, laid out for walking. Every
// token starts with a step from the root, so the root's ASCII children and what a token
// starting with each ASCII character is are kept in tables; a deeper step scans the few
// edges of a node, which lie side by side.
class Lookup {
public:
    TokenStart startOf(char16_t c) const {
        if (c < kAscii)
            return startAscii_[c];
        return child(0, c) == kNoNode ? TokenStart::Word : TokenStart::Entry;
    }

    struct Walk {
        int node = 0;
        qsizetype length = 0;
    };
    // Follows the text from `pos` for as long as some entry continues with the next
    // character.
    Walk walk(QStringView line, qsizetype pos) const {
        return foldCase_ ? walkFrom<true>(line, pos) : walkFrom<false>(line, pos);
    }
    const LookupEntry* entryAt(int node) const {
        const int index = nodes_[node].entry;
        return index < 0 ? nullptr : &entries_[index];
    }

private:
    friend class LookupBuilder;
    static constexpr char16_t kAscii = 128;
    struct Node {
        int firstEdge = 0;
        int edgeCount = 0;
        int entry = -1;
    };

    // The case decision is taken once per walk rather than once per character.
    template <bool FoldCase> Walk walkFrom(QStringView line, qsizetype pos) const {
        Walk walk;
        for (qsizetype i = pos; i < line.size(); ++i) {
            const char16_t c = line[i].unicode();
            const int next = child(walk.node, FoldCase ? foldAsciiLetter(c) : c);
            if (next == kNoNode)
                break;
            walk.node = next;
            ++walk.length;
        }
        return walk;
    }

    int child(int node, char16_t c) const {
        if (node == 0 && c < kAscii)
            return rootAscii_[c];
        const Node& from = nodes_[node];
        const LookupEdge* edge = edges_.data() + from.firstEdge;
        for (const LookupEdge* end = edge + from.edgeCount; edge != end; ++edge) {
            if (edge->character == c)
                return edge->target;
        }
        return kNoNode;
    }

    bool foldCase_ = false;
    std::array<int, kAscii> rootAscii_{};
    std::array<TokenStart, kAscii> startAscii_{};
    std::vector<Node> nodes_;
    std::vector<LookupEdge> edges_;
    std::vector<LookupEntry> entries_;
};

// Collects the words and marks of one range, then lays them out as a Lookup.
class LookupBuilder {
public:
    explicit LookupBuilder(bool foldCase) : foldCase_(foldCase) { nodes_.emplace_back(); }

    // A word inserted again replaces the entry of the earlier one.
    void insert(QStringView word, const LookupEntry& entry);
    Lookup build() const;

private:
    struct Node {
        std::vector<LookupEdge> edges;
        int entry = -1;
    };

    int childOrNew(int node, char16_t c);

    bool foldCase_;
    std::vector<Node> nodes_;
    std::vector<LookupEntry> entries_;
};

void LookupBuilder::insert(QStringView word, const LookupEntry& entry) {
    int node = 0;
    for (const QChar c : word)
        node = childOrNew(node, foldCase_ ? foldAsciiLetter(c.unicode()) : c.unicode());
    if (nodes_[node].entry >= 0) {
        entries_[nodes_[node].entry] = entry;
        return;
    }
    nodes_[node].entry = static_cast<int>(entries_.size());
    entries_.push_back(entry);
}

int LookupBuilder::childOrNew(int node, char16_t c) {
    for (const LookupEdge& edge : nodes_[node].edges) {
        if (edge.character == c)
            return edge.target;
    }
    const int target = static_cast<int>(nodes_.size());
    nodes_[node].edges.push_back({c, target});
    nodes_.emplace_back();
    return target;
}

// The root's ASCII edges go into the table, so its edge list only holds the others.
Lookup LookupBuilder::build() const {
    Lookup lookup;
    lookup.foldCase_ = foldCase_;
    lookup.entries_ = entries_;
    lookup.rootAscii_.fill(kNoNode);
    for (const Node& node : nodes_) {
        Lookup::Node& laidOut = lookup.nodes_.emplace_back();
        laidOut.firstEdge = static_cast<int>(lookup.edges_.size());
        laidOut.entry = node.entry;
        for (const LookupEdge& edge : node.edges) {
            if (&node == &nodes_.front() && edge.character < Lookup::kAscii)
                lookup.rootAscii_[edge.character] = edge.target;
            else
                lookup.edges_.push_back(edge);
        }
        laidOut.edgeCount = static_cast<int>(lookup.edges_.size()) - laidOut.firstEdge;
    }
    for (char16_t c = 0; c < Lookup::kAscii; ++c) {
        const bool folds = foldCase_ && foldAsciiLetter(c) != c;
        if (lookup.rootAscii_[folds ? foldAsciiLetter(c) : c] != kNoNode)
            lookup.startAscii_[c] = TokenStart::Entry;
        else if (isDigit(QChar(c)))
            lookup.startAscii_[c] = TokenStart::Digit;
        else if (SynUniSyn::isDelimiter(QChar(c)))
            lookup.startAscii_[c] = TokenStart::Delimiter;
        else
            lookup.startAscii_[c] = TokenStart::Word;
    }
    return lookup;
}

} // namespace

struct SynPreparedRange {
    const SynRange* source = nullptr;
    int parent = -1;
    int textAttribute = 0;
    int numberAttribute = 0;
    std::vector<int> subRanges;
    std::vector<int> keyListAttributes;
    bool foldCase = false;
    Lookup lookup;
};

SynKeyList::SynKeyList(const QString& name) : attributes_{name, {}, {}, {}} {}

void SynKeyList::setKeywords(QStringView text) {
    keywords_.clear();
    for (const QStringView word : text.tokenize(u'\n')) {
        const QStringView trimmed = word.endsWith(u'\r') ? word.chopped(1) : word;
        if (!trimmed.isEmpty())
            keywords_.append(trimmed.toString());
    }
}

SynRange::SynRange(const QString& name, QString openMark, QString closeMark)
    : name_(name), openMark_(std::move(openMark)), closeMark_(std::move(closeMark)),
      textAttributes_{name, {}, {}, {}}, numberAttributes_{name + u"Number"_s, {}, {}, {}} {}

SynRange& SynRange::addRange(std::unique_ptr<SynRange> range) {
    ranges_.push_back(std::move(range));
    return *ranges_.back();
}

SynKeyList& SynRange::addKeyList(std::unique_ptr<SynKeyList> keyList) {
    keyLists_.push_back(std::move(keyList));
    return *keyLists_.back();
}

SynUniSyn::SynUniSyn(const QString& rootName) : root_(std::make_unique<SynRange>(rootName)) {}

SynUniSyn::~SynUniSyn() = default;

bool SynUniSyn::isPrepared() const {
    return !prepared_.empty();
}

int SynUniSyn::rangeCount() const {
    return static_cast<int>(prepared_.size());
}

const SynRange& SynUniSyn::range(SynState state) const {
    return *prepared_.at(state.range).source;
}

int SynUniSyn::textAttribute(SynState state) const {
    return prepared_.at(state.range).textAttribute;
}

namespace {

// Numbers ranges in tree order and attributes range by range, before any lookup is
// built, so a range's lookup can name the sub-ranges its open marks enter.
class RuleNumbering {
public:
    RuleNumbering(std::vector<SynPreparedRange>& ranges,
                  std::vector<const SynAttributes*>& attributes)
        : ranges_(ranges), attributes_(attributes) {}

    int visit(const SynRange& range, int parent) {
        const int index = static_cast<int>(ranges_.size());
        SynPreparedRange prepared;
        prepared.source = &range;
        prepared.parent = parent;
        prepared.textAttribute = addAttribute(range.textAttributes());
        prepared.numberAttribute = addAttribute(range.numberAttributes());
        prepared.foldCase = !range.caseSensitive();
        ranges_.push_back(std::move(prepared));
        for (const auto& keyList : range.keyLists()) {
            const int attribute = addAttribute(keyList->attributes());
            ranges_[index].keyListAttributes.push_back(attribute);
        }
        for (const auto& subRange : range.ranges()) {
            const int subIndex = visit(*subRange, index);
            ranges_[index].subRanges.push_back(subIndex);
        }
        return index;
    }

private:
    int addAttribute(const SynAttributes& attributes) {
        attributes_.push_back(&attributes);
        return static_cast<int>(attributes_.size()) - 1;
    }

    std::vector<SynPreparedRange>& ranges_;
    std::vector<const SynAttributes*>& attributes_;
};

bool endsWithDelimiter(QStringView word) {
    return SynUniSyn::isDelimiter(word.back());
}

// Later insertions win, so a word of a later group beats one of an earlier group, and a
// range's own close mark beats everything else.
Lookup buildLookup(const SynPreparedRange& range, const std::vector<SynPreparedRange>& all) {
    LookupBuilder lookup(range.foldCase);
    const auto& keyLists = range.source->keyLists();
    for (std::size_t i = 0; i < keyLists.size(); ++i) {
        for (const QString& word : keyLists[i]->keywords())
            lookup.insert(word, {range.keyListAttributes[i], -1, false, endsWithDelimiter(word)});
    }
    for (const int subIndex : range.subRanges) {
        const SynPreparedRange& sub = all[subIndex];
        const QString& mark = sub.source->openMark();
        if (!mark.isEmpty())
            lookup.insert(mark, {sub.textAttribute, subIndex, false, endsWithDelimiter(mark)});
    }
    const QString& close = range.source->closeMark();
    if (!close.isEmpty())
        lookup.insert(close, {range.textAttribute, -1, true, endsWithDelimiter(close)});
    return lookup.build();
}

} // namespace

void SynUniSyn::prepare() {
    prepared_.clear();
    attributes_.clear();
    RuleNumbering(prepared_, attributes_).visit(*root_, -1);
    for (SynPreparedRange& range : prepared_)
        range.lookup = buildLookup(range, prepared_);
}

namespace {

struct Token {
    qsizetype end;
    int attribute;
    int nextRange; // the range in force after the token
};

// Rule a: the entry the walk stops at, when it is bounded; it may enter or leave a range.
// Otherwise a plain token from the first character (rule d): no shorter entry is tried.
Token entryToken(const SynPreparedRange& range, int current, QStringView line, qsizetype pos) {
    const Lookup::Walk walk = range.lookup.walk(line, pos);
    const LookupEntry* entry = range.lookup.entryAt(walk.node);
    const qsizetype end = pos + walk.length;
    if (!entry ||
        !(entry->endsWithDelimiter || end == line.size() || SynUniSyn::isDelimiter(line[end])))
        return {plainTokenEnd(line, pos + 1), range.textAttribute, current};
    if (entry->entersRange >= 0)
        return {end, entry->attribute, entry->entersRange};
    if (entry->leavesRange && range.parent >= 0)
        return {end, entry->attribute, range.parent};
    return {end, entry->attribute, current};
}

// Rule c: digits before a delimiter or the end of the line; before a word character
// they begin a plain token (rule d).
Token numberToken(const SynPreparedRange& range, int current, QStringView line, qsizetype pos) {
    const qsizetype end = digitsEnd(line, pos + 1);
    if (end == line.size() || SynUniSyn::isDelimiter(line[end]))
        return {end, range.numberAttribute, current};
    return {plainTokenEnd(line, end), range.textAttribute, current};
}

Token nextToken(const SynPreparedRange& range, int current, QStringView line, qsizetype pos) {
    switch (range.lookup.startOf(line[pos].unicode())) {
    case TokenStart::Entry:
        return entryToken(range, current, line, pos);
    case TokenStart::Digit:
        return numberToken(range, current, line, pos);
    case TokenStart::Word:
        return {plainTokenEnd(line, pos + 1), range.textAttribute, current};
    case TokenStart::Delimiter:
        break;
    }
    return {pos + 1, range.textAttribute, current}; // rule b
}

} // namespace

void SynUniSyn::checkState(SynState state) const {
    if (!isPrepared())
        throw platform::Exception(u"The highlighter rules are used before they are prepared."_s);
    if (state.range < 0 || state.range >= rangeCount())
        throw platform::Exception(u"The highlighter has no range number %1."_s.arg(state.range));
}

// One loop cuts the whole line with the current range in a local: a third cheaper than
// handing tokens out one call at a time.
SynState SynUniSyn::scanLine(QStringView line, SynState start,
                             std::vector<SynToken>& tokens) const {
    checkState(start);
    int current = start.range;
    for (qsizetype pos = 0; pos < line.size();) {
        const Token token = nextToken(prepared_[current], current, line, pos);
        tokens.push_back({pos, token.end - pos, token.attribute});
        pos = token.end;
        current = token.nextRange;
    }
    while (prepared_[current].source->closeOnEol() && prepared_[current].parent >= 0)
        current = prepared_[current].parent;
    return SynState{current};
}

} // namespace syntax

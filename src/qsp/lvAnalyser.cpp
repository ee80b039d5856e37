// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvAnalyser.h"

#include "qsp/lvBuiltins.h"
#include "qsp/lvLocationReference.h"
#include "qsp/lvLocations.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace qsp {

namespace {

// A message names at most this many lost locations; the rest are counted.
constexpr qsizetype namedLostLimit = 10;

bool isQuote(QChar c) {
    return c == u'\'' || c == u'"';
}

bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// What an ASCII character is to the character loops, looked up at once instead of compared
// range by range for each character of a source.
enum CharacterKind : unsigned char { NameCharacter = 1, CodeMark = 2 };

constexpr std::array<unsigned char, 0x80> asciiKinds = [] {
    std::array<unsigned char, 0x80> kinds{};
    for (char16_t c = 0; c < 0x80; ++c) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'_' || c == u'$')
            kinds[c] |= NameCharacter;
        // The characters that matter outside a string: the quotes, the braces and the breaks.
        if (c == u'\'' || c == u'"' || c == u'{' || c == u'}' || c == u'\r' || c == u'\n')
            kinds[c] |= CodeMark;
    }
    return kinds;
}();

// Most characters of a source are ASCII, which needs no look-up in Unicode's tables.
bool isNameCharacter(QChar c) {
    const char16_t code = c.unicode();
    if (code < 0x80)
        return asciiKinds[code] & NameCharacter;
    return c.isLetterOrNumber();
}

// Exactly as QStringView::startsWith, without a call into Qt for each line of a source.
bool startsWithText(QStringView text, QStringView prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

bool isWord(QStringView word, QStringView keyword) {
    return isKeyword(word, keyword);
}

// The compiler trims only blanks and tabs from a header's name.
QString headerName(QStringView rest) {
    qsizetype begin = 0;
    qsizetype end = rest.size();
    while (begin < end && isBlank(rest[begin]))
        ++begin;
    while (end > begin && isBlank(rest[end - 1]))
        --end;
    return rest.sliced(begin, end - begin).toString();
}

QString quoted(const QString& name) {
    return u"«"_s + name + u"»"_s;
}

// "локация «B» будет потеряна компилятором", or the plural for several.
QString lossText(const std::vector<QString>& names) {
    if (names.size() == 1)
        return u"локация "_s + quoted(names.front()) + u" будет потеряна компилятором"_s;
    QStringList listed;
    for (qsizetype i = 0; i < qsizetype(names.size()) && i < namedLostLimit; ++i)
        listed.append(quoted(names[i]));
    QString text = u"локации "_s + listed.join(u", "_s);
    if (qsizetype(names.size()) > namedLostLimit)
        text += u" и ещё "_s + QString::number(qsizetype(names.size()) - namedLostLimit);
    return text + u" будут потеряны компилятором"_s;
}

struct Position {
    int line = 0;
    int column = 0;
};

// What keeps a header from being read as one: an open string, an open brace block, or a
// location with no end line before it.
struct Culprit {
    enum class Kind { String, Brace, MissingEnd };
    Kind kind = Kind::String;
    int line = 0;
    int column = 0;
    int location = 0;
    std::vector<QString> lost;
    bool openAtEnd = false;
};

// A multi-line if, act or loop waiting for its end.
struct Block {
    // As written in the text: most blocks are closed, and only an open one's name is shown.
    QStringView keyword;
    int line = 0;
    int column = 0;
};

class Reader {
public:
    Reader(QStringView text, const SourceMarkers& markers)
        : text_(text), startMarker_(markers.start), endMarker_(markers.end) {
        // The compiler stops at a NUL character and does not see a byte-order mark.
        if (const qsizetype nul = text_.indexOf(QChar(0)); nul >= 0)
            text_ = text_.first(nul);
        if (text_.startsWith(QChar(0xfeff)))
            start_ = 1;
    }

    Analysis read() {
        readText();
        reportCulprits();
        reportNames();
        reportReferences();
        std::stable_sort(result_.problems.begin(), result_.problems.end(),
                         [](const Problem& a, const Problem& b) {
                             if (a.line != b.line)
                                 return a.line < b.line;
                             if (a.severity != b.severity)
                                 return a.severity == Severity::Error;
                             return a.column < b.column;
                         });
        return std::move(result_);
    }

private:
    qsizetype lineEnd(qsizetype from) const {
        while (from < text_.size() && !isBreak(text_[from]))
            ++from;
        return from;
    }

    qsizetype afterBreak(qsizetype at) const {
        if (at < text_.size() && text_[at] == u'\r' && at + 1 < text_.size() &&
            text_[at + 1] == u'\n')
            return at + 2;
        return std::min(at + 1, text_.size());
    }

    void addProblem(Severity severity, int line, int column, int endColumn, QString message) {
        result_.problems.push_back({severity, line, column, line, endColumn, std::move(message)});
    }

    static bool isCodeMark(QChar c) {
        const char16_t code = c.unicode();
        return code < 0x80 && (asciiKinds[code] & CodeMark);
    }

    // One pass, in the compiler's order: a header outside a location; at a line start outside
    // strings and braces, an end line; otherwise the marks of the line, up to its break. A line
    // of code that ends outside strings and braces is checked once, as a whole.
    void readText() {
        qsizetype i = start_;
        qsizetype logicalStart = i;
        int logicalLine = 0;
        // Whether the text ends inside a line rather than after a break.
        bool midLine = false;
        while (i < text_.size()) {
            const qsizetype lineStart = i;
            if (!inLocation_) {
                const qsizetype end = lineEnd(i);
                if (startsWithText(text_.sliced(i, end - i), startMarker_))
                    openLocation(headerName(text_.sliced(i, end - i).sliced(startMarker_.size())),
                                 int(end - i));
                i = nextLine(end);
                continue;
            }
            const bool inCode = quote_.isNull() && braces_.empty();
            if (inCode && startsWithText(text_.sliced(i), endMarker_)) {
                closeLocation(line_);
                i = nextLine(lineEnd(i));
                continue;
            }
            if (inCode) {
                if (const std::optional<qsizetype> skipFrom = readBaseLine(i)) {
                    const qsizetype stop = lineEnd(*skipFrom);
                    skipBaseLines(i, stop);
                    if (stop == text_.size()) {
                        i = stop;
                        midLine = true;
                        break;
                    }
                    i = nextLine(stop);
                    continue;
                }
            }
            if (const std::optional<QStringView> header = headerAt(i))
                loseHeader(headerName(*header), currentCulprit());
            if (inCode) {
                logicalStart = i;
                logicalLine = line_;
                strings_.clear();
            }
            i = readMarks(i, lineStart);
            if (inCode)
                referenceLine_ = {line_, text_.sliced(lineStart, i - lineStart)};
            if (i == text_.size()) {
                midLine = true;
                break;
            }
            if (quote_.isNull() && braces_.empty())
                checkCode(text_.sliced(logicalStart, i - logicalStart), logicalLine);
            i = nextLine(i);
        }
        // A line of code that the text ends in is read for its jumps as it stands.
        if (referenceLine_)
            addReferences(*std::exchange(referenceLine_, std::nullopt));
        if (!inLocation_)
            return;
        if (!quote_.isNull() || !braces_.empty()) {
            culprits_[currentCulprit()].openAtEnd = true;
        } else if (baseStringOpenAtEnd_) {
            // The compiler stops reading there; the string is the error.
        } else {
            if (midLine)
                checkCode(text_.sliced(logicalStart), logicalLine);
            culprits_[missingEndCulprit()].openAtEnd = true;
        }
        closeLocation(std::nullopt);
    }

    // The rest of the line at i after the start marker, when the line is a header inside a
    // location: one that the compiler does not read as one. With no start marker, none is.
    std::optional<QStringView> headerAt(qsizetype i) const {
        if (startMarker_.isEmpty() || !startsWithText(text_.sliced(i), startMarker_))
            return std::nullopt;
        const QStringView line = text_.sliced(i, lineEnd(i) - i);
        if (line.size() < startMarker_.size())
            return std::nullopt;
        return line.sliced(startMarker_.size());
    }

    qsizetype nextLine(qsizetype breakAt) {
        ++line_;
        return afterBreak(breakAt);
    }

    // Follows the strings and braces of the line that starts at lineStart, from i up to its
    // break (or the text's end), which it returns.
    qsizetype readMarks(qsizetype i, qsizetype lineStart) {
        const qsizetype size = text_.size();
        while (i < size) {
            if (!quote_.isNull()) {
                // Most of a source's text is in its strings, where only the quote and a break
                // count; both quotes and both breaks are below every letter.
                const char16_t quote = quote_.unicode();
                while (i < size && (text_[i].unicode() > u'\'' ||
                                    (text_[i].unicode() != quote && !isBreak(text_[i]))))
                    ++i;
                if (i == size || isBreak(text_[i]))
                    return i;
                if (i + 1 < size && text_[i + 1] == quote_) {
                    i += 2;
                    continue;
                }
                quote_ = QChar();
                closedOnLine_ = line_;
                strings_.push_back({stringStart_, i + 1});
                ++i;
                continue;
            }
            while (i < size && !isCodeMark(text_[i]))
                ++i;
            if (i == size)
                return i;
            const QChar c = text_[i];
            if (isBreak(c))
                return i;
            const int column = int(i - lineStart);
            if (c == u'{') {
                if (braces_.empty())
                    braceCulprit_ = -1;
                braces_.push_back({line_, column});
            } else if (c == u'}') {
                if (!braces_.empty())
                    braces_.pop_back();
            } else {
                quote_ = c;
                stringStart_ = i;
                // One quote left out turns the strings after it inside out: a string then runs
                // across a break and closes on the line where the next one opens. The slip is
                // where that chain starts, not at the last quote, which may be many lines
                // further on. A string closed on the line it opened in starts no chain.
                if (closedOnLine_ != line_ || quoteAt_.line == line_)
                    quoteAt_ = {line_, column};
                stringCulprit_ = -1;
            }
            ++i;
        }
        return i;
    }

    void openLocation(QString name, int headerWidth) {
        result_.locations.push_back({std::move(name), line_, std::nullopt});
        headerWidths_.push_back(headerWidth);
        inLocation_ = true;
        inBase_ = false;
        inBaseAction_ = false;
        endCulprit_ = -1;
        closedOnLine_ = -1;
        blocks_.clear();
    }

    void closeLocation(std::optional<int> endLine) {
        result_.locations.back().endLine = endLine;
        inLocation_ = false;
        for (const Block& block : blocks_) {
            const QString keyword = block.keyword.toString().toLower();
            addProblem(Severity::Error, block.line, block.column,
                       block.column + int(keyword.size()),
                       u"Блок "_s + quoted(keyword) + u" не закрыт: нет «end»"_s);
        }
        blocks_.clear();
        quote_ = QChar();
        braces_.clear();
    }

    int newCulprit(Culprit::Kind kind, int line, int column) {
        culprits_.push_back({kind, line, column, int(result_.locations.size()) - 1, {}, false});
        return int(culprits_.size()) - 1;
    }

    int missingEndCulprit() {
        if (endCulprit_ < 0)
            endCulprit_ = newCulprit(Culprit::Kind::MissingEnd, result_.locations.back().line, 0);
        return endCulprit_;
    }

    // The innermost open construct: a brace typed inside an open string does not count, so the
    // string is what needs closing first.
    int currentCulprit() {
        if (!quote_.isNull()) {
            if (stringCulprit_ < 0)
                stringCulprit_ = stringCulpritAt(quoteAt_);
            return stringCulprit_;
        }
        if (!braces_.empty()) {
            if (braceCulprit_ < 0)
                braceCulprit_ =
                    newCulprit(Culprit::Kind::Brace, braces_.front().line, braces_.front().column);
            return braceCulprit_;
        }
        return missingEndCulprit();
    }

    void loseHeader(QString name, int culprit) {
        culprits_[culprit].lost.push_back(name);
        result_.lost.push_back({std::move(name), line_});
    }

    // The compiler's old form of a location's description and actions: between "! BASE" and
    // "! END BASE", lines "*P", "*PL" or a quote give the description, "ACT 'name', 'image':"
    // opens an action up to a line "END". The strings of those lines are read to their closing
    // quote, across lines, and the rest of the line where they end is skipped. For a line of
    // that form, the position from which the compiler skips to the next line.
    std::optional<qsizetype> readBaseLine(qsizetype i) {
        baseStrings_.clear();
        const QStringView line = text_.sliced(i);
        if (inBaseAction_) {
            if (!startsWithText(line, u"END"))
                return std::nullopt;
            inBaseAction_ = false;
            return i + 3;
        }
        if (!inBase_) {
            if (!startsWithText(line, u"! BASE"))
                return std::nullopt;
            inBase_ = true;
            return i + 6;
        }
        if (startsWithText(line, u"! END BASE")) {
            inBase_ = false;
            return i + 10;
        }
        if (startsWithText(line, u"ACT")) {
            inBaseAction_ = true;
            return readBaseAction(i + 3);
        }
        if (isQuote(text_[i]))
            return readBaseString(i).end;
        if (startsWithText(line, u"*PL"))
            return readBaseString(i + 3).end;
        if (startsWithText(line, u"*P"))
            return readBaseString(i + 2).end;
        return std::nullopt;
    }

    struct BaseString {
        bool read = false;
        qsizetype end = 0;
    };

    qsizetype skipBaseBlanks(qsizetype i) const {
        while (i < text_.size() && isBlank(text_[i]))
            ++i;
        return i;
    }

    BaseString readBaseString(qsizetype i) {
        i = skipBaseBlanks(i);
        if (i == text_.size() || !isQuote(text_[i]))
            return {false, i};
        const QChar quote = text_[i];
        for (qsizetype k = i + 1; k < text_.size(); ++k) {
            if (text_[k] != quote)
                continue;
            if (k + 1 < text_.size() && text_[k + 1] == quote) {
                ++k;
                continue;
            }
            baseStrings_.push_back({i, k + 1});
            return {true, skipBaseBlanks(k + 1)};
        }
        baseStrings_.push_back({i, text_.size()});
        return {false, text_.size()};
    }

    qsizetype readBaseAction(qsizetype i) {
        BaseString name = readBaseString(i);
        if (!name.read)
            return name.end;
        qsizetype at = name.end;
        if (at < text_.size() && text_[at] == u',') {
            const BaseString image = readBaseString(at + 1);
            if (!image.read)
                return image.end;
            at = image.end;
        }
        if (at == text_.size() || text_[at] != u':')
            return at;
        return skipBaseBlanks(at + 1);
    }

    // Counts the lines of a base line that its strings carry on to stop, and loses the headers
    // among them to the string that holds them.
    void skipBaseLines(qsizetype lineStart, qsizetype stop) {
        const int firstLine = line_;
        for (qsizetype k = lineStart; k < stop; ++k) {
            if (!isBreak(text_[k]))
                continue;
            k = afterBreak(k) - 1;
            ++line_;
            const std::optional<QStringView> header = k + 1 < stop ? headerAt(k + 1) : std::nullopt;
            if (!header)
                continue;
            const auto holder =
                std::find_if(baseStrings_.begin(), baseStrings_.end(),
                             [&](const std::pair<qsizetype, qsizetype>& string) {
                                 return string.first < k + 1 && k + 1 < string.second;
                             });
            if (holder == baseStrings_.end())
                continue;
            loseHeader(headerName(*header), baseCulprit(lineStart, firstLine, holder->first));
        }
        if (!baseStrings_.empty() && baseStrings_.back().second == text_.size()) {
            baseCulprit(lineStart, firstLine, baseStrings_.back().first);
            culprits_.back().openAtEnd = true;
            baseStringOpenAtEnd_ = true;
        }
    }

    // The culprit of the base string that opens at open.
    int baseCulprit(qsizetype lineStart, int firstLine, qsizetype open) {
        return stringCulpritAt(positionIn(text_.sliced(lineStart), open - lineStart, firstLine));
    }

    // The culprit of the open string reported at a place, made once: all strings of one
    // inside-out chain point at the same slip.
    int stringCulpritAt(Position place) {
        const int location = int(result_.locations.size()) - 1;
        for (int i = int(culprits_.size()) - 1; i >= 0 && culprits_[i].location == location; --i) {
            const Culprit& culprit = culprits_[i];
            if (culprit.kind == Culprit::Kind::String && culprit.line == place.line &&
                culprit.column == place.column)
                return i;
        }
        return newCulprit(Culprit::Kind::String, place.line, place.column);
    }

    void reportCulprits() {
        for (const Culprit& culprit : culprits_) {
            const AnalysedLocation& location = result_.locations[culprit.location];
            const int headerWidth = headerWidths_[culprit.location];
            const QString consequence =
                !culprit.lost.empty()
                    ? lossText(culprit.lost)
                    : u"локация "_s + quoted(location.name) + u" не будет закрыта"_s;
            if (culprit.kind == Culprit::Kind::MissingEnd) {
                addProblem(Severity::Error, location.line, 0, headerWidth,
                           u"Нет строки конца локации "_s + quoted(location.name) +
                               u" (начинается с "_s + quoted(endMarker_.toString()) + u")"_s +
                               (culprit.lost.empty() ? QString() : u": "_s + consequence));
                continue;
            }
            const QString what = culprit.kind == Culprit::Kind::String ? u"Незакрытая строка"_s
                                                                       : u"Незакрытая скобка {"_s;
            addProblem(Severity::Error, culprit.line, culprit.column, culprit.column + 1,
                       what + u": "_s + consequence);
        }
    }

    void reportNames() {
        QHash<QString, int> firstLine;
        firstLine.reserve(qsizetype(result_.locations.size()));
        for (size_t index = 0; index < result_.locations.size(); ++index) {
            const AnalysedLocation& location = result_.locations[index];
            const int width = headerWidths_[index];
            if (location.name.isEmpty()) {
                addProblem(Severity::Error, location.line, 0, width, u"Локация без имени"_s);
                continue;
            }
            const QString key = locationKey(location.name);
            if (const auto found = firstLine.constFind(key); found != firstLine.cend())
                addProblem(Severity::Error, location.line, 0, width,
                           u"Повторное имя локации "_s + quoted(location.name) +
                               u": такая же есть в строке "_s + QString::number(*found + 1));
            else
                firstLine.insert(key, location.line);
        }
        locationKeys_ = firstLine;
    }

    void reportReferences() {
        for (const auto& [line, reference] : references_) {
            if (locationKeys_.contains(locationKey(reference.name)))
                continue;
            addProblem(Severity::Warning, line, int(reference.begin), int(reference.end),
                       u"Нет локации "_s + quoted(reference.name));
        }
    }

    // The position is looked for only for a problem: it takes a walk from the code's start.
    void reportCount(const Builtin& builtin, QStringView written, int count, QStringView code,
                     qsizetype at, int firstLine, bool statement) {
        if (count >= builtin.minArguments && count <= builtin.maxArguments)
            return;
        const auto [line, column] = positionIn(code, at, firstLine);
        const QString wanted =
            builtin.minArguments == builtin.maxArguments
                ? QString::number(builtin.minArguments)
                : u"от %1 до %2"_s.arg(builtin.minArguments).arg(builtin.maxArguments);
        addProblem(Severity::Warning, line, column, column + int(written.size()),
                   (statement ? u"Оператор "_s : u"Функция "_s) + quoted(written.toString()) +
                       u": аргументов %1, а нужно "_s.arg(count) + wanted);
    }

    // One walk over a line of code (a string or brace block spanning lines makes it several lines
    // of the text) for its block structure, its calls and its jumps (see walkCode).
    //
    // Blocks: a line whose first statement is if, act or loop and whose last character outside
    // strings and braces is ":" opens a block up to its end; a line whose first statement is
    // "end" closes the innermost one (the player looks at first statements only).
    //
    // Calls: the argument counts of the built-in statements that start the line or follow "&"
    // or "else", and of the built-in functions called with parentheses anywhere in it.
    //
    // A statement that starts with "!" is a comment up to the line's end. The two readings part
    // only at a "*", which starts a statement's name for the calls and is punctuation for the
    // blocks, so each keeps its own idea of where a statement starts.
    void checkCode(QStringView code, int firstLine) {
        const bool walked = walkCode(code, firstLine);
        if (referenceLine_) {
            if (walked)
                for (LocationReference& reference : lineReferences_)
                    references_.push_back({referenceLine_->first, std::move(reference)});
            else
                addReferences(*referenceLine_);
        }
        referenceLine_.reset();
    }

    void addReferences(const std::pair<int, QStringView>& line) {
        for (LocationReference& reference : locationReferences(line.second))
            references_.push_back({line.first, std::move(reference)});
    }

    // The end of the string that opens at i, when the character loop saw it close.
    std::optional<qsizetype> closedStringEnd(QStringView code, qsizetype i) const {
        const qsizetype codeStart = code.data() - text_.data();
        const auto found = std::lower_bound(strings_.begin(), strings_.end(), codeStart + i,
                                            [](const std::pair<qsizetype, qsizetype>& string,
                                               qsizetype at) { return string.first < at; });
        if (found == strings_.end() || found->first != codeStart + i)
            return std::nullopt;
        return found->second - codeStart;
    }

    // The jumps of the code's first line of text go to lineReferences_, found by the rule of
    // locationReferences (a jump or func word followed by its string, a statement starting
    // after "&", ":", "{" and "else", a comment, a string left open on the line) in the same
    // walk. False when that line has braces, whose inside the rule reads but the walk skips:
    // the rule itself reads that line then.
    bool walkCode(QStringView code, int firstLine) {
        lineReferences_.clear();
        bool jumps = referenceLine_ && referenceLine_->second.data() == code.data();
        const QStringView jumpLine = jumps ? referenceLine_->second : QStringView();
        bool jumpStart = true;
        bool braced = false;
        bool callsStart = true;
        bool blocksStart = true;
        bool firstStatement = true;
        bool calls = true;
        bool blocks = true;
        qsizetype i = 0;
        while (i < code.size()) {
            const QChar c = code[i];
            if (isBlank(c)) {
                ++i;
                continue;
            }
            jumps = jumps && i < jumpLine.size() && !(jumpStart && c == u'!');
            if (jumps) {
                jumpStart = c == u'&' || c == u':' || c == u'{';
                braced = c == u'{';
                jumps = !braced;
                if (isQuote(c)) {
                    const std::optional<qsizetype> end = closedStringEnd(code, i);
                    jumps = end && *end <= jumpLine.size();
                }
            }
            if (c == u'!') {
                calls = calls && !callsStart;
                blocks = blocks && !blocksStart;
                if (!calls && !blocks)
                    return !braced;
            }
            if (isBreak(c)) {
                blocksStart = false;
                ++i;
                continue;
            }
            if (c == u'&') {
                callsStart = true;
                blocksStart = true;
                firstStatement = false;
                ++i;
                continue;
            }
            if (isQuote(c) || c == u'{') {
                i = skipEnclosed(code, i);
                callsStart = false;
                blocksStart = false;
                continue;
            }
            const bool starred = calls && callsStart && c == u'*';
            if (!isNameCharacter(c) && !starred) {
                callsStart = false;
                blocksStart = false;
                ++i;
                continue;
            }
            const qsizetype nameStart = starred ? i + 1 : i;
            const qsizetype end = wordEnd(code, nameStart);
            const QStringView word = code.sliced(i, end - i);
            const QStringView name = code.sliced(nameStart, end - nameStart);
            // "else" starts a statement; a starred word is never it for the calls.
            const bool isElse = name.size() == 4 && isWord(name, u"else");
            if (jumps && !name.isEmpty()) {
                std::optional<LocationReference> reference;
                if (namesLocation(name))
                    reference = referenceOfWord(jumpLine, nameStart, end);
                jumpStart = !reference && isElse;
                if (reference)
                    lineReferences_.push_back(std::move(*reference));
            }
            if (blocks) {
                if (!starred && blocksStart && firstStatement)
                    blocks = checkBlockWord(code, name, i, end, firstLine);
                blocksStart = isElse;
            }
            if (!calls) {
                i = end;
                continue;
            }
            qsizetype next = end;
            if (callsStart && checkStatement(code, i, end, firstLine, next)) {
                callsStart = false;
                i = next;
                continue;
            }
            // Most words are no call: the parenthesis is cheaper to look for than the name.
            if (const qsizetype open = skipBlanks(code, end);
                open < code.size() && code[open] == u'(') {
                if (const Builtin* function = findFunction(word)) {
                    const qsizetype close = skipGroup(code, open);
                    reportCount(*function, word, countArguments(code.sliced(open, close - open)),
                                code, i, firstLine, false);
                }
            }
            callsStart = !starred && isElse;
            i = end;
        }
        return !braced;
    }

    // The words that may take a location's name (see locationReferences), looked at first for
    // what they start with, as most words are none of them.
    static bool namesLocation(QStringView word) {
        if (word.size() < 2 || word.size() > 5)
            return false;
        switch (word[0].unicode()) {
        case u'g':
        case u'G':
            return isWord(word, u"gt") || isWord(word, u"gs") || isWord(word, u"goto") ||
                   isWord(word, u"gosub");
        case u'x':
        case u'X':
            return isWord(word, u"xgt") || isWord(word, u"xgoto");
        case u'f':
        case u'F':
            return isWord(word, u"func");
        case u'$':
            return isWord(word, u"$func");
        default:
            // A letter outside ASCII may fold to one of them (the Kelvin sign to "k").
            return word[0].unicode() >= 0x80;
        }
    }

    // The first word of a line's first statement, for the blocks; false once the line has
    // opened a block, which is all its blocks say.
    bool checkBlockWord(QStringView code, QStringView word, qsizetype begin, qsizetype end,
                        int firstLine) {
        if (isWord(word, u"end")) {
            if (blocks_.empty()) {
                const auto [line, column] = positionIn(code, begin, firstLine);
                addProblem(Severity::Error, line, column, column + 3,
                           u"Лишний «end»: нет открытого блока"_s);
            } else {
                blocks_.pop_back();
            }
        } else if (opensBlock(word) && endsWithColon(code, end)) {
            const auto [line, column] = positionIn(code, begin, firstLine);
            blocks_.push_back({word, line, column});
            return false;
        }
        return true;
    }

    // Checks the statement whose first word runs from begin to end, if it is a built-in one, and
    // sets next to just after its name.
    bool checkStatement(QStringView code, qsizetype begin, qsizetype end, int firstLine,
                        qsizetype& next) {
        const QStringView word = code.sliced(begin, end - begin);
        const Builtin* statement = nullptr;
        const qsizetype second = skipBlanks(code, end);
        const qsizetype secondEnd = wordEnd(code, second);
        const bool twoWords = word.size() == 3 ? isWord(word, u"add") || isWord(word, u"del")
                                               : word.size() == 5 && isWord(word, u"close");
        if (twoWords && second > end && secondEnd > second)
            statement = findStatement(word.toString() + u' ' +
                                      code.sliced(second, secondEnd - second).toString());
        next = statement ? secondEnd : end;
        if (!statement)
            statement = findStatement(word);
        if (!statement || isAssignment(code, skipBlanks(code, next)))
            return false;
        reportCount(*statement, code.sliced(begin, next - begin),
                    countStatementArguments(code, next), code, begin, firstLine, true);
        return true;
    }

    // A name followed by "=", "[" or an operator with "=" is a variable that is being set.
    static bool isAssignment(QStringView code, qsizetype at) {
        if (at >= code.size())
            return false;
        if (code[at] == u'=' || code[at] == u'[')
            return true;
        const QChar c = code[at];
        return at + 1 < code.size() && code[at + 1] == u'=' &&
               (c == u'+' || c == u'-' || c == u'*' || c == u'/');
    }

    static qsizetype skipBlanks(QStringView code, qsizetype i) {
        while (i < code.size() && (isBlank(code[i]) || isBreak(code[i])))
            ++i;
        return i;
    }

    static qsizetype wordEnd(QStringView code, qsizetype i) {
        while (i < code.size() && isNameCharacter(code[i]))
            ++i;
        return i;
    }

    // The index after the parenthesis or bracket group that opens at i, strings and braces
    // inside it skipped; the end of code when it stays open.
    qsizetype skipGroup(QStringView code, qsizetype i) const {
        int depth = 0;
        while (i < code.size()) {
            const QChar c = code[i];
            if (isQuote(c) || c == u'{') {
                i = skipEnclosed(code, i);
                continue;
            }
            if (c == u'(' || c == u'[')
                ++depth;
            else if ((c == u')' || c == u']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }

    // The arguments of the statement whose arguments start at from, up to an "&" outside any
    // group, counted as countArguments counts them, in the same walk that finds their end.
    int countStatementArguments(QStringView code, qsizetype from) const {
        qsizetype first = -1;
        qsizetype firstGroupEnd = -1;
        int commas = 0;
        qsizetype i = from;
        while (i < code.size() && code[i] != u'&') {
            const QChar c = code[i];
            if (first < 0 && !c.isSpace())
                first = i;
            if (isQuote(c) || c == u'{') {
                i = skipEnclosed(code, i);
            } else if (c == u'(' || c == u'[') {
                const qsizetype groupEnd = skipGroup(code, i);
                if (i == first)
                    firstGroupEnd = groupEnd;
                i = groupEnd;
            } else {
                commas += c == u',' ? 1 : 0;
                ++i;
            }
        }
        if (first < 0)
            return 0;
        qsizetype end = i;
        while (end > first && code[end - 1].isSpace())
            --end;
        // All of them in one pair of parentheses: counted inside.
        if (code[first] == u'(' && firstGroupEnd >= end)
            return countArguments(code.sliced(first, end - first));
        return commas + 1;
    }

    // The arguments of a list, written bare or in one pair of parentheses around all of them.
    int countArguments(QStringView arguments) const {
        arguments = arguments.trimmed();
        // A parenthesis left open at the line's end, alone, wraps no arguments.
        if (arguments.startsWith(u'(') && skipGroup(arguments, 0) == arguments.size())
            arguments = arguments.size() < 2 ? QStringView()
                                             : arguments.sliced(1, arguments.size() - 2).trimmed();
        if (arguments.isEmpty())
            return 0;
        int count = 1;
        qsizetype i = 0;
        while (i < arguments.size()) {
            const QChar c = arguments[i];
            if (isQuote(c) || c == u'{')
                i = skipEnclosed(arguments, i);
            else if (c == u'(' || c == u'[')
                i = skipGroup(arguments, i);
            else {
                count += c == u',' ? 1 : 0;
                ++i;
            }
        }
        return count;
    }

    static bool opensBlock(QStringView word) {
        return isWord(word, u"if") || isWord(word, u"act") || isWord(word, u"loop");
    }

    // The index after the string whose opening quote is at i (the end of code when it stays
    // open). Strings are most of a source: the character loop has noted where those of the line
    // of code end, so their text is read once.
    qsizetype skipString(QStringView code, qsizetype i) const {
        if (const std::optional<qsizetype> end = closedStringEnd(code, i))
            return std::min(*end, code.size());
        const QChar quote = code[i];
        const qsizetype size = code.size();
        for (++i; i < size; ++i) {
            if (code[i] != quote)
                continue;
            if (i + 1 == size || code[i + 1] != quote)
                return i + 1;
            ++i;
        }
        return size;
    }

    // The index after the string or brace block that starts at i (the end of code when it stays
    // open); a brace block holds strings whose braces do not count.
    qsizetype skipEnclosed(QStringView code, qsizetype i) const {
        if (isQuote(code[i]))
            return skipString(code, i);
        int depth = 0;
        while (i < code.size()) {
            const QChar c = code[i];
            if (isQuote(c)) {
                i = skipString(code, i);
                continue;
            }
            if (c == u'{') {
                ++depth;
            } else if (c == u'}') {
                if (--depth == 0)
                    return i + 1;
            }
            ++i;
        }
        return i;
    }

    bool endsWithColon(QStringView code, qsizetype from) const {
        QChar last;
        qsizetype i = from;
        while (i < code.size()) {
            const QChar c = code[i];
            if (isQuote(c) || c == u'{') {
                i = skipEnclosed(code, i);
                last = c;
                continue;
            }
            if (!isBlank(c) && !isBreak(c))
                last = c;
            ++i;
        }
        return last == u':';
    }

    // A position in a line of code that starts a line of the text and may hold breaks.
    static Position positionIn(QStringView code, qsizetype at, int firstLine) {
        Position position{firstLine, 0};
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i < at; ++i) {
            if (code[i] == u'\n' ||
                (code[i] == u'\r' && (i + 1 >= code.size() || code[i + 1] != u'\n'))) {
                ++position.line;
                lineStart = i + 1;
            }
        }
        position.column = int(at - lineStart);
        return position;
    }

    QStringView text_;
    QStringView startMarker_;
    QStringView endMarker_;
    qsizetype start_ = 0;
    Analysis result_;
    int line_ = 0;
    bool inLocation_ = false;
    QChar quote_;
    // Where the open string's chain of strings starts (see readText).
    Position quoteAt_;
    // The line where the location's last string closed.
    int closedOnLine_ = -1;
    std::vector<Position> braces_;
    std::vector<Culprit> culprits_;
    int stringCulprit_ = -1;
    int braceCulprit_ = -1;
    int endCulprit_ = -1;
    std::vector<Block> blocks_;
    // The length of each location's header line, for problems that mark it whole.
    std::vector<int> headerWidths_;
    bool inBase_ = false;
    bool inBaseAction_ = false;
    // The strings of the base line being read, from the opening quote to after the closing one.
    std::vector<std::pair<qsizetype, qsizetype>> baseStrings_;
    bool baseStringOpenAtEnd_ = false;
    // Where the open string starts, and where those of the line of code being read start and
    // end (after the closing quote), in the order of the text.
    qsizetype stringStart_ = 0;
    std::vector<std::pair<qsizetype, qsizetype>> strings_;
    // The first line of the text of the line of code being read, and the jumps found so far, each
    // with the line it is on.
    std::optional<std::pair<int, QStringView>> referenceLine_;
    std::vector<std::pair<int, LocationReference>> references_;
    std::vector<LocationReference> lineReferences_;
    QHash<QString, int> locationKeys_;
};

} // namespace

Analysis analyse(QStringView text, const SourceMarkers& markers) {
    return Reader(text, markers).read();
}

} // namespace qsp

// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvAnalyser.h"

#include "qsp/lvBuiltins.h"
#include "qsp/lvLocationReference.h"
#include "qsp/lvLocations.h"

#include <QHash>
#include <algorithm>
#include <array>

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

// Most characters of a source are ASCII, which needs no look-up in Unicode's tables.
bool isNameCharacter(QChar c) {
    const char16_t code = c.unicode();
    if (code < 0x80)
        return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
               (code >= u'0' && code <= u'9') || code == u'_' || code == u'$';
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
    QString keyword;
    int line = 0;
    int column = 0;
};

class Reader {
public:
    Reader(QStringView text, QStringView endMarker) : text_(text), endMarker_(endMarker) {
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

    // One pass, in the compiler's order: a header outside a location; at a line start outside
    // strings and braces, an end line; otherwise one character at a time.
    void readText() {
        qsizetype i = start_;
        qsizetype lineStart = i;
        qsizetype logicalStart = i;
        int logicalLine = 0;
        bool atLineStart = true;
        while (i < text_.size()) {
            if (atLineStart) {
                atLineStart = false;
                const qsizetype end = lineEnd(i);
                if (!inLocation_) {
                    if (text_[i] == u'#')
                        openLocation(headerName(text_.sliced(i + 1, end - i - 1)), int(end - i));
                    i = afterBreak(end);
                    lineStart = i;
                    ++line_;
                    atLineStart = true;
                    continue;
                }
                const bool inCode = quote_.isNull() && braces_.empty();
                if (inCode && startsWithText(text_.sliced(i), endMarker_)) {
                    closeLocation(line_);
                    i = afterBreak(end);
                    lineStart = i;
                    ++line_;
                    atLineStart = true;
                    continue;
                }
                if (inCode) {
                    if (const std::optional<qsizetype> skipFrom = readBaseLine(i)) {
                        const qsizetype stop = lineEnd(*skipFrom);
                        skipBaseLines(i, stop);
                        if (stop == text_.size()) {
                            i = stop;
                            break;
                        }
                        i = afterBreak(stop);
                        lineStart = i;
                        ++line_;
                        atLineStart = true;
                        continue;
                    }
                }
                if (text_[i] == u'#')
                    loseHeader(headerName(text_.sliced(i + 1, end - i - 1)), currentCulprit());
                if (inCode) {
                    logicalStart = i;
                    logicalLine = line_;
                    references_.push_back({line_, text_.sliced(i, end - i)});
                }
            }
            const QChar c = text_[i];
            if (isBreak(c)) {
                if (quote_.isNull() && braces_.empty())
                    checkCode(text_.sliced(logicalStart, i - logicalStart), logicalLine);
                i = afterBreak(i);
                lineStart = i;
                ++line_;
                atLineStart = true;
                continue;
            }
            const int column = int(i - lineStart);
            if (!quote_.isNull()) {
                // Most of a source's text is in its strings, where only the quote and a break
                // count.
                if (c != quote_) {
                    ++i;
                    while (i < text_.size() && text_[i] != quote_ && !isBreak(text_[i]))
                        ++i;
                    continue;
                }
                if (i + 1 < text_.size() && text_[i + 1] == quote_) {
                    i += 2;
                    continue;
                }
                quote_ = QChar();
                closedOnLine_ = line_;
            } else if (c == u'{') {
                if (braces_.empty())
                    braceCulprit_ = -1;
                braces_.push_back({line_, column});
            } else if (c == u'}') {
                if (!braces_.empty())
                    braces_.pop_back();
            } else if (isQuote(c)) {
                quote_ = c;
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
        if (!inLocation_)
            return;
        if (!quote_.isNull() || !braces_.empty()) {
            culprits_[currentCulprit()].openAtEnd = true;
        } else if (baseStringOpenAtEnd_) {
            // The compiler stops reading there; the string is the error.
        } else {
            if (!atLineStart)
                checkCode(text_.sliced(logicalStart), logicalLine);
            culprits_[missingEndCulprit()].openAtEnd = true;
        }
        closeLocation(std::nullopt);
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
        for (const Block& block : blocks_)
            addProblem(Severity::Error, block.line, block.column,
                       block.column + int(block.keyword.size()),
                       u"Блок "_s + quoted(block.keyword) + u" не закрыт: нет «end»"_s);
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
            if (k + 1 >= stop || text_[k + 1] != u'#')
                continue;
            const auto holder =
                std::find_if(baseStrings_.begin(), baseStrings_.end(),
                             [&](const std::pair<qsizetype, qsizetype>& string) {
                                 return string.first < k + 1 && k + 1 < string.second;
                             });
            if (holder == baseStrings_.end())
                continue;
            loseHeader(headerName(text_.sliced(k + 2, lineEnd(k + 1) - k - 2)),
                       baseCulprit(lineStart, firstLine, holder->first));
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
        for (const auto& [line, text] : references_) {
            for (const LocationReference& reference : locationReferences(text)) {
                if (locationKeys_.contains(locationKey(reference.name)))
                    continue;
                addProblem(Severity::Warning, line, int(reference.begin), int(reference.end),
                           u"Нет локации "_s + quoted(reference.name));
            }
        }
    }

    void checkCode(QStringView code, int firstLine) {
        checkBlocks(code, firstLine);
        checkCalls(code, firstLine);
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

    // The argument counts of the built-in statements that start the line or follow "&" or
    // "else", and of the built-in functions called with parentheses anywhere in it.
    void checkCalls(QStringView code, int firstLine) {
        bool statementStarts = true;
        qsizetype i = 0;
        while (i < code.size()) {
            const QChar c = code[i];
            if (isBlank(c) || isBreak(c)) {
                ++i;
                continue;
            }
            if (statementStarts && c == u'!')
                return;
            if (isQuote(c) || c == u'{') {
                i = skipEnclosed(code, i);
                statementStarts = false;
                continue;
            }
            if (c == u'&') {
                statementStarts = true;
                ++i;
                continue;
            }
            const bool starred = statementStarts && c == u'*';
            if (!isNameCharacter(c) && !starred) {
                statementStarts = false;
                ++i;
                continue;
            }
            const qsizetype end = wordEnd(code, starred ? i + 1 : i);
            const QStringView word = code.sliced(i, end - i);
            qsizetype next = end;
            if (statementStarts && checkStatement(code, i, end, firstLine, next)) {
                statementStarts = false;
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
            statementStarts = isWord(word, u"else");
            i = end;
        }
    }

    // Checks the statement whose first word runs from begin to end, if it is a built-in one, and
    // sets next to just after its name.
    bool checkStatement(QStringView code, qsizetype begin, qsizetype end, int firstLine,
                        qsizetype& next) {
        const QStringView word = code.sliced(begin, end - begin);
        const Builtin* statement = nullptr;
        const qsizetype second = skipBlanks(code, end);
        const qsizetype secondEnd = wordEnd(code, second);
        const bool twoWords =
            isWord(word, u"add") || isWord(word, u"del") || isWord(word, u"close");
        if (twoWords && second > end && secondEnd > second)
            statement = findStatement(word.toString() + u' ' +
                                      code.sliced(second, secondEnd - second).toString());
        next = statement ? secondEnd : end;
        if (!statement)
            statement = findStatement(word);
        if (!statement || isAssignment(code, skipBlanks(code, next)))
            return false;
        const qsizetype argumentsEnd = statementEnd(code, next);
        reportCount(*statement, code.sliced(begin, next - begin),
                    countArguments(code.sliced(next, argumentsEnd - next)), code, begin, firstLine,
                    true);
        return true;
    }

    // A name followed by "=", "[" or an operator with "=" is a variable that is being set.
    static bool isAssignment(QStringView code, qsizetype at) {
        if (at >= code.size())
            return false;
        if (code[at] == u'=' || code[at] == u'[')
            return true;
        return at + 1 < code.size() && code[at + 1] == u'=' &&
               QStringView(u"+-*/").contains(code[at]);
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
    static qsizetype skipGroup(QStringView code, qsizetype i) {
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

    // Where the statement whose arguments start at from ends: at an "&" outside any group.
    static qsizetype statementEnd(QStringView code, qsizetype from) {
        qsizetype i = from;
        while (i < code.size() && code[i] != u'&') {
            if (isQuote(code[i]) || code[i] == u'{')
                i = skipEnclosed(code, i);
            else if (code[i] == u'(' || code[i] == u'[')
                i = skipGroup(code, i);
            else
                ++i;
        }
        return i;
    }

    // The arguments of a list, written bare or in one pair of parentheses around all of them.
    static int countArguments(QStringView arguments) {
        arguments = arguments.trimmed();
        if (arguments.startsWith(u'(') && skipGroup(arguments, 0) == arguments.size())
            arguments = arguments.sliced(1, arguments.size() - 2).trimmed();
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

    // The block structure of one line of code (a string or brace block spanning lines makes it
    // several lines of the text). A line whose first statement is if, act or loop and whose last
    // character outside strings and braces is ":" opens a block up to its end; a line whose first
    // statement is "end" closes the innermost one (the player looks at first statements only). A
    // statement that starts with "!" is a comment up to the line's end.
    void checkBlocks(QStringView code, int firstLine) {
        bool statementStarts = true;
        bool firstStatement = true;
        qsizetype i = 0;
        while (i < code.size()) {
            const QChar c = code[i];
            if (isBlank(c)) {
                ++i;
                continue;
            }
            if (statementStarts && c == u'!')
                return;
            if (c == u'&') {
                statementStarts = true;
                firstStatement = false;
                ++i;
                continue;
            }
            if (isQuote(c) || c == u'{') {
                i = skipEnclosed(code, i);
                statementStarts = false;
                continue;
            }
            if (!isNameCharacter(c)) {
                statementStarts = false;
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < code.size() && isNameCharacter(code[end]))
                ++end;
            const QStringView word = code.sliced(i, end - i);
            if (statementStarts && firstStatement) {
                if (isWord(word, u"end")) {
                    if (blocks_.empty()) {
                        const auto [line, column] = positionIn(code, i, firstLine);
                        addProblem(Severity::Error, line, column, column + 3,
                                   u"Лишний «end»: нет открытого блока"_s);
                    } else {
                        blocks_.pop_back();
                    }
                } else if (opensBlock(word) && endsWithColon(code, end)) {
                    const auto [line, column] = positionIn(code, i, firstLine);
                    blocks_.push_back({word.toString().toLower(), line, column});
                    return;
                }
            }
            statementStarts = isWord(word, u"else");
            i = end;
        }
    }

    static bool opensBlock(QStringView word) {
        return isWord(word, u"if") || isWord(word, u"act") || isWord(word, u"loop");
    }

    // The index after the string or brace block that starts at i (the end of code when it stays
    // open); a brace block holds strings whose braces do not count.
    static qsizetype skipEnclosed(QStringView code, qsizetype i) {
        int depth = 0;
        QChar quote;
        for (; i < code.size(); ++i) {
            const QChar c = code[i];
            if (!quote.isNull()) {
                if (c == quote) {
                    if (i + 1 < code.size() && code[i + 1] == quote)
                        ++i;
                    else {
                        quote = QChar();
                        if (depth == 0)
                            return i + 1;
                    }
                }
            } else if (isQuote(c)) {
                quote = c;
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return i;
    }

    static bool endsWithColon(QStringView code, qsizetype from) {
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
    std::vector<std::pair<int, QStringView>> references_;
    QHash<QString, int> locationKeys_;
};

} // namespace

Analysis analyse(QStringView text, QStringView endMarker) {
    return Reader(text, endMarker).read();
}

} // namespace qsp

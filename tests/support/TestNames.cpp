// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestNames.h"

#include <QStringList>
#include <array>
#include <optional>
#include <utility>

namespace testsupport {

namespace {

// Russian letters а..я in code order, then ё.
constexpr std::array<const char*, 33> kCyrillicLatin = {
    "a", "b", "v", "g", "d",  "e",  "zh", "z",  "i",    "j", "k", "l", "m", "n",  "o",  "p", "r",
    "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya", "yo"};

// ASCII punctuation from '!' to '~', by code; blanks, quotes and '_' only separate words.
constexpr std::array<std::pair<char, const char*>, 29> kPunctuationWords = {{
    {'!', "excl"},     {'#', "hash"},    {'$', "dollar"},   {'%', "percent"}, {'&', "amp"},
    {'(', "lparen"},   {')', "rparen"},  {'*', "star"},     {'+', "plus"},    {',', "comma"},
    {'-', "minus"},    {'.', "dot"},     {'/', "slash"},    {':', "colon"},   {';', "semicolon"},
    {'<', "lt"},       {'=', "eq"},      {'>', "gt"},       {'?', "qmark"},   {'@', "at"},
    {'[', "lbracket"}, {'\\', "bslash"}, {']', "rbracket"}, {'^', "caret"},   {'`', "backtick"},
    {'{', "lbrace"},   {'|', "pipe"},    {'}', "rbrace"},   {'~', "tilde"},
}};

// The Latin spelling of a Russian letter (empty for the hard and soft signs), none for others.
std::optional<QString> transliterated(char32_t letter) {
    // Capitals А..Я are mapped to а..я by one fixed offset. Ё lies outside that run and is mapped
    // on its own. Anything that is then neither in а..я nor ё is not Russian.
    const char32_t lower = letter >= U'А' && letter <= U'Я' ? letter + (U'а' - U'А')
                           : letter == U'Ё'                 ? U'ё'
                                                            : letter;
    if (lower != U'ё' && (lower < U'а' || lower > U'я'))
        return std::nullopt;
    // ё takes the last entry, index 32; every other letter is indexed by its distance from а.
    const QString latin =
        QString::fromLatin1(kCyrillicLatin[lower == U'ё' ? 32 : std::size_t(lower - U'а')]);
    // Only the first Latin letter is raised, and only for a capital. For example, Ж becomes ж,
    // then "zh", then "Zh", and Щ gives "Shch". The hard and soft signs give an empty spelling and
    // so vanish from the word.
    return lower == letter || latin.isEmpty() ? latin : latin.front().toUpper() + latin.mid(1);
}

// Gives uppercase hex padded to at least the given number of digits. Longer codes are not cut, so
// 0x1F600 with 4 digits stays "1F600".
QString hexCode(char32_t code, int digits) {
    return QString::number(uint(code), 16).rightJustified(digits, u'0').toUpper();
}

// The word a character is spelled as, or nothing when it only separates words.
QString spelled(char32_t code) {
    switch (code) {
    case U'\r':
        return QStringLiteral("CR");
    case U'\n':
        return QStringLiteral("LF");
    case U'\t':
        return QStringLiteral("Tab");
    case U'\0':
        return QStringLiteral("NUL");
    default:
        break;
    }
    // Other control characters and DEL become "x" plus two digits, for example 0x01 gives "x01".
    // Anything above ASCII becomes "U" plus at least four digits, for example é gives "U00E9".
    // Blanks, quotes and '_' are not in the table and fall through to the empty result.
    if (code < 0x20 || code == 0x7F)
        return u'x' + hexCode(code, 2);
    if (code > 0x7F)
        return u'U' + hexCode(code, 4);
    for (const auto& [character, word] : kPunctuationWords) {
        if (code == char32_t(character))
            return QString::fromLatin1(word);
    }
    return {};
}

bool isAsciiLetterOrDigit(char32_t code) {
    return (code >= U'a' && code <= U'z') || (code >= U'A' && code <= U'Z') ||
           (code >= U'0' && code <= U'9');
}

// Words of the name: runs of letters and digits; every spelled character is a word of its own.
QStringList nameWords(QStringView text) {
    // ASCII letters and digits, and transliterated Cyrillic, build up the current word. Any other
    // character ends it, and its spelling, if any, becomes a word of its own. For example, "a.b"
    // gives "a", "dot", "b", and "-7" gives "minus", "7". An empty transliteration neither ends
    // nor extends the word.
    QStringList words;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            words.append(std::exchange(word, QString()));
    };
    for (const char32_t code : text.toUcs4()) {
        if (isAsciiLetterOrDigit(code)) {
            word += QChar(char16_t(code));
        } else if (const std::optional<QString> latin = transliterated(code)) {
            word += *latin;
        } else {
            endWord();
            if (const QString spelling = spelled(code); !spelling.isEmpty())
                words.append(spelling);
        }
    }
    endWord();
    return words;
}

// A long run of one character ("9" four hundred times) is written as "9_times_400".
QString withRunsCounted(const QString& name) {
    // Runs up to 8 long stay as they are, and runs of '_' are never counted. So nine "a" become
    // "a_times_9", while eight stay "aaaaaaaa".
    constexpr qsizetype longestRun = 8;
    QString counted;
    for (qsizetype start = 0; start < name.size();) {
        qsizetype end = start + 1;
        while (end < name.size() && name[end] == name[start])
            ++end;
        const qsizetype length = end - start;
        if (length > longestRun && name[start] != u'_')
            counted += name[start] + QStringLiteral("_times_") + QString::number(length);
        else
            counted += name.sliced(start, length);
        start = end;
    }
    return counted;
}

} // namespace

std::string testNamePart(QStringView text) {
    const QStringList words = nameWords(text);
    // A text with no words, such as one made only of blanks, is named "empty", so GoogleTest never
    // gets an empty case name.
    return words.isEmpty() ? std::string("empty") : withRunsCounted(words.join(u'_')).toStdString();
}

QString wordsOnly(QStringView text) {
    QString words;
    // ASCII punctuation below 0x7F turns into blanks, which testNamePart then treats only as
    // separators. Characters from 0x7F upward are kept and spelled later.
    for (const QChar character : text)
        words += character.unicode() < 0x7F && !character.isLetterOrNumber() ? u' ' : character;
    return words;
}

// Each byte from 0x80 upward becomes " xHH " with blanks on both sides, so it ends up as a word of
// its own. For example, 0xFF gives "xFF". Lower bytes are copied as Latin-1 characters, so a
// newline is later spelled "LF".
QString describeBytes(const QByteArray& bytes) {
    QString text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80)
            text += QLatin1Char(byte);
        else
            text += QStringLiteral(" x%1 ").arg(QString::number(value, 16).toUpper());
    }
    return text;
}

} // namespace testsupport

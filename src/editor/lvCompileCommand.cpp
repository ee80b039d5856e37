// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCompileCommand.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace editor {
namespace {

// Only space, tab and line feed separate words; a carriage return stays inside a word.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Characters a backslash escapes inside double quotes; before any other it stays itself.
bool isEscapableInDoubleQuotes(QChar c) {
    return c == u'$' || c == u'`' || c == u'"' || c == u'\\' || c == u'\n';
}

// Walks the text once with the cursor at_, building word_. inWord_ marks that a word has begun
// even when it is still empty, so '' or "" yields an empty argument, while runs of blanks yield
// nothing.
class WordSplitter {
public:
    explicit WordSplitter(const QString& text) : text_(text) {}

    QStringList split() {
        while (at_ < text_.size()) {
            // The cursor already points past c, so each take* helper starts just after the quote
            // or backslash it was called for.
            const QChar c = text_[at_++];
            if (isBlank(c))
                endWord();
            else if (c == u'\'')
                takeSingleQuoted();
            else if (c == u'"')
                takeDoubleQuoted();
            else if (c == u'\\')
                takeEscaped();
            else
                append(c);
        }
        // Flushes the last word, which no blank follows.
        endWord();
        return words_;
    }

private:
    void append(QChar c) {
        word_ += c;
        inWord_ = true;
    }

    void endWord() {
        if (inWord_)
            words_.append(word_);
        word_.clear();
        inWord_ = false;
    }

    void takeSingleQuoted() {
        // Inside single quotes nothing is special, so the text runs up to the next quote: a'b c'd
        // gives the one word "ab cd".
        const qsizetype end = text_.indexOf(u'\'', at_);
        if (end < 0)
            fail(u"не закрыта кавычка '"_s);
        word_ += QStringView(text_).sliced(at_, end - at_);
        inWord_ = true;
        at_ = end + 1;
    }

    void takeDoubleQuoted() {
        inWord_ = true;
        while (at_ < text_.size()) {
            const QChar c = text_[at_++];
            if (c == u'"')
                return;
            // A backslash before any other character is kept with it: "a\b" gives a\b, while
            // "a\"b" gives a"b. A backslash that ends the text is appended, the loop ends, and the
            // quote is reported as unclosed.
            if (c == u'\\' && at_ < text_.size() && isEscapableInDoubleQuotes(text_[at_]))
                word_ += text_[at_++];
            else
                word_ += c;
        }
        fail(u"не закрыта кавычка \""_s);
    }

    void takeEscaped() {
        if (at_ == text_.size())
            fail(u"обратная косая черта в конце"_s);
        // The character after the backslash is appended as it is, a line break or a blank
        // included, and it does not end the word.
        append(text_[at_++]);
    }

    // Never returns, so no caller goes on to use a bad position such as an index of -1.
    [[noreturn]] void fail(const QString& reason) const {
        throw ECompilerOptionsError(
            u"Не удалось разобрать параметры компилятора «%1»: %2."_s.arg(text_, reason));
    }

    // A reference: the splitter must not outlive the text it was built on, which splitArguments
    // keeps within one expression.
    const QString& text_;
    qsizetype at_ = 0;
    QString word_;
    bool inWord_ = false;
    QStringList words_;
};

// How a path that names no file is told, for one tool.
struct ToolPathTexts {
    QString notSet;
    QString folder;
    QString missing;
};

const ToolPathTexts compilerPathTexts{u"Путь к компилятору не указан."_s,
                                      u"Вместо компилятора указана папка: %1"_s,
                                      u"Компилятор не найден: %1"_s};
const ToolPathTexts playerPathTexts{u"Путь к плееру не указан."_s,
                                    u"Вместо плеера указана папка: %1"_s, u"Плеер не найден: %1"_s};

// An empty path is reported without touching the file system. Anything that is not a file is
// reported as either a folder or missing; the latter also covers paths that exist but are neither.
std::optional<QString> toolPathProblem(const QString& path, const ToolPathTexts& texts) {
    if (path.isEmpty())
        return texts.notSet;
    const QFileInfo file(path);
    if (file.isFile())
        return std::nullopt;
    return (file.isDir() ? texts.folder : texts.missing).arg(path);
}

} // namespace

QString resolvedToolPath(const QString& path) {
    // Made absolute against the process's current folder; whether the file exists is not checked
    // here.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QStringList toolPathProblems(const QString& compiler, const QString& player) {
    QStringList problems;
    // The compiler's problem, when there is one, always comes before the player's.
    for (const auto& problem :
         {toolPathProblem(compiler, compilerPathTexts), toolPathProblem(player, playerPathTexts)}) {
        if (problem)
            problems << *problem;
    }
    return problems;
}

EToolStartError::EToolStartError(const QString& tool, const QString& reason)
    : Exception(u"Не удалось запустить программу «%1»: %2"_s.arg(tool, reason)) {}

QString compileFailureDetails(const ToolOutput& output) {
    QString details = QString::fromLocal8Bit(output.printed);
    if (!details.isEmpty())
        details += details.endsWith(u'\n') ? u"\n"_s : u"\n\n"_s;
    return details + (output.crashed ? u"Компилятор завершился аварийно."_s
                                     : u"Код завершения: %1"_s.arg(output.exitCode));
}

QStringList splitArguments(const QString& text) {
    return WordSplitter(text).split();
}

QStringList compilerArguments(const QStringList& options, SourceEncoding encoding,
                              const QString& source, const QString& game) {
    // {"-e", "-"} with a Windows-1251 source gives -e - -a source game.
    QStringList arguments = options;
    if (encoding == SourceEncoding::Windows1251)
        arguments << u"-a"_s;
    arguments << source << game;
    return arguments;
}

QString defaultCompilerOptions() {
    // markersOf reads this as an end marker of "-", with the start left as "#".
    return u"-e -"_s;
}

qsp::SourceMarkers markersOf(const QStringList& options) {
    qsp::SourceMarkers markers{u"#"_s, u"--"_s};
    // The compiler takes its first two arguments without a dash for the source and the game.
    int bareArguments = 0;
    for (qsizetype at = 0; at < options.size(); ++at) {
        const QString& argument = options[at];
        QStringView option;
        // A lone "-" is not an option. It counts as a bare argument, or once two bare ones are
        // taken, its letter '-' is unknown and stops the reading.
        if (argument.size() > 1 && argument.front() == u'-') {
            option = QStringView(argument).mid(1);
        } else if (bareArguments < 2) {
            ++bareArguments;
            continue;
        } else {
            option = argument;
        }
        // An empty option can only come from an empty argument after the two bare ones, and it
        // stops the reading.
        if (option.isEmpty())
            return markers;
        // The compiler knows its option letters in either case, and no other letters.
        const char16_t letter = option.front().unicode();
        // Only the switch sees the lowered letter; letter keeps its case, so the tests below
        // accept both cases.
        switch (letter >= u'A' && letter <= u'Z' ? char16_t(letter - u'A' + u'a') : letter) {
        case u'h':
        case u'o':
        case u'a':
        case u'c':
        case u'd':
        case u't':
        case u'q':
            break;
        case u's':
        case u'e':
        case u'p': {
            QString value = option.mid(1).toString();
            if (value.isEmpty()) {
                // The next argument is taken as the value even when it begins with a dash, so "-e
                // -" ends locations at "-". With no next argument, the markers found so far are
                // returned.
                if (at + 1 >= options.size())
                    return markers;
                value = options[++at];
            }
            // -p takes its value like -s and -e but sets no marker.
            if (letter == u's' || letter == u'S')
                markers.start = value;
            else if (letter == u'e' || letter == u'E')
                markers.end = value;
            break;
        }
        default:
            return markers;
        }
    }
    return markers;
}

bool isSameFile(const QString& first, const QString& second) {
    struct stat firstStatus {};
    struct stat secondStatus {};
    // stat() follows symbolic links, and a device and inode pair identifies one file. A path that
    // fails to stat makes the answer false.
    return ::stat(QFile::encodeName(first).constData(), &firstStatus) == 0 &&
           ::stat(QFile::encodeName(second).constData(), &secondStatus) == 0 &&
           firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

} // namespace editor

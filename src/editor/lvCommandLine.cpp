// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCommandLine.h"

#include "editor/lvVersion.h"

#include <QCommandLineParser>
#include <QDir>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

constexpr int usageErrorExitCode = 2;
const QString fileSyntax = u"[FILE]"_s;
const QString checkSyntax = u"--check FILE..."_s;

struct Options {
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Displays this help and exits."_s};
    QCommandLineOption version{{u"v"_s, u"version"_s}, u"Displays the version and exits."_s};
    QCommandLineOption check{u"check"_s,
                             u"Checks each FILE as the compiler reads it and prints its problems "
                             u"as FILE:LINE:COLUMN: error|warning: message, with no window. Exits "
                             u"with 1 when any file has an error, 2 when a file cannot be read."_s};
};

void describe(QCommandLineParser& parser, const Options& options) {
    parser.setApplicationDescription(u"Lorvane, an editor for QSP text-quest sources."_s);
    parser.addOption(options.help);
    parser.addOption(options.version);
    parser.addOption(options.check);
    parser.addPositionalArgument(u"file"_s,
                                 u"The QSP source to open instead of the last file saved; with "
                                 u"--check, the sources to check."_s,
                                 fileSyntax);
}

// The parser names the program after the application object, or by a placeholder without one;
// the usage line names it as it was called.
QString usage(const QCommandLineParser& parser, const QString& programName) {
    // helpText() starts with the parser's own one-line usage; mid() drops everything up to its
    // first line break and keeps the option list after it. Without a line break, indexOf gives -1
    // and mid(0) keeps the whole text.
    const QString help = parser.helpText();
    return u"Usage: "_s + programName + u" [options] "_s + fileSyntax + u"\n       "_s +
           programName + u' ' + checkSyntax + u'\n' + help.mid(help.indexOf(u'\n') + 1);
}

CommandLine::Reply usageError(const QString& error, const QCommandLineParser& parser,
                              const QString& programName) {
    // The reply reads "program: error", a blank line, then the full usage, with the usage-error
    // exit code.
    return {usageErrorExitCode,
            programName + u": "_s + error + u"\n\n"_s + usage(parser, programName)};
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments, const QString& currentFolder) {
    // Argument 0 is the name the program was called by; an empty list falls back to "lorvane" so
    // that messages still name something.
    const QString programName = arguments.value(0, u"lorvane"_s);
    QCommandLineParser parser;
    const Options options;
    describe(parser, options);
    // parse() reports a bad option through errorText() instead of ending the process, so the error
    // comes back as a reply with exit code 2.
    if (!parser.parse(arguments))
        return {{}, {}, usageError(parser.errorText(), parser, programName)};
    // Help is tested before version and before any file rule, so "-h -v a b" prints the help and
    // exits with 0 rather than reporting two files.
    if (parser.isSet(options.help))
        return {{}, {}, CommandLine::Reply{0, usage(parser, programName)}};
    if (parser.isSet(options.version))
        return {{}, {}, CommandLine::Reply{0, u"Lorvane "_s + programVersion() + u'\n'}};
    const QStringList files = parser.positionalArguments();
    // With --check the names stay exactly as typed, not made absolute, and any number of them is
    // allowed.
    if (parser.isSet(options.check)) {
        if (files.isEmpty())
            return {{}, {}, usageError(u"--check needs a file to check."_s, parser, programName)};
        return {{}, files, {}};
    }
    if (files.size() > 1)
        return {{}, {}, usageError(u"Only one file can be opened."_s, parser, programName)};
    // No file and no option gives a default CommandLine: an empty file and no reply, so the editor
    // starts.
    if (files.isEmpty())
        return {};
    // A relative name is resolved against currentFolder, not the process's working folder, and
    // cleanPath folds "." and "..": "../a.qsps" from /work/src gives /work/a.qsps.
    return {QDir::cleanPath(QDir(currentFolder).absoluteFilePath(files.front())), {}, {}};
}

} // namespace editor

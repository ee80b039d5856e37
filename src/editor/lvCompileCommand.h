// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvSourceFormat.h"
#include "platform/base/Exception.h"
#include "qsp/lvAnalyser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What compile-and-run hands the outside tools, and what it checks before they run.
namespace editor {

// The compiler options text cannot be split into arguments (an open quote, a final backslash).
class ECompilerOptionsError : public platform::Exception {
public:
    using Exception::Exception;
};

// An outside tool could not be started; the message names it and says why.
class EToolStartError : public platform::Exception {
public:
    EToolStartError(const QString& tool, const QString& reason);
};

// A tool path as it is both checked and run: a relative one names a file of the working folder,
// never one found on the search path. The empty path stays empty.
QString resolvedToolPath(const QString& path);

// A line for each of the compiler's and the player's paths that names no file: a path not set,
// a folder or nothing at all. Empty when both name files.
QStringList toolPathProblems(const QString& compiler, const QString& player);

// What a tool printed, merged from its output and error channels, and how it ended.
struct ToolOutput {
    QByteArray printed{};
    bool crashed = false;
    int exitCode = 0;
};

// The details of a failed compile: all the compiler printed, and then its exit code, or that it
// crashed. Compilers print their progress first and the reason last.
QString compileFailureDetails(const ToolOutput& output);

// Splits a text into arguments as a POSIX shell splits words, with nothing expanded and nothing
// run: blanks separate, '...' keeps everything, "..." keeps everything but a backslash before
// $ ` " \ or a line break, a backslash outside quotes keeps the next character. Throws
// ECompilerOptionsError.
QStringList splitArguments(const QString& text);

// The compiler's arguments: the options, then "-a" when the source is Windows-1251 (the compiler
// reads UTF-8 and UTF-16 unless told so), then the source and the game file.
QStringList compilerArguments(const QStringList& options, SourceEncoding encoding,
                              const QString& source, const QString& game);

// The options the compiler is given until the user sets others: locations end at lines starting
// with "-", as the older tools end them.
QString defaultCompilerOptions();

// The location markers the compiler takes from its options: the value of the last -s (or -S) for
// the start and of the last -e (or -E) for the end, attached ("-e-") or as the next argument
// ("-e -"), and its own "#" and "--" when one is not given. The options are read as txt2gam reads
// them, so that a value of -s, -e or -p is never taken for an option, and a third argument
// without a dash is the old form of an option ("e-"); reading stops at an option it does not
// know, as the compiler does. A last -s or -e without its value would take the source's name and
// is ignored.
qsp::SourceMarkers markersOf(const QStringList& options);

// True when both paths name one existing file, through a symbolic or hard link as well.
bool isSameFile(const QString& first, const QString& second);

} // namespace editor

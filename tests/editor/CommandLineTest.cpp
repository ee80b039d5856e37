// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCommandLine.h"
#include "editor/lvVersion.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using editor::parseCommandLine;

namespace {

// The current folder passed to parseCommandLine. Relative names resolve against it, not against
// the test's working folder.
const QString folder = u"/home/author/quests"_s;

// Prepends the program's name, as the first argument of a real command line.
QStringList commandLine(std::initializer_list<QString> arguments) {
    return QStringList{u"lorvane"_s} + QStringList(arguments);
}

struct FileCase {
    const char* why;
    QStringList arguments;
    QString file;
};

// Relative names get the folder in front and their dots resolved: "../cave/./story.qsp" from
// /home/author/quests becomes /home/author/cave/story.qsp. After "--", "-style" is a file name,
// not options.
TEST(CommandLine, NamesTheFileToOpenAsAnAbsolutePath) {
    const FileCase cases[] = {
        {"no file", commandLine({}), {}},
        {"relative to the current folder", commandLine({u"story.qsp"_s}), folder + u"/story.qsp"_s},
        {"dots resolved", commandLine({u"../cave/./story.qsp"_s}),
         u"/home/author/cave/story.qsp"_s},
        {"absolute kept", commandLine({u"/tmp/Пещера.qsp"_s}), u"/tmp/Пещера.qsp"_s},
        {"a name like an option after --", commandLine({u"--"_s, u"-style"_s}),
         folder + u"/-style"_s},
    };
    for (const FileCase& fileCase : cases) {
        SCOPED_TRACE(fileCase.why);
        const editor::CommandLine parsed = parseCommandLine(fileCase.arguments, folder);
        // No reply means the program goes on to open the file instead of printing and exiting.
        EXPECT_FALSE(parsed.reply.has_value());
        EXPECT_EQ(parsed.file, fileCase.file);
    }
}

// Files to check keep the form they were given in, relative or not, unlike the file to open;
// --check may stand before, between or after them.
TEST(CommandLine, CheckNamesTheFilesAsGiven) {
    const struct {
        const char* why;
        QStringList arguments;
        QStringList files;
    } cases[] = {
        {"one file", commandLine({u"--check"_s, u"story.qsps"_s}), {u"story.qsps"_s}},
        {"several, in their order, the option anywhere",
         commandLine({u"b.qsps"_s, u"--check"_s, u"../a.qsps"_s, u"/tmp/Пещера.qsp"_s}),
         {u"b.qsps"_s, u"../a.qsps"_s, u"/tmp/Пещера.qsp"_s}},
        {"a name like an option after --",
         commandLine({u"--check"_s, u"--"_s, u"-a.qsps"_s}),
         {u"-a.qsps"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const editor::CommandLine parsed = parseCommandLine(c.arguments, folder);
        EXPECT_FALSE(parsed.reply.has_value());
        EXPECT_TRUE(parsed.file.isEmpty());
        EXPECT_EQ(parsed.filesToCheck, c.files);
    }
    // Without --check, the named file is one to open, and no file is checked.
    const editor::CommandLine opening = parseCommandLine(commandLine({u"story.qsp"_s}), folder);
    EXPECT_TRUE(opening.filesToCheck.isEmpty());
}

TEST(CommandLine, HelpAndVersionAreAnsweredWithSuccess) {
    for (const QString& option : {u"--help"_s, u"-h"_s}) {
        SCOPED_TRACE(option.toStdString());
        const editor::CommandLine parsed = parseCommandLine(commandLine({option}), folder);
        ASSERT_TRUE(parsed.reply.has_value());
        EXPECT_EQ(parsed.reply->exitCode, 0);
        EXPECT_TRUE(parsed.reply->text.startsWith(u"Usage: lorvane [options] [FILE]\n"_s));
        EXPECT_TRUE(parsed.reply->text.contains(u"--version"_s));
        // The usage shows the check form on a line of its own, under the main usage line.
        EXPECT_TRUE(parsed.reply->text.contains(u"\n       lorvane --check FILE...\n"_s));
        // The toolkit's options are not taken, so help offers none of them.
        EXPECT_FALSE(parsed.reply->text.contains(u"--help-all"_s));
    }
    // The version option is answered even when a file is named before it.
    for (const QString& option : {u"--version"_s, u"-v"_s}) {
        SCOPED_TRACE(option.toStdString());
        const editor::CommandLine parsed =
            parseCommandLine(commandLine({u"story.qsp"_s, option}), folder);
        ASSERT_TRUE(parsed.reply.has_value());
        EXPECT_EQ(parsed.reply->exitCode, 0);
        EXPECT_EQ(parsed.reply->text, u"Lorvane "_s + editor::programVersion() + u"\n"_s);
    }
}

struct MisuseCase {
    QStringList arguments;
    QString error;
};

// Each misuse exits with code 2, and the error comes first, then the usage. "-style" is read as
// the five one-letter options s, t, y, l and e, none of them known. Two files are one too many to
// open. --check alone names nothing to check.
TEST(CommandLine, MisuseIsAnsweredWithTheErrorAndTheUsage) {
    const MisuseCase cases[] = {
        {commandLine({u"--bogus"_s}), u"lorvane: Unknown option 'bogus'.\n\n"_s},
        {commandLine({u"-style"_s, u"fusion"_s}), u"lorvane: Unknown options: s, t, y, l, e."_s},
        {commandLine({u"a.qsp"_s, u"b.qsp"_s}), u"lorvane: Only one file can be opened.\n\n"_s},
        {commandLine({u"--check"_s}), u"lorvane: --check needs a file to check.\n\n"_s},
    };
    for (const MisuseCase& misuse : cases) {
        SCOPED_TRACE(misuse.arguments.join(u' ').toStdString());
        const editor::CommandLine parsed = parseCommandLine(misuse.arguments, folder);
        ASSERT_TRUE(parsed.reply.has_value());
        EXPECT_EQ(parsed.reply->exitCode, 2);
        EXPECT_TRUE(parsed.reply->text.startsWith(misuse.error))
            << parsed.reply->text.toStdString();
        EXPECT_TRUE(parsed.reply->text.contains(u"Usage: lorvane [options] [FILE]"_s));
        // A misuse leaves neither a file to open nor files to check.
        EXPECT_TRUE(parsed.file.isEmpty());
        EXPECT_TRUE(parsed.filesToCheck.isEmpty());
    }
}

} // namespace

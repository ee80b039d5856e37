// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvApplication.h"
#include "editor/lvCheckCommand.h"
#include "editor/lvCommandLine.h"
#include "editor/lvMain.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

int reply(const editor::CommandLine::Reply& reply) {
    std::FILE* stream = reply.exitCode == 0 ? stdout : stderr;
    std::fputs(reply.text.toLocal8Bit().constData(), stream);
    return reply.exitCode;
}

// Needs no display either: it is run by scripts, on machines that have none.
int check(const QStringList& files) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    const IxiStoragePtr settings = editor::createUserSettings();
    return editor::runCheck(files, editor::markersInSettings(*settings), out, err);
}

} // namespace

int main(int argc, char** argv) {
    // Help, version and checks are answered before the toolkit starts, so that they need no
    // display.
    const editor::CommandLine commandLine =
        editor::parseCommandLine(argumentsOf(argc, argv), QDir::currentPath());
    if (commandLine.reply)
        return reply(*commandLine.reply);
    if (!commandLine.filesToCheck.isEmpty())
        return check(commandLine.filesToCheck);

    // The command line is ours alone: the toolkit sees only the program name.
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    SetApplicationTitle();
    // Ties the windows to the installed desktop entry, whose icon the desktop shows for them.
    QGuiApplication::setDesktopFileName(u"lorvane"_s);

    // The buttons of message boxes and the file dialogs are Qt's; they speak the desktop's
    // language, as the system's own boxes would.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    TMainForm window;
    window.SetStartFile(commandLine.file);
    window.show();
    return QApplication::exec();
}

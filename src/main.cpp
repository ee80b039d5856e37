#include "editor/lvMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Lorvane"_s);
    QApplication::setApplicationDisplayName(u"Lorvane"_s);

    // The buttons of message boxes and the file dialogs are Qt's; they speak the desktop's
    // language, as the system's own boxes would.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    TMainForm window;
    window.show();
    return QApplication::exec();
}

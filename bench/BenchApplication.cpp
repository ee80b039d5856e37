/*
 * Creates the application object once, on demand, for benchmarks that need widgets, using the
 * offscreen platform unless one was chosen.
 */
#include "BenchApplication.h"

#include <QApplication>

void ensureApplication() {
    // An existing application, such as the one made in main, is reused.
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char programName[] = "lorvane_bench";
    static char* argv[] = {programName, nullptr};
    static QApplication application(argc, argv);
}

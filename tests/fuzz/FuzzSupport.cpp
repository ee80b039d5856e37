// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace fuzz {

void ensureApplication() {
    // An existing application is reused, because Qt allows only one per process.
    if (QApplication::instance())
        return;
    // A platform set in the environment is kept; otherwise offscreen needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, since QApplication keeps argc and argv and both must outlive it.
    static int argc = 1;
    static char name[] = "lorvane-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives to the end of the process, reachable through Qt's own instance pointer.
    new QApplication(argc, argv);
}

QString scratchFolder() {
    static const QString parent = QDir(u"/dev/shm"_s).exists() ? u"/dev/shm"_s : QDir::tempPath();
    // Made once, on the first call, so every call returns the same folder.
    static QTemporaryDir folder(parent + u"/lorvane-fuzz-XXXXXX"_s);
    QDir contents(folder.path());
    // Only files, hidden ones included, are removed; subfolders stay.
    for (const QString& name : contents.entryList(QDir::Files | QDir::Hidden))
        contents.remove(name);
    return folder.path();
}

void writeFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    // A short write fails the harness just as a failed open does.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        fail("the input can be written to a file", path);
}

} // namespace fuzz

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvResources.h"

#include <QDir>
#include <QtGlobal>

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside one.
static void initLorvaneResources() {
    Q_INIT_RESOURCE(lorvane);
    Q_INIT_RESOURCE(settings);
}

namespace editor {

void registerResources() {
    static const bool registered = (initLorvaneResources(), true);
    Q_UNUSED(registered);
}

QIcon programIcon() {
    registerResources();
    QIcon ownCopy;
    const QDir sizes(u":/icons/program"_s);
    for (const QString& size : sizes.entryList(QDir::Files))
        ownCopy.addFile(sizes.filePath(size));
    return QIcon::fromTheme(u"lorvane"_s, ownCopy);
}

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/UserFolders.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace platform {

QString userStateFolder() {
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty or relative value counts as unset, since isAbsolutePath refuses both.
    const QString base =
        QDir::isAbsolutePath(configured) ? configured : QDir::homePath() + u"/.local/state"_s;
    // cleanPath folds a doubled slash, so a configured "/var/st/" gives "/var/st/lorvane".
    return QDir::cleanPath(base + u"/lorvane"_s);
}

} // namespace platform

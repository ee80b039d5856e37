// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvApplication.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

void SetApplicationTitle() {
    // The display name, which message boxes use as their caption, follows the name.
    QGuiApplication::setApplicationName(u"Lorvane"_s);
}

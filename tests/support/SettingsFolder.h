// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/ScopedVariable.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A settings folder of its own through XDG_CONFIG_HOME while it lives, restored after.
class SettingsFolder {
public:
    QString home() const { return home_.path(); }
    QString lorvaneFolder() const { return home_.path() + QStringLiteral("/lorvane"); }

private:
    QTemporaryDir home_;
    ScopedVariable configHome_{"XDG_CONFIG_HOME", QFile::encodeName(home_.path())};
};

} // namespace testsupport

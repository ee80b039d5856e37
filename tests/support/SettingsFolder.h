// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A settings folder of its own through XDG_CONFIG_HOME while it lives, restored after.
class SettingsFolder {
public:
    SettingsFolder()
        : saved_(qgetenv("XDG_CONFIG_HOME")),
          hadValue_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path()));
    }
    ~SettingsFolder() {
        if (hadValue_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    QString home() const { return home_.path(); }
    QString lorvaneFolder() const { return home_.path() + QStringLiteral("/lorvane"); }

private:
    QTemporaryDir home_;
    QByteArray saved_;
    bool hadValue_;
};

} // namespace testsupport

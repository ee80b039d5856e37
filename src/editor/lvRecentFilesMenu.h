// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvRecentFiles.h"

#include <QMenu>

namespace editor {

// The "Последние файлы" submenu: one numbered item for each recent file, the list read from and
// written to the window's settings store. It is disabled while the list is empty.
class RecentFilesMenu : public QMenu {
    Q_OBJECT

public:
    explicit RecentFilesMenu(QWidget* parent = nullptr);

    // Shows the list kept in storage, and keeps the list there from now on; every change is
    // made to the list kept then, so the menu also shows what other editors added.
    void load(IxiStoragePtr storage);
    void add(const QString& path);
    void remove(const QString& path);

Q_SIGNALS:
    void fileChosen(const QString& path);

private:
    void change(const RecentFilesChange& change);
    void keep();

    IxiStoragePtr storage_;
    RecentFiles files_;
};

} // namespace editor

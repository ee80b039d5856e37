// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIInterfaces.h"

#include <QString>
#include <QStringList>

namespace editor {

// The files opened or saved last, the most recent first, each once and at most eight.
class RecentFiles {
public:
    static constexpr qsizetype capacity = 8;

    RecentFiles() = default;
    // Paths as they were kept: empty ones and repeats are dropped, the list is cut to capacity.
    explicit RecentFiles(const QStringList& paths);

    const QStringList& paths() const { return paths_; }

    // Puts path first, moving it there when it was listed already. A path holding a line break
    // is not listed: the stored list is one text with a path a line.
    void add(const QString& path);
    void remove(const QString& path);

    friend bool operator==(const RecentFiles&, const RecentFiles&) = default;

private:
    QStringList paths_;
};

// The list kept in a settings store beside the other values, under "RecentFiles". A store that
// cannot be read gives an empty list, and one that cannot be written keeps its old list: the
// list only saves the user a dialog, and the window tells about the store's own failures.
RecentFiles readRecentFiles(IxiStorage& storage);
void writeRecentFiles(IxiStorage& storage, const RecentFiles& files);

} // namespace editor

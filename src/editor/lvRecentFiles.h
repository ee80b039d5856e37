// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIInterfaces.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace editor {

// The files opened or saved last, the most recent first, each once and at most eight.
class RecentFiles {
public:
    static constexpr qsizetype capacity = 8;

    RecentFiles() = default;
    // Paths as they were kept: empty ones and repeats are dropped, the list is cut to capacity.
    explicit RecentFiles(const QStringList& paths);

    const QStringList& paths() const { return paths_; }

    // Puts path first, moving it there when it was listed already.
    void add(const QString& path);
    void remove(const QString& path);

    friend bool operator==(const RecentFiles&, const RecentFiles&) = default;

private:
    QStringList paths_;
};

// The list kept in a settings store beside the other values, one value a path: "RecentFile1"
// the most recent, up to "RecentFile8", empty where the list is shorter. A path is kept with
// '%', '#' and line breaks written as "%25", "%23", "%0A" and "%0D", so that the store's own
// escaping of line breaks as "#10" and "#13" never meets them and every path a file system
// allows comes back as it was. A store holding only the single text "RecentFiles" of earlier
// versions (a path a line) is read from it; the first write moves the list to the new values
// and empties the old one.
//
// A store that cannot be read gives an empty list, and one that cannot be written keeps its
// old list: the list only saves the user a dialog, and the window tells about the store's own
// failures.
//
// Every running editor shares the store, so a change is made to the list kept there now, not to
// the one read at start: changeRecentFiles reads the list, applies change and writes the result
// in one locked read-change-write of the store (IxiStorage::UpdateTogether), and returns the
// list written, the other editors' files among it. When the store cannot be read or written,
// change is applied to the list shown instead and nothing is kept.
RecentFiles readRecentFiles(IxiStorage& storage);
using RecentFilesChange = std::function<void(RecentFiles&)>;
RecentFiles changeRecentFiles(IxiStorage& storage, const RecentFiles& shown,
                              const RecentFilesChange& change);

} // namespace editor

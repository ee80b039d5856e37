// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvRecentFiles.h"

#include "platform/base/Exception.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

Q_LOGGING_CATEGORY(lcRecentFiles, "lorvane.editor")

const QString recentFilesKey = u"RecentFiles"_s;

bool holdsLineBreak(const QString& path) {
    return path.contains(u'\n') || path.contains(u'\r');
}

} // namespace

RecentFiles::RecentFiles(const QStringList& paths) {
    // Added oldest first, so that the first of paths ends first.
    for (auto path = paths.crbegin(); path != paths.crend(); ++path)
        add(*path);
}

void RecentFiles::add(const QString& path) {
    if (path.isEmpty() || holdsLineBreak(path))
        return;
    paths_.removeAll(path);
    paths_.prepend(path);
    if (paths_.size() > capacity)
        paths_.resize(capacity);
}

void RecentFiles::remove(const QString& path) {
    paths_.removeAll(path);
}

RecentFiles readRecentFiles(IxiStorage& storage) {
    try {
        return RecentFiles(storage.ReadString(recentFilesKey, {}).split(u'\n'));
    } catch (const platform::EFileError& error) {
        qCWarning(lcRecentFiles) << "recent files not read:" << error.message();
        return {};
    }
}

void writeRecentFiles(IxiStorage& storage, const RecentFiles& files) {
    try {
        storage.WriteString(recentFilesKey, files.paths().join(u'\n'));
    } catch (const platform::EFileError& error) {
        qCWarning(lcRecentFiles) << "recent files not written:" << error.message();
    }
}

} // namespace editor

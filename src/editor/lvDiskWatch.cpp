// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvDiskWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace editor {

namespace {

constexpr qint64 hashPieceSize = 1024 * 1024;

// Only to tell whether the bytes changed, never against an attacker: Qt's own hash, which runs
// on the processor's AES instructions where it has them, is several times quicker than a
// cryptographic one, and a hash is taken after every load and save. Nothing when the file
// cannot be read to its end.
std::optional<std::size_t> hashOfBytes(QFile& file) {
    QByteArray piece(hashPieceSize, Qt::Uninitialized);
    std::size_t hash = 0;
    for (;;) {
        const qint64 size = file.read(piece.data(), piece.size());
        if (size < 0)
            return std::nullopt;
        if (size == 0)
            return hash;
        hash = qHashBits(piece.constData(), std::size_t(size), hash);
    }
}

} // namespace

bool DiskSnapshot::sameStamps(const DiskSnapshot& other) const {
    return exists == other.exists && readable == other.readable && size == other.size &&
           modifiedNs == other.modifiedNs && inode == other.inode && device == other.device;
}

DiskSnapshot takeSnapshot(const QString& path, bool withHash) {
    DiskSnapshot snapshot;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        // A folder on the way that may no longer be entered hides a file that may still be
        // there: that is a file we cannot read, not one that is gone.
        snapshot.exists = errno != ENOENT && errno != ENOTDIR;
        return snapshot;
    }
    snapshot.exists = true;
    snapshot.size = status.st_size;
    snapshot.modifiedNs =
        std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + std::int64_t(status.st_mtim.tv_nsec);
    snapshot.inode = status.st_ino;
    snapshot.device = status.st_dev;
    // The permission bits alone do not say it: root reads a file whatever they say.
    QFile file(path);
    snapshot.readable = S_ISREG(status.st_mode) && file.open(QIODevice::ReadOnly);
    if (snapshot.readable && withHash) {
        snapshot.hash = hashOfBytes(file);
        snapshot.readable = snapshot.hash.has_value();
    }
    return snapshot;
}

DiskChange compareSnapshots(const DiskSnapshot& before, DiskSnapshot& now, const QString& path,
                            bool readBytes) {
    if (!now.exists)
        return DiskChange::Deleted;
    if (!now.readable)
        return DiskChange::Unreadable;
    if (now.size != before.size)
        return DiskChange::Changed;
    if (before.sameStamps(now) && !readBytes)
        return DiskChange::None;
    if (!now.hash) {
        now = takeSnapshot(path, true);
        if (!now.exists)
            return DiskChange::Deleted;
        if (!now.readable)
            return DiskChange::Unreadable;
    }
    return now.size == before.size && now.hash == before.hash ? DiskChange::None
                                                              : DiskChange::Changed;
}

DiskWatch::DiskWatch(QObject* parent) : QObject(parent), watcher_(this), quiet_(this) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        fileNoticed_ = true;
        noticed();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::noticed);
    connect(&quiet_, &QTimer::timeout, this, [this] { check(std::exchange(fileNoticed_, false)); });
}

void DiskWatch::watch(const QString& path) {
    if (path != path_) {
        forget();
        path_ = path;
    }
    ownSaveDone();
}

void DiskWatch::ownSaveDone() {
    if (path_.isEmpty())
        return;
    known_ = takeSnapshot(path_, true);
    seen_ = known_;
    told_ = DiskChange::None;
    addPaths();
}

void DiskWatch::forget() {
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    quiet_.stop();
    fileNoticed_ = false;
    path_.clear();
    known_ = seen_ = {};
    told_ = DiskChange::None;
}

DiskChange DiskWatch::difference() {
    if (path_.isEmpty())
        return DiskChange::None;
    DiskSnapshot now = takeSnapshot(path_, false);
    return compareSnapshots(known_, now, path_, false);
}

void DiskWatch::check(bool readBytes) {
    if (path_.isEmpty())
        return;
    DiskSnapshot now = takeSnapshot(path_, false);
    const DiskChange change = compareSnapshots(known_, now, path_, readBytes);
    // A file changed again is told again, so that a reload takes the newest version.
    if (change == told_ && (change != DiskChange::Changed || now.sameStamps(seen_)))
        return;
    seen_ = now;
    told_ = change;
    Q_EMIT changed(change);
}

void DiskWatch::noticed() {
    // A file replaced by a rename, or deleted and written anew, is lost to the watcher.
    addPaths();
    quiet_.start();
}

void DiskWatch::addPaths() {
    if (path_.isEmpty())
        return;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
}

} // namespace editor

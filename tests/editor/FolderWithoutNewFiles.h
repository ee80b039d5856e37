// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

inline bool permissionChecksApply() {
    return geteuid() != 0;
}

// A folder in which no file can be created while the files in it stay writable: without write
// permission for a user; for root, who passes permission checks, with the immutable flag.
class FolderWithoutNewFiles {
public:
    explicit FolderWithoutNewFiles(const QString& path) : path_(path) {
        if (permissionChecksApply()) {
            locked_ = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        locked_ = setImmutable(true);
    }

    ~FolderWithoutNewFiles() {
        if (!locked_)
            return;
        if (permissionChecksApply())
            QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
        else
            setImmutable(false);
    }

    FolderWithoutNewFiles(const FolderWithoutNewFiles&) = delete;
    FolderWithoutNewFiles& operator=(const FolderWithoutNewFiles&) = delete;

    bool locked() const { return locked_; }

private:
    bool setImmutable(bool on) const {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString path_;
    bool locked_ = false;
};

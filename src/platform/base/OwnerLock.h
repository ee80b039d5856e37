// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

namespace platform {

// A file held locked (flock) by one open of it while its owner lives. The kernel lets the lock go
// however the owner ends, a kill included, and no lock outlasts a restart of the machine: unlike a
// process id written down, a lock cannot pass for a living owner once the number is used again.
class OwnerLock {
public:
    // The lock on path, the file made owner-only when it is created; nothing while another open of
    // it holds the lock, whether in another process or in this one. Throws platform::EFileError
    // naming the file and the reason when it cannot be opened.
    static std::unique_ptr<OwnerLock> tryTake(const QString& path);
    ~OwnerLock();

    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    const QString& path() const { return path_; }
    // Removes the file while still holding it, so that no one takes an owner's lock that is going.
    void removeFile() const;

private:
    OwnerLock(QString path, int descriptor);

    QString path_;
    int descriptor_;
};

} // namespace platform

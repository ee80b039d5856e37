// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/OwnerLock.h"

#include "platform/base/Exception.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {

std::unique_ptr<OwnerLock> OwnerLock::tryTake(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    for (;;) {
        const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0)
            throw EFileError(u"Cannot open the lock file \"%1\": %2"_s.arg(
                path, QString::fromLocal8Bit(std::strerror(errno))));
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            return nullptr;
        }
        // An owner that removed the file between our open and our lock left us holding a file
        // no one else will open: the lock counts only on the file the path still names.
        struct stat held = {};
        struct stat named = {};
        if (::fstat(descriptor, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return std::unique_ptr<OwnerLock>(new OwnerLock(path, descriptor));
        ::close(descriptor);
    }
}

OwnerLock::OwnerLock(QString path, int descriptor)
    : path_(std::move(path)), descriptor_(descriptor) {}

OwnerLock::~OwnerLock() {
    ::close(descriptor_);
}

void OwnerLock::removeFile() const {
    ::unlink(QFile::encodeName(path_).constData());
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Exception.h"
#include "platform/base/OwnerLock.h"
#include "platform/base/SafeFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Masking with 07777 keeps the permission and setuid, setgid and sticky bits and drops the
// file-type bits of st_mode, so a folder compares equal to 0700 rather than 040700. If stat fails,
// the zeroed status yields 0.
mode_t permissions(const QString& path) {
    struct stat status = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Even an umask that lets everyone read leaves the user's documents to the user.
TEST(OwnerOnlyFiles, AreTheOwnersWhateverTheUmask) {
    QTemporaryDir home;
    // With the umask at 0 the process mask removes no bits, so a result of 0700 or 0600 can come
    // only from the functions under test; the scope guard puts the old mask back when the test
    // leaves this scope by any path.
    const mode_t savedUmask = ::umask(0);
    const auto restoreUmask = qScopeGuard([savedUmask] { ::umask(savedUmask); });
    // Neither "state" nor "recovery" exists in the fresh temporary folder, so makeOwnerOnlyFolder
    // has to create both levels for the stat below to succeed.
    const QString folder = home.filePath(u"state/recovery"_s);
    platform::makeOwnerOnlyFolder(folder);
    EXPECT_EQ(permissions(folder), mode_t(0700));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    platform::makeOwnerOnlyFolder(folder);
    EXPECT_EQ(permissions(folder), mode_t(0700)) << "a folder made before is closed too";

    const QString file = folder + u"/text"_s;
    // Writing twice checks that an existing file is replaced by the new content and still ends up
    // 0600.
    for (const QByteArray& content : {QByteArray("first"), QByteArray("second, longer")}) {
        platform::writeOwnerOnlyFile(file, content);
        EXPECT_EQ(testsupport::fileBytes(file), content);
        EXPECT_EQ(permissions(file), mode_t(0600));
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"text"_s})
        << "no temporary file is left";
    // The parent folder "missing" does not exist; writeOwnerOnlyFile reports this as EFileError
    // rather than creating the folder.
    EXPECT_THROW(platform::writeOwnerOnlyFile(home.filePath(u"missing/text"_s), "x"),
                 platform::EFileError);
}

TEST(OwnerLock, HoldsUntilItsOwnerLetsGo) {
    QTemporaryDir home;
    const QString path = home.filePath(u"owner.lock"_s);
    // tryTake returns nullptr while another holder keeps the lock, and throws EFileError only when
    // the lock file cannot be made at all, as the last check shows.
    std::unique_ptr<platform::OwnerLock> owner = platform::OwnerLock::tryTake(path);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(permissions(path), mode_t(0600));
    EXPECT_EQ(platform::OwnerLock::tryTake(path), nullptr) << "another open in this process";
    // Destroying the OwnerLock is what lets go of the lock; only after this reset can tryTake
    // succeed again.
    owner.reset();
    owner = platform::OwnerLock::tryTake(path);
    ASSERT_NE(owner, nullptr) << "free once its owner let go";
    // removeFile deletes the lock file while this owner still holds the lock.
    owner->removeFile();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_THROW(platform::OwnerLock::tryTake(home.filePath(u"missing/owner.lock"_s)),
                 platform::EFileError);
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/SafeFile.h"

#include "platform/base/BaseLog.h"
#include "platform/base/Exception.h"
#include "platform/base/UserFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// A copy begins with this line, then the process that writes the file and the length of the
// file's path in bytes, each on a line of its own, then the path as the file system spells it, then
// the old content. A path may hold any byte but NUL, a line break included, so it is counted rather
// than ended.
const QByteArray kCopyHeader("Lorvane save backup 1\n");
const QString kCopySuffix = u".backup"_s;

[[noreturn]] void throwFileError(const QString& action, const QString& path,
                                 const QString& reason) {
    throw platform::EFileError(u"Cannot %1 the file \"%2\": %3"_s.arg(action, path, reason));
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A renamed or removed entry lasts through a crash only once its folder is synced too.
bool syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

QByteArray copyContent(const QString& filePath, QByteArrayView oldContent) {
    const QByteArray path = QFile::encodeName(filePath);
    QByteArray content = kCopyHeader + QByteArray::number(::getpid()) + '\n' +
                         QByteArray::number(path.size()) + '\n' + path;
    return content.append(oldContent);
}

// The number on the first line of rest, which is left after that line.
std::optional<qint64> takeNumberLine(QByteArrayView& rest) {
    const qsizetype lineEnd = rest.indexOf('\n');
    bool isNumber = false;
    const qint64 number = lineEnd < 0 ? 0 : rest.first(lineEnd).toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    rest = rest.sliced(lineEnd + 1);
    return number;
}

// Another editor that is writing the file now: its copy is no leftover.
bool isAnotherLivingProcess(qint64 pid) {
    return pid != ::getpid() && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Nothing for what is no copy, such as a file the user put into the folder, and for the copy of a
// write still going on.
std::optional<InterruptedSave> parseLeftCopy(QByteArrayView copy) {
    if (!copy.startsWith(kCopyHeader))
        return std::nullopt;
    copy = copy.sliced(kCopyHeader.size());
    const std::optional<qint64> writer = takeNumberLine(copy);
    const std::optional<qint64> pathSize = takeNumberLine(copy);
    if (!writer || isAnotherLivingProcess(*writer) || !pathSize || *pathSize <= 0 ||
        *pathSize > copy.size())
        return std::nullopt;
    return InterruptedSave{QFile::decodeName(copy.first(*pathSize).toByteArray()),
                           copy.sliced(*pathSize).toByteArray()};
}

// Through a temporary file, renamed into place once synced (QSaveFile syncs before it renames),
// then the folder synced; the reason when that fails.
std::optional<QString> writeOwnerOnly(const QString& path, QByteArrayView content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The temporary file is made with the umask's permissions; it holds a document of the user's,
    // maybe from a folder others cannot read.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        return systemReason(errno);
    if (file.write(content.data(), content.size()) != content.size() || !file.commit())
        return file.errorString();
    if (!syncFolder(QFileInfo(path).absolutePath()))
        return systemReason(errno);
    return std::nullopt;
}

// Writes content over the file's own from its start, room for it taken first so that a full disk
// stops the write early, and syncs it; the reason when that fails.
std::optional<QString> writeOver(QFile& file, QByteArrayView content) {
    if (content.size() > file.size()) {
        const int error = ::posix_fallocate(file.handle(), 0, content.size());
        if (error != 0)
            return systemReason(error);
    }
    const bool written = file.seek(0) &&
                         file.write(content.data(), content.size()) == content.size() &&
                         file.resize(content.size()) && file.flush() && ::fsync(file.handle()) == 0;
    if (written)
        return std::nullopt;
    return file.errorString();
}

void writeInPlace(const QString& path, const QByteArray& bytes, const SaveBackups& backups) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throwFileError(u"write"_s, path, file.errorString());
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError(u"write"_s, path, file.errorString());
    backups.keep(path, old);
    const std::optional<QString> failure = writeOver(file, bytes);
    // Put back whole, the file needs its copy no more; else the copy is the way back.
    if (!failure || !writeOver(file, old))
        backups.drop(path);
    if (failure)
        throwFileError(u"write"_s, path, *failure);
}

// When the replacing copy could not be made: the file in place when it exists, else the reason,
// naming the folder when it is the folder that allows no new file.
void writeWithoutReplacing(const QString& path, const QByteArray& bytes, const QString& reason,
                           const SaveBackups& backups) {
    const QFileInfo file(path);
    if (file.isFile()) {
        writeInPlace(path, bytes, backups);
        return;
    }
    const QFileInfo folder(file.absolutePath());
    if (!file.exists() && folder.isDir())
        throwFileError(u"write"_s, path,
                       u"no file can be created in the folder \"%1\": %2"_s.arg(
                           folder.absoluteFilePath(), reason));
    throwFileError(u"write"_s, path, reason);
}

} // namespace

SaveBackups::SaveBackups() : SaveBackups(platform::userStateFolder() + u"/save-backups"_s) {}

SaveBackups::SaveBackups(QString folder) : folder_(std::move(folder)) {}

// One copy a file, whatever its path holds: a hash of the path names it.
QString SaveBackups::copyPath(const QString& filePath) const {
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(filePath), QCryptographicHash::Sha256);
    return folder_ + u'/' + QString::fromLatin1(hash.toHex()) + kCopySuffix;
}

void SaveBackups::keep(const QString& filePath, QByteArrayView oldContent) const {
    const auto fail = [&](const QString& reason) {
        throwFileError(u"write"_s, filePath,
                       u"no copy of its old content could be kept in \"%1\" (%2), and without one "
                       u"it is not written in place"_s.arg(folder_, reason));
    };
    if (!QDir().mkpath(folder_))
        fail(u"the folder cannot be created"_s);
    if (const std::optional<QString> failure =
            writeOwnerOnly(copyPath(filePath), copyContent(filePath, oldContent)))
        fail(*failure);
}

void SaveBackups::drop(const QString& filePath) const {
    QFile copy(copyPath(filePath));
    if (!copy.remove())
        qCWarning(BaseLog) << "save backup not removed:" << copy.fileName() << copy.errorString();
    syncFolder(folder_);
}

std::vector<InterruptedSave> SaveBackups::interrupted() const {
    std::vector<InterruptedSave> saves;
    const QDir folder(folder_);
    for (const QString& name : folder.entryList({u'*' + kCopySuffix}, QDir::Files)) {
        QFile copy(folder.filePath(name));
        if (!copy.open(QIODevice::ReadOnly))
            continue;
        if (std::optional<InterruptedSave> save = parseLeftCopy(copy.readAll()))
            saves.push_back(std::move(*save));
    }
    return saves;
}

// In place, as the folder may allow nothing else; the copy stays until the file is whole.
void SaveBackups::restore(const InterruptedSave& save) const {
    QFile file(save.filePath);
    if (!file.open(QIODevice::ReadWrite))
        throwFileError(u"restore"_s, save.filePath, file.errorString());
    if (const std::optional<QString> failure = writeOver(file, save.oldContent))
        throwFileError(u"restore"_s, save.filePath, *failure);
    drop(save.filePath);
}

FileWrite writeFileBytes(const QString& path, const QByteArray& bytes, const SaveBackups& backups) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        writeWithoutReplacing(path, bytes, file.errorString(), backups);
        return FileWrite::InPlace;
    }
    // An uncommitted QSaveFile discards its temporary copy, so the old file survives.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throwFileError(u"write"_s, path, file.errorString());
    return FileWrite::Replaced;
}

void makeOwnerOnlyFolder(const QString& folder) {
    const auto fail = [&](const QString& reason) {
        throw EFileError(u"Cannot create the folder \"%1\": %2"_s.arg(folder, reason));
    };
    if (!QDir().mkpath(folder))
        fail(u"it cannot be made"_s);
    // mkpath gives the umask's permissions, and a folder made earlier may have others.
    if (::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        fail(systemReason(errno));
}

void writeOwnerOnlyFile(const QString& path, QByteArrayView bytes) {
    if (const std::optional<QString> failure = writeOwnerOnly(path, bytes))
        throwFileError(u"write"_s, path, *failure);
}

FileBytes::FileBytes(const QString& path) : file_(path), buffer_(kPieceSize, Qt::Uninitialized) {
    if (!file_.open(QIODevice::ReadOnly))
        fail(file_.errorString());
}

void FileBytes::fail(const QString& reason) const {
    throw EFileError(u"Cannot read the file \"%1\": %2"_s.arg(file_.fileName(), reason));
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/SettingsFile.h"

#include "platform/base/Exception.h"
#include "platform/settings/SettingsLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

[[noreturn]] void raiseFileError(const QString& action, const QString& path, int errorCode) {
    throw EFileError(u"Cannot %1 \"%2\": %3"_s.arg(action, path, qt_error_string(errorCode)));
}

// Retries a system call that a signal interrupted.
template <typename Call> auto retryOnInterrupt(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// Closes a descriptor when leaving scope, so every early exit releases it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Closes now and reports the error close() gives, which can be a delayed write error.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

QByteArray readAll(int fd, const QString& path) {
    QByteArray content;
    char chunk[16384];
    for (;;) {
        const ssize_t count = retryOnInterrupt([&] { return ::read(fd, chunk, sizeof chunk); });
        if (count < 0)
            raiseFileError(u"read"_s, path, errno);
        if (count == 0)
            return content;
        content.append(chunk, count);
    }
}

// errno of the first failing write, 0 when every byte is written.
int writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t count = retryOnInterrupt([&] { return ::write(fd, data, left); });
        if (count < 0)
            return errno;
        data += count;
        left -= count;
    }
    return 0;
}

void createFolder(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(nativePath(folder).toStdString(), error);
    if (error)
        throw EFileError(u"Cannot create folder \"%1\": %2"_s.arg(
            folder, QString::fromLocal8Bit(error.message())));
}

QString temporaryPrefix(const QString& path) {
    return path + u".tmp-"_s;
}

// Creates a new, empty file beside path under a random name that no one else uses.
std::pair<QString, int> createTemporaryBeside(const QString& path) {
    for (;;) {
        const QString candidate =
            temporaryPrefix(path) +
            u"%1"_s.arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd = retryOnInterrupt([&] {
            return ::open(nativePath(candidate).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
        if (fd >= 0)
            return {candidate, fd};
        if (errno != EEXIST)
            raiseFileError(u"write"_s, path, errno);
    }
}

// Under the lock no other writer is between creating its temporary file and renaming
// it, so every temporary file beside path is one a killed writer left. Best effort: a
// file that cannot be removed now is removed by a later write.
void removeStaleTemporaries(const QString& path) {
    namespace fs = std::filesystem;
    const fs::path target(nativePath(path).toStdString());
    const std::string prefix =
        nativePath(temporaryPrefix(QFileInfo(path).fileName())).toStdString();
    std::error_code error;
    for (fs::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().filename().native().starts_with(prefix)) {
            std::error_code ignored;
            fs::remove(entry->path(), ignored);
        }
    }
}

std::int64_t nanoseconds(const timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Longer than the coarsest file time in use (two seconds on FAT).
constexpr std::int64_t settleTimeNs = 3'000'000'000;

bool isSettled(const struct stat& status) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(status.st_mtim) + settleTimeNs <= nanoseconds(now);
}

FileIdentity identityOf(const struct stat& status) {
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
            std::int64_t(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

// A replaced file keeps the permissions the user gave it.
int copyPermissions(const QString& from, int toFd) {
    struct stat status {};
    if (::stat(nativePath(from).constData(), &status) != 0)
        return errno == ENOENT ? 0 : errno;
    return ::fchmod(toFd, status.st_mode & 07777) == 0 ? 0 : errno;
}

// Writes the temporary file completely and durably; errno of the first failure or 0.
int fillTemporary(FileDescriptor& temporary, const QString& path, QByteArrayView bytes) {
    if (const int error = copyPermissions(path, temporary.get()))
        return error;
    if (const int error = writeAll(temporary.get(), bytes))
        return error;
    if (::fsync(temporary.get()) != 0)
        return errno;
    return temporary.close();
}

// Makes the rename itself durable. File systems that cannot sync a folder say EINVAL.
int syncFolder(const QString& folder) {
    const FileDescriptor fd(
        ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return errno;
    return ::fsync(fd.get()) == 0 || errno == EINVAL ? 0 : errno;
}

// The owner's write bit is the user's own word (chmod a-w): root, whom access() lets write
// anything, keeps to it too. access() adds what the bits of another owner or group, access
// lists and read-only mounts say for this user. Only a file that exists can be read-only.
bool isReadOnlyForUser(const QString& path) {
    const QByteArray native = nativePath(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return (status.st_mode & S_IWUSR) == 0 || ::access(native.constData(), W_OK) != 0;
}

QString asideName(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss-zzz"_s);
    QString name = u"%1.broken-%2"_s.arg(path, stamp);
    for (int attempt = 2; QFileInfo::exists(name); ++attempt)
        name = u"%1.broken-%2-%3"_s.arg(path, stamp).arg(attempt);
    return name;
}

} // namespace

bool isLoneSurrogate(QStringView text, qsizetype index) {
    const QChar unit = text[index];
    if (unit.isHighSurrogate())
        return index + 1 == text.size() || !text[index + 1].isLowSurrogate();
    if (unit.isLowSurrogate())
        return index == 0 || !text[index - 1].isHighSurrogate();
    return false;
}

bool hasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLoneSurrogate(text, i))
            return true;
    }
    return false;
}

std::optional<QString> decodeUtf8(QByteArrayView content) {
    if (content.startsWith(utf8ByteOrderMark))
        content = content.sliced(utf8ByteOrderMark.size());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(content);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString userConfigFolder() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base =
        QDir::isAbsolutePath(configured) ? configured : QDir::homePath() + u"/.config"_s;
    return QDir::cleanPath(base + u"/lorvane"_s);
}

qsizetype firstInvalidUtf8Line(QByteArrayView content) {
    qsizetype line = 1;
    for (qsizetype start = 0; start < content.size(); ++line) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        // No UTF-8 sequence holds a line feed byte, so lines decode on their own.
        if (!decodeUtf8(content.sliced(start, end - start)))
            return line;
        start = end + 1;
    }
    return 1;
}

std::optional<FileRead> readFileUnlessKnown(const QString& path,
                                            const std::optional<FileIdentity>& known) {
    const FileDescriptor fd(retryOnInterrupt(
        [&] { return ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC); }));
    if (!fd.isOpen()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        raiseFileError(u"read"_s, path, errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        raiseFileError(u"read"_s, path, errno);
    if (S_ISDIR(status.st_mode))
        raiseFileError(u"read"_s, path, EISDIR);
    FileRead file{identityOf(status), isSettled(status), std::nullopt};
    if (file.identity != known)
        file.content = readAll(fd.get(), path);
    return file;
}

QString resolveSymbolicLinks(const QString& path) {
    namespace fs = std::filesystem;
    // The limit the system itself puts on a chain of links.
    constexpr int maxLinks = 40;
    fs::path current(nativePath(path).toStdString());
    for (int link = 0; link <= maxLinks; ++link) {
        std::error_code error;
        if (!fs::is_symlink(current, error))
            return QFile::decodeName(QByteArray::fromStdString(current.native()));
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            raiseFileError(u"follow the link"_s, path, error.value());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    raiseFileError(u"follow the link"_s, path, ELOOP);
}

// ---- Damage notices ------------------------------------------------------------------------

namespace {

std::vector<const ScopedSettingsDamageHandler*>& damageHandlers() {
    static std::vector<const ScopedSettingsDamageHandler*> handlers;
    return handlers;
}

void deliver(const SettingsFileDamage& damage) {
    if (!damageHandlers().empty())
        (*damageHandlers().back())(damage);
}

} // namespace

ScopedSettingsDamageHandler::ScopedSettingsDamageHandler(SettingsDamageHandler handler)
    : handler_(std::move(handler)) {
    damageHandlers().push_back(this);
}

ScopedSettingsDamageHandler::~ScopedSettingsDamageHandler() {
    std::erase(damageHandlers(), this);
}

namespace detail {

void reportDamageRead(const QString& path, const FileIdentity& identity, qsizetype line) {
    // Every store object keeps its own copy of a file, so the memory of what was told
    // is the process's.
    static QSet<QString> reported;
    const QString version = u"%1|%2|%3|%4|%5|%6"_s.arg(path)
                                .arg(identity.device)
                                .arg(identity.inode)
                                .arg(identity.size)
                                .arg(identity.modifiedNs)
                                .arg(identity.changedNs);
    if (reported.contains(version))
        return;
    reported.insert(version);
    qCWarning(SettingsLog, "\"%ls\" cannot be read past line %lld; its settings read as empty",
              qUtf16Printable(path), static_cast<long long>(line));
    deliver({path, line, {}});
}

void reportMovedAside(const SettingsFileDamage& damage) {
    qCWarning(SettingsLog,
              "\"%ls\" could not be read past line %lld and was moved aside to \"%ls\"",
              qUtf16Printable(damage.filePath), static_cast<long long>(damage.line),
              qUtf16Printable(damage.movedAsideTo));
    deliver(damage);
}

} // namespace detail

// ---- Locked updates ------------------------------------------------------------------------

ESettingsFileReadOnly::ESettingsFileReadOnly(const QString& filePath)
    : EFileError(u"Cannot write \"%1\": the file is read-only"_s.arg(filePath)),
      filePath_(filePath) {}

namespace {

// The targets whose lock this thread holds: flock() serialises open files, not processes, so a
// second lock of the same file in one thread never returns.
QSet<QString>& targetsLockedByThisThread() {
    thread_local QSet<QString> targets;
    return targets;
}

} // namespace

LockedFileUpdate::LockedFileUpdate(const QString& path) : target_(resolveSymbolicLinks(path)) {
    if (targetsLockedByThisThread().contains(target_))
        throw EFileError(
            u"Cannot write \"%1\": it is being written in this thread already"_s.arg(target_));
    if (isReadOnlyForUser(target_))
        throw ESettingsFileReadOnly(target_);
    createFolder(QFileInfo(target_).absolutePath());
    const QString lockPath = target_ + u".lock"_s;
    lockFd_ = retryOnInterrupt([&] {
        return ::open(nativePath(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    });
    if (lockFd_ < 0)
        raiseFileError(u"lock"_s, lockPath, errno);
    if (retryOnInterrupt([&] { return ::flock(lockFd_, LOCK_EX); }) != 0) {
        const int error = errno;
        ::close(lockFd_);
        raiseFileError(u"lock"_s, lockPath, error);
    }
    targetsLockedByThisThread().insert(target_);
    removeStaleTemporaries(target_);
}

LockedFileUpdate::~LockedFileUpdate() {
    targetsLockedByThisThread().remove(target_);
    // Closing the descriptor releases the flock.
    ::close(lockFd_);
}

std::optional<FileRead>
LockedFileUpdate::currentContent(const std::optional<FileIdentity>& known) const {
    return readFileUnlessKnown(target_, known);
}

QString LockedFileUpdate::moveAside() {
    const QString name = asideName(target_);
    if (::rename(nativePath(target_).constData(), nativePath(name).constData()) != 0)
        raiseFileError(u"move aside"_s, target_, errno);
    return name;
}

void LockedFileUpdate::replaceContent(QByteArrayView bytes) {
    auto [temporaryPath, fd] = createTemporaryBeside(target_);
    FileDescriptor temporary(fd);
    int error = fillTemporary(temporary, target_, bytes);
    if (error == 0 &&
        ::rename(nativePath(temporaryPath).constData(), nativePath(target_).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(nativePath(temporaryPath).constData());
        raiseFileError(u"write"_s, target_, error);
    }
    if (const int syncError = syncFolder(QFileInfo(target_).absolutePath()))
        raiseFileError(u"write"_s, target_, syncError);
}

} // namespace platform

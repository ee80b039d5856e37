#include "platform/settings/SettingsFile.h"

#include "platform/base/Exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

// Creates a new, empty file beside path under a random name that no one else uses.
std::pair<QString, int> createTemporaryBeside(const QString& path) {
    for (;;) {
        const QString candidate = u"%1.tmp-%2"_s.arg(path).arg(
            QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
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

std::optional<QByteArray> readFileIfExists(const QString& path) {
    const FileDescriptor fd(retryOnInterrupt(
        [&] { return ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC); }));
    if (!fd.isOpen()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        raiseFileError(u"read"_s, path, errno);
    }
    return readAll(fd.get(), path);
}

LockedFileUpdate::LockedFileUpdate(QString path) : path_(std::move(path)) {
    createFolder(QFileInfo(path_).absolutePath());
    const QString lockPath = path_ + u".lock"_s;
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
}

LockedFileUpdate::~LockedFileUpdate() {
    // Closing the descriptor releases the flock.
    ::close(lockFd_);
}

std::optional<QByteArray> LockedFileUpdate::currentContent() const {
    return readFileIfExists(path_);
}

QString LockedFileUpdate::moveAside() {
    const QString name = asideName(path_);
    if (::rename(nativePath(path_).constData(), nativePath(name).constData()) != 0)
        raiseFileError(u"move aside"_s, path_, errno);
    return name;
}

void LockedFileUpdate::replaceContent(QByteArrayView bytes) {
    auto [temporaryPath, fd] = createTemporaryBeside(path_);
    FileDescriptor temporary(fd);
    int error = fillTemporary(temporary, path_, bytes);
    if (error == 0 &&
        ::rename(nativePath(temporaryPath).constData(), nativePath(path_).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(nativePath(temporaryPath).constData());
        raiseFileError(u"write"_s, path_, error);
    }
    if (const int syncError = syncFolder(QFileInfo(path_).absolutePath()))
        raiseFileError(u"write"_s, path_, syncError);
}

} // namespace platform

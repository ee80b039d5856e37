// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvRecovery.h"

#include "editor/lvLog.h"
#include "platform/base/Exception.h"
#include "platform/base/SafeFile.h"
#include "platform/base/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace editor {
namespace {

// A recovery file begins with this line, then its header, an object in JSON on one line, then the
// editor's UTF-8 text as it was: one file, so that a crash never pairs a header with another text.
const QByteArray kHeaderLine("Lorvane recovery 1\n");
const QString kFileSuffix = u".recovery"_s;
const QString kLockSuffix = u".lock"_s;

// How the header spells the format: names rather than numbers, so that a reordered enumeration
// cannot restore a document in another encoding.
const std::array<std::pair<SourceEncoding, QLatin1StringView>, 5> kEncodingNames{{
    {SourceEncoding::Windows1251, "windows-1251"_L1},
    {SourceEncoding::Utf8, "utf-8"_L1},
    {SourceEncoding::Utf8WithBom, "utf-8-bom"_L1},
    {SourceEncoding::Utf16LeWithBom, "utf-16le-bom"_L1},
    {SourceEncoding::Utf16BeWithBom, "utf-16be-bom"_L1},
}};
const std::array<std::pair<LineBreakStyle, QLatin1StringView>, 3> kBreakNames{{
    {LineBreakStyle::CrLf, "crlf"_L1},
    {LineBreakStyle::Lf, "lf"_L1},
    {LineBreakStyle::Cr, "cr"_L1},
}};

template <typename Value, std::size_t N>
QString nameOf(const std::array<std::pair<Value, QLatin1StringView>, N>& names, Value value) {
    const auto found = std::find_if(names.begin(), names.end(),
                                    [value](const auto& entry) { return entry.first == value; });
    return found->second;
}

template <typename Value, std::size_t N>
std::optional<Value> valueOf(const std::array<std::pair<Value, QLatin1StringView>, N>& names,
                             const QString& name) {
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&name](const auto& entry) { return entry.second == name; });
    if (found == names.end())
        return std::nullopt;
    return found->first;
}

QByteArray headerOf(const RecoverySnapshot& snapshot) {
    const QJsonObject header{
        {u"file"_s, snapshot.fileName},
        {u"encoding"_s, nameOf(kEncodingNames, snapshot.format.encoding)},
        {u"breaks"_s, nameOf(kBreakNames, snapshot.format.lineBreak)},
        {u"time"_s, snapshot.time.toUTC().toString(Qt::ISODateWithMs)},
    };
    return kHeaderLine + QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
}

// The header of a file and where its text starts; nothing for a file that is no recovery file
// or whose header is damaged.
struct Header {
    LeftRecovery recovery;
    qsizetype textStart = 0;
};

std::optional<Header> parseHeader(const QString& path, QByteArrayView content) {
    if (!content.startsWith(kHeaderLine))
        return std::nullopt;
    const qsizetype end = content.indexOf('\n', kHeaderLine.size());
    if (end < 0)
        return std::nullopt;
    const QJsonObject header =
        QJsonDocument::fromJson(
            content.sliced(kHeaderLine.size(), end - kHeaderLine.size()).toByteArray())
            .object();
    const std::optional<SourceEncoding> encoding =
        valueOf(kEncodingNames, header.value(u"encoding"_s).toString());
    const std::optional<LineBreakStyle> breaks =
        valueOf(kBreakNames, header.value(u"breaks"_s).toString());
    const QDateTime time =
        QDateTime::fromString(header.value(u"time"_s).toString(), Qt::ISODateWithMs);
    if (!header.value(u"file"_s).isString() || !encoding || !breaks || !time.isValid())
        return std::nullopt;
    return Header{{path, header.value(u"file"_s).toString(), {*encoding, *breaks}, time, {}},
                  end + 1};
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::EFileError(
            u"Cannot read the file \"%1\": %2"_s.arg(path, file.errorString()));
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::EFileError(
            u"Cannot read the file \"%1\": %2"_s.arg(path, file.errorString()));
    return content;
}

QString lockPathOf(const QString& recoveryPath) {
    return recoveryPath.chopped(kFileSuffix.size()) + kLockSuffix;
}

} // namespace

RecoveryStore::RecoveryStore() : RecoveryStore(platform::userStateFolder() + u"/recovery"_s) {}

RecoveryStore::RecoveryStore(QString folder)
    : folder_(std::move(folder)),
      filePath_(folder_ + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + kFileSuffix) {
}

RecoveryStore::~RecoveryStore() {
    // A lock file without its recovery file would only gather in the folder.
    if (lock_ && !QFile::exists(filePath_))
        lock_->removeFile();
}

void RecoveryStore::write(const RecoverySnapshot& snapshot) {
    // The lock comes before the file, so that no one ever sees the file unowned.
    if (!lock_) {
        platform::makeOwnerOnlyFolder(folder_);
        lock_ = platform::OwnerLock::tryTake(lockPathOf(filePath_));
        if (!lock_)
            throw platform::EFileError(
                u"Cannot own the file \"%1\": its lock is held"_s.arg(filePath_));
    }
    platform::writeOwnerOnlyFile(filePath_, headerOf(snapshot) + snapshot.utf8);
}

void RecoveryStore::remove() {
    QFile file(filePath_);
    if (file.exists() && !file.remove())
        qCWarning(EditorLog) << "recovery file not removed:" << filePath_ << file.errorString();
}

std::vector<LeftRecovery> RecoveryStore::claimLeft() const {
    std::vector<LeftRecovery> left;
    const QDir folder(folder_);
    for (const QString& name : folder.entryList({u'*' + kFileSuffix}, QDir::Files)) {
        const QString path = folder.filePath(name);
        std::shared_ptr<const platform::OwnerLock> claim;
        try {
            claim = platform::OwnerLock::tryTake(lockPathOf(path));
        } catch (const platform::EFileError& error) {
            qCWarning(EditorLog) << "recovery file skipped:" << error.message();
            continue;
        }
        // Its owner lives, be it another editor or another window of this one.
        if (!claim)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Discarded by its owner just before it went.
            if (!file.exists())
                claim->removeFile();
            continue;
        }
        // The header alone: the text is read when it is restored.
        const QByteArray start = file.read(kHeaderLine.size() + 64 * 1024);
        std::optional<Header> header = parseHeader(path, start);
        if (!header) {
            qCWarning(EditorLog) << "recovery file skipped, its header is damaged:" << path;
            continue;
        }
        header->recovery.claim = std::move(claim);
        left.push_back(std::move(header->recovery));
    }
    // A lock whose owner went before its first write guards nothing.
    for (const QString& name : folder.entryList({u'*' + kLockSuffix}, QDir::Files)) {
        const QString path = folder.filePath(name);
        if (QFile::exists(path.chopped(kLockSuffix.size()) + kFileSuffix))
            continue;
        try {
            if (const std::unique_ptr<platform::OwnerLock> stray =
                    platform::OwnerLock::tryTake(path))
                stray->removeFile();
        } catch (const platform::EFileError& error) {
            qCWarning(EditorLog) << "recovery lock not removed:" << error.message();
        }
    }
    std::sort(left.begin(), left.end(),
              [](const LeftRecovery& a, const LeftRecovery& b) { return a.time < b.time; });
    return left;
}

QByteArray RecoveryStore::readText(const LeftRecovery& left) {
    const QByteArray content = readAll(left.path);
    const std::optional<Header> header = parseHeader(left.path, content);
    if (!header)
        throw platform::EFileError(
            u"Cannot read the file \"%1\": its header is damaged"_s.arg(left.path));
    return content.sliced(header->textStart);
}

void RecoveryStore::discard(const LeftRecovery& left) {
    QFile file(left.path);
    if (file.exists() && !file.remove())
        qCWarning(EditorLog) << "recovery file not removed:" << left.path << file.errorString();
    else if (left.claim)
        left.claim->removeFile();
}

RecoveryKeeper::RecoveryKeeper(std::unique_ptr<RecoveryStore> store)
    : store_(std::move(store)), thread_([this] { run(); }) {}

RecoveryKeeper::~RecoveryKeeper() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecoveryKeeper::keep(RecoverySnapshot snapshot) {
    kept_ = true;
    {
        const std::lock_guard lock(mutex_);
        next_.emplace(std::move(snapshot));
    }
    wake_.notify_one();
}

void RecoveryKeeper::drop() {
    if (!std::exchange(kept_, false))
        return;
    {
        const std::lock_guard lock(mutex_);
        next_.emplace(std::nullopt);
    }
    wake_.notify_one();
}

void RecoveryKeeper::wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !next_ && !busy_; });
}

void RecoveryKeeper::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return next_ || stopping_; });
        if (!next_)
            return;
        std::optional<RecoverySnapshot> wish = std::move(*next_);
        next_.reset();
        busy_ = true;
        lock.unlock();
        try {
            if (wish)
                store_->write(*wish);
            else
                store_->remove();
        } catch (const platform::Exception& error) {
            // Typing goes on; the next pause tries again.
            qCWarning(EditorLog) << "recovery file not written:" << error.message();
        } catch (const std::exception& error) {
            qCWarning(EditorLog) << "recovery file not written:" << error.what();
        }
        // The text is let go here, off the window's thread, as it was copied there.
        wish.reset();
        lock.lock();
        busy_ = false;
        done_.notify_all();
    }
}

} // namespace editor

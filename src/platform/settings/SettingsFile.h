// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QScopeGuard>
#include <QString>
#include <QStringView>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

// Settings files are shared by every running copy of the program. Readers never lock:
// a file is only ever replaced whole by a rename, so a reader sees either the old or
// the new content. Writers serialise on an advisory lock and re-read the file under it,
// so two processes never lose each other's changes.
namespace platform {

// The per-user folder of Lorvane's settings files: $XDG_CONFIG_HOME/lorvane, with
// ~/.config standing in when XDG_CONFIG_HOME is unset or not absolute. Read anew at
// every call, so a changed environment takes effect at once.
QString userConfigFolder();

// Whether the UTF-16 unit at index is half of a surrogate pair whose other half is
// missing. Such a unit has no UTF-8 form, so a settings file must escape or refuse it.
bool isLoneSurrogate(QStringView text, qsizetype index);
bool hasLoneSurrogate(QStringView text);

// Text of UTF-8 file content without its byte order mark (if any); nothing when the
// content is not valid UTF-8.
std::optional<QString> decodeUtf8(QByteArrayView content);

// The 1-based number of the first line of content that is not valid UTF-8 (1 when
// every line is).
qsizetype firstInvalidUtf8Line(QByteArrayView content);

// The three bytes of the UTF-8 byte order mark.
inline constexpr QByteArrayView utf8ByteOrderMark = "\xEF\xBB\xBF";

// Where reading a settings file stopped: the 1-based number of the line that could not
// be read.
struct ParseFailure {
    qsizetype line = 1;
};

template <typename Document> using ParseResult = std::variant<Document, ParseFailure>;

// Tells one version of a file from another without reading it. Every write replaces the
// file by a new one (a new inode), and an edit in place changes its size or times.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A file as read: its identity, and its content unless that identity was already known.
// A file changed within the last seconds is not settled: file times are coarse (a few
// milliseconds here, seconds on some file systems), so a second change in place within
// the same tick may keep every part of the identity. Only a settled identity may stand
// for the content.
struct FileRead {
    FileIdentity identity;
    bool settled = false;
    std::optional<QByteArray> content;
};

// Opens the file at path and reads it unless its identity is known (then content stays
// empty). Nothing when the file (or a folder on its path) does not exist. Any other
// failure, a folder in the file's place among them, raises EFileError naming the file
// and the reason.
std::optional<FileRead> readFileUnlessKnown(const QString& path,
                                            const std::optional<FileIdentity>& known);

// The path a write must replace: path itself, or the file its chain of symbolic links
// ends at (which need not exist yet), so that a link into a dotfile repository stays a
// link. Raises EFileError for a chain that loops.
QString resolveSymbolicLinks(const QString& path);

// ---- Telling the user about damaged files --------------------------------------------

// A settings file that could not be read: reading stopped at line, and every setting in
// it reads as its default. movedAsideTo is empty when the damage is met by a read; a
// write moves the file aside first (so a file mended by hand is kept) and then names
// the new name.
struct SettingsFileDamage {
    QString filePath;
    qsizetype line = 1;
    QString movedAsideTo;
};

// Whoever shows such news to the user (the settings layer knows no windows). Called
// once for each damaged version of a file that a read meets, and once for each move
// aside; never while a file lock is held. Every notice is also logged to SettingsLog
// ("lorvane.settings").
using SettingsDamageHandler = std::function<void(const SettingsFileDamage&)>;

// While it lives, notices go to its handler; of several, the newest one living gets
// them, so windows and tests that come and go in any order never leave a handler of an
// object that is gone. Without one, notices are only logged.
class ScopedSettingsDamageHandler {
public:
    explicit ScopedSettingsDamageHandler(SettingsDamageHandler handler);
    ~ScopedSettingsDamageHandler();
    ScopedSettingsDamageHandler(const ScopedSettingsDamageHandler&) = delete;
    ScopedSettingsDamageHandler& operator=(const ScopedSettingsDamageHandler&) = delete;

    void operator()(const SettingsFileDamage& damage) const { handler_(damage); }

private:
    SettingsDamageHandler handler_;
};

namespace detail {
// Reports damage a read met, unless this version of the file was reported before.
void reportDamageRead(const QString& path, const FileIdentity& identity, qsizetype line);
void reportMovedAside(const SettingsFileDamage& damage);
} // namespace detail

// ---- Writing ---------------------------------------------------------------------------

// A write to a settings file the user made read-only, which is left as it is.
class ESettingsFileReadOnly : public EFileError {
public:
    explicit ESettingsFileReadOnly(const QString& filePath);

    const QString& filePath() const noexcept { return filePath_; }

private:
    QString filePath_;
};

// One locked read-modify-write of a file. The constructor follows the path's symbolic
// links, raises ESettingsFileReadOnly, touching nothing, when the target is a file that
// lacks its owner's write permission or that the user may not write, creates the target's folder
// when missing, blocks until it holds an exclusive flock on "<target>.lock" (a file of its own,
// because the rename that replaces the settings file replaces its inode) and removes the temporary
// files that writers which died before their rename left beside the target. The lock is released by
// the destructor. A thread that holds the lock already (through another object of the same file)
// would wait for itself forever, so the constructor raises EFileError instead.
class LockedFileUpdate {
public:
    explicit LockedFileUpdate(const QString& path);
    ~LockedFileUpdate();
    LockedFileUpdate(const LockedFileUpdate&) = delete;
    LockedFileUpdate& operator=(const LockedFileUpdate&) = delete;

    // The file as it is now, under the lock (see readFileUnlessKnown).
    std::optional<FileRead> currentContent(const std::optional<FileIdentity>& known) const;

    // Renames the current file to "<target>.broken-<timestamp>" (never over an existing
    // file) and returns the new name.
    QString moveAside();

    // Writes bytes to a temporary file beside the target, flushes it to disk and renames
    // it over the target. On failure the old file is left as it was.
    void replaceContent(QByteArrayView bytes);

private:
    QString target_;
    int lockFd_ = -1;
};

// A document type that can be read from and written to file content.
template <typename T>
concept FileDocument = std::default_initializable<T> && std::movable<T> &&
    requires(const T& document, QByteArrayView bytes) {
    { T::parse(bytes) } -> std::same_as<ParseResult<T>>;
    { document.serialize() } -> std::same_as<QByteArray>;
};

// The document a settings file holds. It is parsed again only when the file is no longer
// the one parsed last (see FileIdentity), so reading many values costs one parse. Content
// that cannot be parsed reads as an empty document, since every settings read has a
// default to fall back on, and is reported (see SettingsDamageHandler).
template <FileDocument Document> class DocumentFile {
public:
    explicit DocumentFile(QString path) : path_(std::move(path)) {}

    const QString& path() const noexcept { return path_; }

    // Inside updateTogether, the document being changed, as the file holds it under the lock
    // with the changes made so far.
    const Document& read() {
        if (updating_)
            return document_;
        const std::optional<FileRead> file = readFileUnlessKnown(path_, parsed_);
        take(file);
        if (file && file->content && damagedLine_)
            detail::reportDamageRead(path_, file->identity, *damagedLine_);
        return document_;
    }

    // Applies change to the document and writes the result back, all under the lock.
    // Damaged content is moved aside first and replaced by a document holding only the
    // change. Inside updateTogether the change joins the ones written together there.
    template <std::invocable<Document&> Change> void update(Change&& change) {
        updateTogether([&] {
            change(document_);
            changed_ = true;
        });
    }

    // Runs body holding the lock, so that every read and update it makes sees the file as it
    // is now, and writes all its updates in one replacement of the file when it returns: a
    // writer killed in between leaves either all old or all new values. When body raises,
    // nothing is written and the next read takes the file again. Calls of updateTogether
    // inside body join this one.
    void updateTogether(const std::function<void()>& body) {
        if (updating_) {
            body();
            return;
        }
        std::optional<SettingsFileDamage> movedAside;
        const auto reportMove = [&] {
            if (movedAside)
                detail::reportMovedAside(*movedAside);
        };
        try {
            LockedFileUpdate update(path_);
            take(update.currentContent(parsed_));
            if (damagedLine_) {
                movedAside = SettingsFileDamage{path_, *damagedLine_, update.moveAside()};
                forget();
            }
            // The file written now is not settled yet, so the next read parses it again.
            parsed_.reset();
            runUpdating(body);
            if (changed_)
                update.replaceContent(document_.serialize());
        } catch (...) {
            parsed_.reset();
            reportMove();
            throw;
        }
        reportMove();
    }

private:
    void runUpdating(const std::function<void()>& body) {
        updating_ = true;
        changed_ = false;
        const auto leave = qScopeGuard([this] { updating_ = false; });
        body();
    }

    void forget() {
        document_ = Document{};
        damagedLine_.reset();
    }

    // Takes what was read; a file whose identity was known keeps its document.
    void take(const std::optional<FileRead>& file) {
        if (!file) {
            parsed_.reset();
            forget();
            return;
        }
        parsed_ = file->settled ? std::optional(file->identity) : std::nullopt;
        if (!file->content)
            return;
        ParseResult<Document> parsed = Document::parse(*file->content);
        if (const ParseFailure* failure = std::get_if<ParseFailure>(&parsed)) {
            forget();
            damagedLine_ = failure->line;
        } else {
            document_ = std::move(std::get<Document>(parsed));
            damagedLine_.reset();
        }
    }

    QString path_;
    // The settled file the document was parsed from; nothing when it must be read again.
    std::optional<FileIdentity> parsed_;
    Document document_;
    // Where reading the file stopped, when it could not be parsed.
    std::optional<qsizetype> damagedLine_;
    // Whether updateTogether is running, and whether its body changed the document.
    bool updating_ = false;
    bool changed_ = false;
};

} // namespace platform

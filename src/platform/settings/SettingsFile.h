#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <concepts>
#include <optional>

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

// The three bytes of the UTF-8 byte order mark.
inline constexpr QByteArrayView utf8ByteOrderMark = "\xEF\xBB\xBF";

// The whole content of a file, or nothing when the file (or a folder on its path) does
// not exist. Any other failure raises EFileError naming the file and the reason.
std::optional<QByteArray> readFileIfExists(const QString& path);

// One locked read-modify-write of a file. The constructor creates the file's folder
// when missing and blocks until it holds an exclusive flock on "<path>.lock" (a file
// of its own, because the rename that replaces the settings file replaces its inode).
// The lock is released by the destructor.
class LockedFileUpdate {
public:
    explicit LockedFileUpdate(QString path);
    ~LockedFileUpdate();
    LockedFileUpdate(const LockedFileUpdate&) = delete;
    LockedFileUpdate& operator=(const LockedFileUpdate&) = delete;

    // The content as it is now, under the lock.
    std::optional<QByteArray> currentContent() const;

    // Renames the current file to "<path>.broken-<timestamp>" (never over an existing
    // file) and returns the new name. Used for content that cannot be parsed, so a file
    // mended by hand is kept rather than overwritten.
    QString moveAside();

    // Writes bytes to a temporary file in the same folder, flushes it to disk and
    // renames it over the file. On failure the old file is left as it was.
    void replaceContent(QByteArrayView bytes);

private:
    QString path_;
    int lockFd_ = -1;
};

// A document type that can be read from and written to file content.
template <typename T>
concept FileDocument = std::default_initializable<T> &&
    requires(const T& document, QByteArrayView bytes) {
    { T::parse(bytes) } -> std::same_as<std::optional<T>>;
    { document.serialize() } -> std::same_as<QByteArray>;
};

// The document stored at path: empty when the file is missing or cannot be parsed,
// since every settings read has a default to fall back on.
template <FileDocument Document> Document readDocument(const QString& path) {
    const std::optional<QByteArray> content = readFileIfExists(path);
    if (!content)
        return Document{};
    return Document::parse(*content).value_or(Document{});
}

// Applies change to the document stored at path and writes the result back, all under
// the lock. Content that cannot be parsed is moved aside and replaced by a document
// that holds only the change.
template <FileDocument Document, std::invocable<Document&> Change>
void updateDocument(const QString& path, Change&& change) {
    LockedFileUpdate update(path);
    Document document;
    if (const std::optional<QByteArray> content = update.currentContent()) {
        if (std::optional<Document> parsed = Document::parse(*content))
            document = std::move(*parsed);
        else
            update.moveAside();
    }
    change(document);
    update.replaceContent(document.serialize());
}

} // namespace platform

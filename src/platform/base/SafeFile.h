// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <vector>

// How a document's bytes reach its file without a moment at which a crash or a kill leaves the
// file neither old nor new, and how they are read back a piece at a time.
namespace platform {

// A copy of a file's old content left by a write in place that never completed.
struct InterruptedSave {
    QString filePath;
    QByteArray oldContent;
};

// Where a write in place keeps the file's old content until the write is complete: one copy a
// file, naming it, in a folder of its own. A copy is whole whenever it is there: it is written
// through a temporary file, synced, and renamed into place.
class SaveBackups {
public:
    // The folder "save-backups" in the user's state folder.
    SaveBackups();
    explicit SaveBackups(QString folder);
    virtual ~SaveBackups() = default;

    // Keeps oldContent as the content filePath had; throws platform::EFileError naming the file
    // and the reason when the copy cannot be made.
    virtual void keep(const QString& filePath, QByteArrayView oldContent) const;
    // Forgets the copy kept for filePath; a copy that cannot be removed is only logged, as what
    // it guarded is done.
    void drop(const QString& filePath) const;
    // The copies left by writes that were cut off, in no particular order; not those of writes
    // that another living process is making.
    std::vector<InterruptedSave> interrupted() const;
    // Writes the old content back in place, then forgets the copy; throws platform::EFileError
    // and keeps the copy when the file cannot be written.
    void restore(const InterruptedSave& save) const;

    const QString& folder() const { return folder_; }

private:
    QString copyPath(const QString& filePath) const;

    QString folder_;
};

enum class FileWrite {
    Replaced, // through a temporary file beside it, renamed over it
    InPlace,  // over its own content, the folder allowing no new file
};

// Replaces the file through a temporary file beside it, so a failed write never leaves it half
// written. When the folder allows no new file but the file itself may be written, writes it in
// place, its old content kept in backups first: without that copy nothing is written; a write
// that fails puts the old content back, and the copy stays until the file is whole again. Throws
// platform::EFileError naming the file (or the folder, when the folder is the cause) and the
// reason.
FileWrite writeFileBytes(const QString& path, const QByteArray& bytes, const SaveBackups& backups);

// Creates the folder and those above it, and leaves it owner-only (0700) whatever the umask, as
// what it keeps are the user's documents. Throws platform::EFileError naming the folder and the
// reason.
void makeOwnerOnlyFolder(const QString& folder);
// Writes the file owner-only (0600) through a temporary file beside it, synced and renamed into
// place, and syncs the folder: after a crash the file is either old or new. Throws
// platform::EFileError naming the file and the reason.
void writeOwnerOnlyFile(const QString& path, QByteArrayView bytes);

// A file read a piece at a time through one buffer, as decodeSource() reads it. Reading it again
// must give as many bytes as the first time: a file that changes while it is read cannot be taken
// for what was surveyed.
class FileBytes : public SourceBytes {
public:
    // Throws EFileError naming the file and the reason when it cannot be opened.
    explicit FileBytes(const QString& path);

    QByteArrayView next() override {
        const qint64 read = file_.read(buffer_.data(), buffer_.size());
        if (read < 0)
            fail(file_.errorString());
        offset_ += read;
        return QByteArrayView(buffer_).first(read);
    }

    void rewind() override {
        firstSize_ = offset_;
        offset_ = 0;
        if (!file_.seek(0))
            fail(file_.errorString());
    }

    // The file's first bytes, which the next read gives again.
    QByteArray start(qint64 size) { return file_.peek(size); }

    // After the last pass, which has read to the end.
    void checkUnchanged() const {
        if (firstSize_ >= 0 && offset_ != firstSize_)
            fail(QStringLiteral("the file changed while it was read"));
    }

private:
    [[noreturn]] void fail(const QString& reason) const;

    QFile file_;
    QByteArray buffer_;
    qint64 offset_ = 0;
    qint64 firstSize_ = -1;
};

} // namespace platform

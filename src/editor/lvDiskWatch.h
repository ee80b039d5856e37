// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace editor {

// What became of the document's file since it was read or written by us.
enum class DiskChange {
    None,
    Changed,
    Deleted,
    Unreadable,
};

// What the file system says of a file at one moment, and a hash of its bytes: when the stamps
// differ but the size does not, only the bytes tell a touch from a change.
struct DiskSnapshot {
    bool exists = false;
    bool readable = false;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    // Of the bytes; compared within one run only, as the function differs between processors.
    std::optional<std::size_t> hash{};

    // Without the hash, which is read only when the stamps leave the question open.
    bool sameStamps(const DiskSnapshot& other) const;
};

// The file system's view of a file: its stamps, and its hash when withHash.
DiskSnapshot takeSnapshot(const QString& path, bool withHash);
// How now differs from before, reading the file's bytes when the stamps cannot tell, or always
// when readBytes: a file rewritten within one tick of the clock keeps its stamps. Fills in now's
// hash when it read them.
DiskChange compareSnapshots(const DiskSnapshot& before, DiskSnapshot& now, const QString& path,
                            bool readBytes);

// Watches the one file of the document for other programs' changes. It compares the file with
// the snapshot taken when the document last read or wrote it, so the notices that our own writes
// cause change nothing. Watcher notices come in bursts (a branch switch writes a file several
// times), so the file is looked at once they have been quiet for a moment. The folder is
// watched too: a file replaced by a rename is a new file, which the watcher has lost.
class DiskWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int quietMs = 300;

    explicit DiskWatch(QObject* parent = nullptr);

    // Takes the file as it is now as the document's version: after the document read it, or
    // wrote it under this name or another.
    void watch(const QString& path);
    // After our own write: the file as it is now is ours.
    void ownSaveDone();
    // The document has no file any more.
    void forget();
    const QString& path() const { return path_; }

    // How the file differs from the document's version now, looked at at once.
    DiskChange difference();
    // Looks at the file at once, its bytes too when readBytes, and tells when that changes what
    // was last told.
    void check(bool readBytes = false);

Q_SIGNALS:
    // What the file is now, compared with the document's version; told once a change, and
    // again with None when the file has come back to that version.
    void changed(editor::DiskChange change);

private:
    void noticed();
    void addPaths();

    QFileSystemWatcher watcher_;
    QTimer quiet_;
    QString path_;
    // Written or read by us.
    DiskSnapshot known_;
    // Last looked at, and what it was told to be.
    DiskSnapshot seen_;
    DiskChange told_ = DiskChange::None;
    // The file itself was written since the last look, not only its folder.
    bool fileNoticed_ = false;
};

} // namespace editor

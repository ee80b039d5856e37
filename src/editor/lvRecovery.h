// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvSourceFormat.h"
#include "platform/base/OwnerLock.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Unsaved edits kept beside the user's state, so that a crash, a kill or a power cut loses only
// what was typed in the last seconds.
namespace editor {

// What a recovery file keeps of a document with unsaved edits.
struct RecoverySnapshot {
    QString fileName; // empty for a document never saved
    SourceFormat format;
    QDateTime time;
    QByteArray utf8; // the editor's own bytes
};

// A recovery file whose window is gone, held by the one who listed it (claim) until it is
// restored or discarded, or the claim is let go and the file waits for the next start.
struct LeftRecovery {
    QString path;
    QString fileName;
    SourceFormat format;
    QDateTime time;
    std::shared_ptr<const platform::OwnerLock> claim;
};

// The recovery files of a folder, one for each window: the window's own, written and removed,
// and those left by windows that are gone. A window owns its file by a lock held while it lives,
// so two running editors never take each other's files. The folder is owner-only, its files too.
class RecoveryStore {
public:
    // The folder "recovery" in the user's state folder.
    RecoveryStore();
    explicit RecoveryStore(QString folder);
    // Lets the lock go; a file left in place waits for the next start.
    ~RecoveryStore();

    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    const QString& folder() const { return folder_; }
    // This window's recovery file, there or not.
    const QString& filePath() const { return filePath_; }

    // Replaces the window's file with the snapshot; throws platform::EFileError naming the file
    // and the reason.
    void write(const RecoverySnapshot& snapshot);
    // A file that cannot be removed is only logged: at worst it is offered once too often.
    void remove();

    // The files of windows that are gone, oldest first, each claimed; a damaged one is logged and
    // skipped.
    std::vector<LeftRecovery> claimLeft() const;
    // The text kept in a left file; throws platform::EFileError when it cannot be read back.
    static QByteArray readText(const LeftRecovery& left);
    static void discard(const LeftRecovery& left);

private:
    QString folder_;
    QString filePath_;
    std::unique_ptr<platform::OwnerLock> lock_;
};

// Writes a store's snapshots on a thread of its own, so that typing never waits for the disk. A
// snapshot waiting to be written is replaced by a newer one, and a removal replaces both: the
// last wish counts. Called from one thread, the window's.
class RecoveryKeeper {
public:
    explicit RecoveryKeeper(std::unique_ptr<RecoveryStore> store);
    // Finishes what is waiting first.
    ~RecoveryKeeper();

    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    RecoveryStore& store() { return *store_; }

    void keep(RecoverySnapshot snapshot);
    // Nothing when nothing was kept since the last removal.
    void drop();
    // Until what waits has been written or removed.
    void wait();

private:
    void run();

    std::unique_ptr<RecoveryStore> store_;
    // The next wish: a snapshot to write, or nothing to remove the file.
    std::optional<std::optional<RecoverySnapshot>> next_;
    bool busy_ = false;
    bool stopping_ = false;
    bool kept_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::thread thread_;
};

} // namespace editor

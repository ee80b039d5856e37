// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport {

// Counts how often a file is replaced by a rename while this lives, as the kernel saw it:
// each replacement is a moment a writer killed in between would leave behind. The file's
// folder must exist.
class FileReplacements {
public:
    explicit FileReplacements(const QString& path)
        : name_(QFile::encodeName(QFileInfo(path).fileName())),
          fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The kernel merges an event into an unread one just like it, so the moves of the
        // temporary files (each named apart) are watched too, to keep the replacements apart.
        ::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                            IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FileReplacements() { ::close(fd_); }
    FileReplacements(const FileReplacements&) = delete;
    FileReplacements& operator=(const FileReplacements&) = delete;

    // Replacements since the last call (or since construction).
    int count() const {
        int replacements = 0;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t size; (size = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && name_ == event->name)
                    ++replacements;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return replacements;
    }

private:
    QByteArray name_;
    int fd_;
};

} // namespace testsupport

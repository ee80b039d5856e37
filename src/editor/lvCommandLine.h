// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace editor {

// What the command line asks of the program: start the editor, on a file when one is named, check
// sources without a window, or print a text and end. A reply with exit code 0 belongs on standard
// output, any other on standard error.
struct CommandLine {
    struct Reply {
        int exitCode = 0;
        QString text{};
    };

    // Absolute and cleaned; empty when no file was named.
    QString file{};
    // The sources `--check` names, as they were given, so that they are reported under the names
    // the author typed; empty when the editor is to start.
    QStringList filesToCheck{};
    std::optional<Reply> reply{};
};

// `arguments` as the program received them, the name it was called by first. A relative file
// name is taken from `currentFolder`. Only our own options are known: the toolkit's are read
// from its environment variables instead, so that no file name can be taken for one of them.
CommandLine parseCommandLine(const QStringList& arguments, const QString& currentFolder);

} // namespace editor

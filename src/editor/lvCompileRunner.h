// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QMainWindow;
class QProcess;

namespace editor {

struct ToolOutput;

// Runs the outside tools of compile-and-run for a window and waits for each to end, in one of two
// ways: the window stays usable and what the tool prints is kept, or the window is hidden and
// takes no input. There is one usable wait at a time, and stop() ends it.
class CompileRunner {
public:
    explicit CompileRunner(QMainWindow& window);

    // Starts program with arguments (no shell: every argument arrives as it is) and waits for it
    // to end; true exactly when it ended normally with exit code 0. Throws EToolStartError,
    // naming the program and the reason, when it cannot start. Without hideWindow the window stays
    // usable meanwhile and what the program prints, and how it ended, is kept in output, when
    // given; with it the window is minimised and hidden and takes no input until the program
    // ends, and the program prints where the editor prints.
    bool runAndWait(const QString& program, const QStringList& arguments, bool hideWindow,
                    ToolOutput* output = nullptr);
    // Runs the compiler with the status bar and the cursor saying so, until it ends.
    bool compile(const QString& compiler, const QStringList& arguments, ToolOutput& output);
    // True while a tool is waited for with the window usable: a second compile must not start.
    bool isRunning() const { return running_ != nullptr; }
    // Ends the tool waited for, if any: a closed window waits for nothing.
    void stop();

private:
    bool waitUsable(QProcess& process);
    void waitHidden(QProcess& process);

    QMainWindow& window_;
    QProcess* running_ = nullptr;
};

} // namespace editor

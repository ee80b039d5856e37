// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCompileRunner.h"

#include "editor/lvCompileCommand.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

const QString compilingMessage = u"Компиляция…"_s;

} // namespace

CompileRunner::CompileRunner(QMainWindow& window) : window_(window) {}

bool CompileRunner::compile(const QString& compiler, const QStringList& arguments,
                            ToolOutput& output) {
    window_.statusBar()->showMessage(compilingMessage);
    // Busy rather than waiting: every other command stays usable meanwhile.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const auto restore = qScopeGuard([this] {
        QGuiApplication::restoreOverrideCursor();
        window_.statusBar()->clearMessage();
    });
    return runAndWait(compiler, arguments, false, &output);
}

bool CompileRunner::runAndWait(const QString& program, const QStringList& arguments,
                               bool hideWindow, ToolOutput* output) {
    QProcess process;
    process.setProcessChannelMode(output ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    // Nothing is typed into a tool: one that reads its input gets an end at once, not a wait.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        throw EToolStartError(program, process.errorString());
    if (hideWindow)
        waitHidden(process);
    else if (!waitUsable(process))
        return false;
    if (output)
        *output = {process.readAll(), process.exitStatus() == QProcess::CrashExit,
                   process.exitCode()};
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void CompileRunner::stop() {
    if (running_)
        running_->kill();
}

// Waits in a nested event loop, so that every command stays usable meanwhile. False when the
// loop was left before the process ended (the program is ending): the process is then ended,
// and a result it never produced must not pass for success.
bool CompileRunner::waitUsable(QProcess& process) {
    running_ = &process;
    const auto forget = qScopeGuard([this] { running_ = nullptr; });
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() == QProcess::NotRunning)
        return true;
    process.kill();
    process.waitForFinished(-1);
    return false;
}

// Blocks without handling any event, the window minimised and hidden, then brings it back.
void CompileRunner::waitHidden(QProcess& process) {
    window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
    window_.hide();
    process.waitForFinished(-1);
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping unsaved edits costs the window's thread on a 10 MB source: the snapshot taken when
// typing pauses, against one keystroke in the same window and run. Both are CPU time of the GUI
// thread (the file itself is written on another thread, which typing never waits for).
#include "BenchSupport.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvMain.h"
#include "platform/base/UserFolders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The time the newest recovery file was written, or an invalid time while there is none. The
// windows of the benchmarks before leave theirs, which are never written again.
QDateTime recoveryWritten() {
    const QDir folder(platform::userStateFolder() + u"/recovery"_s);
    const QFileInfoList files = folder.entryInfoList({u"*.recovery"_s}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QDateTime() : files.constFirst().lastModified();
}

// The keeper's thread is left to finish, so that it shares no core with the next measurement.
void waitForWriteAfter(const QDateTime& before) {
    for (;;) {
        const QDateTime written = recoveryWritten();
        if (written.isValid() && (!before.isValid() || written > before))
            return;
        QThread::msleep(5);
    }
}

// What an edit sets off later (the location list after a second, the analysis after a pause and
// its problems) runs out here, unmeasured, so that it lands in neither measurement.
void runOut(int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    bench::settle();
}

void BM_RecoveryWriteAgainstKeystroke(benchmark::State& state) {
    bench::Lorvane target;
    target.open(bench::sourceFile(u"game"_s, 10));
    bench::settle();
    auto* pause = target.window->findChild<QTimer*>(u"RecoveryTimer"_s);
    const int pauseMs = pause->interval();
    const int lastLine = target.editor.lines() - 1;
    double keystroke = 0;
    double snapshot = 0;
    for (auto _ : state) {
        target.editor.placeCaret(lastLine, 0);
        runOut(0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s);
        double start = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        QApplication::sendEvent(&target.editor, &press);
        QApplication::sendEvent(&target.editor, &release);
        bench::settle();
        keystroke += bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        pause->stop();
        runOut(2500);

        // The pause is over at once: the timer fires within the settling.
        const QDateTime before = recoveryWritten();
        pause->setInterval(0);
        start = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        pause->start();
        bench::settle();
        snapshot += bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        pause->setInterval(pauseMs);
        waitForWriteAfter(before);
        // The file system's clock may tick coarser than the writes come.
        QThread::msleep(20);
    }
    const auto runs = double(state.iterations());
    state.counters["keystroke_ms"] = keystroke / runs * 1000;
    state.counters["snapshot_ms"] = snapshot / runs * 1000;
    state.counters["ratio"] = snapshot / keystroke;
}
BENCHMARK(BM_RecoveryWriteAgainstKeystroke)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// A keystroke in a 10 MB source as the window's thread pays for it, counted until everything it
// causes has settled: the edit and its repaint, the location list's refresh and, with the live
// diagnostics, the pause, the copy of the text and the delivery of the new analysis. The same
// window with the diagnostics' timer silenced is the baseline, taken in the same run. Times are
// CPU seconds of the window's thread only: the analysis itself runs on another thread and has its
// own benchmark.
#include "BenchSupport.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvDiagnostics.h"
#include "editor/lvMain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using bench::Lorvane;

// Longer than any analysis of 10 MB takes, short enough that a hang ends the run.
constexpr int settleTimeoutMs = 120'000;
constexpr int pauseMs = 20;

// Where the keystroke goes: the comment line of a generated location. A letter after its "!"
// changes nothing the compiler cares about; a quote there opens a string that the location's
// own quotes no longer close, so from there on headers are lost and problems come.
const QString commentLine = u"! комментарий к шагу"_s;
constexpr int keyColumn = 1;

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

class Keystrokes {
public:
    explicit Keystrokes(Lorvane& target)
        : target_(target), diagnostics_(*target.window->findChild<editor::Diagnostics*>()),
          diagnosticsTimer_(*target.window->findChild<QTimer*>(u"DiagnosticsTimer"_s)),
          locationTimer_(*target.window->findChild<QTimer*>(u"LocUpdateTimer"_s)) {}

    // Silences the diagnostics or lets them run again; when they run again, the text as it is
    // now is analysed and delivered first, so that a keystroke starts from its marks.
    void setDiagnostics(bool on) {
        diagnosticsTimer_.blockSignals(!on);
        on_ = on;
        if (on)
            diagnostics_.textChanged();
        settleAll();
    }

    // The window thread's CPU seconds of a key typed at a line and column until all it causes
    // has settled. The key is taken back afterwards, and that too settles, untimed.
    double type(int line, Qt::Key key, const QString& text) {
        bench::placeCaretInView(target_, line, keyColumn);
        settleAll();
        const double start = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        bench::typeKey(target_, key, text);
        settleAll();
        const double spent = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        problems_ = diagnostics_.analysis().problems.size();
        lost_ = diagnostics_.analysis().lost.size();
        target_.editor.undo();
        settleAll();
        return spent;
    }

    // What the analysis after the last keystroke delivered.
    std::size_t problems() const { return problems_; }
    std::size_t lost() const { return lost_; }

private:
    // The editor's own background work, the location list's refresh and, unless silenced, the
    // delivery of an analysis of the text as it is now.
    void settleAll() {
        const QDeadlineTimer deadline(settleTimeoutMs);
        for (;;) {
            bench::settle();
            if (!locationTimer_.isActive() && (!on_ || diagnostics_.isCurrent()))
                return;
            if (deadline.hasExpired())
                qFatal("the window did not settle after a keystroke");
            // Sleeps until the next event or a short while, so that waiting costs no CPU time.
            QEventLoop pause;
            QTimer::singleShot(pauseMs, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }

    Lorvane& target_;
    editor::Diagnostics& diagnostics_;
    QTimer& diagnosticsTimer_;
    QTimer& locationTimer_;
    bool on_ = true;
    std::size_t problems_ = 0;
    std::size_t lost_ = 0;
};

// The first comment line of a generated location from the top, or from the end.
int keyLine(const editor::CodeEditor& editor, bool nearEnd) {
    const int lines = editor.lines();
    for (int i = 0; i < lines; ++i) {
        const int line = nearEnd ? lines - 1 - i : i;
        if (editor.text(line).startsWith(commentLine))
            return line;
    }
    qFatal("the benchmark source has no comment line");
}

// Arguments: where (0 the top, 1 near the end) and what (0 a letter, 1 a quote, 2 a line break,
// which moves every line below it). The two modes alternate, their order switching every
// iteration, so that a drift of the machine hits both.
void BM_KeystrokeWithDiagnostics(benchmark::State& state) {
    const bool nearEnd = state.range(0) != 0;
    const auto key = state.range(1);
    Lorvane target;
    target.open(bench::sourceFile(u"game"_s, 10));
    Keystrokes keystrokes(target);
    keystrokes.setDiagnostics(true);
    const int line = keyLine(target.editor, nearEnd);
    const auto type = [&] {
        switch (key) {
        case 0:
            return keystrokes.type(line, Qt::Key_X, u"x"_s);
        case 1:
            return keystrokes.type(line, Qt::Key_Apostrophe, u"'"_s);
        default:
            return keystrokes.type(line, Qt::Key_Return, u"\r"_s);
        }
    };
    std::vector<double> with;
    std::vector<double> without;
    std::size_t problems = 0;
    std::size_t lost = 0;
    bool withFirst = true;
    for (auto _ : state) {
        for (const bool on : {withFirst, !withFirst}) {
            keystrokes.setDiagnostics(on);
            (on ? with : without).push_back(type());
            if (on) {
                problems = keystrokes.problems();
                lost = keystrokes.lost();
            }
        }
        withFirst = !withFirst;
    }
    keystrokes.setDiagnostics(true);
    const double withMs = median(with) * 1000;
    const double withoutMs = median(without) * 1000;
    state.counters["with_ms"] = withMs;
    state.counters["without_ms"] = withoutMs;
    state.counters["ratio"] = withMs / withoutMs;
    state.counters["problems"] = double(problems);
    state.counters["lost"] = double(lost);
}
BENCHMARK(BM_KeystrokeWithDiagnostics)
    ->ArgNames({"end", "key"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

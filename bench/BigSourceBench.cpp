// SPDX-License-Identifier: GPL-3.0-or-later
// Big sources in the editor as the main window configures it (word wrap, the QSP lexer, the
// window shown offscreen), each measured against a floor taken in the same run: a bare
// QsciScintilla with word wrap and a lexer that gives every byte one style, fed the same file.
// Times are CPU seconds of the process, so that other work on a shared machine does not count.
#include "BenchSupport.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvQspLexer.h"
#include "platform/base/Cp1251Codec.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

using bench::Lorvane;
using bench::settle;
using bench::sourceFile;

// ---- The floor ----------------------------------------------------------------------------

class OneStyleLexer : public QsciLexerCustom {
public:
    using QsciLexerCustom::QsciLexerCustom;
    const char* language() const override { return "floor"; }
    QString description(int style) const override { return style == 0 ? u"text"_s : QString(); }
    void styleText(int start, int end) override {
        startStyling(start);
        setStyling(end - start, 0);
    }
};

struct Floor {
    Floor() {
        editor.setUtf8(true);
        editor.setLexer(&lexer);
        // The view as the main window's editor has it: word wrap, a page of line layouts, no
        // annotations to size.
        editor.setWrapMode(QsciScintilla::WrapWord);
        editor.SendScintilla(QsciScintillaBase::SCI_SETLAYOUTCACHE,
                             QsciScintillaBase::SC_CACHE_PAGE);
        editor.setAnnotationDisplay(QsciScintilla::AnnotationHidden);
        editor.resize(940, 660);
        editor.show();
        settle();
    }

    void open(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read a benchmark source");
        editor.setText(platform::cp1251::decode(file.readAll()));
    }

    QsciScintilla editor;
    OneStyleLexer lexer;
};

// CPU seconds of opening a file and letting all background work finish.
template <typename Editor> double openAndSettle(Editor& target, const QString& path) {
    const double start = bench::cpuSeconds();
    target.open(path);
    settle();
    return bench::cpuSeconds() - start;
}

// ---- Goals --------------------------------------------------------------------------------

// Opens PATH until it has settled, in the floor and in ours, and reports both and their ratio.
void compareOpenAndSettle(benchmark::State& state, const QString& path) {
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        {
            Floor target;
            floor += openAndSettle(target, path);
        }
        Lorvane target;
        ours += openAndSettle(target, path);
    }
    const auto runs = double(state.iterations());
    state.counters["lorvane_s"] = ours / runs;
    state.counters["floor_s"] = floor / runs;
    state.counters["ratio"] = ours / floor;
}

// Opening 10 and 50 MB and letting everything settle: ours against the floor, and 50 MB
// against 10 MB.
void BM_OpenAndSettle(benchmark::State& state) {
    const qsizetype megabytes = state.range(0);
    const QString path = sourceFile(u"game"_s, megabytes);
    compareOpenAndSettle(state, path);
}
BENCHMARK(BM_OpenAndSettle)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

// The same for 10 MB whose words recur as in a language rather than from one location to the
// next, so that the editor's cache of measured words has to hold a vocabulary.
void BM_ProseOpenAndSettle(benchmark::State& state) {
    compareOpenAndSettle(state, sourceFile(u"prose"_s, 10));
}
BENCHMARK(BM_ProseOpenAndSettle)->Iterations(1)->Unit(benchmark::kSecond);

// The longest the GUI thread goes without turning the event loop while a 10 MB source opens,
// styles and wraps.
void BM_LongestFreezeWhileOpening(benchmark::State& state) {
    const QString path = sourceFile(u"game"_s, 10);
    double longest = 0;
    for (auto _ : state) {
        Lorvane target;
        double openTime = 0;
        QTimer::singleShot(0, target.window.get(), [&] {
            const double start = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            target.open(path);
            openTime = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        });
        longest = std::max({longest, settle(), openTime});
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_LongestFreezeWhileOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

// Selecting the last location and jumping to it, as Enter in the list does.
double jumpToLastLocation(Lorvane& target) {
    auto* list = target.window->findChild<QListView*>(u"lbLocations"_s);
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    list->selectionModel()->select(last, QItemSelectionModel::ClearAndSelect);
    const double start = bench::cpuSeconds();
    target.window->GoToLocation();
    QCoreApplication::processEvents();
    return bench::cpuSeconds() - start;
}

// A jump to the last location of 10 MB right after opening, and once all is laid out.
void BM_JumpToLastLocation(benchmark::State& state) {
    const QString path = sourceFile(u"game"_s, 10);
    double rightAfterOpening = 0;
    double laidOut = 0;
    for (auto _ : state) {
        Lorvane target;
        target.open(path);
        rightAfterOpening += jumpToLastLocation(target);
        settle();
        target.editor.placeCaret(0, 0);
        target.editor.setFirstVisibleLine(0);
        QCoreApplication::processEvents();
        laidOut += jumpToLastLocation(target);
    }
    const auto runs = double(state.iterations());
    state.counters["right_after_opening_ms"] = rightAfterOpening / runs * 1000;
    state.counters["laid_out_ms"] = laidOut / runs * 1000;
}
BENCHMARK(BM_JumpToLastLocation)->Iterations(1)->Unit(benchmark::kMillisecond);

// Types a letter at a line and takes it back; only the typing and its repaint are timed.
double typeLetterAt(Lorvane& target, int line) {
    target.editor.placeCaret(line, 0);
    target.editor.setFirstVisibleLine(target.editor.displayRowOfLine(line));
    settle();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s);
    const double start = bench::cpuSeconds();
    QApplication::sendEvent(&target.editor, &press);
    QApplication::sendEvent(&target.editor, &release);
    settle();
    const double spent = bench::cpuSeconds() - start;
    target.editor.undo();
    return spent;
}

// Typing a letter at the end of 10 MB against typing it at the top.
void BM_TypingAtTheEnd(benchmark::State& state) {
    Lorvane target;
    target.open(sourceFile(u"game"_s, 10));
    settle();
    const int lastLine = target.editor.lines() - 1;
    double top = 0;
    double end = 0;
    for (auto _ : state) {
        top += typeLetterAt(target, 0);
        end += typeLetterAt(target, lastLine);
    }
    const auto runs = double(state.iterations());
    state.counters["top_ms"] = top / runs * 1000;
    state.counters["end_ms"] = end / runs * 1000;
    state.counters["ratio"] = end / top;
}
BENCHMARK(BM_TypingAtTheEnd)->Iterations(20)->Unit(benchmark::kMillisecond);

// A 10 MB file of 20 KB lines, opened until it has settled: ours against the floor.
void BM_LongLinesUsable(benchmark::State& state) {
    const QString path = sourceFile(u"long"_s, 10);
    compareOpenAndSettle(state, path);
}
BENCHMARK(BM_LongLinesUsable)->Iterations(1)->Unit(benchmark::kSecond);

qint64 statusKilobytes(const char* field) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Peak memory while a 10 MB source opens and settles, above the empty editor, per byte of
// file. Writing 5 to clear_refs starts a new peak.
void BM_PeakMemoryPerByte(benchmark::State& state) {
    const QString path = sourceFile(u"game"_s, 10);
    const qint64 fileSize = QFileInfo(path).size();
    double perByte = 0;
    for (auto _ : state) {
        Lorvane target;
        // What earlier benchmarks freed is handed back, so that it cannot hide this one's peak.
        malloc_trim(0);
        QFile clearRefs(u"/proc/self/clear_refs"_s);
        if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1) {
            state.SkipWithError("the peak memory cannot be reset");
            return;
        }
        clearRefs.close();
        const qint64 empty = statusKilobytes("VmRSS:");
        target.open(path);
        settle();
        perByte = double(statusKilobytes("VmHWM:") - empty) * 1024 / double(fileSize);
    }
    state.counters["bytes_per_byte"] = perByte;
}
BENCHMARK(BM_PeakMemoryPerByte)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

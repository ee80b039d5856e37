// SPDX-License-Identifier: GPL-3.0-or-later
// Replace all of a common word in a 10 MB source, about 100,000 replacements, against the same
// replacement made by QString::replace on the plain text in the same run. Times are CPU seconds
// of the process, the two taken in turns, so that other work on a shared machine counts for
// neither more than for the other.
#include "BenchSupport.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvFindBar.h"
#include "editor/lvMain.h"
#include "editor/lvTextSearch.h"
#include "platform/base/Cp1251Codec.h"
#include "xi/XIStorage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSourceSize = 10 * 1024 * 1024;
const QString kWord = u"money"_s;
const QString kReplacement = u"cash"_s;

// Locations of about 190 characters, Russian text and QSP code, each naming the word twice, once
// capitalised: about 120,000 matches in any case, half as many matching case.
const QString& sourceText() {
    static const QString text = [] {
        QString source;
        source.reserve(kSourceSize + 256);
        for (int index = 0; source.size() < kSourceSize; ++index) {
            const QString n = QString::number(index);
            source += u"#Локация_"_s + n + u"\n*pl 'Вы стоите на поляне номер "_s + n +
                      u".'\nif obj 'Ключ' and money >= "_s + n +
                      u": gt 'Дом' else p 'Закрыто' end\nact 'Идти на север': Money -= 1\n"
                      u"! комментарий к шагу\n-\n"_s;
        }
        return source;
    }();
    return text;
}

Qt::CaseSensitivity caseSensitivity(const benchmark::State& state) {
    return state.range(0) != 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// QString::replace on a fresh copy of the text; the seconds it took.
double plainReplace(Qt::CaseSensitivity cs, qsizetype& count) {
    QString text = sourceText();
    const double start = bench::cpuSeconds();
    const qsizetype before = text.size();
    text.replace(kWord, kReplacement, cs);
    const double took = bench::cpuSeconds() - start;
    count = (before - text.size()) / (kWord.size() - kReplacement.size());
    return took;
}

void report(benchmark::State& state, double ours, double baseline, qsizetype count) {
    const auto runs = double(state.iterations());
    state.counters["replaced"] = double(count);
    state.counters["ours_ms"] = ours / runs * 1000;
    state.counters["qstring_replace_ms"] = baseline / runs * 1000;
    state.counters["ratio"] = ours / baseline;
}

// The search engine alone: the new text and the count, as QString::replace gives them.
void BM_ReplaceAllInText(benchmark::State& state) {
    const editor::TextSearch search(kWord, {.matchCase = state.range(0) != 0});
    double ours = 0;
    double baseline = 0;
    qsizetype count = 0;
    for (auto _ : state) {
        const QString& text = sourceText();
        const double start = bench::cpuSeconds();
        const editor::ReplacedRange replaced = search.replaceAll(text, kReplacement);
        const QString result = editor::withReplacement(text, replaced);
        benchmark::DoNotOptimize(result.size());
        ours += bench::cpuSeconds() - start;
        baseline += plainReplace(caseSensitivity(state), count);
        if (replaced.count != count)
            state.SkipWithError("the engine and QString::replace disagree");
    }
    report(state, ours, baseline, count);
}
BENCHMARK(BM_ReplaceAllInText)
    ->ArgName("match_case")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The Replace all button of the main window, shown offscreen, on the document, until the window
// has handled what the edit posted; undone between runs. The caret is at the top or in the
// middle of the text: the lines from the first replacement down to the view are coloured anew
// before the view is painted.
void BM_ReplaceAllInEditor(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"big.qsp"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(platform::cp1251::encode(sourceText())) < 0)
        qFatal("cannot write the benchmark source");
    file.close();
    TMainForm window(nullptr, TxiMemoryStorage::CreateStorage());
    // Shown first: the first show starts a new document.
    window.show();
    QApplication::processEvents();
    window.SetFileName(path);
    window.LoadDocument();
    auto& editor = *window.findChild<editor::CodeEditor*>(u"edCode"_s);
    auto& bar = *window.findChild<editor::FindBar*>(u"pnlFind"_s);
    bar.openReplace();
    window.findChild<QLineEdit*>(u"edFindText"_s)->setText(kWord);
    window.findChild<QLineEdit*>(u"edReplaceText"_s)->setText(kReplacement);
    window.findChild<QCheckBox*>(u"cbMatchCase"_s)->setChecked(state.range(0) != 0);
    // Undoing leaves the caret at the end of the text; each run starts where the caret was.
    const int caretLine = state.range(1) != 0 ? editor.lines() / 2 : 0;
    const auto placeCaret = [&] {
        editor.placeCaret(caretLine, 0);
        QApplication::processEvents();
    };
    placeCaret();
    double ours = 0;
    double baseline = 0;
    qsizetype count = 0;
    for (auto _ : state) {
        const double start = bench::cpuSeconds();
        bar.replaceAll();
        QApplication::processEvents();
        ours += bench::cpuSeconds() - start;
        state.PauseTiming();
        editor.undo();
        placeCaret();
        state.ResumeTiming();
        baseline += plainReplace(caseSensitivity(state), count);
    }
    if (bar.message() != u"Заменено: %1"_s.arg(count))
        state.SkipWithError("Replace all did not replace what QString::replace did");
    report(state, ours, baseline, count);
}
BENCHMARK(BM_ReplaceAllInEditor)
    ->ArgNames({"match_case", "caret_in_middle"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

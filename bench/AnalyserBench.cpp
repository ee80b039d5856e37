// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser on a big source, measured against a floor taken in the same run: the location
// index's own scan of the same text, which every edit of a big file already pays for. Times are
// CPU seconds of the process, so that other work on a shared machine does not count.
#include "BenchSupport.h"
#include "qsp/lvAnalyser.h"
#include "qsp/lvLocations.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSourceSize = 10 * 1024 * 1024;

// The highlighting fixtures of the tests: real QSP text with every kind of token, which the
// analyser reads as a few locations of its own.
QString fixtureText() {
    QString text;
    for (const QByteArray& fixture : bench::highlightFixtures())
        text += QString::fromUtf8(fixture) + u"\n-\n"_s;
    return text;
}

// About 500 bytes of UTF-8: statements, strings over two lines, a multi-line block, a comment
// with quotes in it, and jumps to other locations, which are there but for the last one's.
QString generatedLocation(int index) {
    const QString n = QString::number(index);
    const QString next = QString::number(index + 1);
    return u"#Локация_"_s + n + u"\n*pl 'Вы стоите на поляне номер "_s + n +
           u". <<$name>> смотрит на вас.'\n"
           u"if obj 'Ключ' and money >= "_s +
           n + u":\n  gt 'Локация_"_s + next +
           u"'\nelse\n  p 'Закрыто'\nend\n"
           u"! здесь 'кавычки' ничего не открывают\n"
           u"act 'Идти на север': x = rand(1, "_s +
           n + u") & goto 'Локация_"_s + QString::number(index / 2) +
           u"'\n"
           u"$curloc = 'loc' + $str(x) & killvar 'temp' & cla\n"
           u"pl 'Многострочный текст начинается здесь\n"
           u"и продолжается на следующей строке, <<x * 2>> раз.'\n"
           u"-\n\n"_s;
}

// About 10 MB of UTF-8 and 20,000 locations: the fixtures once every thousand generated ones.
const QString& generatedText() {
    static const QString text = [] {
        const QString fixtures = fixtureText();
        QString source;
        qsizetype utf8Size = 0;
        for (int index = 0; utf8Size < kSourceSize; ++index) {
            const QString location =
                (index % 1000 == 0 ? fixtures : QString()) + generatedLocation(index);
            utf8Size += location.toUtf8().size();
            source += location;
        }
        return source;
    }();
    return text;
}

void BM_AnalyseAgainstLocationScan(benchmark::State& state) {
    const QString& text = generatedText();
    const QByteArray utf8 = text.toUtf8();
    std::size_t locations = 0;
    std::size_t problems = 0;
    std::size_t lost = 0;
    const double start = bench::cpuSeconds();
    for (auto _ : state) {
        const qsp::Analysis analysis = qsp::analyse(text);
        locations = analysis.locations.size();
        problems = analysis.problems.size();
        lost = analysis.lost.size();
        benchmark::DoNotOptimize(analysis.locations.data());
    }
    const double analysing = (bench::cpuSeconds() - start) / double(state.iterations());
    const double scanStart = bench::cpuSeconds();
    for (benchmark::IterationCount run = 0; run < state.iterations(); ++run) {
        std::vector<qsp::Location> found = qsp::findLocations(utf8);
        benchmark::DoNotOptimize(found.data());
    }
    const double scanning = (bench::cpuSeconds() - scanStart) / double(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * utf8.size());
    state.counters["locations"] = double(locations);
    state.counters["problems"] = double(problems);
    state.counters["lost"] = double(lost);
    state.counters["scan_ms"] = scanning * 1000;
    state.counters["ratio"] = analysing / scanning;
}
BENCHMARK(BM_AnalyseAgainstLocationScan)->Unit(benchmark::kMillisecond);

} // namespace

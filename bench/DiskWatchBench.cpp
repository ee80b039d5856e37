// SPDX-License-Identifier: GPL-3.0-or-later
// What watching the document's file adds to an Open and a Save of a 10 MB source: the snapshot
// with its hash of the bytes (after every read and write of ours), and the stamps alone (before
// every Save and when the application becomes active), each against reading the same file as
// Open reads it, in the same run.
#include "BenchSupport.h"
#include "editor/lvDiskWatch.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSourceSize = 10 * 1024 * 1024;

// A Windows-1251 source of 10 MB in a folder of its own, written once.
const QString& sourcePath() {
    static QTemporaryDir folder;
    static const QString path = [] {
        QString text;
        text.reserve(kSourceSize + 64);
        for (int index = 0; text.size() < kSourceSize; ++index)
            text += bench::templateSourceLine(index) + u"\r\n"_s;
        const QString file = folder.filePath(u"big.qsp"_s);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(platform::cp1251::encode(text)) < 0)
            qFatal("the benchmark's source cannot be written");
        return file;
    }();
    return path;
}

constexpr int kReads = 5;

// CPU seconds of reading the file as Open does, the average of a few reads: a step far quicker
// than a read runs many thousand times, and the read need not keep pace with it.
double readSeconds(const QString& path) {
    const double start = bench::cpuSeconds();
    for (int run = 0; run < kReads; ++run) {
        editor::SourceText text = editor::readSourceFile(path);
        benchmark::DoNotOptimize(text);
    }
    return (bench::cpuSeconds() - start) / kReads;
}

// CPU seconds a step takes on average over the benchmark's iterations, against those of a read
// in the same run.
template <typename Step> void measureAgainstRead(benchmark::State& state, Step step) {
    const QString& path = sourcePath();
    const double start = bench::cpuSeconds();
    for (auto _ : state)
        step(path);
    const double stepping = (bench::cpuSeconds() - start) / double(state.iterations());
    const double reading = readSeconds(path);
    state.counters["read_ms"] = reading * 1000;
    state.counters["ratio"] = stepping / reading;
}

void BM_SnapshotWithHash(benchmark::State& state) {
    measureAgainstRead(state, [](const QString& path) {
        editor::DiskSnapshot snapshot = editor::takeSnapshot(path, true);
        benchmark::DoNotOptimize(snapshot);
    });
}
BENCHMARK(BM_SnapshotWithHash)->Unit(benchmark::kMillisecond);

void BM_SnapshotStamps(benchmark::State& state) {
    measureAgainstRead(state, [](const QString& path) {
        editor::DiskSnapshot snapshot = editor::takeSnapshot(path, false);
        benchmark::DoNotOptimize(snapshot);
    });
}
BENCHMARK(BM_SnapshotStamps)->Unit(benchmark::kMillisecond);

} // namespace

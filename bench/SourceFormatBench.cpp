// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSourceSize = 10 * 1024 * 1024;

const QString& generatedText() {
    static const QString text = [] {
        QString lines;
        lines.reserve(kSourceSize + 64);
        for (int index = 0; lines.size() < kSourceSize; ++index) {
            lines += bench::templateSourceLine(index);
            lines += u"\r\n"_s;
        }
        return lines;
    }();
    return text;
}

// The generated text as a Windows-1251 file: 10 MB.
const QByteArray& generatedSource() {
    static const QByteArray source = platform::cp1251::encode(generatedText());
    return source;
}

// The same text as a UTF-8 file, larger by its two-byte letters.
const QByteArray& generatedUtf8Source() {
    static const QByteArray source = generatedText().toUtf8();
    return source;
}

void reportBytes(benchmark::State& state, qsizetype bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// A deep copy of the source's bytes, the floor the conversions are measured against; the seconds
// one takes when it is made runs times in a row, as a conversion is, so that each meets its data
// in the cache as the conversion did.
double copySeconds(qsizetype runs) {
    const QByteArray& source = generatedSource();
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype run = 0; run < runs; ++run) {
        QByteArray copy(source.constData(), source.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           double(runs);
}

// Runs a conversion of the generated source, then the copy as many times, and reports the
// conversion's time against the copy's.
template <typename Conversion>
void measureAgainstCopy(benchmark::State& state, Conversion convert) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        convert();
    const double converting =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(state.iterations());
    const double copying = copySeconds(state.iterations());
    reportBytes(state, generatedSource().size());
    state.counters["copy_ms"] = copying * 1000;
    state.counters["ratio"] = converting / copying;
}

void BM_ParseSource(benchmark::State& state) {
    measureAgainstCopy(state, [] {
        editor::SourceText text = editor::parseSource(generatedSource());
        benchmark::DoNotOptimize(text);
    });
}
BENCHMARK(BM_ParseSource)->Unit(benchmark::kMillisecond);

// Opening the same text as UTF-8 must cost no more than as Windows-1251 (BM_ParseSource): telling
// the two apart rides on the pass that sizes the text, not a pass of its own.
void BM_ParseUtf8Source(benchmark::State& state) {
    const QByteArray& source = generatedUtf8Source();
    for (auto _ : state) {
        editor::SourceText text = editor::parseSource(source);
        benchmark::DoNotOptimize(text);
    }
    reportBytes(state, source.size());
}
BENCHMARK(BM_ParseUtf8Source)->Unit(benchmark::kMillisecond);

void BM_SerializeSource(benchmark::State& state) {
    const editor::SourceText text = editor::parseSource(generatedSource());
    measureAgainstCopy(state, [&text] {
        QByteArray bytes = editor::serializeSource(text.utf8, text.format);
        benchmark::DoNotOptimize(bytes.data());
    });
}
BENCHMARK(BM_SerializeSource)->Unit(benchmark::kMillisecond);

// The codec alone on the whole buffer, into UTF-16 in one call: without the pass in which the
// parser tells the format and the size of the text, and without its breaks made LF on the way.
void BM_Cp1251DecodeWhole(benchmark::State& state) {
    const QByteArray& source = generatedSource();
    for (auto _ : state) {
        QString text = platform::cp1251::decode(source);
        benchmark::DoNotOptimize(text.data());
    }
    reportBytes(state, source.size());
}
BENCHMARK(BM_Cp1251DecodeWhole)->Unit(benchmark::kMillisecond);

void BM_Cp1251EncodeWhole(benchmark::State& state) {
    const QByteArray& source = generatedSource();
    const QString text = platform::cp1251::decode(source);
    for (auto _ : state) {
        QByteArray bytes = platform::cp1251::encode(text);
        benchmark::DoNotOptimize(bytes.data());
    }
    reportBytes(state, source.size());
}
BENCHMARK(BM_Cp1251EncodeWhole)->Unit(benchmark::kMillisecond);

} // namespace

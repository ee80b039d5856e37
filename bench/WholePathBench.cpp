// SPDX-License-Identifier: GPL-3.0-or-later
// What the user waits for with a 10 MB source: opening it until the editor holds its text (read,
// told apart, decoded into the code editor) and saving it (encoded, written and synced beside the
// file, renamed over it). Each path runs with the vector passes allowed and kept to their plain
// loops, in turns within one run, so that the ratio tells whether a user could tell them apart.
// Times are CPU seconds of the process, the least of the rounds, so that other work on a shared
// machine counts as little as it can.
#include "BenchSupport.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"
#include "platform/base/Vectors.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSourceSize = 10 * 1024 * 1024;
constexpr int kRounds = 20;

// The template lines with CR LF breaks, 10 MB in the file's encoding.
QString sourceText(bool utf8) {
    QString text;
    qsizetype bytes = 0;
    for (int index = 0; bytes < kSourceSize; ++index) {
        const QString filled = bench::templateSourceLine(index) + u"\r\n"_s;
        text += filled;
        bytes += utf8 ? filled.toUtf8().size() : filled.size();
    }
    return text;
}

struct SourceFile {
    QTemporaryDir folder;
    QString path;
};

const SourceFile& sourceFile(editor::SourceEncoding encoding) {
    const auto make = [](editor::SourceEncoding encoding) {
        auto* file = new SourceFile;
        file->path = file->folder.filePath(u"source.qsps"_s);
        const bool utf8 = encoding == editor::SourceEncoding::Utf8;
        const QString text = sourceText(utf8);
        QFile out(file->path);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(utf8 ? text.toUtf8() : platform::cp1251::encode(text)) < 0)
            qFatal("cannot write the benchmark's source");
        return file;
    };
    // Kept for the whole run, as the application object is.
    static const SourceFile* windows1251 = make(editor::SourceEncoding::Windows1251);
    static const SourceFile* utf8 = make(editor::SourceEncoding::Utf8);
    return encoding == editor::SourceEncoding::Utf8 ? *utf8 : *windows1251;
}

editor::SourceRead open(editor::CodeEditor& target, const QString& path) {
    editor::SourceRead read;
    target.loadText(
        [&](editor::SourceTextSink& sink) { read = editor::readSourceFile(path, sink); });
    return read;
}

// Runs step in turns with the vectors allowed and not, the least time of each.
template <typename Step> void compareVectors(benchmark::State& state, Step step) {
    std::array<double, 2> least{1e9, 1e9};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Turns about, so that neither side always follows the other.
            for (const bool wide : {round % 2 == 0, round % 2 != 0}) {
                platform::allowWideVectors(wide);
                const double start = bench::cpuSeconds();
                step();
                least[wide ? 0 : 1] = std::min(least[wide ? 0 : 1], bench::cpuSeconds() - start);
            }
        }
    }
    platform::allowWideVectors(true);
    state.counters["vectors_ms"] = least[0] * 1000;
    state.counters["plain_ms"] = least[1] * 1000;
    state.counters["vectors_vs_plain"] = least[0] / least[1];
}

void BM_OpenWholeSource(benchmark::State& state) {
    const auto encoding = editor::SourceEncoding(state.range(0));
    const QString& path = sourceFile(encoding).path;
    editor::CodeEditor target;
    compareVectors(state, [&] {
        open(target, path);
        benchmark::DoNotOptimize(target.utf8Text().data());
    });
    state.SetLabel(editor::encodingName(encoding).toStdString());
}
BENCHMARK(BM_OpenWholeSource)
    ->Arg(int(editor::SourceEncoding::Windows1251))
    ->Arg(int(editor::SourceEncoding::Utf8))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SaveWholeSource(benchmark::State& state) {
    const auto encoding = editor::SourceEncoding(state.range(0));
    const SourceFile& source = sourceFile(encoding);
    editor::CodeEditor target;
    const editor::SourceRead read = open(target, source.path);
    const QString savedPath = source.folder.filePath(u"saved.qsps"_s);
    const editor::SaveBackups backups(source.folder.filePath(u"backups"_s));
    compareVectors(state, [&] {
        editor::writeSourceFile(savedPath, target.utf8Text(), read.format, backups);
    });
    state.SetLabel(editor::encodingName(encoding).toStdString());
}
BENCHMARK(BM_SaveWholeSource)
    ->Arg(int(editor::SourceEncoding::Windows1251))
    ->Arg(int(editor::SourceEncoding::Utf8))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

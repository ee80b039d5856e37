// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/RegistryStore.h"
#include "xi/XIEvents.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString settingsKey = u"HKEY_CURRENT_USER\\Software\\Lorvane"_s;

// A registry-style settings file of count string values under one key, its time of last
// change set a minute back, as a file not being written looks to a reader.
class SettingsFileFixture {
public:
    explicit SettingsFileFixture(int count) {
        QByteArray content = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_CURRENT_USER\\Software\\Lorvane]\n";
        for (int index = 0; index < count; ++index)
            content += "\"Value" + QByteArray::number(index) + "\"=\"/home/user/games/quest" +
                       QByteArray::number(index) + ".qsp\"\n";
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error("cannot write the settings file");
        file.close();
        const timespec aMinuteAgo{::time(nullptr) - 60, 0};
        const timespec times[2] = {aMinuteAgo, aMinuteAgo};
        ::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0);
    }

    QString path() const { return folder_.filePath(u"registry.reg"_s); }

private:
    QTemporaryDir folder_;
};

// What a program does at start-up: one value from a file it has not read before.
void readOnceCold(const SettingsFileFixture& file) {
    const platform::RegistryStore store(file.path());
    benchmark::DoNotOptimize(store.readValue(settingsKey, u"Value0"_s));
}

template <typename Read> double secondsOf(Read read) {
    const auto start = std::chrono::steady_clock::now();
    read();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SettingsFileRead(benchmark::State& state) {
    const SettingsFileFixture file(static_cast<int>(state.range(0)));
    for (auto _ : state)
        readOnceCold(file);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsFileRead)
    ->Arg(2'000)
    ->Arg(20'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Ten times the values must cost about ten times as much (at most 15 times): the
// reading is linear. The fastest of the runs of each size is compared, so that other work
// on the machine does not tip the ratio.
void BM_SettingsFileReadScaling(benchmark::State& state) {
    const SettingsFileFixture small(2'000);
    const SettingsFileFixture large(20'000);
    double smallSeconds = std::numeric_limits<double>::max();
    double largeSeconds = std::numeric_limits<double>::max();
    for (auto _ : state) {
        smallSeconds = std::min(smallSeconds, secondsOf([&] { readOnceCold(small); }));
        largeSeconds = std::min(largeSeconds, secondsOf([&] { readOnceCold(large); }));
    }
    state.counters["ratio_20000_to_2000"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_SettingsFileReadScaling)->Iterations(30)->Unit(benchmark::kMillisecond);

// A store reads a file it already parsed: the file has not changed, so it is not parsed
// again. The counter is the fastest such read against the fastest first read of the file.
void BM_SettingsFileReadAgain(benchmark::State& state) {
    const SettingsFileFixture file(20'000);
    const platform::RegistryStore store(file.path());
    const auto readAgain = [&] {
        benchmark::DoNotOptimize(store.readValue(settingsKey, u"Value19999"_s));
    };
    readAgain();
    double coldSeconds = std::numeric_limits<double>::max();
    for (int run = 0; run < 5; ++run)
        coldSeconds = std::min(coldSeconds, secondsOf([&] { readOnceCold(file); }));
    double againSeconds = std::numeric_limits<double>::max();
    for (auto _ : state)
        againSeconds = std::min(againSeconds, secondsOf(readAgain));
    state.counters["ratio_to_first_read"] = againSeconds / coldSeconds;
}
BENCHMARK(BM_SettingsFileReadAgain)->Unit(benchmark::kMicrosecond);

// An event call with many parameters: each goes into a memory storage by its key, so the
// cost must grow linearly with their number.
void BM_EventCallParameters(benchmark::State& state) {
    QString call = u"handler("_s;
    for (int index = 0; index < state.range(0); ++index)
        call += QString::number(index) + u',';
    call += u"last)"_s;
    for (auto _ : state) {
        const TxiEventContainer container(call);
        benchmark::DoNotOptimize(container.ParamCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EventCallParameters)
    ->Arg(8'000)
    ->Arg(64'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIComponents.h"
#include "xi/XIStorage.h"

#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// ---- Tall descriptions: growing the window costs the same for every element ---------------

QString editsDescription(int count) {
    QString xml = u"<root>"_s;
    for (int index = 0; index < count; ++index)
        xml += u"<edit name='e%1' caption='Field %1'/>"_s.arg(index);
    return xml + u"</root>"_s;
}

// Lays the description out in a small panel that grows until everything fits, as the
// interface panel does for a tall form; returns the seconds it took.
double layOutGrowing(const QString& xml) {
    const auto start = std::chrono::steady_clock::now();
    QWidget host;
    auto* panel = new TxiInterfacePanel(&host);
    panel->resize(320, 200);
    panel->SetXISourceType(TxiSourceType::stRawXML);
    panel->SetXISource(xml);
    panel->LoadInterface(nullptr);
    benchmark::DoNotOptimize(host.height());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 1,999 edits (with the root, as many elements as a description may hold) against 200 edits
// in every iteration, so that the ratio compares times of the same run; linear work keeps
// it near 10.
void BM_TallEdits2000To200(benchmark::State& state) {
    const QString tall = editsDescription(1999);
    const QString short200 = editsDescription(200);
    double tallSeconds = 0;
    double shortSeconds = 0;
    for (auto _ : state) {
        tallSeconds += layOutGrowing(tall);
        shortSeconds += layOutGrowing(short200);
    }
    const auto iterations = double(state.iterations());
    state.counters["tall_ns"] = 1e9 * tallSeconds / iterations;
    state.counters["short_ns"] = 1e9 * shortSeconds / iterations;
    state.counters["tall_to_short"] = tallSeconds / shortSeconds;
}
BENCHMARK(BM_TallEdits2000To200)->Unit(benchmark::kMillisecond);

} // namespace

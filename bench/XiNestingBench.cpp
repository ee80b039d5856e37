// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIComponents.h"
#include "xi/XIStorage.h"

#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// ---- Nesting: an element costs the same however deep it stands ----------------------------

constexpr int nestingDepth = 20;

QString editElement(int index) {
    return u"<edit name='e%1' caption='Поле %1' default='значение %1'/>"_s.arg(index);
}

// depth levels of the container, each holding an edit and the next level.
QString nestedDescription(const QString& open, const QString& close, int depth) {
    QString xml = u"<root>"_s;
    for (int level = 0; level < depth; ++level)
        xml += open + editElement(level);
    for (int level = 0; level < depth; ++level)
        xml += close;
    return xml + u"</root>"_s;
}

// The same elements, all directly below the root: empty containers and edits in turn.
QString sideBySideDescription(const QString& emptyContainer, int depth) {
    QString xml = u"<root>"_s;
    for (int level = 0; level < depth; ++level)
        xml += emptyContainer + editElement(level);
    return xml + u"</root>"_s;
}

// Reads, lays out, loads and saves the description in a panel large enough for it, so that
// no layout pass has to start again; returns the seconds it took.
double loadAndSave(const QString& xml, IxiStorage& storage) {
    const auto start = std::chrono::steady_clock::now();
    QWidget host;
    auto* panel = new TxiInterfacePanel(&host);
    panel->resize(640, 2400);
    panel->SetXISourceType(TxiSourceType::stRawXML);
    panel->SetXISource(xml);
    panel->LoadInterface(&storage);
    panel->SaveSettings(storage);
    benchmark::DoNotOptimize(panel->height());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both descriptions in every iteration, so that the ratio compares times of the same run.
void compareWithSideBySide(benchmark::State& state, const QString& nested,
                           const QString& sideBySide) {
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    double nestedSeconds = 0;
    double sideBySideSeconds = 0;
    for (auto _ : state) {
        nestedSeconds += loadAndSave(nested, *storage);
        sideBySideSeconds += loadAndSave(sideBySide, *storage);
    }
    state.counters["nested_ms"] = 1000 * nestedSeconds / double(state.iterations());
    state.counters["side_by_side_ms"] = 1000 * sideBySideSeconds / double(state.iterations());
    state.counters["nested_to_side_by_side"] = nestedSeconds / sideBySideSeconds;
}

// 20 groups, each holding an edit and the next group; against 20 empty groups and 20 edits.
void BM_NestedGroups20(benchmark::State& state) {
    compareWithSideBySide(state, nestedDescription(u"<group>"_s, u"</group>"_s, nestingDepth),
                          sideBySideDescription(u"<group/>"_s, nestingDepth));
}
BENCHMARK(BM_NestedGroups20)->Unit(benchmark::kMillisecond);

// 20 columns, each holding a group with an edit and the next columns (a column of several
// elements is a group); against 20 empty columns, 20 empty groups and 20 edits.
void BM_NestedColumns20(benchmark::State& state) {
    compareWithSideBySide(
        state, nestedDescription(u"<columns><group>"_s, u"</group></columns>"_s, nestingDepth),
        sideBySideDescription(u"<columns/><group/>"_s, nestingDepth));
}
BENCHMARK(BM_NestedColumns20)->Unit(benchmark::kMillisecond);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCodeEditor.h"
#include "editor/lvMain.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"
#include "xi/XIStorage.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLineCount = 200'000;
constexpr int kLinesPerLocation = 10; // 20,000 locations

// A game of 20,000 locations of ten lines each, Russian text mixed with QSP keywords.
QString sourceLine(int index) {
    const int location = index / kLinesPerLocation;
    switch (index % kLinesPerLocation) {
    case 0:
        return u"#Локация %1"_s.arg(location);
    case 1:
        return u"*pl 'Вы стоите у входа в пещеру номер %1.'"_s.arg(location);
    case 2:
        return u"if obj 'Факел': gt 'Локация %1'"_s.arg(location + 1);
    case 3:
        return u"  act 'Идти на север': gt 'Зал'"_s;
    case 4:
        return u"money = money + %1 & *nl"_s.arg(index);
    case 5:
        return u"! комментарий автора, без решётки"_s;
    case 6:
        return u"pl 'Ваш счёт: <<money>>'"_s;
    case 9:
        return u"-"_s;
    default:
        return {};
    }
}

// The document as a file on disk, written once.
const QString& documentPath() {
    static QTemporaryDir folder;
    static const QString path = [] {
        QStringList lines;
        for (int index = 0; index < kLineCount; ++index)
            lines << sourceLine(index);
        const QString filePath = folder.filePath(u"big.qsp"_s);
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark document");
        file.write(platform::cp1251::encode(lines.join(u"\r\n"_s)));
        return filePath;
    }();
    return path;
}

// A main window with a memory store, holding the document.
std::unique_ptr<TMainForm> windowWithDocument() {
    auto window = std::make_unique<TMainForm>(nullptr, TxiMemoryStorage::CreateStorage());
    window->SetFileName(documentPath());
    window->LoadDocument();
    return window;
}

// Baseline of the location list: look at every line of the same text for "#" and nothing else.
void BM_PlainScanForHash(benchmark::State& state) {
    const QStringList lines =
        QString::fromUtf8(editor::readSourceFile(documentPath()).utf8).split(u'\n');
    for (auto _ : state) {
        int withHash = 0;
        for (const QString& line : lines)
            withHash += line.contains(u'#') ? 1 : 0;
        benchmark::DoNotOptimize(withHash);
    }
}
BENCHMARK(BM_PlainScanForHash)->Unit(benchmark::kMillisecond);

void BM_RefreshLocations(benchmark::State& state) {
    const std::unique_ptr<TMainForm> window = windowWithDocument();
    for (auto _ : state)
        window->RefreshLocations();
}
BENCHMARK(BM_RefreshLocations)->Unit(benchmark::kMillisecond);

// The same rebuild while the filter narrows the list: compared with BM_RefreshLocations.
void BM_RefreshFilteredLocations(benchmark::State& state) {
    const std::unique_ptr<TMainForm> window = windowWithDocument();
    window->findChild<QLineEdit*>(u"edLocationFilter"_s)->setText(u"7"_s);
    auto* list = window->findChild<QListView*>(u"lbLocations"_s);
    for (auto _ : state) {
        window->RefreshLocations();
        benchmark::DoNotOptimize(list->model()->rowCount());
    }
}
BENCHMARK(BM_RefreshFilteredLocations)->Unit(benchmark::kMillisecond);

// Baseline of opening: the editor component taking the same text by its own setText.
void BM_RawSetText(benchmark::State& state) {
    const std::unique_ptr<TMainForm> window = windowWithDocument();
    auto* editor = window->findChild<editor::CodeEditor*>(u"edCode"_s);
    const QString text = QString::fromUtf8(editor::readSourceFile(documentPath()).utf8);
    for (auto _ : state)
        editor->QsciScintilla::setText(text);
}
BENCHMARK(BM_RawSetText)->Unit(benchmark::kMillisecond);

// Opening: read, decode, hand to the editor, first location list.
void BM_OpenDocument(benchmark::State& state) {
    const std::unique_ptr<TMainForm> window = windowWithDocument();
    for (auto _ : state)
        window->LoadDocument();
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Big sources in the editor as the main window configures it (word wrap, the QSP lexer, the
// window shown offscreen), each measured against a floor taken in the same run: a bare
// QsciScintilla with word wrap and a lexer that gives every byte one style, fed the same file.
// Times are CPU seconds of the process, so that other work on a shared machine does not count.
#include "BenchSupport.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvMain.h"
#include "editor/lvQspLexer.h"
#include "platform/base/Cp1251Codec.h"
#include "xi/XIStorage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <malloc.h>
#include <map>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMegabyte = 1024 * 1024;

// ---- Sources ------------------------------------------------------------------------------

// The highlighting fixtures of the tests: real QSP text with every kind of token.
QByteArray fixtureText() {
    QByteArray text;
    for (const QByteArray& fixture : bench::highlightFixtures()) {
        text += fixture;
        // A fixture may leave a string open; a lone apostrophe on a comment line closes none,
        // so the generated locations after it start in code again.
        text += "\r\n'\r\n";
    }
    return text;
}

QByteArray generatedLocation(int index) {
    const QString n = QString::number(index);
    return platform::cp1251::encode(u"#Локация_"_s + n + u"\r\n*pl 'Вы стоите на поляне номер "_s +
                                    n +
                                    u". <<$name>> смотрит на вас.'\r\n"
                                    u"if obj 'Ключ' and money >= "_s +
                                    n +
                                    u": gt 'Дом' else p 'Закрыто' end\r\n"
                                    u"! комментарий к шагу, здесь 'кавычки' ничего не открывают\r\n"
                                    u"act 'Идти на север': x = rand(1, "_s +
                                    n +
                                    u") & goto 'Лес'\r\n"
                                    u"$curloc = 'loc' + $str(x) & killvar 'temp' & cla\r\n"
                                    u"pl 'Многострочный текст начинается здесь\r\n"
                                    u"и продолжается на следующей строке, <<x * 2>> раз.'\r\n"
                                    u"-\r\n\r\n"_s);
}

// About `size` bytes of source: the fixtures once every hundred generated locations.
QByteArray sourceOfSize(qsizetype size) {
    const QByteArray fixtures = fixtureText();
    QByteArray source;
    source.reserve(size + 4096);
    for (int index = 0; source.size() < size; ++index) {
        if (index % 100 == 0)
            source += fixtures;
        source += generatedLocation(index);
    }
    return source;
}

// About `size` bytes in lines of 20 KB: statements joined by "&", a header every tenth line.
QByteArray longLineSourceOfSize(qsizetype size) {
    constexpr qsizetype lineLength = 20 * 1024;
    const QByteArray statement =
        platform::cp1251::encode(u"act 'Идти': x = x + 1 & pl 'Текст <<x>>' & "_s);
    QByteArray source;
    source.reserve(size + lineLength);
    for (int line = 0; source.size() < size; ++line) {
        if (line % 10 == 0)
            source += platform::cp1251::encode(u"#Локация_%1\r\n"_s.arg(line));
        const qsizetype lineEnd = source.size() + lineLength;
        while (source.size() < lineEnd)
            source += statement;
        source += "\r\n";
    }
    return source;
}

// About `size` bytes of locations whose strings and comments are prose: made-up words of a
// vocabulary of 20,000, drawn as often as words of a language are (the n-th most common one
// in proportion to 1/n), so that words recur through the text but not line after line.
QByteArray proseSourceOfSize(qsizetype size) {
    const QStringList syllables =
        u"ба ве ги до жу за ки ло му не ро пу са ти фу ха це чи ша ю я ст пр кр вл ол ан ер ин ов"_s
            .split(u' ');
    std::mt19937 random(1);
    const auto pick = [&random](qsizetype count) {
        return std::uniform_int_distribution<qsizetype>(0, count - 1)(random);
    };
    QStringList vocabulary;
    std::vector<double> frequencies;
    for (int rank = 1; rank <= 20000; ++rank) {
        QString word;
        for (qsizetype count = pick(4) + 1; count > 0; --count)
            word += syllables[pick(syllables.size())];
        vocabulary.append(word);
        frequencies.push_back(1.0 / rank);
    }
    std::discrete_distribution<int> wordRank(frequencies.cbegin(), frequencies.cend());
    const auto words = [&](int count) {
        QStringList chosen;
        for (int i = 0; i < count; ++i)
            chosen.append(vocabulary[wordRank(random)]);
        return chosen.join(u' ');
    };
    QByteArray source;
    source.reserve(size + 4096);
    for (int index = 0; source.size() < size; ++index) {
        source += platform::cp1251::encode(
            u"#Место_%1\r\n*pl '%2.'\r\n! %3\r\nif obj '%4': p '%5' end\r\n"
            u"act '%6': goto 'Место_%7'\r\n-\r\n\r\n"_s.arg(index)
                .arg(words(12), words(9), words(2), words(8), words(3))
                .arg(index + 1));
    }
    return source;
}

// The file for a kind of source and a size, written once per run.
QString sourceFile(const QString& kind, qsizetype megabytes) {
    static QTemporaryDir folder;
    static std::map<QString, QString> written;
    const QString name = u"%1-%2mb.qsp"_s.arg(kind).arg(megabytes);
    if (const auto found = written.find(name); found != written.end())
        return found->second;
    const qsizetype size = megabytes * kMegabyte;
    const QByteArray bytes = kind == u"long"_s    ? longLineSourceOfSize(size)
                             : kind == u"prose"_s ? proseSourceOfSize(size)
                                                  : sourceOfSize(size);
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a benchmark source");
    return written[name] = file.fileName();
}

// ---- Settling -----------------------------------------------------------------------------

// Scintilla wraps in slices run from a zero-interval timer of an object that is no child of the
// widget, so such timers are noticed as their events pass through the application.
class ZeroTimerWatch : public QObject {
public:
    explicit ZeroTimerWatch(QCoreApplication* application) : QObject(application) {
        application->installEventFilter(this);
    }

    // Runs the event loop until a turn passes without any zero-interval timer firing or left
    // running; returns the longest CPU time the GUI thread spent in one turn, in seconds.
    double settle() {
        double longest = 0;
        do {
            fired_ = false;
            const double before = bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longest = std::max(longest, bench::cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before);
        } while (fired_ ||
                 std::any_of(seen_.cbegin(), seen_.cend(), [](const QPointer<QTimer>& timer) {
                     return timer && timer->isActive();
                 }));
        return longest;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* timer = event->type() == QEvent::Timer ? qobject_cast<QTimer*>(watched) : nullptr;
        if (timer && timer->interval() == 0) {
            fired_ = true;
            if (std::find(seen_.cbegin(), seen_.cend(), timer) == seen_.cend())
                seen_.emplace_back(timer);
        }
        return false;
    }

private:
    bool fired_ = false;
    std::vector<QPointer<QTimer>> seen_;
};

double settle() {
    // The application owns it: it goes when the application does.
    static auto* watch = new ZeroTimerWatch(QCoreApplication::instance());
    return watch->settle();
}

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

// ---- The editor as shipped ----------------------------------------------------------------

struct Lorvane {
    Lorvane()
        : window(std::make_unique<TMainForm>(nullptr, TxiMemoryStorage::CreateStorage())),
          editor(*window->findChild<editor::CodeEditor*>(u"edCode"_s)) {
        window->show();
        settle();
    }

    void open(const QString& path) {
        window->SetFileName(path);
        window->LoadDocument();
    }

    std::unique_ptr<TMainForm> window;
    editor::CodeEditor& editor;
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include "platform/base/Cp1251Codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace bench {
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

} // namespace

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

double settle() {
    // The application owns it: it goes when the application does.
    static auto* watch = new ZeroTimerWatch(QCoreApplication::instance());
    return watch->settle();
}

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

QList<QByteArray> highlightFixtures() {
    QList<QByteArray> fixtures;
    const QDir folder(QStringLiteral(LORVANE_HIGHLIGHT_FIXTURES));
    for (const QString& name : folder.entryList({u"*.qsp"_s}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read a highlighting fixture");
        fixtures.append(file.readAll());
    }
    return fixtures;
}

QString templateSourceLine(int index) {
    static const std::array kTemplates = {
        u"#Локация_%1"_s,
        u"*pl 'Вы стоите у входа (%1).'"_s,
        u"if obj 'Факел': gt 'Пещера_%1'"_s,
        u"act 'Идти на север': gt 'Зал_%1'"_s,
        u"money = money + %1 & *nl"_s,
        u"! комментарий автора № %1"_s,
        u"-"_s,
    };
    const QString& line = kTemplates[static_cast<std::size_t>(index) % kTemplates.size()];
    // The end marker has no number to fill in.
    return line.contains(u"%1") ? line.arg(index) : line;
}

} // namespace bench

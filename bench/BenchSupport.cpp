// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <array>

using namespace Qt::StringLiterals;

namespace bench {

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

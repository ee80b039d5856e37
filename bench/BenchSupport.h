// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <ctime>

// What several benchmarks share: their clock and the texts their big sources are made of.
namespace bench {

// CPU seconds of the process (or, with CLOCK_THREAD_CPUTIME_ID, of the calling thread), so that
// other work on a shared machine counts as little as it can.
double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID);

// The highlighting fixtures of the tests, in the order of their names: real QSP text with every
// kind of token. Each benchmark joins them as its source needs.
QList<QByteArray> highlightFixtures();

// Line `index` of a source of about 40 bytes a line, Russian text mixed with QSP keywords and
// punctuation, the way game sources look: a location of seven lines, its number filled in, so
// that the lines are not all alike.
QString templateSourceLine(int index);

} // namespace bench

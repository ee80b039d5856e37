// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvCodeEditor.h"
#include "editor/lvMain.h"
#include "xi/XIStorage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <ctime>
#include <memory>

// What several benchmarks share: their clock, the texts and files of their big sources, the
// settling of the event loop and the main window as the program makes it.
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

// The file of about `megabytes` MB for a kind of source, written once per run: "game" (the
// highlighting fixtures once every hundred generated locations), "long" (lines of 20 KB) or
// "prose" (strings and comments of a made-up language whose words recur as in a real one).
QString sourceFile(const QString& kind, qsizetype megabytes);

// Runs the event loop until a turn passes without any zero-interval timer firing or left running
// (Scintilla wraps in slices run from such timers); returns the longest CPU time the GUI thread
// spent in one turn, in seconds.
double settle();

// The main window as the program makes it, shown offscreen and settled, with a memory store.
struct Lorvane {
    Lorvane()
        : window(std::make_unique<TMainForm>(nullptr, TxiMemoryStorage::CreateStorage())),
          editor(*window->findChild<editor::CodeEditor*>(QStringLiteral("edCode"))) {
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

} // namespace bench

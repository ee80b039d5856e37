// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <ctime>
#include <memory>

class TMainForm;

namespace editor {
class CodeEditor;
}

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

// The file of a generated source of about `megabytes`, written once per run: "game" for locations
// the way game sources look, "long" for lines of 20 KB, "prose" for strings and comments whose
// words recur as in a language.
QString sourceFile(const QString& kind, qsizetype megabytes);

// Runs the event loop until the editor's background work (styling and wrapping in slices) has
// finished; returns the longest CPU time the GUI thread spent in one turn, in seconds.
double settle();

// The main window as the program shows it (offscreen), with its code editor.
struct Lorvane {
    Lorvane();
    ~Lorvane();

    void open(const QString& path);

    std::unique_ptr<TMainForm> window;
    editor::CodeEditor& editor;
};

// Puts the caret at a line and column and scrolls the line to the top, then settles.
void placeCaretInView(Lorvane& target, int line, int column);
// Presses and releases a key that types `text` in the editor; nothing else is waited for.
void typeKey(Lorvane& target, Qt::Key key, const QString& text);
// Types a letter at a line and takes it back; only the typing and its repaint are timed, in CPU
// seconds of the process.
double typeLetterAt(Lorvane& target, int line);

} // namespace bench

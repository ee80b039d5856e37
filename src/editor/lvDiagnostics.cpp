// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvDiagnostics.h"

#include "editor/lvCodeEditor.h"
#include "platform/base/TextEncoding.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace editor {

Diagnostics::Diagnostics(CodeEditor& editor, QObject* parent)
    : QObject(parent), editor_(editor), timer_(new QTimer(this)) {
    timer_->setObjectName(u"DiagnosticsTimer"_s);
    timer_->setSingleShot(true);
    timer_->setInterval(pauseMs);
    connect(timer_, &QTimer::timeout, this, &Diagnostics::start);
    connect(&watcher_, &QFutureWatcher<Result>::finished, this, [this] {
        // Taken, not copied: tens of thousands of problems are not worth a copy on this thread.
        Result result = watcher_.future().takeResult();
        deliver(result.generation, std::move(result.analysis));
    });
}

// An analysis still running keeps its own copy of the text and ends on its own; its result is
// simply never looked at.
Diagnostics::~Diagnostics() {
    watcher_.disconnect(this);
}

void Diagnostics::setMarkers(const qsp::SourceMarkers& markers) {
    if (markers == markers_)
        return;
    markers_ = markers;
    textChanged();
}

void Diagnostics::textChanged() {
    ++generation_;
    timer_->start();
}

void Diagnostics::start() {
    // The copy is taken here, on the window's thread: the editor's text may not be read from
    // another one. Only its bytes are copied, which is quick; decoding them takes far longer and
    // goes with the analysis.
    watcher_.setFuture(QtConcurrent::run(
        [generation = generation_, bytes = editor_.utf8Text().toByteArray(), markers = markers_] {
            return Result{generation, qsp::analyse(platform::textOfUtf8(bytes), markers)};
        }));
}

void Diagnostics::deliver(std::uint64_t generation, qsp::Analysis analysis) {
    // A change came while this text was analysed: its own analysis follows.
    if (generation != generation_)
        return;
    analysis_ = std::move(analysis);
    analysed_ = generation;
    Q_EMIT analysed();
}

const qsp::Analysis& Diagnostics::currentAnalysis() {
    if (!isCurrent()) {
        timer_->stop();
        deliver(generation_, qsp::analyse(editor_.documentText(), markers_));
    }
    return analysis_;
}

} // namespace editor

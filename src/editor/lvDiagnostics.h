// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qsp/lvAnalyser.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <cstdint>

class QTimer;

namespace editor {

class CodeEditor;

// The problems of the editor's text, found again a short pause after each change. A big source
// takes a noticeable moment to analyse, so the analysis runs on a copy of the text away from the
// window's thread, and a result that a later change has made stale is dropped. Its timer is
// found by the name "DiagnosticsTimer".
class Diagnostics : public QObject {
    Q_OBJECT

public:
    static constexpr int pauseMs = 400;

    explicit Diagnostics(CodeEditor& editor, QObject* parent = nullptr);
    ~Diagnostics() override;

    // The line starts that begin and end a location, as the compiler is told them.
    void setMarkers(const qsp::SourceMarkers& markers);
    // The text changed (an edit or a newly loaded document): analyse it after the pause.
    void textChanged();

    // The last analysis delivered; it may be older than the text.
    const qsp::Analysis& analysis() const { return analysis_; }
    // True when the last analysis delivered is of the text as it is now.
    bool isCurrent() const { return analysed_ == generation_; }
    // The analysis of the text as it is now, made here and at once when the last one is stale.
    const qsp::Analysis& currentAnalysis();

Q_SIGNALS:
    // A fresh analysis has been delivered.
    void analysed();

private:
    struct Result {
        std::uint64_t generation = 0;
        qsp::Analysis analysis;
    };

    void start();
    void deliver(std::uint64_t generation, qsp::Analysis analysis);

    CodeEditor& editor_;
    qsp::SourceMarkers markers_;
    QTimer* timer_ = nullptr;
    QFutureWatcher<Result> watcher_;
    // Counts the changes; a result carries the count its text was taken at.
    std::uint64_t generation_ = 0;
    std::uint64_t analysed_ = 0;
    qsp::Analysis analysis_;
};

} // namespace editor

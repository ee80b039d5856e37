// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvCodeEditor.h"

#include <QObject>
#include <QString>
#include <deque>
#include <optional>

namespace editor {

// Shows a location's header line: the caret at its start, the line at the top of the view as far
// as the view scrolls, the focus in the editor. The location list and the jumps from the code
// move the same way.
void showLocationLine(CodeEditor& editor, int line);

// Jumps from a location named in the code (F12, or Ctrl and a click on the name) to that location,
// and back to the places the jumps started from, the last twenty of them.
class LocationJumps : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t historySize = 20;

    explicit LocationJumps(CodeEditor& editor);

    // Jumps to the location named at the caret; otherwise tells why not, for the status bar.
    std::optional<QString> jumpFromCaret();
    // Goes back to where the caret and the view were before the last jump still remembered.
    void goBack();

Q_SIGNALS:
    // A click with Ctrl held has put the caret on the clicked place; told after the click.
    void ctrlClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place {
        CaretPosition caret;
        int topRow = 0;
    };

    std::optional<QString> nameAtCaret() const;

    CodeEditor& editor_;
    std::deque<Place> history_;
};

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvRecovery.h"

#include <QDialog>
#include <vector>

class QListWidget;

namespace editor {

// What the user does with the recovery files offered at start: restore or delete one of them, or
// keep them all for later.
struct RecoveryAnswer {
    enum Action { Restore, Delete, Later };
    Action action = Later;
    int index = 0; // of the offer restored or deleted
};

// Lists the recovery files left by editors that are gone, each by its document's file (or as a new
// document) and the time it was kept, the newest chosen.
class RecoveryDialog : public QDialog {
    Q_OBJECT

public:
    RecoveryDialog(const std::vector<LeftRecovery>& offers, QWidget* parent = nullptr);

    // Later, too, when the dialog was closed without a choice.
    RecoveryAnswer answer() const { return answer_; }
    // An offer as the list shows it.
    static QString offerText(const LeftRecovery& offer);

private:
    void choose(RecoveryAnswer::Action action);

    QListWidget* list_ = nullptr;
    RecoveryAnswer answer_;
};

} // namespace editor

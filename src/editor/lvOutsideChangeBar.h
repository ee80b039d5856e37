// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvDiskWatch.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace editor {

// The bar above the editor that says another program has changed, deleted or locked the
// document's file while the document holds edits of its own (or lost its file). No modal box: the
// author finishes a thought first and chooses when ready. Its buttons are reached by Tab and by
// their access keys; Esc closes the message. Its parts are found by name: "lbOutsideChange",
// "btnOutsideReload", "btnOutsideSaveMine", "btnOutsideClose".
class OutsideChangeBar : public QFrame {
    Q_OBJECT

public:
    // The focus goes back to focusAfter when the message is closed from the bar.
    explicit OutsideChangeBar(QWidget& focusAfter, QWidget* parent = nullptr);

    // Shows what happened to the file; a file that is gone or cannot be read offers no reload.
    void tell(DiskChange change, const QString& path);
    QString message() const;

Q_SIGNALS:
    void reloadChosen();
    void saveMineChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeMessage();

    QWidget& focusAfter_;
    QLabel* lbIcon_ = nullptr;
    QLabel* lbMessage_ = nullptr;
    QPushButton* btnReload_ = nullptr;
    QPushButton* btnSaveMine_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

} // namespace editor

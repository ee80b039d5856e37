// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIInterfaces.h"
#include "xi/XITypes.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QMoveEvent;
class QShowEvent;
class TxiInterfacePanel;

// The options form: a generated interface above OK and Cancel at the bottom right. It
// starts at its design size and grows while the interface is laid out until everything
// fits, or, frame included, it reaches the edge of the screen's available area; then the
// interface scrolls above the buttons. Once shown, it stays within that area (the desktop's
// frame is known only then) and the user cannot resize it. Enter means OK, Esc Cancel. Its
// parts are the children named "Panel1", "btnOK", "btnCancel" and "xiPanel".
class TfrmOptions : public QDialog {
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget* parent = nullptr);

    QWidget* Panel1;            // the button row, docked to the bottom edge
    QPushButton* btnOK;         // the default button: accepts
    QPushButton* btnCancel;     // rejects
    TxiInterfacePanel* xiPanel; // fills the rest of the form

protected:
    // The size the layout gave the form becomes its only size.
    void showEvent(QShowEvent* event) override;
    // The desktop frames the form after it is shown, and moves it on doing so.
    void moveEvent(QMoveEvent* event) override;

private:
    void KeepWithinScreen();
};

// Shows the interface described by source (read as sourceType says) in a TfrmOptions with
// the given caption, centred over owner (the active window when nullptr), its values
// loaded from storage. On OK every value is written back into storage and the result is
// true; any other way of closing writes nothing and gives false.
// Throws ExiGeneralError "XIOptionsDialog: storage not defined!" without a storage; errors
// of reading, layout and loading leave before the form is shown, errors of saving after it
// has closed.
bool XIOptionsDialog(const QString& caption, TxiSourceType sourceType, const QString& source,
                     IxiStorage* storage, QWidget* owner = nullptr);

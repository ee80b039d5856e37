// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

namespace editor {

class DetailsView;

// An error message with a long text below it, such as everything an outside tool printed. The
// text is shown whole, in a fixed-width font and unwrapped, as the tool wrote it; the view
// starts at its end, where tools write their reason, and the dialog may be enlarged.
class ErrorDetailsDialog : public QDialog {
    Q_OBJECT

public:
    ErrorDetailsDialog(const QString& text, const QString& details, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    DetailsView* details_;
};

} // namespace editor

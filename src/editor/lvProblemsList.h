// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qsp/lvAnalyser.h"

#include <QWidget>
#include <vector>

class QListView;
class QLabel;

namespace editor {

// The list of the text's problems under the editor, beside the find bar's place: one row a
// problem, "строка N: сообщение", in the order of their lines, its kind told by an icon. It is no
// dialog and closes with its button or Esc; a click or Enter on a row asks for a jump to that
// problem. Rows are made as they are shown, so that tens of thousands of problems cost nothing
// until they are scrolled to. Its parts are found by name: "lwProblems", "btnCloseProblems".
class ProblemsList : public QWidget {
    Q_OBJECT

public:
    explicit ProblemsList(QWidget* parent = nullptr);

    void setProblems(const std::vector<qsp::Problem>& problems);
    // Shows the list with a row current, the first when none is given or none was before; the
    // focus stays where it is.
    void open(int row = -1);

    // The text of a problem's row.
    static QString rowText(const qsp::Problem& problem);

Q_SIGNALS:
    void problemChosen(const qsp::Problem& problem);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Rows;

    void choose(int row);

    QListView* list_ = nullptr;
    Rows* rows_ = nullptr;
    QLabel* title_ = nullptr;
    std::vector<qsp::Problem> problems_;
};

} // namespace editor

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How labeled rows are measured and lined up. The layout pass empties the alignment group
// at its start and the labeled kinds fill it as they are placed; neither needs to know the
// other, so this unit knows no element kind.

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

// ---- Label alignment ----------------------------------------------------------------------

// One left-labeled row as the label adjuster sees it: a label left of an input control,
// and perhaps a second label right of it. The labeled control node provides it.
class TxiLabelAlignedRow {
public:
    virtual QWidget* RowLabel() const = 0;      // the left label
    virtual QWidget* RowControl() const = 0;    // the input control
    virtual QWidget* RowRightLabel() const = 0; // the right label, or nullptr
    virtual int RowMinWidth() const = 0;        // narrowest the control may become
    virtual int RowRightEdge() const = 0;       // right edge of the area the row was placed in

protected:
    TxiLabelAlignedRow() = default;
    // A row that goes away leaves the adjuster, which therefore never holds a freed row.
    ~TxiLabelAlignedRow();
};

// Lines up the input controls of the left-labeled rows placed one after another in one
// parent window during one layout pass: all of them start where the control of the row
// with the widest label starts, each label staying right before its control.
class TxiLabelAdjuster {
public:
    // Forgets every row; the layout pass does so at its start.
    void ClearNodes();
    // Adds a placed row; a row of another parent window starts a new group.
    void RegisterNode(QWidget& parentWindow, TxiLabelAlignedRow& node);
    // Moves the registered rows' controls to the common left edge. A row whose control
    // would become narrower than its minimum moves right as a whole instead, when it
    // stays within its area; otherwise it stays as it is.
    void AlignNodes();
    void RemoveNode(const TxiLabelAlignedRow& node);

    const std::vector<TxiLabelAlignedRow*>& Nodes() const { return nodes_; }
    QWidget* CurrentParent() const { return currentParent_; }

private:
    std::vector<TxiLabelAlignedRow*> nodes_;
    // Guarded, so that a new window made where a freed one was is not taken for it.
    QPointer<QWidget> currentParent_;
};

// The one label adjuster of the process.
TxiLabelAdjuster& LabelAdjuster();

// ---- Measuring helpers --------------------------------------------------------------------------

// The size drawing text takes in the parent window's font, "&" being the access-key mark.
// Without wrap the text is measured as it is (a line break starts a new line); with wrap it
// is broken at word boundaries to fit within wrapWidth pixels.
QSize MeasureText(const QWidget& parentWindow, const QString& text, int wrapWidth, bool wrap);

// The room a check box or radio button needs beside its text: the style's indicator width,
// the gap the style leaves between indicator and text, and HorzSpacing() / 2.
int CheckMarkWidth();

// Centres the label vertically on the control: label top := control top + (control height -
// label height) / 2.
void CenterLabel(QWidget& label, const QWidget& control);

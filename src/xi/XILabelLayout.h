// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How labeled rows are measured and lined up. The layout pass ends the alignment group at
// its start and the labeled kinds fill it as they are placed; neither needs to know the
// other, so this unit knows no element kind.

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <span>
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

// How one row lies across its area while it is being lined up: where its control starts and
// how wide it is, how far its labels have moved right, and how much farther the whole row
// may move before its right end passes the edge of its area.
struct TxiRowLine {
    int controlLeft = 0;
    int controlWidth = 0;
    int minWidth = 0;        // narrowest the control may become
    int room = 0;            // how far the whole row may still move right
    int labelShift = 0;      // the left label moves with the control's left edge
    int rightLabelShift = 0; // the right label moves only with the whole row
    friend bool operator==(const TxiRowLine&, const TxiRowLine&) = default;
};

// Where a row placed as row ends when its group lines up, one after another, to each of
// targets (rising; each is the rightmost control left of the group at some registration).
// Lining up to every target in turn is not the same as going straight to the last one: a
// control that narrowed for one target may be too narrow for the next, and then moves as a
// whole, keeping the width it has already given up.
TxiRowLine AlignedRowLine(TxiRowLine row, std::span<const int> targets);

// Lines up the input controls of the left-labeled rows placed one after another in one
// parent window during one layout pass: all of them start where the control of the row
// with the widest label starts, each label staying right before its control. The rows are
// moved once, when their group ends, to where lining them up after every placement would
// have taken them.
class TxiLabelAdjuster {
public:
    // How far the registering has come; a layout pass goes back to one to place again the
    // rows registered after it.
    struct Mark {
        std::size_t rows = 0;
        std::size_t groupStart = 0;
        QPointer<QWidget> parent;
    };

    // Ends the group: lines it up, and the next row starts a new one. The layout pass does
    // so at its start, since the rows before it stand in another window.
    void ClearNodes();
    // Adds a placed row; a row of another parent window ends the group and starts a new one.
    // A row placed again in the same group takes the place it has now, while the place it
    // had still counts for the rows registered in between, as it did for them then.
    void RegisterNode(QWidget& parentWindow, TxiLabelAlignedRow& node);
    // Moves the registered rows' controls to the common left edge. A row whose control
    // would become narrower than its minimum moves right as a whole instead, when it
    // stays within its area; otherwise it stays as it is.
    void AlignNodes();
    void RemoveNode(const TxiLabelAlignedRow& node);

    Mark Marked() const { return {records_.size(), groupStart_, currentParent_}; }
    // Forgets the rows registered after mark and takes the group back to what it was then;
    // rows of it that were lined up meanwhile line up again from where they were placed.
    void RollBack(const Mark& mark);

    // The rows of the group, in the order they were registered.
    std::vector<TxiLabelAlignedRow*> Nodes() const;
    QWidget* CurrentParent() const { return currentParent_; }

private:
    // A registration: the row, and where it was placed then.
    struct Record {
        TxiLabelAlignedRow* row; // nullptr once the row is gone
        int labelLeft;
        int rightLabelLeft;
        TxiRowLine line;
    };

    std::vector<Record> records_;
    std::size_t groupStart_ = 0;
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

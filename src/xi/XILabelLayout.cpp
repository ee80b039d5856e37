// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XILabelLayout.h"

#include "xi/XITools.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <unordered_set>

namespace {

// The rightmost part of a row: its right label, or else its control.
const QWidget& RightmostOf(const TxiLabelAlignedRow& row) {
    // A row with a right label ends at that label; otherwise it ends at its control.
    return row.RowRightLabel() ? *row.RowRightLabel() : *row.RowControl();
}

// room is the free space between the row's rightmost part and its right edge. With RowRightEdge
// 300 and a rightmost part at x 200, width 80, room is 20.
TxiRowLine LineAsPlaced(const TxiLabelAlignedRow& row) {
    const QWidget& control = *row.RowControl();
    const QWidget& rightmost = RightmostOf(row);
    return {.controlLeft = control.x(),
            .controlWidth = control.width(),
            .minWidth = row.RowMinWidth(),
            .room = row.RowRightEdge() - (rightmost.x() + rightmost.width())};
}

// A row may lack a label. Only x changes; y stays.
void MoveToLeft(QWidget* widget, int left) {
    if (widget)
        widget->move(left, widget->y());
}

} // namespace

// Targets are tried in order, and a row only ever moves right. It first narrows the control down
// to minWidth. Failing that, it slides the whole row into its spare room; otherwise the target is
// skipped. For example, left 100, width 150, minWidth 100, room 20 and targets {120, 180}: 120
// narrows the control to 130. For 180, 130-60 is below 100 and 60 exceeds 20, so it is skipped.
TxiRowLine AlignedRowLine(TxiRowLine row, std::span<const int> targets) {
    for (const int target : targets) {
        const int shift = target - row.controlLeft;
        if (shift <= 0)
            continue;
        if (row.controlWidth - shift >= row.minWidth) {
            row.controlLeft = target;
            row.controlWidth -= shift;
            row.labelShift += shift;
        } else if (shift <= row.room) {
            row.controlLeft = target;
            row.room -= shift;
            row.labelShift += shift;
            row.rightLabelShift += shift;
        }
    }
    return row;
}

// ---- Label alignment ----------------------------------------------------------------------

TxiLabelAlignedRow::~TxiLabelAlignedRow() {
    // Clears the row's records, so a later AlignNodes never touches a destroyed row.
    LabelAdjuster().RemoveNode(*this);
}

void TxiLabelAdjuster::ClearNodes() {
    // Aligns the pending group, then starts a new one. The old records stay in records_, so
    // indices kept by a Mark remain valid.
    AlignNodes();
    groupStart_ = records_.size();
}

void TxiLabelAdjuster::RegisterNode(QWidget& parentWindow, TxiLabelAlignedRow& node) {
    // Moving to another parent window closes the current group before the new row joins.
    if (currentParent_ != &parentWindow) {
        ClearNodes();
        currentParent_ = &parentWindow;
    }
    Record record{&node, 0, 0, {}};
    // A row without a control has nothing to line up, and takes no part in the lining up.
    if (node.RowControl()) {
        record.labelLeft = node.RowLabel() ? node.RowLabel()->x() : 0;
        record.rightLabelLeft = node.RowRightLabel() ? node.RowRightLabel()->x() : 0;
        record.line = LineAsPlaced(node);
    }
    records_.push_back(record);
}

void TxiLabelAdjuster::AlignNodes() {
    const std::span<const Record> group(records_.begin() + std::ptrdiff_t(groupStart_),
                                        records_.end());
    const auto takesPart = [](const Record& record) {
        return record.row && record.row->RowControl();
    };
    // The rightmost control left of the group after each registration: the targets a row
    // met from its own registration on are the distinct ones from its entry to the end.
    std::vector<int> targets;
    // The targets strictly increase: lefts registered as 80, 120, 100, 150 give {80, 120, 150}.
    // The row at 100 starts at index 1 and so meets 120 and 150.
    std::vector<std::size_t> firstTarget(group.size());
    for (std::size_t index = 0; index < group.size(); ++index) {
        if (takesPart(group[index]) &&
            (targets.empty() || group[index].line.controlLeft > targets.back()))
            targets.push_back(group[index].line.controlLeft);
        firstTarget[index] = targets.empty() ? 0 : targets.size() - 1;
    }
    // Only the last registration of a row says where it stands.
    std::unordered_set<const TxiLabelAlignedRow*> lined;
    // The walk runs backwards, so the set marks a row at its last record, and its earlier records
    // are skipped.
    for (std::size_t index = group.size(); index-- > 0;) {
        const Record& record = group[index];
        if (!takesPart(record) || !lined.insert(record.row).second)
            continue;
        const TxiRowLine line =
            AlignedRowLine(record.line, std::span(targets).subspan(firstTarget[index]));
        QWidget& control = *record.row->RowControl();
        // Only left and width change; y and height are kept.
        control.setGeometry(line.controlLeft, control.y(), line.controlWidth, control.height());
        MoveToLeft(record.row->RowLabel(), record.labelLeft + line.labelShift);
        MoveToLeft(record.row->RowRightLabel(), record.rightLabelLeft + line.rightLabelShift);
    }
}

void TxiLabelAdjuster::RemoveNode(const TxiLabelAlignedRow& node) {
    for (Record& record : records_) {
        // The record is nulled rather than erased, so groupStart_ and the indices in a Mark keep
        // pointing at the same records.
        if (record.row == &node)
            record.row = nullptr;
    }
}

void TxiLabelAdjuster::RollBack(const Mark& mark) {
    // Drops every record made after the mark, then restores the group start and the current parent
    // window.
    if (records_.size() > mark.rows)
        records_.erase(records_.begin() + std::ptrdiff_t(mark.rows), records_.end());
    groupStart_ = mark.groupStart;
    currentParent_ = mark.parent;
}

std::vector<TxiLabelAlignedRow*> TxiLabelAdjuster::Nodes() const {
    std::vector<TxiLabelAlignedRow*> nodes;
    // Only the current group, leaving out rows already destroyed.
    for (std::size_t index = groupStart_; index < records_.size(); ++index) {
        if (records_[index].row)
            nodes.push_back(records_[index].row);
    }
    return nodes;
}

TxiLabelAdjuster& LabelAdjuster() {
    // One adjuster for the whole process, created on first use.
    static TxiLabelAdjuster adjuster;
    return adjuster;
}

// ---- Measuring helpers --------------------------------------------------------------------------

QSize MeasureText(const QWidget& parentWindow, const QString& text, int wrapWidth, bool wrap) {
    const QFontMetrics metrics(parentWindow.font());
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
    QRect bounds(0, 0, 0, 0);
    if (wrap) {
        flags |= Qt::TextWordWrap;
        // The right edge is wrapWidth - 1, as in the measuring this was first written for.
        bounds.setWidth(std::max(0, wrapWidth - 1));
    }
    const QRect measured = metrics.boundingRect(bounds, flags, text);
    // QRect::right() is left + width - 1, and the rect starts at 0, so adding 1 gives the width in
    // pixels; the same holds for the height.
    return {measured.right() + 1, measured.bottom() + 1};
}

int CheckMarkWidth() {
    const QStyle* style = QApplication::style();
    // The check box indicator, plus its gap to the text, plus half the usual horizontal spacing.
    return style->pixelMetric(QStyle::PM_IndicatorWidth) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + HorzSpacing() / 2;
}

void CenterLabel(QWidget& label, const QWidget& control) {
    // Integer division rounds down: a control at y 10 with height 25 and a label 16 high puts the
    // label at y 14.
    label.move(label.x(), control.y() + (control.height() - label.height()) / 2);
}

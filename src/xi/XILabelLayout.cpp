// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XILabelLayout.h"

#include "xi/XITools.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

namespace {

void ShiftRight(QWidget* widget, int shift) {
    if (widget)
        widget->move(widget->x() + shift, widget->y());
}

// Moves the control's left edge to the target, keeping its right edge, when the control
// stays at least as wide as its minimum; else moves the whole row when it still fits.
void AlignRow(const TxiLabelAlignedRow& row, int target) {
    QWidget& control = *row.RowControl();
    const int shift = target - control.x();
    if (control.width() - shift >= row.RowMinWidth()) {
        control.setGeometry(control.x() + shift, control.y(), control.width() - shift,
                            control.height());
        ShiftRight(row.RowLabel(), shift);
        return;
    }
    const QWidget& rightmost = row.RowRightLabel() ? *row.RowRightLabel() : control;
    if (rightmost.x() + rightmost.width() + shift > row.RowRightEdge())
        return;
    ShiftRight(row.RowLabel(), shift);
    ShiftRight(&control, shift);
    ShiftRight(row.RowRightLabel(), shift);
}

} // namespace

// ---- Label alignment ----------------------------------------------------------------------

TxiLabelAlignedRow::~TxiLabelAlignedRow() {
    LabelAdjuster().RemoveNode(*this);
}

void TxiLabelAdjuster::ClearNodes() {
    nodes_.clear();
}

void TxiLabelAdjuster::RegisterNode(QWidget& parentWindow, TxiLabelAlignedRow& node) {
    if (currentParent_ != &parentWindow) {
        nodes_.clear();
        currentParent_ = &parentWindow;
    }
    nodes_.push_back(&node);
}

void TxiLabelAdjuster::AlignNodes() {
    if (nodes_.empty())
        return;
    const auto controlLeft = [](const TxiLabelAlignedRow* node) { return node->RowControl()->x(); };
    const int target = controlLeft(std::ranges::max(nodes_, {}, controlLeft));
    for (const TxiLabelAlignedRow* node : nodes_) {
        if (node->RowControl()->x() < target)
            AlignRow(*node, target);
    }
}

void TxiLabelAdjuster::RemoveNode(const TxiLabelAlignedRow& node) {
    std::erase(nodes_, &node);
}

TxiLabelAdjuster& LabelAdjuster() {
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
    return {measured.right() + 1, measured.bottom() + 1};
}

int CheckMarkWidth() {
    const QStyle* style = QApplication::style();
    return style->pixelMetric(QStyle::PM_IndicatorWidth) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + HorzSpacing() / 2;
}

void CenterLabel(QWidget& label, const QWidget& control) {
    label.move(label.x(), control.y() + (control.height() - label.height()) / 2);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIConstruct.h"

#include "platform/widgets/DockLayout.h"
#include "xi/XILabelLayout.h"
#include "xi/XITools.h"

#include <QWidget>

namespace {

TRect PassArea(const QWidget& container, const TRect& area) {
    return area.IsEmpty() ? GetInnerRect(container, 0, 0) : area;
}

// The label rows registered while a layout runs are its own: the group pending before it
// ends where it starts, and its groups are lined up and forgotten when it ends.
class LabelRowsScope {
public:
    LabelRowsScope() {
        LabelAdjuster().ClearNodes();
        start_ = LabelAdjuster().Marked();
    }
    ~LabelRowsScope() {
        LabelAdjuster().ClearNodes();
        LabelAdjuster().RollBack(start_);
    }
    LabelRowsScope(const LabelRowsScope&) = delete;
    LabelRowsScope& operator=(const LabelRowsScope&) = delete;

    const TxiLabelAdjuster::Mark& Start() const { return start_; }

private:
    TxiLabelAdjuster::Mark start_;
};

// Whether the children placed before the one that fell short may stay where they are once
// the area has grown. They read the area's bottom only to check that they fit (only the
// last child stretches down to it), so an area that grew in height alone leaves them right;
// one that changed across may place them differently.
bool KeepsPlacedChildren(const ExiDoesntFit& shortfall, const TRect& before, const TRect& after) {
    return shortfall.DeltaX() == 0 && after.Left == before.Left && after.Top == before.Top &&
           after.Right == before.Right;
}

} // namespace

TRect LayoutChildren(QWidget& container, const TRect& area, TxiBaseControlNode& node,
                     bool stretchLast, bool canResize) {
    const LabelRowsScope labelRows;
    const auto& children = node.Children();
    if (children.empty())
        return area;
    const std::size_t last = children.size() - 1;
    TRect passArea = PassArea(container, area);
    QPoint cursor(passArea.Left, passArea.Top);
    std::size_t index = 0;
    while (index <= last) {
        const QPoint childCursor = cursor;
        const TxiLabelAdjuster::Mark childStart = LabelAdjuster().Marked();
        try {
            children[index]->Place(container, passArea, stretchLast && index == last, cursor);
        } catch (const ExiDoesntFit& shortfall) {
            if (!canResize)
                throw;
            ResizeContainer(container, shortfall.DeltaX(), shortfall.DeltaY());
            const TRect grown = PassArea(container, area);
            // A pass over an area that did not grow with the window would meet the same
            // shortfall again and again.
            if (grown == passArea)
                throw ExiCantResizeContainer();
            if (KeepsPlacedChildren(shortfall, passArea, grown)) {
                // The child that fell short is placed again, its rows registered anew.
                LabelAdjuster().RollBack(childStart);
                cursor = childCursor;
            } else {
                LabelAdjuster().RollBack(labelRows.Start());
                index = 0;
                cursor = QPoint(grown.Left, grown.Top);
            }
            passArea = grown;
            continue;
        }
        if (index != last)
            cursor.ry() += VertSpacing();
        ++index;
    }
    TRect used = passArea;
    used.Bottom = cursor.y();
    return used;
}

QWidget& ResizeTarget(QWidget& window) {
    QWidget* target = &window;
    // A filling window always has a parent: it fills its parent's client area.
    while (platform::alignmentOf(*target) == platform::Align::Client)
        target = target->parentWidget();
    if (platform::alignmentOf(*target) != platform::Align::None)
        throw ExiCantResizeContainer();
    return *target;
}

void ResizeContainer(QWidget& window, int dx, int dy) {
    QWidget& target = ResizeTarget(window);
    const qint64 width = qint64{target.width()} + dx;
    const qint64 height = qint64{target.height()} + dy;
    if (width > QWIDGETSIZE_MAX || height > QWIDGETSIZE_MAX ||
        !platform::resizeWindow(target, QSize(static_cast<int>(width), static_cast<int>(height))))
        throw ExiCantResizeContainer();
}

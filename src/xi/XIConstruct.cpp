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

// Places every child from the first; returns whether all of them fit. A shortfall that
// the caller may not absorb leaves as ExiDoesntFit.
bool RunPass(QWidget& container, const TRect& passArea, TxiBaseControlNode& node, bool stretchLast,
             bool canResize, int& bottom) {
    const auto& children = node.Children();
    const std::size_t last = children.size() - 1;
    QPoint cursor(passArea.Left, passArea.Top);
    for (std::size_t index = 0; index <= last; ++index) {
        try {
            children[index]->Place(container, passArea, stretchLast && index == last, cursor);
        } catch (const ExiDoesntFit& shortfall) {
            if (!canResize)
                throw;
            ResizeContainer(container, shortfall.DeltaX(), shortfall.DeltaY());
            return false;
        }
        if (index != last)
            cursor.ry() += VertSpacing();
    }
    bottom = cursor.y();
    return true;
}

} // namespace

TRect LayoutChildren(QWidget& container, const TRect& area, TxiBaseControlNode& node,
                     bool stretchLast, bool canResize) {
    LabelAdjuster().ClearNodes();
    TRect used = area;
    if (node.Children().empty())
        return used;
    for (;;) {
        const TRect passArea = PassArea(container, area);
        used = passArea;
        if (RunPass(container, passArea, node, stretchLast, canResize, used.Bottom))
            return used;
        // The window grew; a pass over an area that did not grow with it would meet the
        // same shortfall again and again.
        if (PassArea(container, area) == passArea)
            throw ExiCantResizeContainer();
    }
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

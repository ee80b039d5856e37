// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DockLayout.h"

#include "platform/widgets/ScreenMetrics.h"

#include <QWidget>
#include <algorithm>
#include <array>

namespace platform {

namespace {

// The part of the parent's client area not yet taken by docked windows.
struct FreeArea {
    // Edges of the free area, with right and bottom one past the last pixel (left plus width), so
    // that right - left is the width left over.
    int left;
    int top;
    int right;
    int bottom;

    // Clamped at 0 because docked windows can use up more than the area: with left 0 and right
    // 100, a Left window 150 wide moves left to 150 and the width reads 0, not -50.
    int width() const { return std::max(0, right - left); }
    int height() const { return std::max(0, bottom - top); }

    // Takes the window's share of the area for the alignment and returns where it goes.
    QRect take(Align align, QSize size) {
        // Each docked case moves one edge inward by the window's extent and returns the strip it
        // gave up. For example, free area (0,0)-(200,100) and a Top window 30 high: top becomes 30
        // and the window gets (0,0,200,30).
        switch (align) {
        case Align::Top:
            top += size.height();
            return {left, top - size.height(), width(), size.height()};
        case Align::Bottom:
            bottom -= size.height();
            return {left, bottom, width(), size.height()};
        case Align::Left:
            left += size.width();
            return {left - size.width(), top, size.width(), height()};
        case Align::Right:
            right -= size.width();
            return {right, top, size.width(), height()};
        // Filling windows take the whole remaining area without shrinking it, so several of them
        // overlap the same rectangle.
        case Align::Client:
        case Align::None:
            break;
        }
        return {left, top, width(), height()};
    }
};

// Align::None is left out, so such windows are neither placed by setGeometry nor counted by
// sizeHint.
constexpr std::array dockingOrder{Align::Top, Align::Bottom, Align::Left, Align::Right,
                                  Align::Client};

// Null when the window has no layout or its layout is not a DockLayout.
DockLayout* dockLayoutOf(const QWidget& window) {
    return qobject_cast<DockLayout*>(window.layout());
}

// Only a top-level window is bounded; a child's size is limited only by its own minimum and
// maximum.
QSize largestClientSize(const QWidget& window) {
    if (!window.isWindow())
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return availableScreenArea(window).marginsRemoved(windowFrameMargins(window)).size();
}

} // namespace

// No margins or spacing, so docked windows start right at the edge of the parent's contents
// rectangle.
DockLayout::DockLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // The docked windows never dictate the parent's size: the parent is sized by its
    // owner, and the docked windows follow it.
    setSizeConstraint(QLayout::SetNoConstraint);
}

DockLayout::~DockLayout() = default;

// addChildWidget gives the widget to the layout's parent; docking is then redone at once rather
// than at the next resize.
void DockLayout::addWidget(QWidget* widget, Align align) {
    addChildWidget(widget);
    entries_.push_back({std::make_unique<QWidgetItem>(widget), align});
    invalidate();
    realignParent();
}

// A widget not in the layout is ignored. The offset turns the const iterator from find into a
// writable element.
void DockLayout::setAlign(const QWidget* widget, Align align) {
    const auto entry = find(widget);
    if (entry == entries_.end())
        return;
    entries_[static_cast<std::size_t>(entry - entries_.begin())].align = align;
    realignParent();
}

Align DockLayout::alignOf(const QWidget* widget) const {
    const auto entry = find(widget);
    return entry == entries_.end() ? Align::None : entry->align;
}

// Items added through the generic QLayout path get Align::None, so they are owned here but never
// docked.
void DockLayout::addItem(QLayoutItem* item) {
    entries_.push_back({std::unique_ptr<QLayoutItem>(item), Align::None});
}

QLayoutItem* DockLayout::itemAt(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return entries_[static_cast<std::size_t>(index)].item.get();
}

// The caller takes ownership: release stops the unique_ptr from deleting the item when the entry
// is erased.
QLayoutItem* DockLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    const auto position = entries_.begin() + index;
    QLayoutItem* item = position->item.release();
    entries_.erase(position);
    return item;
}

int DockLayout::count() const {
    return static_cast<int>(entries_.size());
}

QSize DockLayout::sizeHint() const {
    // Walk the docking order backwards: each docked window adds its own extent across its
    // edge to what the windows docked after it need, and asks for its wish along the edge.
    QSize inner(0, 0);
    for (auto align = dockingOrder.rbegin(); align != dockingOrder.rend(); ++align) {
        for (const Entry& entry : entries_) {
            if (entry.align != *align || entry.item->isEmpty())
                continue;
            // Across its edge a docked window counts its current size, which it keeps, not its
            // hint. For example, a Client hint of 150x80 and a Top window 30 high with a hint 200
            // wide give 200x110.
            const QSize own = entry.item->widget()->size();
            // Invalid hints are (-1,-1) and would subtract from the sum.
            const QSize wish = entry.item->sizeHint().expandedTo({0, 0});
            switch (*align) {
            case Align::Top:
            case Align::Bottom:
                inner = {std::max(inner.width(), wish.width()), inner.height() + own.height()};
                break;
            case Align::Left:
            case Align::Right:
                inner = {inner.width() + own.width(), std::max(inner.height(), wish.height())};
                break;
            case Align::Client:
            case Align::None:
                inner = inner.expandedTo(wish);
                break;
            }
        }
    }
    return inner;
}

// The layout never imposes a minimum size on its parent.
QSize DockLayout::minimumSize() const {
    return {0, 0};
}

void DockLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = contentsRect();
    FreeArea free{inner.left(), inner.top(), inner.left() + inner.width(),
                  inner.top() + inner.height()};
    for (const Align align : dockingOrder) {
        for (const Entry& entry : entries_) {
            if (entry.align != align || entry.item->isEmpty())
                continue;
            QWidget* window = entry.item->widget();
            // Passing the window's current size keeps its extent across the edge; only its length
            // along the edge changes.
            window->setGeometry(free.take(align, window->size()));
            // A hidden window gets no resize event, so its own docked children would
            // keep their places until it is shown: dock them now.
            realign(*window);
        }
    }
}

std::vector<DockLayout::Entry>::const_iterator DockLayout::find(const QWidget* widget) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [widget](const Entry& entry) { return entry.item->widget() == widget; });
}

void DockLayout::realignParent() {
    if (QWidget* parent = parentWidget())
        realign(*parent);
}

// A top-level window is never docked, even when its parent widget has a DockLayout.
Align alignmentOf(const QWidget& window) {
    const QWidget* parent = window.isWindow() ? nullptr : window.parentWidget();
    const DockLayout* dock = parent ? dockLayoutOf(*parent) : nullptr;
    return dock ? dock->alignOf(&window) : Align::None;
}

void realign(QWidget& window) {
    // Calling setGeometry directly docks now instead of waiting for layout activation. Because
    // setGeometry realigns each docked child, this reaches the whole tree.
    if (DockLayout* dock = dockLayoutOf(window))
        dock->setGeometry(window.contentsRect());
}

bool resizeWindow(QWidget& window, QSize size) {
    // resize also clamps to the window's own minimum and maximum size, so asking for more than the
    // screen allows leaves a smaller size and the result is false.
    window.resize(size.boundedTo(largestClientSize(window)));
    realign(window);
    return window.size() == size;
}

} // namespace platform

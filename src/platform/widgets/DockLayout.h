// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <memory>
#include <vector>

namespace platform {

// How a window sits in its parent's client area. A docked window keeps its own size
// across the docking direction and takes the full length of the remaining area along
// the edge; a filling window takes whatever the docked ones leave.
enum class Align { None, Top, Bottom, Left, Right, Client };

// Docks the child windows of one parent the way the Windows toolkit does: first the
// top ones (each below the previous), then bottom, left and right ones, and last the
// filling ones, in the order they were added. Windows with Align::None and hidden
// windows are left alone. The docking is redone at every resize of the parent, and at
// once when resizeWindow() or realign() is used, also while the windows are hidden.
class DockLayout final : public QLayout {
    Q_OBJECT

public:
    explicit DockLayout(QWidget* parent);
    ~DockLayout() override;

    void addWidget(QWidget* widget, Align align);
    void setAlign(const QWidget* widget, Align align);
    Align alignOf(const QWidget* widget) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        std::unique_ptr<QLayoutItem> item;
        Align align;
    };

    std::vector<Entry>::const_iterator find(const QWidget* widget) const;
    void realignParent();

    std::vector<Entry> entries_;
};

// The alignment of window within its parent: Align::None when it has no parent or its
// parent does not dock its children.
Align alignmentOf(const QWidget& window);

// Docks the children of window (and theirs, all the way down) now.
void realign(QWidget& window);

// Gives window the client size at once and docks its children into the new area before
// returning, so that whoever measures them next sees the new size. A top-level window
// never grows beyond the available area of its screen, its frame included (before its first
// show, as windowFrameMargins() estimates it), and no window beyond its own minimum and
// maximum size. Returns whether the window took exactly the size asked for.
bool resizeWindow(QWidget& window, QSize size);

} // namespace platform

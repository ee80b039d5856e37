// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qsp/lvLocations.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

namespace editor {

// The items of the location list box: each shows a location name and carries, under LineRole,
// the index of its header line at the time of the last rebuild.
class LocationListModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int LineRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    // Replaces every item at once: one reset instead of twenty thousand insertions.
    void setLocations(std::vector<qsp::Location> locations);
    // The header lines of the locations that hold an error, in ascending order: their items are
    // shown in red. They are kept over a rebuild, until the next analysis tells them anew.
    void setErrorHeaderLines(std::vector<int> lines);
    bool holdsError(int row) const;

    // The row of the location a line of the text belongs to, the last whose header is at or
    // above it: -1 above the first header. A search over the header lines, not a walk.
    int rowAtLine(int line) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<qsp::Location> locations_;
    std::vector<int> errorHeaderLines_;
};

// Draws list items as usual but every one of the same height, as a list box with a fixed item
// height does.
class FixedHeightItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    FixedHeightItemDelegate(int itemHeight, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int itemHeight_;
};

} // namespace editor

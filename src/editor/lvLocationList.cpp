// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvLocationList.h"

#include <QColor>
#include <algorithm>

namespace editor {

// One reset lets attached views drop and rebuild everything at once, so none of them keeps an
// index into the old vector.
void LocationListModel::setLocations(std::vector<qsp::Location> locations) {
    beginResetModel();
    locations_ = std::move(locations);
    endResetModel();
}

void LocationListModel::setErrorHeaderLines(std::vector<int> lines) {
    // An unchanged list sends nothing, so an analysis that finds the same errors repaints no item.
    if (lines == errorHeaderLines_)
        return;
    errorHeaderLines_ = std::move(lines);
    // With no items, index(rowCount() - 1) would be index(-1), an invalid end for the range.
    if (!locations_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::ForegroundRole});
}

bool LocationListModel::holdsError(int row) const {
    // binary_search relies on the lines being ascending; a row outside the list holds no error.
    return row >= 0 && row < rowCount() &&
           std::binary_search(errorHeaderLines_.begin(), errorHeaderLines_.end(),
                              locations_[static_cast<std::size_t>(row)].line);
}

int LocationListModel::rowAtLine(int line) const {
    const auto below = std::upper_bound(
        locations_.begin(), locations_.end(), line,
        [](int wanted, const qsp::Location& location) { return wanted < location.line; });
    return static_cast<int>(below - locations_.begin()) - 1;
}

int LocationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(locations_.size());
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const qsp::Location& location = locations_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    // A long name is cut in the narrow list; its tooltip shows it whole.
    case Qt::ToolTipRole:
        return location.name;
    case LineRole:
        return location.line;
    case Qt::ForegroundRole:
        // An empty value leaves the view's default text colour.
        return holdsError(index.row()) ? QVariant(QColor(Qt::red)) : QVariant();
    default:
        return {};
    }
}

FixedHeightItemDelegate::FixedHeightItemDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

QSize FixedHeightItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), itemHeight_};
}

} // namespace editor

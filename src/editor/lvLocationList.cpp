// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvLocationList.h"

namespace editor {

void LocationListModel::setLocations(std::vector<Location> locations) {
    beginResetModel();
    locations_ = std::move(locations);
    endResetModel();
}

int LocationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(locations_.size());
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Location& location = locations_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return location.name;
    case LineRole:
        return location.line;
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

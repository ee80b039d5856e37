// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QSortFilterProxyModel>

class QAbstractItemView;

namespace editor {

// The location list as the filter shows it: the names that hold the filter's text, letters
// compared without regard to case (Cyrillic ones too). A rebuilt list is filtered again with the
// same text.
class LocationFilterModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString text_;
};

// The field above the location list whose text filters it. Down moves into the list, Enter asks
// for a jump to the selected location or, when none is selected, to the first one listed;
// Escape empties the field.
class LocationFilterEdit : public QLineEdit {
    Q_OBJECT

public:
    LocationFilterEdit(QAbstractItemView& list, LocationFilterModel& filter,
                       QWidget* parent = nullptr);

Q_SIGNALS:
    // A location is selected in the list; the window jumps to it as from the list.
    void jumpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool selectFirstUnlessSelected();

    QAbstractItemView& list_;
};

} // namespace editor

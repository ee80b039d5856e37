// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvLocationFilter.h"

#include <QAbstractItemView>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace editor {

void LocationFilterModel::setFilterText(const QString& text) {
    text_ = text;
    invalidateFilter();
}

bool LocationFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return text_.isEmpty() || sourceModel()
                                  ->index(sourceRow, 0, sourceParent)
                                  .data()
                                  .toString()
                                  .contains(text_, Qt::CaseInsensitive);
}

LocationFilterEdit::LocationFilterEdit(QAbstractItemView& list, LocationFilterModel& filter,
                                       QWidget* parent)
    : QLineEdit(parent), list_(list) {
    // The panel is narrow: the shortcut goes in the tooltip.
    setPlaceholderText(u"Фильтр локаций"_s);
    setToolTip(u"Фильтр локаций (Ctrl+L)"_s);
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, &filter, &LocationFilterModel::setFilterText);
    // The list selects the caret's location by itself: a new filter text starts from no choice,
    // so that Enter takes the first location listed.
    connect(this, &QLineEdit::textChanged, this, [this] { list_.selectionModel()->clear(); });
}

void LocationFilterEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        selectFirstUnlessSelected();
        list_.setFocus();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selectFirstUnlessSelected())
            Q_EMIT jumpRequested();
        return;
    case Qt::Key_Escape:
        clear();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

// False when the list shows nothing to select.
bool LocationFilterEdit::selectFirstUnlessSelected() {
    if (list_.selectionModel()->hasSelection())
        return true;
    const QModelIndex first = list_.model()->index(0, 0);
    if (!first.isValid())
        return false;
    list_.setCurrentIndex(first);
    return true;
}

} // namespace editor

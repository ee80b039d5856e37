// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

namespace platform {

namespace {

// Room between the frame's inner edge and the buttons, on the left and the right.
constexpr int buttonIndent = 4;

} // namespace

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    connect(group_, &QButtonGroup::idToggled, this, [this](int /*id*/, bool checked) {
        if (checked && !settingIndex_)
            Q_EMIT itemClicked();
    });
}

void RadioGroup::setItems(const QStringList& items) {
    const int index = itemIndex();
    for (QRadioButton* button : buttons_)
        delete button;
    buttons_.clear();
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        group_->addButton(button, i);
        buttons_.push_back(button);
        button->show();
    }
    arrangeButtons();
    setItemIndex(index);
}

int RadioGroup::itemIndex() const {
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    const int count = static_cast<int>(buttons_.size());
    index = std::min(std::max(index, -1), count - 1);
    settingIndex_ = true;
    if (index >= 0) {
        buttons_[index]->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group never lets its last checked button go.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    settingIndex_ = false;
}

QRadioButton* RadioGroup::button(int index) const {
    return buttons_.at(index);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

// One row per button below the caption, all rows equally high, each button centred in its
// row.
void RadioGroup::arrangeButtons() {
    if (buttons_.empty())
        return;
    const QRect inner = contentsRect();
    const int rows = static_cast<int>(buttons_.size());
    const int rowHeight = std::max(0, inner.height()) / rows;
    const int width = std::max(0, inner.width() - 2 * buttonIndent);
    for (int i = 0; i < rows; ++i) {
        QRadioButton& button = *buttons_[i];
        const int height = std::min(button.sizeHint().height(), rowHeight);
        const int top = inner.top() + i * rowHeight + (rowHeight - height) / 2;
        button.setGeometry(inner.left() + buttonIndent, top, width, height);
    }
}

} // namespace platform

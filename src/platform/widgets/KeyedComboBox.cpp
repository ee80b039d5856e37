// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/KeyedComboBox.h"

#include <QSignalBlocker>

namespace platform {

KeyedComboBox::KeyedComboBox(QWidget* parent) : QComboBox(parent) {
    // Every index change, by the user or the program, goes through takeCurrentKey.
    connect(this, &QComboBox::currentIndexChanged, this, &KeyedComboBox::takeCurrentKey);
}

void KeyedComboBox::refill(const std::function<void()>& addEntries, int fallbackIndex) {
    {
        // Blocking keeps the clearing and refilling from reporting a passing empty key; key_ still
        // holds the old key when the lookup runs below.
        const QSignalBlocker blocker(this);
        clear();
        addEntries();
    }
    const int kept = findData(key_);
    selectIndex(kept >= 0 ? kept : fallbackIndex);
}

void KeyedComboBox::selectIndex(int index) {
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    // Called directly because the blocked setCurrentIndex emitted nothing; it emits keyChanged
    // only when the key differs.
    takeCurrentKey();
}

void KeyedComboBox::takeCurrentKey() {
    const QString key = currentData().toString();
    if (key == key_)
        return;
    key_ = key;
    Q_EMIT keyChanged();
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QString>
#include <functional>

namespace platform {

// A drop-down list whose value is the key (the item data, as text) of the selected entry,
// and which tells whenever that value changes, whether the user or the program changed it.
// Refilling the list reports nothing as long as the selected key stays.
class KeyedComboBox : public QComboBox {
    Q_OBJECT

public:
    // The selected entry's key; empty while nothing is selected.
    const QString& currentKey() const { return key_; }

Q_SIGNALS:
    void keyChanged();

protected:
    explicit KeyedComboBox(QWidget* parent);

    // Clears the list and lets addEntries fill it, then selects the entry of the key that
    // was selected, or when it is gone the entry at fallbackIndex (-1: none).
    void refill(const std::function<void()>& addEntries, int fallbackIndex);
    // Selects the entry at index (-1: none) and reports a changed key.
    void selectIndex(int index);

private:
    void takeCurrentKey();

    QString key_;
};

} // namespace platform

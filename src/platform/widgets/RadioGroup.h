// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QResizeEvent;

namespace platform {

// A captioned frame holding one column of radio buttons, one per item, of which at most one
// is checked. The buttons share the room below the caption evenly, so the frame's height
// decides their spacing. Items are plain texts with the access-key mark "&".
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    const QStringList& items() const { return items_; }
    // Replaces the buttons; the checked item stays checked when it still exists, else the
    // last item is.
    void setItems(const QStringList& items);

    // The checked item, or -1 when none is.
    int itemIndex() const;
    // Checks the item; an index below -1 checks none, one past the last item checks the
    // last. Emits nothing: only the user's choices are reported.
    void setItemIndex(int index);

    // The button of the item at index (0 <= index < items().size()).
    QRadioButton* button(int index) const;

Q_SIGNALS:
    // The user checked an item that was not checked before.
    void itemClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeButtons();

    QStringList items_;
    std::vector<QRadioButton*> buttons_;
    QButtonGroup* group_;
    bool settingIndex_ = false;
};

} // namespace platform

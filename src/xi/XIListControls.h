// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/OwnedWidget.h"
#include "platform/widgets/RadioGroup.h"
#include "xi/XIControls.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The index a radio group or combo list "default" stands for: -1 (nothing selected) for the
// empty text, else the text as an integer (platform::EConvertError when it is none).
int DefaultToIndex(const QString& text);

// ---- Items ------------------------------------------------------------------------------------

// One choice of a radio group or combo list: its caption and, when the "item" element has
// content, the panel of further controls shown while the item is selected.
struct TxiItemEntry {
    QString Caption;
    std::unique_ptr<TxiControlGroupNode> Panel; // nullptr for an item without content
};

// The items of a radio group or combo list. The item panels are nodes whose Parent is the
// owner, so that their changes reach the owner's ancestors, but they are not among the
// owner's Children: the owner places, shows, loads, saves and enables them through here.
class TxiItemsCollection {
public:
    explicit TxiItemsCollection(TxiPersistentControlNode& owner);
    ~TxiItemsCollection();
    TxiItemsCollection(const TxiItemsCollection&) = delete;
    TxiItemsCollection& operator=(const TxiItemsCollection&) = delete;

    const std::vector<TxiItemEntry>& Entries() const { return entries_; }
    TxiPersistentControlNode& Owner() const { return owner_; }
    QStringList Captions() const;

    // Makes one entry of every child element named exactly "item": its "caption" (else
    // "<missing caption>"), and a panel built like a "group" from the item when it has
    // content of any kind. Other children are ignored.
    void ReadItems(const platform::XmlNode& element);
    // Places every panel at the same point, VertSpacing below the cursor, and moves the
    // cursor below the tallest. The spacing is left out while no panel has any height.
    void PlacePanels(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor);
    // Hides every panel but that of the entry at index (none for -1 or an entry without one).
    void ShowOnly(int index);
    void LoadValues(IxiStorage& storage);
    void SaveValues(IxiStorage& storage);
    // Enables or disables every panel with what it holds, the way a broadcast does: a check
    // box that is not checked keeps its children disabled.
    void EnablePanels(bool enabled);

private:
    TxiPersistentControlNode& owner_;
    std::vector<TxiItemEntry> entries_;
};

// ---- Radio group ------------------------------------------------------------------------------

// "radiogroup": one of a fixed list of items, as a captioned column of radio buttons; its
// value is the selected index (-1 for none).
class TxiRadioGroupNode : public TxiCaptionedControlNode {
public:
    explicit TxiRadioGroupNode(TxiBaseControlNode* parent);
    ~TxiRadioGroupNode() override;

    platform::RadioGroup* Control() const { return control_.get(); }
    TxiItemsCollection& Items() { return items_; }
    const TxiItemsCollection& Items() const { return items_; }

    // "caption": the frame's text.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void CreateControl() override;
    void DestroyControl() override;
    // Sized to its longest item and its caption, at least as wide as the room; the panels
    // go below it. A group without items, or with empty captions only, is its frame alone.
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    // The buttons and the item panels follow the node's state.
    void EnabledChanged() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

    // The selection changed: note the change and show the selected item's panel.
    void GroupClick();

private:
    platform::OwnedWidget<platform::RadioGroup> control_;
    TxiItemsCollection items_;
};

// ---- Combo list -------------------------------------------------------------------------------

// "combolist": one of a fixed list of items, chosen in a drop-down list; its value is the
// selected index (-1 for none). "onselect" fires after the user picks an item.
class TxiComboListNode : public TxiLabeledControlNode {
public:
    explicit TxiComboListNode(TxiBaseControlNode* parent);
    ~TxiComboListNode() override;

    QComboBox* Combo() const { return ControlAs<QComboBox>(); }
    TxiItemsCollection& Items() { return items_; }
    const TxiItemsCollection& Items() const { return items_; }
    const TxiEventContainer* OnSelectEvent() const { return onSelectEvent_.get(); }

    void CreateControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    // The list, its labels and the item panels follow the node's state.
    void EnabledChanged() override;
    void HookControl() override;
    // An index outside the list selects nothing.
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

    // The user changed the selection: note the change and show the selected item's panel.
    void ListSelect();

private:
    TxiItemsCollection items_;
    std::unique_ptr<TxiEventContainer> onSelectEvent_;
};

// ---- Combo edit -------------------------------------------------------------------------------

// "comboedit": free text with a drop-down history of up to "maxhistory" earlier texts, kept
// under "<name>.item0", "<name>.item1", ... Saving puts a new text at the top of the
// history; a text already there (in any letter case) keeps its place.
class TxiComboEditNode : public TxiLabeledControlNode {
public:
    explicit TxiComboEditNode(TxiBaseControlNode* parent);

    int MaxHistory() const { return maxHistory_; }
    QComboBox* Combo() const { return ControlAs<QComboBox>(); }
    const TxiEventContainer* OnSelectEvent() const { return onSelectEvent_.get(); }

    void CreateControl() override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void HookControl() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

    // The user picked a history entry: note the change and fire "onselect".
    void HistorySelect();

private:
    QString HistoryKey(int index) const;

    int maxHistory_ = 10;
    std::unique_ptr<TxiEventContainer> onSelectEvent_;
};

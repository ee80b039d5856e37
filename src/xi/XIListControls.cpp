// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIListControls.h"

#include "platform/base/NumberText.h"
#include "platform/base/XmlDocument.h"
#include "xi/XIEvents.h"
#include "xi/XITools.h"

#include <QFontMetrics>
#include <QSignalBlocker>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The property name that GetProperty and SetProperty of the radio group answer themselves, mapping
// it to the frame's title; every other name goes to the captioned base.
const QString captionProperty = u"caption"_s;

// The first caption with the greatest number of characters.
QString LongestCaption(const std::vector<TxiItemEntry>& entries) {
    // Starts empty, so an empty list or one with empty captions only gives the empty text; the
    // strict comparison keeps the first of equally long captions.
    QString longest;
    for (const TxiItemEntry& entry : entries) {
        if (entry.Caption.size() > longest.size())
            longest = entry.Caption;
    }
    return longest;
}

// Selects the entry at index in a combo box without raising its change notification; an
// index outside the list selects nothing.
void SelectQuietly(QComboBox& combo, int index) {
    const QSignalBlocker blocker(combo);
    // Out-of-range indexes become -1: a stored 5 with three items clears the selection. The
    // blocker keeps currentIndexChanged from reaching ListSelect, so loading neither reports a
    // change nor switches panels by itself.
    combo.setCurrentIndex(index >= 0 && index < combo.count() ? index : -1);
}

// Does nothing when the node holds no event container; otherwise the event runs with the tree's
// root and the node as sender.
void FireIfAny(const TxiEventContainer* event, TxiBaseControlNode& sender) {
    if (event)
        event->Fire(GetRootNode(sender), sender);
}

} // namespace

// Only the empty text means no selection; any other text goes through strToInt, so "2" gives 2 and
// text that is no number raises its conversion error.
int DefaultToIndex(const QString& text) {
    return text.isEmpty() ? -1 : platform::strToInt(text);
}

// ---- TxiItemsCollection -----------------------------------------------------------------------

TxiItemsCollection::TxiItemsCollection(TxiPersistentControlNode& owner) : owner_(owner) {}

TxiItemsCollection::~TxiItemsCollection() = default;

QStringList TxiItemsCollection::Captions() const {
    QStringList captions;
    for (const TxiItemEntry& entry : entries_)
        captions.append(entry.Caption);
    return captions;
}

// Each panel is a group node whose parent is the owner, reads its attributes from the item element
// itself, and creates its control at once, before any placing.
void TxiItemsCollection::ReadItems(const platform::XmlNode& element) {
    for (const auto& child : element.childNodes()) {
        if (!child->isElement() || child->nodeName() != u"item")
            continue;
        TxiItemEntry entry{child->GetAttr(u"caption", u"<missing caption>"_s), nullptr};
        // Any child node counts as content, not only elements.
        if (child->childCount() > 0) {
            entry.Panel = std::make_unique<TxiControlGroupNode>(&owner_);
            entry.Panel->ReadAttributes(*child);
            entry.Panel->CreateControl();
        }
        entries_.push_back(std::move(entry));
    }
}

// Every panel starts from the same point and tallest records how far the lowest one moved the
// cursor. With VertSpacing 4, cursor y 100 and panels advancing 40 and 25: the spacing goes in
// once, both panels start at 104, and the cursor ends at 144.
void TxiItemsCollection::PlacePanels(QWidget& parentWindow, const TRect& area, bool stretchLast,
                                     QPoint& cursor) {
    int tallest = 0;
    for (const TxiItemEntry& entry : entries_) {
        if (!entry.Panel)
            continue;
        if (tallest == 0)
            cursor.ry() += VertSpacing();
        QPoint panelCursor = cursor;
        entry.Panel->Place(parentWindow, area, stretchLast, panelCursor);
        tallest = std::max(tallest, panelCursor.y() - cursor.y());
    }
    cursor.ry() += tallest;
}

// The loop index is compared as an int, so -1 matches no entry and hides every panel.
void TxiItemsCollection::ShowOnly(int index) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].Panel)
            entries_[i].Panel->Panel()->setVisible(static_cast<int>(i) == index);
    }
}

void TxiItemsCollection::LoadValues(IxiStorage& storage) {
    for (const TxiItemEntry& entry : entries_) {
        if (entry.Panel)
            entry.Panel->LoadFromStorage(storage);
    }
}

void TxiItemsCollection::SaveValues(IxiStorage& storage) {
    for (const TxiItemEntry& entry : entries_) {
        if (entry.Panel)
            entry.Panel->SaveToStorage(storage);
    }
}

void TxiItemsCollection::EnablePanels(bool enabled) {
    for (const TxiItemEntry& entry : entries_) {
        if (!entry.Panel)
            continue;
        // A fresh message per panel, sent by broadcast so the panel's own rules for its children
        // apply.
        TxiNodeMessage message = InitMessage(enabled ? xmEnable : xmDisable);
        BroadcastMessage(message, *entry.Panel, true);
    }
}

// ---- TxiRadioGroupNode ------------------------------------------------------------------------

TxiRadioGroupNode::TxiRadioGroupNode(TxiBaseControlNode* parent)
    : TxiCaptionedControlNode(parent), items_(*this) {}

TxiRadioGroupNode::~TxiRadioGroupNode() = default;

QVariant TxiRadioGroupNode::GetProperty(const QString& name) const {
    if (name == captionProperty)
        return control_->title();
    return TxiCaptionedControlNode::GetProperty(name);
}

void TxiRadioGroupNode::SetProperty(const QString& name, const QVariant& value) {
    if (name == captionProperty)
        control_->setTitle(value.toString());
    else
        TxiCaptionedControlNode::SetProperty(name, value);
}

// The buttons come from the captions read earlier, so ReadAttributes must run before this; every
// click goes through GroupClick.
void TxiRadioGroupNode::CreateControl() {
    control_.reset(new platform::RadioGroup);
    control_->setItems(items_.Captions());
    ConnectNodeHandler(control_.get(), &platform::RadioGroup::itemClicked,
                       [this] { GroupClick(); });
}

void TxiRadioGroupNode::DestroyControl() {
    control_.reset();
}

// Example: CheckMarkWidth 20, longest caption 60 wide, HorzSpacing 8 gives itemsWidth 96; a
// caption 40 wide gives 56; with 200 left in the area the width is 200. Three items 16 high with
// VertSpacing 4 give 3*16 + 6*4 = 72 high.
void TxiRadioGroupNode::Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                              QPoint& cursor) {
    platform::RadioGroup& group = *control_;
    AdoptInto(group, parentWindow);
    group.setTitle(Caption());
    const QString longest = LongestCaption(items_.Entries());
    QSize itemSize = MeasureText(parentWindow, longest, 0, false);
    // Empty captions still get rows of one text line, so that their buttons have room.
    if (longest.isEmpty())
        itemSize.setHeight(QFontMetrics(parentWindow.font()).height());
    const int itemsWidth = CheckMarkWidth() + itemSize.width() + 2 * HorzSpacing();
    const int captionWidth =
        2 * HorzSpacing() + MeasureText(parentWindow, Caption(), 0, false).width();
    const int width = std::max({itemsWidth, captionWidth, area.Right - cursor.x()});
    const int count = static_cast<int>(items_.Entries().size());
    // With no items this leaves 3 * VertSpacing, the frame alone.
    const int height = count * itemSize.height() + (count + 3) * VertSpacing();
    group.setGeometry(cursor.x(), cursor.y(), width, height);
    CheckFits(area, group);
    cursor.ry() += height;
    items_.PlacePanels(parentWindow, area, stretchLast, cursor);
    // Called after the panels are placed, so only the selected item's panel stays visible, and the
    // placing counts as a change through DoModify.
    GroupClick();
}

void TxiRadioGroupNode::ReadAttributes(const platform::XmlNode& element) {
    TxiCaptionedControlNode::ReadAttributes(element);
    items_.ReadItems(element);
}

void TxiRadioGroupNode::EnabledChanged() {
    control_->setEnabled(Enabled());
    items_.EnablePanels(Enabled());
}

// The panels' values are loaded before the selection; GroupClick then shows the matching panel and
// notes the change.
void TxiRadioGroupNode::LoadFromStorage(IxiStorage& storage) {
    items_.LoadValues(storage);
    control_->setItemIndex(storage.ReadInteger(Name(), DefaultToIndex(Default())));
    GroupClick();
}

void TxiRadioGroupNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteInteger(Name(), control_->itemIndex());
    items_.SaveValues(storage);
}

void TxiRadioGroupNode::GroupClick() {
    DoModify();
    items_.ShowOnly(control_->itemIndex());
}

// ---- TxiComboListNode -------------------------------------------------------------------------

TxiComboListNode::TxiComboListNode(TxiBaseControlNode* parent)
    : TxiLabeledControlNode(parent), items_(*this) {
    SetControlClass(&CreateControlOf<QComboBox>);
}

TxiComboListNode::~TxiComboListNode() = default;

// The base creates the QComboBox through the control class set in the constructor; the blocker
// keeps filling from firing ListSelect before the node is hooked.
void TxiComboListNode::CreateControl() {
    TxiLabeledControlNode::CreateControl();
    QComboBox& combo = *Combo();
    const QSignalBlocker blocker(combo);
    combo.addItems(items_.Captions());
    // Nothing is chosen until a value is loaded.
    combo.setCurrentIndex(-1);
}

// The base places the label and the list; the panels go below, and only the selected one stays
// visible.
void TxiComboListNode::Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                             QPoint& cursor) {
    TxiLabeledControlNode::Place(parentWindow, area, stretchLast, cursor);
    items_.PlacePanels(parentWindow, area, stretchLast, cursor);
    items_.ShowOnly(Combo()->currentIndex());
}

void TxiComboListNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    items_.ReadItems(element);
    onSelectEvent_ = CreateEventContainer(element, u"onselect");
}

void TxiComboListNode::EnabledChanged() {
    TxiLabeledControlNode::EnabledChanged();
    items_.EnablePanels(Enabled());
}

// currentIndexChanged comes for every unblocked change, made by code or by the user, while
// activated comes only from a user pick, so "onselect" ignores programmatic changes.
void TxiComboListNode::HookControl() {
    QComboBox* combo = Combo();
    ConnectNodeHandler(combo, &QComboBox::currentIndexChanged, [this] { ListSelect(); });
    // Qt reports a pick after the selection change, so the handler sees the new panel.
    ConnectNodeHandler(combo, &QComboBox::activated,
                       [this] { FireIfAny(onSelectEvent_.get(), *this); });
}

void TxiComboListNode::LoadFromStorage(IxiStorage& storage) {
    items_.LoadValues(storage);
    // The selection is set quietly, so ShowOnly has to be called here since ListSelect did not
    // run.
    SelectQuietly(*Combo(), storage.ReadInteger(Name(), DefaultToIndex(Default())));
    items_.ShowOnly(Combo()->currentIndex());
}

void TxiComboListNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteInteger(Name(), Combo()->currentIndex());
    items_.SaveValues(storage);
}

void TxiComboListNode::ListSelect() {
    DoModify();
    items_.ShowOnly(Combo()->currentIndex());
}

// ---- TxiComboEditNode -------------------------------------------------------------------------

TxiComboEditNode::TxiComboEditNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<QComboBox>);
}

void TxiComboEditNode::CreateControl() {
    TxiLabeledControlNode::CreateControl();
    QComboBox& combo = *Combo();
    // Editable lets the user type text that is in no item.
    combo.setEditable(true);
    // The history changes only when the value is saved, never as the user presses Enter.
    combo.setInsertPolicy(QComboBox::NoInsert);
}

void TxiComboEditNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    // A missing "maxhistory" gives 10, the same as the field's initial value.
    maxHistory_ = element.GetIntAttr(u"maxhistory", 10);
    onSelectEvent_ = CreateEventContainer(element, u"onselect");
}

void TxiComboEditNode::HookControl() {
    QComboBox* combo = Combo();
    // Every edit of the text, typed or set by code outside a blocker, counts as a change.
    ConnectNodeHandler(combo, &QComboBox::editTextChanged, [this] { DoModify(); });
    ConnectNodeHandler(combo, &QComboBox::activated, [this] { HistorySelect(); });
}

// History is read from item0 upward and stops at the first empty or missing entry: with item0 "a",
// item1 "b" and no item2, two entries load even when maxHistory_ is 10.
void TxiComboEditNode::LoadFromStorage(IxiStorage& storage) {
    const QString text = storage.ReadString(Name(), Default());
    QStringList history;
    for (int i = 0; i < maxHistory_; ++i) {
        const QString entry = storage.ReadString(HistoryKey(i), QString());
        if (entry.isEmpty())
            break;
        history.append(entry);
    }
    QComboBox& combo = *Combo();
    {
        // Filling the list would put its first entry into the text: no change to report.
        const QSignalBlocker blocker(combo);
        combo.clear();
        combo.addItems(history);
        combo.setCurrentIndex(-1);
    }
    // Set outside the blocker, so the loaded text goes through editTextChanged and DoModify.
    combo.setEditText(text);
}

void TxiComboEditNode::SaveToStorage(IxiStorage& storage) {
    QComboBox& combo = *Combo();
    const QString text = combo.currentText();
    storage.WriteString(Name(), text);
    // MatchFixedString compares without letter case, and empty text never enters the history.
    // Example with maxHistory_ 2 and history ["b","c"]: saving "a" gives ["a","b","c"], then the
    // last entry is dropped, leaving ["a","b"].
    if (!text.isEmpty() && combo.findText(text, Qt::MatchFixedString) < 0) {
        // Changing the list may move the selection and with it the text; saving changes no
        // value, so the text is put back without a change notice.
        const QSignalBlocker blocker(combo);
        combo.insertItem(0, text);
        if (combo.count() > maxHistory_)
            combo.removeItem(combo.count() - 1);
        combo.setCurrentIndex(-1);
        combo.setEditText(text);
    }
    // Written in list order, so the newest text is item0, the order LoadFromStorage reads back.
    for (int i = 0; i < combo.count(); ++i)
        storage.WriteString(HistoryKey(i), combo.itemText(i));
}

void TxiComboEditNode::HistorySelect() {
    DoModify();
    FireIfAny(onSelectEvent_.get(), *this);
}

// A node named "path" keeps its third entry under "path.item2".
QString TxiComboEditNode::HistoryKey(int index) const {
    return Name() + u".item"_s + QString::number(index);
}

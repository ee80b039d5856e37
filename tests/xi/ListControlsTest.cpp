// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "platform/base/Exception.h"
#include "platform/base/XmlDocument.h"
#include "support/TestNames.h"
#include "xi/XIEvents.h"
#include "xi/XIListControls.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// The text a memory storage holds under key.
std::optional<QString> StoredText(const TxiMemoryStorage& storage, const QString& key) {
    // Finds the first item whose key equals `key`. A value held as any other type than `QString`
    // gives `std::nullopt`, just like a missing key. So a stored empty text can still be told
    // apart from no entry.
    const auto& items = storage.Items();
    const auto item = std::ranges::find(items, key, &TxiMemStorageItem::Key);
    if (item == items.end())
        return std::nullopt;
    const auto* text = std::get_if<QString>(&item->Value);
    return text ? std::optional(*text) : std::nullopt;
}

// Each test starts from its own empty storage, shared so the interface and the test can both hold
// it.
std::shared_ptr<TxiMemoryStorage> NewStorage() {
    return std::make_shared<TxiMemoryStorage>();
}

// What a user does with the keyboard on a combo box: the next entry is picked.
void PressDown(QComboBox& combo) {
    // `sendEvent` delivers the key press at once, so the combo's reaction and any event handler
    // have run before this returns.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&combo, &down);
}

// ---- Both item lists --------------------------------------------------------------------------

// The radio group and the combo list, behind one face: the tests run once for each kind.
class ItemListTest : public ::testing::TestWithParam<const char*> {
protected:
    // The radio group is one of the two instantiated kinds. Every other value is treated as the
    // combo list.
    bool IsRadio() const { return QLatin1StringView(GetParam()) == "radiogroup"_L1; }

    // A list element named "l" holding the given items.
    QString List(const QString& items, const QString& attributes = {}) const {
        const QString kind = QString::fromLatin1(GetParam());
        return u"<"_s + kind + u" name='l' "_s + attributes + u">"_s + items + u"</"_s + kind +
               u">"_s;
    }

    // The shared base of both kinds, used for what they have in common: being modified, being
    // placed and owning children.
    static TxiPersistentControlNode& Node(TestInterface& ui) {
        return ui.Node<TxiPersistentControlNode>(u"l"_s);
    }
    TxiItemsCollection& Items(TestInterface& ui) const {
        if (IsRadio())
            return ui.Node<TxiRadioGroupNode>(u"l"_s).Items();
        return ui.Node<TxiComboListNode>(u"l"_s).Items();
    }
    QWidget& Control(TestInterface& ui) const {
        if (IsRadio())
            return *ui.Node<TxiRadioGroupNode>(u"l"_s).Control();
        return *ui.Node<TxiComboListNode>(u"l"_s).Control();
    }
    // -1 means no item is selected, for both kinds.
    int Selected(TestInterface& ui) const {
        if (IsRadio())
            return ui.Node<TxiRadioGroupNode>(u"l"_s).Control()->itemIndex();
        return ui.Node<TxiComboListNode>(u"l"_s).Combo()->currentIndex();
    }
    // What the user's click on an item does.
    void Choose(TestInterface& ui, int index) const {
        // The radio button is clicked as a user would. The combo has no click path here, so its
        // index is set directly.
        if (IsRadio())
            ui.Node<TxiRadioGroupNode>(u"l"_s).Control()->button(index)->click();
        else
            ui.Node<TxiComboListNode>(u"l"_s).Combo()->setCurrentIndex(index);
    }
    // Gives `nullptr` for an item that has no panel, so callers only ask about items known to have
    // one.
    QWidget* PanelOf(TestInterface& ui, std::size_t index) const {
        const auto& panel = Items(ui).Entries().at(index).Panel;
        return panel ? panel->Panel() : nullptr;
    }
    // Which item panels are shown, in item order (items without a panel left out).
    std::vector<bool> ShownPanels(TestInterface& ui) const {
        std::vector<bool> shown;
        for (const TxiItemEntry& entry : Items(ui).Entries()) {
            if (entry.Panel)
                shown.push_back(!entry.Panel->Panel()->isHidden());
        }
        return shown;
    }

    ScopedScreen screen_{96, 96};
};

TEST_P(ItemListTest, OnlyItemElementsMakeEntriesAndOnlyItemsWithContentGetPanels) {
    TestInterface ui(List(u"<item caption='&amp;First'/>"
                          u"<Item caption='capital'/>"
                          u"<item><box name='b'/></item>"
                          u"<!-- a comment --><gap/><edit name='x'/>"
                          u"<item caption='Third'><!-- only a comment --></item>"_s));
    const auto& entries = Items(ui).Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(Items(ui).Captions(), (QStringList{u"&First"_s, u"<missing caption>"_s, u"Third"_s}));
    EXPECT_EQ(entries[0].Panel, nullptr);
    ASSERT_NE(entries[1].Panel, nullptr);
    ASSERT_NE(entries[2].Panel, nullptr);
    EXPECT_EQ(entries[1].Panel->Parent(), &Node(ui));
    EXPECT_EQ(entries[1].Panel->Children().size(), 1u);
    EXPECT_TRUE(Node(ui).Children().empty());
    if (IsRadio()) {
        EXPECT_EQ(ui.Node<TxiRadioGroupNode>(u"l"_s).Control()->items(), Items(ui).Captions());
    } else {
        const QComboBox& combo = *ui.Node<TxiComboListNode>(u"l"_s).Combo();
        ASSERT_EQ(combo.count(), 3);
        EXPECT_EQ(combo.itemText(1), u"<missing caption>");
    }
}

// A stored index wins over the default. The radio group moves an index past the end to the last
// item, 7 to 2 and a default of 9 to 2, while the combo list drops it to -1. A negative index
// gives -1 in both.
TEST_P(ItemListTest, LoadingSelectsTheStoredOrDefaultIndex) {
    const struct {
        std::optional<int> stored;
        QString defaultText;
        int radioSelects; // the radio group takes the nearest item
        int comboSelects; // the combo list takes only an item of the list
    } cases[] = {
        {std::nullopt, QString(), -1, -1},
        {std::nullopt, u"1"_s, 1, 1},
        {7, QString(), 2, -1},
        {-5, QString(), -1, -1},
        {2, u"1"_s, 2, 2},
        {std::nullopt, u"9"_s, 2, -1},
    };
    for (const auto& example : cases) {
        TestInterface ui(List(u"<item caption='a'/><item caption='b'/><item caption='c'/>"_s,
                              u"default='"_s + example.defaultText + u"'"_s));
        ui.LayOut(400, 400);
        const auto storage = NewStorage();
        if (example.stored)
            storage->WriteInteger(u"l"_s, *example.stored);
        LoadTree(ui.Root(), *storage);
        // -99 in the message only marks the case with nothing stored.
        EXPECT_EQ(Selected(ui), IsRadio() ? example.radioSelects : example.comboSelects)
            << example.stored.value_or(-99) << " / '" << example.defaultText.toStdString() << "'";
    }
}

// The default is converted when the tree loads, not when it is parsed, so a non-integer default
// fails the loading with `EConvertError`.
TEST_P(ItemListTest, ADefaultThatIsNoIntegerFailsTheLoading) {
    TestInterface ui(List(u"<item caption='a'/>"_s, u"default='first'"_s));
    ui.LayOut(400, 400);
    try {
        LoadTree(ui.Root(), *NewStorage());
        FAIL() << "the default was taken";
    } catch (const platform::EConvertError& error) {
        EXPECT_EQ(error.message(), u"'first' is not a valid integer value");
    }
}

// Saving right after loading with nothing chosen writes -1. A choice marks both the list node and
// the root as modified, and the next save writes the new index.
TEST_P(ItemListTest, TheUsersChoiceMarksTheInterfaceModifiedAndIsSaved) {
    TestInterface ui(List(u"<item caption='a'/><item caption='b'/>"_s));
    ui.LayOut(400, 400);
    const auto storage = NewStorage();
    LoadTree(ui.Root(), *storage);
    SaveTree(ui.Root(), *storage);
    EXPECT_EQ(storage->ReadInteger(u"l"_s, 99), -1);

    ui.Root().SetModified(false);
    Choose(ui, 1);
    EXPECT_TRUE(Node(ui).Modified());
    EXPECT_TRUE(ui.Root().Modified());
    SaveTree(ui.Root(), *storage);
    EXPECT_EQ(storage->ReadInteger(u"l"_s, 99), 1);
    // The live value is reached through the interface's root as well.
    EXPECT_EQ(static_cast<IxiStorage&>(ui.Root()).ReadInteger(u"l"_s, 99), 1);
}

// Every panel starts one spacing below the control, at the area's left, 400 - 10 = 390 wide, and
// in the same window. The "tall" panel holds 30 + 8 + 10. The cursor ends below the tallest panel,
// since only one panel is shown at a time.
TEST_P(ItemListTest, PanelsLieOnTopOfEachOtherBelowTheControl) {
    TestInterface ui(List(
        u"<item caption='none'/>"
        u"<item caption='short'><box name='s' height='20'/></item>"
        u"<item caption='tall'><box name='t1' height='30'/><box name='t2' height='10'/></item>"_s));
    QPoint cursor(10, 5);
    const TRect area{10, 5, 400, 400};
    Node(ui).Place(ui.Window(), area, false, cursor);
    const int below = Control(ui).y() + Control(ui).height();
    const int panelsTop = below + VertSpacing();
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(PanelOf(ui, i)->pos(), QPoint(10, panelsTop)) << i;
        EXPECT_EQ(PanelOf(ui, i)->width(), 390);
        EXPECT_EQ(PanelOf(ui, i)->parentWidget(), &ui.Window());
    }
    EXPECT_EQ(PanelOf(ui, 1)->height(), 20);
    EXPECT_EQ(PanelOf(ui, 2)->height(), 30 + VertSpacing() + 10);
    EXPECT_EQ(cursor, QPoint(10, panelsTop + 30 + VertSpacing() + 10));
}

// The comment-only panel gets zero height one spacing below the control. The real panel comes a
// further spacing down. So each empty panel before the first real one adds another gap, and the
// cursor ends at below + 16 + 20.
TEST_P(ItemListTest, EmptyPanelsBeforeTheFirstRealOneRepeatTheGap) {
    TestInterface ui(List(u"<item caption='a'><!-- nothing --></item>"
                          u"<item caption='b'><box name='b' height='20'/></item>"_s));
    QPoint cursor(0, 0);
    Node(ui).Place(ui.Window(), TRect{0, 0, 400, 400}, false, cursor);
    const int below = Control(ui).y() + Control(ui).height();
    EXPECT_EQ(PanelOf(ui, 0)->geometry(), QRect(0, below + VertSpacing(), 400, 0));
    EXPECT_EQ(PanelOf(ui, 1)->y(), below + 2 * VertSpacing());
    EXPECT_EQ(cursor.y(), below + 2 * VertSpacing() + 20);
}

// Two of the three items have panels. With nothing selected, or with the panel-less middle item
// chosen, every panel is hidden.
TEST_P(ItemListTest, OnlyThePanelOfTheSelectedItemIsShown) {
    TestInterface ui(List(u"<item caption='a'><box name='a'/></item><item caption='b'/>"
                          u"<item caption='c'><box name='c'/></item>"_s));
    ui.LayOut(400, 400);
    LoadTree(ui.Root(), *NewStorage());
    EXPECT_EQ(ShownPanels(ui), (std::vector<bool>{false, false}));
    Choose(ui, 0);
    EXPECT_EQ(ShownPanels(ui), (std::vector<bool>{true, false}));
    Choose(ui, 2);
    EXPECT_EQ(ShownPanels(ui), (std::vector<bool>{false, true}));
    Choose(ui, 1);
    EXPECT_EQ(ShownPanels(ui), (std::vector<bool>{false, false}));

    // A stored selection shows its panel on loading, and a new layout keeps it shown.
    const auto storage = NewStorage();
    storage->WriteInteger(u"l"_s, 2);
    LoadTree(ui.Root(), *storage);
    EXPECT_EQ(ShownPanels(ui), (std::vector<bool>{false, true}));
    ui.LayOut(400, 400);
    EXPECT_EQ(ShownPanels(ui), (std::vector<bool>{false, true}));
}

// A field inside an item panel loads its default and saves under its own name in the interface's
// storage. Typing in it marks the interface's root as modified.
TEST_P(ItemListTest, TheValuesInsidePanelsGoThroughTheOwner) {
    TestInterface ui(List(u"<item caption='a'><edit name='inner' default='d'/></item>"_s));
    ui.LayOut(400, 400);
    const auto storage = NewStorage();
    LoadTree(ui.Root(), *storage);
    auto& inner = dynamic_cast<TxiInputNode&>(*Items(ui).Entries()[0].Panel->Children()[0]);
    EXPECT_EQ(inner.Edit()->text(), u"d");

    ui.Root().SetModified(false);
    inner.Edit()->setText(u"typed"_s);
    EXPECT_TRUE(ui.Root().Modified());
    SaveTree(ui.Root(), *storage);
    EXPECT_EQ(storage->ReadString(u"inner"_s, QString()), u"typed");
}

// The flags are list, edit, inner check box and deep edit. Turning "use" on enables the list and
// its panel contents, but "deep" stays off while "inner" is unchecked. After "use" goes off and on
// again, "deep" is back on, because "inner" is still checked.
TEST_P(ItemListTest, ASwitchedOffListSwitchesOffItsPanelsButNotWhatElseKeepsThemOff) {
    TestInterface ui(u"<checkbox name='use' caption='Use'>"_s +
                     List(u"<item caption='a'><edit name='e'/>"
                          u"<checkbox name='inner' caption='Inner'><edit name='deep'/></checkbox>"
                          u"</item>"_s) +
                     u"</checkbox>"_s);
    ui.LayOut(400, 400);
    LoadTree(ui.Root(), *NewStorage());
    const auto& panelNodes = Items(ui).Entries()[0].Panel->Children();
    auto& edit = dynamic_cast<TxiInputNode&>(*panelNodes[0]);
    auto& inner = dynamic_cast<TxiCheckBoxNode&>(*panelNodes[1]);
    auto& deep = dynamic_cast<TxiInputNode&>(*inner.Children()[0]);
    QCheckBox& use = *ui.Node<TxiCheckBoxNode>(u"use"_s).Control();
    const auto enabled = [&] {
        return std::vector<bool>{Control(ui).isEnabled(), edit.Edit()->isEnabled(),
                                 inner.Control()->isEnabled(), deep.Edit()->isEnabled()};
    };
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false}));
    use.click();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false}));
    inner.Control()->click();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
    use.click();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false}));
    use.click();
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
}

// Every test of the fixture runs once for each kind, named after the element.
INSTANTIATE_TEST_SUITE_P(Kinds, ItemListTest, ::testing::Values("radiogroup", "combolist"),
                         testsupport::caseName);

// ---- Radio group ------------------------------------------------------------------------------

class RadioGroupNodeTest : public ::testing::Test {
protected:
    ScopedScreen screen_{96, 96};
};

// Wanted width is the widest text plus two spacings, plus the check mark for an item. With a right
// edge of 400 the group takes the full 390 of room. With 60, "Longer item" needs more than 50 and
// the shortfall is reported across only. A long caption counts without the check mark.
TEST_F(RadioGroupNodeTest, IsSizedToItsItemsAndCaptionAtLeastAsWideAsTheRoom) {
    const struct {
        QString element;
        int right;        // the area's right edge; the group starts at x = 10
        QString widest;   // the text its width comes from, or empty for the room
        bool fromCaption; // the widest text is the caption
    } cases[] = {
        {u"<radiogroup name='r' caption='Choose'><item caption='One'/>"
         u"<item caption='Longer item'/></radiogroup>"_s,
         400, QString(), false},
        {u"<radiogroup name='r' caption='Choose'><item caption='One'/>"
         u"<item caption='Longer item'/></radiogroup>"_s,
         60, u"Longer item"_s, false},
        {u"<radiogroup name='r' caption='A much longer caption than any item'>"
         u"<item caption='a'/></radiogroup>"_s,
         60, u"A much longer caption than any item"_s, true},
    };
    for (const auto& example : cases) {
        TestInterface ui(example.element);
        auto& node = ui.Node<TxiRadioGroupNode>(u"r"_s);
        const int room = example.right - 10;
        const int wanted = example.widest.isEmpty()
                               ? room
                               : MeasureText(ui.Window(), example.widest, 0, false).width() +
                                     2 * HorzSpacing() +
                                     (example.fromCaption ? 0 : CheckMarkWidth());
        QPoint cursor(10, 20);
        try {
            node.Place(ui.Window(), TRect{10, 20, example.right, 500}, false, cursor);
            EXPECT_EQ(wanted, room);
            const int count = static_cast<int>(node.Items().Entries().size());
            const int itemHeight = MeasureText(ui.Window(), u"Longer item"_s, 0, false).height();
            // For two items at 96 dpi, the height is 2 line heights + 5 * 8: three spacings of
            // frame plus one per item.
            EXPECT_EQ(EdgesOf(*node.Control()),
                      (TRect{10, 20, 400, 20 + count * itemHeight + (count + 3) * VertSpacing()}));
            EXPECT_EQ(cursor, QPoint(10, node.Control()->y() + node.Control()->height()));
            EXPECT_EQ(node.Control()->title(), u"Choose");
        } catch (const ExiDoesntFit& error) {
            EXPECT_EQ(error.DeltaX(), wanted - room) << example.element.toStdString();
            EXPECT_EQ(error.DeltaY(), 0);
        }
    }
}

// With no items, the frame alone is 3 * 8 = 24 high. Two items with empty captions still take a
// line each. The group is placed at the cursor's y of 30, not at the area's top of 0.
TEST_F(RadioGroupNodeTest, WithoutItemsOrCaptionsItIsStillPlacedAsItsFrame) {
    const struct {
        QString items;
        int rows;
    } cases[] = {{QString(), 0}, {u"<item caption=''/><item caption=''/>"_s, 2}};
    for (const auto& example : cases) {
        TestInterface ui(u"<radiogroup name='r' caption='Empty'>"_s + example.items +
                         u"</radiogroup>"_s);
        auto& node = ui.Node<TxiRadioGroupNode>(u"r"_s);
        QPoint cursor(0, 30);
        node.Place(ui.Window(), TRect{0, 0, 300, 400}, false, cursor);
        const int lineHeight = QFontMetrics(ui.Window().font()).height();
        const int height = example.rows * lineHeight + (example.rows + 3) * VertSpacing();
        EXPECT_EQ(node.Control()->parentWidget(), &ui.Window());
        EXPECT_EQ(EdgesOf(*node.Control()), (TRect{0, 30, 300, 30 + height}));
        EXPECT_EQ(cursor, QPoint(0, 30 + height));
    }
}

// "r:caption" reads and writes the caption through the root storage. Writing changes only the
// control's title, while the node keeps the caption it was read with, and the next layout puts
// that back.
TEST_F(RadioGroupNodeTest, TheCaptionPropertyHoldsUntilTheNextLayout) {
    TestInterface ui(u"<radiogroup name='r' caption='Original'><item caption='a'/></radiogroup>"_s);
    ui.LayOut(400, 400);
    IxiStorage& storage = ui.Root();
    EXPECT_EQ(storage.ReadString(u"r:caption"_s, QString()), u"Original");
    storage.WriteString(u"r:caption"_s, u"Changed"_s);
    auto& node = ui.Node<TxiRadioGroupNode>(u"r"_s);
    EXPECT_EQ(node.Control()->title(), u"Changed");
    EXPECT_EQ(node.Caption(), u"Original");
    ui.LayOut(400, 400);
    EXPECT_EQ(node.Control()->title(), u"Original");
}

// ---- Combo list -------------------------------------------------------------------------------

class SelectEventTest : public ::testing::Test {
protected:
    // Records the sender named in the event's parameters and that sender's stored value as read
    // through the root at the moment the event fires.
    void SetUp() override {
        RegisterEventHandler(u"selectProbe"_s, [this](IxiRootNode* root, const IxiStoragePtr& p) {
            senders_.push_back(p->ReadString(u"sender"_s, QString()));
            values_.push_back(root->RootStorage()->ReadString(p->ReadString(u"sender"_s, {}), {}));
        });
    }
    void TearDown() override { UnregisterEventHandler(u"selectProbe"_s); }

    ScopedScreen screen_{96, 96};
    std::vector<QString> senders_;
    std::vector<QString> values_; // the sender's value when the event fired
};

// Loading selects the default index 1 without firing the event. The user's Down key moves to 2,
// fires the event once with the stored value "2", marks the root as modified and shows item "c"'s
// panel.
TEST_F(SelectEventTest, AComboListFiresOnSelectWhenTheUserPicksNotWhenItLoads) {
    TestInterface ui(
        u"<combolist name='l' onselect='selectProbe()' default='1'>"
        u"<item caption='a'/><item caption='b'/><item caption='c'><box name='c'/></item>"
        u"</combolist>"_s);
    ui.LayOut(400, 400);
    auto& node = ui.Node<TxiComboListNode>(u"l"_s);
    LoadTree(ui.Root(), *NewStorage());
    EXPECT_EQ(node.Combo()->currentIndex(), 1);
    EXPECT_TRUE(senders_.empty());

    ui.Root().SetModified(false);
    PressDown(*node.Combo());
    EXPECT_EQ(node.Combo()->currentIndex(), 2);
    EXPECT_EQ(senders_, std::vector<QString>{u"l"_s});
    EXPECT_EQ(values_, std::vector<QString>{u"2"_s});
    EXPECT_TRUE(ui.Root().Modified());
    EXPECT_FALSE(node.Items().Entries()[2].Panel->Panel()->isHidden());
}

// "c.item0" holds the history and "c" the current text. Loading fires nothing. Down picks the
// history entry, so the handler sees "earlier" as the value.
TEST_F(SelectEventTest, AComboEditFiresOnSelectWhenAHistoryEntryIsPicked) {
    TestInterface ui(u"<comboedit name='c' onselect='selectProbe()'/>"_s);
    ui.LayOut(400, 400);
    const auto storage = NewStorage();
    storage->WriteString(u"c.item0"_s, u"earlier"_s);
    storage->WriteString(u"c"_s, u"now"_s);
    LoadTree(ui.Root(), *storage);
    EXPECT_TRUE(senders_.empty());

    ui.Root().SetModified(false);
    PressDown(*ui.Node<TxiComboEditNode>(u"c"_s).Combo());
    EXPECT_EQ(senders_, std::vector<QString>{u"c"_s});
    EXPECT_EQ(values_, std::vector<QString>{u"earlier"_s});
    EXPECT_TRUE(ui.Root().Modified());
}

// ---- Combo edit -------------------------------------------------------------------------------

struct HistoryCase {
    const char* label;
    QString attributes;
    QStringList stored; // history entries under c.item0, c.item1, ...
    QStringList loaded; // the drop-down list after loading
    QString typed;      // the text when saving
    QStringList saved;  // the list, and the entries stored, after saving
};

void PrintTo(const HistoryCase& history, std::ostream* out) {
    *out << history.label;
}

class ComboEditHistoryTest : public ::testing::TestWithParam<HistoryCase> {
protected:
    ScopedScreen screen_{96, 96};
};

// The combo's entries in order, for comparing with the expected history.
QStringList ListOf(const QComboBox& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list.append(combo.itemText(i));
    return list;
}

// The stored lists have no entry under "c", so loading shows the default "start" whatever the
// history holds. Saving stores the typed text under "c" and the list under "c.item0", "c.item1",
// and so on.
TEST_P(ComboEditHistoryTest, KeepsNewTextsAtTheTopOfABoundedHistory) {
    const HistoryCase& history = GetParam();
    TestInterface ui(u"<comboedit name='c' default='start' "_s + history.attributes + u"/>"_s);
    ui.LayOut(400, 400);
    QComboBox& combo = *ui.Node<TxiComboEditNode>(u"c"_s).Combo();
    const auto storage = NewStorage();
    for (int i = 0; i < history.stored.size(); ++i)
        storage->WriteString(u"c.item"_s + QString::number(i), history.stored[i]);
    LoadTree(ui.Root(), *storage);
    EXPECT_EQ(combo.currentText(), u"start");
    EXPECT_EQ(ListOf(combo), history.loaded);

    combo.setEditText(history.typed);
    SaveTree(ui.Root(), *storage);
    // The comparison is with an optional, so even an empty typed text must be present under "c".
    EXPECT_EQ(StoredText(*storage, u"c"_s), history.typed);
    EXPECT_EQ(combo.currentText(), history.typed);
    EXPECT_EQ(ListOf(combo), history.saved);
    for (int i = 0; i < history.saved.size(); ++i)
        EXPECT_EQ(storage->ReadString(u"c.item"_s + QString::number(i), QString()),
                  history.saved[i]);
}

// "new" goes on top and "c" drops out at three. "B" matches "b" regardless of case, so nothing
// moves and "b" keeps its letters. An empty text and maxhistory 0 add nothing. Loading stops at
// the first empty entry, and at maxhistory entries. A text already at the top stays there.
INSTANTIATE_TEST_SUITE_P(
    Histories, ComboEditHistoryTest,
    ::testing::Values(
        HistoryCase{"new text pushes the oldest out",
                    u"maxhistory='3'"_s,
                    {u"a"_s, u"b"_s, u"c"_s},
                    {u"a"_s, u"b"_s, u"c"_s},
                    u"new"_s,
                    {u"new"_s, u"a"_s, u"b"_s}},
        HistoryCase{"a known text in other letters keeps its place",
                    u"maxhistory='3'"_s,
                    {u"Alpha"_s, u"b"_s, u"c"_s},
                    {u"Alpha"_s, u"b"_s, u"c"_s},
                    u"b"_s.toUpper(),
                    {u"Alpha"_s, u"b"_s, u"c"_s}},
        HistoryCase{"an empty text leaves the history",
                    QString(),
                    {u"a"_s, u"b"_s},
                    {u"a"_s, u"b"_s},
                    QString(),
                    {u"a"_s, u"b"_s}},
        HistoryCase{"no history at all", u"maxhistory='0'"_s, {u"a"_s, u"b"_s}, {}, u"x"_s, {}},
        HistoryCase{"the list ends at the first empty entry",
                    QString(),
                    {u"a"_s, QString(), u"c"_s},
                    {u"a"_s},
                    u"d"_s,
                    {u"d"_s, u"a"_s}},
        HistoryCase{"at most maxhistory entries are loaded",
                    u"maxhistory='2'"_s,
                    {u"a"_s, u"b"_s, u"c"_s},
                    {u"a"_s, u"b"_s},
                    u"a"_s,
                    {u"a"_s, u"b"_s}}),
    testsupport::caseName);

// The combo must be editable, and setting its line edit's text marks the root as modified. After
// Enter the list still has no entries, so Enter alone adds no history.
TEST(ComboEditTest, TypingIsAChangeAndEnterAddsNothingToTheHistory) {
    ScopedScreen screen(96, 96);
    TestInterface ui(u"<comboedit name='c'/>"_s);
    ui.LayOut(400, 400);
    QComboBox& combo = *ui.Node<TxiComboEditNode>(u"c"_s).Combo();
    EXPECT_TRUE(combo.isEditable());
    LoadTree(ui.Root(), *NewStorage());
    ui.Root().SetModified(false);
    combo.lineEdit()->setText(u"typed"_s);
    EXPECT_TRUE(ui.Root().Modified());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(combo.lineEdit(), &enter);
    EXPECT_EQ(combo.count(), 0);
}

// Without the attribute, the limit is 10. Text that is no number fails while reading the XML. A
// combo edit without a name, or an `onselect` of "a,b", fails while parsing the interface.
TEST(ComboEditTest, ReadsMaxHistoryAsACountAndRefusesOtherText) {
    ScopedScreen screen(144, 144);
    TestInterface ui(u"<comboedit name='c' maxhistory='4'/><comboedit name='d'/>"_s);
    EXPECT_EQ(ui.Node<TxiComboEditNode>(u"c"_s).MaxHistory(), 4);
    EXPECT_EQ(ui.Node<TxiComboEditNode>(u"d"_s).MaxHistory(), 10);
    EXPECT_THROW(TestInterface(u"<comboedit name='c' maxhistory='many'/>"_s), platform::EXmlError);
    EXPECT_THROW(TestInterface(u"<comboedit maxhistory='1'/>"_s), ExiParseError);
    EXPECT_THROW(TestInterface(u"<combolist name='l' onselect='a,b'/>"_s), ExiParseError);
}

} // namespace

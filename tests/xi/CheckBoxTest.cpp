// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "support/TestNames.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// The value a memory storage holds under key, when it holds a Boolean.
std::optional<bool> StoredBool(const TxiMemoryStorage& storage, const QString& key) {
    // Tests the checkbox element: how it places itself and the children it holds, how it loads a
    // default or stored value and saves its state, and how its check state enables or disables
    // those children. Nested boxes are covered too. Each case reads a small description into a
    // TestInterface, places or loads the tree, and inspects the QCheckBox, the node flags or the
    // TestBoxNode children, which record each Place call. Every fixture test holds a ScopedScreen
    // built with 96, 96 for its whole run.
    const auto& items = storage.Items();
    // Takes the first item whose Key equals key.
    const auto item = std::ranges::find(items, key, &TxiMemStorageItem::Key);
    // A missing key and a value of another type both give nullopt, so a value written as a string
    // is told apart from a saved Boolean.
    if (item == items.end() || !std::holds_alternative<bool>(item->Value))
        return std::nullopt;
    return std::get<bool>(item->Value);
}

class CheckBoxTest : public ::testing::Test {
protected:
    // Looks a node up by name in the interface as a checkbox node.
    static TxiCheckBoxNode& Box(TestInterface& ui, const QString& name) {
        return ui.Node<TxiCheckBoxNode>(name);
    }
    // Reads the node's own Enabled flag, not its widget's, so a test can check the node even when
    // it placed no widget.
    static bool IsEnabled(TestInterface& ui, const QString& name) {
        return ui.Root().FindNode(name)->Enabled();
    }
    static void Load(TestInterface& ui, TxiMemoryStorage& storage) { LoadTree(ui.Root(), storage); }

    ScopedScreen screen_{96, 96};
};

// ---- Placing --------------------------------------------------------------------------------

TEST_F(CheckBoxTest, WithoutChildrenIsOneRowAsWideAsItsTextAndCheckMark) {
    // The &amp; in the XML becomes a single '&', which stays in the box text and is measured as
    // written.
    TestInterface ui(u"<checkbox name=\"c\" caption=\"&amp;Load the last file\"/>"_s);
    auto& node = Box(ui, u"c"_s);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 400, 300}, false, cursor);
    const QCheckBox& box = *node.Control();
    const int textWidth = MeasureText(ui.Window(), u"&Load the last file"_s, 0, false).width();
    // Example: at cursor (10, 20) the box spans x from 10 to 10 + textWidth + CheckMarkWidth() and
    // is as tall as its size hint. The cursor keeps x 10 and moves down by exactly that height.
    EXPECT_EQ(EdgesOf(box),
              (TRect{10, 20, 10 + textWidth + CheckMarkWidth(), 20 + box.sizeHint().height()}));
    EXPECT_EQ(box.text(), u"&Load the last file"_s);
    EXPECT_EQ(box.parentWidget(), &ui.Window());
    EXPECT_EQ(cursor, QPoint(10, 20 + box.height()));
}

// Place is called with stretchLast true, yet each child receives false. The children get the same
// area, and their x is indented by the check mark.
TEST_F(CheckBoxTest, HangsItsChildrenBelowItIndentedByTheCheckMark) {
    TestInterface ui(u"<checkbox name=\"c\" caption=\"Use\">"
                     u"<box name=\"a\" height=\"20\"/><box name=\"b\" height=\"30\"/>"
                     u"</checkbox>"_s);
    auto& node = Box(ui, u"c"_s);
    const TRect area{10, 20, 400, 300};
    QPoint cursor(10, 20);
    node.Place(ui.Window(), area, true, cursor);
    // Children start 4 pixels below the box.
    const int childrenTop = 20 + node.Control()->height() + 4;
    const int indented = 10 + CheckMarkWidth();
    const auto& a = ui.Node<TestBoxNode>(u"a"_s);
    const auto& b = ui.Node<TestBoxNode>(u"b"_s);
    ASSERT_EQ(a.placeCalls.size(), 1u);
    ASSERT_EQ(b.placeCalls.size(), 1u);
    EXPECT_EQ(a.placeCalls[0].cursor, QPoint(indented, childrenTop));
    // b starts below a by a's 20-pixel height plus VertSpacing().
    EXPECT_EQ(b.placeCalls[0].cursor, QPoint(indented, childrenTop + 20 + VertSpacing()));
    for (const TestBoxNode* child : {&a, &b}) {
        EXPECT_EQ(child->placeCalls[0].area, area);
        EXPECT_FALSE(child->placeCalls[0].stretchLast);
        EXPECT_EQ(child->control()->parentWidget(), &ui.Window());
    }
    // After the last child, the cursor returns to x 10 and sits below b's 30 pixels, with no
    // spacing added after it.
    EXPECT_EQ(cursor, QPoint(10, childrenTop + 20 + VertSpacing() + 30));
}

// Example: an area 3 pixels narrower than text plus check mark throws ExiDoesntFit with DeltaX 3.
// With 200 pixels, the box fits, but the 200-pixel child starts CheckMarkWidth() to the right, so
// it overruns by exactly that.
TEST_F(CheckBoxTest, ReportsTheShortfallOfTheBoxAndOfItsChildren) {
    TestInterface ui(u"<checkbox name=\"c\" caption=\"Use\">"
                     u"<box name=\"a\" width=\"200\" height=\"20\"/></checkbox>"_s);
    auto& node = Box(ui, u"c"_s);
    const int boxWidth = MeasureText(ui.Window(), u"Use"_s, 0, false).width() + CheckMarkWidth();
    QPoint cursor(0, 0);
    try {
        node.Place(ui.Window(), {0, 0, boxWidth - 3, 500}, false, cursor);
        FAIL() << "the box fitted";
    } catch (const ExiDoesntFit& shortfall) {
        EXPECT_EQ(shortfall.DeltaX(), 3);
    }
    // Each Place moves the cursor, so it is reset before the second attempt.
    cursor = QPoint(0, 0);
    try {
        node.Place(ui.Window(), {0, 0, 200, 500}, false, cursor);
        FAIL() << "the child fitted";
    } catch (const ExiDoesntFit& shortfall) {
        EXPECT_EQ(shortfall.DeltaX(), CheckMarkWidth());
    }
}

class CheckMarkRoomTest : public ::testing::TestWithParam<QString> {};

// The caption is XML-escaped for the description. The style's contents rect of the placed box must
// then be at least as wide as the raw caption measured the same way layout measures it.
TEST_P(CheckMarkRoomTest, ABoxSizedByItsTextAndCheckMarkNeverClipsItsText) {
    QString attribute = GetParam();
    attribute.replace(u'&', u"&amp;"_s);
    TestInterface ui(u"<checkbox name=\"c\" caption=\""_s + attribute + u"\"/>"_s);
    auto& node = ui.Node<TxiCheckBoxNode>(u"c"_s);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 1000, 300}, false, cursor);
    const QCheckBox& box = *node.Control();
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    const QRect textRoom = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    EXPECT_GE(textRoom.width(), MeasureText(ui.Window(), GetParam(), 0, false).width());
}

// Captions: a single letter, a mnemonic, wide glyphs, non-Latin text and narrow glyphs.
INSTANTIATE_TEST_SUITE_P(Captions, CheckMarkRoomTest,
                         ::testing::Values(u"A"_s, u"&Load the last file at start-up"_s,
                                           u"WWWWWWWWWW"_s, u"Загружать последний файл"_s,
                                           u"iiii"_s),
                         testsupport::caseName);

// ---- Default and stored value ------------------------------------------------------------------

struct DefaultCase {
    const char* defaultAttribute; // nullptr: no attribute
    bool checked;
};

// Names each case by its attribute text, or "(absent)".
void PrintTo(const DefaultCase& c, std::ostream* out) {
    *out << (c.defaultAttribute ? c.defaultAttribute : "(absent)");
}

class CheckBoxDefaultTest : public ::testing::TestWithParam<DefaultCase> {};

// With nothing stored, the box shows the converted default. A missing attribute leaves the QString
// null, so no default attribute is written.
TEST_P(CheckBoxDefaultTest, LoadsTheConvertedDefaultFromAnEmptyStore) {
    const char* value = GetParam().defaultAttribute;
    const QString attribute =
        value ? u" default=\""_s + QString::fromUtf8(value) + u"\""_s : QString();
    TestInterface ui(u"<checkbox name=\"c\""_s + attribute + u"/>"_s);
    TxiMemoryStorage empty;
    LoadTree(ui.Root(), empty);
    EXPECT_EQ(ui.Node<TxiCheckBoxNode>(u"c"_s).Control()->isChecked(), GetParam().checked);
}

// As the cases show, "true" in any case checks the box and "False" unchecks it. Any number other
// than zero, "-3" and "0.5" included, checks it. "yes", "on", an empty text, "nan" and no
// attribute all leave it unchecked.
INSTANTIATE_TEST_SUITE_P(Texts, CheckBoxDefaultTest,
                         ::testing::Values(DefaultCase{"true", true}, DefaultCase{"TRUE", true},
                                           DefaultCase{"False", false}, DefaultCase{"1", true},
                                           DefaultCase{"-3", true}, DefaultCase{"0", false},
                                           DefaultCase{"0.5", true}, DefaultCase{"yes", false},
                                           DefaultCase{"on", false}, DefaultCase{"", false},
                                           DefaultCase{"nan", false}, DefaultCase{nullptr, false}),
                         testsupport::caseName);

// The stored string "False" beats the default "true". After a click, the save holds a Boolean true
// rather than a string, which StoredBool would report as nullopt.
TEST_F(CheckBoxTest, ShowsTheStoredValueOverTheDefaultAndSavesTheBoxState) {
    TestInterface ui(u"<checkbox name=\"c\" default=\"true\"/>"_s);
    TxiMemoryStorage store;
    store.WriteString(u"c"_s, u"False"_s);
    Load(ui, store);
    auto& box = *Box(ui, u"c"_s).Control();
    EXPECT_FALSE(box.isChecked());
    box.click();
    TxiMemoryStorage saved;
    SaveTree(ui.Root(), saved);
    EXPECT_EQ(StoredBool(saved, u"c"_s), std::optional(true));
}

// A click marks both the node and the root modified, with no load or place first.
TEST_F(CheckBoxTest, AClickMarksTheInterfaceModified) {
    TestInterface ui(u"<checkbox name=\"c\"/>"_s);
    Box(ui, u"c"_s).Control()->click();
    EXPECT_TRUE(ui.Root().Modified());
    EXPECT_TRUE(Box(ui, u"c"_s).Modified());
}

// Writing the caption property changes only the widget text, while Caption() keeps "Old". The next
// Place sets the widget text from Caption() again, so "New" is lost.
TEST_F(CheckBoxTest, TheCaptionPropertyIsTheBoxTextUntilTheNextPlace) {
    TestInterface ui(u"<checkbox name=\"c\" caption=\"Old\"/>"_s);
    auto& node = Box(ui, u"c"_s);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 400, 300}, false, cursor);
    EXPECT_EQ(ui.Root().ReadString(u"c:caption"_s, {}), u"Old"_s);
    ui.Root().WriteString(u"c:caption"_s, u"New"_s);
    EXPECT_EQ(node.Control()->text(), u"New"_s);
    EXPECT_EQ(node.Caption(), u"Old"_s);
    cursor = QPoint(0, 0);
    node.Place(ui.Window(), {0, 0, 400, 300}, false, cursor);
    EXPECT_EQ(node.Control()->text(), u"Old"_s);
}

// ---- Switching the children -------------------------------------------------------------------

TEST_F(CheckBoxTest, SwitchesItsChildrenWithItsCheckState) {
    // default="1" loads the box checked, so the first click unchecks it. That turns off both child
    // nodes and their widgets, but not the box itself or the node after it.
    TestInterface ui(u"<checkbox name=\"c\" default=\"1\"><box name=\"a\"/><box name=\"b\"/>"
                     u"</checkbox><box name=\"after\"/>"_s);
    TxiMemoryStorage empty;
    Load(ui, empty);
    QCheckBox& box = *Box(ui, u"c"_s).Control();
    box.click();
    EXPECT_FALSE(IsEnabled(ui, u"a"_s));
    EXPECT_FALSE(IsEnabled(ui, u"b"_s));
    EXPECT_FALSE(ui.Node<TestBoxNode>(u"b"_s).control()->isEnabled());
    EXPECT_TRUE(IsEnabled(ui, u"after"_s));
    EXPECT_TRUE(box.isEnabled());
    box.click();
    EXPECT_TRUE(IsEnabled(ui, u"a"_s));
    EXPECT_TRUE(IsEnabled(ui, u"b"_s));
}

// Loading an unchecked value disables the children during the load, without any click.
TEST_F(CheckBoxTest, LoadingAnUncheckedValueSwitchesTheChildrenOffAtOnce) {
    TestInterface ui(u"<checkbox name=\"c\" default=\"1\"><box name=\"a\"/></checkbox>"_s);
    TxiMemoryStorage store;
    store.WriteString(u"c"_s, u"False"_s);
    Load(ui, store);
    EXPECT_FALSE(IsEnabled(ui, u"a"_s));
}

// outer
//   groupbox
//     inner
//       leaf
//     sibling
//   afterGroup
// outside
const QString nestedBoxes = u"<checkbox name=\"outer\"><groupbox>"
                            u"<checkbox name=\"inner\"><box name=\"leaf\"/></checkbox>"
                            u"<box name=\"sibling\"/></groupbox><box name=\"afterGroup\"/>"
                            u"</checkbox><box name=\"outside\"/>"_s;

// Only outer is stored, so inner loads unchecked and keeps leaf off. Unchecking outer disables
// everything it holds, the group box's contents included, but not outside. Checking outer again
// re-enables those, yet leaf stays off because inner is still unchecked. Only checking inner turns
// leaf on.
TEST_F(CheckBoxTest, AnUncheckedInnerBoxKeepsItsChildrenOffWhateverTheOuterBoxDoes) {
    TestInterface ui(nestedBoxes);
    TxiMemoryStorage store;
    store.WriteBool(u"outer"_s, true);
    Load(ui, store);
    const auto expectEnabled = [&](std::vector<bool> states) {
        const std::vector<QString> names{u"inner"_s, u"leaf"_s, u"sibling"_s, u"afterGroup"_s,
                                         u"outside"_s};
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(IsEnabled(ui, names[i]), states[i]) << names[i].toStdString();
    };
    expectEnabled({true, false, true, true, true});
    QCheckBox& outer = *Box(ui, u"outer"_s).Control();
    outer.click();
    expectEnabled({false, false, false, false, true});
    outer.click();
    expectEnabled({true, false, true, true, true});
    Box(ui, u"inner"_s).Control()->click();
    expectEnabled({true, true, true, true, true});
}

// Inner loads checked but outer has no stored value and loads unchecked, so both inner and leaf
// start off. Checking outer enables inner and, since inner is checked, leaf too.
TEST_F(CheckBoxTest, ACheckedInnerBoxLoadedUnderAnUncheckedOuterBoxKeepsItsChildrenOff) {
    TestInterface ui(nestedBoxes);
    TxiMemoryStorage store;
    store.WriteBool(u"inner"_s, true);
    Load(ui, store);
    EXPECT_FALSE(IsEnabled(ui, u"inner"_s));
    EXPECT_FALSE(IsEnabled(ui, u"leaf"_s));
    Box(ui, u"outer"_s).Control()->click();
    EXPECT_TRUE(IsEnabled(ui, u"inner"_s));
    EXPECT_TRUE(IsEnabled(ui, u"leaf"_s));
}

// With an empty store, outer is unchecked and inner disabled. EnableNode on inner turns on its
// node flag and widget but does not spread to leaf, which stays off.
TEST_F(CheckBoxTest, EnablingTheBoxAloneLeavesItsChildrenAsTheyAre) {
    TestInterface ui(nestedBoxes);
    TxiMemoryStorage empty;
    Load(ui, empty);
    ASSERT_FALSE(IsEnabled(ui, u"inner"_s));
    EXPECT_FALSE(ui.Root().EnableNode(u"inner"_s));
    EXPECT_TRUE(IsEnabled(ui, u"inner"_s));
    EXPECT_TRUE(Box(ui, u"inner"_s).Control()->isEnabled());
    EXPECT_FALSE(IsEnabled(ui, u"leaf"_s));
}

} // namespace

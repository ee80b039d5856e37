// SPDX-License-Identifier: GPL-3.0-or-later
// The sample description that uses every element kind, laid out in the options dialog as
// its authors see it: every kind is there, nothing overlaps or leaves its parent, the
// left-labeled rows of one frame share one control column, and every value survives a
// save and a load.

#include "support/TestFiles.h"
#include "xi/XIComponents.h"
#include "xi/XIControls.h"
#include "xi/XIListControls.h"
#include "xi/XIParser.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"

#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Loads the sample description that uses every element kind into a TfrmOptions form and checks the
// layout and values it produces. The fixture sets the form's xiPanel to read that file, loads it
// over a memory storage, then walks the built node tree once. That walk gathers every visible
// widget the nodes placed and every node whose label sits on the left. Each test then reads those
// two lists or the storage. CollectPlaced and CollectItemPanels call each other, so panels hung
// under radio-group and combo-list items are walked like children.
const QString samplePath = QStringLiteral(LORVANE_SAMPLES_DIR "/all-kinds.xml");

// The widgets a node placed in its parent window, and the nodes it holds.
void CollectPlaced(const TxiBaseControlNode& node, std::vector<const QWidget*>& widgets,
                   std::vector<const TxiLabeledControlNode*>& leftLabeled);

// Walks the panel of each item entry that has one; an entry with a null panel adds nothing.
void CollectItemPanels(const TxiItemsCollection& items, std::vector<const QWidget*>& widgets,
                       std::vector<const TxiLabeledControlNode*>& leftLabeled) {
    for (const TxiItemEntry& entry : items.Entries()) {
        if (entry.Panel)
            CollectPlaced(*entry.Panel, widgets, leftLabeled);
    }
}

// Adds what this node placed, then the widgets of any item panels, then recurses into each child,
// so the lists come out in depth-first tree order. The cast chain takes only the first kind that
// matches, so a node type derived from two listed kinds is handled as the earlier one.
void CollectPlaced(const TxiBaseControlNode& node, std::vector<const QWidget*>& widgets,
                   std::vector<const TxiLabeledControlNode*>& leftLabeled) {
    // Null pointers and hidden widgets are skipped, so a control that layout left hidden is not
    // checked for overlap.
    const auto add = [&widgets](const QWidget* widget) {
        if (widget && !widget->isHidden())
            widgets.push_back(widget);
    };
    if (const auto* labeled = dynamic_cast<const TxiLabeledControlNode*>(&node)) {
        add(labeled->Control());
        add(labeled->Label());
        add(labeled->RightLabel());
        // Only left-labeled nodes are kept, because only they are expected to line up in one
        // control column.
        if (labeled->LabelPos() == TxiLabelPos::lpLeft)
            leftLabeled.push_back(labeled);
    } else if (const auto* box = dynamic_cast<const TxiCheckBoxNode*>(&node)) {
        add(box->Control());
    } else if (const auto* frame = dynamic_cast<const TxiGroupBoxNode*>(&node)) {
        add(frame->Control());
    } else if (const auto* group = dynamic_cast<const TxiControlGroupNode*>(&node)) {
        add(group->Panel());
    } else if (const auto* text = dynamic_cast<const TxiStaticTextNode*>(&node)) {
        add(text->Control());
    } else if (const auto* gap = dynamic_cast<const TxiGapNode*>(&node)) {
        add(gap->Bevel());
    } else if (const auto* button = dynamic_cast<const TxiButtonNode*>(&node)) {
        add(button->Control());
    } else if (const auto* radioGroup = dynamic_cast<const TxiRadioGroupNode*>(&node)) {
        add(radioGroup->Control());
    }
    // Item panels are walked apart from the chain above, so a radio group's or combo list's items
    // are reached whichever branch matched.
    if (const auto* radioGroup = dynamic_cast<const TxiRadioGroupNode*>(&node))
        CollectItemPanels(radioGroup->Items(), widgets, leftLabeled);
    if (const auto* comboList = dynamic_cast<const TxiComboListNode*>(&node))
        CollectItemPanels(comboList->Items(), widgets, leftLabeled);
    for (const auto& child : node.Children())
        CollectPlaced(*child, widgets, leftLabeled);
}

class AllKindsSampleTest : public ::testing::Test {
protected:
    // The source type and path are set before LoadInterface builds the tree, and CollectPlaced
    // runs last because the root exists only after loading.
    void SetUp() override {
        form_.xiPanel->SetXISourceType(TxiSourceType::stFile);
        form_.xiPanel->SetXISource(samplePath);
        form_.xiPanel->LoadInterface(&storage_);
        CollectPlaced(*form_.xiPanel->Root(), widgets_, leftLabeled_);
    }

    // Declared before form_, so the storage is built before the form and destroyed after it.
    TxiMemoryStorage storage_;
    TfrmOptions form_;
    // Filled once in SetUp and only read by the tests.
    std::vector<const QWidget*> widgets_;
    std::vector<const TxiLabeledControlNode*> leftLabeled_;
};

// Each kind must both be registered and appear in the sample as an opening tag. The check is a
// plain text search: '<' plus the kind, followed by a space or '>'.
TEST_F(AllKindsSampleTest, UsesEveryRegisteredKind) {
    const QString xml = QString::fromUtf8(testsupport::fileBytes(samplePath));
    for (const QString& kind :
         {u"edit"_s,          u"maskedit"_s,     u"comboedit"_s,     u"combolist"_s,
          u"memo"_s,          u"groupbox"_s,     u"group"_s,         u"columns"_s,
          u"checkbox"_s,      u"radiogroup"_s,   u"gap"_s,           u"text"_s,
          u"button"_s,        u"drivecombo"_s,   u"colorcombo"_s,    u"fontcombo"_s,
          u"datetimecombo"_s, u"filenameedit"_s, u"directoryedit"_s, u"spinedit"_s,
          u"ipedit"_s,        u"hotkeyedit"_s}) {
        EXPECT_NE(FindElementClass(kind), nullptr) << kind.toStdString();
        EXPECT_TRUE(xml.contains(u'<' + kind + u' ') || xml.contains(u'<' + kind + u'>'))
            << kind.toStdString();
    }
}

// Geometry is relative to the parent, so widgets are grouped by parent widget before comparing.
// Each widget is checked against its parent's rect and then against every later sibling, so each
// pair is compared once. QRect::intersects is false for rects that only touch, so abutting widgets
// pass.
TEST_F(AllKindsSampleTest, NothingOverlapsOrLeavesItsParent) {
    std::map<const QWidget*, std::vector<const QWidget*>> byParent;
    for (const QWidget* widget : widgets_)
        byParent[widget->parentWidget()].push_back(widget);
    for (const auto& [parent, siblings] : byParent) {
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            const QRect geometry = siblings[i]->geometry();
            EXPECT_TRUE(parent->rect().contains(geometry))
                << siblings[i]->metaObject()->className() << " leaves its "
                << parent->metaObject()->className();
            for (std::size_t j = i + 1; j < siblings.size(); ++j)
                EXPECT_FALSE(geometry.intersects(siblings[j]->geometry()))
                    << siblings[i]->metaObject()->className() << " overlaps "
                    << siblings[j]->metaObject()->className();
        }
    }
}

// Controls are grouped by the widget they sit in, and each group's x positions are collected in a
// set. One distinct x per group means all rows share one column.
TEST_F(AllKindsSampleTest, LeftLabeledRowsOfOneFrameShareTheirControlColumn) {
    std::map<const QWidget*, std::set<int>> controlLefts;
    for (const TxiLabeledControlNode* node : leftLabeled_)
        controlLefts[node->Control()->parentWidget()].insert(node->Control()->x());
    // Keeps the test from passing vacuously when the sample has no left-labeled rows.
    ASSERT_FALSE(controlLefts.empty());
    for (const auto& [parent, lefts] : controlLefts)
        EXPECT_EQ(lefts.size(), 1u) << parent->metaObject()->className();
}

// Saves the loaded form, then builds a second form over the same storage, so it loads the values
// just saved, and saves again. The items are copied into saved first because the second save
// writes into that same storage.
TEST_F(AllKindsSampleTest, EveryValueSurvivesASaveAndALoad) {
    form_.xiPanel->SaveSettings(storage_);
    const std::vector<TxiMemStorageItem> saved = storage_.Items();

    TfrmOptions again;
    again.xiPanel->SetXISourceType(TxiSourceType::stFile);
    again.xiPanel->SetXISource(samplePath);
    again.xiPanel->LoadInterface(&storage_);
    again.xiPanel->SaveSettings(storage_);

    ASSERT_FALSE(saved.empty());
    // Same count, then same key and value at each index, so the order of items must also match.
    ASSERT_EQ(storage_.Items().size(), saved.size());
    for (std::size_t index = 0; index < saved.size(); ++index) {
        EXPECT_EQ(storage_.Items()[index].Key, saved[index].Key);
        // The key is streamed so a failure names the item whose value changed.
        EXPECT_TRUE(storage_.Items()[index].Value == saved[index].Value)
            << saved[index].Key.toStdString();
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/RadioGroup.h"

#include <QRadioButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The first item carries an & mnemonic marker; tests take a prefix of these items through mid(0,
// n).
const QStringList threeItems{u"&One"_s, u"Two"_s, u"Three"_s};

// Out-of-range indexes clamp: any negative one selects nothing (-1), one past the end or more
// selects the last item, and with no items the index is always -1.
TEST(RadioGroupTest, ClampsTheItemIndexToTheItems) {
    const struct {
        int items;
        int index;
        int selected;
    } cases[] = {
        {3, -5, -1}, {3, -1, -1}, {3, 0, 0},  {3, 2, 2},
        {3, 3, 2},   {3, 7, 2},   {0, 0, -1}, {0, 4, -1},
    };
    for (const auto& example : cases) {
        platform::RadioGroup group;
        group.setItems(threeItems.mid(0, example.items));
        // First selects some other item, so that the case's setItemIndex has a selection to
        // change: with 3 items, 1 % 3 picks 1, and with none, 1 % 1 asks for 0.
        group.setItemIndex(1 % std::max(example.items, 1));
        group.setItemIndex(example.index);
        EXPECT_EQ(group.itemIndex(), example.selected)
            << example.items << " items, index " << example.index;
        // The buttons must agree with itemIndex: only the selected one is checked, and none at -1.
        for (int i = 0; i < example.items; ++i)
            EXPECT_EQ(group.button(i)->isChecked(), i == example.selected);
    }
}

// itemClicked comes only from a user click that changes the item, not from setItemIndex and not
// from clicking the button that is already checked.
TEST(RadioGroupTest, ReportsOnlyTheUsersChoiceOfAnotherItem) {
    platform::RadioGroup group;
    group.setItems(threeItems);
    int clicks = 0;
    QObject::connect(&group, &platform::RadioGroup::itemClicked, [&clicks] { ++clicks; });
    group.setItemIndex(0);
    group.setItemIndex(-1);
    EXPECT_EQ(clicks, 0);
    group.button(1)->click();
    EXPECT_EQ(group.itemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    group.button(1)->click();
    EXPECT_EQ(clicks, 1);
    group.button(2)->click();
    EXPECT_EQ(group.itemIndex(), 2);
    EXPECT_EQ(clicks, 2);
}

// New items keep the index if it still fits, clamp it to the new last item if not (2 with two
// items gives 1), keep -1, and give -1 for an empty list.
TEST(RadioGroupTest, NewItemsKeepTheSelectionWithinTheList) {
    const struct {
        int before;
        QStringList items;
        int after;
    } cases[] = {
        {1, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, 1},
        {2, {u"a"_s, u"b"_s}, 1},
        {-1, {u"a"_s, u"b"_s}, -1},
        {2, {}, -1},
    };
    for (const auto& example : cases) {
        platform::RadioGroup group;
        group.setItems(threeItems);
        group.setItemIndex(example.before);
        group.setItems(example.items);
        EXPECT_EQ(group.items(), example.items);
        EXPECT_EQ(group.itemIndex(), example.after) << example.before;
        for (int i = 0; i < example.items.size(); ++i)
            EXPECT_EQ(group.button(i)->text(), example.items[i]);
    }
}

TEST(RadioGroupTest, StacksTheButtonsInOneColumnBelowTheCaption) {
    platform::RadioGroup group;
    group.setTitle(u"Choose"_s);
    group.setItems(threeItems);
    group.resize(200, 150);
    // A hidden widget hears of its size only when it is shown.
    group.show();
    // contentsRect is the area inside the frame, and every button must lie within it.
    const QRect inner = group.contentsRect();
    int previousBottom = inner.top();
    for (int i = 0; i < 3; ++i) {
        const QRect bounds = group.button(i)->geometry();
        EXPECT_TRUE(inner.contains(bounds)) << i;
        EXPECT_EQ(bounds.left(), group.button(0)->x());
        EXPECT_GE(bounds.top(), previousBottom) << i;
        // QRect::bottom is one less than top plus height, so the next button may start one row
        // below it.
        previousBottom = bounds.bottom() + 1;
    }
    // The rows share the room evenly, so resizing the frame spreads them out.
    const int spacing = group.button(1)->y() - group.button(0)->y();
    group.resize(200, 300);
    EXPECT_GT(group.button(1)->y() - group.button(0)->y(), spacing);
}

} // namespace

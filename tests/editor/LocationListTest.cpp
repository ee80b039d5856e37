// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvLocationList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LocationListModel, FindsTheLocationOfALineAmongItsHeaders) {
    editor::LocationListModel model;
    model.setLocations({{u"a"_s, 2}, {u"b"_s, 5}, {u"b"_s, 6}, {u"c"_s, 40}});
    const std::pair<int, int> rowOfLine[] = {{0, -1}, {1, -1}, {2, 0},  {4, 0},   {5, 1},
                                             {6, 2},  {39, 2}, {40, 3}, {9999, 3}};
    for (const auto& [line, row] : rowOfLine)
        EXPECT_EQ(model.rowAtLine(line), row) << "line " << line;
    EXPECT_EQ(editor::LocationListModel().rowAtLine(0), -1);
}

// The list is narrow: a long name shows whole in its tooltip.
TEST(LocationListModel, TheTooltipIsTheWholeName) {
    editor::LocationListModel model;
    const QString longName = u"Длинная дорога через лес к старой мельнице"_s;
    model.setLocations({{longName, 0}});
    // The tooltip is read through the model index's ToolTipRole, and the name must come back
    // without being shortened.
    EXPECT_EQ(model.index(0).data(Qt::ToolTipRole).toString(), longName);
}

} // namespace

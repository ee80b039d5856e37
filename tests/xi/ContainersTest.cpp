// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "platform/base/XmlDocument.h"
#include "support/TestNames.h"
#include "xi/XIConstruct.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QFont>
#include <QLabel>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// Checks how the container kinds lay out, enable, caption and store values: group box, group,
// columns, gap and static text. Each test parses a small description into a TestInterface and
// calls Place on one node with a known area and cursor. It then compares widget edges, the
// advanced cursor, and the Place calls that TestBoxNode children record. The fixture holds a 96 by
// 96 ScopedScreen for each test, so the expected sizes are at that resolution. Shortfalls are
// checked through the deltas of a thrown ExiDoesntFit, and a final test lays out every kind
// together and walks the widget tree for overlaps.
class ContainersTest : public ::testing::Test {
protected:
    // Goes through TestInterface::Node, whose dynamic_cast to a reference throws std::bad_cast
    // when the named node is not a TestBoxNode.
    static TestBoxNode& BoxNode(TestInterface& ui, const QString& name) {
        return ui.Node<TestBoxNode>(name);
    }

    // Lives as long as the test, so every spacing and measurement runs at 96 dots per inch, where
    // HorzSpacing is 8 as asserted in the columns tests.
    ScopedScreen screen_{96, 96};
};

// ---- Group box ----------------------------------------------------------------------------------

TEST_F(ContainersTest, AnEmptyGroupBoxIsTheCaptionBandAndTheMarginHigh) {
    // With no children the frame is the caption band of three vertical spacings plus a one-spacing
    // bottom margin, so it is 4 * VertSpacing high and spans the area's width, 10 to 300.
    TestInterface ui(u"<groupbox caption=\"Paths\"/>"_s);
    auto& node = ui.Child<TxiGroupBoxNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 300, 400}, false, cursor);
    EXPECT_EQ(EdgesOf(*node.Control()), (TRect{10, 20, 300, 20 + 4 * VertSpacing()}));
    EXPECT_EQ(node.Control()->title(), u"Paths"_s);
    EXPECT_EQ(cursor, QPoint(10, 20 + 4 * VertSpacing()));
}

TEST_F(ContainersTest, AGroupBoxHoldsItsChildrenBelowTheCaptionBandAndShrinksToThem) {
    TestInterface ui(u"<groupbox><box name=\"a\" height=\"20\"/><box name=\"b\" height=\"30\"/>"
                     u"</groupbox>"_s);
    auto& node = ui.Child<TxiGroupBoxNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 300, 400}, false, cursor);
    const QGroupBox& frame = *node.Control();
    const auto& a = BoxNode(ui, u"a"_s);
    EXPECT_EQ(a.control()->parentWidget(), &frame);
    // The child area is in the frame's own coordinates. It starts one HorzSpacing in and three
    // VertSpacings down, below the caption band. Its right edge is the frame width 290 (300 - 10)
    // less a margin, and its bottom is the area height 380 (400 - 20) less the bottom margin.
    EXPECT_EQ(a.placeCalls.back().area,
              (TRect{HorzSpacing(), 3 * VertSpacing(), 290 - HorzSpacing(), 380 - VertSpacing()}));
    EXPECT_EQ(a.control()->pos(), QPoint(HorzSpacing(), 3 * VertSpacing()));
    // The two boxes stack with one VertSpacing between them: 20 for a, the gap, and 30 for b.
    const int content = 20 + VertSpacing() + 30;
    EXPECT_EQ(frame.height(), 4 * VertSpacing() + content);
    EXPECT_EQ(cursor.y(), 20 + frame.height());
}

// Tripling the font makes the title taller than the default three-spacing band, so the child's top
// must follow contentsRect().top() and not the fixed band.
TEST_F(ContainersTest, AGroupBoxCaptionInALargeFontGetsTheRoomItNeeds) {
    TestInterface ui(u"<groupbox caption=\"Paths\"><box name=\"a\" height=\"20\"/></groupbox>"_s);
    QFont large = ui.Window().font();
    large.setPointSize(large.pointSize() * 3);
    ui.Window().setFont(large);
    auto& node = ui.Child<TxiGroupBoxNode>(0);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 300, 400}, false, cursor);
    const QGroupBox& frame = *node.Control();
    const int band = frame.contentsRect().top();
    // Guards the premise: if the band were still three spacings, the test would not tell the two
    // rules apart.
    ASSERT_GT(band, 3 * VertSpacing());
    EXPECT_EQ(BoxNode(ui, u"a"_s).control()->y(), band);
    EXPECT_EQ(frame.height(), band + 20 + VertSpacing());
}

// With stretchLast true the frame keeps the area's full height, 400 - 20 = 380, and the cursor
// moves to the area bottom. The flag is also passed on to the last child.
TEST_F(ContainersTest, AStretchingGroupBoxKeepsItsHeightDownToTheAreaBottom) {
    TestInterface ui(u"<groupbox><box name=\"a\" height=\"20\"/></groupbox>"_s);
    auto& node = ui.Child<TxiGroupBoxNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 300, 400}, true, cursor);
    EXPECT_EQ(node.Control()->height(), 380);
    EXPECT_EQ(cursor.y(), 400);
    EXPECT_TRUE(BoxNode(ui, u"a"_s).placeCalls.back().stretchLast);
}

// The child asks for 300 but the inside of a 250-wide frame is 250 less two margins. At 8 per
// margin that is 234, so DeltaX is 66. The frame's own width stays 250.
TEST_F(ContainersTest, AGroupBoxPassesAChildsShortfallUpWithoutResizingItself) {
    TestInterface ui(u"<groupbox><box name=\"a\" width=\"300\"/></groupbox>"_s);
    auto& node = ui.Child<TxiGroupBoxNode>(0);
    QPoint cursor(0, 0);
    try {
        node.Place(ui.Window(), {0, 0, 250, 400}, false, cursor);
        FAIL() << "the child fitted";
    } catch (const ExiDoesntFit& shortfall) {
        EXPECT_EQ(shortfall.DeltaX(), 300 - (250 - 2 * HorzSpacing()));
        EXPECT_EQ(shortfall.DeltaY(), 0);
    }
    EXPECT_EQ(node.Control()->width(), 250);
}

// Unlike TestInterface::LayOut, which passes false, the last argument true lets the pass grow the
// window. The frame gets 300 plus its two margins, and the window gets one more HorzSpacing on
// each side: 300 + 16 = 316 for the frame and 332 for the window.
TEST_F(ContainersTest, TheOutermostPassGrowsTheWindowForAShortfallInsideAGroupBox) {
    TestInterface ui(u"<groupbox><box name=\"a\" width=\"300\" height=\"40\"/></groupbox>"_s);
    ui.Window().resize(200, 50);
    LayoutChildren(ui.Window(), {}, ui.Root(), false, true);
    const QGroupBox& frame = *ui.Child<TxiGroupBoxNode>(0).Control();
    EXPECT_EQ(ui.Window().width(), 300 + 4 * HorzSpacing());
    EXPECT_EQ(frame.width(), 300 + 2 * HorzSpacing());
    EXPECT_EQ(frame.height(), 4 * VertSpacing() + 40);
    EXPECT_GE(ui.Window().height(), frame.y() + frame.height() + VertSpacing());
}

// The caption reads empty before the first Place. After Place it is the frame's title, and writing
// it retitles the frame. The next Place restores the description's caption "Old".
TEST_F(ContainersTest, TheGroupBoxCaptionPropertyIsTheFrameTitleUntilTheNextPlace) {
    TestInterface ui(u"<groupbox name=\"g\" caption=\"Old\"/>"_s);
    auto& node = ui.Child<TxiGroupBoxNode>(0);
    EXPECT_EQ(ui.Root().ReadString(u"g:caption"_s, {}), QString());
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 300, 400}, false, cursor);
    EXPECT_EQ(ui.Root().ReadString(u"g:caption"_s, {}), u"Old"_s);
    ui.Root().WriteString(u"g:caption"_s, u"New"_s);
    EXPECT_EQ(node.Control()->title(), u"New"_s);
    cursor = QPoint(0, 0);
    node.Place(ui.Window(), {0, 0, 300, 400}, false, cursor);
    EXPECT_EQ(node.Control()->title(), u"Old"_s);
}

// Disabling the group box affects only the frame widget; the child node's own Enabled() still
// reports true.
TEST_F(ContainersTest, DisablingAGroupBoxDisablesItsFrame) {
    TestInterface ui(u"<groupbox name=\"g\"><box name=\"a\"/></groupbox>"_s);
    ui.LayOut(300, 300);
    ui.Root().DisableNode(u"g"_s);
    EXPECT_FALSE(ui.Child<TxiGroupBoxNode>(0).Control()->isEnabled());
    EXPECT_TRUE(BoxNode(ui, u"a"_s).Enabled());
    ui.Root().EnableNode(u"g"_s);
    EXPECT_TRUE(ui.Child<TxiGroupBoxNode>(0).Control()->isEnabled());
}

// ---- Group --------------------------------------------------------------------------------------

TEST_F(ContainersTest, AnEmptyGroupIsNoPixelsHigh) {
    // The XML comment gives no children, so the panel spans the area's width at zero height and
    // the cursor stays put.
    TestInterface ui(u"<group><!-- nothing --></group>"_s);
    auto& node = ui.Child<TxiControlGroupNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 300, 400}, false, cursor);
    EXPECT_EQ(EdgesOf(*node.Panel()), (TRect{10, 20, 300, 20}));
    EXPECT_EQ(cursor, QPoint(10, 20));
}

TEST_F(ContainersTest, AGroupHoldsItsChildrenWithoutMarginsAndShrinksToThem) {
    TestInterface ui(
        u"<group><box name=\"a\" height=\"20\"/><box name=\"b\" height=\"30\"/></group>"_s);
    auto& node = ui.Child<TxiControlGroupNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 300, 400}, false, cursor);
    const auto& a = BoxNode(ui, u"a"_s);
    EXPECT_EQ(a.control()->parentWidget(), node.Panel());
    // Unlike the group box, a group adds no caption band or margins. The child area is the panel's
    // whole inside, 290 by 380.
    EXPECT_EQ(a.placeCalls.back().area, (TRect{0, 0, 290, 380}));
    EXPECT_EQ(a.control()->pos(), QPoint(0, 0));
    // The panel's height is just the stacked content: 20, one VertSpacing, then 30.
    EXPECT_EQ(EdgesOf(*node.Panel()), (TRect{10, 20, 300, 20 + 20 + VertSpacing() + 30}));
    EXPECT_EQ(cursor.y(), node.Panel()->y() + node.Panel()->height());
}

// As with the group box, stretching keeps the full 380 pixels and moves the cursor to the area
// bottom at 400.
TEST_F(ContainersTest, AStretchingGroupKeepsItsHeightDownToTheAreaBottom) {
    TestInterface ui(u"<group><box name=\"a\" height=\"20\"/></group>"_s);
    auto& node = ui.Child<TxiControlGroupNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 300, 400}, true, cursor);
    EXPECT_EQ(node.Panel()->height(), 380);
    EXPECT_EQ(cursor.y(), 400);
}

// ---- Columns ------------------------------------------------------------------------------------

TEST_F(ContainersTest, ThreeColumnsOf400PixelsAre128WideAnd136Apart) {
    // Pins the spacing so the literal widths hold. The 400-pixel room (410 - 10) less two gaps of
    // 8 is 384, which makes three columns of 128. Each column then starts 128 + 8 = 136 to the
    // right of the last.
    ASSERT_EQ(HorzSpacing(), 8);
    TestInterface ui(u"<columns><box name=\"a\"/><box name=\"b\"/><box name=\"c\"/></columns>"_s);
    auto& node = ui.Child<TxiColumnsNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 410, 500}, false, cursor);
    const std::vector<QString> names{u"a"_s, u"b"_s, u"c"_s};
    const int lefts[] = {10, 10 + 136, 10 + 272};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& box = BoxNode(ui, names[i]);
        // Every box is placed exactly twice; the first Place reaches the area bottom of 500 with
        // stretchLast false.
        ASSERT_EQ(box.placeCalls.size(), 2u);
        EXPECT_EQ(box.placeCalls[0].area, (TRect{lefts[i], 20, lefts[i] + 128, 500}));
        EXPECT_EQ(box.placeCalls[0].cursor, QPoint(lefts[i], 20));
        EXPECT_FALSE(box.placeCalls[0].stretchLast);
        // Columns make no panel of their own, so each column's widget is parented straight to the
        // window.
        EXPECT_EQ(box.control()->parentWidget(), &ui.Window());
    }
}

// The tallest column is b, and 20 + 50 = 70. Each column's second Place therefore ends at 70 with
// stretchLast true, and the cursor finishes there.
TEST_F(ContainersTest, ColumnsArePlacedAgainDownToTheTallestColumn) {
    TestInterface ui(u"<columns><box name=\"a\" height=\"20\"/><box name=\"b\" height=\"50\"/>"
                     u"<box name=\"c\" height=\"30\"/></columns>"_s);
    auto& node = ui.Child<TxiColumnsNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 410, 500}, false, cursor);
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s}) {
        const PlaceCall& second = BoxNode(ui, name).placeCalls.at(1);
        EXPECT_EQ(second.area.Bottom, 70) << name.toStdString();
        EXPECT_EQ(second.area.Top, 20);
        EXPECT_EQ(second.cursor.y(), 20);
        EXPECT_TRUE(second.stretchLast);
    }
    EXPECT_EQ(cursor, QPoint(10, 70));
}

// With nothing to place, the cursor neither moves down nor throws.
TEST_F(ContainersTest, ColumnsWithoutChildrenTakeNoRoom) {
    TestInterface ui(u"<columns/>"_s);
    QPoint cursor(10, 20);
    ui.Child<TxiColumnsNode>(0).Place(ui.Window(), {10, 20, 410, 500}, false, cursor);
    EXPECT_EQ(cursor, QPoint(10, 20));
}

// Inside a check box the columns start at the check mark's indent. The remaining room, less one
// gap, is split in two by integer division.
TEST_F(ContainersTest, ColumnsInsideACheckBoxStartAtItsIndentedEdge) {
    TestInterface ui(u"<checkbox name=\"c\"><columns><box name=\"a\"/><box name=\"b\"/>"
                     u"</columns></checkbox>"_s);
    QPoint cursor(10, 20);
    ui.Child<TxiCheckBoxNode>(0).Place(ui.Window(), {10, 20, 410, 500}, false, cursor);
    const int left = 10 + CheckMarkWidth();
    const int width = (410 - left - HorzSpacing()) / 2;
    EXPECT_EQ(BoxNode(ui, u"a"_s).placeCalls[0].area.Left, left);
    EXPECT_EQ(BoxNode(ui, u"b"_s).placeCalls[0].area.Left, left + width + HorzSpacing());
}

// Each group aligns its own left labels. Column a's edits start past "Much longer" and column b's
// past "Bb", each with 5 pixels between label and edit.
TEST_F(ContainersTest, LeftLabeledRowsInsideGroupColumnsAlignPerGroup) {
    TestInterface ui(u"<columns>"
                     u"<group><testedit name=\"a1\" caption=\"A\" labelpos=\"left\"/>"
                     u"<testedit name=\"a2\" caption=\"Much longer\" labelpos=\"left\"/></group>"
                     u"<group><testedit name=\"b1\" caption=\"B\" labelpos=\"left\"/>"
                     u"<testedit name=\"b2\" caption=\"Bb\" labelpos=\"left\"/></group>"
                     u"</columns>"_s);
    ui.LayOut(500, 400);
    // x() is relative to the control's parent, here the group's panel, so the column's left offset
    // does not show in the expected values.
    const auto controlLeft = [&ui](const QString& name) {
        return ui.Node<TestEditNode>(name).Control()->x();
    };
    // Measures the caption on one line with the window's font, as the labels are drawn.
    const auto labelWidth = [&ui](const QString& text) {
        return MeasureText(ui.Window(), text, 0, false).width();
    };
    EXPECT_EQ(controlLeft(u"a1"_s), labelWidth(u"Much longer"_s) + 5);
    EXPECT_EQ(controlLeft(u"a2"_s), labelWidth(u"Much longer"_s) + 5);
    EXPECT_EQ(controlLeft(u"b1"_s), labelWidth(u"Bb"_s) + 5);
    EXPECT_EQ(controlLeft(u"b2"_s), labelWidth(u"Bb"_s) + 5);
}

// The right-hand outer column holds a second columns element. All three boxes still get exactly
// two Place calls, and each second call ends at the tallest bottom, 20 + 50 = 70.
TEST_F(ContainersTest, NestedColumnsPlaceEveryElementTwiceDownToTheirOwnBottom) {
    TestInterface ui(u"<columns><box name=\"a\" height=\"20\"/>"
                     u"<columns><box name=\"b\" height=\"50\"/><box name=\"c\" height=\"30\"/>"
                     u"</columns></columns>"_s);
    QPoint cursor(10, 20);
    ui.Child<TxiColumnsNode>(0).Place(ui.Window(), {10, 20, 410, 500}, false, cursor);
    // The outer columns are (400 - 8) / 2 = 196 wide; the inner ones share the right one.
    const int innerLeft = 10 + 196 + 8;
    // Here innerLeft is 10 + 196 + 8 = 214, so each inner column is (410 - 214 - 8) / 2 = 94 wide,
    // and c starts at 214 + 94 + 8 = 316.
    const int innerWidth = (410 - innerLeft - 8) / 2;
    // The area each box's second, stretching Place is expected to get.
    const struct {
        const char* name;
        TRect area;
    } lastPlaces[] = {{"a", {10, 20, 206, 70}},
                      {"b", {innerLeft, 20, innerLeft + innerWidth, 70}},
                      {"c", {innerLeft + innerWidth + 8, 20, 410, 70}}};
    for (const auto& expected : lastPlaces) {
        SCOPED_TRACE(expected.name);
        const auto& calls = BoxNode(ui, QString::fromLatin1(expected.name)).placeCalls;
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].area, expected.area);
        EXPECT_EQ(calls[1].cursor, QPoint(expected.area.Left, 20));
        EXPECT_TRUE(calls[1].stretchLast);
    }
    EXPECT_EQ(cursor, QPoint(10, 70));
}

// Twenty-four levels of nested columns must still place the innermost box only twice, so the call
// count does not grow with depth.
TEST_F(ContainersTest, DeeplyNestedColumnsStillPlaceEveryElementTwice) {
    constexpr int depth = 24;
    QString body = u"<box name=\"deep\"/>"_s;
    // On odd levels a group sits inside the columns, so columns nested directly in columns and
    // columns nested through a group are both exercised.
    for (int level = 0; level < depth; ++level)
        body = (level % 2 ? u"<columns><group>"_s : u"<columns>"_s) + body +
               (level % 2 ? u"</group></columns>"_s : u"</columns>"_s);
    TestInterface ui(body);
    ui.LayOut(400, 300);
    const auto& calls = BoxNode(ui, u"deep"_s).placeCalls;
    ASSERT_EQ(calls.size(), 2u);
    // Single-child columns at every level leave the box the whole 400-pixel width, and its second
    // Place ends at its own 20-pixel height.
    EXPECT_EQ(calls[1].area, (TRect{0, 0, 400, 20}));
    EXPECT_EQ(EdgesOf(*BoxNode(ui, u"deep"_s).control()), (TRect{0, 0, 50, 20}));
}

// ---- Loading and saving through containers -----------------------------------------------------

TEST_F(ContainersTest, NestedContainersLoadAndSaveEveryValueOnce) {
    // Each case pairs a description with the count of reads and writes expected for every named
    // value. The check box c and radio group r hold values of their own, so they appear in the map
    // too.
    const struct {
        const char* label;
        QString body;
        std::map<QString, int> once; // every named value
    } nests[] = {
        {"groups",
         u"<group><group><group><testedit name=\"a\"/></group>"
         u"<testedit name=\"b\"/></group></group>"_s,
         {{u"a"_s, 1}, {u"b"_s, 1}}},
        {"group boxes",
         u"<groupbox><groupbox><testedit name=\"a\"/></groupbox>"
         u"<groupbox><testedit name=\"b\"/></groupbox></groupbox>"_s,
         {{u"a"_s, 1}, {u"b"_s, 1}}},
        {"columns",
         u"<columns><columns><testedit name=\"a\"/>"
         u"<columns><testedit name=\"b\"/></columns></columns></columns>"_s,
         {{u"a"_s, 1}, {u"b"_s, 1}}},
        {"a check box and an item panel inside containers",
         u"<groupbox><columns><checkbox name=\"c\"><group><testedit name=\"a\"/></group>"
         u"</checkbox><radiogroup name=\"r\"><item caption=\"x\"><group>"
         u"<testedit name=\"b\"/></group></item></radiogroup></columns></groupbox>"_s,
         {{u"a"_s, 1}, {u"b"_s, 1}, {u"c"_s, 1}, {u"r"_s, 1}}},
    };
    for (const auto& nest : nests) {
        SCOPED_TRACE(nest.label);
        TestInterface ui(nest.body);
        // CountingStorage tallies reads and writes per name. Only a and b are given values, but c
        // and r are still expected to be read once.
        CountingStorage stored;
        stored.WriteString(u"a"_s, u"value of a"_s);
        stored.WriteString(u"b"_s, u"value of b"_s);

        LoadTree(ui.Root(), stored);
        CountingStorage saved;
        SaveTree(ui.Root(), saved);

        // A value loaded through two container paths would show a count of 2 here, and any name
        // missing from the map would also fail.
        EXPECT_EQ(stored.reads, nest.once);
        EXPECT_EQ(saved.writes, nest.once);
        EXPECT_EQ(saved.ReadString(u"a"_s, {}), u"value of a"_s);
        EXPECT_EQ(saved.ReadString(u"b"_s, {}), u"value of b"_s);
    }
}

// Calls LoadFromStorage on each top-level container directly instead of LoadTree. Each container
// must then pass loading down itself, including to d inside a group inside columns.
TEST_F(ContainersTest, ContainersLoadAndSaveEveryValueBelowThem) {
    TestInterface ui(u"<groupbox><testedit name=\"a\"/></groupbox>"
                     u"<group><testedit name=\"b\"/></group>"
                     u"<columns><testedit name=\"c\"/><group><testedit name=\"d\"/></group>"
                     u"</columns>"_s);
    TxiMemoryStorage store;
    const std::vector<QString> names{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    for (const QString& name : names)
        store.WriteString(name, u"value of "_s + name);
    for (std::size_t i = 0; i < 3; ++i) {
        // The first three root children are the group box, the group and the columns. The
        // reference cast throws std::bad_cast if a container is not a TxiPersistentControlNode.
        auto& container = dynamic_cast<TxiPersistentControlNode&>(*ui.Root().Children()[i]);
        container.LoadFromStorage(store);
    }
    TxiMemoryStorage saved;
    SaveTree(ui.Root(), saved);
    for (const QString& name : names) {
        EXPECT_EQ(ui.Node<TestEditNode>(name).Edit()->text(), u"value of "_s + name);
        EXPECT_EQ(saved.ReadString(name, {}), u"value of "_s + name);
    }
}

// ---- Gap ----------------------------------------------------------------------------------------

struct GapCase {
    double dpi;
    const char* attributes;
    int height; // -1: VertSpacing at that resolution
};

// Parameterised over the screen resolution and the gap's attributes; it has no fixture, so each
// case sets its own screen.
class GapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(GapTest, IsSizeHighOrVertSpacingWithoutSize) {
    // The size attribute scales with resolution: size 10 at 144 dpi is 10 * 144 / 96 = 15 pixels.
    ScopedScreen screen(GetParam().dpi, GetParam().dpi);
    TestInterface ui(u"<gap "_s + QLatin1StringView(GetParam().attributes) + u"/>"_s);
    QPoint cursor(10, 20);
    ui.Child<TxiGapNode>(0).Place(ui.Window(), {10, 20, 300, 400}, false, cursor);
    const int height = GetParam().height < 0 ? VertSpacing() : GetParam().height;
    EXPECT_EQ(cursor, QPoint(10, 20 + height));
}

// A gap without a size is one VertSpacing at either resolution. A size of 0 with a line still adds
// no height.
INSTANTIATE_TEST_SUITE_P(Sizes, GapTest,
                         ::testing::Values(GapCase{96, "", -1}, GapCase{144, "", -1},
                                           GapCase{96, "size=\"10\"", 10},
                                           GapCase{144, "size=\"10\"", 15},
                                           GapCase{144, "size=\"0\" line=\"true\"", 0}),
                         testsupport::caseNameBy([](const GapCase& c) {
                             // Case names are built from the resolution, the word "dpi" and the
                             // attribute text.
                             return std::tuple(c.dpi, "dpi", c.attributes);
                         }));

// A 20-pixel gap from y 20 draws its 3-pixel line from y 30 to 33 across the area, from left 10 to
// right 300. A gap without a line creates no Bevel.
TEST_F(ContainersTest, AGapWithALineDrawsItThroughItsMiddleToTheAreaEdge) {
    TestInterface ui(u"<gap size=\"20\" line=\"true\"/><gap size=\"20\"/>"_s);
    auto& lined = ui.Child<TxiGapNode>(0);
    QPoint cursor(10, 20);
    lined.Place(ui.Window(), {10, 20, 300, 400}, false, cursor);
    ASSERT_NE(lined.Bevel(), nullptr);
    EXPECT_EQ(lined.Bevel()->parentWidget(), &ui.Window());
    EXPECT_EQ(EdgesOf(*lined.Bevel()), (TRect{10, 30, 300, 33}));
    EXPECT_EQ(ui.Child<TxiGapNode>(1).Bevel(), nullptr);
}

// Starting at 390, a 50-pixel gap moves the cursor to 440, past the area bottom of 400, without
// throwing ExiDoesntFit.
TEST_F(ContainersTest, AGapNeverReportsAShortfall) {
    TestInterface ui(u"<gap size=\"50\" line=\"true\"/>"_s);
    QPoint cursor(10, 390);
    EXPECT_NO_THROW(ui.Child<TxiGapNode>(0).Place(ui.Window(), {10, 20, 300, 400}, false, cursor));
    EXPECT_EQ(cursor.y(), 440);
}

// A size that isn't a number or a line that isn't a boolean is refused while the description is
// parsed, inside the TestInterface constructor.
TEST_F(ContainersTest, GapAttributesMustConvert) {
    EXPECT_THROW(TestInterface(u"<gap size=\"tall\"/>"_s), platform::EXmlError);
    EXPECT_THROW(TestInterface(u"<gap line=\"maybe\"/>"_s), platform::EXmlError);
}

// ---- Text ---------------------------------------------------------------------------------------

const QString longText = u"This paragraph is long enough to need several lines when the room "
                         u"beside it is only a hundred and fifty pixels wide."_s;

// The room is 160 - 10 = 150 pixels. The control is the wrapped text's measured size plus 2 in
// each direction, and the cursor ends 2 pixels below the measured height.
TEST_F(ContainersTest, ALongTextWrapsWithinTheRoomAndGetsTwoPixelsMore) {
    TestInterface ui(u"<text>"_s + longText + u"</text>"_s);
    auto& node = ui.Child<TxiStaticTextNode>(0);
    QPoint cursor(10, 20);
    node.Place(ui.Window(), {10, 20, 160, 400}, false, cursor);
    const QSize measured = MeasureText(ui.Window(), longText, 150, true);
    const QSize oneLine = MeasureText(ui.Window(), longText, 0, false);
    // Guards the premise that the text really wraps at this width and font.
    ASSERT_GT(measured.height(), 2 * oneLine.height());
    EXPECT_EQ(EdgesOf(*node.Control()),
              (TRect{10, 20, 12 + measured.width(), 22 + measured.height()}));
    EXPECT_LE(node.Control()->width(), 150);
    EXPECT_EQ(node.Control()->text(), longText);
    EXPECT_EQ(cursor, QPoint(10, 22 + measured.height()));
}

// A text that fits on one line keeps its natural width instead of stretching to the 400-pixel
// room.
TEST_F(ContainersTest, AShortTextStaysOneLineNoWiderThanItself) {
    TestInterface ui(u"<text>Short</text>"_s);
    auto& node = ui.Child<TxiStaticTextNode>(0);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 400, 400}, false, cursor);
    const QSize oneLine = MeasureText(ui.Window(), u"Short"_s, 0, false);
    EXPECT_EQ(node.Control()->size(), oneLine + QSize(2, 2));
}

// A single & mark disappears and a doubled && shows as one &, matching how the text was measured.
TEST_F(ContainersTest, ATextShowsItsAccessKeyMarksAsItWasMeasured) {
    TestInterface ui(u"<text>&amp;Hint: Tom &amp;&amp; Jerry</text>"_s);
    auto& node = ui.Child<TxiStaticTextNode>(0);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 400, 400}, false, cursor);
    EXPECT_EQ(node.Control()->text(), u"Hint: Tom & Jerry"_s);
}

TEST_F(ContainersTest, ATextShowsMarkupAsTheTextItWasMeasuredAs) {
    TestInterface ui(
        u"<text>&lt;h1&gt;Title&lt;/h1&gt; with &lt;b&gt;bold&lt;/b&gt; words</text>"_s);
    auto& node = ui.Child<TxiStaticTextNode>(0);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 400, 400}, false, cursor);
    const QLabel& control = *node.Control();
    // Plain format keeps the tags as literal characters, the same text that was measured.
    EXPECT_EQ(control.textFormat(), Qt::PlainText);
    EXPECT_EQ(control.text(), u"<h1>Title</h1> with <b>bold</b> words"_s);
    // Drawn as markup, the heading would need more room than the text was given.
    EXPECT_LE(control.heightForWidth(control.width()), control.height());
}

// Each piece is half the limit. Spread over a comment and an empty element, the pieces still count
// as one text, and the trailing yy takes it past the limit.
TEST_F(ContainersTest, ATextLongerThanTheDescriptionLimitIsRefusedAtItsElement) {
    const QString piece(maxDescriptionText / 2, u'x');
    // Each piece is within the limit, but not the text they make together.
    try {
        TestInterface ui(u"<group>\n <text>"_s + piece + u"<!-- -->"_s + piece +
                         u"<b/>yy</text></group>"_s);
        FAIL() << "the text was taken";
    } catch (const ExiParseError& error) {
        EXPECT_EQ(error.message(),
                  u"The text of element <text> is longer than 65536 characters."_s);
        EXPECT_EQ(QPoint(error.line(), error.column()), QPoint(2, 2));
    }
    // Two pieces with nothing else make exactly the limit, which is accepted.
    TestInterface atTheLimit(u"<text>"_s + piece + piece + u"</text>"_s);
    EXPECT_EQ(atTheLimit.Child<TxiStaticTextNode>(0).Text().size(), maxDescriptionText);
}

struct TextShortfallCase {
    const char* name;
    const char* attributes;
    TRect area;
    QPoint shortfall; // negative y: past the bottom by the measured height + 2 - area height
};

// Runs at 144 dpi so that scaled attributes differ from their written values.
class TextShortfallTest : public ::testing::TestWithParam<TextShortfallCase> {
protected:
    ScopedScreen screen_{144, 144};
};

TEST_P(TextShortfallTest, ReportsTheMissingRoom) {
    const TextShortfallCase& c = GetParam();
    TestInterface ui(u"<text "_s + QLatin1StringView(c.attributes) + u">Hello</text>"_s);
    QPoint cursor(c.area.Left, c.area.Top);
    const int textHeight = MeasureText(ui.Window(), u"Hello"_s, 0, false).height() + 2;
    // A negative y in the case means the y shortfall is the one-line text height plus 2, less the
    // area height, with no x shortfall.
    const QPoint expected =
        c.shortfall.y() < 0 ? QPoint(0, textHeight - c.area.Height()) : c.shortfall;
    try {
        ui.Child<TxiStaticTextNode>(0).Place(ui.Window(), c.area, false, cursor);
        FAIL() << "the text fitted";
    } catch (const ExiDoesntFit& shortfall) {
        EXPECT_EQ(QPoint(shortfall.DeltaX(), shortfall.DeltaY()), expected);
    }
}

// The 140-pixel room (150 - 10) is 10 short of minwidth 100 scaled to 150 at 144 dpi. The second
// case's area is only 5 pixels high.
INSTANTIATE_TEST_SUITE_P(Cases, TextShortfallTest,
                         ::testing::Values(TextShortfallCase{"RoomBelowTheScaledMinWidth",
                                                             "minwidth=\"100\"",
                                                             {10, 0, 150, 400},
                                                             {150 - 140, 0}},
                                           TextShortfallCase{
                                               "PastTheBottom", "", {0, 0, 400, 5}, {0, -1}}),
                         testsupport::caseName);

// ---- Everything together ----------------------------------------------------------------------

// Every widget of the window's tree that shows something, by parent.
void ExpectNoSiblingsOverlap(const QWidget& parent) {
    // Works one level at a time: each pair of visible direct children is compared once. Every
    // child, visible or not, must lie inside its parent's rect and is then checked in turn.
    const auto children = parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < children.size(); ++i) {
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            if (children[i]->isVisibleTo(&parent) && children[j]->isVisibleTo(&parent)) {
                EXPECT_FALSE(children[i]->geometry().intersects(children[j]->geometry()))
                    << children[i]->metaObject()->className() << " and "
                    << children[j]->metaObject()->className();
            }
        }
        EXPECT_TRUE(parent.rect().contains(children[i]->geometry()));
        ExpectNoSiblingsOverlap(*children[i]);
    }
}

// A 60 by 40 window is far too small, so the growing outer pass must enlarge it. Then every label
// mode, the check box, gap line, group box and columns must fit without overlapping siblings.
TEST_F(ContainersTest, EveryKindInEveryLabelModeLaysOutWithoutOverlapInsideItsWindow) {
    TestInterface ui(
        u"<text>A generated interface with every standard element kind.</text>"
        u"<checkbox name=\"on\" caption=\"&amp;Switch\" default=\"1\">"
        u"<testedit name=\"top\" caption=\"Top label\"/>"
        u"<testedit name=\"left\" caption=\"Left:\" labelpos=\"left\"/>"
        u"</checkbox>"
        u"<gap line=\"true\"/>"
        u"<groupbox caption=\"Group box\">"
        u"<testedit name=\"below\" caption=\"Below\" labelpos=\"below\"/>"
        u"<testedit name=\"around\" caption=\"Around|units\" labelpos=\"around\"/>"
        u"</groupbox>"
        u"<columns><group><testedit name=\"c1\" caption=\"One:\" labelpos=\"left\"/></group>"
        u"<group><testedit name=\"c2\" caption=\"Two|px\" labelpos=\"around\"/></group>"
        u"</columns>"_s);
    ui.Window().resize(60, 40);
    LayoutChildren(ui.Window(), {}, ui.Root(), false, true);
    ui.Window().show();
    ExpectNoSiblingsOverlap(ui.Window());
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "XiTestNodes.h"
#include "platform/widgets/DockLayout.h"
#include "support/TestNames.h"
#include "xi/XIConstruct.h"
#include "xi/XIControls.h"
#include "xi/XIParser.h"
#include "xi/XITools.h"

#include <QScreen>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace xitest;

// Found by argument-dependent lookup, so it must sit in TRect's own (global) namespace.
static void PrintTo(const TRect& rect, std::ostream* out) {
    *out << '(' << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom
         << ')';
}

namespace {

// ---- Scaling and spacing
// ---------------------------------------------------------------------------

struct ScaleCase {
    // Screen resolution along each axis while the case runs; `size` is the value at the 96 dpi
    // design resolution, and `scaledX`/`scaledY` are what `ScaleX` and `ScaleY` must return for
    // it.
    double dpiX;
    double dpiY;
    int size;
    int scaledX;
    int scaledY;
};

// Google Test finds this through argument-dependent lookup and prints a case as, say, "65 at 144 x
// 144 dpi" in failure output.
void PrintTo(const ScaleCase& scale, std::ostream* out) {
    *out << scale.size << " at " << scale.dpiX << " x " << scale.dpiY << " dpi";
}

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Both axes are checked in each case because the two resolutions can differ. For example, 65 at
// 120 x 144 dpi gives 65 * 120 / 96 = 81.25, so 81 across, and 65 * 144 / 96 = 97.5, so 98 down.
TEST_P(ScaleTest, ScalesFromTheDesignResolutionWithHalvesToEven) {
    const ScaleCase& scale = GetParam();
    ScopedScreen screen(scale.dpiX, scale.dpiY);

    EXPECT_EQ(ScaleX(scale.size), scale.scaledX);
    EXPECT_EQ(ScaleY(scale.size), scale.scaledY);
}

// At 96 dpi every size stays as it is. At 120 dpi, 300 * 1.25 gives 375. The last case expects the
// int maximum to come back unchanged even at 1.5 times, so the result is held at the top of the
// int range and does not wrap.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScaleTest,
    ::testing::Values(ScaleCase{96, 96, 65, 65, 65}, ScaleCase{96, 96, 300, 300, 300},
                      ScaleCase{144, 144, 65, 98, 98}, // 97.5 goes to 98
                      ScaleCase{144, 144, 63, 94, 94}, // 94.5 goes to 94
                      ScaleCase{120, 120, 300, 375, 375}, ScaleCase{120, 144, 65, 81, 98},
                      ScaleCase{144, 120, 10, 15, 12}, // 12.5 goes to 12
                      ScaleCase{144, 144, -3, -4, -4}, // -4.5 goes to -4
                      ScaleCase{144, 144, std::numeric_limits<int>::max(),
                                std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}),
    testsupport::caseName);

// `horz` and `vert` are the spacings `HorzSpacing` and `VertSpacing` must return at that
// resolution.
struct SpacingCase {
    double dpiX;
    double dpiY;
    int horz;
    int vert;
};

class SpacingTest : public ::testing::TestWithParam<SpacingCase> {};

// The expected values are 8 scaled like any size: 8 * 120 / 96 = 10, 8 * 144 / 96 = 12 and 8 * 72
// / 96 = 6. Each axis uses its own resolution.
TEST_P(SpacingTest, IsTwiceTheSizingFrameScaledToTheScreen) {
    const SpacingCase& spacing = GetParam();
    ScopedScreen screen(spacing.dpiX, spacing.dpiY);

    EXPECT_EQ(HorzSpacing(), spacing.horz);
    EXPECT_EQ(VertSpacing(), spacing.vert);
}

// The case name is built from the parts of the tuple, so it reads like "120 x 144 dpi".
INSTANTIATE_TEST_SUITE_P(Screens, SpacingTest,
                         ::testing::Values(SpacingCase{96, 96, 8, 8}, SpacingCase{120, 120, 10, 10},
                                           SpacingCase{144, 144, 12, 12},
                                           SpacingCase{120, 144, 10, 12},
                                           SpacingCase{72, 72, 6, 6}),
                         testsupport::caseNameBy([](const SpacingCase& c) {
                             // The literal pieces sit between the numbers so that names for
                             // different resolution pairs cannot run together.
                             return std::tuple(c.dpiX, "x", c.dpiY, "dpi");
                         }));

// ---- Measuring
// -----------------------------------------------------------------------------------------

struct InnerRectCase {
    // Insets given to `GetInnerRect`. `inner` is the expected rectangle as Left, Top, Right,
    // Bottom, not as position and size.
    int insetX;
    int insetY;
    TRect inner;
};

class InnerRectTest : public ::testing::TestWithParam<InnerRectCase> {};

// The window is 200 x 100 at 96 dpi. An inset of 0 falls back to the spacing of 8, giving 8, 8,
// 192, 92. A nonzero inset is used as given: insets 3 and 5 give 3, 5, 197, 95. The `{0, 1}` case
// shows each axis makes this choice on its own.
TEST_P(InnerRectTest, TakesTheInsetsOffTheClientArea) {
    ScopedScreen screen(96, 96);
    QWidget window;
    window.resize(200, 100);

    // Each call to `GetParam` returns the same case, so the three calls read one consistent set of
    // values.
    EXPECT_EQ(GetInnerRect(window, GetParam().insetX, GetParam().insetY), GetParam().inner);
}

INSTANTIATE_TEST_SUITE_P(Insets, InnerRectTest,
                         ::testing::Values(InnerRectCase{0, 0, {8, 8, 192, 92}},
                                           InnerRectCase{3, 5, {3, 5, 197, 95}},
                                           InnerRectCase{0, 1, {8, 1, 192, 99}}),
                         testsupport::caseNameBy([](const InnerRectCase& c) {
                             return std::tuple("inset", c.insetX, c.insetY);
                         }));

// `control` is a `QRect` given as x, y, width, height, while the area it is checked against is a
// `TRect` of edges.
struct FitCase {
    const char* name;
    QRect control;
    // A positive value is how far the control reaches past the area's right edge.
    int deltaX; // 0 and 0: fits
    int deltaY;
};

void PrintTo(const FitCase& fit, std::ostream* out) {
    *out << fit.name;
}

class CheckFitsTest : public ::testing::TestWithParam<FitCase> {};

// The area runs from 10 to 110 across and from 10 to 60 down. Only overhang past the right and
// bottom edges counts as a shortfall.
TEST_P(CheckFitsTest, ReportsTheShortfallPastTheRightAndBottomEdges) {
    const TRect area{10, 10, 110, 60};
    QWidget control;
    control.setGeometry(GetParam().control);

    try {
        CheckFits(area, control);
        // No exception is correct only for a case that expects no shortfall. The expected deltas
        // here are never negative, so a zero sum means both are zero.
        EXPECT_EQ(GetParam().deltaX + GetParam().deltaY, 0) << "no shortfall raised";
    } catch (const ExiDoesntFit& shortfall) {
        // The message is fixed. The size of the shortfall is carried only by `DeltaX` and
        // `DeltaY`.
        EXPECT_EQ(shortfall.message(), u"XI layout error"_s);
        EXPECT_EQ(shortfall.DeltaX(), GetParam().deltaX);
        EXPECT_EQ(shortfall.DeltaY(), GetParam().deltaY);
    }
}

// Traces: x 30 + width 90 = 120, which is 10 past 110. y 35 + height 30 = 65, which is 5 past 60.
// 20 + 100 = 120 and 20 + 50 = 70 overhang by 10 each. A control at -50 that ends at 10 across and
// -30 down gives no shortfall, because overhang to the left and top is not reported.
INSTANTIATE_TEST_SUITE_P(
    Controls, CheckFitsTest,
    ::testing::Values(FitCase{"inside", {20, 20, 90, 30}, 0, 0},
                      FitCase{"touching both edges", {10, 10, 100, 50}, 0, 0},
                      FitCase{"10 past the right", {30, 20, 90, 30}, 10, 0},
                      FitCase{"5 past the bottom", {20, 35, 50, 30}, 0, 5},
                      FitCase{"past both", {20, 20, 100, 50}, 10, 10},
                      FitCase{"left of and above the area", {-50, -50, 60, 20}, 0, 0}),
    testsupport::caseName);

// ---- Layout passes
// ----------------------------------------------------------------------------------------

class LayoutTest : public ::testing::Test {
protected:
    // Runs before each test so that the element kinds used in the descriptions are known when
    // `Read` parses them.
    void SetUp() override { RegisterTestElements(); }

    // Reads a description whose elements go inside <root>.
    void Read(const QString& elements) {
        // The elements are wrapped in a single `<root>` so that several siblings form one
        // document. Each call replaces and frees the tree read before it.
        root_ = ParseInterface(TxiSourceType::stRawXML, u"<root>"_s + elements + u"</root>"_s);
    }

    // Looks the node up by its name attribute in the current tree, so `Read` must have been called
    // first.
    TestBoxNode& box(const QString& name) const {
        return NodeAs<TestBoxNode>(root_->FindNode(name));
    }

    // A 300 x 200 top-level form whose client area the host fills.
    QWidget* FillingHost() {
        // The host is added to the dock with client alignment. The growth tests expect the host to
        // keep the form's full size, so form and host grow together.
        form_.resize(300, 200);
        auto* dock = new platform::DockLayout(&form_);
        auto* host = new QWidget;
        dock->addWidget(host, platform::Align::Client);
        return host;
    }

    // Fixes 96 dpi for the whole fixture, so the spacing and default inset are 8 in every expected
    // number below.
    ScopedScreen screen_{96, 96};
    QWidget form_;
    // The parsed tree, owned by the fixture. `LayoutChildren` receives it as the parent whose
    // children are placed.
    std::unique_ptr<TxiRootControlNode> root_;
};

// Box "a" gets 10, 10 with its default width of 50 and height 20. Box "b" starts at 10 + 20 + 8 =
// 38. The area used ends at 38 + 30 = 68, with no spacing added after the last child. Its right
// edge stays at the area's right.
TEST_F(LayoutTest, SeparatesChildrenByVertSpacingWithNothingAfterTheLast) {
    Read(u"<box name=\"a\" height=\"20\"/><box name=\"b\" height=\"30\"/>"_s);
    form_.resize(300, 200);

    // The last two arguments are the stretch-last flag and whether the container may be resized.
    // With resizing off, any shortfall would propagate as an exception.
    const TRect used = LayoutChildren(form_, TRect{10, 10, 290, 190}, *root_, false, false);

    EXPECT_EQ(box(u"a"_s).control()->geometry(), QRect(10, 10, 50, 20));
    EXPECT_EQ(box(u"b"_s).control()->geometry(), QRect(10, 38, 50, 30));
    EXPECT_EQ(box(u"b"_s).control()->parentWidget(), &form_);
    EXPECT_EQ(used, (TRect{10, 10, 290, 68}));
}

// An empty area means the window's inner rectangle: the 300 x 200 form inset by 8 gives 8, 8, 292,
// 192. The box's default height of 20 then ends the area used at 28.
TEST_F(LayoutTest, LaysOutInTheInsetClientAreaWhenGivenNoArea) {
    Read(u"<box name=\"a\"/>"_s);
    form_.resize(300, 200);

    const TRect used = LayoutChildren(form_, TRect{}, *root_, false, false);

    EXPECT_EQ(box(u"a"_s).placeCalls.at(0).area, (TRect{8, 8, 292, 192}));
    EXPECT_EQ(box(u"a"_s).control()->pos(), QPoint(8, 8));
    EXPECT_EQ(used, (TRect{8, 8, 292, 28}));
}

// Each box's `placeCalls` records every placement, so `back()` checks the call made by the latest
// of the two passes over the same tree.
TEST_F(LayoutTest, OffersStretchLastToTheLastChildOnlyAndOnlyWhenAsked) {
    Read(u"<box name=\"a\"/><box name=\"b\"/><box name=\"c\"/>"_s);
    form_.resize(300, 200);

    for (const bool stretchLast : {false, true}) {
        LayoutChildren(form_, TRect{}, *root_, stretchLast, false);
        EXPECT_FALSE(box(u"a"_s).placeCalls.back().stretchLast);
        EXPECT_FALSE(box(u"b"_s).placeCalls.back().stretchLast);
        EXPECT_EQ(box(u"c"_s).placeCalls.back().stretchLast, stretchLast);
    }
}

// With no children, the area is returned as given, and an empty area stays empty rather than being
// replaced by the inner rectangle.
TEST_F(LayoutTest, UsesTheGivenAreaWhenThereAreNoChildren) {
    Read(QString());

    EXPECT_EQ(LayoutChildren(form_, TRect{1, 2, 3, 4}, *root_, false, true), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(LayoutChildren(form_, TRect{}, *root_, false, true), TRect{});
}

// The host fills the form, so its inner area runs from 8 to 292. A box 400 wide starting at 8 ends
// at 408, which is 408 - 292 = 116 past the edge. With resizing off, the shortfall leaves the call
// and the form keeps its size.
TEST_F(LayoutTest, PassesAShortfallOnWhenItMayNotResize) {
    Read(u"<box name=\"a\" width=\"400\"/>"_s);
    QWidget* host = FillingHost();

    try {
        LayoutChildren(*host, TRect{}, *root_, false, false);
        FAIL() << "no shortfall";
    } catch (const ExiDoesntFit& shortfall) {
        EXPECT_EQ(shortfall.DeltaX(), 116);
        EXPECT_EQ(shortfall.DeltaY(), 0);
    }
    EXPECT_EQ(form_.size(), QSize(300, 200));
}

// `grownForm` is the size both the form and its filling host must reach.
struct GrowthCase {
    const char* name;
    QString elements;
    QSize grownForm;
    int passes; // Place calls of the element named "last"
};

void PrintTo(const GrowthCase& growth, std::ostream* out) {
    *out << growth.name;
}

class LayoutGrowthTest : public LayoutTest, public ::testing::WithParamInterface<GrowthCase> {};

// Each shortfall must grow the form by exactly its amount before another pass is made. After the
// last pass, the box named "last" must fit inside the host's inner area.
TEST_P(LayoutGrowthTest, GrowsTheFormByExactlyTheShortfallsAndStartsAgain) {
    const GrowthCase& growth = GetParam();
    Read(growth.elements);
    QWidget* host = FillingHost();

    // Resizing is allowed here, so shortfalls are absorbed by growing the form instead of being
    // thrown.
    LayoutChildren(*host, TRect{}, *root_, false, true);

    EXPECT_EQ(form_.size(), growth.grownForm);
    EXPECT_EQ(host->size(), growth.grownForm);
    EXPECT_EQ(box(u"last"_s).placeCalls.size(), static_cast<std::size_t>(growth.passes));
    // After the last pass everything is inside the host's inner area.
    const TRect inner = GetInnerRect(*host, 0, 0);
    const QRect placed = box(u"last"_s).control()->geometry();
    // Only the right edge is checked, because the box's left edge is at the inset and the growth
    // cases here mostly push across.
    EXPECT_LE(placed.x() + placed.width(), inner.Right);
}

// Traces at a 300 x 200 form with inner area 8..292 by 8..192. 284 x 184 fits exactly, in one
// pass. Width 400 is 116 short, giving 416. Height 300 ends at 308, giving 316. Boxes of 100 and
// 100 end at 116 + 100 = 216, which is 24 short, giving 224. Width 300 is 16 short across, and
// height 200 placed at 36 ends at 236, which is 44 short. A panel of 170 ends at 178, and the next
// box at 186..206 is 14 short.
INSTANTIATE_TEST_SUITE_P(
    Shortfalls, LayoutGrowthTest,
    ::testing::Values(
        GrowthCase{"fits", u"<box name=\"last\" width=\"284\" height=\"184\"/>"_s, {300, 200}, 1},
        GrowthCase{"too wide", u"<box name=\"last\" width=\"400\"/>"_s, {416, 200}, 2},
        GrowthCase{"too tall", u"<box name=\"last\" height=\"300\"/>"_s, {300, 316}, 2},
        GrowthCase{
            "both at once", u"<box name=\"last\" width=\"400\" height=\"300\"/>"_s, {416, 316}, 2},
        GrowthCase{"second child too tall",
                   u"<box name=\"a\" height=\"100\"/><box name=\"last\" height=\"100\"/>"_s,
                   {300, 224},
                   2},
        GrowthCase{"two shortfalls one after the other",
                   u"<box name=\"a\" width=\"300\"/><box name=\"last\" height=\"200\"/>"_s,
                   {316, 244},
                   2},
        GrowthCase{"inside nested containers",
                   u"<panel><panel><box name=\"last\" width=\"400\"/></panel></panel>"_s,
                   {416, 200},
                   2},
        GrowthCase{"after a nested container",
                   u"<panel><box name=\"a\" height=\"170\"/></panel><box name=\"last\"/>"_s,
                   {300, 214},
                   2}),
    testsupport::caseName);

// How often box "a", always placed first, must be placed in the whole layout.
struct RepeatCase {
    const char* name;
    QString elements;
    std::size_t firstPlacements; // Place calls of the element named "a"
};

void PrintTo(const RepeatCase& repeat, std::ostream* out) {
    *out << repeat.name;
}

class LayoutRepeatTest : public LayoutTest, public ::testing::WithParamInterface<RepeatCase> {};

// Placing every child again for every shortfall made a tall description take quadratic time.
TEST_P(LayoutRepeatTest, PlacesTheChildrenAboveAShortfallAgainOnlyWhenItIsAcross) {
    Read(GetParam().elements);
    QWidget* host = FillingHost();

    LayoutChildren(*host, TRect{}, *root_, false, true);

    EXPECT_EQ(box(u"a"_s).placeCalls.size(), GetParam().firstPlacements);
}

// "b1" ends at 216, which is 24 past 192, a shortfall in height only, so "a" is placed once. "b3"
// and "b4" are 400 wide, which is across, so "a" is placed twice. A height shortfall inside a
// panel still counts as in height.
INSTANTIATE_TEST_SUITE_P(
    Shortfalls, LayoutRepeatTest,
    ::testing::Values(
        RepeatCase{"in height",
                   u"<box name=\"a\" height=\"100\"/><box name=\"b1\" height=\"100\"/>"
                   "<box name=\"b2\" height=\"100\"/>"_s,
                   1},
        RepeatCase{"across", u"<box name=\"a\"/><box name=\"b3\" width=\"400\"/>"_s, 2},
        RepeatCase{"both at once",
                   u"<box name=\"a\"/><box name=\"b4\" width=\"400\" height=\"300\"/>"_s, 2},
        RepeatCase{"in height inside a nested container",
                   u"<box name=\"a\"/><panel><box name=\"b5\" height=\"300\"/></panel>"_s, 1}),
    testsupport::caseName);

// Each panel becomes the parent of what it holds. The inner panel sits at 0, 0 in the outer one,
// with no inset, and is sized to its single 400 x 20 box.
TEST_F(LayoutTest, NestedContainersPlaceTheirChildrenInTheirOwnWindows) {
    Read(u"<panel name=\"outer\"><panel name=\"inner\"><box name=\"last\" width=\"400\"/></panel>"
         "</panel>"_s);
    QWidget* host = FillingHost();

    LayoutChildren(*host, TRect{}, *root_, false, true);

    const auto& outer = NodeAs<TestPanelNode>(root_->FindNode(u"outer"_s));
    const auto& inner = NodeAs<TestPanelNode>(root_->FindNode(u"inner"_s));
    EXPECT_EQ(outer.panel()->parentWidget(), host);
    EXPECT_EQ(inner.panel()->parentWidget(), outer.panel());
    EXPECT_EQ(box(u"last"_s).control()->parentWidget(), inner.panel());
    EXPECT_EQ(inner.panel()->geometry(), QRect(0, 0, 400, 20));
}

// The host fills "middle", which fills the form. Growing the host by 116 must carry through both
// docks, so the form reaches 416 as well.
TEST_F(LayoutTest, GrowsTheFormThroughAChainOfFillingWindows) {
    Read(u"<box name=\"last\" width=\"400\"/>"_s);
    QWidget* middle = FillingHost();
    auto* dock = new platform::DockLayout(middle);
    auto* host = new QWidget;
    dock->addWidget(host, platform::Align::Client);

    LayoutChildren(*host, TRect{}, *root_, false, true);

    EXPECT_EQ(form_.size(), QSize(416, 200));
    EXPECT_EQ(host->size(), QSize(416, 200));
}

// The host here is a plain child at 10, 10 and not in any layout. It is widened itself from 300 to
// 416 while the 600-wide form is left alone. Its height of 100 already holds the 20-high box.
TEST_F(LayoutTest, GrowsAFreeStandingChildWindowItself) {
    Read(u"<box name=\"last\" width=\"400\"/>"_s);
    form_.resize(600, 200);
    auto* host = new QWidget(&form_);
    host->setGeometry(10, 10, 300, 100);

    LayoutChildren(*host, TRect{}, *root_, false, true);

    EXPECT_EQ(host->geometry(), QRect(10, 10, 416, 100));
    EXPECT_EQ(form_.size(), QSize(600, 200));
}

// `hostAlign` is how the host is docked in the form, and `formMaximumWidth` caps how wide the form
// may grow.
struct CantResizeCase {
    const char* name;
    QString elements;
    platform::Align hostAlign;
    int formMaximumWidth;
};

void PrintTo(const CantResizeCase& refusal, std::ostream* out) {
    *out << refusal.name;
}

class LayoutRefusalTest : public LayoutTest,
                          public ::testing::WithParamInterface<CantResizeCase> {};

// Every case needs the host 116 or more wider and has no way to get it. The host is docked to the
// top or left, or the form's maximum width of 350 is below 416, or the width is beyond the screen
// or near the int maximum.
TEST_P(LayoutRefusalTest, EndsWithCantResizeContainer) {
    const CantResizeCase& refusal = GetParam();
    Read(refusal.elements);
    form_.resize(300, 200);
    form_.setMaximumWidth(refusal.formMaximumWidth);
    auto* dock = new platform::DockLayout(&form_);
    auto* host = new QWidget;
    // The size given here matters for the top and left docks, where the host does not take on the
    // whole form.
    host->resize(300, 150);
    dock->addWidget(host, refusal.hostAlign);

    try {
        LayoutChildren(*host, TRect{}, *root_, false, true);
        FAIL() << "no error";
    } catch (const ExiCantResizeContainer& error) {
        EXPECT_EQ(error.message(), u"Can't resize container!"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutRefusalTest,
    ::testing::Values(
        CantResizeCase{"host docked to the top", u"<box name=\"a\" width=\"400\"/>"_s,
                       platform::Align::Top, QWIDGETSIZE_MAX},
        CantResizeCase{"host docked to the left", u"<box name=\"a\" width=\"400\"/>"_s,
                       platform::Align::Left, QWIDGETSIZE_MAX},
        CantResizeCase{"form at its maximum width", u"<box name=\"a\" width=\"400\"/>"_s,
                       platform::Align::Client, 350},
        CantResizeCase{"wider than the screen", u"<box name=\"a\" width=\"100000\"/>"_s,
                       platform::Align::Client, QWIDGETSIZE_MAX},
        CantResizeCase{"beyond any window size", u"<box name=\"a\" width=\"2147483000\"/>"_s,
                       platform::Align::Client, QWIDGETSIZE_MAX}),
    testsupport::caseName);

// The attempt fails, yet the form it tried to grow must still fit within the screen's available
// area.
TEST_F(LayoutTest, ATopLevelWindowNeverGrowsBeyondTheScreen) {
    Read(u"<box name=\"a\" width=\"100000\"/>"_s);
    QWidget* host = FillingHost();

    // 100000 plus the 16 of inset exceeds any screen, so the call ends with the refusal.
    EXPECT_THROW(LayoutChildren(*host, TRect{}, *root_, false, true), ExiCantResizeContainer);

    const QSize screen = form_.screen()->availableGeometry().size();
    EXPECT_LE(form_.width(), screen.width());
    EXPECT_LE(form_.height(), screen.height());
}

// A fixed 100 x 100 area stays the same however large the host grows, so the shortfall could never
// be absorbed. The call must refuse rather than grow again and again.
TEST_F(LayoutTest, RefusesToResizeForAFixedAreaInsteadOfGrowingForever) {
    Read(u"<box name=\"a\" width=\"400\"/>"_s);
    QWidget* host = FillingHost();

    EXPECT_THROW(LayoutChildren(*host, TRect{0, 0, 100, 100}, *root_, false, true),
                 ExiCantResizeContainer);
}

// A row that only has to exist for the label adjuster.
class IdleRow : public TxiLabelAlignedRow {
public:
    // The row has no widgets and reports zero widths, so registering it gives the adjuster an
    // entry with nothing to align.
    QWidget* RowLabel() const override { return nullptr; }
    QWidget* RowControl() const override { return nullptr; }
    QWidget* RowRightLabel() const override { return nullptr; }
    int RowMinWidth() const override { return 0; }
    int RowRightEdge() const override { return 0; }
};

// The row is registered before the pass. A box leaves the adjuster's group empty, so an empty
// group afterwards shows that the pass cleared the earlier entry at its start.
TEST_F(LayoutTest, EmptiesTheLabelAlignmentGroupAtTheStartOfEveryPass) {
    Read(u"<box name=\"a\"/>"_s);
    form_.resize(300, 200);
    IdleRow row;
    LabelAdjuster().RegisterNode(form_, row);

    LayoutChildren(form_, TRect{}, *root_, false, false);

    EXPECT_TRUE(LabelAdjuster().Nodes().empty());
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DockLayout.h"

#include "platform/widgets/OwnedWidget.h"
#include "platform/widgets/ScreenMetrics.h"
#include "support/TestNames.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using platform::Align;

class DockLayoutTest : public ::testing::Test {
protected:
    // Creates a parentless widget at the given size and hands it to the parent's dock layout. The
    // size set here is what the layout keeps across the docked edge; for example, a Top widget of
    // {10, 30} keeps height 30 and gets the full width.
    QWidget* Docked(QWidget& parent, Align align, QSize size) {
        auto* widget = new QWidget;
        widget->resize(size);
        dockOf(parent).addWidget(widget, align);
        return widget;
    }

    // Returns the DockLayout already installed on parent, or installs a new one on it. Repeated
    // calls therefore share one layout, so widgets docked one after another stack on it.
    static platform::DockLayout& dockOf(QWidget& parent) {
        if (auto* dock = qobject_cast<platform::DockLayout*>(parent.layout()))
            return *dock;
        return *new platform::DockLayout(&parent);
    }

    // The host window for most tests; widgets given to its layout are expected to end up as its
    // children and are destroyed with it.
    QWidget form_;
};

// Edges are docked before the filling window. Top takes 0..30 and bottom takes 200-40=160..200.
// The left and right edges share the remaining 130 rows, with right at 300-60=240. Client gets
// what is left: x 50, width 300-50-60=190. A None widget keeps its own geometry.
TEST_F(DockLayoutTest, DocksEdgesFirstAndFillsWhatIsLeft) {
    form_.resize(300, 200);
    // Added in an order unlike the docking order, which does not depend on it.
    QWidget* client = Docked(form_, Align::Client, {10, 10});
    QWidget* right = Docked(form_, Align::Right, {60, 10});
    QWidget* left = Docked(form_, Align::Left, {50, 10});
    QWidget* bottom = Docked(form_, Align::Bottom, {10, 40});
    QWidget* top = Docked(form_, Align::Top, {10, 30});
    QWidget* loose = Docked(form_, Align::None, {10, 10});
    loose->move(5, 5);

    EXPECT_EQ(top->geometry(), QRect(0, 0, 300, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 160, 300, 40));
    EXPECT_EQ(left->geometry(), QRect(0, 30, 50, 130));
    EXPECT_EQ(right->geometry(), QRect(240, 30, 60, 130));
    EXPECT_EQ(client->geometry(), QRect(50, 30, 190, 130));
    EXPECT_EQ(loose->geometry(), QRect(5, 5, 10, 10));
}

TEST_F(DockLayoutTest, StacksWindowsOfOneEdgeInTheOrderTheyWereAdded) {
    form_.resize(300, 200);
    // The first Bottom widget sits at the very edge (200-20=180), and the second stacks above it
    // (180-30=150).
    QWidget* first = Docked(form_, Align::Bottom, {10, 20});
    QWidget* second = Docked(form_, Align::Bottom, {10, 30});

    EXPECT_EQ(first->geometry(), QRect(0, 180, 300, 20));
    EXPECT_EQ(second->geometry(), QRect(0, 150, 300, 30));
}

TEST_F(DockLayoutTest, LeavesHiddenWindowsOut) {
    form_.resize(300, 200);
    QWidget* hidden = Docked(form_, Align::Top, {10, 30});
    // A hidden Top widget reserves no strip, so the client gets the whole 300 x 200.
    hidden->hide();
    QWidget* client = Docked(form_, Align::Client, {10, 10});

    EXPECT_EQ(client->geometry(), QRect(0, 0, 300, 200));
}

TEST_F(DockLayoutTest, ReportsAlignmentsAndTakesNewOnes) {
    form_.resize(300, 200);
    QWidget* panel = Docked(form_, Align::Top, {10, 30});
    // A child that was never docked reports None, as does the host itself, which is not in any
    // layout.
    auto* plain = new QWidget(&form_);

    EXPECT_EQ(platform::alignmentOf(*panel), Align::Top);
    EXPECT_EQ(platform::alignmentOf(*plain), Align::None);
    EXPECT_EQ(platform::alignmentOf(form_), Align::None);

    // Changing the alignment re-docks at once, with no event processing: the panel now fills the
    // whole form.
    dockOf(form_).setAlign(panel, Align::Client);
    EXPECT_EQ(platform::alignmentOf(*panel), Align::Client);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 300, 200));
}

TEST_F(DockLayoutTest, AResizeDocksTheWholeHiddenTreeAtOnce) {
    form_.resize(300, 200);
    QWidget* buttons = Docked(form_, Align::Bottom, {10, 37});
    QWidget* panel = Docked(form_, Align::Client, {10, 10});
    QWidget* inner = Docked(*panel, Align::Client, {10, 10});

    // The form was never shown, so no resize events are delivered, yet the nested panel's layout
    // is docked too. The button strip lands at 300-37=263.
    EXPECT_TRUE(platform::resizeWindow(form_, {400, 300}));

    EXPECT_EQ(buttons->geometry(), QRect(0, 263, 400, 37));
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 400, 263));
    EXPECT_EQ(inner->geometry(), QRect(0, 0, 400, 263));
}

TEST_F(DockLayoutTest, FollowsResizesOfAShownWindow) {
    form_.resize(300, 200);
    QWidget* panel = Docked(form_, Align::Client, {10, 10});
    form_.show();

    form_.resize(350, 250);
    // A shown window gets its resize through the event loop, so events must be processed before
    // the layout has followed.
    QCoreApplication::processEvents();

    EXPECT_EQ(panel->size(), form_.size());
}

TEST_F(DockLayoutTest, ForgetsAWindowThatIsDeleted) {
    form_.resize(300, 200);
    QWidget* top = Docked(form_, Align::Top, {10, 30});
    QWidget* client = Docked(form_, Align::Client, {10, 10});

    delete top;
    // After the widget is deleted, realign must drop its entry; otherwise count would still be 2
    // and the client would start below a 30-pixel gap.
    platform::realign(form_);

    EXPECT_EQ(dockOf(form_).count(), 1);
    EXPECT_EQ(client->geometry(), QRect(0, 0, 300, 200));
}

// Width is the largest of the top minimum (100), the bottom minimum (80) and left 50 + client 20 +
// right 60 = 130. Height is top 30 + bottom 20 + client minimum 15 = 65, because left and right
// ask for no height beyond that.
TEST_F(DockLayoutTest, HintsTheSizeTheDockedWindowsNeed) {
    Docked(form_, Align::Top, {10, 30})->setMinimumWidth(100);
    Docked(form_, Align::Bottom, {10, 20})->setMinimumWidth(80);
    Docked(form_, Align::Left, {50, 10});
    Docked(form_, Align::Right, {60, 10});
    Docked(form_, Align::Client, {10, 10})->setMinimumSize(20, 15);

    // Across their edges the docked windows keep their sizes; along them they ask for
    // their minimum, as the filling window does in both directions.
    EXPECT_EQ(dockOf(form_).sizeHint(), QSize(130, 65));
}

TEST_F(DockLayoutTest, KeepsATopLevelWindowWithItsFrameWithinTheScreenBeforeItIsShown) {
    const QRect available(0, 0, 640, 480);
    // Pins the available screen area to 640 x 480 while screen lives, so the results do not depend
    // on the real desktop.
    const platform::AvailableScreenOverride screen(available);
    // Until the window is shown, the desktop has not framed it.
    ASSERT_EQ(form_.frameGeometry(), form_.geometry());
    const QMargins frame = platform::windowFrameMargins(form_);
    EXPECT_GT(frame.top(), 0);
    EXPECT_GT(frame.left(), 0);

    // The full area does not fit once the estimated frame is added, so resizeWindow reports false
    // and shrinks the window to the area minus the frame. A small size fits and reports true.
    EXPECT_FALSE(platform::resizeWindow(form_, available.size()));
    EXPECT_EQ(form_.size(), available.marginsRemoved(frame).size());
    EXPECT_TRUE(platform::resizeWindow(form_, {200, 100}));
}

TEST_F(DockLayoutTest, AShownWindowsFrameIsTheEstimateForTheOthers) {
    QWidget framed;
    framed.show();
    QCoreApplication::processEvents();
    const QRect client = framed.geometry();
    const QRect frame = framed.frameGeometry();
    // QRect right() and bottom() are both inclusive, so subtracting them gives the true right and
    // bottom frame widths.
    const QMargins real(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    if (real.isNull())
        GTEST_SKIP() << "this platform frames no window";
    EXPECT_EQ(platform::windowFrameMargins(framed), real);
    // A window that has not been shown yet gets the margins measured on the shown one as its
    // estimate.
    EXPECT_EQ(platform::windowFrameMargins(form_), real);
}

// name labels the case; client is the requested client rectangle and placed is the expected one.
struct PlacementCase {
    const char* name;
    QRect client;
    QRect placed;
};

class ClientGeometryTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ClientGeometryTest, PutsTheWholeFramedWindowInTheArea) {
    // A 1000 x 700 area beside a 40-pixel panel, and a frame of 2 pixels with a 20-pixel title.
    const QRect area(40, 0, 1000, 700);
    const QMargins frame(2, 22, 2, 2);
    EXPECT_EQ(platform::clientGeometryWithin(area, frame, GetParam().client), GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ClientGeometryTest,
    ::testing::Values(
        PlacementCase{"inside", {100, 100, 300, 200}, {100, 100, 300, 200}},
        PlacementCase{"below the bottom", {100, 600, 300, 200}, {100, 498, 300, 200}},
        PlacementCase{"title above the top", {100, 10, 300, 200}, {100, 22, 300, 200}},
        PlacementCase{"left of the area", {0, 100, 300, 200}, {42, 100, 300, 200}},
        PlacementCase{"right of the area", {900, 100, 300, 200}, {738, 100, 300, 200}},
        PlacementCase{"taller than the area", {100, 50, 300, 900}, {100, 22, 300, 676}},
        PlacementCase{"larger than the area", {-5, -5, 2000, 2000}, {42, 22, 996, 676}}),
    testsupport::caseName);

TEST_F(DockLayoutTest, ReportsASizeTheWindowRefuses) {
    form_.setMaximumSize(250, 250);
    auto* child = new QWidget(&form_);
    child->setMinimumWidth(100);

    // The form's maximum of 250 refuses a width of 300. The child refuses anything narrower than
    // its minimum of 100.
    EXPECT_FALSE(platform::resizeWindow(form_, {300, 100}));
    EXPECT_FALSE(platform::resizeWindow(*child, {50, 10}));
    EXPECT_TRUE(platform::resizeWindow(*child, {5000, 10})); // a child window is not limited
}

// The OwnedWidget released while the parent lives deletes its widget and leaves the parent one
// child. The other widget is deleted with the parent, and its holder then reads as null instead of
// dangling.
TEST(OwnedWidgetTest, DeletesItsWidgetOnceWhicheverSideGoesFirst) {
    platform::OwnedWidget<QWidget> keptByOwner(new QWidget);
    platform::OwnedWidget<QWidget> takenByParent(new QWidget);
    {
        QWidget parent;
        takenByParent->setParent(&parent);
        keptByOwner->setParent(&parent);
        keptByOwner.reset();
        EXPECT_EQ(parent.children().size(), 1);
    }
    EXPECT_FALSE(takenByParent);
    EXPECT_EQ(takenByParent.get(), nullptr);
}

} // namespace

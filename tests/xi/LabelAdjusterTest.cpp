// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestNames.h"
#include "xi/XIControls.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Found by argument lookup, so beside the type it prints, not in this file's namespace.
void PrintTo(const TxiRowLine& line, std::ostream* out) {
    *out << "control " << line.controlLeft << " +" << line.controlWidth << " (min " << line.minWidth
         << "), room " << line.room << ", labels moved " << line.labelShift << " and "
         << line.rightLabelShift;
}

namespace {

// A left-labeled row placed the way the labeled kinds place it: the label at 0, the
// control 5 pixels after it up to rowRight, or up to a right label that ends there.
class Row : public TxiLabelAlignedRow {
public:
    // Builds the row as a labeled kind would just have placed it: the label over 0..labelWidth,
    // and the control from labelWidth + 5 to rowRight. With a right label, that label ends at
    // rowRight and the control stops 5 pixels before it. Example: label 30, rowRight 300 and right
    // label 40 give a right label at 260..300 and a control at 35..255. The widgets are children
    // of window, which deletes them; Row only points at them.
    Row(QWidget& window, int labelWidth, int minWidth, int rowRight, int rightEdge,
        int rightLabelWidth = 0)
        : label_(new QWidget(&window)), control_(new QWidget(&window)), minWidth_(minWidth),
          rightEdge_(rightEdge) {
        label_->setGeometry(0, 0, labelWidth, 15);
        int controlRight = rowRight;
        if (rightLabelWidth > 0) {
            rightLabel_ = new QWidget(&window);
            rightLabel_->setGeometry(rowRight - rightLabelWidth, 0, rightLabelWidth, 15);
            controlRight = rightLabel_->x() - 5;
        }
        const int controlLeft = labelWidth + 5;
        control_->setGeometry(controlLeft, 0, controlRight - controlLeft, 20);
    }

    // The adjuster reads the widgets and limits through these overrides. RowRightLabel is null for
    // a row built without a right label.
    QWidget* RowLabel() const override { return label_; }
    QWidget* RowControl() const override { return control_; }
    QWidget* RowRightLabel() const override { return rightLabel_; }
    int RowMinWidth() const override { return minWidth_; }
    int RowRightEdge() const override { return rightEdge_; }

private:
    QWidget* label_;
    QWidget* control_;
    // Stays null unless the constructor got a positive rightLabelWidth; PlaceOf turns that null
    // into -1.
    QWidget* rightLabel_ = nullptr;
    int minWidth_;
    // The farthest right the row may end when it moves as a whole. The cases show that the
    // control, or the right label if there is one, may not pass it.
    int rightEdge_;
};

// Where a row ended: label left, control left and right, right label left (-1: none).
struct RowPlace {
    int labelLeft;
    int controlLeft;
    int controlRight;
    int rightLabelLeft;
    friend bool operator==(const RowPlace&, const RowPlace&) = default;
};

void PrintTo(const RowPlace& place, std::ostream* out) {
    *out << "label " << place.labelLeft << ", control " << place.controlLeft << ".."
         << place.controlRight << ", right label " << place.rightLabelLeft;
}

// Reads the row back from its widgets, so the test sees what the adjuster actually did to them.
RowPlace PlaceOf(const Row& row) {
    const QWidget* control = row.RowControl();
    return {row.RowLabel()->x(), control->x(), control->x() + control->width(),
            row.RowRightLabel() ? row.RowRightLabel()->x() : -1};
}

// The arguments of one Row, in the constructor's order.
struct RowSpec {
    int labelWidth;
    int minWidth;
    int rowRight;
    int rightEdge;
    int rightLabelWidth;
};

// One scenario: the rows are built in order, and places holds, for each row, what PlaceOf must
// return at the end.
struct AlignCase {
    const char* name;
    std::vector<RowSpec> rows;
    std::vector<RowPlace> places;
};

void PrintTo(const AlignCase& align, std::ostream* out) {
    *out << align.name;
}

class LabelAdjusterTest : public ::testing::TestWithParam<AlignCase> {
protected:
    // LabelAdjuster() hands back the same adjuster on every call, so rows that an earlier test
    // left registered are cleared first.
    void SetUp() override { LabelAdjuster().ClearNodes(); }

    QWidget window_;
};

// Each row is registered and aligned right after it is placed, as the labeled kinds do.
TEST_P(LabelAdjusterTest, LinesUpTheControlsOfTheRows) {
    // Held through unique_ptr so each Row keeps its address while the vector grows, because the
    // adjuster is given references to the rows.
    std::vector<std::unique_ptr<Row>> rows;
    for (const RowSpec& spec : GetParam().rows) {
        rows.push_back(std::make_unique<Row>(window_, spec.labelWidth, spec.minWidth, spec.rowRight,
                                             spec.rightEdge, spec.rightLabelWidth));
        // Aligning after every registration means a wider label that comes later moves the rows
        // registered before it. Case one traced: row 60 sets the target 65, so row 30 narrows from
        // 35..300 to 65..300 and its label shifts 30 to x 30. Row 45 then narrows from 50 to 65,
        // with its label at 15.
        LabelAdjuster().RegisterNode(window_, *rows.back());
        LabelAdjuster().AlignNodes();
    }

    std::vector<RowPlace> places;
    for (const auto& row : rows)
        places.push_back(PlaceOf(*row));
    EXPECT_EQ(places, GetParam().places);
}

// The cases trace an earlier row with label 30 meeting a later target of 65. With min width 250,
// narrowing 35..300 to 235 pixels is not allowed, so the row moves 30 to the right: allowed when
// rightEdge is 400, refused at 300. A right label of 40 sits at 260 and stays there while the
// control narrows to 65..255. When min 200 forbids narrowing, the control and right label move 30
// together, unless the right label would then end at 330, past an edge of 300.
INSTANTIATE_TEST_SUITE_P(
    Rows, LabelAdjusterTest,
    ::testing::Values(
        AlignCase{"labels of three widths: the right edges stay",
                  {{30, 50, 300, 300, 0}, {60, 50, 300, 300, 0}, {45, 50, 300, 300, 0}},
                  {{30, 65, 300, -1}, {0, 65, 300, -1}, {15, 65, 300, -1}}},
        AlignCase{"a row that would get too narrow moves as a whole",
                  {{30, 250, 300, 400, 0}, {60, 50, 400, 400, 0}},
                  {{30, 65, 330, -1}, {0, 65, 400, -1}}},
        AlignCase{"a row that would leave its area stays",
                  {{30, 250, 300, 300, 0}, {60, 50, 300, 300, 0}},
                  {{0, 35, 300, -1}, {0, 65, 300, -1}}},
        AlignCase{"a right label stays while the control narrows",
                  {{30, 50, 300, 300, 40}, {60, 50, 300, 300, 0}},
                  {{30, 65, 255, 260}, {0, 65, 300, -1}}},
        AlignCase{"a right label moves with its row",
                  {{30, 200, 300, 400, 40}, {60, 50, 400, 400, 0}},
                  {{30, 65, 285, 290}, {0, 65, 400, -1}}},
        AlignCase{"a right label that would pass the edge keeps the row",
                  {{30, 200, 300, 300, 40}, {60, 50, 300, 300, 0}},
                  {{0, 35, 255, 260}, {0, 65, 300, -1}}}),
    testsupport::caseName);

// ---- Lining one row up to the targets its group met --------------------------------------

struct LineCase {
    // Each TxiRowLine reads as control left, control width, min width and room, then the label
    // shift and right label shift, as PrintTo shows them. Omitted shifts are zero.
    const char* name;
    TxiRowLine row;
    std::vector<int> targets;
    TxiRowLine aligned;
};

void PrintTo(const LineCase& line, std::ostream* out) {
    *out << line.name;
}

class AlignedRowLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(AlignedRowLineTest, FollowsEveryTargetInTurn) {
    // AlignedRowLine takes the targets in the order given, and each step starts from the line the
    // step before left.
    EXPECT_EQ(AlignedRowLine(GetParam().row, GetParam().targets), GetParam().aligned);
}

// The rule the cases trace has three outcomes. A target at or left of the control changes nothing.
// Otherwise the control narrows by the difference if it stays at least its min width; else it
// moves whole by the difference if room allows; else the line stays. Narrowing shifts only the
// label, while moving shifts both labels and uses up room. Example: {35, 265, 240, 100} cannot
// narrow to 235 < 240, so it moves 30 and keeps room 70; then target 70 narrows it by 5 to 260.
INSTANTIATE_TEST_SUITE_P(
    Targets, AlignedRowLineTest,
    ::testing::Values(
        LineCase{
            "targets at or left of the control", {65, 235, 50, 100}, {40, 65}, {65, 235, 50, 100}},
        LineCase{"narrows to the target", {35, 265, 50, 100}, {65}, {65, 235, 50, 100, 30, 0}},
        LineCase{"moves as a whole when too narrow",
                 {35, 265, 250, 100},
                 {65},
                 {65, 265, 250, 70, 30, 30}},
        LineCase{"stays when it may neither narrow nor move",
                 {35, 265, 250, 20},
                 {65},
                 {35, 265, 250, 20}},
        LineCase{
            "narrows to several targets", {35, 265, 50, 100}, {50, 65}, {65, 235, 50, 100, 30, 0}},
        // Straight to 130 it would move as a whole at its full width of 265.
        LineCase{"narrows, then moves keeping the narrower width",
                 {35, 265, 200, 100},
                 {65, 130},
                 {130, 235, 200, 35, 95, 65}},
        LineCase{"moves, then narrows", {35, 265, 240, 100}, {65, 70}, {70, 260, 240, 70, 35, 30}},
        LineCase{"stays at a target out of reach, yet follows a nearer one first",
                 {35, 265, 250, 40},
                 {65, 200},
                 {65, 265, 250, 10, 30, 30}}),
    testsupport::caseName);

// ---- Groups -------------------------------------------------------------------------------

TEST(LabelAdjusterGroupTest, ARowPlacedAgainLinesUpFromItsNewPlace) {
    // ClearNodes lines up the group it ends. No AlignNodes is called, yet first is narrowed from
    // its second place 35..250 to 65..250 and its label moves to 30.
    QWidget window;
    Row first(window, 30, 50, 300, 300);
    Row wide(window, 60, 50, 300, 300);
    LabelAdjuster().ClearNodes();
    LabelAdjuster().RegisterNode(window, first);
    LabelAdjuster().RegisterNode(window, wide);
    // Placed again, now ending at 250; its first place is forgotten.
    first.RowControl()->setGeometry(35, 0, 215, 20);
    LabelAdjuster().RegisterNode(window, first);

    LabelAdjuster().ClearNodes();

    EXPECT_EQ(PlaceOf(first), (RowPlace{30, 65, 250, -1}));
    EXPECT_EQ(PlaceOf(wide), (RowPlace{0, 65, 300, -1}));
}

TEST(LabelAdjusterGroupTest, RollingBackForgetsTheLaterRowsAndLinesUpTheRestAgain) {
    QWidget window;
    Row kept(window, 30, 50, 300, 300);
    Row dropped(window, 60, 50, 300, 300);
    LabelAdjuster().ClearNodes();
    LabelAdjuster().RegisterNode(window, kept);
    // The mark is taken while only kept is registered, so rolling back to it drops the row
    // registered afterwards.
    const TxiLabelAdjuster::Mark mark = LabelAdjuster().Marked();
    LabelAdjuster().RegisterNode(window, dropped);
    LabelAdjuster().AlignNodes();

    // AlignNodes had moved kept to label 30 and control 65. The rollback puts it back at 0 and
    // 35..300, the place it was registered with, since no wider row remains.
    LabelAdjuster().RollBack(mark);
    LabelAdjuster().ClearNodes();

    EXPECT_EQ(PlaceOf(kept), (RowPlace{0, 35, 300, -1}));
}

TEST(LabelAdjusterGroupTest, ARowOfAnotherWindowStartsANewGroup) {
    QWidget first;
    QWidget second;
    Row wide(first, 60, 50, 300, 300);
    Row narrow(second, 30, 50, 300, 300);
    LabelAdjuster().ClearNodes();

    // A row of a second window ends the first group. Afterwards Nodes holds only narrow, and
    // narrow's control stays at 35 rather than following wide's 65.
    LabelAdjuster().RegisterNode(first, wide);
    LabelAdjuster().RegisterNode(second, narrow);
    LabelAdjuster().AlignNodes();

    EXPECT_EQ(LabelAdjuster().Nodes(), std::vector<TxiLabelAlignedRow*>{&narrow});
    EXPECT_EQ(LabelAdjuster().CurrentParent(), &second);
    EXPECT_EQ(narrow.RowControl()->x(), 35);
}

TEST(LabelAdjusterGroupTest, AFreedWindowIsNeverTakenForANewOne) {
    auto window = std::make_unique<QWidget>();
    LabelAdjuster().ClearNodes();
    {
        // The row leaves scope before the window is reset, so only the window's destruction is
        // left for the adjuster to notice. CurrentParent must then read null rather than keep the
        // freed address, which a later window could occupy.
        Row row(*window, 60, 50, 300, 300);
        LabelAdjuster().RegisterNode(*window, row);
    }
    window.reset();

    EXPECT_EQ(LabelAdjuster().CurrentParent(), nullptr);
}

TEST(LabelAdjusterGroupTest, ARowThatGoesAwayLeavesTheGroup) {
    QWidget window;
    Row kept(window, 30, 50, 300, 300);
    LabelAdjuster().ClearNodes();
    LabelAdjuster().RegisterNode(window, kept);
    {
        // gone is destroyed at the closing brace while still registered. Nodes must no longer list
        // it, and aligning afterwards must not touch it.
        Row gone(window, 60, 50, 300, 300);
        LabelAdjuster().RegisterNode(window, gone);
    }

    EXPECT_EQ(LabelAdjuster().Nodes(), std::vector<TxiLabelAlignedRow*>{&kept});
    LabelAdjuster().AlignNodes();
    // ClearNodes empties the group once it has been aligned.
    LabelAdjuster().ClearNodes();
    EXPECT_TRUE(LabelAdjuster().Nodes().empty());
}

} // namespace

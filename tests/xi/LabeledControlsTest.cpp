// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "platform/base/XmlDocument.h"
#include "support/TestNames.h"
#include "xi/XIConstruct.h"
#include "xi/XIParser.h"
#include "xi/XITools.h"

#include <QFont>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// ---- Measuring ------------------------------------------------------------------------------

class MeasureTextTest : public ::testing::Test {
protected:
    // Measures on one line: a wrap width of 0 with wrapping off, as every unwrapped measurement in
    // these tests does.
    QSize Measure(const QString& text) const { return MeasureText(window_, text, 0, false); }

    QWidget window_;
};

TEST_F(MeasureTextTest, TreatsTheAmpersandAsTheAccessKeyMark) {
    // A single ampersand adds no width, since it only marks the access key.
    EXPECT_EQ(Measure(u"&File"_s), Measure(u"File"_s));
    // "&&" is one visible ampersand; "&&&B" is a visible ampersand and the mark on B.
    EXPECT_EQ(Measure(u"A&&B"_s), Measure(u"A&&&B"_s));
    // The doubled ampersand still draws one ampersand, so it costs width.
    EXPECT_GT(Measure(u"A&&B"_s).width(), Measure(u"AB"_s).width());
}

TEST_F(MeasureTextTest, StartsANewLineAtALineBreakWithoutWrapping) {
    const QSize one = Measure(u"One"_s);
    // The width is that of the widest line, here "Two words", and the height covers at least two
    // lines.
    const QSize two = Measure(u"One\nTwo words"_s);
    EXPECT_EQ(two.width(), Measure(u"Two words"_s).width());
    EXPECT_GE(two.height(), 2 * one.height());
}

TEST_F(MeasureTextTest, WrapsAtWordBoundariesWithinTheWrapWidth) {
    const QString text = u"Several short words that take far more than one line of a hundred"_s;
    const QSize line = Measure(text);
    // With wrapping on at a width of 100, the text breaks into more than two lines, each narrower
    // than 100. The ASSERT first makes sure that one line alone would not have fitted.
    const QSize wrapped = MeasureText(window_, text, 100, true);
    ASSERT_GT(line.width(), 100);
    EXPECT_LT(wrapped.width(), 100);
    EXPECT_GT(wrapped.height(), 2 * line.height());
}

TEST_F(MeasureTextTest, LetsAWordLongerThanTheWrapWidthPassIt) {
    const QString word = u"Unbreakablewordlongerthanthewidth"_s;
    // A single word cannot break, so wrapping at 40 gives the same size as measuring it unwrapped.
    EXPECT_EQ(MeasureText(window_, word, 40, true), Measure(word));
}

TEST_F(MeasureTextTest, MeasuresInTheParentWindowsFont) {
    // Tripling the point size must more than double the width. That holds only if MeasureText uses
    // the font of the window passed in.
    QFont large = window_.font();
    large.setPointSize(large.pointSize() * 3);
    QWidget largeWindow;
    largeWindow.setFont(large);
    EXPECT_GT(MeasureText(largeWindow, u"Caption"_s, 0, false).width(),
              2 * Measure(u"Caption"_s).width());
}

// ---- Placing one labeled control -------------------------------------------------------------

constexpr int areaLeft = 10;
// The area the single control is placed in runs from left 10 and top 20 to right 310; Place gets a
// bottom of 1000, far below anything placed. controlHeight matches the height="24" that every case
// puts in its markup.
constexpr int areaTop = 20;
constexpr int areaRight = 310;
constexpr int controlHeight = 24;

// What a case's expectations are computed from.
struct Metrics {
    // Measured in the test window after placing, so the expectations follow the font the test runs
    // with instead of fixed pixel sizes.
    QSize label;      // size of the left (or only) label's text
    QSize rightLabel; // size of the right label's text
};

// nullopt for a label means the node must create no such label. cursorY is where the cursor must
// end, with its x staying at areaLeft.
struct Expected {
    std::optional<TRect> label;
    TRect control;
    std::optional<TRect> rightLabel;
    int cursorY;
};

// The top of a label centred on the control row.
int CentredTop(QSize label) {
    // Integer halving rounds down: a label 15 high gets top 20 + 9 / 2 = 24, the same top as a
    // label 16 high.
    return areaTop + (controlHeight - label.height()) / 2;
}

TRect At(int left, int top, QSize size) {
    // Edges from a top-left corner and a size: right and bottom are the left and top plus the
    // width and height.
    return {left, top, left + size.width(), top + size.height()};
}

TRect ControlRow(int left, int right, int top = areaTop) {
    return {left, top, right, top + controlHeight};
}

struct PlaceCase {
    // attributes go into the markup as written, so XML escapes apply and &amp; reaches the node as
    // &. An empty labelText or rightLabelText means the node must make no such label; it is then
    // measured as an empty string.
    const char* name;
    const char* attributes;
    QString labelText; // empty: no label
    QString rightLabelText;
    std::function<Expected(const Metrics&)> expected;
};

void PrintTo(const PlaceCase& placeCase, std::ostream* out) {
    *out << placeCase.name;
}

class LabeledPlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    // Pins the screen to 96 dpi, where markup pixels are used unscaled. LabeledWidthsTest shows
    // they grow by half at 144 dpi.
    ScopedScreen screen_{96, 96};
};

TEST_P(LabeledPlaceTest, PlacesLabelsAndControlByTheLabelPosition) {
    const PlaceCase& c = GetParam();
    TestInterface ui(u"<testedit name=\"v\" height=\"24\" "_s + QLatin1StringView(c.attributes) +
                     u"/>"_s);
    auto& node = ui.Node<TestEditNode>(u"v"_s);
    QPoint cursor(areaLeft, areaTop);
    // Place gets the area's edges and moves cursor below whatever it placed.
    node.Place(ui.Window(), {areaLeft, areaTop, areaRight, 1000}, false, cursor);

    const Metrics metrics{MeasureText(ui.Window(), c.labelText, 0, false),
                          MeasureText(ui.Window(), c.rightLabelText, 0, false)};
    const Expected expected = c.expected(metrics);
    EXPECT_EQ(EdgesOf(*node.Control()), expected.control);
    EXPECT_EQ(cursor, QPoint(areaLeft, expected.cursorY));
    // ASSERT rather than EXPECT, so a missing label stops the test before the code below
    // dereferences it.
    ASSERT_EQ(node.Label() != nullptr, expected.label.has_value());
    ASSERT_EQ(node.RightLabel() != nullptr, expected.rightLabel.has_value());
    if (node.Label()) {
        EXPECT_EQ(EdgesOf(*node.Label()), *expected.label);
        EXPECT_EQ(node.Label()->text(), c.labelText);
        // The label's buddy is the control, so the label's access key hands focus to the control.
        EXPECT_EQ(node.Label()->buddy(), node.Control());
        EXPECT_EQ(node.Label()->parentWidget(), &ui.Window());
    }
    if (node.RightLabel()) {
        EXPECT_EQ(EdgesOf(*node.RightLabel()), *expected.rightLabel);
        EXPECT_EQ(node.RightLabel()->text(), c.rightLabelText);
        EXPECT_EQ(node.RightLabel()->buddy(), node.Control());
    }
    // The recorded right edge is the area's right, even in the maxwidth cases where the control
    // ends short of it.
    EXPECT_EQ(node.RightEdge(), areaRight);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LabeledPlaceTest,
    ::testing::Values(
        PlaceCase{"TopWithCaption",
                  "caption=\"&amp;Name\"",
                  u"&Name"_s,
                  {},
                  [](const Metrics& m) {
                      // The control starts 2 pixels below the label. Example: a label 16 high puts
                      // the control top at 38 and the cursor at 62.
                      const int controlTop = areaTop + m.label.height() + 2;
                      return Expected{At(areaLeft, areaTop, m.label),
                                      ControlRow(areaLeft, areaRight, controlTop), std::nullopt,
                                      controlTop + controlHeight};
                  }},
        PlaceCase{"TopWithoutCaption",
                  "",
                  {},
                  {},
                  [](const Metrics&) {
                      // Without a caption there is no label and no 2-pixel gap, so the control
                      // starts at the area's top.
                      return Expected{std::nullopt, ControlRow(areaLeft, areaRight), std::nullopt,
                                      areaTop + controlHeight};
                  }},
        PlaceCase{"TopWithMaxWidth",
                  "caption=\"Name\" maxwidth=\"100\"",
                  u"Name"_s,
                  {},
                  [](const Metrics& m) {
                      // maxwidth cuts the control to 100 pixels from the area's left, giving
                      // 10..110 and leaving the rest of the row empty.
                      const int controlTop = areaTop + m.label.height() + 2;
                      return Expected{At(areaLeft, areaTop, m.label),
                                      ControlRow(areaLeft, areaLeft + 100, controlTop),
                                      std::nullopt, controlTop + controlHeight};
                  }},
        PlaceCase{"NegativeMaxWidthLeavesNoWidth",
                  "maxwidth=\"-5\"",
                  {},
                  {},
                  [](const Metrics&) {
                      // A negative maxwidth leaves a control zero pixels wide, from 10 to 10.
                      return Expected{std::nullopt, ControlRow(areaLeft, areaLeft), std::nullopt,
                                      areaTop + controlHeight};
                  }},
        PlaceCase{"LeftWithCaption",
                  "caption=\"Name:\" labelpos=\"left\"",
                  u"Name:"_s,
                  {},
                  [](const Metrics& m) {
                      // The label is centred vertically on the control row, and the control starts
                      // 5 pixels after it. Example: a label 40 wide puts the control at 55..310.
                      return Expected{At(areaLeft, CentredTop(m.label), m.label),
                                      ControlRow(areaLeft + m.label.width() + 5, areaRight),
                                      std::nullopt, areaTop + controlHeight};
                  }},
        PlaceCase{"LeftInCapitals",
                  "caption=\"Name:\" labelpos=\"LEFT\"",
                  u"Name:"_s,
                  {},
                  [](const Metrics& m) {
                      // The labelpos value is read without regard to letter case.
                      return Expected{At(areaLeft, CentredTop(m.label), m.label),
                                      ControlRow(areaLeft + m.label.width() + 5, areaRight),
                                      std::nullopt, areaTop + controlHeight};
                  }},
        PlaceCase{"LeftWithoutCaption",
                  "labelpos=\"left\"",
                  {},
                  {},
                  [](const Metrics&) {
                      // With no caption, the control takes over the label's place and the 5-pixel
                      // gap as well.
                      return Expected{std::nullopt, ControlRow(areaLeft, areaRight), std::nullopt,
                                      areaTop + controlHeight};
                  }},
        PlaceCase{"LeftWithMaxWidth",
                  "caption=\"Name:\" labelpos=\"left\" maxwidth=\"90\"",
                  u"Name:"_s,
                  {},
                  [](const Metrics& m) {
                      // Here maxwidth counts from the control's own left edge, after the label and
                      // gap.
                      const int controlLeft = areaLeft + m.label.width() + 5;
                      return Expected{At(areaLeft, CentredTop(m.label), m.label),
                                      ControlRow(controlLeft, controlLeft + 90), std::nullopt,
                                      areaTop + controlHeight};
                  }},
        PlaceCase{"BelowWithCaption",
                  "caption=\"Hint\" labelpos=\"below\"",
                  u"Hint"_s,
                  {},
                  [](const Metrics& m) {
                      // The label sits 2 pixels below the control, and the cursor ends under the
                      // label.
                      const int labelTop = areaTop + controlHeight + 2;
                      return Expected{At(areaLeft, labelTop, m.label),
                                      ControlRow(areaLeft, areaRight), std::nullopt,
                                      labelTop + m.label.height()};
                  }},
        PlaceCase{"BelowWithoutCaption",
                  "labelpos=\"below\"",
                  {},
                  {},
                  [](const Metrics&) {
                      // The below mode leaves its 2-pixel gap even without a label, so the cursor
                      // ends at 20 + 24 + 2 = 46.
                      return Expected{std::nullopt, ControlRow(areaLeft, areaRight), std::nullopt,
                                      areaTop + controlHeight + 2};
                  }},
        PlaceCase{"AroundBothSides", "caption=\"Wait|seconds\" labelpos=\"around\"", u"Wait"_s,
                  u"seconds"_s,
                  [](const Metrics& m) {
                      // The caption splits at its bar. The right label ends at the area's right,
                      // and the control stops 5 pixels before it.
                      const int rightLeft = areaRight - m.rightLabel.width();
                      return Expected{At(areaLeft, CentredTop(m.label), m.label),
                                      ControlRow(areaLeft + m.label.width() + 5, rightLeft - 5),
                                      At(rightLeft, CentredTop(m.rightLabel), m.rightLabel),
                                      areaTop + controlHeight};
                  }},
        PlaceCase{"AroundWithoutBar",
                  "caption=\"Wait\" labelpos=\"around\"",
                  u"Wait"_s,
                  {},
                  [](const Metrics& m) {
                      // Without a bar, the whole caption is the left label and no right label is
                      // made.
                      return Expected{At(areaLeft, CentredTop(m.label), m.label),
                                      ControlRow(areaLeft + m.label.width() + 5, areaRight),
                                      std::nullopt, areaTop + controlHeight};
                  }},
        PlaceCase{"AroundRightOnly",
                  "caption=\"|seconds\" labelpos=\"around\"",
                  {},
                  u"seconds"_s,
                  [](const Metrics& m) {
                      // An empty part before the bar gives no left label, so the control starts at
                      // the area's left.
                      const int rightLeft = areaRight - m.rightLabel.width();
                      return Expected{std::nullopt, ControlRow(areaLeft, rightLeft - 5),
                                      At(rightLeft, CentredTop(m.rightLabel), m.rightLabel),
                                      areaTop + controlHeight};
                  }},
        PlaceCase{"AroundSplitsAtTheFirstBarOnly", "caption=\"a|b|c\" labelpos=\"around\"", u"a"_s,
                  u"b|c"_s,
                  [](const Metrics& m) {
                      // Only the first bar splits the caption; the right label keeps "b|c" with
                      // its bar.
                      const int rightLeft = areaRight - m.rightLabel.width();
                      return Expected{At(areaLeft, CentredTop(m.label), m.label),
                                      ControlRow(areaLeft + m.label.width() + 5, rightLeft - 5),
                                      At(rightLeft, CentredTop(m.rightLabel), m.rightLabel),
                                      areaTop + controlHeight};
                  }},
        PlaceCase{"AroundWithMaxWidthTakesTheRightLabelAlong",
                  "caption=\"Wait|seconds\" labelpos=\"around\" maxwidth=\"100\"", u"Wait"_s,
                  u"seconds"_s,
                  [](const Metrics& m) {
                      // With maxwidth the right label follows the shortened control, starting 5
                      // pixels after its right end at controlLeft + 100, instead of staying at the
                      // area's right.
                      const int controlLeft = areaLeft + m.label.width() + 5;
                      return Expected{At(areaLeft, CentredTop(m.label), m.label),
                                      ControlRow(controlLeft, controlLeft + 100),
                                      At(controlLeft + 105, CentredTop(m.rightLabel), m.rightLabel),
                                      areaTop + controlHeight};
                  }}),
    testsupport::caseName);

class LabeledControlTest : public ::testing::Test {
protected:
    ScopedScreen screen_{96, 96};
};

// No height attribute is given here, so the control keeps the height of its own sizeHint. One
// Place call must mean one adjusting call.
TEST_F(LabeledControlTest, ControlKeepsTheHeightItsClassGivesIt) {
    TestInterface ui(u"<testedit name=\"v\" caption=\"Name\"/>"_s);
    auto& node = ui.Node<TestEditNode>(u"v"_s);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 200, 500}, false, cursor);
    EXPECT_EQ(node.Control()->height(), node.Control()->sizeHint().height());
    EXPECT_EQ(node.AdjustCalls, 1);
}

TEST_F(LabeledControlTest, ShowsMarkupInItsCaptionAsTheTextItWasMeasuredAs) {
    // After XML unescaping, the caption carries HTML tags on both sides of the bar.
    TestInterface ui(
        u"<testedit name=\"v\" labelpos=\"around\" caption=\""
        u"&lt;h1&gt;Big&lt;/h1&gt; &lt;b&gt;bold&lt;/b&gt;|&lt;h2&gt;s&lt;/h2&gt;\"/>"_s);
    auto& node = ui.Node<TestEditNode>(u"v"_s);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 600, 500}, false, cursor);
    for (const QLabel* label : {node.Label(), node.RightLabel()}) {
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->text().toStdString());
        // Both labels show plain text, so their size hints fit the size MeasureText gave them.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Drawn as markup, the heading would need more room than the label was given.
        EXPECT_LE(label->sizeHint().width(), label->width());
        EXPECT_LE(label->sizeHint().height(), label->height());
    }
}

TEST_F(LabeledControlTest, PlacingAgainRecomputesEverythingForTheNewArea) {
    TestInterface ui(u"<testedit name=\"v\" caption=\"Wait|s\" labelpos=\"around\"/>"_s);
    auto& node = ui.Node<TestEditNode>(u"v"_s);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 400, 500}, false, cursor);
    cursor = QPoint(30, 40);
    // The second area runs 30..250 from y 40. Every position must come from it, with nothing left
    // over from the first area, which was 400 wide.
    node.Place(ui.Window(), {30, 40, 250, 500}, false, cursor);
    EXPECT_EQ(node.RightEdge(), 250);
    EXPECT_EQ(node.Label()->x(), 30);
    EXPECT_EQ(node.RightLabel()->x() + node.RightLabel()->width(), 250);
    EXPECT_EQ(node.Control()->y(), 40);
    EXPECT_EQ(cursor, QPoint(30, 40 + node.Control()->height()));
}

// ---- Shortfalls --------------------------------------------------------------------------------

struct ShortfallCase {
    const char* name;
    const char* attributes;
    QString labelText;
    QString rightLabelText;
    // The area's right and bottom edges for the measured labels (the area starts at 0, 0).
    std::function<QPoint(const Metrics&)> areaEdges;
    // The pixels the area lacks across and downwards, as ExiDoesntFit reports them in DeltaX and
    // DeltaY.
    QPoint shortfall;
};

void PrintTo(const ShortfallCase& shortfallCase, std::ostream* out) {
    *out << shortfallCase.name;
}

class LabeledShortfallTest : public ::testing::TestWithParam<ShortfallCase> {
protected:
    ScopedScreen screen_{96, 96};
};

TEST_P(LabeledShortfallTest, ReportsExactlyTheMissingPixels) {
    const ShortfallCase& c = GetParam();
    TestInterface ui(u"<testedit name=\"v\" height=\"24\" "_s + QLatin1StringView(c.attributes) +
                     u"/>"_s);
    auto& node = ui.Node<TestEditNode>(u"v"_s);
    const Metrics metrics{MeasureText(ui.Window(), c.labelText, 0, false),
                          MeasureText(ui.Window(), c.rightLabelText, 0, false)};
    const QPoint edges = c.areaEdges(metrics);
    QPoint cursor(0, 0);
    // Place must throw ExiDoesntFit; if it returns, FAIL ends the test. Other exceptions are not
    // caught here, so gtest fails the test on them.
    try {
        node.Place(ui.Window(), {0, 0, edges.x(), edges.y()}, false, cursor);
        FAIL() << "the control fitted";
    } catch (const ExiDoesntFit& shortfall) {
        EXPECT_EQ(QPoint(shortfall.DeltaX(), shortfall.DeltaY()), c.shortfall);
    }
}

// Each area is a few pixels short of what the mode needs in one direction and far too big in the
// other, and exactly those pixels must be reported. A left label 2 wider than the area reports 2
// alone, without the gap and the control's min width. A minwidth of 50 in an area 40 wide reports
// 10.
INSTANTIATE_TEST_SUITE_P(
    Modes, LabeledShortfallTest,
    ::testing::Values(
        ShortfallCase{"TopNarrowerThanMinWidth",
                      "minwidth=\"50\"",
                      {},
                      {},
                      [](const Metrics&) { return QPoint(40, 1000); },
                      {10, 0}},
        ShortfallCase{"LeftNarrowerThanTheDefaultMinWidth",
                      "caption=\"Name\" labelpos=\"left\"",
                      u"Name"_s,
                      {},
                      [](const Metrics& m) { return QPoint(m.label.width() + 5 + 65 - 7, 1000); },
                      {7, 0}},
        ShortfallCase{"LeftLabelWiderThanTheArea",
                      "caption=\"Name\" labelpos=\"left\"",
                      u"Name"_s,
                      {},
                      [](const Metrics& m) { return QPoint(m.label.width() - 2, 1000); },
                      {2, 0}},
        ShortfallCase{"AroundTooLittleRoomBetweenTheLabels",
                      "caption=\"Wait|seconds\" labelpos=\"around\"",
                      u"Wait"_s,
                      u"seconds"_s,
                      [](const Metrics& m) {
                          // The area is 3 pixels short of both labels, both 5-pixel gaps and the
                          // 65-pixel default min width, so the shortfall is 3 across.
                          return QPoint(m.label.width() + 5 + 65 + 5 + m.rightLabel.width() - 3,
                                        1000);
                      },
                      {3, 0}},
        ShortfallCase{"TopLabelPastTheBottom",
                      "caption=\"Name\"",
                      u"Name"_s,
                      {},
                      [](const Metrics& m) { return QPoint(300, m.label.height() - 4); },
                      {0, 4}},
        ShortfallCase{
            "TopControlPastTheBottom",
            "caption=\"Name\"",
            u"Name"_s,
            {},
            [](const Metrics& m) { return QPoint(300, m.label.height() + 2 + controlHeight - 6); },
            {0, 6}},
        ShortfallCase{
            "BelowLabelPastTheBottom",
            "caption=\"Hint\" labelpos=\"below\"",
            u"Hint"_s,
            {},
            [](const Metrics& m) { return QPoint(300, controlHeight + 2 + m.label.height() - 1); },
            {0, 1}}),
    testsupport::caseName);

TEST_F(LabeledControlTest, OneResizeOfTheWindowIsEnoughForAMinWidthShortfall) {
    TestInterface ui(u"<testedit name=\"v\" caption=\"Name\" labelpos=\"left\"/>"_s);
    auto& node = ui.Node<TestEditNode>(u"v"_s);
    const int labelWidth = MeasureText(ui.Window(), u"Name"_s, 0, false).width();
    // The width needed is both horizontal spacings plus the label, the 5-pixel gap and the default
    // min width of 65; the window starts 9 pixels short of it. Laying out must leave the window at
    // exactly that width and the control at its min width, with two adjusting calls in all.
    const int fittingWidth = 2 * HorzSpacing() + labelWidth + 5 + 65;
    ui.Window().resize(fittingWidth - 9, 300);
    LayoutChildren(ui.Window(), {}, ui.Root(), false, true);
    EXPECT_EQ(ui.Window().width(), fittingWidth);
    EXPECT_EQ(node.Control()->width(), 65);
    EXPECT_EQ(node.AdjustCalls, 2);
}

// Rows registered again for every pass of a growing window made left-labeled forms lay out
// in n^4 time; aligning them once per group must still line all of them up.
TEST_F(LabeledControlTest, LeftLabeledRowsLineUpAfterTheWindowGrewBothWays) {
    QString body;
    for (int row = 0; row < 12; ++row) {
        // Rows 2 and 7 get the long caption. Rows 0 and 1 are therefore registered before the
        // widest label appears and must follow it later.
        const QString caption = row % 5 == 2 ? u"A much longer caption %1"_s : u"R%1"_s;
        body += u"<testedit name=\"r%1\" caption=\"%2\" labelpos=\"left\"/>"_s.arg(row).arg(
            caption.arg(row));
    }
    TestInterface ui(body);
    // Too narrow for the widest row and far too low: shortfalls across and in height.
    ui.Window().resize(100, 100);

    LayoutChildren(ui.Window(), {}, ui.Root(), false, true);

    // Measured after layout, so the expectations hold for whatever size the window ended at.
    const TRect inner = GetInnerRect(ui.Window(), 0, 0);
    int widestLabel = 0;
    for (int row = 0; row < 12; ++row)
        widestLabel =
            std::max(widestLabel, ui.Node<TestEditNode>(u"r%1"_s.arg(row)).Label()->width());
    // Every control must start at the widest label plus 5 and reach the inner right edge, and each
    // label must end 5 pixels before its control.
    const int target = inner.Left + widestLabel + 5;
    for (int row = 0; row < 12; ++row) {
        const auto& node = ui.Node<TestEditNode>(u"r%1"_s.arg(row));
        const TRect control = EdgesOf(*node.Control());
        EXPECT_EQ(control.Left, target) << row;
        EXPECT_EQ(control.Right, inner.Right) << row;
        EXPECT_EQ(EdgesOf(*node.Label()).Right + 5, target) << row;
    }
    // The layout leaves no rows registered with the adjuster.
    EXPECT_TRUE(LabelAdjuster().Nodes().empty());
}

// ---- Attributes ---------------------------------------------------------------------------------

struct WidthCase {
    const char* attributes;
    int minWidth;
    int maxWidth;
};

class LabeledWidthsTest : public ::testing::TestWithParam<WidthCase> {
protected:
    // At 144 dpi markup pixels grow by half. The default min width of 65 becomes 98, minwidth 20
    // becomes 30 and maxwidth 100 becomes 150. A min of 200 is lowered to the max of 150, and a
    // maxwidth of the largest int stays unlimitedWidth instead of being scaled.
    ScopedScreen screen_{144, 144};
};

TEST_P(LabeledWidthsTest, ScalesTheWidthsAndKeepsMinBelowMax) {
    TestInterface ui(u"<testedit name=\"v\" "_s + QLatin1StringView(GetParam().attributes) +
                     u"/>"_s);
    const auto& node = ui.Node<TestEditNode>(u"v"_s);
    EXPECT_EQ(node.MinWidth(), GetParam().minWidth);
    EXPECT_EQ(node.MaxWidth(), GetParam().maxWidth);
}

INSTANTIATE_TEST_SUITE_P(At144Dpi, LabeledWidthsTest,
                         ::testing::Values(WidthCase{"", 98, TxiLabeledControlNode::unlimitedWidth},
                                           WidthCase{"minwidth=\"20\" maxwidth=\"100\"", 30, 150},
                                           WidthCase{"minwidth=\"200\" maxwidth=\"100\"", 150, 150},
                                           WidthCase{"maxwidth=\"2147483647\"", 98,
                                                     TxiLabeledControlNode::unlimitedWidth}),
                         testsupport::caseNameBy(&WidthCase::attributes));

TEST(LabeledAttributesTest, DefaultsToLabelAboveTheControl) {
    TestInterface ui(u"<testedit name=\"v\"/>"_s);
    // With no labelpos attribute, the label goes above the control.
    EXPECT_EQ(ui.Node<TestEditNode>(u"v"_s).LabelPos(), TxiLabelPos::lpTop);
}

TEST(LabeledAttributesTest, RefusesAnUnknownLabelPositionNamingTheAllowedOnes) {
    try {
        TestInterface ui(u"<testedit name=\"v\" labelpos=\"middle\"/>"_s);
        FAIL() << "read";
    } catch (const platform::EXmlError& error) {
        // The message names the attribute and lists the allowed values, one per line.
        EXPECT_TRUE(error.message().contains(u"labelpos"_s)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(u"top\nleft\nbelow\naround"_s))
            << error.message().toStdString();
    }
}

TEST(LabeledAttributesTest, RefusesAWidthThatIsNoInteger) {
    // Widths must be integers, so both text and a fraction fail while the XML is read.
    EXPECT_THROW(TestInterface(u"<testedit name=\"v\" minwidth=\"wide\"/>"_s), platform::EXmlError);
    EXPECT_THROW(TestInterface(u"<testedit name=\"v\" maxwidth=\"1.5\"/>"_s), platform::EXmlError);
}

TEST(LabeledAttributesTest, NeedsAName) {
    // A missing name fails as ExiParseError, not as the XML error that bad attribute values raise.
    EXPECT_THROW(TestInterface(u"<testedit caption=\"x\"/>"_s), ExiParseError);
}

// A labeled kind that forgot to choose its control.
class ClasslessNode : public TxiLabeledControlNode {
public:
    using TxiLabeledControlNode::TxiLabeledControlNode;
    // Left empty, so no control class is chosen and CreateControl has nothing to create.
    void HookControl() override {}
};

TEST(LabeledAttributesTest, AKindWithoutControlClassCannotCreateItsControl) {
    ClasslessNode node(nullptr);
    // The node is built without a parent, and CreateControl must throw ExiGeneralError rather than
    // create anything.
    EXPECT_THROW(node.CreateControl(), ExiGeneralError);
}

// ---- Properties and enabling ---------------------------------------------------------------

struct CaptionCase {
    const char* attributes;
    QString caption; // what "v:caption" reads
};

class LabeledCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(LabeledCaptionTest, ReadsTheLabelTexts) {
    TestInterface ui(u"<testedit name=\"v\" "_s + QLatin1StringView(GetParam().attributes) +
                     u"/>"_s);
    EXPECT_EQ(ui.Root().ReadString(u"v:caption"_s, u"<none>"_s), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LabeledCaptionTest,
    ::testing::Values(CaptionCase{"caption=\"&amp;Name\"", u"&Name"_s}, CaptionCase{"", {}},
                      CaptionCase{"caption=\"a|b\" labelpos=\"left\"", u"a|b"_s},
                      CaptionCase{"caption=\"Wait|sec\" labelpos=\"around\"", u"Wait|sec"_s},
                      CaptionCase{"caption=\"Wait\" labelpos=\"around\"", u"Wait|"_s},
                      CaptionCase{"caption=\"|sec\" labelpos=\"around\"", u"|sec"_s},
                      CaptionCase{"labelpos=\"around\"", u"|"_s}),
    testsupport::caseNameBy(&CaptionCase::attributes));

TEST(LabeledPropertyTest, SettingTheCaptionReplacesTheLeftLabelTextUnsplit) {
    TestInterface ui(u"<testedit name=\"v\" caption=\"Wait|sec\" labelpos=\"around\"/>"_s);
    auto& node = ui.Node<TestEditNode>(u"v"_s);
    QPoint cursor(0, 0);
    node.Place(ui.Window(), {0, 0, 400, 500}, false, cursor);
    ui.Root().WriteString(u"v:caption"_s, u"A much longer|text"_s);
    // Writing the caption changes only the left label, bar included, and resizes it to the
    // measured size of the new text. The right label keeps "sec", and Caption() still returns the
    // value from the markup.
    EXPECT_EQ(node.Label()->text(), u"A much longer|text"_s);
    EXPECT_EQ(node.Label()->size(), MeasureText(ui.Window(), u"A much longer|text"_s, 0, false));
    EXPECT_EQ(node.RightLabel()->text(), u"sec"_s);
    EXPECT_EQ(node.Caption(), u"Wait|sec"_s);
}

TEST(LabeledPropertyTest, SettingTheCaptionWithoutLabelDoesNothing) {
    TestInterface ui(u"<testedit name=\"v\"/>"_s);
    ui.Root().WriteString(u"v:caption"_s, u"New"_s);
    // With no label the write changes nothing: no label appears, and reading still gives an empty
    // string.
    EXPECT_EQ(ui.Node<TestEditNode>(u"v"_s).Label(), nullptr);
    EXPECT_EQ(ui.Root().ReadString(u"v:caption"_s, u"<none>"_s), QString());
}

TEST(LabeledPropertyTest, OtherPropertiesAreUnknown) {
    TestInterface ui(u"<testedit name=\"v\" caption=\"Name\"/>"_s);
    // Property names are matched with their letter case, so "Caption" is unknown and the default
    // comes back.
    EXPECT_EQ(ui.Root().ReadString(u"v:Caption"_s, u"<none>"_s), u"<none>"_s);
}

TEST(LabeledEnablingTest, SwitchesTheControlAndBothLabels) {
    TestInterface ui(u"<testedit name=\"v\" caption=\"Wait|sec\" labelpos=\"around\"/>"_s);
    const auto& node = ui.Node<TestEditNode>(u"v"_s);
    const std::vector<QWidget*> widgets{node.Control(), node.Label(), node.RightLabel()};
    // Disabling the node reaches the control and both labels, and enabling restores all three.
    ui.Root().DisableNode(u"v"_s);
    for (const QWidget* widget : widgets)
        EXPECT_FALSE(widget->isEnabled());
    ui.Root().EnableNode(u"v"_s);
    for (const QWidget* widget : widgets)
        EXPECT_TRUE(widget->isEnabled());
}

TEST(LabeledLifecycleTest, FreesItsWidgetsWhetherOrNotTheWindowWentFirst) {
    // A QPointer turns null once its widget is destroyed, so these show that both widgets are gone
    // after the interface is.
    QPointer<QWidget> control;
    QPointer<QWidget> label;
    {
        TestInterface ui(u"<testedit name=\"v\" caption=\"Name\"/>"_s);
        auto& node = ui.Node<TestEditNode>(u"v"_s);
        control = node.Control();
        label = node.Label();
        ui.LayOut(300, 200);
    }
    EXPECT_TRUE(control.isNull());
    EXPECT_TRUE(label.isNull());
}

// ---- Label columns ----------------------------------------------------------------------------

class LabelColumnTest : public ::testing::Test {
protected:
    int LabelWidth(TestInterface& ui, const QString& text) {
        return MeasureText(ui.Window(), text, 0, false).width();
    }

    static void ExpectLabelRightBeforeControl(const TestEditNode& node) {
        // The label's right edge plus the 5-pixel gap must equal the control's left edge.
        EXPECT_EQ(node.Label()->x() + node.Label()->width() + 5, node.Control()->x())
            << node.Name().toStdString();
    }

    ScopedScreen screen_{96, 96};
};

TEST_F(LabelColumnTest, LeftLabeledRowsShareTheWidestLabelsControlEdge) {
    TestInterface ui(u"<testedit name=\"a\" caption=\"A\" labelpos=\"left\"/>"
                     u"<testedit name=\"b\" caption=\"Much longer label\" labelpos=\"left\"/>"
                     u"<testedit name=\"c\" caption=\"Mid|unit\" labelpos=\"around\"/>"_s);
    ui.LayOut(400, 300);
    const int column = LabelWidth(ui, u"Much longer label"_s) + 5;
    for (const QString& name : {u"a"_s, u"b"_s}) {
        const auto& node = ui.Node<TestEditNode>(name);
        EXPECT_EQ(node.Control()->x(), column);
        EXPECT_EQ(node.Control()->x() + node.Control()->width(), 400);
        ExpectLabelRightBeforeControl(node);
    }
    // The around row joins the column too. Its control starts at the shared column and stops 5
    // pixels before its unit label, which ends at 400.
    const auto& around = ui.Node<TestEditNode>(u"c"_s);
    const int unitLeft = 400 - LabelWidth(ui, u"unit"_s);
    EXPECT_EQ(around.Control()->x(), column);
    EXPECT_EQ(around.Control()->x() + around.Control()->width(), unitLeft - 5);
    EXPECT_EQ(around.RightLabel()->x(), unitLeft);
    ExpectLabelRightBeforeControl(around);
}

TEST_F(LabelColumnTest, ARowTooNarrowToShrinkMovesAsAWhole) {
    TestInterface ui(
        u"<testedit name=\"narrow\" caption=\"A\" labelpos=\"left\" minwidth=\"60\" "
        u"maxwidth=\"60\"/>"
        u"<testedit name=\"wide\" caption=\"Much longer label\" labelpos=\"left\"/>"_s);
    ui.LayOut(400, 300);
    const auto& narrow = ui.Node<TestEditNode>(u"narrow"_s);
    // Equal min and max widths of 60 forbid narrowing, so the row moves right as a whole, keeping
    // its width of 60 and its label just before the control.
    EXPECT_EQ(narrow.Control()->x(), LabelWidth(ui, u"Much longer label"_s) + 5);
    EXPECT_EQ(narrow.Control()->width(), 60);
    ExpectLabelRightBeforeControl(narrow);
}

TEST_F(LabelColumnTest, ARowThatCanNeitherShrinkNorMoveStaysAsItIs) {
    // An empty interface only measures the wide label, so the window width can be worked out
    // before the real interface is built.
    TestInterface probe(u""_s);
    const int wideLabel = LabelWidth(probe, u"Much longer label"_s);
    // The window is 40 pixels wider than the wide label. The wide row, with minwidth 10, fits its
    // control into the 35 pixels left after the gap. The narrow row's 60-wide control would pass
    // the right edge at that column, so it stays with its label at 0.
    const int right = wideLabel + 40;
    TestInterface ui(u"<testedit name=\"narrow\" caption=\"A\" labelpos=\"left\" minwidth=\"60\" "
                     u"maxwidth=\"60\"/>"
                     u"<testedit name=\"wide\" caption=\"Much longer label\" labelpos=\"left\" "
                     u"minwidth=\"10\"/>"_s);
    ui.LayOut(right, 300);
    const auto& narrow = ui.Node<TestEditNode>(u"narrow"_s);
    EXPECT_EQ(narrow.Label()->x(), 0);
    EXPECT_EQ(narrow.Control()->x(), LabelWidth(ui, u"A"_s) + 5);
    EXPECT_EQ(ui.Node<TestEditNode>(u"wide"_s).Control()->x(), wideLabel + 5);
}

TEST_F(LabelColumnTest, OtherRowsBetweenNeitherTakePartNorBreakTheColumn) {
    TestInterface ui(u"<testedit name=\"a\" caption=\"Much longer label\" labelpos=\"left\"/>"
                     u"<testedit name=\"top\" caption=\"On top\"/>"
                     u"<testedit name=\"bare\" labelpos=\"left\"/>"
                     u"<gap/>"
                     u"<testedit name=\"b\" caption=\"B\" labelpos=\"left\"/>"_s);
    // The top-labeled row, the left row without a caption and the gap stay out of the column
    // without ending it, so b still lines up with a. The two rows outside it keep their controls
    // at 0.
    ui.LayOut(400, 400);
    const int column = LabelWidth(ui, u"Much longer label"_s) + 5;
    EXPECT_EQ(ui.Node<TestEditNode>(u"b"_s).Control()->x(), column);
    EXPECT_EQ(ui.Node<TestEditNode>(u"top"_s).Control()->x(), 0);
    EXPECT_EQ(ui.Node<TestEditNode>(u"bare"_s).Control()->x(), 0);
}

TEST_F(LabelColumnTest, ANestedContainerEndsTheColumn) {
    TestInterface ui(u"<testedit name=\"before\" caption=\"Much longer label\" labelpos=\"left\"/>"
                     u"<group><testedit name=\"inside\" caption=\"In\" labelpos=\"left\"/></group>"
                     u"<testedit name=\"after\" caption=\"B\" labelpos=\"left\"/>"_s);
    // The group ends the column. inside lines up only within the group, and after starts a new
    // column, so neither follows before's wide label.
    ui.LayOut(400, 400);
    EXPECT_EQ(ui.Node<TestEditNode>(u"inside"_s).Control()->x(), LabelWidth(ui, u"In"_s) + 5);
    EXPECT_EQ(ui.Node<TestEditNode>(u"after"_s).Control()->x(), LabelWidth(ui, u"B"_s) + 5);
}

// ---- Registration -------------------------------------------------------------------------------

TEST(StandardControlsTest, RegistersTheStandardElementNamesInAnyLetterCase) {
    // Registering a second time must be harmless.
    RegisterStandardControls();
    RegisterStandardControls();
    TxiRootControlNode parent;
    // kindOf gives null when no class is registered under the name, and dynamic_cast passes that
    // null on, so an unknown name fails the EXPECT instead of crashing.
    const auto kindOf = [&parent](const char* name) {
        const TxiBaseControlNodeClass nodeClass = FindElementClass(QString::fromLatin1(name));
        return nodeClass ? nodeClass(&parent) : nullptr;
    };
    // Mixed, lower and upper case names all resolve to their kinds.
    EXPECT_NE(dynamic_cast<TxiGroupBoxNode*>(kindOf("GroupBox").get()), nullptr);
    EXPECT_NE(dynamic_cast<TxiControlGroupNode*>(kindOf("group").get()), nullptr);
    EXPECT_NE(dynamic_cast<TxiColumnsNode*>(kindOf("COLUMNS").get()), nullptr);
    EXPECT_NE(dynamic_cast<TxiCheckBoxNode*>(kindOf("checkbox").get()), nullptr);
    EXPECT_NE(dynamic_cast<TxiGapNode*>(kindOf("gap").get()), nullptr);
    EXPECT_NE(dynamic_cast<TxiStaticTextNode*>(kindOf("Text").get()), nullptr);
}

} // namespace

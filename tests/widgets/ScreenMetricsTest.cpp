// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ScreenMetrics.h"

#include "platform/base/Arithmetic.h"
#include "support/TestNames.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct RoundCase {
    double value;
    int rounded;
};

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

// Ties go to the even neighbour on both sides of zero, as 2.5 and -2.5 giving 2 and -2 show;
// anything beyond int saturates to its limit, infinity included, and NaN gives 0.
TEST_P(RoundHalfEvenTest, RoundsToNearestWithHalvesToEven) {
    EXPECT_EQ(platform::roundHalfEven(GetParam().value), GetParam().rounded);
}

// Each case is named by its value, so a failure's name shows the input.
INSTANTIATE_TEST_SUITE_P(Values, RoundHalfEvenTest,
                         ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2},
                                           RoundCase{97.5, 98}, RoundCase{94.5, 94},
                                           RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                           RoundCase{-2.5, -2}, RoundCase{2.4999, 2},
                                           RoundCase{2.5001, 3}, RoundCase{-7.2, -7},
                                           RoundCase{1e12, std::numeric_limits<int>::max()},
                                           RoundCase{-1e12, std::numeric_limits<int>::min()},
                                           RoundCase{std::numeric_limits<double>::infinity(),
                                                     std::numeric_limits<int>::max()},
                                           RoundCase{std::nan(""), 0}),
                         testsupport::caseNameBy(&RoundCase::value));

// ScreenDpiOverride holds its x and y dots per inch while it lives; when it ends, the override
// before it, or the real screen values, come back.
TEST(ScreenMetricsTest, AnOverrideHoldsWhileItLivesAndNestedOnesRestoreTheirPredecessor) {
    const platform::DotsPerInch real = platform::screenDotsPerInch();
    {
        platform::ScreenDpiOverride outer(120, 144);
        {
            platform::ScreenDpiOverride inner(72, 72);
            EXPECT_EQ(platform::screenDotsPerInch().x, 72);
        }
        EXPECT_EQ(platform::screenDotsPerInch().x, 120);
        EXPECT_EQ(platform::screenDotsPerInch().y, 144);
    }
    EXPECT_EQ(platform::screenDotsPerInch().x, real.x);
    EXPECT_EQ(platform::screenDotsPerInch().y, real.y);
}

struct FrameCase {
    double dpiX;
    double dpiY;
    int width;
    int height;
};

class SizingFrameTest : public ::testing::TestWithParam<FrameCase> {};

// The frame is 4 pixels scaled by dpi / 96 on each axis: 120 gives 5, 144 gives 6, 192 gives 8, 72
// gives 3, and 108 gives 4.5, which must come out as 4.
TEST_P(SizingFrameTest, IsFourPixelsAt96DotsPerInchScaledToTheScreen) {
    platform::ScreenDpiOverride screen(GetParam().dpiX, GetParam().dpiY);

    EXPECT_EQ(platform::sizingFrameWidth(), GetParam().width);
    EXPECT_EQ(platform::sizingFrameHeight(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Screens, SizingFrameTest,
                         ::testing::Values(FrameCase{96, 96, 4, 4}, FrameCase{120, 144, 5, 6},
                                           FrameCase{192, 72, 8, 3}, FrameCase{108, 108, 4, 4}),
                         testsupport::caseNameBy([](const FrameCase& c) {
                             return std::tuple(c.dpiX, "x", c.dpiY, "dpi");
                         }));

TEST(ZeroDivideTest, SaysDivisionByZero) {
    // The message of the division-by-zero exception is checked word for word.
    EXPECT_EQ(platform::EZeroDivide().message(), QStringLiteral("Division by zero"));
}

} // namespace

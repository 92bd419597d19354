/*
 * Checks the calculations used while dragging: ConstrainPoint, which bends a point to the Ctrl and
 * Shift rules, and the formatting of real numbers for the status line. They work on plain values,
 * so no program or window is started.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/wintypes.h"
#include "view/tracking.h"

namespace {

TEST(Constraints, CtrlKeepsHorizontalVerticalOrDiagonal) {
    struct Case {
        POINT p;
        POINT expected;
    } cases[] = {
        {{10, 3}, {10, 0}},    {{10, 7}, {7, 7}},    {{3, 10}, {0, 10}},
        {{-10, -7}, {-7, -7}}, {{-10, 4}, {-10, 0}}, {{6, -10}, {6, -6}},
    };
    for (const Case& c : cases) {
        // The smaller distance decides. Under half of the larger it becomes 0, as 3 against 10;
        // above half, as 7 against 10, both take the smaller length and keep their signs, so (6,
        // -10) gives (6, -6).
        const POINT r = ConstrainPoint(c.p, POINT{0, 0}, POINT{0, 0}, true, false);
        EXPECT_EQ(r.x, c.expected.x) << c.p.x << "," << c.p.y;
        EXPECT_EQ(r.y, c.expected.y) << c.p.x << "," << c.p.y;
    }
}

TEST(Constraints, ShiftKeepsTheAspectOfTheStartVector) {
    const POINT anchor{100, 100};
    const POINT start{140, 120}; // 2 : 1
    // The pointer's own y is ignored: x is 80 from the anchor, half of that is 40, and y becomes
    // 140.
    POINT r = ConstrainPoint(POINT{180, 400}, anchor, start, false, true);
    EXPECT_EQ(r.x, 180);
    EXPECT_EQ(r.y, 140);
    r = ConstrainPoint(POINT{60, 0}, anchor, start, false, true);
    EXPECT_EQ(r.y, 80);
    // Without an aspect (start on a line through the anchor) nothing changes.
    r = ConstrainPoint(POINT{180, 400}, anchor, POINT{140, 100}, false, true);
    EXPECT_EQ(r.y, 400);
    // Both keys: Ctrl first, then the aspect.
    r = ConstrainPoint(POINT{150, 103}, anchor, start, true, true);
    EXPECT_EQ(r.x, 150);
    EXPECT_EQ(r.y, 125);
}

TEST(RealStatus, TwoDecimalsWithAPoint) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1.0, "1.00"},    {2.5, "2.50"},      {1234.5678, "1234.57"},
                 {-0.001, "0.00"}, {-12.25, "-12.25"}, {0.005, "0.01"}};
    // A value that rounds to zero loses its minus sign.
    for (const Case& c : cases)
        EXPECT_EQ(FormatReal(c.v), c.text) << c.v;
}

TEST(RealStatus, ReadOutsFillTheirStrings) {
    const double size[2] = {30.0, 20.5};
    EXPECT_EQ(FormatRealStatus("%.2f x %.2f  %s", size, 2, "mm"), "30.00 x 20.50  mm");
    const double delta[2] = {-1.5, 0.0};
    EXPECT_EQ(FormatRealStatus("Delta: %.2f %.2f  %s", delta, 2, "cm"), "Delta: -1.50 0.00  cm");
    // A unit without a %s to take it is left out, and %% becomes one percent sign.
    EXPECT_EQ(FormatRealStatus("100%% %.2f", delta, 1, ""), "100% -1.50");
}

} // namespace

// The pixels the shape handlers paint: small cases whose every edge is known, at several zooms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "document/dispatch.h"
#include "document/records.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "shape_fixture.h"
#include "shapes/ellipse_plotter.h"
#include "shapes/line_geometry.h"

namespace {

using PaintTest = ShapeTest;

// Outline rectangles with the one-pixel pen: the frame runs on the first and the last pixel of
// the bounds, whatever the zoom.
struct FrameCase {
    WORD zoom;
    RECT expected; // inked pixels, edges included
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << "zoom " << c.zoom;
}

class RectangleFrames : public ShapeTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(RectangleFrames, FrameLiesOnTheBoundsEdges) {
    const FrameCase c = GetParam();
    setZoom(c.zoom);
    BYTE* r = create(obj::kRectangle, RECT{1000, 1000, 3000, 2000});
    paint(r);
    const RECT box = inked();
    EXPECT_EQ(box.left, c.expected.left);
    EXPECT_EQ(box.top, c.expected.top);
    EXPECT_EQ(box.right, c.expected.right);
    EXPECT_EQ(box.bottom, c.expected.bottom);
    // Hollow inside.
    EXPECT_EQ(pixel((box.left + box.right) / 2, (box.top + box.bottom) / 2), kWhite);
    EXPECT_EQ(pixel(box.left, (box.top + box.bottom) / 2), kInk);
}

INSTANTIATE_TEST_SUITE_P(Zooms, RectangleFrames,
                         ::testing::Values(FrameCase{150, {15, 15, 45, 30}},
                                           FrameCase{300, {30, 30, 90, 60}},
                                           FrameCase{600, {60, 60, 180, 120}}));

TEST_F(PaintTest, WidePenStaysInsideTheBounds) {
    // 5 mm at 100 %: a 15-pixel pen, inset by 7 pixels on every side.
    BYTE* r = create(obj::kRectangle, RECT{1000, 1000, 4000, 4000}, 50);
    paint(r);
    const int y = 75;
    EXPECT_EQ(pixel(29, y), kWhite);
    EXPECT_EQ(pixel(30, y), kInk);
    EXPECT_EQ(pixel(44, y), kInk);
    EXPECT_EQ(pixel(45, y), kWhite);
    EXPECT_EQ(pixel(105, y), kWhite);
    EXPECT_EQ(pixel(106, y), kInk);
    EXPECT_EQ(pixel(120, y), kInk);
    EXPECT_EQ(pixel(121, y), kWhite);
    EXPECT_EQ(pixel(75, 29), kWhite);
    EXPECT_EQ(pixel(75, 30), kInk);
}

TEST_F(PaintTest, PatternSixFillsLikeSolid) {
    const RECT bounds{1000, 1000, 3000, 2000};
    BYTE* solid = create(obj::kFilledRect, bounds, 0, 0, 0x00);
    paint(solid);
    const int solidInk = count(RECT{0, 0, kCanvas, kCanvas}, kInk);
    BYTE* six = create(obj::kFilledRect, bounds, 0, 0, 0x06);
    paint(six);
    EXPECT_EQ(count(RECT{0, 0, kCanvas, kCanvas}, kInk), solidInk);
    // Without an outline the fill covers exactly the bounds.
    EXPECT_EQ(solidInk, 60 * 30);
    EXPECT_EQ(pixel(30, 30), kInk);
    EXPECT_EQ(pixel(89, 59), kInk);
    EXPECT_EQ(pixel(90, 59), kWhite);
}

TEST_F(PaintTest, BlackOutlineAndColourOutlinePens) {
    BYTE* r = create(obj::kFilledRect, RECT{1000, 1000, 3000, 2000}, 0, 0, 0x10);
    paint(r);
    EXPECT_EQ(pixel(30, 45), 0x000000u) << "pen kind 1 draws black";
    EXPECT_EQ(pixel(60, 45), kInk);
    obj::setStyle(r, 0x20);
    paint(r);
    EXPECT_EQ(pixel(30, 45), kInk) << "pen kind 2 draws in the shape's colour";
}

// A vertical hatch: one line every 8 pixels, starting at the shape's own left edge, so the
// hatch moves with the shape; the gaps take the background colour.
TEST_F(PaintTest, HatchMovesWithTheShape) {
    for (LONG left : {1000, 1100, 1200}) {
        BYTE* r = create(obj::kFilledRect, RECT{left, 1000, left + 2000, 2000}, 0, 0, 0x03);
        paint(r);
        const int x0 = static_cast<int>(left * 300 / 10000);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(pixel(x0 + 8 * k, 45), kInk) << "left " << left << " line " << k;
            EXPECT_EQ(pixel(x0 + 8 * k + 3, 45), kWhite) << "left " << left << " gap " << k;
        }
    }
}

TEST_F(PaintTest, DiagonalHatchesRiseAsNamed) {
    struct Case {
        BYTE pattern;
        int dx; // where the next pixel of a line lies one row up
    };
    for (Case c : {Case{5, +1}, Case{4, -1}}) {
        BYTE* r = create(obj::kFilledRect, RECT{1000, 1000, 4000, 4000}, 0, 0, c.pattern);
        paint(r);
        int checked = 0;
        for (int x = 50; x < 58; ++x) {
            if (pixel(x, 70) != kInk) continue;
            EXPECT_EQ(pixel(x + c.dx, 69), kInk) << "pattern " << int(c.pattern);
            EXPECT_EQ(pixel(x - c.dx, 69), kWhite) << "pattern " << int(c.pattern);
            ++checked;
        }
        EXPECT_EQ(checked, 1) << "one line crosses every 8 pixels of a row";
    }
}

struct EllipseCase {
    WORD zoom;
    RECT bounds;
};

void PrintTo(const EllipseCase& c, std::ostream* os) {
    *os << "zoom " << c.zoom;
}

class FilledEllipses : public ShapeTest, public ::testing::WithParamInterface<EllipseCase> {};

TEST_P(FilledEllipses, FillTheBoundsAndLeaveTheCorners) {
    const EllipseCase c = GetParam();
    setZoom(c.zoom);
    BYTE* r = create(obj::kFilledEllipse, c.bounds);
    paint(r);
    const RECT px = DocRectToView(c.bounds);
    const RECT box = inked();
    EXPECT_NEAR(box.left, px.left, 1);
    EXPECT_NEAR(box.top, px.top, 1);
    EXPECT_NEAR(box.right, px.right - 1, 1);
    EXPECT_NEAR(box.bottom, px.bottom - 1, 1);
    EXPECT_EQ(pixel((px.left + px.right) / 2, (px.top + px.bottom) / 2), kInk);
    EXPECT_EQ(pixel(px.left + 1, px.top + 1), kWhite);
    EXPECT_EQ(pixel(px.right - 2, px.bottom - 2), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Zooms, FilledEllipses,
                         ::testing::Values(EllipseCase{150, {1000, 1000, 9000, 5000}},
                                           EllipseCase{300, {1000, 1000, 5000, 3000}},
                                           EllipseCase{600, {1000, 1000, 3000, 2000}}));

TEST_F(PaintTest, RotatedEllipseTurnsAboutItsCentre) {
    // 180 x 60 pixels around (120, 90); a quarter turn stands it upright.
    BYTE* r = create(obj::kFilledEllipse, RECT{1000, 2000, 7000, 4000});
    DispatchObjectMessage(r, objmsg::SetRotation, 900, nullptr);
    paint(r);
    const RECT box = inked();
    EXPECT_NEAR(box.left, 90, 1);
    EXPECT_NEAR(box.right, 150, 1);
    EXPECT_NEAR(box.top, 0, 1);
    EXPECT_NEAR(box.bottom, 180, 1);
    // A sixth of a turn lies between the two.
    DispatchObjectMessage(r, objmsg::SetRotation, 600, nullptr);
    paint(r);
    EXPECT_EQ(pixel(120 + 40, 90 - 69), kInk) << "along the turned long axis";
    EXPECT_EQ(pixel(120 + 80, 90), kWhite) << "off the turned long axis";
}

// Turned ellipses come from the plotter, unturned ones from the platform's ellipse: a quarter
// turn of a wide ellipse must look like the upright one.
TEST_F(PaintTest, PlottedAndPlatformEllipsesAgree) {
    BYTE* turned = create(obj::kFilledEllipse, RECT{1000, 2000, 7000, 4000});
    DispatchObjectMessage(turned, objmsg::SetRotation, 900, nullptr);
    paint(turned);
    std::vector<COLORREF> plotted;
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x)
            plotted.push_back(pixel(x, y));
    BYTE* upright = create(obj::kFilledEllipse, RECT{3000, 0, 5000, 6000});
    paint(upright);
    // A pixel on the rim has both colours around it.
    auto onRim = [&](int x, int y) {
        bool ink = false, white = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                ink = ink || pixel(x + dx, y + dy) == kInk;
                white = white || pixel(x + dx, y + dy) == kWhite;
            }
        return ink && white;
    };
    int inked = 0, offRim = 0;
    for (int y = 1; y < kCanvas - 1; ++y)
        for (int x = 1; x < kCanvas - 1; ++x) {
            inked += pixel(x, y) == kInk;
            if (plotted[static_cast<std::size_t>(y * kCanvas + x)] != pixel(x, y) && !onRim(x, y))
                ++offRim;
        }
    EXPECT_GT(inked, 8000);
    EXPECT_EQ(offRim, 0) << "only the rim may differ";
}

TEST(EllipsePlotter, ClosedChainOfChordsWithinHalfAPixel) {
    std::vector<POINT> points;
    ASSERT_TRUE(shape::EllipsePoints(RECT{0, 0, 200, 100}, 300, points));
    ASSERT_GT(points.size(), 16u);
    EXPECT_EQ(points.front().x, points.back().x);
    EXPECT_EQ(points.front().y, points.back().y);
    // Every point lies on the turned ellipse (within rounding).
    const double c = std::cos(30 * std::numbers::pi / 180),
                 s = std::sin(30 * std::numbers::pi / 180);
    for (const POINT& p : points) {
        const double dx = p.x - 100.0, dy = p.y - 50.0;
        const double u = dx * c - dy * s, v = dx * s + dy * c; // turned back
        EXPECT_NEAR(u * u / (100.0 * 100.0) + v * v / (50.0 * 50.0), 1.0, 0.03);
    }
}

TEST(EllipsePlotter, TooManyPointsDrawNothing) {
    std::vector<POINT> points;
    EXPECT_FALSE(
        shape::EllipsePoints(RECT{-200000000, -200000000, 200000000, 200000000}, 1, points));
    EXPECT_TRUE(points.empty());
}

TEST_F(PaintTest, OutlineEllipseIsHollow) {
    BYTE* r = create(obj::kEllipse, RECT{1000, 1000, 5000, 3000});
    paint(r);
    EXPECT_EQ(pixel(90, 60), kWhite);
    EXPECT_EQ(count(RECT{0, 0, kCanvas, kCanvas}, kInk), count(RECT{30, 30, 151, 91}, kInk));
    EXPECT_GT(count(RECT{0, 0, kCanvas, kCanvas}, kInk), 250);
}

// A horizontal line 1 mm wide (3 pixels at 100 %) fills the band below its geometric line when
// drawn left to right and above it when drawn right to left.
TEST_F(PaintTest, LineBandLiesRightOfTheDirectionOfTravel) {
    struct Case {
        POINT from, to;
        int firstRow;
    };
    for (Case c : {Case{{1000, 3000}, {5000, 3000}, 90}, Case{{5000, 3000}, {1000, 3000}, 87}}) {
        BYTE* r = create(obj::kLine, RECT{c.from.x, c.from.y, c.to.x, c.to.y}, 10);
        paint(r);
        EXPECT_EQ(pixel(90, c.firstRow - 1), kWhite) << c.firstRow;
        for (int y = c.firstRow; y < c.firstRow + 3; ++y)
            EXPECT_EQ(pixel(90, y), kInk) << c.firstRow << " row " << y;
        EXPECT_EQ(pixel(90, c.firstRow + 3), kWhite) << c.firstRow;
    }
}

// 0.3 mm is 0 pixels (the one-pixel pen) at 100 %, 1 at 200 % and 2 at 300 %: lines below two
// pixels are drawn one pixel thick.
TEST_F(PaintTest, ThinWidthsFollowTheZoom) {
    struct Case {
        WORD zoom;
        int rows;
    };
    for (Case c : {Case{300, 1}, Case{600, 1}, Case{900, 2}}) {
        setZoom(c.zoom);
        BYTE* r = create(obj::kLine, RECT{500, 1000, 2000, 1000}, 3);
        paint(r);
        const int x = 1000 * c.zoom / 10000;
        int rows = 0;
        for (int y = 0; y < kCanvas; ++y)
            rows += pixel(x, y) == kInk;
        EXPECT_EQ(rows, c.rows) << "zoom " << c.zoom;
    }
}

TEST_F(PaintTest, DashPatternsAtTheZoom) {
    // Kind 1: 1 mm on, 1 mm off, three pixels each at 100 %, six at 200 %.
    for (WORD zoom : {WORD{300}, WORD{600}}) {
        setZoom(zoom);
        BYTE* r = create(obj::kLine, RECT{1000, 3000, 5000, 3000}, 0, 1);
        paint(r);
        const int step = zoom / 100;
        const int x0 = 1000 * zoom / 10000, y = 3000 * zoom / 10000;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(pixel(x0 + 2 * k * step, y), kInk) << zoom << " dash " << k;
            EXPECT_EQ(pixel(x0 + 2 * k * step + step - 1, y), kInk) << zoom << " dash end " << k;
            EXPECT_EQ(pixel(x0 + (2 * k + 1) * step, y), kWhite) << zoom << " gap " << k;
        }
    }
}

TEST_F(PaintTest, ShortDashedLineIsOneUnfinishedDash) {
    // Kind 2 begins with a 10 mm dash; an 8 mm line is drawn whole.
    BYTE* r = create(obj::kLine, RECT{1000, 3000, 1800, 3000}, 0, 2);
    paint(r);
    EXPECT_EQ(count(RECT{30, 90, 54, 91}, kInk), 24);
}

TEST_F(PaintTest, ArrowHeads) {
    struct Case {
        BYTE kind;
        bool startHead;
    };
    for (Case c : {Case{5, false}, Case{6, true}, Case{200, false}}) {
        BYTE* r = create(obj::kLine, RECT{1000, 3000, 5000, 3000}, 0, c.kind);
        paint(r);
        // The end head: 6 pixels long, 4 wide, around the centre line one pixel below.
        EXPECT_EQ(pixel(146, 91), kInk) << int(c.kind);
        EXPECT_EQ(pixel(144, 89), kInk) << int(c.kind) << " at the base, 4 wide";
        EXPECT_EQ(pixel(144, 92), kInk) << int(c.kind);
        EXPECT_EQ(pixel(144, 94), kWhite) << int(c.kind);
        EXPECT_EQ(pixel(146, 96), kWhite) << int(c.kind);
        EXPECT_EQ(pixel(90, 91), kInk) << int(c.kind) << " shaft";
        EXPECT_EQ(pixel(35, 89) == kInk, c.startHead) << int(c.kind) << " start head";
    }
}

TEST_F(PaintTest, ZeroLengthArrowDrawsNothing) {
    for (BYTE kind : {BYTE{5}, BYTE{6}}) {
        BYTE* r = create(obj::kLine, RECT{2000, 2000, 2000, 2000}, 30, kind);
        paint(r);
        EXPECT_LT(inked().right, 0) << int(kind);
    }
}

std::vector<int> inkedRows(const ShapeTest& t, int x) {
    std::vector<int> rows;
    for (int y = 0; y < kCanvas; ++y)
        if (t.pixel(x, y) == kInk) rows.push_back(y);
    return rows;
}

TEST_F(PaintTest, WritingLinesAtTheirSpacing) {
    // 25 mm high, lines every 5 mm: at 5, 10, 15 and 20 mm, none on the bottom edge.
    BYTE* r = create(obj::kRuledArea, RECT{1000, 1000, 5000, 3500});
    obj::setStyle(r, 0x04);
    paint(r);
    EXPECT_EQ(inkedRows(*this, 60), (std::vector<int>{45, 60, 75, 90}));
}

TEST_F(PaintTest, StavesComeInFives) {
    BYTE* r = create(obj::kRuledArea, RECT{1000, 1000, 5000, 5000});
    obj::setStyle(r, 0x03); // staves, 3 mm: 9 pixels
    paint(r);
    EXPECT_EQ(inkedRows(*this, 60), (std::vector<int>{30, 39, 48, 57, 66, 93, 102, 111, 120, 129}));
}

TEST_F(PaintTest, FullGridKeepsWholeCells) {
    BYTE* r = create(obj::kRuledArea, RECT{1000, 1000, 2100, 2100}); // 33 x 33 pixels
    obj::setStyle(r, 0x02);                                          // 3 mm: 9 pixels
    paint(r);
    // Three whole cells from 30 to 57: lines start at the top and left edges, one per cell.
    EXPECT_EQ(inkedRows(*this, 35), (std::vector<int>{30, 39, 48}));
    EXPECT_EQ(pixel(39, 50), kInk);
    EXPECT_EQ(pixel(58, 50), kWhite) << "nothing beyond the last whole cell";
}

// An area far larger than the screen at a fine spacing: only the visible lines are walked.
TEST_F(PaintTest, HugeRuledAreasPaintTheirVisiblePart) {
    setZoom(75); // 15 mm are 11 pixels: millions of lines across the area
    for (BYTE style : {BYTE{0x20}, BYTE{0x21}, BYTE{0x22}, BYTE{0x23}}) {
        BYTE* r = create(obj::kRuledArea, RECT{-20000000, -20000000, 20000000, 20000000});
        obj::setStyle(r, style);
        paint(r);
        EXPECT_GT(count(RECT{0, 0, kCanvas, kCanvas}, kInk), kCanvas * 10) << int(style);
        EXPECT_GT(count(RECT{0, 0, kCanvas, kCanvas}, kWhite), kCanvas * 10) << int(style);
    }
}

TEST_F(PaintTest, SpacingBelowOnePixelStillEnds) {
    setZoom(3); // 3 mm become 0.09 pixels
    BYTE* r = create(obj::kRuledArea, RECT{0, 0, 300000, 300000});
    paint(r);
    EXPECT_EQ(inkedRows(*this, 10).size(), 89u) << "a line on every pixel row below the top";
}

} // namespace

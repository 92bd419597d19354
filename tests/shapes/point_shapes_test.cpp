// Polygons, polylines and curves as the dispatch serves them: painting against the curve
// evaluated here from its Bernstein form, flattening, hit tests near and far, bounds, mapping,
// rotation in window pixels, outlines for the run-around, and payloads that survive copying and
// saving whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/file_format.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/kernel/bytes.h"
#include "shape_fixture.h"
#include "shapes/curve_trace.h"
#include "text/run_around.h"
#include "view/clipboard.h"
#include "view/selection.h"

namespace {

using PointShapes = ShapeTest;

HGLOBAL chainOf(const std::vector<POINT>& points) {
    HGLOBAL chain = 0;
    for (const POINT& p : points) {
        BYTE item[8];
        bytes::putI32(item, p.x);
        bytes::putI32(item + 4, p.y);
        EXPECT_TRUE(ChainAppend(chain, item, 8));
    }
    return chain;
}

std::vector<POINT> pointsOf(HGLOBAL chain) {
    std::vector<POINT> out;
    for (const BYTE* item = ChainFirst(chain); item; item = ChainNext(item))
        out.push_back(POINT{bytes::getI32(item), bytes::getI32(item + 4)});
    return out;
}

std::string text(const std::vector<POINT>& points) {
    std::string s;
    for (const POINT& p : points)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

LONG hit(BYTE* r, double x, double y) {
    ScreenPoint p{static_cast<std::int16_t>(std::lround(x)),
                  static_cast<std::int16_t>(std::lround(y))};
    return DispatchObjectMessage(r, objmsg::HitTest, 0, &p);
}

struct Pt {
    double x, y;
};

// The cubic from its Bernstein form.
Pt bezier(const Pt c[4], double t) {
    const double u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return Pt{b0 * c[0].x + b1 * c[1].x + b2 * c[2].x + b3 * c[3].x,
              b0 * c[0].y + b1 * c[1].y + b2 * c[2].y + b3 * c[3].y};
}

double distanceToSegment(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

struct Pieces {
    std::vector<Pt> points;
};

bool collect(const curve::PointD& from, const curve::PointD& to, void* data) {
    auto& v = static_cast<Pieces*>(data)->points;
    if (v.empty()) v.push_back(Pt{from.x, from.y});
    EXPECT_DOUBLE_EQ(v.back().x, from.x) << "pieces join";
    EXPECT_DOUBLE_EQ(v.back().y, from.y) << "pieces join";
    v.push_back(Pt{to.x, to.y});
    return true;
}

TEST(CurveFlattening, PiecesLieOnTheCubicAndFollowItWithinAPixel) {
    const Pt shapes[][4] = {
        {{10, 200}, {60, 10}, {180, 10}, {230, 200}},            // an arch
        {{20, 20}, {220, 20}, {20, 220}, {220, 220}},            // an S
        {{50, 50}, {200, 200}, {200, 50}, {50, 200}},            // a loop
        {{100, 100}, {100.4, 100.2}, {100.8, 99.9}, {101, 100}}, // shorter than a pixel
    };
    for (const auto& c : shapes) {
        curve::Bezier b;
        for (int i = 0; i < 4; ++i)
            b.p[i] = curve::PointD{c[i].x, c[i].y};
        Pieces pieces;
        ASSERT_TRUE(curve::FlattenSegment(b, collect, &pieces));
        ASSERT_GE(pieces.points.size(), 2u);
        EXPECT_DOUBLE_EQ(pieces.points.front().x, c[0].x);
        EXPECT_DOUBLE_EQ(pieces.points.back().y, c[3].y);
        // Every end of a piece is a point of the curve...
        for (const Pt& p : pieces.points) {
            double best = 1e9;
            for (int k = 0; k <= 4096; ++k) {
                const Pt q = bezier(c, k / 4096.0);
                best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
            }
            EXPECT_LT(best, 0.2) << p.x << "," << p.y;
        }
        // ...and the curve never strays more than a pixel from the pieces.
        for (int k = 0; k <= 500; ++k) {
            const Pt q = bezier(c, k / 500.0);
            double best = 1e9;
            for (std::size_t i = 0; i + 1 < pieces.points.size(); ++i)
                best = std::min(best, distanceToSegment(q, pieces.points[i], pieces.points[i + 1]));
            EXPECT_LE(best, 1.0) << "t = " << k / 500.0;
        }
    }
}

// Anchors (60, 180) and (180, 180) in pixels at 100 %, their handles placed so that the tangents
// point up at the start and down at the end: with R(dx, dy) = (dy, -dx), P1 = A0 + R(H0 - A0) is
// (60, 90) for H0 = A0 + (90, 0), and P2 = A1 - R(H1 - A1) is (180, 90) for H1 = A1 - (90, 0).
struct ArchFixture {
    std::vector<POINT> chain{{2000, 6000}, {5000, 6000}, {6000, 6000}, {3000, 6000}};
    Pt controls[4] = {{60, 180}, {60, 90}, {180, 90}, {180, 180}};
};

TEST_F(PointShapes, CurvePaintsTheCubicOfItsAnchorsAndHandles) {
    ArchFixture arch;
    BYTE* r = create(obj::kSmoothCurve, RECT{0, 0, 1, 1}, 0, 0, 0, chainOf(arch.chain));
    paint(r);
    for (int k = 0; k <= 100; ++k) {
        const Pt q = bezier(arch.controls, k / 100.0);
        const int x = static_cast<int>(std::lround(q.x)), y = static_cast<int>(std::lround(q.y));
        const RECT near{x - 1, y - 1, x + 2, y + 2};
        EXPECT_GT(count(near, kInk), 0) << "t = " << k / 100.0;
    }
    // The top of the arch is at y = 180 - 3/4 * 90 = 112.5; nothing is drawn above it or between
    // its legs.
    EXPECT_EQ(count(RECT{0, 0, kCanvas, 110}, kInk), 0);
    EXPECT_EQ(count(RECT{80, 140, 160, 200}, kInk), 0);
    // Bounds: the box of the flattened pieces, [60, 180] x [112.5, 180] pixels.
    const RECT b = obj::bounds(r);
    EXPECT_NEAR(b.left, 2000, 34);
    EXPECT_NEAR(b.right, 6000, 34);
    EXPECT_NEAR(b.top, 3750, 34);
    EXPECT_NEAR(b.bottom, 6000, 34);
}

TEST_F(PointShapes, CurveIsHitNearItsPiecesOnly) {
    ArchFixture arch;
    BYTE* r = create(obj::kSmoothCurve, RECT{0, 0, 1, 1}, 0, 0, 0, chainOf(arch.chain));
    for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
        const Pt q = bezier(arch.controls, t);
        EXPECT_NE(hit(r, q.x, q.y), 0) << t;
        EXPECT_NE(hit(r, q.x + 2, q.y), 0) << t;
    }
    // The middle of the arch, the space under its top and beyond its feet are far from it.
    EXPECT_EQ(hit(r, 120, 150), 0);
    EXPECT_EQ(hit(r, 120, 100), 0);
    EXPECT_EQ(hit(r, 40, 180), 0);
    EXPECT_EQ(hit(r, 200, 180), 0);
    // Without its chain nothing is drawn or hit.
    DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    EXPECT_EQ(obj::dataHandle(r), 0);
    EXPECT_EQ(hit(r, 60, 180), 0);
    paint(r);
    EXPECT_EQ(count(RECT{0, 0, kCanvas, kCanvas}, kInk), 0);
}

TEST_F(PointShapes, TwoAnchorCurveIsStraightUntilAHandleMoves) {
    BYTE* r = create(obj::kCurveSegment, RECT{0, 0, 1, 1}, 0, 0, 0,
                     chainOf({{2000, 3000}, {2000, 3000}, {6000, 3000}, {6000, 3000}}));
    paint(r);
    EXPECT_EQ(count(RECT{60, 90, 180, 91}, kInk), 120);
    EXPECT_EQ(count(RECT{0, 0, kCanvas, 90}, kInk) + count(RECT{0, 91, kCanvas, kCanvas}, kInk), 0);
}

TEST_F(PointShapes, PolygonsFillOutlineOrStayOpen) {
    const std::vector<POINT> triangle{{2000, 2000}, {6000, 2000}, {2000, 6000}};
    struct Case {
        std::int16_t type;
        bool inside;  // (80, 80) is inked
        bool closing; // the closing edge from (60, 180) back to (60, 60) is drawn
    } cases[] = {{obj::kPolygon, false, true},
                 {obj::kFilledPolygon, true, true},
                 {obj::kPolyline, false, false}};
    for (const Case& c : cases) {
        BYTE* r = create(c.type, RECT{0, 0, 1, 1}, 0, 0, 0, chainOf(triangle));
        paint(r);
        EXPECT_EQ(pixel(80, 80) == kInk, c.inside) << c.type;
        EXPECT_EQ(count(RECT{58, 118, 63, 123}, kInk) > 0, c.closing) << c.type;
        EXPECT_EQ(pixel(120, 60), kInk) << c.type; // on the top edge
        // Inside counts as a hit for every kind, the open polyline too.
        EXPECT_NE(hit(r, 80, 80), 0) << c.type;
        EXPECT_EQ(hit(r, 150, 150), 0) << c.type;
        EXPECT_EQ(DispatchObjectMessage(r, objmsg::GetHandlePoints, 0, nullptr), 3) << c.type;
    }
}

TEST_F(PointShapes, FilledPolygonTakesNoPenWidthAndTheFillStyle) {
    // 3 mm with fill pattern 2.
    BYTE* r = create(obj::kFilledPolygon, RECT{0, 0, 1, 1}, 30, 0, 2,
                     chainOf({{2000, 2000}, {6000, 2000}, {2000, 6000}}));
    EXPECT_EQ(obj::lineWidth(r), 0);
    EXPECT_EQ(obj::style(r), 2);
    const RECT b = obj::bounds(r);
    EXPECT_EQ(text({POINT{b.left, b.top}, POINT{b.right, b.bottom}}), "(2000,2000)(6000,6000)");
    // An outline polygon with 3 mm (9 pixels = 300 units) is widened by half of it.
    BYTE* outline = create(obj::kPolygon, RECT{0, 0, 1, 1}, 30, 0, 0,
                           chainOf({{2000, 2000}, {6000, 2000}, {2000, 6000}}));
    const RECT o = obj::bounds(outline);
    EXPECT_EQ(text({POINT{o.left, o.top}, POINT{o.right, o.bottom}}), "(1850,1850)(6150,6150)");
}

TEST_F(PointShapes, SetBoundsMapsEveryPointProportionally) {
    create(obj::kPolyline, RECT{0, 0, 1, 1}, 0, 0, 0,
           chainOf({{1000, 1000}, {3000, 1000}, {3000, 2000}}));
    RECT to{1000, 1000, 5000, 3000};
    BYTE* r = record(0);
    DispatchObjectMessage(r, objmsg::SetBounds, 0, &to);
    EXPECT_EQ(text(pointsOf(obj::dataHandle(r))), "(1000,1000)(5000,1000)(5000,3000)");
    // A curve's handles move with its anchors.
    create(obj::kSmoothCurve, RECT{0, 0, 1, 1}, 0, 0, 0,
           chainOf({{1000, 1000}, {1000, 1000}, {3000, 3000}, {3000, 3000}}));
    BYTE* c = record(1);
    // Its bounds are the box of the straight segment: (1000, 1000)-(3000, 3000); doubled in
    // height and moved right by 1000.
    RECT moved{2000, 1000, 4000, 5000};
    DispatchObjectMessage(c, objmsg::SetBounds, 0, &moved);
    EXPECT_EQ(text(pointsOf(obj::dataHandle(c))), "(2000,1000)(2000,1000)(4000,5000)(4000,5000)");
}

TEST_F(PointShapes, RotationTurnsThePointsAboutTheScreenCentre) {
    // (90, 90), (180, 90), (180, 180) in pixels about (135, 135), a quarter turn
    // counter-clockwise: (x, y) -> (135 + (y - 135), 135 - (x - 135)).
    BYTE* r = create(obj::kPolygon, RECT{0, 0, 1, 1}, 0, 0, 0,
                     chainOf({{3000, 3000}, {6000, 3000}, {6000, 6000}}));
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::SetRotation, 900, nullptr), 1);
    EXPECT_EQ(text(pointsOf(obj::dataHandle(r))), "(3000,6000)(3000,3000)(6000,3000)");
    EXPECT_EQ(obj::rotation(r), 0);
    // At 25 % a pixel is 133 units: a turn and back keeps the points only that close.
    setZoom(75);
    const std::vector<POINT> before{{1234, 5678}, {7777, 2222}, {4321, 9876}, {2500, 2500}};
    BYTE* q = create(obj::kPolyline, RECT{0, 0, 1, 1}, 0, 0, 0, chainOf(before));
    DispatchObjectMessage(q, objmsg::SetRotation, 900, nullptr);
    DispatchObjectMessage(q, objmsg::SetRotation, static_cast<WORD>(-900), nullptr);
    const std::vector<POINT> after = pointsOf(obj::dataHandle(q));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_LE(std::abs(after[i].x - before[i].x), 134) << i;
        EXPECT_LE(std::abs(after[i].y - before[i].y), 134) << i;
    }
}

OutlineBand band(LONG top, LONG bottom, bool inside) {
    OutlineBand b;
    b.top = top;
    b.bottom = bottom;
    b.inside = inside;
    return b;
}

TEST_F(PointShapes, OutlinesOfTurnedRectanglesLinesAndPolygons) {
    // A square of 2000 about (1000, 1000) turned 45 degrees: a diamond reaching 1414.2 from the
    // centre. At y = 1000 it spans -414.2 ... 2414.2; at y = 1100 1314.2 each side.
    DispatchObjectMessage(create(obj::kRectangle, RECT{0, 0, 2000, 2000}), objmsg::SetRotation, 450,
                          nullptr);
    // The line from (0, 0) to (2000, 1000) crosses y = 400 ... 600 at x = 800 ... 1200.
    create(obj::kLine, RECT{0, 0, 2000, 1000}, 0, 0, 0, chainOf({{0, 0}, {2000, 1000}}));
    // The triangle (0, 0), (2000, 0), (0, 2000): its hypotenuse is at x = 2000 - y.
    create(obj::kPolygon, RECT{0, 0, 1, 1}, 0, 0, 0, chainOf({{0, 0}, {2000, 0}, {0, 2000}}));
    // An ellipse 2000 x 1000 about (1000, 500) turned a quarter: (1000 + 500 sin t,
    // 500 - 1000 cos t), 500 ... 1500 wide at its middle height, -500 ... 1500 high.
    DispatchObjectMessage(create(obj::kEllipse, RECT{0, 0, 2000, 1000}), objmsg::SetRotation, 900,
                          nullptr);
    BYTE* square = record(0);
    BYTE* line = record(1);
    BYTE* triangle = record(2);
    BYTE* ellipse = record(3);
    struct Case {
        const char* what;
        BYTE* record;
        OutlineBand asked;
        LONG left, right; // right < left: the outline misses the band
    } cases[] = {
        {"diamond, widest in the band", square, band(1000, 1100, false), -415, 2415},
        {"diamond, narrowest in the band", square, band(1000, 1100, true), -314, 2314},
        {"diamond, band above it", square, band(-1000, -500, false), 1, 0},
        {"line, the part in the band", line, band(400, 600, false), 800, 1200},
        {"triangle, widest", triangle, band(500, 1000, false), 0, 1500},
        {"triangle, narrowest", triangle, band(500, 1000, true), 0, 1000},
        {"turned ellipse, widest at its middle", ellipse, band(400, 600, false), 500, 1500},
        {"turned ellipse, band below it", ellipse, band(2000, 2100, false), 1, 0},
    };
    for (Case& c : cases) {
        ASSERT_EQ(DispatchObjectMessage(c.record, objmsg::GetOutlinePolygon, 0, &c.asked), 1)
            << c.what;
        if (c.right < c.left) {
            EXPECT_LT(c.asked.right, c.asked.left) << c.what;
            continue;
        }
        EXPECT_EQ(c.asked.left, c.left) << c.what;
        EXPECT_EQ(c.asked.right, c.right) << c.what;
    }
    // An upright rectangle or ellipse leaves its outline to the caller.
    create(obj::kRectangle, RECT{0, 0, 2000, 2000});
    create(obj::kEllipse, RECT{0, 0, 2000, 2000});
    for (int i : {4, 5}) {
        ASSERT_NE(record(i), nullptr);
        OutlineBand b = band(0, 100, false);
        EXPECT_EQ(DispatchObjectMessage(record(i), objmsg::GetOutlinePolygon, 0, &b), 0) << i;
    }
}

TEST_F(PointShapes, TextRunsAlongTheSlantedEdgeOfATurnedRectangle) {
    // The diamond of a 2000 square about (1000, 2000) turned 45 degrees, marked to be avoided,
    // beside a box (0, 0)-(10000, 4000), 300 text units wide.
    BYTE* square = create(obj::kRectangle, RECT{0, 1000, 2000, 3000});
    DispatchObjectMessage(square, objmsg::SetRotation, 450, nullptr);
    obj::setFlagsB(square, obj::flagsB(square) | obj::kTextInteracts);
    obj::setFlagsA(square, obj::flagsA(square) | obj::kRunAroundVariant);
    const std::vector<text::RunAroundObject> objects =
        text::RunAroundObjectsOf(Doc().currentPage.objects, nullptr);
    ASSERT_EQ(objects.size(), 1u);
    // At 1900-2000 units the diamond reaches x = 2414.2; with 1 mm clearance 2515 units, 75
    // text units.
    const text::FreeInterval middle =
        text::FindFreeInterval(text::RunAroundLine{{0, 0, 10000, 4000}, 300, 57, 60}, 0, objects);
    ASSERT_TRUE(middle.found);
    EXPECT_EQ(middle.left, 75);
    // At 533-633 units (16-19 text units) only its tip is in the band: at y = 633 it spans
    // 952.8 ... 1047.2. The line starts at the left edge and stops before the tip, at
    // (952 - 100) * 0.03 = 25.6, so 26 text units; its rectangle would have pushed the line
    // right of 2414.
    const text::FreeInterval top =
        text::FindFreeInterval(text::RunAroundLine{{0, 0, 10000, 4000}, 300, 16, 19}, 0, objects);
    ASSERT_TRUE(top.found);
    EXPECT_EQ(top.left, 0);
    EXPECT_EQ(top.right, 26);
}

TEST_F(PointShapes, LongChainsSurviveCopyingAndSavingWhole) {
    // More points than drawing uses: all of them come back.
    std::vector<POINT> many;
    for (int i = 0; i < 1500; ++i)
        many.push_back(POINT{1000 + (i % 40) * 100, 1000 + i * 3});
    BYTE* r = create(obj::kPolyline, RECT{0, 0, 1, 1}, 0, 0, 0, chainOf(many));
    EXPECT_EQ(DispatchObjectMessage(r, objmsg::GetHandlePoints, 0, nullptr), 1024);
    const RECT b = obj::bounds(r);
    EXPECT_EQ(b.bottom, 1000 + 1499 * 3) << "the bounds cover every point";
    BYTE* c = create(obj::kSmoothCurve, RECT{0, 0, 1, 1}, 0, 0, 0,
                     chainOf({{100, 200}, {150, 260}, {900, 800}, {870, 700}}));
    const std::string curvePoints = text(pointsOf(obj::dataHandle(c)));

    // Copy and paste.
    MarkSelection(Doc().currentPage.objects);
    HGLOBAL block = CopyRecordsToBlock(Doc().currentPage.objects);
    ASSERT_NE(block, 0);
    ASSERT_TRUE(PasteBlock(block, 0, 0));
    FreeBlock(block);
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 4);
    EXPECT_EQ(text(pointsOf(obj::dataHandle(record(2)))), text(many));
    EXPECT_EQ(text(pointsOf(obj::dataHandle(record(3)))), curvePoints);
    EXPECT_NE(obj::dataHandle(record(2)), obj::dataHandle(record(0))) << "a chain of its own";

    // Saved as a page section and read back.
    HGLOBAL pageText = 0, section = 0, guides = 0;
    ASSERT_TRUE(SerialisePage(Doc().currentPage, 0, pageText, section));
    PageRecord back;
    ASSERT_TRUE(RebuildPage(back, pageText, section, guides));
    ASSERT_EQ(ChainCount(back.objects), 4);
    BYTE* read = ChainAt(back.objects, 0);
    EXPECT_EQ(obj::type(read), obj::kPolyline);
    EXPECT_EQ(text(pointsOf(obj::dataHandle(read))), text(many));
    EXPECT_EQ(text(pointsOf(obj::dataHandle(ChainAt(back.objects, 1)))), curvePoints);
    for (BYTE* item = ChainFirst(back.objects); item; item = ChainNext(item))
        DispatchObjectMessage(item, objmsg::Free, 0, nullptr);
    FreeBlock(back.objects);
    FreeBlock(back.masterLinks);
    FreeBlock(pageText);
    FreeBlock(section);
    FreeBlock(guides);
}

} // namespace

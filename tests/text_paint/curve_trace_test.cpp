// Curve tracing and point editing: control points from anchors and handles, flattening to the
// one-pixel tolerance, automatic tangents, inserting, deleting, moving, mapping and rotating.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "shapes/curve_trace.h"

using curve::PointD;

namespace {

// A sink for FlattenCurve. The cast is unchecked, so `data` must point to exactly this vector
// type, as it does in flatten(). Returning true lets the walk go on.
bool collect(const PointD& a, const PointD& b, void* data) {
    auto* v = static_cast<std::vector<std::pair<PointD, PointD>>*>(data);
    v->push_back({a, b});
    return true;
}

// Takes anchors at even indices, each followed by its handle, and returns the straight pieces in
// the order the walk delivers them.
std::vector<std::pair<PointD, PointD>> flatten(const std::vector<PointD>& points) {
    std::vector<std::pair<PointD, PointD>> pieces;
    curve::FlattenCurve(points.data(), static_cast<int>(points.size()), 0, -1, collect, &pieces);
    return pieces;
}

// Evaluates the cubic directly from its four weights, independently of the flattening it is used
// to check. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, which add up to 1.
PointD bezierAt(const curve::Bezier& b, double t) {
    const double u = 1 - t;
    const double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
    return {k0 * b.p[0].x + k1 * b.p[1].x + k2 * b.p[2].x + k3 * b.p[3].x,
            k0 * b.p[0].y + k1 * b.p[1].y + k2 * b.p[2].y + k3 * b.p[3].y};
}

// Returns 1e300 when there are no pieces, so an empty polyline fails a distance check instead of
// passing it.
double distanceToPolyline(const std::vector<std::pair<PointD, PointD>>& pieces, PointD p) {
    double best = 1e300;
    for (const auto& [a, b] : pieces) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double l2 = dx * dx + dy * dy;
        // Projects p on the piece and clamps to its ends; a piece of length 0 counts as the point
        // a. For the piece (0,0)-(10,0) and p = (13,4), t is 1.3, clamped to 1, and the distance
        // is hypot(3, 4) = 5.
        double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

TEST(CurveTrace, HandlesTurnedByNinetyDegreesGiveTheControlPoints) {
    // A handle straight below its anchor points the tangent to the right (y grows downwards).
    const curve::Bezier b = curve::SegmentControls({0, 0}, {0, 10}, {100, 0}, {100, 10});
    EXPECT_DOUBLE_EQ(b.p[1].x, 10);
    EXPECT_DOUBLE_EQ(b.p[1].y, 0);
    // The second anchor's tangent is (10, 0) as well, but it is subtracted, because this control
    // point lies before its anchor: 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(b.p[2].x, 90);
    EXPECT_DOUBLE_EQ(b.p[2].y, 0);
    EXPECT_DOUBLE_EQ(b.p[3].x, 100);
}

TEST(CurveTrace, ACurveOfTwoCornerAnchorsIsOneStraightPiece) {
    // Each handle equals its anchor, so the tangents are zero and the control points fall on the
    // ends. The curve is then its own chord and needs no splitting.
    const auto pieces = flatten({{5, 5}, {5, 5}, {200, 80}, {200, 80}});
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_DOUBLE_EQ(pieces[0].first.x, 5);
    EXPECT_DOUBLE_EQ(pieces[0].second.y, 80);
}

TEST(CurveTrace, FlatteningStaysWithinAPixelAndJoinsUp) {
    struct Case {
        const char* name;
        std::vector<PointD> points;
    } cases[] = {
        {"arch", {{0, 100}, {-60, 100}, {300, 100}, {360, 100}}},
        {"s-bend over three anchors", {{0, 0}, {0, 40}, {150, 80}, {190, 80}, {300, 0}, {300, 40}}},
        {"tiny loop", {{0, 0}, {0, 3}, {2, 0}, {2, 3}}},
    };
    for (const Case& k : cases) {
        const auto pieces = flatten(k.points);
        ASSERT_FALSE(pieces.empty()) << k.name;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            // The ends must match as values, not just closely: a piece has to start at the very
            // point where the one before it stopped, or a drawn line could show a gap.
            EXPECT_DOUBLE_EQ(pieces[i].first.x, pieces[i - 1].second.x) << k.name;
            EXPECT_DOUBLE_EQ(pieces[i].first.y, pieces[i - 1].second.y) << k.name;
        }
        // Neighbouring segments share an anchor and its handle, hence the step of 2. Six points
        // give the segments starting at 0 and 2; at 4 there is no second anchor left.
        for (std::size_t s = 0; s + 3 < k.points.size(); s += 2) {
            const curve::Bezier b = curve::SegmentControls(k.points[s], k.points[s + 1],
                                                           k.points[s + 2], k.points[s + 3]);
            // 1/64 is exact in binary, so t reaches exactly 1.0 and the end point is tested as
            // well.
            for (double t = 0; t <= 1.0; t += 1.0 / 64)
                EXPECT_LE(distanceToPolyline(pieces, bezierAt(b, t)), 1.0) << k.name << " t " << t;
        }
    }
}

// On the chord of length 10, an inner point may lie 1 pixel off but not 1.5. The points at x = -2
// and x = 12 lie on the chord's line, so only their projection outside 0 to 10 rejects them. On
// the chord of length 0.5, nearness decides instead: (0.5, 0.5) passes although it is off the
// line, and (0, 3) does not.
TEST(CurveTrace, FlatnessFollowsTheChordRules) {
    struct Case {
        const char* name;
        curve::Bezier b;
        bool flat;
    } cases[] = {
        {"inner points on the chord", {{{0, 0}, {3, 0}, {6, 0}, {10, 0}}}, true},
        {"one pixel off", {{{0, 0}, {3, 1}, {6, -1}, {10, 0}}}, true},
        {"more than a pixel off", {{{0, 0}, {3, 1.5}, {6, 0}, {10, 0}}}, false},
        {"projecting before the start", {{{0, 0}, {-2, 0}, {6, 0}, {10, 0}}}, false},
        {"projecting past the end", {{{0, 0}, {3, 0}, {12, 0}, {10, 0}}}, false},
        {"short chord, points near the start", {{{0, 0}, {0.5, 0.5}, {0.2, 0}, {0.5, 0}}}, true},
        {"short chord, a point far away", {{{0, 0}, {0, 3}, {0.2, 0}, {0.5, 0}}}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(curve::IsFlat(k.b), k.flat) << k.name;
}

TEST(CurveTrace, ASinkThatStopsEndsTheWalk) {
    int seen = 0;
    // The lambda captures nothing, so it converts to a plain function pointer as collect does, and
    // the counter has to travel through `data`.
    auto stopAtOnce = [](const PointD&, const PointD&, void* data) {
        ++*static_cast<int*>(data);
        return false;
    };
    const std::vector<PointD> arch{{0, 100}, {-60, 100}, {300, 100}, {360, 100}};
    // The control points are (0, 160) and (300, 160), so the curve bows 45 pixels off its chord
    // and takes several pieces. A count of 1 therefore shows that the walk really stopped early.
    EXPECT_FALSE(curve::FlattenCurve(arch.data(), 4, 0, -1, stopAtOnce, &seen));
    EXPECT_EQ(seen, 1);
}

TEST(CurveTrace, InnerAnchorsGetTangentsAlongTheirNeighbours) {
    POINT p[6] = {{0, 0}, {0, 0}, {100, 50}, {0, 0}, {200, 0}, {0, 0}};
    // The zero handles in the array are placeholders that the call overwrites; p[5] moves from (0,
    // 0) onto its anchor (200, 0).
    curve::PlaceHandles(p, 6, 10);
    EXPECT_EQ(p[1].x, 0); // the ends have no tangent
    EXPECT_EQ(p[1].y, 0);
    EXPECT_EQ(p[5].x, 200);
    EXPECT_EQ(p[5].y, 0);
    // d = (200, 0): H = A + 10 * (0, 200) / 200 = A + (0, 10), so the tangent R(H - A) = (10, 0).
    EXPECT_EQ(p[3].x, 100);
    EXPECT_EQ(p[3].y, 60);
    // Feeds the placed handle back through SegmentControls, to check that both functions turn
    // handles the same way. The control point lies level with the anchor, parallel to the line
    // joining its neighbours.
    const curve::Bezier b = curve::SegmentControls({100, 50}, {100, 60}, {200, 0}, {200, 0});
    EXPECT_DOUBLE_EQ(b.p[1].x, 110);
    EXPECT_DOUBLE_EQ(b.p[1].y, 50);
}

// Point numbers start at 1, so odd numbers are anchors and even ones are handles. Number 3 is
// p[2]; moving it from (100, 0) to (150, 20) shifts its handle by (50, 20), from (100, 10) to
// (150, 30).
TEST(CurveTrace, MovingAnAnchorTakesItsHandleAlong) {
    POINT p[4] = {{0, 0}, {0, 10}, {100, 0}, {100, 10}};
    EXPECT_TRUE(curve::MovePoint(p, 4, 3, POINT{150, 20})); // anchor 2
    EXPECT_EQ(p[2].x, 150);
    EXPECT_EQ(p[3].x, 150);
    EXPECT_EQ(p[3].y, 30);
    EXPECT_TRUE(curve::MovePoint(p, 4, 2, POINT{7, 7})); // a handle moves alone
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, 7);
    // With four points the valid numbers are 1 to 4, so both 5 and 0 are refused.
    EXPECT_FALSE(curve::MovePoint(p, 4, 5, POINT{1, 1}));
    EXPECT_FALSE(curve::MovePoint(p, 4, 0, POINT{1, 1}));
}

// Builds a chain of 2 * pairs items, eight bytes each: x, then y. Item number n, counted from 1,
// holds (n - 1, 999 + n), so a test can tell from the coordinates where an item came from. The
// caller frees the chain.
HGLOBAL chainOf(int pairs) {
    HGLOBAL chain = 0;
    for (int i = 0; i < 2 * pairs; ++i) {
        BYTE item[8];
        bytes::putI32(item, i);
        bytes::putI32(item + 4, 1000 + i);
        ChainAppend(chain, item, 8);
    }
    return chain;
}

TEST(CurveTrace, PairsAreInsertedAndDeletedWithinTheLimits) {
    HGLOBAL chain = chainOf(2);
    // The result is the number of the new anchor, counted from 1, and 0 means that nothing was
    // inserted. The four old items plus the new pair make the six read back below.
    EXPECT_EQ(curve::InsertPairAfter(chain, 1), 3);
    POINT p[8];
    ASSERT_EQ(curve::ReadChainPoints(chain, p, 8), 6);
    // The new pair is a corner on the first anchor, placed after its handle.
    EXPECT_EQ(p[2].x, 0);
    EXPECT_EQ(p[3].x, 0);
    EXPECT_EQ(p[3].y, 1000);
    EXPECT_EQ(p[4].x, 2);
    EXPECT_EQ(curve::InsertPairAfter(chain, 2), 0); // not an anchor
    EXPECT_TRUE(curve::DeletePair(chain, 3));
    EXPECT_EQ(ChainCount(chain), 4);
    EXPECT_FALSE(curve::DeletePair(chain, 1)); // two anchors are the least
    EXPECT_EQ(ChainCount(chain), 4);
    FreeBlock(chain);

    HGLOBAL full = chainOf(511); // 1022 items
    // One more pair would make 1024 items. The count afterwards shows that the refusal leaves the
    // chain untouched.
    EXPECT_EQ(curve::InsertPairAfter(full, 1), 0);
    EXPECT_EQ(ChainCount(full), 1022);
    FreeBlock(full);
}

TEST(CurveTrace, ProportionalMappingFollowsTheNewRectangle) {
    POINT p[3] = {{100, 100}, {200, 150}, {300, 300}};
    // The factors are 100 / 200 = 0.5 across and 400 / 200 = 2 down, applied to the distance from
    // the old top-left corner. The second point becomes ((200 - 100) * 0.5, (150 - 100) * 2) =
    // (50, 100).
    curve::MapProportionally(p, 3, RECT{100, 100, 300, 300}, RECT{0, 0, 100, 400});
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[0].y, 0);
    EXPECT_EQ(p[1].x, 50);
    EXPECT_EQ(p[1].y, 100);
    EXPECT_EQ(p[2].x, 100);
    EXPECT_EQ(p[2].y, 400);
    POINT flat[1] = {{5, 7}};
    curve::MapProportionally(flat, 1, RECT{5, 0, 5, 10}, RECT{8, 0, 8, 20});
    EXPECT_EQ(flat[0].x, 8); // an old width of 0 keeps the factor 1
    EXPECT_EQ(flat[0].y, 14);
}

LONG identity(LONG v) {
    return v;
}
// quarter and fromQuarter convert between units and pixels at 133.33 units to the pixel, both
// rounding to the nearest whole number. 1234 units are 9.26 pixels, so they become 9 and come back
// as 1200.
LONG quarter(LONG v) {
    return static_cast<LONG>(std::lround(v / 133.33));
}
LONG fromQuarter(LONG v) {
    return static_cast<LONG>(std::lround(v * 133.33));
}

TEST(CurveTrace, RotationTurnsCounterClockwiseInPixels) {
    POINT p[1] = {{200, 100}};
    // The angle is in tenths of a degree, so 900 is a quarter turn, here about the rectangle's
    // centre (100, 100).
    curve::RotatePoints(p, 1, 900, RECT{0, 0, 200, 200}, identity, identity);
    EXPECT_EQ(p[0].x, 100); // the right edge's middle goes to the top's middle
    EXPECT_EQ(p[0].y, 0);
    // At a coarse scale the round trip only comes back to within one pixel.
    POINT q[1] = {{1234, 5678}};
    const RECT bounds{0, 0, 10000, 10000};
    curve::RotatePoints(q, 1, 900, bounds, quarter, fromQuarter);
    curve::RotatePoints(q, 1, -900, bounds, quarter, fromQuarter);
    EXPECT_NEAR(q[0].x, 1234, 134);
    EXPECT_NEAR(q[0].y, 5678, 134);
}

} // namespace

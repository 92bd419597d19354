// Text on a path: the new path, arc-length points and hits, and the text painted along it.
#include <cmath>

#include "foundation/blocks.h"
#include "tests/text_paint/paint_fixture.h"
#include "text/text_path.h"

using namespace painttest;
using curve::PointD;

namespace {

std::vector<text::PathPiece> polyline(std::initializer_list<PointD> points) {
    std::vector<text::PathPiece> pieces;
    const PointD* previous = nullptr;
    for (const PointD& p : points) {
        if (previous) pieces.push_back({*previous, p});
        previous = &p;
    }
    return pieces;
}

TEST(TextPathGeometry, ANewPathIsAStraightLineAlongTheBaseline) {
    HGLOBAL path = text::CreateTextPath(RECT{1000, 2000, 9000, 4000}, 2600);
    POINT p[4];
    ASSERT_EQ(curve::ReadChainPoints(path, p, 4), 4);
    EXPECT_EQ(p[0].x, 1000);
    EXPECT_EQ(p[0].y, 2600);
    EXPECT_EQ(p[1].y, 3100);
    EXPECT_EQ(p[2].x, 9000);
    EXPECT_EQ(p[3].y, 3100);
    const auto pieces = text::TracePath(path, nullptr);
    ASSERT_FALSE(pieces.empty());
    for (const auto& piece : pieces) {
        EXPECT_NEAR(piece.from.y, 2600, 1e-9);
        EXPECT_NEAR(piece.to.y, 2600, 1e-9);
    }
    EXPECT_NEAR(pieces.back().to.x, 9000, 1e-9);
    FreeBlock(path);
}

TEST(TextPathGeometry, PointsAlongThePathAndOffTheUpperSide) {
    const auto pieces = polyline({{0, 0}, {100, 0}, {100, 50}});
    struct Case {
        double d, offset, x, y;
    } cases[] = {
        {0, 0, 0, 0},      {40, 0, 40, 0},  {100, 0, 100, 0},
        {130, 0, 100, 30}, {40, 6, 40, -6}, // above a piece running right
        {130, 6, 106, 30},                  // a piece running down has its upper side to the right
        {180, 0, 100, 80},                  // past the end the last piece goes on
    };
    for (const Case& k : cases) {
        const PointD p = text::PathPoint(pieces, k.d, k.offset);
        EXPECT_NEAR(p.x, k.x, 1e-9) << k.d << " " << k.offset;
        EXPECT_NEAR(p.y, k.y, 1e-9) << k.d << " " << k.offset;
    }
}

TEST(TextPathGeometry, HitsGiveTheArcLengthOfTheNearestPathPoint) {
    const auto pieces = polyline({{0, 0}, {100, 0}, {100, 50}});
    struct Case {
        PointD p;
        double arc;
    } cases[] = {
        {{30, -20}, 30},  {{30, 5}, 30},   {{-50, 0}, 0},     // before the start: its end point
        {{120, 20}, 120}, {{90, 45}, 145}, {{300, 300}, 150}, // beyond the end
    };
    for (const Case& k : cases)
        EXPECT_NEAR(text::PathHit(pieces, k.p), k.arc, 1e-9) << k.p.x << "," << k.p.y;
    EXPECT_NEAR(text::PathHit(pieces, text::PathPoint(pieces, 77, 0)), 77, 1e-9);
}

TEST(TextPathGeometry, EscapementsFollowThePieces) {
    struct Case {
        PointD to;
        int escapement;
    } cases[] = {
        {{10, 0}, 0}, {{0, -10}, 900}, {{-10, 0}, 1800}, {{0, 10}, -900}, {{10, -10}, 450}};
    for (const Case& k : cases)
        EXPECT_EQ(text::PieceEscapement(text::PathPiece{{0, 0}, k.to}), k.escapement);
}

using PathPainting = PaintTest;

TEST_F(PathPainting, TextFollowsThePathAndGoesOnPastItsEnd) {
    // A path that runs right, then down: the words that fit lie along the top; from where they
    // end the rest turns downwards and, longer than the path, carries on in that direction.
    const auto pieces = polyline({{20, 40}, {120, 40}, {120, 60}});
    HGLOBAL state = makeText("Wort und noch viel mehr Text am Ende", arialStyle(16), 0x7FFF, 100,
                             text::kBoxOnPath | text::kBoxFixedLineCount);
    Canvas c(200, 400);
    text::TextPaintContext pc;
    pc.dc = c.dc;
    pc.update = RECT{0, 0, 200, 400};
    text::PaintPathText(state, pieces, pc);
    // Along the first piece the glyphs stand on the baseline y = 40.
    const Ink along = inkIn(c, 0, 0, 100, 60);
    ASSERT_TRUE(along.any());
    EXPECT_GE(along.left, 20);
    EXPECT_EQ(along.bottom, 39);
    EXPECT_GT(along.top, 20);
    // Turned downwards, the baseline runs down from where the first part ended, the glyphs'
    // tops to its right.
    const Ink top = inkIn(c, 0, 0, 200, 39);
    const Ink down = inkIn(c, 0, 50, 200, 400);
    ASSERT_TRUE(down.any());
    // (after the blank that still fitted on the first piece; not from the path's corner)
    EXPECT_GT(down.left, top.right);
    EXPECT_LE(down.left, top.right + 8);
    EXPECT_LT(down.left, 120);
    EXPECT_LT(down.right, down.left + 16);
    EXPECT_GT(down.bottom, 160); // well past the path's end at y = 60
    EXPECT_FALSE(inkIn(c, 0, 0, 19, 400).any());
}

TEST_F(PathPainting, OnlyThePenPositionsNearTheUpdateAreaAreDrawn) {
    const auto pieces = polyline({{10, 50}, {2000, 50}});
    HGLOBAL state = makeText("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll",
                             arialStyle(16), 0x7FFF, 100, text::kBoxOnPath);
    Canvas c(800, 100);
    text::TextPaintContext pc;
    pc.dc = c.dc;
    pc.update = RECT{0, 0, 100, 100};
    text::PaintPathText(state, pieces, pc);
    EXPECT_TRUE(inkIn(c, 0, 0, 100, 100).any());
    // Words whose pen lies far beyond the area (more than a line height or their width) stay out.
    EXPECT_FALSE(inkIn(c, 300, 0, 800, 100).any());
}

} // namespace

// Regions as pixel sets, combining them, and clipping a DC by them.
#include "platform/gdi/region.h"
#include "tests/gdi/canvas.h"
#include "tests/platform/test_windows.h"

using namespace gditest;

namespace {

using Regions = harness::LayerTest;

// Treats regions as sets of pixels and checks what they contain, how they combine and how they
// limit drawing. The helper here fills a region in black on a white canvas, so that its shape can
// be compared as text; pixels beyond the canvas size don't show. Later tests select regions as the
// clip of a DC, where saved state, the viewport origin and a window's update region come into
// play. The last test leaves the GDI calls aside and checks the boundary computation on pixel sets
// directly. Regions made through handles are deleted by the test that made them.
std::string shown(HRGN region, int size = 8) {
    Canvas c(size, size);
    FillRgn(c.dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return c.map();
}

TEST_F(Regions, CombiningFollowsTheSetOperations) {
    struct Case {
        int mode;
        // The result is SIMPLEREGION when a single rectangle describes it and COMPLEXREGION when
        // it takes more. The AND of the two squares is one 2 x 2 block, their OR is a stepped
        // shape.
        int kind;
        const char* picture;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, "........\n........\n..##....\n..##....\n........\n"},
        {RGN_OR, COMPLEXREGION, "####....\n####....\n######..\n######..\n..####..\n"},
        {RGN_XOR, COMPLEXREGION, "####....\n####....\n##..##..\n##..##..\n..####..\n"},
        {RGN_DIFF, COMPLEXREGION, "####....\n####....\n##......\n##......\n........\n"},
        {RGN_COPY, SIMPLEREGION, "####....\n####....\n####....\n####....\n........\n"},
    };
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 5);
    for (const Case& k : cases) {
        // CombineRgn needs an existing region as its destination and replaces what it holds, so an
        // empty one will do.
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.kind) << k.mode;
        // A row is 8 characters and a newline, so 45 characters are the first five rows. Neither
        // source reaches below y = 4.
        EXPECT_EQ(shown(out).substr(0, 45), k.picture) << k.mode;
        DeleteObject(out);
    }
    HRGN far = CreateRectRgn(10, 10, 12, 12);
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    // The two rectangles share no pixel, so the result is empty and reported as such, not as an
    // error.
    EXPECT_EQ(CombineRgn(none, a, far, RGN_AND), NULLREGION);
    for (HRGN r : {a, b, far, none})
        DeleteObject(r);
}

TEST_F(Regions, RectanglesLeaveOutTheirRightAndBottomEdges) {
    HRGN r = CreateRectRgn(1, 1, 4, 4);
    EXPECT_TRUE(PtInRegion(r, 1, 1));
    EXPECT_TRUE(PtInRegion(r, 3, 3));
    EXPECT_FALSE(PtInRegion(r, 4, 3));
    EXPECT_FALSE(PtInRegion(r, 3, 4));
    // The move takes the edges 1, 1, 4, 4 to 3, 0, 6, 3, which the box below must return.
    EXPECT_EQ(OffsetRgn(r, 2, -1), SIMPLEREGION);
    RECT box{};
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 3);
    // The region now holds x 3 to 5 and y 0 to 2. The first rectangle begins at x = 6, on the
    // excluded edge, and shares nothing; the second shares just the pixel (5, 2).
    RECT touching{6, 0, 8, 3}, overlapping{5, 2, 8, 9};
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &overlapping));
    DeleteObject(r);
}

TEST_F(Regions, EqualPixelSetsAreEqualRegionsHoweverTheyWereMade) {
    HRGN left = CreateRectRgn(0, 0, 3, 5), right = CreateRectRgn(3, 0, 6, 5);
    HRGN joined = CreateRectRgn(0, 0, 0, 0), whole = CreateRectRgn(0, 0, 6, 5);
    // The halves meet at x = 3 without overlapping. Their union must be merged into one rectangle,
    // or neither this result nor the comparison with the whole would hold.
    EXPECT_EQ(CombineRgn(joined, left, right, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(joined, whole));
    EXPECT_FALSE(EqualRgn(left, whole));
    for (HRGN r : {left, right, joined, whole})
        DeleteObject(r);
}

TEST_F(Regions, EllipticAndPolygonRegionsCoverWhatTheFiguresCover) {
    Canvas figure(12, 12);
    // The default pen is black too, so outline and fill together show everything the ellipse
    // covers.
    SelectObject(figure.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(figure.dc, 1, 1, 11, 10);
    HRGN ellipse = CreateEllipticRgn(1, 1, 11, 10);
    EXPECT_EQ(shown(ellipse, 12), figure.map());
    RECT box{};
    GetRgnBox(ellipse, &box);
    EXPECT_EQ(box.right, 11);
    EXPECT_EQ(box.bottom, 10);
    DeleteObject(ellipse);

    POINT triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    HRGN poly = CreatePolygonRgn(triangle, 3, ALTERNATE);
    // Row y has 7 - y pixels. The centre of (7, 0) is (7.5, 0.5), exactly on the slanted edge x +
    // y = 8, and such pixels are left out.
    EXPECT_EQ(shown(poly), lines({"#######.", "######..", "#####...", "####....", "###.....",
                                  "##......", "#.......", "........"}));
    DeleteObject(poly);
}

TEST_F(Regions, FramesAreTheRegionsEdgeOfTheGivenThickness) {
    Canvas c(8, 8);
    HRGN r = CreateRectRgn(1, 1, 7, 6);
    // The thickness is 2 across and 1 down: the side bars take x 1-2 and 5-6, the top and bottom
    // bars one row each.
    EXPECT_TRUE(FrameRgn(c.dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1));
    EXPECT_EQ(c.map(), lines({"........", ".######.", ".##..##.", ".##..##.", ".##..##.",
                              ".######.", "........", "........"}));
    Using brush(c.dc, CreateSolidBrush(kRed));
    // PaintRgn uses the brush selected in the DC and covers the whole region, both the hollow at
    // (3, 3) and the black frame at (1, 1).
    EXPECT_TRUE(PaintRgn(c.dc, r));
    EXPECT_EQ(c.at(3, 3), kRed);
    EXPECT_EQ(c.at(1, 1), kRed);
    EXPECT_EQ(c.at(7, 6), kWhite);
    DeleteObject(r);
}

TEST_F(Regions, InvertingARegionTwiceRestoresThePicture) {
    Canvas c(8, 8);
    c.paint({"##..##..", "##..##.."});
    std::string before = c.map();
    HRGN r = CreateRoundRectRgn(0, 0, 8, 8, 4, 4);
    InvertRgn(c.dc, r);
    // (0, 0) and (1, 0) both start black and (3, 3) white, so only the corner pixel may keep its
    // colour.
    EXPECT_EQ(c.at(0, 0), kBlack) << "outside the rounded corner";
    EXPECT_EQ(c.at(1, 0), kWhite) << "inside, inverted";
    EXPECT_EQ(c.at(3, 3), kBlack);
    InvertRgn(c.dc, r);
    EXPECT_EQ(c.map(), before);
    DeleteObject(r);
}

TEST_F(Regions, ClipRegionsLimitDrawingAndComeBackWithRestoreDC) {
    Canvas c(8, 8);
    HRGN clip = CreateRectRgn(1, 1, 7, 7);
    EXPECT_EQ(SelectClipRgn(c.dc, clip), SIMPLEREGION);
    DeleteObject(clip); // the DC keeps its own copy
    // Cutting a hole out of the middle leaves more than one rectangle. The clip box below still
    // spans 1 to 7, as it is only the bounds.
    EXPECT_EQ(ExcludeClipRect(c.dc, 3, 3, 5, 5), COMPLEXREGION);
    RECT box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 7);
    int saved = SaveDC(c.dc);
    // Only x 1 and 2 remain, left of the hole, so the clip is a single rectangle again until
    // RestoreDC brings back the saved one.
    EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 3, 8), SIMPLEREGION);
    EXPECT_FALSE(PtVisible(c.dc, 4, 1));
    RestoreDC(c.dc, saved);
    EXPECT_TRUE(PtVisible(c.dc, 4, 1));
    PatBlt(c.dc, 0, 0, 8, 8, BLACKNESS);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID) << "outside the clip";
    EXPECT_EQ(SetPixel(c.dc, 0, 0, kBlack), CLR_INVALID);
    // A null region removes the clip, and the box becomes the full surface again. The white corner
    // in the picture shows that the refused SetPixel drew nothing.
    SelectClipRgn(c.dc, 0);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(c.map(), lines({"........", ".######.", ".######.", ".##..##.", ".##..##.",
                              ".######.", ".######.", "........"}));
}

TEST_F(Regions, ClipRectanglesAreLogicalAndClipBoxesComeBackLogical) {
    Canvas c(8, 8);
    SetViewportOrg(c.dc, 4, 4);
    // With the origin at (4, 4), logical -2 to 1 is device 2 to 5, right edge excluded: a block of
    // 3 x 3 pixels.
    IntersectClipRect(c.dc, -2, -2, 1, 1);
    RECT box{};
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.left, -2);
    EXPECT_EQ(box.top, -2);
    EXPECT_EQ(box.right, 1);
    EXPECT_EQ(box.bottom, 1);
    // Moving the origin back must not move the clip. The fill covers the entire canvas, so the
    // black block shows where the clip really lies.
    SetViewportOrg(c.dc, 0, 0);
    RECT all{0, 0, 8, 8};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectClipRgn(c.dc, 0);
    EXPECT_EQ(c.map(), lines({"........", "........", "..###...", "..###...", "..###...",
                              "........", "........", "........"}))
        << "the clip stays where it was made in device pixels";
}

using WindowClip = testwin::Fixture;

TEST_F(WindowClip, APaintIsClippedToTheUpdateRegionAndTheClipRegion) {
    HWND h = testwin::frame("Clip", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, "White");
    // Lets the new window finish its first paint, so that the next one has only the small dirty
    // rectangle to update.
    harness::runUntilIdle();
    RECT dirty{10, 10, 20, 20};
    InvalidateRect(h, &dirty, FALSE);
    RECT box{};
    // The handler writes to a local variable by reference, so it must not run after the test
    // returns. Messages other than WM_PAINT are left unanswered.
    testwin::handlers()[h] = [&box](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HRGN clip = CreateRectRgn(15, 0, 40, 40);
        // The selected region narrows the update region and cannot widen it: x 15 to 40 and y 0 to
        // 40 meet the dirty 10 to 20 in 15 to 20 by 10 to 20.
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
        GetClipBox(dc, &box);
        RECT all{0, 0, 100, 100};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(w, &ps);
        return 0;
    };
    harness::runUntilIdle();
    EXPECT_EQ(box.left, 15);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 20);
    EXPECT_EQ(harness::clientPixel(h, 17, 15), kBlack);
    EXPECT_EQ(harness::clientPixel(h, 19, 19), kBlack);
    EXPECT_EQ(harness::clientPixel(h, 12, 15), kWhite) << "updated but outside the clip region";
    EXPECT_EQ(harness::clientPixel(h, 30, 15), kWhite) << "in the clip region but not updated";
    EXPECT_EQ(harness::clientPixel(h, 17, 20), kWhite);
    DestroyWindow(h);
}

TEST(PixelSetBoundary, IsEveryPixelWithoutAllFourNeighbours) {
    using namespace platform::gdi;
    // Figures whose rows are single spans, a ring with two spans a row, and a set with a gap
    // between its rows.
    PixelSet ring = combine(ellipseSet(0, 0, 40, 30), ellipseSet(10, 8, 30, 22), RegionOp::Diff);
    PixelSet gapped = combine(PixelSet::rect(0, 0, 9, 3), PixelSet::rect(2, 5, 7, 9), RegionOp::Or);
    const PixelSet shapes[] = {ellipseSet(0, 0, 41, 17),
                               ellipseSet(3, 2, 6, 30),
                               roundRectSet(0, 0, 50, 20, 16, 12),
                               ellipseSet(0, 0, 2, 2),
                               ring,
                               gapped};
    for (const PixelSet& shape : shapes) {
        const PixelSet boundary = boundaryOf(shape);
        const QRect box = shape.bounds();
        // QRect's bottom and right are inclusive, so the loops go one pixel beyond the shape on
        // every side and also catch boundary pixels wrongly placed outside it.
        for (int y = box.top() - 1; y <= box.bottom() + 1; ++y)
            for (int x = box.left() - 1; x <= box.right() + 1; ++x) {
                // The definition spelled out pixel by pixel, as a reference for the computed set.
                // Only the four direct neighbours count; a pixel that lacks just a diagonal one is
                // not on the edge.
                const bool edge = shape.contains(x, y) &&
                                  !(shape.contains(x - 1, y) && shape.contains(x + 1, y) &&
                                    shape.contains(x, y - 1) && shape.contains(x, y + 1));
                EXPECT_EQ(boundary.contains(x, y), edge) << x << "," << y;
            }
    }
}

} // namespace

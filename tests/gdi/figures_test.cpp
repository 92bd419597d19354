// Closed figures and their parts: polygon fill rules, rounded rectangles, the direction of
// pies and chords, flood fills, the focus frame and the line stepper.
#include "tests/gdi/canvas.h"

using namespace gditest;

namespace {

using Figures = harness::LayerTest;

// Red needs an entry here, since the map shows colours other than black and white as '?' by
// default.
const Legend kRedFill{{kRed, 'r'}};

TEST_F(Figures, PolygonsFillThePixelsWhoseCentresAreInside) {
    Canvas c(8, 8);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    // The slanted edge is x + y = 8. Pixel (6, 0) has its centre at 6.5 + 0.5 = 7 and is filled;
    // (7, 0) has its centre exactly on the edge and is not. For the same reason the last row stays
    // empty.
    POINT triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    Polygon(c.dc, triangle, 3);
    EXPECT_EQ(c.map(), lines({"#######.", "######..", "#####...", "####....", "###.....",
                              "##......", "#.......", "........"}));
}

TEST_F(Figures, APolygonOutlineCoversItsFarEdgesAndTheBrushTheRest) {
    Canvas c(8, 8);
    Using brush(c.dc, CreateSolidBrush(kRed));
    // The default pen draws the lines at x 6 and y 6 as well, so the outline is 5 pixels wide and
    // leaves 3 x 3 for the brush. The map starts at (1, 1) to show the white margin around it.
    POINT square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    Polygon(c.dc, square, 4);
    EXPECT_EQ(c.map(1, 1, 7, 7, kRedFill),
              lines({".......", ".#####.", ".#rrr#.", ".#rrr#.", ".#rrr#.", ".#####.", "......."}));
}

TEST_F(Figures, FillModesDecideOverlapsAndHoles) {
    // Two squares drawn the same way round overlap in [4, 8); a reversed inner square is a
    // hole in both modes.
    POINT same[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {4, 4}, {12, 4}, {12, 12}, {4, 12}};
    // The inner square runs the other way, so at (5, 5) the winding count is 1 - 1 = 0 and both
    // modes leave it empty. In the first pair the count there is 2: even for ALTERNATE, which
    // leaves it out, but not zero for WINDING, which fills it.
    POINT reversed[] = {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {4, 4}, {4, 8}, {8, 8}, {8, 4}};
    int counts[] = {4, 4};
    struct Case {
        const POINT* points;
        int mode;
        bool middleFilled;
    } cases[] = {{same, ALTERNATE, false},
                 {same, WINDING, true},
                 {reversed, ALTERNATE, false},
                 {reversed, WINDING, false}};
    for (const Case& k : cases) {
        Canvas c(14, 14);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(c.dc, k.mode);
        PolyPolygon(c.dc, k.points, counts, 2);
        EXPECT_EQ(c.at(5, 5), k.middleFilled ? kBlack : kWhite) << k.mode;
        EXPECT_EQ(c.at(1, 1), kBlack);
        EXPECT_EQ(c.at(10, 10), kBlack);
        EXPECT_EQ(c.at(13, 13), kWhite);
    }
    // The same as regions.
    HRGN alternate = CreatePolyPolygonRgn(same, counts, 2, ALTERNATE);
    HRGN winding = CreatePolyPolygonRgn(same, counts, 2, WINDING);
    EXPECT_FALSE(PtInRegion(alternate, 5, 5));
    EXPECT_TRUE(PtInRegion(winding, 5, 5));
    // (9, 9) lies in the second square alone, so it shows that ALTERNATE drops only the overlap.
    EXPECT_TRUE(PtInRegion(alternate, 9, 9));
    DeleteObject(alternate);
    DeleteObject(winding);
}

TEST_F(Figures, RoundRectanglesCutTheirCornersByTheCornerEllipse) {
    Canvas c(10, 10);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // A 4 x 4 ellipse gives corners of radius 2, which at this size removes just the corner pixel
    // of the outline. The right and bottom bounds are exclusive, so the frame ends at 8.
    RoundRect(c.dc, 1, 1, 9, 9, 4, 4);
    EXPECT_EQ(c.map(),
              lines({"..........", "..######..", ".#......#.", ".#......#.", ".#......#.",
                     ".#......#.", ".#......#.", ".#......#.", "..######..", ".........."}));
}

TEST_F(Figures, PiesGoCounterClockwiseFromTheFirstRayToTheSecond) {
    // The end points only give directions from the centre (8, 8), and y grows downwards, so (8, 0)
    // is north. Swapping the two points selects the rest of the ellipse, as the first two cases
    // show.
    struct Case {
        POINT from, to;
        bool upperRight, upperLeft, lowerLeft, lowerRight;
    } cases[] = {
        {{16, 8}, {8, 0}, true, false, false, false}, // east to north: one quarter
        {{8, 0}, {16, 8}, false, true, true, true},   // north to east: the other three
        {{0, 8}, {16, 8}, false, false, true, true},  // west to east: the lower half
    };
    for (const Case& k : cases) {
        Canvas c(16, 16);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        // Without a pen the bounds 17 x 17 fill an area of 16 x 16, which puts the centre at (8,
        // 8) between the pixels.
        Pie(c.dc, 0, 0, 17, 17, k.from.x, k.from.y, k.to.x, k.to.y);
        // The four sample points lie about 5 from the centre, well inside the radius of 8 and away
        // from the rays, so rounding at the edges cannot change the result.
        auto filled = [&](int x, int y) { return c.at(x, y) == kBlack; };
        EXPECT_EQ(filled(11, 4), k.upperRight);
        EXPECT_EQ(filled(4, 4), k.upperLeft);
        EXPECT_EQ(filled(4, 11), k.lowerLeft);
        EXPECT_EQ(filled(11, 11), k.lowerRight);
        EXPECT_FALSE(filled(0, 0)) << "outside the ellipse";
    }
}

TEST_F(Figures, ChordsAndArcsKeepToTheirSideOfTheCurve) {
    Canvas chord(16, 16);
    SelectObject(chord.dc, GetStockObject(NULL_PEN));
    SelectObject(chord.dc, GetStockObject(BLACK_BRUSH));
    Chord(chord.dc, 0, 0, 17, 17, 16, 8, 0, 8); // east to west over the top
    EXPECT_EQ(chord.at(8, 3), kBlack);
    EXPECT_EQ(chord.at(8, 12), kWhite);
    // Near the left end but above the closing line at y 8, so it belongs to the chord.
    EXPECT_EQ(chord.at(2, 6), kBlack);

    Canvas arc(16, 16);
    Arc(arc.dc, 0, 0, 16, 16, 16, 8, 8, 0); // the upper right quarter of the curve
    // The conditional below yields one of these two variables itself, so the increment counts each
    // black pixel in exactly one of them.
    int upperRight = 0, elsewhere = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (arc.at(x, y) == kBlack) ++((x >= 8 && y < 8) ? upperRight : elsewhere);
    EXPECT_GE(upperRight, 8);
    EXPECT_LE(elsewhere, 2) << "at most the pixels where the rays meet the curve";
    EXPECT_EQ(arc.at(8, 8), kWhite) << "an arc has no radii";
}

TEST_F(Figures, FloodFillsStopAtTheBorderOrKeepToTheSurface) {
    Canvas c(8, 6);
    c.paint({"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"});
    Using brush(c.dc, CreateSolidBrush(kRed));
    // The colour given here is the border: the fill spreads over other colours until it meets
    // black.
    EXPECT_TRUE(FloodFill(c.dc, 3, 2, kBlack));
    EXPECT_EQ(c.map(kRedFill),
              lines({"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}));
    EXPECT_FALSE(FloodFill(c.dc, 1, 1, kBlack)) << "the start is on the border";
    // With FLOODFILLSURFACE the colour is the one to replace. The fill runs round the outside of
    // the box, and the black wall keeps it from the inside.
    EXPECT_TRUE(ExtFloodFill(c.dc, 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(c.map(kRedFill),
              lines({"rrrrrrrr", "r#####rr", "r#rrr#rr", "r#rrr#rr", "r#####rr", "rrrrrrrr"}));
}

TEST_F(Figures, FloodFillsFindTheirWayRoundCorners) {
    Canvas c(8, 7);
    c.paint({"........", ".######.", ".#....#.", ".#.##.#.", ".#.#..#.", ".#.#.##.", ".######."});
    Using brush(c.dc, CreateSolidBrush(kRed));
    // From the bottom of the left passage the fill must go up column 2, across row 2, down column
    // 5 and then left and down to (4, 5). A fill that scans in one direction only would miss the
    // last part.
    EXPECT_TRUE(FloodFill(c.dc, 2, 5, kBlack));
    EXPECT_EQ(c.map(kRedFill), lines({"........", ".######.", ".#rrrr#.", ".#r##r#.", ".#r#rr#.",
                                      ".#r#r##.", ".######."}));
}

TEST_F(Figures, TheFocusFrameInvertsEveryOtherPixelAndRemovesItself) {
    Canvas c(7, 5);
    RECT r{1, 1, 6, 4};
    // The frame takes the edge pixels whose x + y is even. The sides at (1, 2) and (5, 2) have odd
    // sums, so the middle row stays white. Inverting the same pixels again restores the picture.
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.map(), lines({".......", ".#.#.#.", ".......", ".#.#.#.", "......."}));
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(c.map(), lines({".......", ".......", ".......", ".......", "......."}));
}

// Callback for LineDDA. The data value carries the address of the caller's vector, which must
// outlive the call.
void collect(int x, int y, LPARAM data) {
    reinterpret_cast<std::vector<POINT>*>(data)->push_back(POINT{x, y});
}

TEST_F(Figures, TheLineStepperVisitsWhatLineToDraws) {
    std::vector<POINT> points;
    // The end point (5, 2) is left out, so five points come back. Each y is 2 * x / 5 rounded to
    // the nearest: 0, 0.4, 0.8, 1.2 and 1.6 give 0, 0, 1, 1 and 2.
    LineDDA(0, 0, 5, 2, collect, reinterpret_cast<LPARAM>(&points));
    std::vector<std::pair<int, int>> got;
    for (const POINT& p : points)
        got.emplace_back(p.x, p.y);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    Canvas c(6, 3);
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 5, 2);
    EXPECT_EQ(c.map(), lines({"##....", "..##..", "....#."}));
}

} // namespace

// Pens: the dash rhythm of the styles, gaps in OPAQUE and TRANSPARENT mode, wide and
// inside-frame pens.
#include "tests/gdi/canvas.h"

using namespace gditest;

namespace {

using Pens = harness::LayerTest;

const Legend kGaps{{kRed, 'r'}, {kBlue, 'b'}};

TEST_F(Pens, EachStyleDrawsItsDashRhythm) {
    struct Case {
        int style;
        const char* row;
    } cases[] = {
        {PS_SOLID, "################################"},
        {PS_DOT, "###...###...###...###...###...##"},
        {PS_DASH, "##################......########"},
        {PS_DASHDOT, "#########......###......########"},
        {PS_DASHDOTDOT, "#########...###...###...########"},
        {PS_NULL, "................................"},
    };
    for (const Case& k : cases) {
        Canvas c(32, 1);
        Using pen(c.dc, CreatePen(k.style, 1, kBlack));
        MoveTo(c.dc, 0, 0);
        LineTo(c.dc, 32, 0);
        EXPECT_EQ(c.map(), std::string(k.row) + "\n") << "style " << k.style;
    }
}

TEST_F(Pens, GapsTakeTheBackgroundColourOnlyWhenOpaque) {
    Canvas c(12, 2);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 12, 2};
    FillRect(c.dc, &all, blue);
    DeleteObject(blue);
    Using pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
    SetBkColor(c.dc, kRed);
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 12, 0);
    SetBkMode(c.dc, TRANSPARENT);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 12, 1);
    EXPECT_EQ(c.map(kGaps), lines({"###rrr###rrr", "###bbb###bbb"}));
}

TEST_F(Pens, TheRhythmGoesOnAcrossLinesAndStartsAgainAtMoveTo) {
    Canvas c(8, 2);
    Using pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 4, 0);
    LineTo(c.dc, 8, 0);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 4, 1);
    MoveTo(c.dc, 4, 1);
    LineTo(c.dc, 8, 1);
    EXPECT_EQ(c.map(), lines({"###...##", "###.###."}));
}

TEST_F(Pens, AStyledFrameRunsRoundTheRectangleOnce) {
    Canvas c(6, 6);
    Using pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 0, 0, 6, 6);
    EXPECT_EQ(c.map(), lines({"###...", "#....#", "#....#", ".....#", "......", ".###.."}));
}

TEST_F(Pens, WidePensAreSolidAndCentredOnTheLine) {
    Canvas c(12, 9);
    Using pen(c.dc, CreatePen(PS_DOT, 3, kBlack));
    MoveTo(c.dc, 2, 4);
    LineTo(c.dc, 9, 4);
    EXPECT_EQ(c.map(),
              lines({"............", "............", "............", ".#########..", ".#########..",
                     ".#########..", "............", "............", "............"}));
}

TEST_F(Pens, AnInsideFramePenStaysInsideTheBox) {
    Canvas c(12, 12);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    {
        Using pen(c.dc, CreatePen(PS_INSIDEFRAME, 3, kBlack));
        Rectangle(c.dc, 2, 2, 10, 10);
    }
    EXPECT_EQ(c.map(1, 1, 10, 10),
              lines({"..........", ".########.", ".########.", ".########.", ".###..###.",
                     ".###..###.", ".########.", ".########.", ".########.", ".........."}));
    PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
    {
        Using pen(c.dc, CreatePen(PS_SOLID, 3, kBlack));
        Rectangle(c.dc, 2, 2, 10, 10);
    }
    EXPECT_EQ(c.map(0, 0, 12, 12),
              lines({"............", ".##########.", ".##########.", ".##########.", ".###....###.",
                     ".###....###.", ".###....###.", ".###....###.", ".##########.", ".##########.",
                     ".##########.", "............"}));
}

TEST_F(Pens, InvertingPensUndoThemselvesOnStyledAndWideLines) {
    Canvas c(16, 16);
    c.paint({"#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#", "##..##..##..##.."});
    std::string before = c.map();
    SetROP2(c.dc, R2_NOT);
    for (int pass = 0; pass < 2; ++pass) {
        {
            Using pen(c.dc, CreatePen(PS_DASHDOT, 1, kBlack));
            MoveTo(c.dc, 0, 1);
            LineTo(c.dc, 15, 12);
        }
        {
            Using pen(c.dc, CreatePen(PS_SOLID, 4, kBlack));
            POINT zigzag[] = {{1, 1}, {14, 3}, {2, 9}, {13, 14}};
            Polyline(c.dc, zigzag, 4);
        }
        if (pass == 0) {
            EXPECT_NE(c.map(), before);
        }
    }
    EXPECT_EQ(c.map(), before);
}

TEST_F(Pens, AWidePenSweepsItsSquareAlongSteepFlatAndDiagonalLines) {
    struct Case {
        const char* what;
        POINT from, to;
        std::string picture;
    } cases[] = {
        {"diagonal", {2, 2}, {7, 7},
         lines({"..........", ".###......", ".####.....", ".#####....", "..#####...", "...#####..",
                "....####..", ".....###..", "..........", ".........."})},
        {"flat", {1, 4}, {6, 4},
         lines({"..........", "..........", "..........", "#######...", "#######...", "#######...",
                "..........", "..........", "..........", ".........."})},
        {"steep", {5, 1}, {6, 7},
         // The path steps right at y = 4: (5, 1) (5, 2) (5, 3) (6, 4) (6, 5) (6, 6).
         lines({"....###...", "....###...", "....###...", "....####..", "....####..", ".....###..",
                ".....###..", ".....###..", "..........", ".........."})},
    };
    for (const Case& k : cases) {
        Canvas c(10, 10);
        {
            Using pen(c.dc, CreatePen(PS_SOLID, 3, kBlack));
            MoveTo(c.dc, k.from.x, k.from.y);
            LineTo(c.dc, k.to.x, k.to.y);
        }
        EXPECT_EQ(c.map(0, 0, 10, 10), k.picture) << k.what;
    }
}

TEST_F(Pens, LinesReachingFarOffTheSurfaceDrawTheirPartOnIt) {
    Canvas c(10, 10);
    {
        Using pen(c.dc, CreatePen(PS_SOLID, 5, kBlack));
        MoveTo(c.dc, -2000000, 5);
        LineTo(c.dc, 2000000, 5);
        // Wider than the picture: the whole of it.
        Using wide(c.dc, CreatePen(PS_SOLID, 30000, kBlack));
        MoveTo(c.dc, 20, 20);
        LineTo(c.dc, 21, 20);
    }
    EXPECT_EQ(c.map(0, 0, 10, 10), lines({"##########", "##########", "##########", "##########",
                                         "##########", "##########", "##########", "##########",
                                         "##########", "##########"}));
    Canvas d(10, 10);
    {
        Using pen(d.dc, CreatePen(PS_SOLID, 5, kBlack));
        MoveTo(d.dc, -2000000, 5);
        LineTo(d.dc, 2000000, 5);
    }
    EXPECT_EQ(d.map(0, 0, 10, 10), lines({"..........", "..........", "..........", "##########",
                                         "##########", "##########", "##########", "##########",
                                         "..........", ".........."}));
}

TEST_F(Pens, APieFarLargerThanThePictureFillsItsSectorOnIt) {
    // Centre (5, 5), radius 1010: the quarter from the right to the top covers x 5..9, y 0..4.
    Canvas c(10, 10);
    {
        Using brush(c.dc, CreateSolidBrush(kBlack));
        Using pen(c.dc, CreatePen(PS_NULL, 0, kBlack));
        Pie(c.dc, -1005, -1005, 1015, 1015, 3000, 5, 5, -3000);
    }
    EXPECT_EQ(c.map(0, 0, 10, 10), lines({".....#####", ".....#####", ".....#####", ".....#####",
                                         ".....#####", "..........", "..........", "..........",
                                         "..........", ".........."}));
}

} // namespace

// Pens: the dash rhythm of the styles, gaps in OPAQUE and TRANSPARENT mode, wide and
// inside-frame pens.
#include <string>
#include <utility>
#include <vector>

#include "tests/gdi/canvas.h"

using namespace gditest;

namespace {

using Pens = harness::LayerTest;

// Strokes lines and figures onto small canvases and compares them, one character a pixel, with
// pictures written out in the tests or drawn beforehand. '#' is black and '.' white, and this
// legend adds red and blue where a filled gap must be told from untouched paper. Thin pens are
// checked for where the dash rhythm starts, continues and turns corners, wide ones for the pixels
// that a square covers as it moves along the path. The current position carries over between
// calls, so a LineTo depends on the MoveTo or LineTo before it.
const Legend kGaps{{kRed, 'r'}, {kBlue, 'b'}};

TEST_F(Pens, EachStyleDrawsItsDashRhythm) {
    struct Case {
        int style;
        // 32 columns show a whole period and the start of the next. PS_DASHDOT is 9 on, 6 off, 3
        // on, 6 off, which makes 24, so the last 8 pixels are the first 8 of a new long dash.
        // PS_DOT repeats every 6.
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
        // LineTo leaves out its end point, so this covers x 0 to 31, exactly the width of the
        // canvas.
        LineTo(c.dc, 32, 0);
        EXPECT_EQ(c.map(), std::string(k.row) + "\n") << "style " << k.style;
    }
}

TEST_F(Pens, GapsTakeTheBackgroundColourOnlyWhenOpaque) {
    Canvas c(12, 2);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 12, 2};
    // The blue ground makes a skipped gap visible: it stays blue, while a filled one turns red.
    FillRect(c.dc, &all, blue);
    DeleteObject(blue);
    Using pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
    SetBkColor(c.dc, kRed);
    MoveTo(c.dc, 0, 0);
    LineTo(c.dc, 12, 0);
    // The first line ran in the default mode, OPAQUE, which paints gaps in the background colour.
    // From here on gaps are left alone, though the background colour is still red.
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
    // The first piece used up three dots and one gap pixel. This one carries on with the two gap
    // pixels still due and then two dots, giving "###." and "..##".
    LineTo(c.dc, 8, 0);
    MoveTo(c.dc, 0, 1);
    LineTo(c.dc, 4, 1);
    // The position is already (4, 1), so this call changes nothing but the rhythm, which starts
    // again with three dots.
    MoveTo(c.dc, 4, 1);
    LineTo(c.dc, 8, 1);
    EXPECT_EQ(c.map(), lines({"###...##", "###.###."}));
}

TEST_F(Pens, AStyledFrameRunsRoundTheRectangleOnce) {
    Canvas c(6, 6);
    Using pen(c.dc, CreatePen(PS_DOT, 1, kBlack));
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // The outline has 20 pixels, with each corner counted once. Clockwise from (0, 0), pixels 0-2
    // are on, 3-5 off, 6-8 on down the right side, and so on; the last two, 18 and 19, are on at
    // (0, 2) and (0, 1) and meet the first dash. Counter-clockwise gives the same picture.
    Rectangle(c.dc, 0, 0, 6, 6);
    EXPECT_EQ(c.map(), lines({"###...", "#....#", "#....#", ".....#", "......", ".###.."}));
}

TEST_F(Pens, WidePensAreSolidAndCentredOnTheLine) {
    Canvas c(12, 9);
    Using pen(c.dc, CreatePen(PS_DOT, 3, kBlack));
    MoveTo(c.dc, 2, 4);
    // The path is x 2 to 8 on row 4. One pixel more on every side gives x 1 to 9 and rows 3 to 5,
    // with no gaps despite PS_DOT.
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
    // The box covers pixels 2 to 9. Three pixels inwards from each side leave a hole of 2 x 2 at 5
    // and 6. The map starts at (1, 1), so column 1 of the picture is x = 2.
    EXPECT_EQ(c.map(1, 1, 10, 10),
              lines({"..........", ".########.", ".########.", ".########.", ".###..###.",
                     ".###..###.", ".########.", ".########.", ".########.", ".........."}));
    PatBlt(c.dc, 0, 0, 12, 12, WHITENESS);
    {
        Using pen(c.dc, CreatePen(PS_SOLID, 3, kBlack));
        Rectangle(c.dc, 2, 2, 10, 10);
    }
    // The same box with a centred pen: the outline runs through pixels 2 and 9 and spreads one
    // pixel to both sides, covering 1 to 3 and 8 to 10. The hole grows to 4 x 4.
    EXPECT_EQ(c.map(0, 0, 12, 12),
              lines({"............", ".##########.", ".##########.", ".##########.", ".###....###.",
                     ".###....###.", ".###....###.", ".###....###.", ".##########.", ".##########.",
                     ".##########.", "............"}));
}

TEST_F(Pens, InvertingPensUndoThemselvesOnStyledAndWideLines) {
    Canvas c(16, 16);
    c.paint({"#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#", "##..##..##..##.."});
    std::string before = c.map();
    // R2_NOT inverts what is on the surface and ignores the pen's colour. A pixel hit k times in
    // one pass is hit 2k times in two, so the picture returns if both passes touch the same pixels
    // equally often.
    SetROP2(c.dc, R2_NOT);
    for (int pass = 0; pass < 2; ++pass) {
        {
            Using pen(c.dc, CreatePen(PS_DASHDOT, 1, kBlack));
            // Restarts the dash rhythm, without which the second pass could put its dashes
            // elsewhere and not cancel the first.
            MoveTo(c.dc, 0, 1);
            LineTo(c.dc, 15, 12);
        }
        {
            Using pen(c.dc, CreatePen(PS_SOLID, 4, kBlack));
            POINT zigzag[] = {{1, 1}, {14, 3}, {2, 9}, {13, 14}};
            Polyline(c.dc, zigzag, 4);
        }
        if (pass == 0) {
            // Guards against a test that passes because nothing was drawn at all.
            EXPECT_NE(c.map(), before);
        }
    }
    EXPECT_EQ(c.map(), before);
}

// Every runs along row y of the picture (legend characters), between x0 and x1.
std::vector<std::pair<char, int>> runsOf(const std::string& map, int width, int y, int x0, int x1) {
    std::vector<std::pair<char, int>> runs;
    // Each row of the map ends in a newline, so rows lie width + 1 characters apart: with width
    // 60, row 1 starts at 61.
    const std::string row =
        map.substr(static_cast<std::size_t>(y * (width + 1)), static_cast<std::size_t>(width));
    for (int x = x0; x < x1; ++x) {
        const char ch = row[static_cast<std::size_t>(x)];
        // A repeated character lengthens the last run, any other opens a new one: "###rr" gives
        // ('#', 3), ('r', 2). x1 itself is not read.
        if (!runs.empty() && runs.back().first == ch)
            ++runs.back().second;
        else
            runs.emplace_back(ch, 1);
    }
    return runs;
}

TEST_F(Pens, CurvedOutlinesCarryTheDashesToo) {
    // Each figure 60 x 30 with its flat top along row 0; the arcs run counter-clockwise from
    // three o'clock over the top to nine o'clock. Drawn solid first for the outline's pixels.
    enum Kind { kEllipse, kRoundRect, kArc, kChord, kPie };
    const char* names[] = {"ellipse", "rounded rectangle", "arc", "chord", "pie"};
    for (int kind = kEllipse; kind <= kPie; ++kind) {
        auto draw = [kind](HDC dc) {
            SelectObject(dc, GetStockObject(NULL_BRUSH));
            switch (kind) {
            case kEllipse:
                Ellipse(dc, 0, 0, 60, 30);
                break;
            case kRoundRect:
                RoundRect(dc, 0, 0, 60, 30, 20, 20);
                break;
            case kArc:
                // The last four numbers are points on the start and end rays from the centre (30,
                // 15): right, then left.
                Arc(dc, 0, 0, 60, 30, 60, 15, 0, 15);
                break;
            case kChord:
                Chord(dc, 0, 0, 60, 30, 60, 15, 0, 15);
                break;
            default:
                Pie(dc, 0, 0, 60, 30, 60, 15, 0, 15);
                break;
            }
        };
        Canvas solid(60, 30);
        {
            Using pen(solid.dc, CreatePen(PS_SOLID, 1, kBlack));
            draw(solid.dc);
        }
        Canvas dotted(60, 30);
        // Red, opaque gaps keep the whole outline visible; white ones would be lost in the ground.
        SetBkColor(dotted.dc, kRed);
        SetBkMode(dotted.dc, OPAQUE);
        {
            Using pen(dotted.dc, CreatePen(PS_DOT, 1, kBlack));
            draw(dotted.dc);
        }
        // Dots and gaps share out the solid outline exactly.
        std::string a = solid.map(), b = dotted.map(kGaps);
        for (char& ch : b)
            if (ch == 'r') ch = '#';
        EXPECT_EQ(b, a) << names[kind];
        // Along the flat top the rhythm is three on, three off.
        const std::string top = a.substr(0, 60);
        const auto runs = runsOf(dotted.map(kGaps), 60, 0, static_cast<int>(top.find('#')),
                                 static_cast<int>(top.rfind('#')) + 1);
        // The runs at both ends may be cut short where the curve leaves the row, so they are not
        // measured. Four runs ensure that at least two inner ones are.
        ASSERT_GE(runs.size(), 4u) << names[kind] << "\n" << dotted.map(kGaps);
        for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
            EXPECT_EQ(runs[i].second, 3) << names[kind] << "\n" << dotted.map(kGaps);
            EXPECT_TRUE(runs[i].first == '#' || runs[i].first == 'r') << names[kind];
        }
    }
}

TEST_F(Pens, AWidePenSweepsItsSquareAlongSteepFlatAndDiagonalLines) {
    struct Case {
        const char* what;
        POINT from, to;
        // Each path pixel, the end point left out, is the centre of a 3 x 3 square. The diagonal
        // has centres (2, 2) to (6, 6) and so reaches from 1 to 7 both ways.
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
    // The huge pen above blackens everything, hiding the long line's own result. Here that line is
    // drawn alone, and its width of 5 around y = 5 must give rows 3 to 7.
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
        // Without an outline, only the brush's fill is tested.
        Using pen(c.dc, CreatePen(PS_NULL, 0, kBlack));
        // The two ray points lie outside the ellipse; they only give directions, right and up from
        // the centre.
        Pie(c.dc, -1005, -1005, 1015, 1015, 3000, 5, 5, -3000);
    }
    EXPECT_EQ(c.map(0, 0, 10, 10), lines({".....#####", ".....#####", ".....#####", ".....#####",
                                         ".....#####", "..........", "..........", "..........",
                                         "..........", ".........."}));
}

} // namespace

// Brushes: the hatch cells, the brush origin, hatch gaps by background mode, and 8 x 8
// pattern brushes in the DC's colours.
#include "tests/gdi/canvas.h"

using namespace gditest;

namespace {

using Brushes = harness::LayerTest;

// Fills one 8 x 8 cell on a white canvas with the default brush origin and returns it as text.
// FillRect takes the brush directly, so it was not selected and can be deleted at once.
std::string hatched(int hatch) {
    Canvas c(8, 8);
    HBRUSH b = CreateHatchBrush(hatch, kBlack);
    RECT r{0, 0, 8, 8};
    FillRect(c.dc, &r, b);
    DeleteObject(b);
    return c.map();
}

TEST_F(Brushes, HatchCellsStartAtTheBrushOrigin) {
    EXPECT_EQ(hatched(HS_HORIZONTAL), lines({"########", "........", "........", "........",
                                             "........", "........", "........", "........"}));
    EXPECT_EQ(hatched(HS_VERTICAL), lines({"#.......", "#.......", "#.......", "#.......",
                                           "#.......", "#.......", "#.......", "#......."}));
    EXPECT_EQ(hatched(HS_CROSS), lines({"########", "#.......", "#.......", "#.......", "#.......",
                                        "#.......", "#.......", "#......."}));
    // The backward diagonal rises to the left, the forward one to the right.
    EXPECT_EQ(hatched(HS_BDIAGONAL), lines({"#.......", ".#......", "..#.....", "...#....",
                                            "....#...", ".....#..", "......#.", ".......#"}));
    EXPECT_EQ(hatched(HS_FDIAGONAL), lines({".......#", "......#.", ".....#..", "....#...",
                                            "...#....", "..#.....", ".#......", "#......."}));
    // The cell is the union of the two diagonals, which share no pixel because the side is even.
    EXPECT_EQ(hatched(HS_DIAGCROSS), lines({"#......#", ".#....#.", "..#..#..", "...##...",
                                            "...##...", "..#..#..", ".#....#.", "#......#"}));
}

TEST_F(Brushes, MovingTheOriginMovesTheCell) {
    Canvas c(12, 12);
    SetBrushOrg(c.dc, 2, 3);
    // The origin comes back packed in one value, with x in the low word and y in the high word.
    EXPECT_EQ(GetBrushOrg(c.dc), static_cast<DWORD>(MAKELONG(2, 3)));
    HBRUSH b = CreateHatchBrush(HS_CROSS, kBlack);
    RECT r{0, 0, 12, 12};
    FillRect(c.dc, &r, b);
    DeleteObject(b);
    // The cell repeats every 8 pixels from the origin, so the lines fall on x 2 and 2 + 8 = 10 and
    // on y 3 and 3 + 8 = 11. Different offsets for x and y would reveal swapped axes.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(c.at(x, y), (x == 2 || x == 10 || y == 3 || y == 11) ? kBlack : kWhite)
                << x << "," << y;
}

TEST_F(Brushes, HatchGapsAreBackgroundWhenOpaqueAndUntouchedWhenTransparent) {
    Canvas c(8, 4);
    // A red ground makes untouched pixels distinct from both the hatch and the blue background.
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 8, 4};
    FillRect(c.dc, &all, red);
    DeleteObject(red);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    // Declared after the canvas, so the guard is destroyed first and deselects the brush while the
    // DC still exists.
    Using brush(c.dc, CreateHatchBrush(HS_VERTICAL, kBlack));
    SetBkColor(c.dc, kBlue);
    SetBrushOrg(c.dc, 0, 0);
    Rectangle(c.dc, 0, 0, 9, 3); // without a pen: fills [0, 8) x [0, 2)
    SetBkMode(c.dc, TRANSPARENT);
    SetBrushOrg(c.dc, 1, 0);
    // Fills [0, 8) x [2, 4), the two rows left over. With the origin now at x 1 the hatch column
    // moves there, and the gaps keep their red because the mode is transparent.
    Rectangle(c.dc, 0, 2, 9, 5);
    EXPECT_EQ(c.map({{kRed, 'r'}, {kBlue, 'b'}}),
              lines({"#bbbbbbb", "#bbbbbbb", "r#rrrrrr", "r#rrrrrr"}));
}

TEST_F(Brushes, MonochromePatternsTakeTheTextAndBackgroundColours) {
    // Rows take two bytes, of which the second is padding. The leftmost pixel is the high bit:
    // 0x55 starts with 0, which takes the text colour red, and 0xAA starts with 1, which takes the
    // background colour blue.
    const BYTE checker[] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
    HBRUSH brush = CreatePatternBrush(bits);
    ASSERT_NE(brush, 0);
    EXPECT_TRUE(DeleteObject(bits)) << "the brush keeps its own copy";
    Canvas c(10, 3);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    // Ten pixels are wider than the cell, so columns 8 and 9 show that the pattern starts again.
    RECT r{0, 0, 10, 3};
    FillRect(c.dc, &r, brush);
    EXPECT_EQ(c.map({{kRed, 'r'}, {kBlue, 'b'}}),
              lines({"rbrbrbrbrb", "brbrbrbrbr", "rbrbrbrbrb"}));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_PATTERN);
    DeleteObject(brush);
}

TEST_F(Brushes, ColourPatternsRepeatEveryEightPixels) {
    Canvas source(8, 8);
    // The two marks lie off the diagonal and in different places, so a mirrored or transposed
    // pattern would not match. On the larger canvas (1, 2) returns at (9, 10), for example, as 9 %
    // 8 = 1 and 10 % 8 = 2.
    SetPixel(source.dc, 1, 2, kRed);
    SetPixel(source.dc, 6, 7, kBlue);
    HBRUSH brush = CreatePatternBrush(source.bitmap);
    Canvas c(16, 16);
    RECT r{0, 0, 16, 16};
    FillRect(c.dc, &r, brush);
    DeleteObject(brush);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            COLORREF want = (x % 8 == 1 && y % 8 == 2)   ? kRed
                            : (x % 8 == 6 && y % 8 == 7) ? kBlue
                                                         : kWhite;
            EXPECT_EQ(c.at(x, y), want) << x << "," << y;
        }
}

TEST_F(Brushes, BinaryModesApplyToBrushFills) {
    Canvas c(4, 1);
    c.paint({"##.."});
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    // The hatch gaps are painted too, because the background mode is still opaque, and so they
    // take part in the XOR: column 1 is white against black and gives white, column 2 is white
    // against white and gives black.
    Using brush(c.dc, CreateHatchBrush(HS_VERTICAL, kBlack)); // black at x 0, white elsewhere
    SetROP2(c.dc, R2_XORPEN);
    Rectangle(c.dc, 0, 0, 5, 2);
    // Pattern #... XOR destination ##..: equal pixels give black, different ones white.
    EXPECT_EQ(c.map(), lines({"#.##"}));
}

} // namespace

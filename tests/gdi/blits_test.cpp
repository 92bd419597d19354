// Block transfers: every ternary raster operation by its truth table, the monochrome and
// colour conversions, stretching and mirroring, and bitmaps made from bits.
#include <cstring>

#include "tests/gdi/canvas.h"

using namespace gditest;

namespace {

using Blits = harness::LayerTest;

// Pixel x of an 8-pixel row is white when bit x of `mask` is set.
void paintBits(HDC dc, int y, BYTE mask) {
    for (int x = 0; x < 8; ++x)
        SetPixel(dc, x, y, ((mask >> x) & 1) ? kWhite : kBlack);
}

TEST_F(Blits, EveryTernaryOperationFollowsItsTruthTable) {
    // Column x holds the input combination x: pattern bit 2, source bit 1, destination bit 0
    // (white = 1). The result in column x is then bit x of the operation code.
    Canvas source(8, 1);
    paintBits(source.dc, 0, 0xCC);
    const BYTE pattern[] = {0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0,
                            0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0}; // white from x 4 on
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, pattern);
    Canvas dest(8, 1);
    Using brush(dest.dc, CreatePatternBrush(bits));
    DeleteObject(bits);
    for (int code = 0; code < 256; ++code) {
        paintBits(dest.dc, 0, 0xAA);
        BitBlt(dest.dc, 0, 0, 8, 1, source.dc, 0, 0, static_cast<DWORD>(code) << 16);
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dest.at(x, 0), ((code >> x) & 1) ? kWhite : kBlack)
                << "code " << code << " column " << x;
    }
}

TEST_F(Blits, PatternOnlyOperationsWorkWithoutASource) {
    Canvas c(8, 1);
    paintBits(c.dc, 0, 0xAA);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 8, 1, PATINVERT)); // black pattern: keeps the destination
    EXPECT_EQ(c.map(), lines({"#.#.#.#."}));
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 4, 1, DSTINVERT));
    EXPECT_EQ(c.map(), lines({".#.##.#."}));
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 8, 1, SRCCOPY)) << "needs a source";
}

TEST_F(Blits, MonochromeSourcesTakeTheDestinationsColours) {
    const BYTE bits[] = {0x50, 0}; // .#.# as bits 0 1 0 1
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC src = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(src, mono);
    Canvas c(4, 1);
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    BitBlt(c.dc, 0, 0, 4, 1, src, 0, 0, SRCCOPY);
    EXPECT_EQ(c.map({{kRed, 'r'}, {kBlue, 'b'}}), lines({"rbrb"}));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(mono);
}

TEST_F(Blits, ColourGoesToMonochromeByTheSourcesBackgroundColour) {
    Canvas colour(4, 1);
    SetPixel(colour.dc, 0, 0, kRed);
    SetPixel(colour.dc, 1, 0, RGB(0, 255, 0));
    SetPixel(colour.dc, 2, 0, kRed);
    SetBkColor(colour.dc, kRed);
    Canvas mono(4, 1, 1);
    BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.map(), lines({".#.#"})) << "the background colour becomes white, the rest black";
    // A mask made so combines as the classic transparent copy does.
    Canvas page(4, 1);
    SetPixel(page.dc, 0, 0, kBlue);
    BitBlt(page.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCAND);
    EXPECT_EQ(page.map({{kBlue, 'b'}}), lines({"b#.#"}));
}

TEST_F(Blits, StretchingPicksTheNearestPixelAndNegativeSizesMirror) {
    Canvas src(2, 2);
    SetPixel(src.dc, 0, 0, kBlack);
    SetPixel(src.dc, 1, 1, kBlack);
    Canvas c(4, 4);
    StretchBlt(c.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(c.map(), lines({"##..", "##..", "..##", "..##"}));
    StretchBlt(c.dc, 4, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(c.map(), lines({"..##", "..##", "##..", "##.."}));
    Canvas small(2, 2);
    StretchBlt(small.dc, 0, 0, 2, 2, c.dc, 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(small.map(), lines({".#", "#."}));
}

TEST_F(Blits, BitmapsComeFromBitsAndGoBackToThem) {
    const BYTE mono[] = {0xF0, 0x40, 0x0F, 0x80}; // 10 pixels a row, rows of two bytes
    HBITMAP m = CreateBitmap(10, 2, 1, 1, mono);
    BITMAP info{};
    ASSERT_EQ(GetObject(m, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 10);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(info.bmBitsPixel, 1);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, m);
    std::string row0, row1;
    for (int x = 0; x < 10; ++x) {
        row0 += GetPixel(dc, x, 0) == kWhite ? '1' : '0';
        row1 += GetPixel(dc, x, 1) == kWhite ? '1' : '0';
    }
    EXPECT_EQ(row0, "1111000001");
    EXPECT_EQ(row1, "0000111110");
    BYTE back[4] = {};
    EXPECT_EQ(GetBitmapBits(m, sizeof back, back), 4);
    EXPECT_EQ(std::memcmp(back, mono, 4), 0);
    SelectObject(dc, old);
    DeleteObject(m);

    const BYTE colour[] = {0x30, 0x20, 0x10, 0, 0x03, 0x02, 0x01, 0}; // blue, green, red, pad
    HBITMAP c = CreateBitmap(2, 1, 1, 32, colour);
    old = SelectObject(dc, c);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x01, 0x02, 0x03));
    SelectObject(dc, old);
    DeleteObject(c);
    DeleteDC(dc);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), 0) << "no such depth";
}

} // namespace

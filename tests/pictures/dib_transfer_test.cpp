// The platform's device-independent bitmap calls: stretching, 1:1 transfer, palette-index
// colour tables, run-length bits, device bitmaps from and to DIBs, transparent copies and the
// emulated screen depths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas.h"
#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/bytes.h"

using gditest::Canvas;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A DIB in one buffer: header, colour table, bits.
struct Dib {
    std::vector<BYTE> bytes;
    int tableBytes = 0;
    Dib(int w, int h, int depth, std::vector<RGBQUAD> table = {}, DWORD compression = BI_RGB,
        std::vector<BYTE> bits = {}) {
        tableBytes = static_cast<int>(4 * table.size());
        std::size_t rowBytes = ((static_cast<std::size_t>(w) * depth + 31) / 32) * 4;
        std::size_t size =
            bits.empty() ? rowBytes * static_cast<std::size_t>(h < 0 ? -h : h) : bits.size();
        bytes.assign(40 + tableBytes + size, 0);
        BITMAPINFOHEADER hd{40,
                            w,
                            h,
                            1,
                            static_cast<WORD>(depth),
                            compression,
                            static_cast<DWORD>(size),
                            0,
                            0,
                            static_cast<DWORD>(table.size()),
                            0};
        std::memcpy(bytes.data(), &hd, 40);
        if (!table.empty()) std::memcpy(bytes.data() + 40, table.data(), tableBytes);
        if (!bits.empty()) std::memcpy(bytes.data() + 40 + tableBytes, bits.data(), bits.size());
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    BYTE* bits() { return bytes.data() + 40 + tableBytes; }
};

RGBQUAD quad(COLORREF c) {
    return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
}

class DibTransfer : public harness::LayerTest {
protected:
    void TearDown() override {
        platform::setEmulatedScreenDepth(0);
        harness::LayerTest::TearDown();
    }
};

TEST_F(DibTransfer, StretchCountsTheSourceFromTheBottomRowAndPicksNearestPixels) {
    // 2 x 2 at 4 bits; bottom row first in memory: bottom = red, blue; top = green, white.
    Dib d(2, 2, 4, {quad(kRed), quad(kBlue), quad(kGreen), quad(kWhite)});
    d.bits()[0] = 0x01;
    d.bits()[4] = 0x23;
    Canvas c(6, 6);
    EXPECT_EQ(
        StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 2, 2, d.bits(), d.info(), DIB_RGB_COLORS, SRCCOPY),
        2);
    EXPECT_EQ(c.map(0, 0, 4, 4, {{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}}),
              gditest::lines({"gg..", "gg..", "rrbb", "rrbb"}));
    // The source rectangle (1, 0) 1 x 1 is the bottom row's right pixel.
    StretchDIBits(c.dc, 5, 5, 1, 1, 1, 0, 1, 1, d.bits(), d.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.at(5, 5), kBlue);
    // A top-down DIB stores its top row first.
    Dib top(2, -2, 4, {quad(kRed), quad(kBlue), quad(kGreen), quad(kWhite)});
    top.bits()[0] = 0x01;
    top.bits()[4] = 0x23;
    StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, top.bits(), top.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.map(0, 0, 2, 2, {{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}}),
              gditest::lines({"rb", "g."}));
}

TEST_F(DibTransfer, SetDIBitsToDeviceDrawsBandsOfScanLines) {
    // A 1 x 4 picture given as two bands of two scan lines, counted from the bottom.
    Dib d(1, 4, 24);
    BYTE band[8] = {0, 0, 255, 0, 255, 0, 0, 0}; // red, then blue (rows 0 and 1 from the bottom)
    Canvas c(2, 4);
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 1, 4, 0, 0, 0, 2, band, d.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.map(0, 0, 1, 4, {{kRed, 'r'}, {kBlue, 'b'}}), gditest::lines({".", ".", "b", "r"}));
    BYTE upper[8] = {0, 255, 0, 0, 0, 255, 0, 0}; // green, green
    SetDIBitsToDevice(c.dc, 0, 0, 1, 4, 0, 0, 2, 2, upper, d.info(), DIB_RGB_COLORS);
    EXPECT_EQ(c.map(0, 0, 1, 4, {{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}}),
              gditest::lines({"g", "g", "b", "r"}));
}

TEST_F(DibTransfer, PaletteColourTablesIndexTheSelectedPalette) {
    std::vector<BYTE> raw(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(raw.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
    lp->palPalEntry[1] = PALETTEENTRY{200, 100, 50, 0};
    lp->palPalEntry[2] = PALETTEENTRY{9, 0, 0, PC_EXPLICIT}; // system colour 9: bright red
    HPALETTE palette = CreatePalette(lp);
    Canvas c(3, 1);
    HPALETTE old = SelectPalette(c.dc, palette, FALSE);
    RealizePalette(c.dc);
    // 8 bits, a table of 16-bit palette indices.
    Dib d(3, 1, 8);
    std::vector<BYTE> withTable(40 + 6 + 4);
    std::memcpy(withTable.data(), d.bytes.data(), 40);
    bytes::putU32(withTable.data() + 32, 3);
    WORD indices[3] = {1, 2, 0};
    std::memcpy(withTable.data() + 40, indices, 6);
    BYTE* bits = withTable.data() + 46;
    bits[0] = 0;
    bits[1] = 1;
    bits[2] = 2;
    StretchDIBits(c.dc, 0, 0, 3, 1, 0, 0, 3, 1, bits,
                  reinterpret_cast<BITMAPINFO*>(withTable.data()), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(c.at(0, 0), RGB(200, 100, 50));
    EXPECT_EQ(c.at(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.at(2, 0), RGB(10, 20, 30));
    SelectPalette(c.dc, old, FALSE);
    DeleteObject(palette);
}

TEST_F(DibTransfer, RunLengthBitsDecode) {
    // RLE8, 4 x 2: bottom row "run of 3 x index 1, absolute 1 pixel (index 2)..." as runs.
    std::vector<BYTE> rle8 = {3, 1, 1, 2, 0, 0,       // row 0: 1 1 1 2, end of line
                              0, 3, 2, 1, 2, 0, 1, 3, // row 1: absolute 2 1 2 (padded), 3
                              0, 1};                  // end of bitmap
    Dib d8(4, 2, 8, {quad(kWhite), quad(kRed), quad(kGreen), quad(kBlue)}, BI_RLE8, rle8);
    Canvas c(4, 4);
    StretchDIBits(c.dc, 0, 0, 4, 2, 0, 0, 4, 2, d8.bits(), d8.info(), DIB_RGB_COLORS, SRCCOPY);
    gditest::Legend legend{{kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};
    EXPECT_EQ(c.map(0, 0, 4, 2, legend), gditest::lines({"grgb", "rrrg"}));
    // RLE4: a run alternates the two nibbles; a delta skips pixels, leaving them as index 0.
    std::vector<BYTE> rle4 = {4, 0x12, 0, 0, 0, 2, 2, 0, 1, 0x30, 0, 1};
    Dib d4(4, 2, 4, {quad(kWhite), quad(kRed), quad(kGreen), quad(kBlue)}, BI_RLE4, rle4);
    StretchDIBits(c.dc, 0, 2, 4, 2, 0, 0, 4, 2, d4.bits(), d4.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.map(0, 2, 4, 2, legend), gditest::lines({"..b.", "rgrg"}));
}

TEST_F(DibTransfer, DeviceBitmapsFromAndToDibs) {
    Dib d(3, 2, 24);
    BYTE* b = d.bits();
    // Bottom row: red, green, blue; top row: white, black, white.
    const BYTE rows[2][9] = {{0, 0, 255, 0, 255, 0, 255, 0, 0},
                             {255, 255, 255, 0, 0, 0, 255, 255, 255}};
    std::memcpy(b, rows[0], 9);
    std::memcpy(b + 12, rows[1], 9);
    HDC screen = GetDC(0);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &d.info()->bmiHeader, CBM_INIT, b, d.info(), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, 0);
    // Back at 24 bits: the same bytes.
    Dib back(3, 2, 24);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, 2, back.bits(),
                        reinterpret_cast<BITMAPINFO*>(back.bytes.data()), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(std::memcmp(back.bits(), b, 24), 0);
    // At 4 bits: the 16 classic colours; red is system colour 9, white 15.
    std::vector<BYTE> four(40 + 64 + 8, 0);
    BITMAPINFOHEADER h{40, 0, 0, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(four.data(), &h, 40);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, 2, four.data() + 104,
                        reinterpret_cast<BITMAPINFO*>(four.data()), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(bytes::getI32(four.data() + 4), 3);
    EXPECT_EQ(bytes::getU32(four.data() + 20), 8u);
    EXPECT_EQ(four[104], 0x9A); // red, green
    EXPECT_EQ(four[105], 0xC0); // blue
    EXPECT_EQ(four[108], 0xF0); // white, black
    DeleteObject(bitmap);
    ReleaseDC(0, screen);
}

TEST_F(DibTransfer, TransparentBltLeavesTheKeyColourOut) {
    Canvas src(3, 1), dest(6, 2);
    SetPixel(src.dc, 1, 0, kBlue);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 6, 2};
    FillRect(dest.dc, &all, red);
    DeleteObject(red);
    EXPECT_TRUE(TransparentBlt(dest.dc, 0, 0, 6, 2, src.dc, 0, 0, 3, 1, kWhite));
    EXPECT_EQ(dest.map({{kRed, 'r'}, {kBlue, 'b'}}), gditest::lines({"rrbbrr", "rrbbrr"}));
}

TEST_F(DibTransfer, EmulatedScreensReportTheirDepthAndReduceColours) {
    struct Case {
        int depth;
        int bitsPixel, numColors, sizePalette;
        COLORREF in, shown;
    };
    for (Case k : {Case{0, 24, -1, 0, RGB(200, 201, 13), RGB(200, 201, 13)},
                   Case{4, 4, 16, 0, RGB(200, 201, 13), RGB(255, 255, 0)},
                   Case{8, 8, 20, 256, RGB(250, 2, 3), RGB(255, 0, 0)},
                   Case{16, 16, -1, 0, RGB(200, 201, 13), RGB(206, 203, 8)}}) {
        platform::setEmulatedScreenDepth(k.depth);
        Canvas c(1, 1);
        EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), k.bitsPixel);
        EXPECT_EQ(GetDeviceCaps(c.dc, NUMCOLORS), k.numColors);
        EXPECT_EQ(GetDeviceCaps(c.dc, SIZEPALETTE), k.sizePalette);
        Dib d(1, 1, 24);
        d.bits()[0] = GetBValue(k.in);
        d.bits()[1] = GetGValue(k.in);
        d.bits()[2] = GetRValue(k.in);
        StretchDIBits(c.dc, 0, 0, 1, 1, 0, 0, 1, 1, d.bits(), d.info(), DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(c.at(0, 0), k.shown) << k.depth;
    }
}

} // namespace

// Drawing pictures: the ordered dithering of each emulated screen against its tables, white
// made transparent, the cached device bitmap, banding and the printer's runs.
#include <gtest/gtest.h>

#include "canvas.h"
#include "picture_fixtures.h"
#include "pictures/display.h"
#include "pictures/engine.h"
#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"

using gditest::Canvas;
using namespace picturetest;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The ordered-dither matrix as the program's documentation gives it.
constexpr int kMatrix[4][4] = {{1, 9, 3, 12}, {13, 5, 16, 8}, {4, 11, 2, 10}, {15, 7, 14, 6}};

class PictureDisplay : public harness::LayerTest {
protected:
    void TearDown() override {
        platform::setEmulatedScreenDepth(0);
        harness::LayerTest::TearDown();
    }
    static void fillRed(Canvas& c) {
        HBRUSH red = CreateSolidBrush(kRed);
        RECT all{0, 0, c.width, c.height};
        FillRect(c.dc, &all, red);
        DeleteObject(red);
    }
};

COLORREF greyRamp(int x, int) {
    BYTE v = static_cast<BYTE>(x * 255 / 63);
    return RGB(v, v, v);
}
COLORREF colourRamp(int x, int y) {
    return RGB(static_cast<BYTE>(x * 4), static_cast<BYTE>(255 - x * 4), static_cast<BYTE>(y * 30));
}

TEST_F(PictureDisplay, SixteenColourScreensFollowTheMatrix) {
    platform::setEmulatedScreenDepth(4);
    Picture ramp(64, 8, 24);
    fillWith(ramp.h, colourRamp);
    Canvas c(64, 8);
    SelectProgramPalette(c.dc);
    ASSERT_EQ(DitherModeFor(c.dc, 24), 2);
    RECT r{0, 0, 64, 8};
    DrawDib(c.dc, ramp.h, r, r, kDrawNoCache, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            COLORREF in = colourRamp(x, y);
            int m = kMatrix[y % 4][x % 4];
            // Only black and the seven bright colours: each component on when (v + 8) / 16 >= m.
            auto on = [&](BYTE v) { return ((v + 8) >> 4) >= m ? 255 : 0; };
            COLORREF expected = RGB(on(GetRValue(in)), on(GetGValue(in)), on(GetBValue(in)));
            ASSERT_EQ(c.at(x, y), expected) << x << "," << y;
        }
    // Light grey and dark grey are shown as themselves; other greys as a black and white
    // pattern with (v + 8) / 16 white cells of the sixteen.
    struct Case {
        COLORREF in;
        bool solid;
        int whites;
    };
    for (Case k : {Case{RGB(192, 192, 192), true, 0}, Case{RGB(128, 128, 128), true, 0},
                   Case{RGB(200, 200, 200), false, 13}, Case{kWhite, false, 16},
                   Case{RGB(0, 0, 0), false, 0}}) {
        Picture flat(4, 4, 24);
        DibFill(flat.h, k.in);
        RECT q{0, 0, 4, 4};
        DrawDib(c.dc, flat.h, q, q, kDrawNoCache, nullptr);
        int whites = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                if (k.solid) {
                    EXPECT_EQ(c.at(x, y), k.in) << x << "," << y;
                    continue;
                }
                bool white = ((GetRValue(k.in) + 8) >> 4) >= kMatrix[y][x];
                EXPECT_EQ(c.at(x, y), white ? kWhite : RGB(0, 0, 0)) << std::hex << k.in;
                whites += white;
            }
        EXPECT_EQ(whites, k.whites) << std::hex << k.in;
    }
}

TEST_F(PictureDisplay, TwoHundredFiftySixColourScreensUseTheCube) {
    platform::setEmulatedScreenDepth(8);
    Picture ramp(64, 8, 24);
    fillWith(ramp.h, colourRamp);
    Canvas c(64, 8);
    SelectProgramPalette(c.dc);
    ASSERT_EQ(DitherModeFor(c.dc, 24), 3);
    RECT r{0, 0, 64, 8};
    DrawDib(c.dc, ramp.h, r, r, kDrawNoCache, nullptr);
    PALETTEENTRY cube[245];
    ASSERT_EQ(GetPaletteEntries(ColourCubePalette(), 0, 245, cube), 245u);
    EXPECT_EQ(cube[244].peRed, 255);
    EXPECT_EQ(cube[244].peBlue, 255);
    EXPECT_EQ(cube[35 * 3 + 5 * 2 + 1].peRed, 128); // floor(0.5 + 127.5)
    EXPECT_EQ(cube[35 * 3 + 5 * 2 + 1].peGreen, 85);
    EXPECT_EQ(cube[35 * 3 + 5 * 2 + 1].peBlue, 64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            COLORREF in = colourRamp(x, y);
            int m = kMatrix[y % 4][x % 4];
            // Level and the sixteenths above it; one level up when the fraction reaches m.
            auto level = [&](BYTE v, int steps) {
                int sixteenths = v * steps * 16 / 255;
                return sixteenths / 16 + (sixteenths % 16 >= m ? 1 : 0);
            };
            const PALETTEENTRY& e = cube[35 * level(GetRValue(in), 6) +
                                         5 * level(GetGValue(in), 6) + level(GetBValue(in), 4)];
            ASSERT_EQ(c.at(x, y), RGB(e.peRed, e.peGreen, e.peBlue)) << x << "," << y;
        }
    // White is index 244 and black index 0 at every matrix cell.
    Picture bw(2, 4, 24);
    put(bw.h, 0, 0, kWhite);
    put(bw.h, 0, 1, kWhite);
    put(bw.h, 0, 2, kWhite);
    put(bw.h, 0, 3, kWhite);
    RECT q{0, 0, 2, 4};
    DrawDib(c.dc, bw.h, q, q, kDrawNoCache, nullptr);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(c.at(0, y), kWhite);
        EXPECT_EQ(c.at(1, y), RGB(0, 0, 0));
    }
}

TEST_F(PictureDisplay, SixteenBitScreensShowFiveAndSixBitChannels) {
    platform::setEmulatedScreenDepth(16);
    Picture ramp(64, 1, 24);
    fillWith(ramp.h, greyRamp);
    Canvas c(64, 1);
    ASSERT_EQ(DitherModeFor(c.dc, 24), 4);
    RECT r{0, 0, 64, 1};
    DrawDib(c.dc, ramp.h, r, r, kDrawNoCache, nullptr);
    for (int x = 0; x < 64; ++x) {
        BYTE v = GetRValue(greyRamp(x, 0));
        BYTE r5 = static_cast<BYTE>((v & 0xF8) | (v >> 5)),
             g6 = static_cast<BYTE>((v & 0xFC) | (v >> 6));
        EXPECT_EQ(c.at(x, 0), RGB(r5, g6, r5)) << x;
    }
}

TEST_F(PictureDisplay, WhiteIsTransparentOverAColouredBackground) {
    Picture p(4, 2, 24);
    DibFill(p.h, kWhite);
    put(p.h, 1, 0, kBlue);
    put(p.h, 3, 1, RGB(254, 255, 255)); // almost white is not white
    for (bool transparent : {true, false}) {
        Canvas c(8, 4);
        fillRed(c);
        RECT dest{0, 0, 8, 4};
        DrawDib(c.dc, p.h, dest, dest, transparent ? kDrawWhiteTransparent : 0, nullptr);
        gditest::Legend legend{{kRed, 'r'}, {kBlue, 'b'}, {RGB(254, 255, 255), 'w'}};
        EXPECT_EQ(c.map(legend),
                  transparent ? gditest::lines({"rrbbrrrr", "rrbbrrrr", "rrrrrrww", "rrrrrrww"})
                              : gditest::lines({"..bb....", "..bb....", "......ww", "......ww"}));
    }
}

TEST_F(PictureDisplay, RepaintsComeFromTheCacheUntilItIsDropped) {
    Picture p(4, 4, 24);
    DibFill(p.h, kBlue);
    Canvas c(16, 16);
    const int gdiBefore = platform::liveGdiObjectCount();
    RECT dest{0, 0, 16, 16};
    RECT left{0, 0, 8, 16};
    HGLOBAL cache = 0;
    DrawDib(c.dc, p.h, dest, left, 0, &cache);
    ASSERT_NE(cache, 0);
    EXPECT_EQ(LiveDisplayCaches(), 1);
    EXPECT_TRUE(DisplayCacheMatches(cache, 16, 16));
    EXPECT_FALSE(DisplayCacheMatches(cache, 32, 32));
    // The picture changes behind the cache: the cached half still shows the old pixels, the
    // strip the cache does not cover is drawn from the picture.
    DibFill(p.h, kRed);
    RECT whole = dest;
    DrawDib(c.dc, p.h, dest, whole, 0, &cache);
    EXPECT_EQ(c.at(2, 2), kBlue);
    EXPECT_EQ(c.at(12, 2), kRed);
    // The cache now covers both halves; another repaint changes nothing.
    DibFill(p.h, RGB(0, 255, 0));
    DrawDib(c.dc, p.h, dest, whole, 0, &cache);
    EXPECT_EQ(c.at(2, 2), kBlue);
    EXPECT_EQ(c.at(12, 2), kRed);
    // A new size (a zoom) drops the cache and draws the picture as it is now.
    RECT bigger{0, 0, 16, 16};
    RECT zoomed{0, 0, 20, 20};
    DrawDib(c.dc, p.h, zoomed, bigger, 0, &cache);
    EXPECT_EQ(c.at(2, 2), RGB(0, 255, 0));
    EXPECT_TRUE(DisplayCacheMatches(cache, 20, 20));
    EXPECT_EQ(LiveDisplayCaches(), 1);
    FreeDisplayCache(cache);
    EXPECT_EQ(cache, 0);
    EXPECT_EQ(LiveDisplayCaches(), 0);
    EXPECT_EQ(platform::liveGdiObjectCount(), gdiBefore);
}

TEST_F(PictureDisplay, ACacheBlockFreedElsewhereReleasesItsBitmap) {
    Picture p(2, 2, 24);
    Canvas c(4, 4);
    const int gdiBefore = platform::liveGdiObjectCount();
    RECT dest{0, 0, 4, 4};
    HGLOBAL cache = 0;
    DrawDib(c.dc, p.h, dest, dest, kDrawWhiteTransparent, &cache);
    ASSERT_NE(cache, 0);
    GlobalFree(cache); // what a page unload does with every extra handle
    EXPECT_EQ(LiveDisplayCaches(), 0);
    EXPECT_EQ(platform::liveGdiObjectCount(), gdiBefore);
}

TEST_F(PictureDisplay, BandedDrawingMatchesOneDrawing) {
    Picture p(37, 29, 24);
    fillWith(p.h, colourRamp);
    put(p.h, 5, 5, kWhite);
    RECT dest{-3, 1, 597, 581}; // 600 x 580 visible pixels: above the banding threshold
    Canvas banded(600, 600), whole(600, 600);
    fillRed(banded);
    fillRed(whole);
    RECT update{0, 0, 600, 600};
    DrawDibBanded(banded.dc, p.h, dest, update, kDrawWhiteTransparent, nullptr);
    DrawDib(whole.dc, p.h, dest, update, kDrawWhiteTransparent, nullptr);
    int differences = 0;
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 600; x += 3)
            differences += banded.at(x, y) != whole.at(x, y);
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(banded.at(5 * 600 / 37 + 2, 5 * 580 / 29 + 3), kRed)
        << "the white pixel is transparent";
}

TEST_F(PictureDisplay, PrintingATransparentPictureDrawsOnlyItsNonWhiteRuns) {
    // 3 x 3: a white top row, a blue run of two in the middle row, one blue pixel at the end.
    Picture p(3, 3, 4);
    DibFill(p.h, kWhite);
    put(p.h, 0, 1, kBlue);
    put(p.h, 1, 1, kBlue);
    put(p.h, 2, 2, kBlue);
    Canvas c(9, 9);
    fillRed(c);
    PrintBitmap(c.dc, p.h, RECT{0, 0, 9, 9}, true);
    // Runs are stretched by the scale (3) and one row taller, so row bands overlap by one.
    gditest::Legend legend{{kRed, 'r'}, {kBlue, 'b'}};
    EXPECT_EQ(c.map(legend),
              gditest::lines({"rrrrrrrrr", "rrrrrrrrr", "rrrrrrrrr", "bbbbbbrrr", "bbbbbbrrr",
                              "bbbbbbrrr", "bbbbbbbbb", "rrrrrrbbb", "rrrrrrbbb"}));
    Canvas opaque(9, 9);
    fillRed(opaque);
    PrintBitmap(opaque.dc, p.h, RECT{0, 0, 9, 9}, false);
    EXPECT_EQ(opaque.at(1, 1), kWhite);
}

} // namespace

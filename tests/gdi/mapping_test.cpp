// Mapping modes, saved states, palettes and the device's capabilities.
#include "tests/gdi/canvas.h"

using namespace gditest;

namespace {

using Mapping = harness::LayerTest;

// The device value is (logical - window origin) * viewport extent / window extent + viewport
// origin, so x is scaled by 1/2 and y by 2/3 around (10, 10), which lands on (5, 5).
TEST_F(Mapping, ScaledMappingRoundsToTheNearestPixel) {
    Canvas c;
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExt(c.dc, 2, 3);
    SetViewportExt(c.dc, 1, 2);
    SetWindowOrg(c.dc, 10, 10);
    SetViewportOrg(c.dc, 5, 5);
    // The halves fix the rounding rule. x = 11 scales to +0.5 and becomes 1, giving 6, while x = 9
    // scales to -0.5 and becomes -1, giving 4. The scaled offset is therefore rounded away from
    // zero before the viewport origin is added.
    struct Case {
        POINT logical, device;
    } cases[] = {{{10, 10}, {5, 5}}, {{11, 11}, {6, 6}}, {{12, 13}, {6, 7}},
                 {{9, 9}, {4, 4}},   {{13, 14}, {7, 8}}, {{-10, -20}, {-5, -15}}};
    for (const Case& k : cases) {
        POINT p = k.logical;
        LPtoDP(c.dc, &p, 1);
        EXPECT_EQ(p.x, k.device.x) << k.logical.x;
        EXPECT_EQ(p.y, k.device.y) << k.logical.y;
    }
    // The inverse scales by 2 and 3/2: (7 - 5) * 2 + 10 = 14 and (9 - 5) * 3 / 2 + 10 = 16. A
    // round trip need not be exact, since x = 13 maps to 7 but 7 maps back to 14.
    POINT back = {7, 9};
    DPtoLP(c.dc, &back, 1);
    EXPECT_EQ(back.x, 14);
    EXPECT_EQ(back.y, 16);
}

TEST_F(Mapping, IsotropicMappingKeepsUnitsSquare) {
    Canvas c;
    SetMapMode(c.dc, MM_ISOTROPIC);
    SetWindowExt(c.dc, 100, 100);
    SetViewportExt(c.dc, 200, -50);
    // With a square window of 100 x 100 the requested 200 x 50 viewport shrinks to its smaller
    // side, 50 x 50, and the negative sign of y survives. The inner cast to WORD keeps -50 in the
    // high 16 bits.
    EXPECT_EQ(GetViewportExt(c.dc), static_cast<DWORD>(MAKELONG(50, static_cast<WORD>(-50))));
    SIZE old{};
    EXPECT_TRUE(SetWindowExtEx(c.dc, 10, 10, &old));
    EXPECT_EQ(old.cx, 100);
    // Going back to MM_TEXT discards the extents set above, so one logical unit is one pixel
    // again.
    SetMapMode(c.dc, MM_TEXT);
    EXPECT_EQ(GetWindowExt(c.dc), static_cast<DWORD>(MAKELONG(1, 1)));
}

TEST_F(Mapping, MetricModesMapByTheScreensDotsPerInchWithYUp) {
    Canvas c;
    SetMapMode(c.dc, MM_LOMETRIC);
    // The unit is a tenth of a millimetre, so 254 units are one inch, or 96 pixels. The y axis
    // points up, which is why a negative y lands further down on the device.
    POINT p{254, -254};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, 96);
}

TEST_F(Mapping, DrawingFollowsTheMappingAndTheMovedOrigins) {
    Canvas c(8, 8);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExt(c.dc, 2, 2);
    SetViewportExt(c.dc, 1, 1);
    // The return value is the origin before the move, so the second call reports (1, 2) and leaves
    // (2, 2).
    EXPECT_EQ(OffsetViewportOrg(c.dc, 1, 2), 0u);
    EXPECT_EQ(OffsetViewportOrg(c.dc, 1, 0), static_cast<DWORD>(MAKELONG(1, 2)));
    // Halved by the extents, the 8 x 4 rectangle becomes 4 x 2 pixels, and the viewport origin
    // moves it to columns 2 to 5 of rows 2 and 3.
    RECT r{0, 0, 8, 4};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetMapMode(c.dc, MM_TEXT);
    SetViewportOrg(c.dc, 0, 0);
    EXPECT_EQ(c.map(), lines({"........", "........", "..####..", "..####..", "........",
                              "........", "........", "........"}));
}

TEST_F(Mapping, SavedStatesBringBackEveryPartOfTheState) {
    Canvas c(8, 1);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    int level = SaveDC(c.dc);
    SelectObject(c.dc, red);
    SetROP2(c.dc, R2_XORPEN);
    SetBrushOrg(c.dc, 3, 3);
    SetPolyFillMode(c.dc, WINDING);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetBkMode(c.dc, TRANSPARENT);
    EXPECT_FALSE(DeleteObject(red)) << "selected";
    // Restoring selects the earlier pen again, which releases the red one. That is why the same
    // DeleteObject call fails before this line and succeeds after it.
    EXPECT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetBrushOrg(c.dc), 0u);
    EXPECT_EQ(GetPolyFillMode(c.dc), ALTERNATE);
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_TRUE(DeleteObject(red));
    MoveTo(c.dc, 0, 0);
    // LineTo leaves out its end point, so a target of x = 8 fills columns 0 to 7.
    LineTo(c.dc, 8, 0);
    EXPECT_EQ(c.map(), lines({"########"})) << "the black pen is back";
}

TEST_F(Mapping, PaletteIndexesResolveThroughTheSelectedPalette) {
    // LOGPALETTE declares an array of one entry, so this struct repeats its layout with room for
    // three and is cast when the palette is created.
    struct Logical {
        WORD version, count;
        PALETTEENTRY entries[3];
    } logical{0x300, 3, {{0, 0, 0, 0}, {3, 0, 0, PC_EXPLICIT}, {10, 200, 30, PC_NOCOLLAPSE}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
    ASSERT_NE(palette, 0);
    Canvas c(4, 1);
    HPALETTE old = SelectPalette(c.dc, palette, FALSE);
    EXPECT_NE(old, 0) << "the default palette";
    EXPECT_EQ(RealizePalette(c.dc), 0u) << "nothing to map on a 24-bit screen";
    SetPixel(c.dc, 0, 0, PALETTEINDEX(1));
    SetPixel(c.dc, 1, 0, PALETTEINDEX(2));
    EXPECT_EQ(c.at(0, 0), RGB(128, 128, 0)) << "system colour 3";
    EXPECT_EQ(c.at(1, 0), RGB(10, 200, 30));
    // The nearest entry is found among the resolved colours. Entry 1 counts as (128, 128, 0), only
    // a few steps from (120, 130, 10), and not as the raw 3 stored in it.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(120, 130, 10)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 190, 0)), 2u);
    EXPECT_EQ(GetNearestColor(c.dc, RGB(12, 34, 56)), RGB(12, 34, 56));
    EXPECT_FALSE(DeleteObject(palette)) << "selected";
    // The palette has to be swapped out of the DC before it can be deleted, as the refused call
    // above shows.
    SelectPalette(c.dc, old, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
    // A one-bit canvas has just two colours to offer, so the light grey goes to white and the
    // darker tone to black.
    Canvas mono(1, 1, 1);
    EXPECT_EQ(GetNearestColor(mono.dc, RGB(200, 200, 200)), kWhite);
    EXPECT_EQ(GetNearestColor(mono.dc, RGB(100, 90, 80)), kBlack);
}

TEST_F(Mapping, EveryDisplayContextReportsTheSameFixedScreen) {
    Canvas c;
    for (HDC dc : {c.screen, c.dc}) {
        // The depth is tested as a product because it may be reported either as bits in one plane
        // or as several planes.
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES), 24);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    }
}

} // namespace

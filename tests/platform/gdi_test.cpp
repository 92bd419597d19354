// Raster drawing: the classic pixel rules on memory bitmaps and window buffers.
#include "tests/platform/test_windows.h"

#include "platform/gdi/raster.h"

using namespace testwin;

namespace {

// The untouched background. It differs from black and white, and also from its own inverse (127 in
// each channel), so inverted pixels show up in marked() too.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 40 x 30 memory bitmap filled with grey.
struct Canvas {
    // Members are initialised in the order they are declared, so screen has to stay above dc,
    // which is created from it.
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    Canvas() {
        // Made compatible with the screen, not with dc: a fresh memory DC holds a monochrome
        // bitmap, and a bitmap compatible with it would have only two colours.
        bitmap = CreateCompatibleBitmap(screen, 40, 30);
        old = SelectObject(dc, bitmap);
        HBRUSH grey = CreateSolidBrush(kGrey);
        RECT all{0, 0, 40, 30};
        FillRect(dc, &all, grey);
        // The brush was only passed to FillRect and never selected, so it can be deleted at once.
        DeleteObject(grey);
    }
    ~Canvas() {
        // The first bitmap goes back in before the deletion, because a bitmap that is still
        // selected into a DC cannot be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
    }
    // Takes logical coordinates, so a test that moves the origins has to reset them before reading
    // pixels. Outside the bitmap the result is CLR_INVALID, which also counts as not grey.
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // The pixels of one row that are not grey.
    std::vector<int> marked(int y) const {
        std::vector<int> xs;
        // Scanning from left to right gives ascending columns, so the result compares directly
        // with range() or a written list.
        for (int x = 0; x < 40; ++x)
            if (at(x, y) != kGrey) xs.push_back(x);
        return xs;
    }
    // Copies the whole bitmap, indexed as [y][x], so that two states of the picture can be
    // compared with a single ==.
    std::vector<std::vector<COLORREF>> snapshot() const {
        std::vector<std::vector<COLORREF>> s(30, std::vector<COLORREF>(40));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                s[y][x] = at(x, y);
        return s;
    }
};

// Half open like the rectangles under test: range(2, 10) holds 2 to 9, so a test can pass the same
// left and right values it drew with.
std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

} // namespace

using Raster = Fixture;

// For the box 2, 3, 10, 8 the black outline lies on columns 2 and 9 and rows 3 and 7. The white
// inside is what remains, columns 3 to 8 in rows 4 to 6.
TEST_F(Raster, RectangleKeepsItsPenInsideAndLeavesOutRightAndBottom) {
    Canvas c;
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    Rectangle(c.dc, 2, 3, 10, 8);
    EXPECT_EQ(c.marked(3), range(2, 10)) << "top edge from left to right - 1";
    EXPECT_EQ(c.marked(7), range(2, 10)) << "bottom edge on bottom - 1";
    EXPECT_TRUE(c.marked(8).empty());
    EXPECT_TRUE(c.marked(2).empty());
    for (int y = 4; y < 7; ++y) {
        EXPECT_EQ(c.at(2, y), kBlack);
        EXPECT_EQ(c.at(9, y), kBlack);
        EXPECT_EQ(c.at(10, y), kGrey);
        for (int x = 3; x < 9; ++x)
            EXPECT_EQ(c.at(x, y), kWhite);
    }
}

// The same box as in the test before, but the fill stops at column 8 and row 6. With a pen the
// shape reaches column 9 and row 7, so the right and bottom outline is lost and not filled in its
// place.
TEST_F(Raster, WithoutAPenTheFillEndsOnePixelEarlier) {
    Canvas c;
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Rectangle(c.dc, 2, 3, 10, 8);
    EXPECT_EQ(c.marked(3), range(2, 9));
    EXPECT_EQ(c.marked(6), range(2, 9));
    EXPECT_TRUE(c.marked(7).empty());
}

// The outline of the box 10 to 20 runs along columns 10 and 19. A pen three pixels wide adds one
// pixel on either side, which gives 9 to 11 and 18 to 20. Row 10 lies within the top edge and is
// solid from 9 to 20, while row 15 cuts only the two sides.
TEST_F(Raster, WidePensAreCentredOnTheOutline) {
    Canvas c;
    HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
    SelectObject(c.dc, wide);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 10, 10, 20, 20);
    EXPECT_EQ(c.marked(10), range(9, 21));
    EXPECT_EQ(c.marked(15), (std::vector<int>{9, 10, 11, 18, 19, 20}));
    // Another pen has to be selected first, since DeleteObject refuses an object that is still in
    // use by a DC.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(wide));
}

// No pen is selected here, so the lines come from the black pen that a new DC starts with.
TEST_F(Raster, LinesLeaveOutTheirEndPoint) {
    Canvas c;
    MoveTo(c.dc, 1, 1);
    LineTo(c.dc, 6, 1);
    EXPECT_EQ(c.marked(1), range(1, 6));
    // The current position moves to the end point although that pixel was not drawn, so a
    // following LineTo joins up without a gap or a double pixel. The low word holds x.
    EXPECT_EQ(LOWORD(GetCurrentPosition(c.dc)), 6);
    LineTo(c.dc, 6, 5); // down from the end point, which this line draws as its first pixel
    for (int y = 1; y < 5; ++y)
        EXPECT_EQ(c.at(6, y), kBlack) << y;
    EXPECT_EQ(c.at(6, 5), kGrey);
    MoveTo(c.dc, 10, 10);
    LineTo(c.dc, 14, 14);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.at(10 + i, 10 + i), kBlack);
    EXPECT_EQ(c.at(14, 14), kGrey);
    // A line drawn backwards covers the same pixels but its own start, not the other end.
    MoveTo(c.dc, 30, 20);
    LineTo(c.dc, 20, 20);
    // From 30 towards 20 the start pixel 30 is drawn and the end pixel 20 is not, which leaves 21
    // to 30.
    EXPECT_EQ(c.marked(20), range(21, 31));
}

TEST_F(Raster, LinePixelsAreContinuousAndExact) {
    // The cases cover a flat line, a steep one, one running to negative coordinates, an exact
    // diagonal and one of no length.
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{0, 0, 7, 3}, {0, 0, 3, 7}, {5, 5, -2, 1}, {0, 0, -6, -6}, {3, 3, 3, 3}};
    for (const Case& k : cases) {
        auto px = platform::gdi::linePixels(k.x0, k.y0, k.x1, k.y1);
        // One pixel for each step along the longer axis, with the end point left out: 5,5 to -2,1
        // spans 7 by 4 and gives 7 pixels, and 3,3 to 3,3 gives none.
        int steps = std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0));
        ASSERT_EQ(static_cast<int>(px.size()), steps);
        // A line without length has no first or last pixel to look at.
        if (px.empty()) continue;
        EXPECT_EQ(px.front(), QPoint(k.x0, k.y0));
        for (std::size_t i = 1; i < px.size(); ++i) {
            // At most one step on each axis means that neighbours touch at least at a corner, so
            // the line has no holes.
            EXPECT_LE(std::abs(px[i].x() - px[i - 1].x()), 1);
            EXPECT_LE(std::abs(px[i].y() - px[i - 1].y()), 1);
        }
        // The next pixel after the last would be the end point.
        QPoint last = px.back();
        EXPECT_LE(std::abs(k.x1 - last.x()), 1);
        EXPECT_LE(std::abs(k.y1 - last.y()), 1);
    }
}

TEST_F(Raster, FillFrameAndInvert) {
    Canvas c;
    RECT r{5, 5, 9, 8};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.marked(5), range(5, 9));
    EXPECT_EQ(c.marked(7), range(5, 9));
    EXPECT_TRUE(c.marked(8).empty());
    RECT sys{20, 20, 22, 22};
    // A system colour can stand in for a brush handle when it is passed as its index plus one. The
    // added one keeps index 0 from looking like a null handle.
    FillRect(c.dc, &sys, static_cast<HBRUSH>(COLOR_ACTIVECAPTION + 1));
    EXPECT_EQ(c.at(21, 21), GetSysColor(COLOR_ACTIVECAPTION));

    RECT f{10, 10, 15, 14};
    // The frame is one pixel thick and lies inside the rectangle: rows 10 and 13, columns 10 and
    // 14. The pixels between them keep the background, as row 12 shows.
    FrameRect(c.dc, &f, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(c.marked(10), range(10, 15));
    EXPECT_EQ(c.marked(12), (std::vector<int>{10, 14}));
    EXPECT_EQ(c.marked(13), range(10, 15));

    auto before = c.snapshot();
    RECT inv{0, 0, 40, 30};
    InvertRect(c.dc, &inv);
    // Pixel 0,0 was not touched by the fills above, so it is still 128 in each channel and inverts
    // to 255 - 128 = 127.
    EXPECT_EQ(c.at(0, 0), RGB(127, 127, 127));
    InvertRect(c.dc, &inv);
    EXPECT_EQ(c.snapshot(), before);
}

// Draws a pen of colour P over a ground of colour D in each mode and compares the result with the
// same operation done on the numbers.
TEST_F(Raster, EveryBinaryRasterOperation) {
    // Between them the two values contain all four pairings of a pen bit with a ground bit, so no
    // two of the sixteen modes give the same result. R2_XORPEN, for example, gives 0x9999FF.
    const DWORD P = 0x00A5C30F, D = 0x003C5AF0;
    auto expect = [&](int mode) -> DWORD {
        switch (mode) {
        case R2_BLACK:
            return 0;
        case R2_NOTMERGEPEN:
            return ~(P | D);
        case R2_MASKNOTPEN:
            return ~P & D;
        case R2_NOTCOPYPEN:
            return ~P;
        case R2_MASKPENNOT:
            return P & ~D;
        case R2_NOT:
            return ~D;
        case R2_XORPEN:
            return P ^ D;
        case R2_NOTMASKPEN:
            return ~(P & D);
        case R2_MASKPEN:
            return P & D;
        case R2_NOTXORPEN:
            return ~(P ^ D);
        case R2_NOP:
            return D;
        case R2_MERGENOTPEN:
            return ~P | D;
        case R2_COPYPEN:
            return P;
        case R2_MERGEPENNOT:
            return P | ~D;
        case R2_MERGEPEN:
            return P | D;
        // Only R2_WHITE gets here, as the loop stays within R2_BLACK to R2_WHITE and the other
        // fifteen modes have their own case.
        default:
            return 0xFFFFFF;
        }
    };
    for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
        Canvas c;
        HBRUSH dest = CreateSolidBrush(D);
        RECT r{0, 0, 40, 30};
        FillRect(c.dc, &r, dest);
        HPEN pen = CreatePen(PS_SOLID, 1, P);
        HGDIOBJ oldPen = SelectObject(c.dc, pen);
        SetROP2(c.dc, mode);
        MoveTo(c.dc, 0, 5);
        LineTo(c.dc, 10, 5);
        // The complements in expect() also set the top byte, which is not part of the colour, so
        // it is masked off before comparing.
        EXPECT_EQ(c.at(3, 5), expect(mode) & 0xFFFFFF) << "mode " << mode;
        // The row below the line has to keep the ground colour, whatever the mode.
        EXPECT_EQ(c.at(3, 6), D) << "mode " << mode;
        SelectObject(c.dc, oldPen);
        DeleteObject(pen);
        DeleteObject(dest);
    }
}

// R2_NOT and an XOR pen undo themselves: each pixel is changed equally often in both rounds, so an
// even number of times in total, even where shapes overlap.
TEST_F(Raster, InvertingDrawingTwiceRestoresThePicture) {
    Canvas c;
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    Ellipse(c.dc, 3, 3, 30, 25);
    auto before = c.snapshot();
    SetROP2(c.dc, R2_NOT);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    for (int round = 0; round < 2; ++round) {
        Rectangle(c.dc, 1, 2, 35, 20);
        Ellipse(c.dc, 5, 5, 25, 28);
        MoveTo(c.dc, 0, 0);
        LineTo(c.dc, 39, 17);
        // Without this check between the rounds, drawing that did nothing at all would pass as
        // well.
        if (round == 0) {
            EXPECT_NE(c.snapshot(), before);
        }
    }
    EXPECT_EQ(c.snapshot(), before);
    // White has all colour bits set, so XOR with it flips each pixel fully. A black pen would
    // change nothing in this mode.
    HPEN wide = CreatePen(PS_SOLID, 4, kWhite);
    SelectObject(c.dc, wide);
    SetROP2(c.dc, R2_XORPEN);
    for (int round = 0; round < 2; ++round) {
        MoveTo(c.dc, 2, 28);
        LineTo(c.dc, 37, 3);
        PatBlt(c.dc, 4, 4, 10, 10, DSTINVERT);
    }
    EXPECT_EQ(c.snapshot(), before);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
}

// The box 4, 2, 21, 13 covers columns 4 to 20 and rows 2 to 12, with its centre at 12, 7. A column
// x therefore mirrors to 24 - x and a row y to 14 - y, so column 4 pairs with 20.
TEST_F(Raster, EllipsesFillTheirBoxSymmetrically) {
    Canvas c;
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc, 4, 2, 21, 13);
    // The limits start outside the canvas, so the first marked pixel replaces them. If nothing
    // were drawn they would stay at 99 and -1 and fail the checks below.
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (c.at(x, y) == kGrey) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            EXPECT_NE(c.at(4 + 20 - x, y), kGrey) << "mirror of " << x << "," << y;
            EXPECT_NE(c.at(x, 2 + 12 - y), kGrey) << "mirror of " << x << "," << y;
        }
    }
    EXPECT_EQ(minX, 4);
    EXPECT_EQ(maxX, 20);
    EXPECT_EQ(minY, 2);
    EXPECT_EQ(maxY, 12);
    EXPECT_EQ(c.at(12, 7), kBlack) << "the inside is the brush";
}

TEST_F(Raster, PatternBlocksAndPixels) {
    Canvas c;
    // PatBlt takes a width and a height, not a right and bottom edge, so the block at 8 with width
    // 4 ends at column 11. BLACKNESS and WHITENESS ignore the brush, while PATCOPY paints with the
    // selected one.
    PatBlt(c.dc, 0, 0, 4, 4, BLACKNESS);
    PatBlt(c.dc, 4, 0, 4, 4, WHITENESS);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(c.dc, red);
    PatBlt(c.dc, 8, 0, 4, 4, PATCOPY);
    EXPECT_EQ(c.at(3, 3), kBlack);
    EXPECT_EQ(c.at(4, 0), kWhite);
    EXPECT_EQ(c.at(11, 3), RGB(255, 0, 0));
    EXPECT_EQ(c.at(12, 3), kGrey);
    EXPECT_EQ(c.at(8, 4), kGrey);
    EXPECT_FALSE(DeleteObject(red)) << "still selected";
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(red));

    // SetPixel returns the colour that was really stored, or CLR_INVALID for a point outside the
    // 40 by 30 bitmap.
    EXPECT_EQ(SetPixel(c.dc, 20, 20, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(c.at(20, 20), RGB(1, 2, 3));
    EXPECT_EQ(SetPixel(c.dc, 40, 0, kBlack), CLR_INVALID);
    EXPECT_EQ(GetPixel(c.dc, -1, 0), CLR_INVALID);
}

// A device coordinate is the logical one minus the window origin plus the viewport origin. The
// left edge becomes 100 - 100 + 5 = 5 and the right edge 7, so the fill covers columns 5 and 6 of
// row 0.
TEST_F(Raster, OriginsMoveTheDrawing) {
    Canvas c;
    SetWindowOrg(c.dc, 100, 200);
    SetViewportOrg(c.dc, 5, 0);
    EXPECT_EQ(GetWindowOrg(c.dc), static_cast<DWORD>(MAKELONG(100, 200)));
    RECT r{100, 200, 102, 201};
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // GetPixel goes through the same mapping, so both origins are cleared before the pixels are
    // read in plain bitmap coordinates.
    SetWindowOrg(c.dc, 0, 0);
    SetViewportOrg(c.dc, 0, 0);
    EXPECT_EQ(c.marked(0), (std::vector<int>{5, 6}));
    POINT p{10, 10};
    // The mode is set before the extents, because the default mode ignores them. The scale is then
    // 50/100 across and -50/100 down, which takes 10, 10 to 5, -5, and DPtoLP applies the inverse.
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExt(c.dc, 100, 100);
    SetViewportExt(c.dc, 50, -50);
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, -5);
    DPtoLP(c.dc, &p, 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
}

TEST_F(Raster, SavedStatesComeBack) {
    Canvas c;
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(c.dc, red);
    SetTextColor(c.dc, RGB(1, 1, 1));
    int level = SaveDC(c.dc);
    EXPECT_EQ(level, 1);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SetTextColor(c.dc, RGB(9, 9, 9));
    SetROP2(c.dc, R2_NOT);
    SetWindowOrg(c.dc, 3, 3);
    // -1 means the most recently saved state. Restoring removes it from the stack, so the second
    // call further down has nothing left and fails.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    EXPECT_EQ(GetWindowOrg(c.dc), 0u);
    // Serves two purposes: the returned previous pen proves that red was restored, and selecting
    // another pen frees red for the deletion below.
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(BLACK_PEN)), red);
    EXPECT_FALSE(RestoreDC(c.dc, -1));
    EXPECT_TRUE(DeleteObject(red));
}

TEST_F(Raster, BlocksMoveBetweenWindowsAndMemory) {
    HWND f = frame("F", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    harness::runUntilIdle();
    HDC w = GetDC(f);
    RECT all{0, 0, 60, 40};
    FillRect(w, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetPixel(w, 10, 10, RGB(200, 0, 0));
    SetPixel(w, 12, 11, RGB(0, 200, 0));
    Canvas c;
    // The source starts at 5, 5, so the window pixel 10, 10 arrives at 5, 5 and 12, 11 at 7, 6.
    BitBlt(c.dc, 0, 0, 20, 20, w, 5, 5, SRCCOPY);
    EXPECT_EQ(c.at(5, 5), RGB(200, 0, 0));
    EXPECT_EQ(c.at(7, 6), RGB(0, 200, 0));
    EXPECT_EQ(c.at(0, 0), kWhite);
    EXPECT_EQ(c.at(20, 0), kGrey) << "nothing beyond the block";
    // Back again, offset, through a window origin.
    SetWindowOrg(w, -30, -10);
    BitBlt(w, 0, 0, 20, 20, c.dc, 0, 0, SRCCOPY);
    ReleaseDC(f, w);
    EXPECT_EQ(harness::clientPixel(f, 35, 15), RGB(200, 0, 0));
    EXPECT_EQ(harness::clientPixel(f, 37, 16), RGB(0, 200, 0));
    // Source-and-destination operations are computed on the pixels.
    HDC w2 = GetDC(f);
    // The newly fetched DC has its origin at zero again, so 30, 10 is given directly. The block
    // meets its own copy, and a value XORed with itself is 0, which is black.
    BitBlt(w2, 30, 10, 20, 20, c.dc, 0, 0, SRCINVERT);
    ReleaseDC(f, w2);
    EXPECT_EQ(harness::clientPixel(f, 35, 15), kBlack);
}

TEST_F(Raster, TheScreenMeasuresAsAFixedDevice) {
    HDC s = GetDC(0);
    EXPECT_EQ(GetDeviceCaps(s, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(s, LOGPIXELSY), 96);
    // The colour depth is the product of both values, so the test does not depend on how it is
    // split between bits and planes.
    EXPECT_EQ(GetDeviceCaps(s, BITSPIXEL) * GetDeviceCaps(s, PLANES), 24);
    EXPECT_EQ(GetDeviceCaps(s, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(s, TECHNOLOGY), DT_RASDISPLAY);
    ReleaseDC(0, s);
    // A bitmap compatible with a fresh memory DC is monochrome, as it always was.
    HDC m = CreateCompatibleDC(0);
    HBITMAP mono = CreateCompatibleBitmap(m, 8, 8);
    BITMAP info{};
    ASSERT_EQ(GetObject(mono, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    SelectObject(m, mono);
    // Two colours are all this bitmap can hold, so SetPixel returns what the request became: 200
    // ends up white and 90 black.
    EXPECT_EQ(SetPixel(m, 1, 1, RGB(200, 200, 200)), kWhite);
    EXPECT_EQ(SetPixel(m, 1, 1, RGB(90, 90, 90)), kBlack);
    // Deleting the DC also ends the selection of the bitmap, which can then be deleted itself.
    DeleteDC(m);
    EXPECT_TRUE(DeleteObject(mono));
}

using Text = Fixture;

TEST_F(Text, ExtentsAreSumsOfWholePixelAdvances) {
    HDC s = GetDC(0);
    SelectObject(s, GetStockObject(ANSI_VAR_FONT));
    const char* text = "Quillset \xE4\xF6\xFC\xDF";
    int sum = 0;
    for (const char* p = text; *p; ++p)
        sum += LOWORD(GetTextExtent(s, p, 1));
    DWORD whole = GetTextExtent(s, text, static_cast<int>(std::strlen(text)));
    EXPECT_EQ(LOWORD(whole), sum);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(s, &tm));
    EXPECT_EQ(HIWORD(whole), tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 13);
    EXPECT_LE(tm.tmHeight, 17);
    EXPECT_TRUE(tm.tmPitchAndFamily & 0x04) << "scalable faces count as TrueType";
    ReleaseDC(0, s);
}

// In OPAQUE mode the text cell is filled with the background colour, so each pixel inside the
// measured extent has to be white or black and each one outside still grey. An in-between shade
// would mean smoothed glyph edges.
TEST_F(Text, OpaqueTextFillsExactlyItsExtent) {
    Canvas c;
    SelectObject(c.dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, kWhite);
    SetTextColor(c.dc, kBlack);
    DWORD ext = GetTextExtent(c.dc, "Ab", 2);
    TextOut(c.dc, 3, 4, "Ab", 2);
    int w = LOWORD(ext), h = HIWORD(ext);
    bool ink = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 3 && x < 3 + w && y >= 4 && y < 4 + h;
            if (!inside) {
                EXPECT_EQ(c.at(x, y), kGrey) << x << "," << y;
            } else {
                COLORREF p = c.at(x, y);
                EXPECT_TRUE(p == kWhite || p == kBlack) << "aliased text: " << std::hex << p;
                ink = ink || p == kBlack;
            }
        }
    }
    // A plain white box would satisfy the loop above, so at least one black pixel is required.
    EXPECT_TRUE(ink);
    // Transparent text with baseline alignment sits higher by the ascent.
    Canvas t;
    SelectObject(t.dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(t.dc, TRANSPARENT);
    SetTextAlign(t.dc, TA_LEFT | TA_BASELINE);
    TEXTMETRIC tm{};
    GetTextMetrics(t.dc, &tm);
    // With TA_BASELINE the y value names the baseline. Adding the ascent to 4 puts the top of the
    // cell back on row 4, so the glyphs should cover the same pixels as in the first canvas.
    TextOut(t.dc, 3, 4 + tm.tmAscent, "Ab", 2);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (c.at(x, y) == kBlack) {
                EXPECT_EQ(t.at(x, y), kBlack);
            }
}

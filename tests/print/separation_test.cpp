// Colour separation values and the surround of a printed band page, drawn on a memory bitmap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "print/print_job.h"
#include "print/print_marks.h"
#include "print/separation.h"
#include "print/separation_marks.h"

namespace {

struct PlateCase {
    const char* what;
    COLORREF colour;
    int plate;
    SeparationSettings settings;
    BYTE grey; // the result's r = g = b
};

SeparationSettings withInk(std::int16_t total) {
    SeparationSettings s = DefaultSeparation();
    s.totalInk = total;
    return s;
}

TEST(MapColourToPlate, GivesThePlatesGreys) {
    const SeparationSettings d = DefaultSeparation();
    const PlateCase cases[] = {
        {"white on black", RGB(255, 255, 255), plate::kBlack, d, 255},
        {"white on cyan", RGB(255, 255, 255), plate::kCyan, d, 255},
        {"white on yellow", RGB(255, 255, 255), plate::kYellow, d, 255},
        {"grey on black", RGB(128, 128, 128), plate::kBlack, d, 217},
        {"grey on cyan", RGB(128, 128, 128), plate::kCyan, d, 140},
        {"grey on magenta", RGB(128, 128, 128), plate::kMagenta, d, 140},
        {"black on black", RGB(0, 0, 0), plate::kBlack, d, 179},
        {"black on yellow", RGB(0, 0, 0), plate::kYellow, d, 25},
        {"red on cyan", RGB(255, 0, 0), plate::kCyan, d, 255},
        {"red on black", RGB(255, 0, 0), plate::kBlack, d, 255},
        {"red on magenta", RGB(255, 0, 0), plate::kMagenta, d, 0},
        {"red on yellow", RGB(255, 0, 0), plate::kYellow, d, 0},
        {"cyan at 400 % ink", RGB(0, 255, 255), plate::kCyan, withInk(4000), 0},
        {"half cyan at 400 % ink", RGB(128, 255, 255), plate::kCyan, withInk(4000), 86},
        {"half cyan at 200 % ink", RGB(128, 255, 255), plate::kCyan, withInk(2000), 171},
    };
    for (const PlateCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MapColourToPlate(c.colour, c.plate, c.settings), RGB(c.grey, c.grey, c.grey));
    }
    EXPECT_EQ(MapColourToPlate(RGB(12, 34, 56), plate::kNone, d), RGB(12, 34, 56));
    EXPECT_EQ(WedgeGrey(0), 0);
    EXPECT_EQ(WedgeGrey(6), 139);
    EXPECT_EQ(WedgeGrey(11), 255);
}

class Surround : public harness::LayerTest {
protected:
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    void SetUp() override {
        harness::LayerTest::SetUp();
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(400, 400, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 400, 400};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        harness::LayerTest::TearDown();
    }
    bool black(int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 0); }
    bool white(int x, int y) { return GetPixel(dc, x, y) == RGB(255, 255, 255); }
    bool grey(int x, int y) { return !black(x, y) && !white(x, y); }
};

TEST_F(Surround, MasksOutsideTheTypeAreaAndDrawsCropAndPunchMarks) {
    SurroundSettings s;
    s.cropMarks = true;
    s.punchMark = true;
    const RECT grown = DrawPrintSurround(dc, RECT{100, 100, 300, 300}, s);
    EXPECT_EQ(grown.left, 99);
    EXPECT_EQ(grown.bottom, 301);
    EXPECT_TRUE(grey(100, 100)); // inside stays
    EXPECT_TRUE(grey(299, 299));
    EXPECT_TRUE(white(350, 150)); // right of it
    EXPECT_TRUE(white(150, 20));  // above it
    // Top-left crop mark: down the column left of the area, then along the row above it.
    EXPECT_TRUE(black(99, 35));
    EXPECT_TRUE(black(99, 98));
    EXPECT_TRUE(black(36, 99));
    EXPECT_TRUE(white(99, 34));
    EXPECT_TRUE(white(35, 99)); // LineTo leaves its end point
    // Bottom-right mark, and no mark at the corner pixels themselves apart from the L.
    EXPECT_TRUE(black(301, 364));
    EXPECT_TRUE(black(364, 301));
    EXPECT_TRUE(white(302, 302));
    // Punch mark: halfway down the grown rectangle, from the edge to half the left margin.
    EXPECT_TRUE(black(0, 200));
    EXPECT_TRUE(black(48, 200));
    EXPECT_TRUE(white(49, 200));
    EXPECT_TRUE(white(20, 199));
}

TEST_F(Surround, SeparationKeepsWhatLiesOutsideAndMirroredEvenPagesHaveNoPunchMark) {
    SurroundSettings s;
    s.separation = true;
    s.punchMark = true;
    s.mirroredMargins = true;
    s.pageNumber = 2;
    DrawPrintSurround(dc, RECT{100, 100, 300, 300}, s);
    EXPECT_TRUE(grey(350, 150)); // nothing erased
    EXPECT_TRUE(grey(10, 200));  // no punch mark on a mirrored even page
    s.pageNumber = 3;
    DrawPrintSurround(dc, RECT{100, 100, 300, 300}, s);
    EXPECT_TRUE(black(10, 200));
}

} // namespace

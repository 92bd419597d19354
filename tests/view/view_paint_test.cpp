/*
 * Paints pages into a 32-bit memory bitmap and checks single pixels against positions worked out
 * from zoom and margins. The fixture loads a new page document, and a test handler draws rectangle
 * objects and logs their ids, so both the order and the result of painting can be checked. Zoom is
 * set first, then the paper is placed, then the page is painted. The last two tests check a page
 * exported as an image and the busy cursor's animation, which runs on the harness clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/bytes.h"
#include "platform/user/cursors.h"
#include "platform/user/window.h"
#include "view/busy_cursor.h"
#include "view/page_export.h"
#include "view/paint_view.h"
#include "view/view_geometry.h"
#include "view_test_support.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kStockGrey = 0x808080;

// Rectangles drawn by a test handler: filled with the record's colour; every call counted.
std::vector<LONG> painted;
// Draws on PageDC and not on the fixture's own context, so the same handler serves direct and
// buffered painting. The brush has to be deleted, because a test compares the number of live GDI
// objects around a paint.
LONG testRectangle(BYTE* record, WORD message, WORD, void*) {
    if (message != objmsg::Paint) return 0;
    painted.push_back(obj::id(record));
    RECT r = DocRectToView(obj::bounds(record));
    HBRUSH b = CreateSolidBrush(obj::color(record));
    FillRect(PageDC(), &r, b);
    DeleteObject(b);
    return 0;
}

class ViewPaint : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        saved = Doc();
        UseNewPageDocument(Doc());
        RegisterObjectHandler(obj::kRectangle, testRectangle);
        painted.clear();
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(kW, kH, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    // The bitmap is deselected before it is deleted, since GDI does not delete a selected one. The
    // blocks are freed through Doc() before the saved record returns, which would overwrite their
    // handles.
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        FreeBlock(Doc().currentPage.objects);
        FreeBlock(Doc().guides);
        UnregisterObjectHandler(obj::kRectangle);
        Doc() = saved;
        harness::LayerTest::TearDown();
    }
    // The paper's top-left corner at window (x, y).
    void placePaperAt(int x, int y) {
        // Document zero is the type area's corner, so the paper begins one margin to its left.
        // With a margin of 75 pixels and x 20 the origin is -95, and -75 + 95 puts the paper at
        // 20. The margin is scaled here, so the zoom must be set before the call.
        Doc().originX = static_cast<std::int16_t>(-x - DocToPixelX(Doc().marginRect.left));
        Doc().originY = static_cast<std::int16_t>(-y - DocToPixelY(Doc().marginRect.top));
    }
    void addRectangle(LONG id, RECT bounds, COLORREF colour, BYTE flagsB = 0) {
        BYTE r[obj::kSize] = {};
        obj::setId(r, id);
        obj::setType(r, obj::kRectangle);
        obj::setBounds(r, bounds);
        obj::setColor(r, colour);
        obj::setFlagsB(r, flagsB);
        ChainAppend(Doc().currentPage.objects, r, obj::kSize);
        // An extent stored earlier would not include the new object, so it is marked as no longer
        // valid.
        Doc().currentPage.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
    }
    void paint(const RECT& area, bool buffered = false) { PaintPageArea(dc, area, buffered); }
    void paintAll() { paint(RECT{0, 0, kW, kH}); }
    COLORREF at(int x, int y) { return GetPixel(dc, x, y); }

    // Wide enough for the paper at zoom 600: 20 + 1260 pixels, then frame and shadow.
    static constexpr int kW = 1300;
    static constexpr int kH = 300;
    DocumentRecord saved;
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

TEST_F(ViewPaint, PaperFrameShadowAndGreyAtSeveralZooms) {
    for (WORD zoom : {150, 300, 600}) {
        SCOPED_TRACE(zoom);
        Doc().zoomX = Doc().zoomY = zoom;
        Doc().viewFlags = 0;
        placePaperAt(20, 30);
        paintAll();
        const int right = static_cast<int>(ComputePageLayout(1, false).paperPx.right);
        // The two paper edges are rounded separately, so their distance can differ by a pixel from
        // the rounded width.
        EXPECT_NEAR(right, 20 + DocToPixelX(21000), 1);
        EXPECT_EQ(at(20, 30), kWhite);
        EXPECT_EQ(at(right - 1, 120), kWhite);
        EXPECT_EQ(at(19, 29), kBlack); // frame corner
        EXPECT_EQ(at(19, 100), kBlack);
        EXPECT_EQ(at(right, 100), kBlack);     // frame
        EXPECT_EQ(at(right + 1, 100), kBlack); // shadow
        EXPECT_EQ(at(right + 2, 100), kStockGrey);
        EXPECT_EQ(at(right + 1, 29), kStockGrey); // the shadow starts one pixel down
        EXPECT_EQ(at(18, 100), kStockGrey);
        EXPECT_EQ(at(5, 5), kStockGrey);
    }
}

TEST_F(ViewPaint, WithoutPagesTheAreaIsPaper) {
    Doc().pageMode = doc::kNoPages;
    paintAll();
    EXPECT_EQ(at(0, 0), kWhite);
    EXPECT_EQ(at(kW - 1, kH - 1), kWhite);
}

TEST_F(ViewPaint, GridDotsFromTheDocumentOriginDoubledToSixteenPixels) {
    Doc().viewFlags = 0;
    Doc().gridX = Doc().gridY = 200; // 6 px at 100 %: drawn every 24 px
    Doc().docFlags |= doc::kGridActive;
    placePaperAt(0, 0);
    paintAll();
    const int x0 = 75, y0 = 75; // document (0, 0): the type area's corner
    EXPECT_EQ(at(x0, y0), kBlack);
    EXPECT_EQ(at(x0 + 24, y0 + 48), kBlack);
    EXPECT_EQ(at(x0 - 24, y0 - 24), kBlack);
    // 6 doubles to 12 and then to 24, the first step of at least 16; the two smaller steps must
    // leave no dots.
    EXPECT_EQ(at(x0 + 6, y0), kWhite);
    EXPECT_EQ(at(x0 + 12, y0 + 12), kWhite);
    EXPECT_EQ(at(x0 + 1, y0), kWhite);
}

TEST_F(ViewPaint, MarginGuidesBandLinesHandlesAndPrintCorners) {
    Doc().viewFlags = doc::kShowPageEdges;
    placePaperAt(0, 0);
    paintAll();
    // The type area's top edge: a checkered line from paper left to paper right.
    const int y = 75;
    // The exclusive or of two neighbours is the same whichever colour comes first, so the check
    // does not depend on where the pattern starts.
    EXPECT_EQ(at(120, y) ^ at(121, y), kBandGrey ^ kLightGrey);
    EXPECT_EQ(at(120, y + 1), kWhite);
    // Its left edge, checkered down the paper.
    EXPECT_EQ(at(75, 200) ^ at(75, 201), kBandGrey ^ kLightGrey);
    // The margin handle where the left margin meets the paper's top edge (page 1).
    EXPECT_EQ(at(75 + 2, 2), kLightGrey);
    // The printable area's top-left corner: strokes leading away to the left and up.
    EXPECT_EQ(at(30 - 5, 30), kBlack);
    EXPECT_EQ(at(30, 30 - 5), kBlack);
    EXPECT_EQ(at(30 + 5, 30 + 5), kWhite);
    // Without margins shown none of it.
    Doc().viewFlags = 0;
    // This paints over the same bitmap, so white also shows that the old lines were covered.
    paintAll();
    EXPECT_EQ(at(120, y), kWhite);
    EXPECT_EQ(at(25, 30), kWhite);
}

TEST_F(ViewPaint, GuideLinesAreCheckeredGreenOnTop) {
    Doc().viewFlags = 0;
    placePaperAt(0, 0);
    BYTE horizontal[8], vertical[8];
    // A guide record is an x and a y of 32 bits each; 0x7FFFFFFF marks the one not in use, and the
    // line runs along that axis. The y of 1000 lands on row 75 + 30 = 105.
    bytes::putI32(horizontal, 0x7FFFFFFF);
    bytes::putI32(horizontal + 4, 1000); // 30 px below the type area's top
    bytes::putI32(vertical, 2000);
    bytes::putI32(vertical + 4, 0x7FFFFFFF);
    ChainAppend(Doc().guides, horizontal, 8);
    ChainAppend(Doc().guides, vertical, 8);
    addRectangle(1, RECT{0, 0, 5000, 5000}, 0x0000FF);
    paintAll();
    EXPECT_EQ(at(90, 105) ^ at(91, 105), kGuideGreen ^ kLightGrey); // over the object
    EXPECT_EQ(at(135, 250) ^ at(135, 251), kGuideGreen ^ kLightGrey);
    EXPECT_EQ(at(90, 106), 0x0000FFu);
}

TEST_F(ViewPaint, ObjectsInChainOrderInvisibleAndOutsideSkipped) {
    Doc().viewFlags = 0;
    placePaperAt(0, 0);
    addRectangle(1, RECT{0, 0, 3000, 3000}, 0x0000FF);
    addRectangle(2, RECT{1000, 1000, 4000, 4000}, 0x00FF00);
    addRectangle(3, RECT{0, 0, 4000, 4000}, 0xFF0000, obj::kInvisible);
    addRectangle(4, RECT{15000, 20000, 16000, 21000}, 0x00FFFF); // far below the area
    paint(RECT{0, 0, 200, 200});
    // Record 3 is marked invisible and record 4 starts at x 75 + 450, past the 200 pixel area, so
    // the handler gets no paint message for either.
    EXPECT_EQ(painted, (std::vector<LONG>{1, 2}));
    EXPECT_EQ(at(75 + 45, 75 + 45), 0x00FF00u); // the later record on top
    EXPECT_EQ(at(75 + 10, 75 + 10), 0x0000FFu);
}

TEST_F(ViewPaint, BufferedPaintMatchesDirectPaint) {
    Doc().viewFlags = doc::kShowPageEdges;
    placePaperAt(3, 5);
    BYTE guide[8];
    bytes::putI32(guide, 0x7FFFFFFF);
    bytes::putI32(guide + 4, 700);
    ChainAppend(Doc().guides, guide, 8);
    addRectangle(1, RECT{0, 0, 3000, 3000}, 0x0000FF);
    const RECT area{37, 41, 237, 191}; // odd offsets: patterns must stay aligned
    paint(area, false);
    std::vector<COLORREF> direct;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            direct.push_back(at(x, y));
    // Blackened so that pixels left from the direct paint cannot pass for buffered ones.
    PatBlt(dc, 0, 0, kW, kH, BLACKNESS);
    const int gdiObjects = platform::liveGdiObjectCount();
    const int dcs = platform::liveDcCount();
    paint(area, true);
    EXPECT_EQ(platform::liveGdiObjectCount(), gdiObjects); // nothing kept between repaints
    EXPECT_EQ(platform::liveDcCount(), dcs);
    size_t i = 0, differing = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            differing += at(x, y) != direct[i++];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(at(area.left - 1, area.top), kBlack); // nothing outside the area
}

TEST_F(ViewPaint, ExportedPageHasTenPixelsOfGreyAroundFrameAndShadow) {
    Doc().viewFlags = doc::kShowPageEdges; // margins as the document shows them, no handles
    Doc().gridX = Doc().gridY = 500;
    Doc().docFlags |= doc::kGridActive;
    addRectangle(1, RECT{0, 0, 1000, 1000}, 0x0000FF);
    const WORD zoomBefore = Doc().zoomX;
    for (int percent : {25, 100, 200}) {
        SCOPED_TRACE(percent);
        QImage image = RenderPageImage(1, percent);
        // The paper's edges are rounded where they lie: 25 mm left of and above the type area.
        const double f = percent * 3 / 10000.0;
        // Rounding the width as one length would differ: at 25 % the edges are 138.75 and -18.75,
        // giving 139 + 19 = 158, while 21000 units make 157.5, which rounds to 157.
        const int paperW = RoundToInt(18500 * f) - RoundToInt(-2500 * f);
        const int paperH = RoundToInt(27200 * f) - RoundToInt(-2500 * f);
        // 23 is ten grey pixels and one frame line on each side, plus one for the shadow.
        ASSERT_EQ(image.width(), paperW + 23);
        ASSERT_EQ(image.height(), paperH + 23);
        // The mask drops alpha. QImage has red in the high byte and COLORREF in the low one, so
        // the object's 0x0000FF reads as 0xFF0000 here.
        auto px = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
        EXPECT_EQ(px(9, 9), 0x808080u);
        EXPECT_EQ(px(10, 10), 0u);                     // frame
        EXPECT_EQ(px(12, 12), 0xFFFFFFu);              // paper (11, 11 may be a grid dot)
        EXPECT_EQ(px(11 + paperW + 1, 50), 0u);        // shadow
        EXPECT_EQ(px(11 + paperW + 2, 50), 0x808080u); // ten grey columns follow
        EXPECT_EQ(px(image.width() - 1, 50), 0x808080u);
        EXPECT_EQ(px(11 + paperW + 1, 10), 0x808080u);
        const int typeLeft = 11 + RoundToInt(2500.0 * percent * 3 / 10000);
        EXPECT_EQ(px(typeLeft + 1, typeLeft + 1), 0xFF0000u); // the red object
        // Follows the dot spacing of the view: at 25 % the 3.75 pixels round to 4 and double to
        // 16, at 100 % 15 becomes 30.
        int step = RoundToInt(500.0 * percent * 3 / 10000);
        while (step < 16)
            step *= 2;
        // The margin guide runs down the type area's left edge (a checkered line), and the grid
        // dots stand on the paper as in the view.
        int guidePixels = 0;
        // Starting three steps down keeps the red object out of the count.
        for (int y = typeLeft + 3 * step; y < typeLeft + 3 * step + 8; ++y)
            guidePixels += px(typeLeft, y) != 0xFFFFFFu;
        EXPECT_GT(guidePixels, 0) << "margin guide";
        EXPECT_NE(px(typeLeft + 3 * step, typeLeft + 3 * step), 0xFFFFFFu) << "grid dot";
        EXPECT_EQ(px(typeLeft + 3 * step + 3, typeLeft + 3 * step + 3), 0xFFFFFFu) << "paper";
    }
    EXPECT_EQ(Doc().zoomX, zoomBefore);
}

// The time counts from the last change of frame, not from the last call: 50 ms is too soon, and 60
// more make 110 and move on. After that step, seven more complete the cycle of eight and return to
// the first frame.
TEST_F(ViewPaint, BusyCursorAdvancesAtMostEveryHundredMilliseconds) {
    ResetBusyCursor();
    BusyCursor();
    const int first = BusyCursorFrame();
    HCURSOR shown = GetCursor();
    ASSERT_NE(shown, 0);
    EXPECT_EQ(shown, LoadCursor(platform::programInstance(), "r10cur"));
    harness::advanceClock(50);
    BusyCursor();
    EXPECT_EQ(BusyCursorFrame(), first);
    harness::advanceClock(60);
    BusyCursor();
    EXPECT_EQ(BusyCursorFrame(), (first + 1) % 8);
    EXPECT_EQ(GetCursor(), LoadCursor(platform::programInstance(), "r11cur"));
    for (int i = 0; i < 7; ++i) {
        harness::advanceClock(101);
        BusyCursor();
    }
    EXPECT_EQ(BusyCursorFrame(), first);
    ResetBusyCursor();
}

} // namespace

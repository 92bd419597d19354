#include <gtest/gtest.h>

#include "document/document.h"
#include "foundation/units.h"
#include "view/status.h"
#include "view/view_geometry.h"
#include "view/view_layout.h"
#include "view_test_support.h"

namespace {

class ViewGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Doc();
        UseNewPageDocument(Doc());
    }
    void TearDown() override { Doc() = saved; }
    DocumentRecord saved;
};

TEST_F(ViewGeometry, SinglePageSitsWithItsTypeAreaAtTheOrigin) {
    PageLayout l = ComputePageLayout(1, false);
    EXPECT_EQ(l.margin.left, 0);
    EXPECT_EQ(l.margin.top, 0);
    EXPECT_EQ(l.paper.left, -2500);
    EXPECT_EQ(l.paper.right, 18500);
    EXPECT_EQ(l.print.left, -1500);
    // 100 %: three pixels a millimetre, origin and scroll 0.
    EXPECT_EQ(l.paperPx.left, -75);
    EXPECT_EQ(l.paperPx.right, 555);
}

TEST_F(ViewGeometry, FacingPagesMirrorTheLeftPageAndKeepATenMillimetreGap) {
    DocumentRecord& d = Doc();
    d.pageMode = doc::kDoublePages;
    d.viewFlags |= doc::kMirrorMargins;
    d.marginRect = RECT{2000, 2500, 18000, 27200}; // 20 mm inside, 30 mm outside
    PageLayout left = ComputePageLayout(2, false);
    PageLayout right = ComputePageLayout(3, true);
    // Page 2 is mirrored: its type area starts 30 mm from the paper's left edge.
    EXPECT_EQ(left.margin.left - left.paper.left, 3000);
    EXPECT_EQ(left.margin.right - left.margin.left, 16000);
    // Page 3 is not, and starts 10 mm right of page 2's paper.
    EXPECT_EQ(right.margin.left - right.paper.left, 2000);
    EXPECT_EQ(right.paper.left, left.paper.right + 1000);
}

TEST_F(ViewGeometry, LeftHandPages) {
    EXPECT_TRUE(IsLeftHandPage(2, doc::kSinglePages));
    EXPECT_FALSE(IsLeftHandPage(3, doc::kSinglePages));
    EXPECT_TRUE(IsLeftHandPage(-2, doc::kSinglePages));
    EXPECT_FALSE(IsLeftHandPage(-2, doc::kDoublePages));
    EXPECT_TRUE(IsLeftHandPage(-1, doc::kDoublePages));
}

TEST_F(ViewGeometry, ExtentIsThePaperForAnEmptyPageAndEmptyWithoutPages) {
    RECT e = ViewExtent();
    EXPECT_EQ(e.left, -2500);
    EXPECT_EQ(e.bottom, 27200);
    Doc().pageMode = doc::kNoPages;
    EXPECT_TRUE(RectIsEmpty(ViewExtent()));
}

TEST(BandCounts, Table) {
    struct Case {
        LONG edge, typeArea;
        std::int16_t limit, expected;
    } cases[] = {
        {24700 * 5 / 2, 24700, 3, 3}, // 2.5 type areas down: three bands
        {24700 * 5 / 2, 24700, 2, 2}, // capped
        {24700 + 99, 24700, 9, 1},    // less than a millimetre into the next band
        {24700 + 100, 24700, 9, 2},
        {0, 24700, 9, 1}, // negative quotient
        {5000, 0, 9, 1},  // empty type area: no division
        {5000, -3, 9, 1},
        {2000000000, 1, 1000, 1}, // quotient beyond 32766
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandCount(c.edge, c.typeArea, c.limit), c.expected)
            << c.edge << "/" << c.typeArea;
}

TEST(FitZoom, Table) {
    struct Case {
        int w, h;
        BYTE viewFlags;
        LONG extentWidth, pageHeight;
        WORD expected;
    } cases[] = {
        // A4 portrait, window 600 x 500: width gives round(564e4 / 21000) = 269, height
        // round(442e4 / 29700) = 149; the whole page takes the smaller.
        {600, 500, doc::kFitWidth, 21000, 29700, 269},
        {600, 500, doc::kFitPage, 21000, 29700, 149},
        {600, 500, doc::kFitPage | doc::kHRuler | doc::kVRuler, 21000, 29700, 143},
        {300, 500, doc::kFitPage, 21000, 29700, 126},    // a smaller window re-fits
        {40, 60, doc::kFitPage, 21000, 29700, 75},       // clamped low
        {8000, 8000, doc::kFitWidth, 1000, 29700, 1200}, // clamped high
        {600, 500, doc::kFitWidth, 0, 29700, 0},         // empty extent: no fit
        {600, 500, doc::kFitPage, 21000, 0, 269},        // no paper height: width alone
    };
    for (const Case& c : cases) {
        FitRequest r{c.w, c.h, c.viewFlags, 0, c.extentWidth, c.pageHeight};
        EXPECT_EQ(ComputeFitZoom(r), c.expected) << c.w << "x" << c.h << " " << int(c.viewFlags);
    }
}

TEST_F(ViewGeometry, OriginCentresANarrowPageAndLeavesTheRulersRoom) {
    RECT extent = ViewExtent(); // 630 px wide at 100 %
    POINT wide = ComputeOrigin(extent, 1000, 400);
    // 10 px gap, the type area 75 px in, then half of (630 - 980) to the left.
    EXPECT_EQ(wide.x, -10 - 75 - 175);
    EXPECT_EQ(wide.y, -10 - 75); // taller than the view: not centred
    POINT narrow = ComputeOrigin(extent, 500, 400);
    EXPECT_EQ(narrow.x, -85);
    Doc().viewFlags |= doc::kHRuler | doc::kVRuler;
    Doc().docFlags |= doc::kTabRuler;
    POINT rulers = ComputeOrigin(extent, 500, 400);
    EXPECT_EQ(rulers.x, -26 - 75);
    EXPECT_EQ(rulers.y, -42 - 75);
    Doc().pageMode = doc::kNoPages;
    EXPECT_EQ(ComputeOrigin(extent, 2000, 2000).x, -26);
}

TEST(ZoomCommands, PercentsAndMagnifier) {
    EXPECT_EQ(ZoomCommandPercent(1000, 100), 400);
    EXPECT_EQ(ZoomCommandPercent(1005, 100), 100);
    EXPECT_EQ(ZoomCommandPercent(1008, 100), 25);
    EXPECT_EQ(ZoomCommandPercent(1012, 300), 100);
    EXPECT_EQ(ZoomCommandPercent(13000, 300), 600); // clamped by SetZoom
    EXPECT_EQ(ZoomCommandPercent(13001, 25), 12);
    EXPECT_EQ(ZoomCommandPercent(1009, 100), 0);
}

TEST(ZoomCommands, BitmapStepsGoThroughWholePixelScales) {
    // 100 pixels over 3334 units: about 1:1 at 100 %.
    int z = 100;
    int steps[4];
    for (int& s : steps)
        s = z = BitmapZoomStep(100, 3334, z, true);
    EXPECT_EQ(steps[0], 200);
    EXPECT_EQ(steps[1], 400);
    EXPECT_EQ(steps[2], 800);
    EXPECT_EQ(steps[3], 800);
    EXPECT_EQ(BitmapZoomStep(100, 3334, 800, false), 400);
    EXPECT_EQ(BitmapZoomStep(100, 3334, 100, false), 100);
    EXPECT_EQ(BitmapZoomStep(100, 1, 100, true), 0); // too narrow: no steps
    EXPECT_EQ(BitmapZoomStep(100, 0, 100, true), 0);
}

TEST(Progress, PercentWithoutOverflow) {
    EXPECT_EQ(ProgressPercent(0, 0), 0);
    EXPECT_EQ(ProgressPercent(50, 200), 25);
    EXPECT_EQ(ProgressPercent(30000000, 40000000), 75); // done x 100 beyond 32 bits
    EXPECT_EQ(ProgressPercent(2000000000, 2000000000), 100);
}

} // namespace

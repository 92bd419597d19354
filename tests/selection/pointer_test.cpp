/*
 * Drives the program with harness mouse input and checks what the pointer changes: the cursor, the
 * two drawing colours, the inverted crosshair pixels, the chain of guides and the scroll position.
 * The tests start from the fixture's state, which is tool 401, grid off by command 601 and zoom
 * 300, where one pixel is about 33 document units. Results are read back from Doc(), GetCursor and
 * painted pixels, so the program has to run until idle before a pixel is sampled.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "platform/user/cursors.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "selection_fixture.h"
#include "view/mouse.h"

namespace {

constexpr BYTE kSelectedFramed = obj::kSelected | obj::kFrameHandles;

using Pointer = SelectionTest;

// Loads from the program's own instance, while LoadCursor(0, ...) gives a system cursor. Comparing
// handles works because LoadCursor returns the same handle for a cursor that is already loaded.
HCURSOR programCursor(const char* name) {
    return LoadCursor(platform::programInstance(), name);
}

TEST_F(Pointer, CursorFollowsToolAndPlace) {
    const LONG selected = add({2000, 2000, 6000, 5000}, kSelectedFramed);
    const LONG other = add({8000, 2000, 11000, 5000});
    struct Case {
        WORD tool;
        POINT at;
        HCURSOR cursor;
    } cases[] = {
        {401, centreOf(selected), programCursor("black")},
        {401, at(6000, 5000), programCursor("kreuz")}, // a frame handle
        {402, centreOf(selected), programCursor("rot")},
        {412, centreOf(other), programCursor("kreuz")}, // a creation tool
        {403, centreOf(other), programCursor("lupe")},
        {401, centreOf(other), LoadCursor(0, IDC_ARROW)}, // the type answers the default
    };
    for (const Case& c : cases) {
        // A cursor that fails to load is 0, and comparing with it would prove nothing, so the test
        // stops here.
        ASSERT_NE(c.cursor, static_cast<HCURSOR>(0));
        Doc().tool = c.tool;
        // The wait cursor is none of the expected ones, so a call that sets no cursor cannot pass
        // on what the previous case left behind.
        SetCursor(LoadCursor(0, IDC_WAIT));
        UpdateCursor(c.at);
        EXPECT_EQ(GetCursor(), c.cursor) << c.tool << " at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(Pointer, ColourPickerTakesTheColourOfTheRecordForEachButton) {
    const LONG id = add({2000, 2000, 6000, 5000});
    obj::setColor(record(id), RGB(10, 200, 30));
    // Both colours start out different from the record's, so a change made by the wrong button
    // shows up.
    CurrentDrawingAttributes().firstColor = RGB(0, 0, 0);
    CurrentDrawingAttributes().secondColor = RGB(255, 255, 255);
    Doc().tool = 609;
    click(centreOf(id), harness::Button::Right);
    EXPECT_EQ(CurrentDrawingAttributes().secondColor, RGB(10, 200, 30));
    EXPECT_EQ(CurrentDrawingAttributes().firstColor, RGB(0, 0, 0));
    click(centreOf(id));
    EXPECT_EQ(CurrentDrawingAttributes().firstColor, RGB(10, 200, 30));
    // Over the page the cursor is the pipette and the status shows the colour under it.
    UpdateWindow(view);
    UpdateCursor(centreOf(id));
    EXPECT_EQ(GetCursor(), programCursor("pip"));
    // The status gives percentages of 255, cut down to whole numbers: 10 is 3.9 and reads 3, 200
    // is 78.4 and reads 78, 30 is 11.8 and reads 11.
    EXPECT_EQ(std::string(harness::statusTexts().back()), "RGB: (3,78,11)%");
}

TEST_F(Pointer, CrosshairFollowsThePointerAndLeavesNothingBehind) {
    command(507);
    ASSERT_TRUE(Doc().fileFlags & doc::kCrosshair);
    UpdateWindow(view);
    runUntilIdle();
    // Both rows are sampled before the pointer moves in, as the reference for the inversion.
    // Column 300 is away from the pointer's columns 200, 210 and 220, so the samples can meet the
    // horizontal line but not the vertical one.
    const COLORREF paper = harness::clientPixel(view, 300, 150);
    const COLORREF paperLower = harness::clientPixel(view, 300, 250);
    harness::mouseMoveTo(harness::clientToScreen(view, 200, 150));
    runUntilIdle();
    // The horizontal line through the pointer is the inverted paper.
    EXPECT_EQ(harness::clientPixel(view, 300, 150), paper ^ 0xFFFFFF);
    harness::mouseMoveTo(harness::clientToScreen(view, 210, 250));
    runUntilIdle();
    EXPECT_EQ(harness::clientPixel(view, 300, 150), paper);
    EXPECT_EQ(harness::clientPixel(view, 300, 250), paperLower ^ 0xFFFFFF);
    // The same command switches the crosshair off again; the row inverted last must then be back
    // to its paper colour.
    command(507);
    harness::mouseMoveTo(harness::clientToScreen(view, 220, 260));
    runUntilIdle();
    EXPECT_EQ(harness::clientPixel(view, 300, 250), paperLower);
}

// The guides of the document as (x, y), 0x7FFFFFFF for the coordinate a guide does not have.
std::vector<std::pair<LONG, LONG>> guides() {
    std::vector<std::pair<LONG, LONG>> out;
    // An item is 8 bytes: x as a 32-bit number, then y at offset 4.
    for (BYTE* g = ChainFirst(Doc().guides); g; g = ChainNext(g))
        out.emplace_back(bytes::getI32(g), bytes::getI32(g + 4));
    return out;
}

TEST_F(Pointer, PressOnAGuideTakesItAndDragsItAnew) {
    constexpr LONG kNone = 0x7FFFFFFF;
    BYTE item[8];
    bytes::putI32(item, kNone);
    bytes::putI32(item + 4, 6000); // horizontal at 60 mm
    ASSERT_TRUE(ChainAppend(Doc().guides, item, 8));
    bytes::putI32(item, 3000); // vertical at 30 mm
    bytes::putI32(item + 4, kNone);
    ASSERT_TRUE(ChainAppend(Doc().guides, item, 8));
    const POINT onHorizontal = at(9000, 6000);
    // One pixel beside the line still counts as on the guide.
    UpdateCursor(POINT{onHorizontal.x, onHorizontal.y + 1});
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_SIZENS));
    // Dragged 30 px (1000 units at 100 %) down with the grid of 100.
    command(603);
    drag(onHorizontal, POINT{onHorizontal.x + 5, onHorizontal.y + 30});
    // The dragged guide now comes last: the press takes it out of the chain and the release
    // appends a new one. The 5 pixels sideways have no effect on a horizontal guide.
    EXPECT_EQ(guides(), (std::vector<std::pair<LONG, LONG>>{{3000, kNone}, {kNone, 7000}}));
    // The right button only takes it away.
    click(at(3000, 9000), harness::Button::Right);
    EXPECT_EQ(guides(), (std::vector<std::pair<LONG, LONG>>{{kNone, 7000}}));
    // Fixed guides stay.
    command(513);
    click(at(9000, 7000), harness::Button::Right);
    EXPECT_EQ(guides().size(), 1u);
}

TEST_F(Pointer, BandBeyondTheBottomScrollsTheView) {
    setZoom(600);
    RECT client{};
    GetClientRect(view, &client);
    const LONG id = add({2000, 2000, 3000, 3000});
    ASSERT_EQ(Doc().scrollY, 0);
    const POINT from = at(1500, 1500);
    // At zoom 600, 60 pixels are 1000 units, so the band ends at x = 2500, inside the record. Its
    // lower end lies 40 pixels below the client area, which is what makes the view scroll.
    drag(from, POINT{from.x + 60, client.bottom + 40}, 3);
    EXPECT_GT(Doc().scrollY, 0);
    EXPECT_EQ(selectedIds(), std::vector<LONG>{id});
}

} // namespace

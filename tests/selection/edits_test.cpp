#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "selection_fixture.h"
#include "view/handles.h"
#include "shell/startup.h"
#include "view/selection.h"

namespace {

constexpr BYTE kSelectedFramed = obj::kSelected | obj::kFrameHandles;

void expectRect(const RECT& r, const RECT& e, const std::string& what) {
    EXPECT_EQ(r.left, e.left) << what;
    EXPECT_EQ(r.top, e.top) << what;
    EXPECT_EQ(r.right, e.right) << what;
    EXPECT_EQ(r.bottom, e.bottom) << what;
}

// Looks through the whole list of recorded texts for an exact match, so a text counts even when
// later ones have followed it.
bool statusShown(const std::string& text) {
    for (const std::string& s : harness::statusTexts())
        if (s == text) return true;
    return false;
}

using Editing = SelectionTest;

// At grid 100 the press at 6020, 4020 snaps to 6000, 4000 and the release at 1980, 2030 to 2000,
// 2000. The corners are then swapped so that left and top are the smaller values.
TEST_F(Editing, DrawingCreatesSnappedNormalisedRecordsInTheButtonsColour) {
    CurrentDrawingAttributes().firstColor = RGB(200, 0, 0);
    CurrentDrawingAttributes().secondColor = RGB(0, 150, 0);
    struct Case {
        WORD zoom;
        harness::Button button;
        COLORREF colour;
    } cases[] = {{300, harness::Button::Left, RGB(200, 0, 0)},
                 {600, harness::Button::Right, RGB(0, 150, 0)},
                 {150, harness::Button::Left, RGB(200, 0, 0)}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.zoom);
        setZoom(c.zoom);
        FreeBlock(Doc().currentPage.objects);
        command(603); // a grid of 100 units
        command(3005, kBoxType);
        // Dragged from the lower right to the upper left, a little off the grid.
        drag(at(6020, 4020), at(1980, 2030), 5, c.button);
        ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1) << what;
        BYTE* r = ChainFirst(Doc().currentPage.objects);
        EXPECT_EQ(obj::type(r), kBoxType) << what;
        expectRect(obj::bounds(r), RECT{2000, 2000, 6000, 4000}, what);
        EXPECT_EQ(obj::color(r), c.colour) << what;
        EXPECT_EQ(obj::flagsA(r) & kSelectedFramed, kSelectedFramed) << what;
        // The counter equals the id just given out, so despite its name it holds the last id used
        // and not the next free one.
        EXPECT_EQ(obj::id(r), Doc().nextObjectId) << what;
        EXPECT_EQ(Doc().tool, 401) << what; // the select tool is back
        EXPECT_EQ(Doc().selectedCount, 1) << what;
    }
}

// Unit 900 shows millimetres of 100 units, so 3000 by 2000 units read 30.00 x 20.00. The second
// drag is 3000 units high but has no width, which is enough to create nothing.
TEST_F(Editing, DrawingShowsTheSizeAndAZeroSizeCreatesNothing) {
    SetUnit(900);
    command(3005, kBoxType);
    drag(at(2000, 2000), at(5000, 4000));
    EXPECT_TRUE(statusShown("30.00 x 20.00  mm"));
    const LONG count = ChainCount(Doc().currentPage.objects);
    command(3005, kBoxType);
    drag(at(7000, 2000), at(7000, 5000));
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), count);
}

TEST_F(Editing, MovingSnapsTheTopLeftCornerToTheGrid) {
    // At zoom 300, 4 pixels are 133 units and snap to 100, while 5 are 167 and snap to 200. At
    // 1200, 18 pixels are exactly 150 units, and the half step goes up.
    struct Case {
        WORD zoom;
        int pixels;
        LONG left; // 2000 plus the pixels in units, snapped to 100
    } cases[] = {{300, 1, 2000}, {300, 4, 2100},   {300, 5, 2200},  {600, 8, 2100},
                 {600, 9, 2200}, {1200, 17, 2100}, {1200, 18, 2200}};
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.zoom) + "/" + std::to_string(c.pixels);
        setZoom(c.zoom);
        FreeBlock(Doc().currentPage.objects);
        command(603); // grid 100
        const LONG id = add({2000, 2000, 4000, 3000}, kSelectedFramed);
        const POINT from = centreOf(id);
        drag(from, POINT{from.x + c.pixels, from.y}, 3);
        expectRect(bounds(id), RECT{c.left, 2000, c.left + 2000, 3000}, what);
        // A move that snaps back to where it started changes nothing.
        EXPECT_EQ((Doc().docFlags & doc::kChanged) != 0, c.left != 2000) << what;
        // Clears this one bit, so that the flag seen in the next case comes from that case's own
        // move.
        Doc().docFlags &= static_cast<BYTE>(~doc::kChanged);
    }
}

// The 30 pixels across become 1000 units, or 10.00 mm; the 8 pixels down, about 267 units, are
// dropped.
TEST_F(Editing, MovingWithCtrlStaysOnTheHorizontal) {
    SetUnit(900);
    const LONG id = add({2000, 2000, 4000, 3000}, kSelectedFramed);
    const POINT from = centreOf(id);
    holdKey(VK_CONTROL);
    drag(from, POINT{from.x + 30, from.y + 8}, 4);
    releaseKey(VK_CONTROL);
    expectRect(bounds(id), RECT{3000, 2000, 5000, 3000}, "ctrl");
    EXPECT_TRUE(statusShown("Delta: 10.00 0.00  mm"));
}

TEST_F(Editing, EdgeStopsOnTheTypeAreaUntilThePointerGoesFurther) {
    // The type area is 16000 units wide; the record's right edge lies 1 mm inside it.
    const LONG width = Doc().marginRect.right - Doc().marginRect.left;
    ASSERT_GT(width, 5000);
    // width - 100 - 3900 is the left edge at the start, and the last summand is the movement. A
    // pull of 20 pixels, 667 units, would carry the right edge 567 past the line, but it is held
    // after 100.
    struct Case {
        int pixels;
        LONG left;
    } cases[] = {
        {20, width - 100 - 3900 + 100},  // held: the right edge stays on the line
        {40, width - 100 - 3900 + 100},  // still within 46 px
        {70, width - 100 - 3900 + 2333}, // free again: 70 px are 2333 units
    };
    for (const Case& c : cases) {
        FreeBlock(Doc().currentPage.objects);
        const LONG id = add({width - 4000, 2000, width - 100, 4000}, kSelectedFramed);
        const POINT from = centreOf(id);
        drag(from, POINT{from.x + c.pixels, from.y}, c.pixels / 2);
        EXPECT_EQ(bounds(id).left, c.left) << c.pixels;
        EXPECT_EQ(bounds(id).right - bounds(id).left, 3900) << c.pixels;
    }
}

TEST_F(Editing, EdgeStopsOnAGuideLineWithinItsShorterReach) {
    // A vertical guide at x = 10000; its reach is 24 px, 800 units at 100 %.
    BYTE guide[8];
    bytes::putI32(guide, 10000);
    // A guide is two LONGs, x and then y; a vertical one has the largest LONG in place of y.
    bytes::putI32(guide + 4, 0x7FFFFFFF);
    ASSERT_TRUE(ChainAppend(Doc().guides, guide, 8));
    // The right edge starts at 9900. After 22 pixels it would be at 10633, within 800 units of the
    // line, and is held; after 30 it would be at 10900, out of reach, and moves freely.
    struct Case {
        int pixels;
        LONG right;
    } cases[] = {{10, 10000}, {22, 10000}, {30, 9900 + 1000}};
    for (const Case& c : cases) {
        FreeBlock(Doc().currentPage.objects);
        const LONG id = add({6000, 2000, 9900, 4000}, kSelectedFramed);
        const POINT from = centreOf(id);
        drag(from, POINT{from.x + c.pixels, from.y}, c.pixels / 2);
        EXPECT_EQ(bounds(id).right, c.right) << c.pixels;
    }
}

TEST_F(Editing, DrawingALineHandsItsTwoPointsToTheLine) {
    command(603);
    command(3005, obj::kLine);
    drag(at(2020, 5990), at(7010, 3040));
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    BYTE* line = ChainFirst(Doc().currentPage.objects);
    EXPECT_EQ(obj::type(line), obj::kLine);
    // A line keeps its end points in a chain of its own, as pairs of LONGs. They are not sorted as
    // a box's corners are: y runs from 6000 to 3000, which preserves the line's direction.
    HGLOBAL points = obj::dataHandle(line);
    ASSERT_EQ(ChainCount(points), 2);
    const BYTE* p1 = ChainFirst(points);
    const BYTE* p2 = ChainNext(p1);
    // In drawing order, snapped to the grid.
    EXPECT_EQ(bytes::getI32(p1), 2000);
    EXPECT_EQ(bytes::getI32(p1 + 4), 6000);
    EXPECT_EQ(bytes::getI32(p2), 7000);
    EXPECT_EQ(bytes::getI32(p2 + 4), 3000);
    // A release on the press point draws nothing.
    command(3005, obj::kLine);
    drag(at(9000, 3000), at(9000, 3000), 1);
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 1);
}

TEST_F(Editing, LabelPopupCommandReachesItsRecord) {
    const LONG id = add({2000, 4000, 9000, 8000}, kSelectedFramed, kKnobType);
    obj::setFlagsB(record(id), obj::kLabelled);
    RECT box;
    ASSERT_TRUE(LabelBox(record(id), &box));
    EXPECT_GT(box.right - box.left, 4); // as wide as the text "Knopf"
    const POINT p{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    // Stands in for the user's choice in the popup and returns the command at once. It is removed
    // after the click so that no later popup is answered by it.
    platform::setPopupChooser([](HMENU, HWND) -> UINT { return kKnobCommand; });
    click(p);
    platform::setPopupChooser(nullptr);
    EXPECT_EQ(KnobCommands(), std::vector<UINT>{kKnobCommand});
    // The popup is closed: the next command is an ordinary one again.
    command(416);
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_EQ(KnobCommands().size(), 1u);
}

TEST_F(Editing, FrameHandlesResizeTheirEdges) {
    // In the last case the corner is dragged by -3000 and -2000 units, exactly onto the opposite
    // one, and the record keeps 10 units each way. In the others 30 pixels move an edge by 1000
    // units.
    struct Case {
        LONG hx, hy; // the handle, document units
        int dx, dy;  // pixels dragged at 100 %
        RECT expected;
    } cases[] = {
        {5000, 4000, 30, 15, {2000, 2000, 6000, 4500}},   // bottom right
        {2000, 2000, 30, 30, {3000, 3000, 5000, 4000}},   // top left
        {5000, 3000, 30, 40, {2000, 2000, 6000, 4000}},   // right edge: only x
        {3500, 2000, -20, -30, {2000, 1000, 5000, 4000}}, // top edge: only y
        {5000, 4000, -90, -60, {2000, 2000, 2010, 2010}}, // onto the anchor: minimum size
    };
    for (const Case& c : cases) {
        FreeBlock(Doc().currentPage.objects);
        const LONG id = add({2000, 2000, 5000, 4000}, kSelectedFramed);
        const POINT from = at(c.hx, c.hy);
        drag(from, POINT{from.x + c.dx, from.y + c.dy});
        expectRect(bounds(id), c.expected, std::to_string(c.hx) + "," + std::to_string(c.hy));
    }
}

// The 60 pixels add 2000 units to the width, making 5000, and the height follows as two thirds of
// it, 3333. The 10 pixels pulled downwards do not count.
TEST_F(Editing, ShiftKeepsTheProportionsWhileResizing) {
    const LONG id = add({2000, 2000, 5000, 4000}, kSelectedFramed);
    const POINT from = at(5000, 4000);
    holdKey(VK_SHIFT);
    drag(from, POINT{from.x + 60, from.y + 10});
    releaseKey(VK_SHIFT);
    // 3 : 2 as before: 150 px wide, 100 px high at 100 %.
    expectRect(bounds(id), RECT{2000, 2000, 7000, 5333}, "shift");
}

// Members scale about the group's fixed edge: with the width doubled from x = 2000, a member edge
// at 4000 lands at 2000 + 2 * 2000 = 6000. The vertical bounds stay, because a side handle is
// dragged.
TEST_F(Editing, ResizingAGroupScalesItsMembersAndKeepsItsMinimumWidth) {
    const LONG group = add({2000, 2000, 6000, 4000}, kSelectedFramed, obj::kGroup);
    const LONG a = add({2000, 2000, 4000, 4000}, obj::kGroupMember);
    const LONG b = add({4000, 3000, 6000, 4000}, obj::kGroupMember);
    obj::setGroupId(record(a), group);
    obj::setGroupId(record(b), group);
    // The right edge out by 4000 units: the group doubles its width.
    POINT from = at(6000, 3000);
    drag(from, POINT{from.x + 120, from.y});
    expectRect(bounds(group), RECT{2000, 2000, 10000, 4000}, "group");
    expectRect(bounds(a), RECT{2000, 2000, 6000, 4000}, "a");
    expectRect(bounds(b), RECT{6000, 3000, 10000, 4000}, "b");
    // The left edge dragged onto the right one leaves 500 units.
    from = at(2000, 3000);
    const POINT to = at(10000, 3000);
    drag(from, POINT{to.x, from.y});
    EXPECT_EQ(bounds(group).right, 10000);
    EXPECT_EQ(bounds(group).left, 9500);
}

TEST_F(Editing, RotateToolTurnsInWholeDegreesOrEighthsWithShift) {
    // Angles are stored in tenths of a degree from 0 up to a full turn: 90.5 loses its fraction
    // and becomes 900, and -90 becomes 2700, while the status text keeps the sign. With Shift,
    // 52.4 goes to the nearest multiple of 45.
    struct Case {
        double turnDegrees; // counter-clockwise on screen
        bool shift;
        int stored;
        const char* status;
    } cases[] = {
        {90.5, false, 900, "Winkel: 90°"},
        {-90.5, false, 2700, "Winkel: -90°"},
        {52.4, false, 520, "Winkel: 52°"},
        {52.4, true, 450, "Winkel: 45°"},
    };
    for (const Case& c : cases) {
        FreeBlock(Doc().currentPage.objects);
        Doc().tool = 401;
        // Large, so that a pixel is a small angle.
        const LONG id = add({2000, 2000, 12000, 8000}, kSelectedFramed);
        command(3005, 402);
        const auto corners = RecordCorners(record(id));
        const RECT v = RecordViewRect(record(id));
        const POINT centre{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
        // The target is the corner itself turned about the centre of the view rectangle, so the
        // pointer travels the wanted angle. RotatePoint takes tenths of a degree, hence the factor
        // 10.
        const POINT target = RotatePoint(corners[1], centre, static_cast<int>(c.turnDegrees * 10));
        if (c.shift) holdKey(VK_SHIFT);
        drag(corners[1], target, 6);
        if (c.shift) releaseKey(VK_SHIFT);
        EXPECT_EQ(obj::rotation(record(id)), c.stored) << c.turnDegrees;
        EXPECT_TRUE(statusShown(c.status)) << c.status;
    }
}

} // namespace

// Each drawn record is its own undo step: draw, duplicate, draw again, and one undo takes back
// only the last drawing; a second undo brings it back.
TEST_F(Editing, EachDrawingIsItsOwnUndoStep) {
    command(3005, kBoxType);
    drag(at(2000, 2000), at(4000, 3000));
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    command(212); // duplicate
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 2);
    command(3005, kBoxType);
    drag(at(6000, 6000), at(9000, 8000));
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 3);
    command(200);
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 2) << "only the last drawing is taken back";
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        EXPECT_EQ(obj::bounds(r).right - obj::bounds(r).left, 2000) << "the first box and its copy";
    command(200);
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 3);
}

// A handle drag is undone on its own, not together with the drawing before it.
TEST_F(Editing, HandleDragIsItsOwnUndoStep) {
    command(3005, kBoxType);
    drag(at(2000, 2000), at(4000, 3000));
    const LONG knob = add({5000, 4000, 9000, 8000}, kSelectedFramed, kKnobType);
    const POINT centre = centreOf(knob);
    drag(centre, POINT{centre.x + 20, centre.y});
    ASSERT_EQ(KnobDrags(), std::vector<int>{1});
    ASSERT_EQ(obj::color(record(knob)), kKnobDraggedColour);
    command(200);
    ASSERT_NE(record(knob), nullptr);
    EXPECT_NE(obj::color(record(knob)), kKnobDraggedColour) << "the drag is taken back";
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 2) << "the drawn box stays";
    command(200);
    EXPECT_EQ(obj::color(record(knob)), kKnobDraggedColour);
}

// With nothing selected the cursor keys scroll the view: the arrows by a line, the page keys by
// a page, Home back to the top.
TEST_F(Editing, CursorKeysScrollTheViewWhenNothingIsSelected) {
    setZoom(1200); // the page is far larger than the view
    ASSERT_TRUE(selectedIds().empty());
    // Through the program's own loop, which translates the keys by its accelerators.
    auto press = [this](WORD vk) {
        harness::typeKey(vk);
        harness::setIdleHandler([] {
            PostQuitMessage(0);
            return true;
        });
        RunMessageLoop();
        harness::setIdleHandler(nullptr);
        SelectDocument(view);
    };
    ASSERT_EQ(Doc().scrollY, 0);
    press(VK_DOWN);
    const LONG line = Doc().scrollY;
    EXPECT_GT(line, 0);
    press(VK_NEXT);
    const LONG page = Doc().scrollY - line;
    EXPECT_GT(page, line) << "a page is more than a line";
    press(VK_UP);
    EXPECT_EQ(Doc().scrollY, page) << "a line down, a page down, a line up";
    press(VK_HOME);
    EXPECT_EQ(Doc().scrollY, 0);
    press(VK_RIGHT);
    EXPECT_GT(Doc().scrollX, 0);
    // A selected record is moved instead, and the view stays.
    const LONG id = add({2000, 2000, 4000, 4000}, obj::kSelected | obj::kFrameHandles);
    const LONG x = Doc().scrollX;
    press(VK_RIGHT);
    EXPECT_EQ(Doc().scrollX, x);
    EXPECT_GT(bounds(id).left, 2000);
}

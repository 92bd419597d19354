#include <gtest/gtest.h>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "platform/user/update.h"
#include "selection_fixture.h"
#include "view/handles.h"
#include "view/selection.h"

namespace {

constexpr BYTE kSelectedFramed = obj::kSelected | obj::kFrameHandles;

using HitTesting = SelectionTest;

TEST_F(HitTesting, SelectedLowerRecordKeepsThePointUntilItIsDeselected) {
    const LONG lower = add({2000, 2000, 6000, 5000}, kSelectedFramed);
    const LONG upper = add({4000, 3000, 8000, 7000});
    const POINT overlap = at(5000, 4000);
    ViewHit h = HitTestView(overlap);
    EXPECT_EQ(h.record, record(lower));
    EXPECT_EQ(h.code, hit::kBody);
    // A click keeps the lower one selected ...
    click(overlap);
    EXPECT_EQ(selectedIds(), std::vector<LONG>{lower});
    // ... until it is deselected: then the upper one is on top.
    command(416);
    h = HitTestView(overlap);
    EXPECT_EQ(h.record, record(upper));
    click(overlap);
    EXPECT_EQ(selectedIds(), std::vector<LONG>{upper});
}

TEST_F(HitTesting, HandleOfLowerSelectedRecordBeatsBodyOfUpperOne) {
    const LONG lower = add({2000, 2000, 6000, 5000}, kSelectedFramed);
    add({5000, 4000, 9000, 8000});
    const ViewHit h = HitTestView(at(6000, 5000));
    EXPECT_EQ(h.record, record(lower));
    EXPECT_EQ(h.code, hit::kBottomRight);
}

TEST_F(HitTesting, FrameHandlesHaveTheirCodes) {
    const LONG id = add({2000, 2000, 6000, 5000}, kSelectedFramed);
    struct Case {
        LONG x, y;
        int code;
    } cases[] = {
        {2000, 2000, hit::kTopLeft},     {4000, 2000, hit::kTop},
        {6000, 2000, hit::kTopRight},    {6000, 3500, hit::kRight},
        {6000, 5000, hit::kBottomRight}, {4000, 5000, hit::kBottom},
        {2000, 5000, hit::kBottomLeft},  {2000, 3500, hit::kLeft},
        {4000, 3500, hit::kBody},
    };
    for (const Case& c : cases) {
        const ViewHit h = HitTestView(at(c.x, c.y));
        EXPECT_EQ(h.code, c.code) << c.x << "," << c.y;
        EXPECT_EQ(h.record, record(id));
    }
    // Three pixels away still takes the handle; four do not.
    const POINT corner = at(6000, 5000);
    EXPECT_EQ(HitTestView(POINT{corner.x + 3, corner.y - 3}).code, hit::kBottomRight);
    EXPECT_EQ(HitTestView(POINT{corner.x + 4, corner.y}).code, hit::kNothing);
}

TEST_F(HitTesting, RotatedRecordIsHitInsideItsTurnedOutline) {
    for (WORD zoom : {300, 600}) {
        setZoom(zoom);
        FreeBlock(Doc().currentPage.objects);
        const LONG id = add({2000, 2000, 6000, 4000});
        obj::setRotation(record(id), 900); // now upright: 20 mm wide, 40 mm high
        // Inside the unturned rectangle near its left end, but outside the turned one.
        EXPECT_EQ(HitTestView(at(2300, 3000)).code, hit::kNothing) << zoom;
        // Above the unturned rectangle, inside the turned one.
        EXPECT_EQ(HitTestView(at(4000, 1500)).code, hit::kBody) << zoom;
    }
}

TEST_F(HitTesting, RotateToolFindsTheTurnedCorners) {
    const LONG id = add({2000, 2000, 6000, 4000}, kSelectedFramed);
    obj::setRotation(record(id), 300);
    Doc().tool = 402;
    const auto corners = RecordCorners(record(id));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(HitTestView(corners[static_cast<size_t>(k)]).code, hit::kRotateCorner - k) << k;
}

TEST_F(HitTesting, LockedRecordsAreOnlyHitWhenEditable) {
    add({2000, 2000, 6000, 5000}, obj::kLocked);
    EXPECT_EQ(HitTestView(at(3000, 3000)).record, nullptr);
    const LONG box = add({7000, 2000, 9000, 5000}, obj::kLocked, obj::kTextBox);
    EXPECT_EQ(HitTestView(at(8000, 3000)).record, record(box));
    // Neither is selected by a band over both.
    drag(at(1000, 1000), at(10000, 6000));
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(HitTesting, TextToolReachesFieldsOfTheMasterPage) {
    // Master page -1 holds a page-number record; the current page 1 shows it.
    BYTE field[obj::kSize] = {};
    obj::setId(field, 99);
    obj::setType(field, kKnobType);
    obj::setBounds(field, RECT{2000, 2000, 5000, 3000});
    PageRecord master;
    master.number = -1;
    ASSERT_TRUE(ChainAppend(master.objects, field, obj::kSize));
    BYTE packed[page::kSize];
    packPage(master, packed);
    ASSERT_TRUE(ChainAppend(Doc().pageCache, packed, page::kSize));
    BYTE link[4];
    bytes::putI32(link, -1);
    ASSERT_TRUE(ChainAppend(Doc().currentPage.masterLinks, link, 4));
    Doc().currentPage.number = 1;
    const POINT p = at(3000, 2500);
    EXPECT_EQ(HitTestView(p).code, hit::kNothing); // the select tool does not see it
    Doc().tool = 400;
    const ViewHit h = HitTestView(p);
    EXPECT_EQ(h.code, hit::kMasterObject);
    ASSERT_TRUE(h.record);
    EXPECT_EQ(obj::id(h.record), 99);
    EXPECT_EQ(HitTestView(at(6000, 2500)).code, hit::kNothing);
}

TEST_F(HitTesting, TypeHandleIsNumberedAndDraggedByItsType) {
    const LONG knob = add({2000, 2000, 6000, 5000}, kSelectedFramed, kKnobType);
    const POINT centre = centreOf(knob);
    EXPECT_EQ(HitTestView(centre).code, 1);
    drag(centre, POINT{centre.x + 20, centre.y});
    EXPECT_EQ(KnobDrags(), std::vector<int>{1});
}

TEST_F(HitTesting, DoubleClickOnTheSelectionReachesTheRecordOnce) {
    const LONG knob = add({2000, 2000, 6000, 5000}, kSelectedFramed, kKnobType);
    const LONG other = add({7000, 2000, 9000, 5000}, obj::kSelected);
    const POINT p = at(2500, 2500); // the body, away from every handle
    const POINT s = harness::clientToScreen(view, p.x, p.y);
    harness::advanceClock(1000);
    play({[=] { harness::mouseDown(harness::Button::Left, s); },
          [=] { harness::mouseUp(harness::Button::Left, s); },
          [=] { harness::mouseDown(harness::Button::Left, s); },
          [=] { harness::mouseUp(harness::Button::Left, s); }});
    EXPECT_EQ(KnobDoubleClicks(), std::vector<int>{1});
    // The selection stays as it was: the double click is the record's.
    EXPECT_EQ(selectedIds(), (std::vector<LONG>{knob, other}));
    // A single click instead, once the wait has run out, selects the record alone.
    click(p);
    EXPECT_EQ(selectedIds(), std::vector<LONG>{knob});
    EXPECT_EQ(KnobDoubleClicks().size(), 1u);
}

TEST_F(HitTesting, SelectedRecordShowsHandlesInThePaintedView) {
    const LONG a = add({2000, 2000, 6000, 5000}, kSelectedFramed);
    const LONG b = add({8000, 2000, 11000, 5000});
    UpdateWindow(view);
    runUntilIdle();
    const POINT ca = at(2000, 2000);
    const POINT cb = at(8000, 2000);
    // Just outside the top-left corner: a black handle on the selected record only.
    EXPECT_EQ(harness::clientPixel(view, ca.x - 2, ca.y - 2), RGB(0, 0, 0));
    EXPECT_NE(harness::clientPixel(view, cb.x - 2, cb.y - 2), RGB(0, 0, 0));
    // Deselecting repaints the place of the handle.
    command(416);
    EXPECT_NE(harness::clientPixel(view, ca.x - 2, ca.y - 2), RGB(0, 0, 0));
    (void)a;
    (void)b;
}

} // namespace

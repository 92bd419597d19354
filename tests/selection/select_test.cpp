/*
 * Checks which records end up selected after bands, clicks, Tab, select all and group marking, and
 * that the arrow commands move the selected record alone. Most steps go through the fixture's
 * gestures and commands; SelectAt and MarkSelection are also called directly, without a mouse.
 * selectedIds() walks the chain, so expected lists stand in the order of the add() calls, not in
 * the order of selecting. Loops over several zooms free the object chain and add their records
 * anew for each round.
 */
#include <gtest/gtest.h>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "selection_fixture.h"
#include "view/selection.h"

namespace {

using Selecting = SelectionTest;

TEST_F(Selecting, SmallBandIsAClickLargerOneABand) {
    const LONG lower = add({2000, 2000, 5000, 5000});
    const LONG upper = add({4000, 2000, 7000, 5000});
    const LONG apart = add({9000, 2000, 11000, 5000});
    // x = 4500 lies in the strip from 4000 to 5000 that both records cover, so a click and a band
    // give different results here.
    const POINT p = at(4500, 3000); // on both records
    struct Case {
        int w, h;
        std::vector<LONG> selected;
    } cases[] = {
        {3, 3, {upper}},        // a click: the topmost record under the point
        {4, 1, {lower, upper}}, // a band: every record it meets
        {1, 4, {lower, upper}},
    };
    for (const Case& c : cases) {
        // Deselects first, so that no case rests on the selection of the one before.
        command(416);
        // The band is given in view pixels. With 3 on both sides it still counts as a click; 4 on
        // one side is enough for a band, however thin the other side is.
        SelectAt(false, RECT{p.x, p.y, p.x + c.w, p.y + c.h});
        EXPECT_EQ(selectedIds(), c.selected) << c.w << "x" << c.h;
    }
    // A band across to the third record meets all three.
    const POINT far = at(9500, 3100);
    SelectAt(false, RECT{p.x, p.y, far.x, far.y});
    EXPECT_EQ(selectedIds(), (std::vector<LONG>{lower, upper, apart}));
    // A band that meets nothing deselects.
    const POINT e = at(12000, 8000);
    SelectAt(false, RECT{e.x, e.y, e.x + 20, e.y + 20});
    EXPECT_TRUE(selectedIds().empty());
}

TEST_F(Selecting, RubberBandWithTheMouseAtSeveralZooms) {
    for (WORD zoom : {150, 300, 600}) {
        setZoom(zoom);
        FreeBlock(Doc().currentPage.objects);
        const LONG a = add({2000, 2000, 3000, 3000});
        const LONG b = add({4000, 2000, 5000, 3000});
        const LONG c = add({7000, 2000, 8000, 3000});
        // The band ends at x = 5500, past b but short of c, which begins at 7000.
        drag(at(1500, 1500), at(5500, 3500));
        EXPECT_EQ(selectedIds(), (std::vector<LONG>{a, b})) << zoom;
        // With Shift the band toggles: b goes, c comes.
        holdKey(VK_SHIFT);
        // The press is at y = 1500, above the records, so it starts a band and does not grab b.
        // From 4500 to 7500 the band covers just the right half of b and the left half of c;
        // touching a record is enough.
        drag(at(4500, 1500), at(7500, 2500));
        releaseKey(VK_SHIFT);
        EXPECT_EQ(selectedIds(), (std::vector<LONG>{a, c})) << zoom;
        // A click far from the records deselects everything.
        RECT client{};
        GetClientRect(view, &client);
        // Taken from the client area because the records' pixel positions change with the zoom.
        click(POINT{client.right - 30, client.bottom - 30});
        EXPECT_TRUE(selectedIds().empty()) << zoom;
    }
}

TEST_F(Selecting, RightClickTogglesARecord) {
    const LONG a = add({2000, 2000, 5000, 5000});
    const LONG b = add({6000, 2000, 9000, 5000});
    click(centreOf(a));
    // The right button changes the record under it and leaves the rest: b joins a here, and the
    // next right click takes a away while b stays.
    click(centreOf(b), harness::Button::Right);
    EXPECT_EQ(selectedIds(), (std::vector<LONG>{a, b}));
    click(centreOf(a), harness::Button::Right);
    EXPECT_EQ(selectedIds(), std::vector<LONG>{b});
}

TEST_F(Selecting, MarkingFollowsGroupsAndSurvivesCycles) {
    const LONG group = add({2000, 2000, 9000, 5000}, obj::kSelected, obj::kGroup);
    // Neither members nor the inner group are selected themselves; their marks can come only from
    // the selected outer group. innerMember is two levels down, by way of inner.
    const LONG member = add({2000, 2000, 5000, 5000}, obj::kGroupMember);
    const LONG inner = add({6000, 2000, 9000, 5000}, obj::kGroupMember, obj::kGroup);
    const LONG innerMember = add({6000, 2000, 7000, 3000}, obj::kGroupMember);
    const LONG outsider = add({10000, 2000, 11000, 3000});
    obj::setGroupId(record(member), group);
    obj::setGroupId(record(inner), group);
    obj::setGroupId(record(innerMember), inner);
    // A damaged file: the inner group also claims the outer one.
    obj::setGroupId(record(group), inner);
    // The group ids now form a ring, group to inner and back to group, so the pass has to end
    // although following the ids does not.
    MarkSelection(Doc().currentPage.objects);
    auto markedOf = [&](LONG id) { return (obj::flagsA(record(id)) & obj::kMarked) != 0; };
    EXPECT_TRUE(markedOf(group));
    EXPECT_TRUE(markedOf(member));
    EXPECT_TRUE(markedOf(inner));
    EXPECT_TRUE(markedOf(innerMember));
    EXPECT_FALSE(markedOf(outsider));
    // Marks of an earlier pass go.
    obj::setFlagsA(record(group), obj::flagsA(record(group)) & ~obj::kSelected);
    MarkSelection(Doc().currentPage.objects);
    EXPECT_FALSE(markedOf(member));
}

TEST_F(Selecting, SelectAllSkipsLockedRecordsAndDeselectClearsAll) {
    const LONG a = add({2000, 2000, 3000, 3000});
    add({4000, 2000, 5000, 3000}, obj::kLocked);
    const LONG member = add({6000, 2000, 7000, 3000}, obj::kGroupMember);
    command(207);
    // The locked record is left out, but a group member is taken, unlike with Tab.
    EXPECT_EQ(selectedIds(), (std::vector<LONG>{a, member}));
    // The count is kept apart from the flags in the records, so both are checked.
    EXPECT_EQ(Doc().selectedCount, 2);
    EXPECT_EQ(Doc().tool, 401);
    command(416);
    EXPECT_TRUE(selectedIds().empty());
    EXPECT_EQ(Doc().selectedCount, 0);
}

TEST_F(Selecting, TabCyclesThroughSelectableRecords) {
    const LONG a = add({2000, 2000, 3000, 3000});
    add({4000, 2000, 5000, 3000}, obj::kLocked);
    const LONG c = add({6000, 2000, 7000, 3000});
    add({8000, 2000, 9000, 3000}, obj::kGroupMember);
    // Starts from another tool, so that 401 after the first Tab shows the switch.
    Doc().tool = 400;
    // The locked record and the group member are passed over, and after c the cycle starts again
    // at a.
    const std::vector<LONG> expected{a, c, a};
    for (LONG id : expected) {
        harness::typeKey(VK_TAB);
        runUntilIdle();
        SelectDocument(view);
        EXPECT_EQ(selectedIds(), std::vector<LONG>{id});
        EXPECT_EQ(Doc().tool, 401);
    }
}

TEST_F(Selecting, ArrowCommandsMoveByOneViewPixel) {
    struct Case {
        WORD zoom;
        LONG step; // one pixel in document units, 10000 / zoom rounded
    } cases[] = {{300, 33}, {600, 17}, {1200, 8}};
    for (const Case& c : cases) {
        setZoom(c.zoom);
        FreeBlock(Doc().currentPage.objects);
        const LONG id = add({2000, 2000, 3000, 3000}, obj::kSelected);
        const LONG other = add({5000, 2000, 6000, 3000});
        command(12001);
        command(12001);
        command(12002);
        // The commands are 12000 left, 12001 right, 12002 up and 12003 down. At zoom 300 the step
        // is 33, so two moves right and one up give left 2066 and top 1967. Each move adds the
        // rounded step, so the expected value is twice 33, not 10000 * 2 / 300 rounded.
        EXPECT_EQ(bounds(id).left, 2000 + 2 * c.step) << c.zoom;
        EXPECT_EQ(bounds(id).right, 3000 + 2 * c.step) << c.zoom;
        EXPECT_EQ(bounds(id).top, 2000 - c.step) << c.zoom;
        command(12000);
        command(12003);
        // One move back left and one down: at zoom 300 left is 2033 and top is 2000 again, so
        // opposite moves cancel without a rounding rest.
        EXPECT_EQ(bounds(id).left, 2000 + c.step) << c.zoom;
        EXPECT_EQ(bounds(id).top, 2000) << c.zoom;
        EXPECT_EQ(bounds(other).left, 5000) << c.zoom;
    }
    // Not under the text tool.
    FreeBlock(Doc().currentPage.objects);
    const LONG id = add({2000, 2000, 3000, 3000}, obj::kSelected);
    Doc().tool = 400;
    command(12001);
    EXPECT_EQ(bounds(id).left, 2000);
}

} // namespace

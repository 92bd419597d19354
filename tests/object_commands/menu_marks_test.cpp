// The menu state of the object commands: enabled with a selection, the run-around marks of a
// single record (several count as neutral), undo and paste following what there is.
#include <gtest/gtest.h>

#include <vector>

#include "shell/menu_state.h"
#include "view/object_commands.h"

namespace {

// Runs through the whole list instead of stopping at the first match, and returns null when no
// mark carries the id, so callers assert before they dereference. The pointer points into the
// caller's vector and holds only as long as that vector does.
const MenuMark* find(const std::vector<MenuMark>& marks, UINT id) {
    const MenuMark* found = nullptr;
    for (const MenuMark& m : marks)
        if (m.id == id) found = &m; // the last rule for an id wins
    return found;
}

// One selection state and the three check marks it should give. At most one of the three is set in
// a case, as the marks exclude each other.
struct RunAroundCase {
    WORD selected;
    BYTE flagsA;
    BYTE flagsB;
    bool neutral, around, inside; // checks of 253, 252, 255
};

TEST(ObjectMenuMarks, RunAroundChecksFollowTheSingleSelectedRecord) {
    // The flag bytes count only with exactly one record selected: 0x08 with 0x01 checks 252 for
    // one record, while the same bytes with two selected fall back to neutral.
    const RunAroundCase cases[] = {
        {1, 0x00, 0x00, true, false, false}, {1, 0x08, 0x01, false, true, false},
        {1, 0x00, 0x01, false, false, true}, {2, 0x08, 0x01, true, false, false},
        {0, 0x00, 0x00, true, false, false},
    };
    for (const RunAroundCase& c : cases) {
        MenuStateInputs in;
        in.tool = 401;
        in.selectedCount = c.selected;
        in.topLevelCount = 3;
        in.singleFlagsA = c.flagsA;
        in.singleFlagsB = c.flagsB;
        const std::vector<MenuMark> marks = DecideMenuState(in);
        const UINT ids[] = {objcmd::kNeutral, objcmd::kRunAround, objcmd::kRunAroundVariant};
        const bool checked[] = {c.neutral, c.around, c.inside};
        for (int i = 0; i < 3; ++i) {
            const MenuMark* m = find(marks, ids[i]);
            ASSERT_NE(m, nullptr) << ids[i];
            EXPECT_EQ(m->enabled, c.selected > 0) << ids[i] << " with " << c.selected;
            EXPECT_EQ(m->checked, checked[i]) << ids[i] << " with " << c.selected;
        }
        // Walks the ids as plain numbers, so each value from kAlignLeft to kSameHeight needs a
        // mark of its own; a gap in that range would fail the null check.
        for (UINT id = objcmd::kAlignLeft; id <= objcmd::kSameHeight; ++id) {
            const MenuMark* m = find(marks, id);
            ASSERT_NE(m, nullptr) << id;
            EXPECT_EQ(m->enabled, c.selected > 0) << id;
        }
    }
}

TEST(ObjectMenuMarks, EveryObjectCommandHasItsOperation) {
    for (UINT id : {200u, 201u, 202u, 203u, 204u, 208u, 209u, 210u, 211u,  212u,  213u,
                    214u, 249u, 250u, 251u, 252u, 253u, 255u, 256u, 1570u, 1576u, 1580u})
        EXPECT_TRUE(CommandAvailable(id)) << id;
    EXPECT_FALSE(CommandAvailable(254)) << "254 has no operation";
}

} // namespace

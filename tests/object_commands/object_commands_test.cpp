// The object commands on small pages of test records: what each does to the chain order and
// the flags, grouping through nested groups and cycles read from a file, alignment, and the
// position and rotate dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/file_format.h"
#include "document/page_file.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "object_fixture.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/window.h"
#include "view/clipboard.h"
#include "view/object_commands.h"
#include "view/selection.h"

namespace {

// ---- a table of commands on selections ---------------------------------------------------

struct OrderCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    UINT command;
    std::vector<BYTE> flags;   // of the records 0, 1, 2 (ids 1, 2, 3)
    std::vector<int> expected; // record positions in chain order afterwards
};

class OrderTest : public ObjectCommandTest, public ::testing::WithParamInterface<OrderCase> {};

// Records are named by their position in the case, because the ids are given out by add(). The
// expected positions are turned into ids before comparing.
TEST_P(OrderTest, ChainOrderAfterCommand) {
    const OrderCase& c = GetParam();
    std::vector<LONG> ids;
    // Squares of 800 at steps of 1000, so no two overlap and only the chain order can change.
    for (std::size_t i = 0; i < c.flags.size(); ++i)
        ids.push_back(add({1000 * LONG(i), 0, 1000 * LONG(i) + 800, 800}, c.flags[i]));
    command(c.command);
    std::vector<LONG> expected;
    for (int i : c.expected)
        expected.push_back(ids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(order(), expected);
    for (LONG id : order())
        EXPECT_FALSE(flagsA(id) & obj::kMarked) << "marks are cleared when records move";
}

// Forward moves the selected records to the end of the chain and backward to its start, each time
// keeping their order among themselves. With 0 and 2 of four selected, forward gives 1, 3, 0, 2;
// with 1 and 3 selected, backward gives the same. If all or none are selected, nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Commands, OrderTest,
    ::testing::Values(
        OrderCase{"ForwardMiddle", objcmd::kForward, {kPlain, kSel, kPlain}, {0, 2, 1}},
        OrderCase{
            "ForwardKeepsOrder", objcmd::kForward, {kSel, kPlain, kSel, kPlain}, {1, 3, 0, 2}},
        OrderCase{"BackwardLast", objcmd::kBackward, {kPlain, kPlain, kSel}, {2, 0, 1}},
        OrderCase{
            "BackwardKeepsOrder", objcmd::kBackward, {kPlain, kSel, kPlain, kSel}, {1, 3, 0, 2}},
        OrderCase{"BackwardAllSelected", objcmd::kBackward, {kSel, kSel, kSel}, {0, 1, 2}},
        OrderCase{"DeleteSelected", objcmd::kDelete, {kSel, kPlain, kSel}, {1}},
        OrderCase{"NothingSelected", objcmd::kForward, {kPlain, kPlain}, {0, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

// The two flag bytes of one record before and after a command.
struct FlagCase {
    const char* name;
    UINT command;
    BYTE flagsA;
    BYTE flagsB;
    BYTE expectedA; // without the selection bit
    BYTE expectedB;
};

class FlagTest : public ObjectCommandTest, public ::testing::WithParamInterface<FlagCase> {};

// The record is always selected so that the command applies to it. The selection and mark bits are
// masked out of the result, so a case lists only the bits it is about.
TEST_P(FlagTest, FlagsAfterCommand) {
    const FlagCase& c = GetParam();
    const LONG id = add({1000, 1000, 2000, 2000}, static_cast<BYTE>(c.flagsA | kSel));
    // add() takes only the first flag byte; the second is written directly.
    obj::setFlagsB(record(id), c.flagsB);
    command(c.command);
    EXPECT_EQ(flagsA(id) & ~(obj::kSelected | obj::kMarked), c.expectedA);
    EXPECT_EQ(flagsB(id), c.expectedB);
}

// Short names for the table below. kV and kH are bits of the first flag byte, kT and kI of the
// second, so the same name must not be moved between the A and B columns.
constexpr BYTE kV = obj::kRunAroundVariant;
constexpr BYTE kT = obj::kTextInteracts;
constexpr BYTE kI = obj::kInvisible;
constexpr BYTE kH = obj::kFrameHandles;

// Text run is a choice of three: around is kT with kV, inside is kT without kV, neutral is no kT.
// Giving the command for the state already set goes back to neutral. kV left over without kT still
// counts as neutral, see InsideFromNeutral. Visible and invisible do not toggle and leave kT as it
// is. kH is expected in each first byte although no case passes it in.
INSTANTIATE_TEST_SUITE_P(
    Commands, FlagTest,
    ::testing::Values(FlagCase{"RunAroundFromNeutral", objcmd::kRunAround, 0, 0, kH | kV, kT},
                      FlagCase{"RunAroundFromVariant", objcmd::kRunAround, 0, kT, kH | kV, kT},
                      FlagCase{"RunAroundOff", objcmd::kRunAround, kV, kT, kH, 0},
                      FlagCase{"NeutralFromRunAround", objcmd::kNeutral, kV, kT, kH, 0},
                      FlagCase{"InsideFromRunAround", objcmd::kRunAroundVariant, kV, kT, kH, kT},
                      FlagCase{"InsideOff", objcmd::kRunAroundVariant, 0, kT, kH, 0},
                      FlagCase{"InsideFromNeutral", objcmd::kRunAroundVariant, kV, 0, kH, kT},
                      FlagCase{"Invisible", objcmd::kInvisible, 0, kT, kH, kT | kI},
                      FlagCase{"InvisibleStays", objcmd::kInvisible, 0, kI, kH, kI},
                      FlagCase{"Visible", objcmd::kVisible, 0, kI | kT, kH, kT},
                      FlagCase{"VisibleStays", objcmd::kVisible, 0, 0, kH, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// The command sets one state for the whole selection: the record that was invisible already must
// not be flipped to visible while the others become invisible.
TEST_F(ObjectCommandTest, InvisibleOnAMixMakesAllInvisibleAndVisibleRestores) {
    auto ids = three();
    obj::setFlagsB(record(ids[1]), obj::kInvisible);
    command(objcmd::kInvisible);
    for (LONG id : ids)
        EXPECT_TRUE(flagsB(id) & obj::kInvisible);
    command(objcmd::kVisible);
    for (LONG id : ids)
        EXPECT_FALSE(flagsB(id) & obj::kInvisible);
}

// ---- groups ---------------------------------------------------------------------------------

TEST_F(ObjectCommandTest, GroupEnclosesTheSelectionAndUngroupKeepsInnerGroups) {
    auto ids = three(kSel, kSel, kPlain);
    command(objcmd::kGroup);
    const LONG inner = order().back();
    // The union of {1000,1000,2000,2000} and {3000,1500,5000,2500}.
    EXPECT_EQ(bounds(inner), (RECT{1000, 1000, 5000, 2500}));
    EXPECT_EQ(selectedIds(), std::vector<LONG>{inner});
    EXPECT_EQ(groupOf(ids[0]), inner);
    EXPECT_EQ(groupOf(ids[1]), inner);
    EXPECT_TRUE(flagsA(ids[0]) & obj::kGroupMember);

    // Grouping left only the inner group selected, so the third record has to be added to the
    // selection for the outer group.
    select({inner, ids[2]});
    command(objcmd::kGroup);
    const LONG outer = order().back();
    EXPECT_EQ(groupOf(inner), outer);
    EXPECT_EQ(groupOf(ids[2]), outer);
    EXPECT_EQ(bounds(outer), (RECT{1000, 500, 6500, 4000}));

    // The outer group is still selected from its creation. Ungrouping removes one level: its
    // record disappears, its direct members become free and selected, and the links below them
    // stay.
    command(objcmd::kUngroup);
    EXPECT_EQ(record(outer), nullptr);
    EXPECT_EQ(selectedIds(), (std::vector<LONG>{ids[2], inner}));
    EXPECT_EQ(groupOf(ids[0]), inner) << "the inner group stays intact";
    EXPECT_TRUE(flagsA(ids[0]) & obj::kGroupMember);
    // The inner group is no longer in a group itself, so it loses the member bit while its own
    // members keep theirs.
    EXPECT_FALSE(flagsA(inner) & obj::kGroupMember);
}

TEST_F(ObjectCommandTest, LockingAGroupLocksItsMembersAndUnlockSelectsOnlyTheGroup) {
    auto ids = three(kSel, kSel, kPlain);
    command(objcmd::kGroup);
    const LONG group = order().back();
    command(objcmd::kLock);
    // Only the group was selected, but the lock reaches its members too. Locking also takes away
    // the selection.
    for (LONG id : {ids[0], ids[1], group}) {
        EXPECT_TRUE(flagsA(id) & obj::kLocked) << id;
        EXPECT_FALSE(flagsA(id) & obj::kSelected) << id;
    }
    EXPECT_FALSE(flagsA(ids[2]) & obj::kLocked);
    // Nothing is selected at this point, so unlocking has to find the locked records by their
    // flag.
    command(objcmd::kUnlock);
    for (LONG id : {ids[0], ids[1], group})
        EXPECT_FALSE(flagsA(id) & obj::kLocked) << id;
    // The members are unlocked but stay unselected, as a group is selected through its own record.
    EXPECT_EQ(selectedIds(), std::vector<LONG>{group});
}

TEST_F(ObjectCommandTest, DuplicateGivesSelectedCopiesWithNewIdsOffsetBy32Pixels) {
    // The offset is fixed in pixels, so its size in document units depends on the zoom. A zoom set
    // explicitly makes the test compare with the converted value.
    setZoom(300);
    auto ids = three(kSel, kSel, kPlain);
    command(objcmd::kGroup);
    const LONG group = order().back();
    // Ids above this value belong to the copies; this separates them from the originals below.
    const LONG before = Doc().nextObjectId;
    command(objcmd::kDuplicate);
    std::vector<LONG> now = order();
    // Three records and the group before, then copies of the two members and of the group: 4 + 3 =
    // 7. The plain third record is not copied.
    ASSERT_EQ(now.size(), 7u);
    const LONG copyGroup = selectedIds().at(0);
    EXPECT_GT(copyGroup, before);
    EXPECT_FALSE(flagsA(group) & obj::kSelected);
    const LONG step = DocFromPixelX(32);
    const RECT g = bounds(group);
    EXPECT_EQ(bounds(copyGroup),
              (RECT{g.left + step, g.top + step, g.right + step, g.bottom + step}));
    // Counts copied members that point to the copied group. Links still naming the original group
    // would give 0.
    int members = 0;
    for (LONG id : now)
        if (id > before && groupOf(id) == copyGroup) ++members;
    EXPECT_EQ(members, 2);
}

// A damaged file: two groups that are members of each other, with a box inside one of them.
TEST_F(ObjectCommandTest, GroupCycleFromAFileEndsEveryWalk) {
    PageRecord page;
    page.number = 1;
    // Writes the record bytes directly, so the group links can contradict each other in a way that
    // grouping does not produce. The bounds follow from the id: 5 gives {500,0,1000,500}.
    auto put = [&](LONG id, LONG groupId, std::int16_t type, BYTE flagsA) {
        BYTE r[obj::kSize] = {};
        obj::setId(r, id);
        obj::setGroupId(r, groupId);
        obj::setType(r, type);
        obj::setBounds(r, RECT{id * 100, 0, id * 100 + 500, 500});
        obj::setFlagsA(r, flagsA);
        ASSERT_TRUE(ChainAppend(page.objects, r, obj::kSize));
    };
    // Only 5 is selected. It leads to 6 and 7 as its members, and 6 leads back to 5, so a walk
    // that did not notice visited records would go on for ever.
    put(5, 6, obj::kGroup, obj::kGroupMember | obj::kSelected);
    put(6, 5, obj::kGroup, obj::kGroupMember);
    put(7, 5, kBoxType, obj::kGroupMember);
    put(8, 8, kBoxType, obj::kGroupMember); // a member of itself
    HGLOBAL text = 0, section = 0;
    ASSERT_TRUE(SerialisePage(page, 0, text, section));
    // The page can go because the rebuild below reads only the two serialised blocks.
    FreePageContents(page);
    const std::string path = folder() + "/cycle.section";
    {
        // Through the section bytes, as a file holds them.
        PageRecord loaded;
        HGLOBAL guides = 0;
        ASSERT_TRUE(RebuildPage(loaded, text, section, guides));
        SelectDocument(view);
        // The document takes over the loaded chain, so `loaded` is not freed here.
        Doc().currentPage.objects = loaded.objects;
        Doc().nextObjectId = 100;
    }
    FreeBlock(text);
    FreeBlock(section);
    // The chain was put in place directly, with record 5 already selected in its flags, so the
    // selection count has to be brought up to date by hand.
    RecountSelection();

    MarkSelection(Doc().currentPage.objects);
    for (LONG id : {5, 6, 7})
        EXPECT_TRUE(flagsA(id) & obj::kMarked) << id;
    // Record 8 names itself as its group but is neither selected nor linked to 5, so it must stay
    // out of the copy and the delete.
    EXPECT_FALSE(flagsA(8) & obj::kMarked);

    HGLOBAL block = CopyRecordsToBlock(Doc().currentPage.objects);
    ASSERT_NE(block, 0);
    ASSERT_TRUE(RenumberBlock(block));
    std::vector<LONG> newIds;
    // None of these records has a payload, so each item of the block is a record and a plain walk
    // is enough.
    for (BYTE* r = ChainFirst(block); r; r = ChainNext(r))
        newIds.push_back(obj::id(r));
    EXPECT_EQ(newIds.size(), 3u);
    for (BYTE* r = ChainFirst(block); r; r = ChainNext(r)) {
        EXPECT_GT(obj::id(r), 100);
        // Following the group links upwards ends: no record is its own ancestor any more.
        LONG g = obj::groupId(r);
        int steps = 0;
        // Three records without a cycle end the walk after at most three steps, so reaching ten
        // means a cycle is left. A group id not found in the block leaves `parent` at 0 and ends
        // it as well.
        while (g != 0 && steps < 10) {
            LONG parent = 0;
            for (BYTE* p = ChainFirst(block); p; p = ChainNext(p))
                if (obj::id(p) == g) parent = obj::groupId(p);
            g = parent;
            ++steps;
        }
        EXPECT_LT(steps, 10);
    }
    FreeBlock(block);

    // Renumbering worked on the copied block, so the delete starts from the page's own links. It
    // must take 5, 6 and 7 and leave 8.
    command(objcmd::kDelete);
    EXPECT_EQ(order(), std::vector<LONG>{8});
}

// ---- alignment ------------------------------------------------------------------------------

struct AlignCase {
    const char* name;
    UINT command;
    // One rectangle for each record, in the order three() returns the ids, not in chain order.
    std::vector<RECT> expected;
};

class AlignTest : public ObjectCommandTest, public ::testing::WithParamInterface<AlignCase> {};

// The records: {1000,1000,2000,2000}, {3000,1500,5000,2500}, {6000,500,6500,4000}; their union
// is {1000,500,6500,4000}, the widest 2000, the highest 3500.
TEST_P(AlignTest, ThreeRecords) {
    const AlignCase& c = GetParam();
    auto ids = three();
    command(c.command);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(bounds(ids[i]), c.expected[i]) << "record " << i;
}

// Centring uses the middle of the union: x is (1000 + 6500) / 2 = 3750, so the 1000 wide record
// runs from 3250 to 4250. Stacking and lining up start at the union's top or left edge and leave
// 100 between records: 500 to 1500, then 1600 to 2600, then 2700 to 6200. Equal sizes take the
// largest one and keep left and top: 1000 + 2000 = 3000.
INSTANTIATE_TEST_SUITE_P(
    Commands, AlignTest,
    ::testing::Values(
        AlignCase{"Left",
                  objcmd::kAlignLeft,
                  {{1000, 1000, 2000, 2000}, {1000, 1500, 3000, 2500}, {1000, 500, 1500, 4000}}},
        AlignCase{"CentreH",
                  objcmd::kCentreHorizontally,
                  {{3250, 1000, 4250, 2000}, {2750, 1500, 4750, 2500}, {3500, 500, 4000, 4000}}},
        AlignCase{"Right",
                  objcmd::kAlignRight,
                  {{5500, 1000, 6500, 2000}, {4500, 1500, 6500, 2500}, {6000, 500, 6500, 4000}}},
        AlignCase{"Top",
                  objcmd::kAlignTop,
                  {{1000, 500, 2000, 1500}, {3000, 500, 5000, 1500}, {6000, 500, 6500, 4000}}},
        AlignCase{"CentreV",
                  objcmd::kCentreVertically,
                  {{1000, 1750, 2000, 2750}, {3000, 1750, 5000, 2750}, {6000, 500, 6500, 4000}}},
        AlignCase{"Bottom",
                  objcmd::kAlignBottom,
                  {{1000, 3000, 2000, 4000}, {3000, 3000, 5000, 4000}, {6000, 500, 6500, 4000}}},
        AlignCase{"StackDown",
                  objcmd::kStackDown,
                  {{1000, 500, 2000, 1500}, {3000, 1600, 5000, 2600}, {6000, 2700, 6500, 6200}}},
        AlignCase{"LineUpRight",
                  objcmd::kLineUpRight,
                  {{1000, 1000, 2000, 2000}, {2100, 1500, 4100, 2500}, {4200, 500, 4700, 4000}}},
        AlignCase{"Nothing",
                  objcmd::kAlignNothing,
                  {{1000, 1000, 2000, 2000}, {3000, 1500, 5000, 2500}, {6000, 500, 6500, 4000}}},
        AlignCase{"SameWidth",
                  objcmd::kSameWidth,
                  {{1000, 1000, 3000, 2000}, {3000, 1500, 5000, 2500}, {6000, 500, 8000, 4000}}},
        AlignCase{"SameHeight",
                  objcmd::kSameHeight,
                  {{1000, 1000, 2000, 4500}, {3000, 1500, 5000, 5000}, {6000, 500, 6500, 4000}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ObjectCommandTest, SameWidthScalesGroupMembersWithTheirGroup) {
    auto ids = three(kSel, kPlain, kSel);
    // Record 0 and 2 form a group {1000,500,6500,4000} of width 5500; record 1 is 2000 wide.
    command(objcmd::kGroup);
    const LONG group = order().back();
    // After grouping only the group is selected, so record 1 is added to give the command two
    // objects to compare.
    select({group, ids[1]});
    command(objcmd::kSameWidth);
    // The group counts with its own width of 5500, which is the largest, so it stays as it is and
    // record 1 grows from 3000 to 3000 + 5500 = 8500.
    EXPECT_EQ(bounds(group), (RECT{1000, 500, 6500, 4000}));
    EXPECT_EQ(bounds(ids[1]), (RECT{3000, 1500, 8500, 2500}));
}

// ---- the dialogs ------------------------------------------------------------------------------

struct FieldCase {
    const char* text;
    PositionInput result;
    // Compared only when the result is Valid; the zeros in the other rows are not checked.
    LONG value;
};

// The value is the number times 100 and must fit in 16 bits signed: 327.67 gives 32767 and passes,
// 327.68 would give 32768 and is out of range. The negative side reaches one further, to -327.68.
// A minus may also follow the number, and blanks around it are ignored.
TEST(PositionField, ReadsDecimalsWithEitherSeparatorAndRefusesOutsideSixteenBits) {
    const FieldCase cases[] = {
        {"12.5", PositionInput::Valid, 1250},     {"12,5", PositionInput::Valid, 1250},
        {"-3,25", PositionInput::Valid, -325},    {"3-", PositionInput::Valid, -300},
        {"327.67", PositionInput::Valid, 32767},  {"-327,68", PositionInput::Valid, -32768},
        {"327.68", PositionInput::OutOfRange, 0}, {"-400", PositionInput::OutOfRange, 0},
        {"420", PositionInput::OutOfRange, 0},    {"", PositionInput::NotANumber, 0},
        {"abc", PositionInput::NotANumber, 0},    {" 7 ", PositionInput::Valid, 700},
    };
    for (const FieldCase& c : cases) {
        LONG v = -1;
        EXPECT_EQ(ParsePositionField(c.text, &v), c.result) << c.text;
        if (c.result == PositionInput::Valid) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// The value is the number times ten. Characters after the number make it invalid, as in 3x. 5000
// would be 50000 tenths, more than a 16-bit value can hold, and is refused too.
TEST(AngleField, ReadsTenthsOfADegree) {
    const struct {
        const char* text;
        bool ok;
        std::int16_t tenths;
    } cases[] = {{"30", true, 300}, {"12,5", true, 125}, {"-45.5", true, -455},
                 {"", false, 0},    {"3x", false, 0},    {"5000", false, 0}};
    for (const auto& c : cases) {
        std::int16_t v = -1;
        EXPECT_EQ(ParseAngleField(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.tenths) << c.text;
        }
    }
}

TEST_F(ObjectCommandTest, PositionMovesOnlyTheFirstSelectedRecord) {
    auto ids = three(kPlain, kSel, kSel);
    // The handler must be registered before the command, because the dialog runs inside it.
    harness::onDialog("POSDLG", [](HWND dialog) {
        char text[32] = {};
        // Field 430 shows the left edge and 431 the top edge of the first selected record, in
        // hundredths divided by 100: 3000 appears as 30.0 and 1500 as 15.0.
        GetDlgItemText(dialog, 430, text, sizeof text);
        EXPECT_STREQ(text, "30.0");
        GetDlgItemText(dialog, 431, text, sizeof text);
        EXPECT_STREQ(text, "15.0");
        SetDlgItemText(dialog, 430, "12,5");
        SetDlgItemText(dialog, 431, "-1");
        harness::clickDialogItem(dialog, IDOK);
    });
    command(objcmd::kPosition);
    // The entries become 1250 and -100; the size stays 2000 by 1000, so right is 3250 and bottom
    // 900. The other selected record must not follow.
    EXPECT_EQ(bounds(ids[1]), (RECT{1250, -100, 3250, 900}));
    EXPECT_EQ(bounds(ids[2]), (RECT{6000, 500, 6500, 4000}));
    EXPECT_EQ(bounds(ids[0]), (RECT{1000, 1000, 2000, 2000}));
}

TEST_F(ObjectCommandTest, PositionOutsideTheFieldRangeIsRefusedWithAMessage) {
    auto ids = three(kSel, kPlain, kPlain);
    // The refusal message appears while OK is being handled, so its answer has to be waiting
    // already.
    harness::answerMessageBoxes({IDOK});
    harness::onDialog("POSDLG", [](HWND dialog) {
        // 400 would be 40000 in document units, above the limit of 32767.
        SetDlgItemText(dialog, 431, "400");
        harness::clickDialogItem(dialog, IDOK);
        // Still open after the message: cancel it.
        harness::clickDialogItem(dialog, IDCANCEL);
    });
    command(objcmd::kPosition);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    // The message names the largest value allowed, written with a decimal comma.
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("327,67"), std::string::npos);
    EXPECT_EQ(bounds(ids[0]), (RECT{1000, 1000, 2000, 2000}));
}

TEST_F(ObjectCommandTest, RotateTwiceSetsTheAbsoluteAngleOfRectangles) {
    const LONG id = add({1000, 1000, 2000, 2000}, kSel);
    // Entering 30 twice must leave 300 tenths. If the angle were added to the one already set, the
    // result would be 600.
    for (int i = 0; i < 2; ++i) {
        harness::onDialog("ROTDLG", [](HWND dialog) {
            SetDlgItemText(dialog, 171, "30");
            harness::clickDialogItem(dialog, IDOK);
        });
        command(objcmd::kRotate);
    }
    EXPECT_EQ(obj::rotation(record(id)), 300);
}

TEST_F(ObjectCommandTest, RotateOkIsOffWhileTheFieldHoldsNoNumber) {
    const LONG id = add({1000, 1000, 2000, 2000}, kSel);
    harness::onDialog("ROTDLG", [](HWND dialog) {
        SetDlgItemText(dialog, 171, "abc");
        // Asked straight after the text is set, with no message loop in between, so the button has
        // to follow each change of the field at once.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        SetDlgItemText(dialog, 171, "15");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
        // The field holds a valid 15 by now, but cancelling must leave the angle at 0.
        harness::clickDialogItem(dialog, IDCANCEL);
    });
    command(objcmd::kRotate);
    EXPECT_EQ(obj::rotation(record(id)), 0);
}

} // namespace

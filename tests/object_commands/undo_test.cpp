// Undo and redo after each editing command: the page comes back byte for byte, and a second
// undo returns to the state after the command. Undo stays in its own document and is not kept
// while switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/file_format.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "object_fixture.h"
#include "platform/dialogs/dialog.h"
#include "platform/kernel/global_memory.h"
#include "shell/document_windows.h"
#include "view/clipboard.h"
#include "view/object_commands.h"
#include "view/undo.h"

namespace {

class UndoTest : public ObjectCommandTest {
protected:
    // The page as a page section, handles left out.
    std::vector<BYTE> pageBytes() {
        // Tests may point view at another window, so its document is made current before the page
        // is read.
        SelectDocument(view);
        HGLOBAL text = 0, section = 0;
        // Serialising yields two blocks. Only the section is compared, but both belong to the
        // caller and are freed below.
        EXPECT_TRUE(SerialisePage(Doc().currentPage, 0, text, section));
        std::vector<BYTE> out;
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(section));
        // The copy ends at the chain's end offset, not at the size of the block, so bytes behind
        // the chain cannot make two equal pages differ.
        if (p) out.assign(p, p + ChainEndOffset(section));
        GlobalUnlock(section);
        FreeBlock(text);
        FreeBlock(section);
        return out;
    }
};

struct UndoCase {
    const char* name;
    UINT command;
    bool prepareGroup; // the first two records grouped and the group selected
    bool prepareLock;  // the last record locked
    // The default selects the first two records and leaves the third plain. A case overrides this
    // when its command would otherwise have nothing to change.
    std::vector<BYTE> flags = {kSel, kSel, kPlain};
};

class UndoEachCommand : public UndoTest, public ::testing::WithParamInterface<UndoCase> {};

// The order matters: prepare the page, drop any snapshot, record the bytes, run the command, then
// undo twice. The first undo must give the bytes from before the command, the second those from
// after it.
TEST_P(UndoEachCommand, UndoRestoresAndASecondUndoRedoes) {
    const UndoCase& c = GetParam();
    auto ids = three(c.flags[0], c.flags[1], c.flags[2]);
    if (c.prepareGroup) command(objcmd::kGroup);
    // The whole flag byte is replaced, so the third record becomes locked and unselected while the
    // first two keep their selection.
    if (c.prepareLock) obj::setFlagsA(record(ids[2]), obj::kLocked | kPlain);
    // Paste needs something on the clipboard, and copying has to happen before the starting bytes
    // are taken.
    if (c.command == clipcmd::kPaste) command(clipcmd::kCopy);
    RecountSelection();
    // A preparing command such as Group may have left a snapshot. Dropping it means that a
    // snapshot found later comes from the command under test.
    DiscardUndo();
    const std::vector<BYTE> before = pageBytes();
    command(c.command);
    const std::vector<BYTE> after = pageBytes();
    // If the command did nothing, both undo checks below would pass without proving anything.
    ASSERT_NE(after, before) << "the command changed the page";
    ASSERT_TRUE(UndoAvailable());
    command(kUndoCommand);
    EXPECT_EQ(pageBytes(), before);
    command(kUndoCommand);
    EXPECT_EQ(pageBytes(), after);
}

// The name of each case becomes part of the test name, so it must be unique and made of letters
// and digits. SameHeight selects the first and third records because their heights are 1000 and
// 3500; the first two are both 1000 high, so equalising them would change nothing.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoEachCommand,
    ::testing::Values(UndoCase{"Delete", objcmd::kDelete, false, false},
                      UndoCase{"Group", objcmd::kGroup, false, false},
                      UndoCase{"Ungroup", objcmd::kUngroup, true, false},
                      UndoCase{"Forward", objcmd::kForward, false, false},
                      UndoCase{"Backward", objcmd::kBackward, false, false, {kPlain, kPlain, kSel}},
                      UndoCase{"Duplicate", objcmd::kDuplicate, false, false},
                      UndoCase{"Lock", objcmd::kLock, false, false},
                      UndoCase{"Unlock", objcmd::kUnlock, false, true},
                      UndoCase{"Invisible", objcmd::kInvisible, false, false},
                      UndoCase{"RunAround", objcmd::kRunAround, false, false},
                      UndoCase{"Inside", objcmd::kRunAroundVariant, false, false},
                      UndoCase{"AlignLeft", objcmd::kAlignLeft, false, false},
                      UndoCase{"StackDown", objcmd::kStackDown, false, false},
                      UndoCase{
                          "SameHeight", objcmd::kSameHeight, false, false, {kSel, kPlain, kSel}},
                      UndoCase{"Cut", clipcmd::kCut, false, false},
                      UndoCase{"Paste", clipcmd::kPaste, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UndoTest, UndoDoesNothingInAnotherDocumentWindow) {
    three();
    command(objcmd::kGroup);
    const std::vector<BYTE> grouped = pageBytes();
    const HWND firstView = view;
    command(100);
    // The command has opened a second document window. Its view is found as the one that is not
    // the first view, and later commands go there.
    for (HWND f : documentFrames())
        if (ViewOfFrame(f) != firstView) view = ViewOfFrame(f);
    ASSERT_NE(view, firstView);
    const std::vector<BYTE> empty = pageBytes();
    command(kUndoCommand);
    EXPECT_EQ(pageBytes(), empty);
    view = firstView;
    EXPECT_EQ(pageBytes(), grouped);
    // Back in the first document the snapshot must still work, so the undo in the other window may
    // not have used it up.
    command(kUndoCommand);
    EXPECT_NE(pageBytes(), grouped);
}

TEST_F(UndoTest, AChangeOfPageDiscardsTheSnapshot) {
    three();
    command(121); // single pages
    command(objcmd::kGroup);
    ASSERT_TRUE(UndoAvailable());
    // The page shown at the end is the same one as before, yet the snapshot must be gone: leaving
    // the page is enough to drop it.
    command(1301); // the next page and back
    command(1302);
    EXPECT_FALSE(UndoAvailable());
    const std::vector<BYTE> grouped = pageBytes();
    command(kUndoCommand);
    EXPECT_EQ(pageBytes(), grouped);
}

TEST_F(UndoTest, NothingIsKeptWhileUndoIsSwitchedOff) {
    three();
    Doc().fileFlags |= doc::kUndoOff;
    command(objcmd::kGroup);
    EXPECT_FALSE(UndoAvailable());
    const std::vector<BYTE> grouped = pageBytes();
    // With no snapshot the undo command must leave the page untouched.
    command(kUndoCommand);
    EXPECT_EQ(pageBytes(), grouped);
}

TEST_F(UndoTest, AMultiStepTextOperationKeepsItsFirstSnapshot) {
    three();
    // The snapshot is taken before the multi-step mode is switched on, since requests made within
    // that mode are skipped.
    StoreUndo(true);
    const std::vector<BYTE> start = pageBytes();
    SetMultiStepTextOperation(true);
    // This change lies between the two requests. If the second one were honoured, undo would
    // return to the page with the invisible record and not to the start.
    obj::setFlagsB(record(order()[0]), obj::kInvisible);
    StoreUndo(false); // skipped: the first snapshot covers the whole operation
    SetMultiStepTextOperation(false);
    command(kUndoCommand);
    EXPECT_EQ(pageBytes(), start);
}

} // namespace

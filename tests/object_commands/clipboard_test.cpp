// Records through the clipboard: every kind of payload between two documents, group links and
// ids, blocks from outside that are malformed, cut when the clipboard is busy, and pictures and
// text as other programs offer them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "object_fixture.h"
#include "pictures/dib.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "text/storage.h"
#include "text/text_clipboard.h"
#include "text/text_state.h"
#include "view/clipboard.h"
#include "view/object_commands.h"
#include "view/selection.h"

namespace {

// Takes a copy by value, so the bytes can still be compared after the document has changed or the
// block is gone. A block that cannot be locked gives an empty vector, which a comparison cannot
// tell from a block of no bytes.
std::vector<BYTE> bytesOf(HGLOBAL block) {
    std::vector<BYTE> out;
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    if (p) out.assign(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// A block of exactly these bytes.
HGLOBAL blockWith(const std::vector<BYTE>& content) {
    // The returned block belongs to the caller. In these tests it goes into a record by addWith
    // and is not freed by the test.
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(content.size()));
    std::memcpy(GlobalLock(block), content.data(), content.size());
    GlobalUnlock(block);
    return block;
}

// Exactly the size of an object record, so that telling records from payloads by length would
// take it for one; byte 26 has the mark bit set, which a record walk would clear.
std::vector<BYTE> fortyBytes(BYTE seed) {
    std::vector<BYTE> b(obj::kSize);
    // The step of 7 makes neighbouring bytes differ, so a payload copied one byte off would show.
    // The cast wraps at 256: with seed 3, index 36 gives 255 and index 37 gives 6.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<BYTE>(seed + i * 7);
    b[obj::kFlagsA] = 0xFF;
    return b;
}

// Builds the payload of a line: a chain of two 8-byte items, each x in the first four bytes and y
// in the next four. The chain starts as 0 and the first append creates it; the caller owns the
// result.
HGLOBAL pointChain(LONG x0, LONG y0, LONG x1, LONG y1) {
    HGLOBAL chain = 0;
    BYTE p[8];
    bytes::putI32(p, x0);
    bytes::putI32(p + 4, y0);
    ChainAppend(chain, p, 8);
    bytes::putI32(p, x1);
    bytes::putI32(p + 4, y1);
    ChainAppend(chain, p, 8);
    return chain;
}

// What a source record looked like before the copy. The payloads are held as bytes, not handles,
// because a pasted record must have equal content in a block of its own.
struct Placed {
    LONG id;
    std::int16_t type;
    std::vector<BYTE> data;   // payload bytes (empty: none)
    std::vector<BYTE> second; // a bitmap's second picture
};

class ClipboardTest : public ObjectCommandTest {
protected:
    // Puts the handles straight into the record, without the handler of the type, so a test can
    // choose the exact payload bytes. `picture` counts only for a bitmap and is ignored for other
    // types.
    LONG addWith(const RECT& b, std::int16_t type, BYTE flags, HGLOBAL data, HGLOBAL picture = 0) {
        const LONG id = add(b, flags, type);
        BYTE* r = record(id);
        obj::setDataHandle(r, data);
        if (type == obj::kBitmap) obj::setSecondPicture(r, picture);
        return id;
    }
    // A second, empty document; its view becomes `view` until `useFirst`.
    void openSecond() {
        // The old view must be remembered before the command, because the new one is found as the
        // frame whose view is not `first`. That works with one other document open, so call this
        // once in a test.
        first = view;
        command(100);
        for (HWND f : documentFrames())
            if (ViewOfFrame(f) != first) second = ViewOfFrame(f);
        // A failed ASSERT leaves only this helper, not the calling test; `view` then still means
        // the first document.
        ASSERT_NE(second, 0);
        view = second;
        SelectDocument(view);
    }
    void useFirst() {
        // `view` and the selected document change together here and in useSecond. Setting just one
        // would let the fixture and the document functions work on different documents.
        view = first;
        SelectDocument(view);
    }
    void useSecond() {
        view = second;
        SelectDocument(view);
    }
    HWND first = 0;
    HWND second = 0;
};

// The records go into `placed` in the order the paste should give them, so that both lists can be
// compared index by index. There are nine: six loose ones, two group members and the group.
TEST_F(ClipboardTest, EveryKindOfPayloadCrossesToAnotherDocumentWithNewIds) {
    std::vector<Placed> placed;
    // Must run while the source document is selected, since record() is asked for the id there. A
    // record without a data handle is noted with empty bytes, which later means that the pasted
    // one must have no payload either.
    auto note = [&](LONG id) {
        BYTE* r = record(id);
        Placed p{id, obj::type(r), {}, {}};
        if (obj::dataHandle(r)) p.data = bytesOf(obj::dataHandle(r));
        if (obj::type(r) == obj::kBitmap && obj::secondPicture(r))
            p.second = bytesOf(obj::secondPicture(r));
        placed.push_back(p);
    };
    note(addWith({0, 0, 1000, 1000}, obj::kRectangle, kSel, 0));
    std::vector<BYTE> corners = fortyBytes(3);
    // The first four bytes become two 16-bit values of 100; the rest keeps the pattern, and all
    // forty must arrive unchanged.
    bytes::putI16(corners.data(), 100);
    bytes::putI16(corners.data() + 2, 100);
    note(addWith({0, 0, 1000, 1000}, obj::kRoundRect, kSel, blockWith(corners)));
    note(addWith({0, 0, 1000, 1000}, obj::kLine, kSel, pointChain(0, 0, 1000, 1000)));
    note(addWith({0, 0, 1000, 1000}, obj::kBitmap, kSel, DibCreate(4, 4, 8), DibCreate(2, 2, 24)));
    note(addWith({0, 0, 1000, 1000}, obj::kOle, kSel, blockWith(fortyBytes(11))));
    note(addWith({0, 0, 1000, 1000}, obj::kTextBox, kSel, 0));
    // A group of two boxes, one with a 40-byte payload, built by the group command.
    const LONG memberA = addWith({2000, 0, 3000, 1000}, kBoxType, kPlain, blockWith(fortyBytes(5)));
    const LONG memberB = addWith({4000, 0, 5000, 1000}, kBoxType, kPlain, 0);
    // Taken before select() replaces the selection with the two members. The members were added
    // plain, so these are the six loose records.
    const std::vector<LONG> loose = selectedIds();
    select({memberA, memberB});
    command(objcmd::kGroup);
    // The group command appends the new group record at the end of the chain.
    const LONG group = order().back();
    note(memberA);
    note(memberB);
    note(group);
    std::vector<LONG> all = loose;
    all.push_back(group);
    // Selects the six loose records and the group but not its members. The paste must still give
    // nine records, so the copy has to bring the members along with their group.
    select(all);
    command(clipcmd::kCopy);
    const std::size_t sourceCount = order().size();

    openSecond();
    // Moves the counter well above the ids of the source, so that an id greater than 500 can only
    // have been given out by the paste.
    Doc().nextObjectId = 500;
    command(clipcmd::kPaste);
    std::vector<LONG> pasted = order();
    ASSERT_EQ(pasted.size(), placed.size());

    // Chain order is kept: the loose records, then the group's members, then the group.
    LONG pastedGroup = 0;
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        BYTE* r = record(pasted[i]);
        const Placed& p = placed[i];
        EXPECT_EQ(obj::type(r), p.type) << i;
        EXPECT_GT(obj::id(r), 500) << i;
        const HGLOBAL data = obj::dataHandle(r);
        // The source text box was added with no payload, yet the pasted one has a state. The
        // general rule below, a payload just where the source had one, would fail for it.
        if (p.type == obj::kTextBox) {
            EXPECT_NE(data, 0) << "a pasted text box gets a text state of its own";
            continue;
        }
        EXPECT_EQ(data != 0, !p.data.empty()) << i;
        if (data) {
            EXPECT_EQ(bytesOf(data), p.data) << "payload of record " << i;
        }
        if (p.type == obj::kBitmap) {
            EXPECT_EQ(bytesOf(obj::secondPicture(r)), p.second);
        }
        if (p.type == obj::kGroup) pastedGroup = obj::id(r);
    }
    for (std::size_t i = 0; i < pasted.size(); ++i)
        for (std::size_t k = i + 1; k < pasted.size(); ++k)
            EXPECT_NE(pasted[i], pasted[k]);
    ASSERT_NE(pastedGroup, 0);
    // Of the nine records, index 6 and 7 are the members and index 8 is the group. Their links
    // must name the pasted group's new id, not the id of the source group.
    EXPECT_EQ(groupOf(pasted[placed.size() - 3]), pastedGroup);
    EXPECT_EQ(groupOf(pasted[placed.size() - 2]), pastedGroup);
    // Seven: the six loose records and the group. The two members arrive unselected, as they were
    // copied.
    EXPECT_EQ(selectedIds().size(), all.size()) << "records keep the selection they had";

    useFirst();
    EXPECT_EQ(order().size(), sourceCount);
}

TEST_F(ClipboardTest, ATextBoxTakesItsTextAndBoxOptionsToAnotherDocument) {
    // The 11 bytes are the ten characters and the terminating zero. The block stays with the
    // caller after CreateObject and is freed here.
    HGLOBAL content = BlockFromBytes("Hallo Welt", 11);
    CreateObject(obj::kTextBox, RECT{0, 0, 5000, 2000}, content, 0);
    FreeBlock(content);
    const LONG source = order().back();
    const HGLOBAL state = obj::dataHandle(record(source));
    ASSERT_NE(state, 0);
    // Sets an option on the source that the test can look for later, so that a paste which carried
    // over the characters alone would fail.
    text::SetOptions(state, static_cast<WORD>(text::GetOptions(state) | text::kBoxWriteProtected));
    select({source});
    command(clipcmd::kCopy);
    openSecond();
    command(clipcmd::kPaste);
    ASSERT_EQ(order().size(), 1u);
    BYTE* r = record(order()[0]);
    EXPECT_EQ(obj::type(r), obj::kTextBox);
    const HGLOBAL pasted = obj::dataHandle(r);
    ASSERT_NE(pasted, 0);
    // The two boxes must not share one state, or editing one would change the other.
    EXPECT_NE(pasted, state);
    HGLOBAL chars = 0, runs = 0;
    // Gives out two new blocks, characters and runs, and the caller frees both, even though only
    // the characters are looked at.
    text::ExtractText(pasted, &chars, &runs);
    ASSERT_NE(chars, 0);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(chars)), "Hallo Welt");
    GlobalUnlock(chars);
    FreeBlock(chars);
    FreeBlock(runs);
    EXPECT_TRUE(text::GetOptions(pasted) & text::kBoxWriteProtected);
}

TEST_F(ClipboardTest, ADragIntoAnotherDocumentMovesTheMarkedRecords) {
    auto ids = three(kSel, kPlain, kSel);
    openSecond();
    Doc().nextObjectId = 700;
    useFirst();
    // The offset is 0, 0, so the moved records must keep the bounds they had in the source.
    ASSERT_TRUE(DragMarkedToDocument(second, 0, 0));
    EXPECT_EQ(CurrentDocumentView(), second);
    // The drag leaves the target as the current document, as just checked. Without this switch
    // order() would not list the source.
    useFirst();
    EXPECT_EQ(order(), std::vector<LONG>{ids[1]});
    useSecond();
    ASSERT_EQ(order().size(), 2u);
    EXPECT_EQ(bounds(order()[0]), (RECT{1000, 1000, 2000, 2000}));
    EXPECT_EQ(bounds(order()[1]), (RECT{6000, 500, 6500, 4000}));
    EXPECT_GT(order()[0], 700);
}

// The drag reports false, and both chains are compared afterwards: the source keeps its three ids
// in order and the target stays empty.
TEST_F(ClipboardTest, ADragWithNothingSelectedChangesNeitherDocument) {
    auto ids = three(kPlain, kPlain, kPlain);
    openSecond();
    useFirst();
    EXPECT_FALSE(DragMarkedToDocument(second, 10, 10));
    useFirst();
    EXPECT_EQ(order(), ids);
    useSecond();
    EXPECT_TRUE(order().empty());
}

TEST_F(ClipboardTest, AGroupOfThreeGivesFourRecordsAndTwoPastesGiveIndependentGroups) {
    auto ids = three();
    command(objcmd::kGroup);
    // The marks decide what is copied, and marking extends the selected group to its members. The
    // block then holds three members and the group; none has a payload, so the item count equals
    // the record count.
    MarkSelection(Doc().currentPage.objects);
    HGLOBAL block = CopyRecordsToBlock(Doc().currentPage.objects);
    ASSERT_NE(block, 0);
    EXPECT_EQ(ChainCount(block), 4);
    FreeBlock(block);

    command(clipcmd::kCopy);
    command(clipcmd::kPaste);
    command(clipcmd::kPaste);
    std::vector<LONG> groups;
    for (LONG id : order())
        if (obj::type(record(id)) == obj::kGroup) groups.push_back(id);
    // The first group and one from each paste. Each must have exactly three members: if the second
    // paste reused ids of the first, one group would count too many and another too few. In all 3
    // x 4 = 12 records.
    ASSERT_EQ(groups.size(), 3u);
    for (LONG g : groups) {
        int members = 0;
        for (LONG id : order())
            if (groupOf(id) == g) ++members;
        EXPECT_EQ(members, 3) << g;
    }
    EXPECT_EQ(order().size(), 12u);
}

TEST_F(ClipboardTest, PasteLeavesTheExistingSelectionAndTheClipboardDataAlone) {
    auto ids = three(kSel, kPlain, kPlain);
    command(clipcmd::kCopy);
    ASSERT_TRUE(OpenClipboard(0));
    // The bytes are copied while the clipboard is open. Pasting gives the records new ids, and the
    // later comparison shows that this happens in a copy and not in the clipboard's own block.
    const std::vector<BYTE> before = bytesOf(GetClipboardData(ObjectClipboardFormat()));
    CloseClipboard();
    command(clipcmd::kPaste);
    EXPECT_TRUE(isSelected(ids[0]));
    // The record selected before and its pasted copy, which arrives selected.
    EXPECT_EQ(selectedIds().size(), 2u);
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_EQ(bytesOf(GetClipboardData(ObjectClipboardFormat())), before);
    CloseClipboard();
}

TEST_F(ClipboardTest, CutDeletesNothingWhileTheClipboardCannotBeOpened) {
    auto ids = three(kSel, kPlain, kPlain);
    // With the clipboard already open the cut cannot open it. Deleting first and copying
    // afterwards would lose the record here, so the page must still hold all three.
    ASSERT_TRUE(OpenClipboard(0)); // someone else holds it
    command(clipcmd::kCut);
    CloseClipboard();
    EXPECT_EQ(order(), ids);
    // The same command after the clipboard is free again deletes the selected record, which shows
    // that the selection survived the refused cut.
    command(clipcmd::kCut);
    EXPECT_EQ(order(), (std::vector<LONG>{ids[1], ids[2]}));
    ASSERT_TRUE(IsClipboardFormatAvailable(ObjectClipboardFormat()));
}

TEST_F(ClipboardTest, MalformedBlocksAreRefusedWithoutChangingThePage) {
    auto ids = three(kPlain, kPlain, kPlain);
    BYTE r[obj::kSize] = {};
    obj::setType(r, obj::kRectangle);
    obj::setDataHandle(r, 7); // claims a payload that is not there
    HGLOBAL missingPayload = 0;
    ChainAppend(missingPayload, r, obj::kSize);
    HGLOBAL shortRecord = 0;
    // Only 12 bytes of the record, fewer than obj::kSize, so reading its fields would run past the
    // item.
    ChainAppend(shortRecord, r, 12);
    BYTE box[obj::kSize] = {};
    obj::setType(box, obj::kTextBox);
    HGLOBAL badBoxRecord = 0; // the box record item must be 19 bytes
    ChainAppend(badBoxRecord, box, obj::kSize);
    ChainAppend(badBoxRecord, "\0", 1);
    ChainAppend(badBoxRecord, r, 12);
    // Both entry points must refuse each block, pasting as well as renumbering. The blocks still
    // belong to the test after a refusal and are freed below.
    for (HGLOBAL block : {missingPayload, shortRecord, badBoxRecord}) {
        EXPECT_FALSE(PasteBlock(block, 0, 0));
        EXPECT_FALSE(RenumberBlock(block));
        EXPECT_EQ(order(), ids);
    }
    FreeBlock(missingPayload);
    FreeBlock(shortRecord);
    FreeBlock(badBoxRecord);
}

TEST_F(ClipboardTest, AFortyBytePayloadIsNotTakenForARecord) {
    const LONG id = addWith({0, 0, 1000, 1000}, obj::kRoundRect, kSel, blockWith(fortyBytes(9)));
    MarkSelection(Doc().currentPage.objects);
    HGLOBAL block = CopyRecordsToBlock(Doc().currentPage.objects);
    ASSERT_NE(block, 0);
    // Renumbering walks the records of the block and writes ids. The payload has the length of a
    // record, so only the data handle of the record before it tells that it must be skipped.
    ASSERT_TRUE(RenumberBlock(block));
    // The block holds one record, and its payload is the item right after it.
    BYTE* payload = ChainNext(ChainFirst(block));
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(std::vector<BYTE>(payload, payload + obj::kSize), fortyBytes(9));
    ASSERT_TRUE(PasteBlock(block, 0, 0));
    FreeBlock(block);
    ASSERT_EQ(order().size(), 2u);
    EXPECT_EQ(bytesOf(obj::dataHandle(record(order()[1]))), fortyBytes(9));
    EXPECT_EQ(bytesOf(obj::dataHandle(record(id))), fortyBytes(9));
}

TEST_F(ClipboardTest, TextFromAnotherProgramBecomesATextBoxAsWideAsTheTypeArea) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    // The literal is split after \xDF because the following e is a hex digit and would be read as
    // part of the escape.
    const char text[] = "Gr\xFC\xDF"
                        "e\r\nzweite Zeile";
    // sizeof counts the terminating zero, which CF_TEXT needs. The clipboard owns the block after
    // this call, so the test does not free it.
    SetClipboardData(CF_TEXT, BlockFromBytes(text, sizeof text));
    CloseClipboard();
    command(clipcmd::kPaste);
    ASSERT_EQ(order().size(), 1u);
    BYTE* box = record(order()[0]);
    EXPECT_EQ(obj::type(box), obj::kTextBox);
    const RECT b = obj::bounds(box);
    const RECT& area = Doc().marginRect;
    EXPECT_EQ(b.right - b.left, area.right - area.left);
    // The box is placed at the view point 32, 32 converted to document units, not at the corner of
    // the type area.
    const POINT at = DocFromViewPoint(POINT{32, 32});
    EXPECT_EQ(b.left, at.x);
    EXPECT_EQ(b.top, at.y);
}

TEST_F(ClipboardTest, TextWithItsAttributesBecomesATextBoxWithTheSameStyles) {
    // A box written in red, whose attributes go to the clipboard with its text.
    text::CharStyle& format = text::CurrentCharFormat();
    // `format` is a reference to the current format, so changing it affects all text created from
    // now on. It is put back before the paste; otherwise the pasted text could be red from the
    // current format and not from the clipboard attributes.
    const text::CharStyle usual = format;
    format.red = 200;
    HGLOBAL content = BlockFromBytes("rot", 4);
    CreateObject(obj::kTextBox, RECT{0, 0, 5000, 2000}, content, 0);
    FreeBlock(content);
    format = usual;
    const HGLOBAL source = obj::dataHandle(record(order().back()));
    ASSERT_NE(source, 0);
    // The attribute functions take positions and no text handle, so they work on the active text.
    // Range 0 to 3 covers the whole word.
    text::ActivateText(source);
    HGLOBAL attributes = text::TextAttributesBlock(0, 3);
    ASSERT_NE(attributes, 0);
    DeselectAll(Doc().currentPage.objects);
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, BlockFromBytes("rot", 4));
    SetClipboardData(TextAttributeClipboardFormat(), attributes);
    CloseClipboard();
    command(clipcmd::kPaste);
    ASSERT_EQ(order().size(), 2u);
    const HGLOBAL pasted = obj::dataHandle(record(order().back()));
    ASSERT_NE(pasted, 0);
    ASSERT_NE(pasted, source);
    // StyleIndexAt also reads the active text. Without this call it would look at the source box,
    // which is red in any case, and the test would prove nothing.
    text::ActivateText(pasted);
    EXPECT_EQ(text::TextLength(pasted), 3);
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(0)).red, 200);
}

TEST_F(ClipboardTest, APictureFromAnotherProgramBecomesABitmapObject) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    // Width and height differ, so a mix-up of the two would show.
    SetClipboardData(CF_DIB, DibCreate(8, 6, 24));
    CloseClipboard();
    command(clipcmd::kPaste);
    ASSERT_EQ(order().size(), 1u);
    BYTE* r = record(order()[0]);
    EXPECT_EQ(obj::type(r), obj::kBitmap);
    int w = 0, h = 0;
    ASSERT_TRUE(DibSize(obj::dataHandle(r), &w, &h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
}

// A pasted object whose payload its handler could not read is left out as a whole, as it is
// when read from a file, and the user is told how many were left out.
TEST_F(ClipboardTest, APastedObjectWhosePayloadCannotBeReadIsLeftOut) {
    struct Case {
        const char* name;
        std::int16_t type;
        std::vector<BYTE> payload;
    };
    // A chain of two 3-byte items: header, two items, terminator.
    const std::vector<BYTE> threeBytePoints{0, 0, 14, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3,
                                            3, 0, 0, 0, 4, 5, 6, 0, 0, 0, 0};
    const std::vector<Case> cases{
        {"bitmap payload that is no picture", obj::kBitmap, fortyBytes(1)},
        {"line whose points are 3 bytes", obj::kLine, threeBytePoints},
        {"pie with a 2-byte angle block", obj::kPie, {1, 0}},
    };
    // The cases share one page that grows by a rectangle each time, so records and message boxes
    // are counted relative to the start of each round.
    for (const Case& c : cases) {
        BYTE kept[obj::kSize] = {};
        obj::setType(kept, obj::kRectangle);
        obj::setBounds(kept, RECT{0, 0, 500, 500});
        BYTE r[obj::kSize] = {};
        obj::setType(r, c.type);
        obj::setBounds(r, RECT{0, 0, 500, 500});
        // In a block the value only says that a payload item follows the record; it is not used as
        // a handle by the test.
        obj::setDataHandle(r, 9);
        HGLOBAL block = 0;
        ChainAppend(block, kept, obj::kSize);
        ChainAppend(block, r, obj::kSize);
        ChainAppend(block, c.payload.data(), static_cast<LONG>(c.payload.size()));
        const std::size_t before = order().size();
        const std::size_t boxes = harness::shownMessageBoxes().size();
        // The answer is queued first because the message box appears inside PasteBlock.
        harness::answerMessageBoxes({IDOK});
        // The structure of the block is sound, so the paste succeeds as a whole and drops just the
        // one object. Blocks with a broken structure are refused entirely instead.
        ASSERT_TRUE(PasteBlock(block, 0, 0)) << c.name;
        FreeBlock(block);
        ASSERT_EQ(order().size(), before + 1) << c.name;
        EXPECT_EQ(obj::type(record(order().back())), obj::kRectangle) << c.name;
        ASSERT_EQ(harness::shownMessageBoxes().size(), boxes + 1) << c.name;
        EXPECT_NE(harness::shownMessageBoxes().back().text.find("1 Objekte"), std::string::npos)
            << c.name;
    }
}

} // namespace

/*
 * Carries out commands on the objects of the current page, from deleting, grouping and restacking
 * to locking, aligning and rotating. Most of them first turn the selection into kMarked flags and
 * then work on the marked records, so that a group and its members can be treated together. Bounds
 * are read and set through messages to the record's type, and the places affected are reported to
 * the text reflow hook. Record pointers point into the page's chain, so they are collected again
 * after a step that adds, removes or reorders items. Commands that edit the page in place finish
 * with pageChanged.
 */
#include "view/object_commands.h"

#include <algorithm>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/object_types.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "view/busy_cursor.h"
#include "view/clipboard.h"
#include "view/selection.h"
#include "view/undo.h"
#include "view/view_geometry.h"

namespace {

constexpr UINT kSelectToolCommand = 3005;

// The hook starts as null, and reflow() then does nothing.
ReflowHook& reflowHook() {
    static ReflowHook hook = nullptr;
    return hook;
}

// Lists the page's records in chain order, leaving out other items. An index into this list is the
// record index that GroupMembers answers with. The pointers hold only until the chain is changed.
std::vector<BYTE*> records() {
    std::vector<BYTE*> out;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item)) out.push_back(item);
    return out;
}

bool has(const BYTE* r, BYTE bit) {
    return (obj::flagsA(r) & bit) != 0;
}
void setA(BYTE* r, BYTE bit, bool on) {
    const BYTE a = obj::flagsA(r);
    obj::setFlagsA(r, on ? static_cast<BYTE>(a | bit) : static_cast<BYTE>(a & ~bit));
}
void setB(BYTE* r, BYTE bit, bool on) {
    const BYTE b = obj::flagsB(r);
    obj::setFlagsB(r, on ? static_cast<BYTE>(b | bit) : static_cast<BYTE>(b & ~bit));
}

// The stored bounds are the starting value, which the type's handler may overwrite with its own
// answer.
RECT boundsOf(BYTE* r) {
    RECT b = obj::bounds(r);
    DispatchObjectMessage(r, objmsg::GetBounds, 0, &b);
    return b;
}

// Callers pass the same rectangle twice when a record stays in place but its stacking or flags
// change.
void reflow(const RECT& before, const RECT& after) {
    if (reflowHook()) reflowHook()(before, after);
}

// Clearing kExtentValid keeps an extent worked out before the change from being taken as current.
void pageChanged() {
    MarkChanged();
    Doc().currentPage.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
}

// Sets new bounds through the type, repainting the old and the new place.
void applyBounds(BYTE* r, const RECT& next) {
    // The old bounds must be read, and the old place invalidated, before SetBounds replaces them.
    const RECT before = boundsOf(r);
    InvalidateObject(r);
    RECT b = next;
    DispatchObjectMessage(r, objmsg::SetBounds, 0, &b);
    InvalidateObject(r);
    reflow(before, boundsOf(r));
}

// A zero shift returns early, so a record already in place causes no repaint or reflow.
void moveBy(BYTE* r, LONG dx, LONG dy) {
    if (dx == 0 && dy == 0) return;
    const RECT b = boundsOf(r);
    applyBounds(r, RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy});
}

// Only the record and its members (through nested groups) carry the mark.
void markRecordAndMembers(const std::vector<BYTE*>& all, std::size_t index) {
    // Marks left from the record handled before would otherwise make that record move again with
    // this one.
    for (BYTE* r : all)
        setA(r, obj::kMarked, false);
    setA(all[index], obj::kMarked, true);
    if (obj::type(all[index]) != obj::kGroup) return;
    for (LONG member : GroupMembers(Doc().currentPage.objects, obj::id(all[index])))
        setA(all[static_cast<std::size_t>(member)], obj::kMarked, true);
}

// The view is told by command so that it can make the switch itself. The tool is also set
// directly, which covers a document without a view window.
void switchToSelectTool() {
    DocumentRecord& d = Doc();
    if (d.tool == doc::kSelectionTool) return;
    const HWND view = d.viewWindow;
    if (view && IsWindow(view)) {
        SendMessage(view, WM_COMMAND, kSelectToolCommand, doc::kSelectionTool);
        SelectDocument(view);
    }
    // Doc() is asked again because the message and SelectDocument may have changed the current
    // document.
    Doc().tool = doc::kSelectionTool;
}

// Moves every marked record to the end of the chain, keeping the order within the moved set
// and within the rest. The chain is rebuilt in a new block, so a failure changes nothing.
bool moveMarkedToTop() {
    HGLOBAL& objects = Doc().currentPage.objects;
    HGLOBAL rebuilt = 0;
    bool ok = true;
    // The first pass copies what stays, the second what moves. With B and D marked, the chain A B
    // C D becomes A C B D. Items that are not records count as staying.
    for (int pass = 0; pass < 2 && ok; ++pass) {
        for (BYTE* item = ChainFirst(objects); item && ok; item = ChainNext(item)) {
            const bool isRecord = obj::isRecord(item);
            const bool moving = isRecord && has(item, obj::kMarked);
            if (moving != (pass == 1)) continue;
            const LONG length = ChainItemLength(item);
            // The mark is cleared in a copy, so the old chain is still untouched if a later append
            // fails.
            std::vector<BYTE> copy(item, item + length);
            if (moving) copy[obj::kFlagsA] &= static_cast<BYTE>(~obj::kMarked);
            ok = ChainAppend(rebuilt, copy.data(), length);
        }
    }
    if (!ok) {
        FreeBlock(rebuilt);
        return false;
    }
    // From here on, record pointers taken before the call are invalid, and callers must collect
    // them again.
    FreeBlock(objects);
    objects = rebuilt;
    return true;
}

} // namespace

void SetTextReflowHook(ReflowHook hook) {
    reflowHook() = hook;
}

void DeleteMarkedRecords() {
    HGLOBAL& objects = Doc().currentPage.objects;
    MarkSelection(objects);
    for (BYTE* r = ChainFirst(objects); r;) {
        if (!obj::isRecord(r) || !has(r, obj::kMarked)) {
            r = ChainNext(r);
            continue;
        }
        // Bounds and repaint come first, because the record is gone after Free and ChainRemove.
        const RECT before = boundsOf(r);
        InvalidateObject(r);
        DispatchObjectMessage(r, objmsg::Free, objmsg::kFreeByUser, nullptr);
        // ChainRemove hands back the item to go on with, so the loop must not step with ChainNext
        // here.
        r = ChainRemove(objects, r);
        reflow(before, before);
    }
    pageChanged();
}

bool GroupSelection() {
    bool any = false;
    RECT united{};
    for (BYTE* r : records()) {
        if (!has(r, obj::kSelected)) continue;
        const RECT b = boundsOf(r);
        // The first selected record sets the rectangle, which keeps the zero start value out of
        // the union.
        united = any ? UniteRects(united, b) : b;
        any = true;
    }
    if (!any) return false;
    // Creation is detected by the id counter: if it has not moved, no group was made.
    const LONG before = Doc().nextObjectId;
    CreateObject(obj::kGroup, united, 0, obj::kSelected | obj::kFrameHandles);
    if (Doc().nextObjectId == before) return false;
    BYTE* group = ChainLast(Doc().currentPage.objects);
    if (!group || obj::type(group) != obj::kGroup || obj::id(group) != Doc().nextObjectId) {
        // The record could not be appended: the id was spent, nothing else changed.
        return false;
    }
    const LONG groupId = obj::id(group);
    // The list is collected again because CreateObject added to the chain. The new group is
    // selected too and must be skipped, or it would become a member of itself.
    for (BYTE* r : records()) {
        if (r == group || !has(r, obj::kSelected)) continue;
        InvalidateObject(r);
        setA(r, obj::kSelected, false);
        setA(r, obj::kGroupMember, true);
        // Members refer to their group by id, not by position. A selected group becomes a member
        // in the same way, while its own members keep pointing to it.
        obj::setGroupId(r, groupId);
    }
    InvalidateObject(group);
    pageChanged();
    return true;
}

// Dissolves one level only. The groups are marked before the loop starts, so a nested group that
// was not itself selected comes out whole, as a selected record.
void UngroupSelection() {
    HGLOBAL& objects = Doc().currentPage.objects;
    for (BYTE* r : records())
        setA(r, obj::kMarked, has(r, obj::kSelected) && obj::type(r) == obj::kGroup);
    // Each round removes one marked group and then collects the records again, since ChainRemove
    // changes the chain. The loop ends when no marked group is left.
    for (;;) {
        BYTE* group = nullptr;
        for (BYTE* r : records())
            if (has(r, obj::kMarked)) {
                group = r;
                break;
            }
        if (!group) break;
        const LONG groupId = obj::id(group);
        InvalidateObject(group);
        ChainRemove(objects, group);
        for (BYTE* r : records()) {
            if (!has(r, obj::kGroupMember) || obj::groupId(r) != groupId) continue;
            obj::setGroupId(r, 0);
            setA(r, obj::kGroupMember, false);
            setA(r, obj::kSelected, true);
            InvalidateObject(r);
        }
    }
    pageChanged();
}

void BringSelectionForward() {
    MarkSelection(Doc().currentPage.objects);
    if (!moveMarkedToTop()) return;
    // The rebuilt chain carries no marks, so the selection flag is what finds the records here.
    for (BYTE* r : records())
        if (has(r, obj::kSelected)) {
            InvalidateObject(r);
            const RECT b = boundsOf(r);
            reflow(b, b);
        }
    pageChanged();
}

// Sends the selection back by moving everything else to the top. With B and D marked in A B C D,
// the inverted marks fall on A and C, and the result is B D A C.
void SendSelectionBackward() {
    MarkSelection(Doc().currentPage.objects);
    for (BYTE* r : records()) {
        const bool nowMarked = !has(r, obj::kMarked);
        setA(r, obj::kMarked, nowMarked);
        if (!nowMarked) InvalidateObject(r);
    }
    if (!moveMarkedToTop()) return;
    for (BYTE* r : records()) {
        InvalidateObject(r);
        const RECT b = boundsOf(r);
        reflow(b, b);
    }
    pageChanged();
}

bool DuplicateSelection() {
    HGLOBAL objects = Doc().currentPage.objects;
    MarkSelection(objects);
    HGLOBAL block = CopyRecordsToBlock(objects);
    if (!block) return false;
    // Deselecting waits until the copy exists, so a failed copy leaves the selection as it was.
    DeselectAll(Doc().currentPage.objects);
    const bool pasted =
        PasteBlock(block, objcmd::kDuplicateOffsetPixels, objcmd::kDuplicateOffsetPixels);
    FreeBlock(block);
    return pasted;
}

void LockSelection() {
    switchToSelectTool();
    MarkSelection(Doc().currentPage.objects);
    for (BYTE* r : records()) {
        if (!has(r, obj::kMarked)) continue;
        InvalidateObject(r);
        setA(r, obj::kSelected, false);
        setA(r, obj::kLocked, true);
    }
    pageChanged();
}

void UnlockAll() {
    switchToSelectTool();
    for (BYTE* r : records()) {
        // Page text keeps its lock.
        if (!has(r, obj::kLocked) || obj::type(r) == obj::kPageText) continue;
        setA(r, obj::kLocked, false);
        // A group member is unlocked but not selected, because only records outside a group may be
        // picked up on their own here.
        if (obj::groupId(r) == 0) setA(r, obj::kSelected, true);
        InvalidateObject(r);
    }
    pageChanged();
}

void SetSelectionInvisible(bool invisible) {
    MarkSelection(Doc().currentPage.objects);
    for (BYTE* r : records()) {
        if (!has(r, obj::kMarked)) continue;
        const bool isInvisible = (obj::flagsB(r) & obj::kInvisible) != 0;
        // Records already in the wanted state are not repainted.
        if (isInvisible == invisible) continue;
        setB(r, obj::kInvisible, invisible);
        InvalidateObject(r);
    }
    pageChanged();
}

// Each marked record toggles by its own flags, so a mixed selection may end up mixed. kRunAround
// clears both flags if both were set and otherwise sets both. kRunAroundVariant switches
// interaction off only if it was on without the variant flag, and otherwise leaves interaction on
// with that flag clear. Another command clears both.
void SetRunAround(UINT command) {
    MarkSelection(Doc().currentPage.objects);
    for (BYTE* r : records()) {
        if (!has(r, obj::kMarked)) continue;
        const bool interacts = (obj::flagsB(r) & obj::kTextInteracts) != 0;
        const bool variant = has(r, obj::kRunAroundVariant);
        bool nextInteracts = false;
        bool nextVariant = false;
        if (command == objcmd::kRunAround) {
            nextInteracts = nextVariant = !(interacts && variant);
        } else if (command == objcmd::kRunAroundVariant) {
            nextInteracts = !interacts || variant;
            nextVariant = false;
        }
        const RECT b = boundsOf(r);
        InvalidateObject(r);
        // The place is reported once under the old flags and once more after the new ones are set.
        reflow(b, b);
        setB(r, obj::kTextInteracts, nextInteracts);
        setA(r, obj::kRunAroundVariant, nextVariant);
        InvalidateObject(r);
        reflow(b, b);
    }
    pageChanged();
}

// The union and the largest sizes are measured before anything moves, so all records are aligned
// to the same original frame.
void AlignSelection(UINT command) {
    if (command == objcmd::kAlignNothing) return;
    std::vector<BYTE*> all = records();
    RECT u{};
    LONG maxWidth = 0, maxHeight = 0;
    bool any = false;
    for (BYTE* r : all) {
        if (!has(r, obj::kSelected)) continue;
        const RECT b = boundsOf(r);
        u = any ? UniteRects(u, b) : b;
        any = true;
        maxWidth = std::max(maxWidth, b.right - b.left);
        maxHeight = std::max(maxHeight, b.bottom - b.top);
    }
    if (!any) return;
    for (std::size_t i = 0; i < all.size(); ++i) {
        BYTE* r = all[i];
        if (!has(r, obj::kSelected)) continue;
        markRecordAndMembers(all, i);
        const RECT b = boundsOf(r);
        LONG dx = 0, dy = 0;
        switch (command) {
        case objcmd::kAlignLeft:
            dx = u.left - b.left;
            break;
        case objcmd::kCentreHorizontally:
            // A record from 20 to 60 in a union from 0 to 200 has its middle at 40 and moves by 60
            // to reach 100.
            dx = (u.left + u.right) / 2 - (b.left + b.right) / 2;
            break;
        case objcmd::kAlignRight:
            dx = u.right - b.right;
            break;
        case objcmd::kAlignTop:
            dy = u.top - b.top;
            break;
        case objcmd::kCentreVertically:
            dy = (u.top + u.bottom) / 2 - (b.top + b.bottom) / 2;
            break;
        case objcmd::kAlignBottom:
            dy = u.bottom - b.bottom;
            break;
        case objcmd::kStackDown:
            dy = u.top - b.top;
            // u.top now serves as the running position for the next record in chain order. With
            // u.top at 100, a record from 150 to 190 moves up by 50, and the next one starts at
            // 140 plus the gap.
            u.top = b.bottom + dy + objcmd::kAlignGap;
            break;
        case objcmd::kLineUpRight:
            dx = u.left - b.left;
            u.left = b.right + dx + objcmd::kAlignGap;
            break;
        default:
            break;
        }
        // The left or top edge stays put. Members are scaled from b to target, and both stay fixed
        // while the records change, so each member is mapped by the same rule.
        if (command == objcmd::kSameWidth || command == objcmd::kSameHeight) {
            RECT target = b;
            if (command == objcmd::kSameWidth)
                target.right = b.left + maxWidth;
            else
                target.bottom = b.top + maxHeight;
            for (BYTE* m : all)
                if (has(m, obj::kMarked)) applyBounds(m, MapRect(boundsOf(m), b, target));
            continue;
        }
        for (BYTE* m : all)
            if (has(m, obj::kMarked)) moveBy(m, dx, dy);
    }
    for (BYTE* r : all)
        setA(r, obj::kMarked, false);
    pageChanged();
}

// Maps edges in proportion: x 25 in a span 0 to 100 lands on 50 in a span 0 to 200. A source
// without width or height would divide by zero, so it is only shifted. The product is formed in 64
// bits to avoid overflow.
RECT MapRect(const RECT& r, const RECT& from, const RECT& to) {
    auto mapX = [&](LONG x) {
        const LONG w = from.right - from.left;
        if (w == 0) return x + (to.left - from.left);
        return to.left +
               static_cast<LONG>(static_cast<long long>(x - from.left) * (to.right - to.left) / w);
    };
    auto mapY = [&](LONG y) {
        const LONG h = from.bottom - from.top;
        if (h == 0) return y + (to.top - from.top);
        return to.top +
               static_cast<LONG>(static_cast<long long>(y - from.top) * (to.bottom - to.top) / h);
    };
    return RECT{mapX(r.left), mapY(r.top), mapX(r.right), mapY(r.bottom)};
}

// Only the first selected record in chain order is placed, and its group members take the same
// shift. False means nothing was selected.
bool PositionFirstSelected(LONG left, LONG top) {
    std::vector<BYTE*> all = records();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!has(all[i], obj::kSelected)) continue;
        const RECT b = obj::bounds(all[i]);
        markRecordAndMembers(all, i);
        for (BYTE* m : all)
            if (has(m, obj::kMarked)) moveBy(m, left - b.left, top - b.top);
        for (BYTE* m : all)
            setA(m, obj::kMarked, false);
        pageChanged();
        return true;
    }
    return false;
}

void RotateSelection(std::int16_t angle) {
    for (BYTE* r : records()) {
        if (!has(r, obj::kSelected) || !(obj::flagsB(r) & obj::kRotatable)) continue;
        const RECT before = boundsOf(r);
        InvalidateObject(r);
        // A zero answer means no reflow is reported. The angle travels as an unsigned word, so -1
        // is sent as 65535.
        if (DispatchObjectMessage(r, objmsg::SetRotation, static_cast<WORD>(angle), nullptr)) {
            InvalidateObject(r);
            reflow(before, boundsOf(r));
        }
    }
    pageChanged();
}

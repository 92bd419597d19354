#include "view/clipboard.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/payload_rules.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "pictures/dib.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "view/object_commands.h"
#include "view/selection.h"
#include "view/undo.h"

namespace {

// Pasted pictures and text arrive this far inside the view's top left corner.
constexpr LONG kPasteInsetPixels = 32;
constexpr LONG kNewTextBoxHeight = 1000;
constexpr LONG kFallbackTextWidth = 10000;
constexpr UINT kToolboxCommand = 504;
constexpr UINT kSelectToolCommand = 3005;
constexpr UINT kCaptionString = 1;
constexpr UINT kPasteLeftOutString = 2505; // "%i Objekte aus der Zwischenablage ..."

TextBoxClipboardHooks& textHooks() {
    static TextBoxClipboardHooks h;
    return h;
}

// One record item of a block and the payload items that belong to it.
struct BlockEntry {
    // Both members point into the block and are no copies: ids that RenumberBlock writes show up
    // in entries PasteBlock made before, and an entry must not be used once its block is freed.
    BYTE* record = nullptr;
    std::vector<BYTE*> payload;
};

bool hasBlock(HGLOBAL h) {
    // A block of size zero counts as none, so its handle is taken out of the copied record in
    // appendRecord.
    return h != 0 && GlobalSize(h) > 0;
}

// The payload items that follow a record are known from its type and the handles it carried
// when copied, never from their lengths: any payload may happen to be 40 bytes long.
bool takePayload(BYTE* record, BYTE*& next, BlockEntry& entry) {
    // Moves one item from the chain into the entry; false at the chain's end, which makes
    // walkBlock reject the whole block.
    auto take = [&]() {
        if (!next) return false;
        entry.payload.push_back(next);
        next = ChainNext(next);
        return true;
    };
    const std::int16_t type = obj::type(record);
    if (type == obj::kTextBox) {
        // A text box has its text first and its box record second; a third item, the path, follows
        // only when the box record has the path option set.
        if (!take() || !take()) return false;
        const BYTE* box = entry.payload[1];
        // The length is checked before the option word is read from the item.
        if (ChainItemLength(box) != kBoxRecordItemBytes) return false;
        if (bytes::getU16(box) & kBoxOnPathOption) return take();
        return true;
    }
    // The second picture comes before the main data, the order in which appendRecord writes them
    // and rebuildPayload reads them. A bitmap with both handles therefore fills three items, the
    // record included.
    if (type == obj::kBitmap && obj::secondPicture(record) != 0 && !take()) return false;
    if (obj::dataHandle(record) != 0 && !take()) return false;
    return true;
}

// Splits a "DcoO" block into its records; false when it is not a well-formed chain of records
// and their payloads.
bool walkBlock(HGLOBAL block, std::vector<BlockEntry>& entries) {
    entries.clear();
    // The chain itself is checked before any item is followed, since the clipboard can hold data
    // from another program.
    if (!ChainValidate(block)) return false;
    BYTE* item = ChainFirst(block);
    while (item) {
        // takePayload has already stepped over the payloads, so an item met here has to be a
        // record. For a bitmap with one picture followed by a line without data, the loop sees
        // items 1 and 3 and makes two entries.
        if (ChainItemLength(item) != obj::kSize) return false;
        BlockEntry entry;
        entry.record = item;
        BYTE* next = ChainNext(item);
        if (!takePayload(item, next, entry)) return false;
        entries.push_back(std::move(entry));
        item = next;
    }
    return !entries.empty();
}

bool appendWhole(HGLOBAL& block, HGLOBAL data) {
    const DWORD size = GlobalSize(data);
    const void* p = GlobalLock(data);
    // ChainAppend takes the length as a LONG, and a size above 0x7FFFFFFF would turn negative.
    const bool ok =
        p && size > 0 && size <= 0x7FFFFFFF && ChainAppend(block, p, static_cast<LONG>(size));
    GlobalUnlock(data);
    return ok;
}

// A text box without the text engine travels as an empty text and a blank box record.
bool appendEmptyTextBoxItems(HGLOBAL& block) {
    const BYTE text[1] = {0};
    // All bytes are zero, so the path option is clear and takePayload expects just these two
    // items.
    const BYTE box[kBoxRecordItemBytes] = {};
    return ChainAppend(block, text, 1) && ChainAppend(block, box, kBoxRecordItemBytes);
}

// Appends the record and then its payloads. After a failure the block may end in a record whose
// payloads are missing, so the caller has to drop the whole block.
bool appendRecord(HGLOBAL& block, const BYTE* record) {
    BYTE copy[obj::kSize];
    // Handles are cleared in this copy only; the document's own record keeps its payloads.
    std::memcpy(copy, record, obj::kSize);
    const std::int16_t type = obj::type(record);
    if (type == obj::kTextBox) {
        if (!ChainAppend(block, copy, obj::kSize)) return false;
        return textHooks().write ? textHooks().write(record, block)
                                 : appendEmptyTextBoxItems(block);
    }
    // The handles left in the copied record say which payload items follow, so a payload that
    // cannot be carried takes its handle out of the copy as well.
    const HGLOBAL data = obj::dataHandle(record);
    const HGLOBAL second = type == obj::kBitmap ? obj::secondPicture(record) : 0;
    const bool withData = hasBlock(data);
    const bool withSecond = hasBlock(second);
    if (!withData) obj::setDataHandle(copy, 0);
    if (type == obj::kBitmap && !withSecond) obj::setSecondPicture(copy, 0);
    if (!ChainAppend(block, copy, obj::kSize)) return false;
    if (withSecond && !appendWhole(block, second)) return false;
    return !withData || appendWhole(block, data);
}

// Exactly as large as the item, so that a payload keeps its size however often it is copied.
HGLOBAL blockOfItem(const BYTE* item) {
    const DWORD length = static_cast<DWORD>(ChainItemLength(item));
    HGLOBAL block = GlobalAlloc(GHND, length);
    void* p = GlobalLock(block);
    if (!p) {
        FreeBlock(block);
        return 0;
    }
    std::memcpy(p, item, length);
    GlobalUnlock(block);
    return block;
}

// Pictures from the clipboard may come from anywhere: a block that is not a sound DIB is
// dropped rather than handed to the picture code.
HGLOBAL pictureOfItem(const BYTE* item) {
    if (!ValidateDib(item, static_cast<std::uint64_t>(ChainItemLength(item)))) return 0;
    return blockOfItem(item);
}

// Gives a pasted record payloads of its own; what cannot be rebuilt leaves the record without.
void rebuildPayload(BYTE* record, const BlockEntry& entry) {
    obj::setExtraHandle(record, 0);
    const std::int16_t type = obj::type(record);
    if (type == obj::kTextBox) {
        obj::setDataHandle(record, 0);
        const BYTE* path = entry.payload.size() > 2 ? entry.payload[2] : nullptr;
        if (textHooks().read &&
            !textHooks().read(record, entry.payload[0], entry.payload[1], path)) {
            obj::setDataHandle(record, 0);
            obj::setExtraHandle(record, 0);
        }
        return;
    }
    std::size_t next = 0;
    if (type == obj::kBitmap && obj::secondPicture(record) != 0)
        obj::setSecondPicture(record, pictureOfItem(entry.payload[next++]));
    if (obj::dataHandle(record) != 0)
        obj::setDataHandle(record, type == obj::kBitmap ? pictureOfItem(entry.payload[next])
                                                        : blockOfItem(entry.payload[next]));
    // The clipboard may come from another program: a damaged metafile is not taken.
    if (type == obj::kMetafile && obj::dataHandle(record) != 0 &&
        !metafile::ValidateBlock(obj::dataHandle(record))) {
        GlobalFree(obj::dataHandle(record));
        obj::setDataHandle(record, 0);
    }
}

// Records from the clipboard or another window meet the rules of records read from a file: a
// payload its handler could not read leaves the whole object out.
bool payloadsReadable(const BlockEntry& entry) {
    const BYTE* record = entry.record;
    const std::int16_t type = obj::type(record);
    if (type == obj::kTextBox) return true; // the text engine checks its own items
    std::size_t next = 0;
    auto sound = [&](std::int16_t as) {
        const BYTE* item = entry.payload[next++];
        return PayloadFault(as, item, static_cast<std::size_t>(ChainItemLength(item))) == nullptr;
    };
    if (type == obj::kBitmap && obj::secondPicture(record) != 0 && !sound(obj::kBitmap))
        return false;
    return obj::dataHandle(record) == 0 || sound(type);
}

void tellLeftOut(int count) {
    char format[256] = {};
    char caption[64] = {};
    if (LoadString(0, kPasteLeftOutString, format, sizeof format) <= 0) return;
    LoadString(0, kCaptionString, caption, sizeof caption);
    char text[300];
    std::snprintf(text, sizeof text, format, count);
    MessageBox(Doc().frameWindow, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void freeUnplaced(BYTE* record) {
    // Goes through the object's own Free message, so that the payloads just rebuilt go with the
    // record.
    DispatchObjectMessage(record, objmsg::Free, 0, nullptr);
}

void moveRecord(BYTE* record, LONG dx, LONG dy) {
    if (dx == 0 && dy == 0) return;
    // The stored bounds serve as the starting value, in case the object's answer to GetBounds
    // leaves the rectangle untouched.
    RECT b = obj::bounds(record);
    DispatchObjectMessage(record, objmsg::GetBounds, 0, &b);
    b = RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    DispatchObjectMessage(record, objmsg::SetBounds, 0, &b);
}

void pageChanged() {
    MarkChanged();
    // Objects have come or moved, so the page's stored extent no longer counts as valid.
    Doc().currentPage.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
    RecountSelection();
}

// A new object made by another subsystem shows at once.
void repaintView() {
    const HWND view = Doc().viewWindow;
    if (view && IsWindow(view)) InvalidateRect(view, nullptr, TRUE);
}

POINT pastePoint() {
    return DocFromViewPoint(POINT{kPasteInsetPixels, kPasteInsetPixels});
}

// What the clipboard offered, copied out while it was open.
struct ClipboardOffer {
    HGLOBAL objects = 0;
    HGLOBAL dib = 0;
    std::string text;
    bool hasText = false;
    std::vector<BYTE> attributes;
    // A block that has been given away must be set to 0 in the offer beforehand, as PasteCommand
    // does with the picture.
    void release() {
        FreeBlock(objects);
        FreeBlock(dib);
    }
};

std::vector<BYTE> bytesOf(HGLOBAL block) {
    std::vector<BYTE> out;
    const DWORD size = GlobalSize(block);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(block));
    if (p) out.assign(p, p + size);
    GlobalUnlock(block);
    return out;
}

// Takes the first kind present, in the order objects, picture, text, and does not look at the
// rest. The blocks are duplicated because the clipboard owns its handles and they may not be used
// after CloseClipboard. If the clipboard cannot be opened the offer stays empty and PasteCommand
// returns false.
ClipboardOffer takeOffer() {
    ClipboardOffer offer;
    if (!OpenClipboard(Doc().viewWindow)) return offer;
    if (HGLOBAL objects = GetClipboardData(ObjectClipboardFormat())) {
        offer.objects = BlockDuplicate(objects);
    } else if (HGLOBAL dib = GetClipboardData(CF_DIB)) {
        offer.dib = BlockDuplicate(dib);
    } else if (HGLOBAL text = GetClipboardData(CF_TEXT)) {
        const std::vector<BYTE> raw = bytesOf(text);
        std::size_t n = 0;
        // The block may be larger than its text, and the zero byte may be missing: "Ab" and a zero
        // in a 16-byte block give n = 2, and without a zero the end of the block stops the search.
        while (n < raw.size() && raw[n] != 0)
            ++n;
        offer.text.assign(reinterpret_cast<const char*>(raw.data()), n);
        offer.hasText = true;
        if (HGLOBAL attrs = GetClipboardData(TextAttributeClipboardFormat()))
            offer.attributes = bytesOf(attrs);
    }
    CloseClipboard();
    return offer;
}

bool pastePicture(HGLOBAL dib) {
    HWND frame = Doc().frameWindow;
    // Command 504 is a toggle and would close an open toolbox, so it is sent only when none is
    // found.
    if (frame && !FindWindow("WC", nullptr)) SendMessage(frame, WM_COMMAND, kToolboxCommand, 0);
    if (frame) SendMessage(frame, WM_COMMAND, kSelectToolCommand, doc::kSelectionTool);
    const bool placed = PlacePicture(dib, pastePoint()) != 0; // owns the block from here on
    if (placed) {
        pageChanged();
        repaintView();
    }
    return placed;
}

bool pasteText(const ClipboardOffer& offer) {
    const POINT at = pastePoint();
    const RECT& area = Doc().marginRect;
    // Margins from 1000 to 9000 give a width of 8000; an empty or reversed margin area gives
    // 10000.
    const LONG width = area.right - area.left > 0 ? area.right - area.left : kFallbackTextWidth;
    // With a hook set its answer is final; a refusal does not lead on to the plain text box below.
    if (textHooks().pasteText) {
        const bool made = textHooks().pasteText(
            offer.text.c_str(), offer.attributes.empty() ? nullptr : offer.attributes.data(),
            static_cast<DWORD>(offer.attributes.size()), at, width);
        if (made) {
            pageChanged();
            repaintView();
        }
        return made;
    }
    // One byte more than the text, for the closing zero.
    HGLOBAL text = BlockFromBytes(offer.text.c_str(), static_cast<DWORD>(offer.text.size() + 1));
    if (!text) return false;
    const LONG before = Doc().nextObjectId;
    const LONG answer = CreateObject(
        obj::kTextBox, RECT{at.x, at.y, at.x + width, at.y + kNewTextBoxHeight}, text, 0);
    FreeBlock(text);
    // The answer alone does not settle it: the id counter must have moved as well for the text box
    // to count as made.
    const bool made = answer != 1 && Doc().nextObjectId != before;
    if (made) {
        pageChanged();
        repaintView();
    }
    return made;
}

// The single selected bitmap goes out as a picture too, for other programs.
void offerPicture() {
    const DocumentRecord& d = Doc();
    if (d.selectedCount != 1 || !d.lastSelected || obj::type(d.lastSelected) != obj::kBitmap)
        return;
    const HGLOBAL dib = obj::dataHandle(d.lastSelected);
    if (!hasBlock(dib)) return;
    // The document keeps its own block, so a duplicate goes out. The clipboard owns it once
    // SetClipboardData succeeds; after a failure it is still ours to free.
    if (HGLOBAL copy = BlockDuplicate(dib))
        if (!SetClipboardData(CF_DIB, copy)) FreeBlock(copy);
}

} // namespace

UINT ObjectClipboardFormat() {
    // Registering the same name again gives the same number, so one call per run is enough.
    static const UINT id = RegisterClipboardFormat(kObjectFormatName);
    return id;
}

UINT TextAttributeClipboardFormat() {
    static const UINT id = RegisterClipboardFormat(kTextAttributeFormatName);
    return id;
}

void SetTextBoxClipboardHooks(const TextBoxClipboardHooks& hooks) {
    textHooks() = hooks;
}

// Copies only records marked beforehand, which is why callers run MarkSelection first. The result
// is 0 both when nothing was marked and when an append failed.
HGLOBAL CopyRecordsToBlock(HGLOBAL chain) {
    HGLOBAL block = 0;
    for (BYTE* r = ChainFirst(chain); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || !(obj::flagsA(r) & obj::kMarked)) continue;
        if (!appendRecord(block, r)) {
            FreeBlock(block);
            return 0;
        }
    }
    return block;
}

// Gives the records new ids from the current document's counter and keeps groups together. With
// the counter at 40, a group 12 with members 13 and 14 becomes 41; both members get group id 41,
// and as the last one pushed is taken first, 14 becomes 42 and 13 becomes 43.
bool RenumberBlock(HGLOBAL block) {
    std::vector<BlockEntry> entries;
    if (!walkBlock(block, entries)) return false;
    std::vector<bool> done(entries.size(), false);
    LONG& counter = Doc().nextObjectId;
    auto isMember = [](const BYTE* r) {
        // A record that names itself as its group is no member and is started from directly.
        return (obj::flagsA(r) & obj::kGroupMember) && obj::groupId(r) != obj::id(r);
    };
    // Each group hands its new id to its members, through nested groups; `done` is the visited
    // set that keeps a cycle from going round.
    auto renumberFrom = [&](std::size_t start) {
        std::vector<std::size_t> work{start};
        while (!work.empty()) {
            const std::size_t i = work.back();
            work.pop_back();
            if (done[i]) continue;
            done[i] = true;
            BYTE* r = entries[i].record;
            // Kept before the id changes, because the members still name their group by the old
            // one.
            const LONG oldId = obj::id(r);
            obj::setId(r, ++counter);
            if (obj::type(r) != obj::kGroup) continue;
            for (std::size_t k = 0; k < entries.size(); ++k) {
                BYTE* m = entries[k].record;
                if (done[k] || !isMember(m) || obj::groupId(m) != oldId) continue;
                obj::setGroupId(m, obj::id(r));
                work.push_back(k);
            }
        }
    };
    // First pass: records that stand outside any group, with groups pulling in their members from
    // there.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!done[i] && !isMember(entries[i].record)) renumberFrom(i);
    // Members whose group was not copied (or that only belong to a cycle) stand on their own.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (done[i]) continue;
        BYTE* r = entries[i].record;
        obj::setFlagsA(r, static_cast<BYTE>(obj::flagsA(r) & ~obj::kGroupMember));
        obj::setGroupId(r, 0);
        renumberFrom(i);
    }
    return true;
}

bool PasteBlock(HGLOBAL block, LONG dx, LONG dy) {
    std::vector<BlockEntry> entries;
    if (!walkBlock(block, entries)) return false;
    for (const BlockEntry& e : entries)
        obj::setFlagsA(e.record, static_cast<BYTE>(obj::flagsA(e.record) & ~obj::kMarked));
    RenumberBlock(block);
    const LONG docDx = dx == 0 ? 0 : DocFromPixelX(dx);
    const LONG docDy = dy == 0 ? 0 : DocFromPixelY(dy);
    HGLOBAL& objects = Doc().currentPage.objects;
    int leftOut = 0;
    for (const BlockEntry& e : entries) {
        if (obj::type(e.record) == obj::kPageText) continue; // the page's own text stays there
        if (!payloadsReadable(e)) {
            ++leftOut;
            continue;
        }
        BYTE record[obj::kSize];
        std::memcpy(record, e.record, obj::kSize);
        rebuildPayload(record, e);
        if (!ChainAppend(objects, record, obj::kSize)) {
            freeUnplaced(record);
            break;
        }
        BYTE* placed = ChainLast(objects);
        if (obj::type(placed) == obj::kTextBox)
            DispatchObjectMessage(placed, objmsg::RefreshFields, objmsg::kShowOnOwnPage, nullptr);
        moveRecord(placed, docDx, docDy);
        InvalidateObject(placed);
    }
    pageChanged();
    if (leftOut > 0) tellLeftOut(leftOut);
    return true;
}

bool DragMarkedToDocument(HWND targetView, LONG dx, LONG dy) {
    const HWND source = CurrentDocumentView();
    // Selecting the target here only tests that it is a document; the source is selected again at
    // once, because the marking and copying work on the current document.
    if (!source || !targetView || targetView == source || !SelectDocument(targetView)) return false;
    SelectDocument(source);
    MarkSelection(Doc().currentPage.objects);
    HGLOBAL block = CopyRecordsToBlock(Doc().currentPage.objects);
    if (!block) return false;
    SelectDocument(targetView);
    if (Doc().tool != doc::kSelectionTool) {
        SendMessage(targetView, WM_COMMAND, kSelectToolCommand, doc::kSelectionTool);
        // The message runs the target window's code, which may select another document, so the
        // target is selected once more before pasting.
        SelectDocument(targetView);
    }
    const bool pasted = PasteBlock(block, dx, dy);
    FreeBlock(block);
    if (!pasted) return false;
    // Deleting works on the current document and relies on the marks MarkSelection set there
    // earlier. The target is selected again at the end and stays current.
    SelectDocument(source);
    DeleteMarkedRecords();
    RecountSelection();
    SelectDocument(targetView);
    return true;
}

bool CopyCommand() {
    DocumentRecord& d = Doc();
    MarkSelection(d.currentPage.objects);
    // Built before the clipboard is opened, so a copy with nothing to offer leaves the clipboard's
    // old contents alone.
    HGLOBAL block = CopyRecordsToBlock(d.currentPage.objects);
    if (!block) return false;
    if (!OpenClipboard(d.viewWindow)) {
        FreeBlock(block);
        return false;
    }
    // Clears the formats left from earlier copies, which would otherwise be offered next to the
    // new objects.
    EmptyClipboard();
    const bool placed = SetClipboardData(ObjectClipboardFormat(), block) != 0;
    // Only a block the clipboard accepted belongs to it.
    if (!placed) FreeBlock(block);
    if (placed) offerPicture();
    CloseClipboard();
    return placed;
}

bool CutCommand() {
    if (Doc().selectedCount == 0) return false;
    StoreUndo(true);
    if (!CopyCommand()) return false; // nothing is deleted that did not reach the clipboard
    // Uses the marks that CopyCommand has just set through MarkSelection, so what is deleted is
    // what was copied.
    DeleteMarkedRecords();
    return true;
}

bool PasteCommand() {
    ClipboardOffer offer = takeOffer();
    bool pasted = false;
    if (offer.objects) {
        // The undo state is stored in each branch, before the page changes, so that a paste with
        // nothing on offer stores none.
        StoreUndo(true);
        pasted = PasteBlock(offer.objects, 0, 0);
    } else if (offer.dib) {
        StoreUndo(true);
        HGLOBAL dib = offer.dib;
        // pastePicture takes the block over; left in the offer, it would be freed a second time by
        // release.
        offer.dib = 0;
        pasted = pastePicture(dib);
    } else if (offer.hasText) {
        StoreUndo(true);
        pasted = pasteText(offer);
    }
    offer.release();
    return pasted;
}

bool ClipboardHasPasteData() {
    // These queries work without opening the clipboard, so nothing has to be closed afterwards.
    return IsClipboardFormatAvailable(ObjectClipboardFormat()) ||
           IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP) ||
           IsClipboardFormatAvailable(CF_TEXT);
}

/*
 * Gives every ordinary page its own text for a field box that stands on a master page. Storing
 * reads the box's text through the access functions and keeps it in a record on the current page's
 * chain; loading looks for that record, then for the one the master page keeps, and puts its text
 * back into the box. A record finds its box by the id in its colour field and its half of a spread
 * by the right-page flag. The code works on the global document's current page, and storing and
 * loading do nothing until the access functions are set.
 */
#include "document/page_texts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/page_fields.h"
#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

PageTextAccess access;

// Not to be confused with isPageText: this recognises the visible text box on a master page, the
// other the hidden record that keeps a text for it.
bool isPageTextBox(const BYTE* r) {
    return obj::isRecord(r) && obj::type(r) == obj::kTextBox && (obj::flagsA(r) & obj::kField) &&
           obj::style(r) == fieldkind::kPageText;
}

bool isPageText(const BYTE* r) {
    return obj::isRecord(r) && obj::type(r) == obj::kPageText;
}

constexpr BYTE kPageTextFlagsA = 0x20;

// For kLeft the last comparison is false == right, so it accepts the records without the
// right-page flag.
bool onSide(const BYTE* r, PageTextSide side) {
    const bool right = (obj::flagsB(r) & obj::kRightPage) != 0;
    return side == PageTextSide::kAny || (side == PageTextSide::kRight) == right;
}

// Items under four bytes are passed over because getI32 reads four. Callers get copied numbers, so
// they hold no pointer into the link chain while they call FindPage.
std::vector<LONG> linksOf(HGLOBAL links) {
    std::vector<LONG> out;
    for (BYTE* item = ChainFirst(links); item; item = ChainNext(item))
        if (ChainItemLength(item) >= 4) out.push_back(bytes::getI32(item));
    return out;
}

HGLOBAL textBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GHND, static_cast<DWORD>(text.size() + 1));
    if (!block) return 0;
    if (auto* p = static_cast<char*>(GlobalLock(block))) std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Each master box the current page shows, with the side its text belongs to.
template <class Visit> void forEachShownPageTextBox(Visit visit) {
    // A master page shows its own boxes, which belong to no side. On a spread, a master linked
    // from both halves has its boxes visited twice, once as left and once as right. The visitor
    // gets pointers into the chains and must not append to them.
    DocumentRecord& d = Doc();
    if (d.currentPage.number < 0) {
        for (BYTE* r = ChainFirst(d.currentPage.objects); r; r = ChainNext(r))
            if (isPageTextBox(r)) visit(r, PageTextSide::kAny);
        return;
    }
    auto fromMasters = [&visit](HGLOBAL links, PageTextSide side) {
        for (LONG m : linksOf(links)) {
            PageRecord master;
            if (!FindPage(m, master)) continue;
            for (BYTE* r = ChainFirst(master.objects); r; r = ChainNext(r))
                if (isPageTextBox(r)) visit(r, side);
        }
    };
    fromMasters(d.currentPage.masterLinks, PageTextSide::kLeft);
    fromMasters(d.partnerLinks, PageTextSide::kRight);
}

// The record a master page keeps for its own box, searched on the master page that holds it.
const BYTE* masterOwnRecord(const BYTE* box) {
    const DocumentRecord& d = Doc();
    const LONG boxId = obj::id(box);
    std::vector<LONG> masters = linksOf(d.currentPage.masterLinks);
    for (LONG m : linksOf(d.partnerLinks)) masters.push_back(m);
    for (LONG m : masters) {
        PageRecord master;
        if (!FindPage(m, master)) continue;
        // The box must be found on this master first; a record naming the same id on some other
        // master does not count.
        bool holdsBox = false;
        for (BYTE* r = ChainFirst(master.objects); r && !holdsBox; r = ChainNext(r))
            holdsBox = obj::isRecord(r) && obj::id(r) == boxId;
        if (!holdsBox) continue;
        // The flag is required because StorePageText sets it for every side but kLeft, so a
        // master's own record, stored with kAny, carries it.
        for (BYTE* r = ChainFirst(master.objects); r; r = ChainNext(r))
            if (isPageText(r) && static_cast<LONG>(obj::color(r)) == boxId &&
                (obj::flagsB(r) & obj::kRightPage))
                return r;
    }
    return nullptr;
}

} // namespace

void SetPageTextAccess(const PageTextAccess& a) {
    access = a;
}

BYTE* FindPageText(LONG boxId, PageTextSide side) {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (isPageText(r) && static_cast<LONG>(obj::color(r)) == boxId && onSide(r, side)) return r;
    return nullptr;
}

void StorePageText(const BYTE* box, PageTextSide side) {
    if (!access.boxText) return;
    const LONG boxId = obj::id(box);
    // The new block is made before the old one is touched, so a failed allocation leaves the page
    // with its previous text.
    HGLOBAL block = textBlock(access.boxText(box));
    if (!block) return;
    DocumentRecord& d = Doc();
    if (BYTE* existing = FindPageText(boxId, side)) {
        HGLOBAL old = obj::dataHandle(existing);
        FreeBlock(old);
        obj::setDataHandle(existing, block);
        return;
    }
    BYTE record[obj::kSize] = {};
    // The counter holds the last id given out: at 41 the record gets 42 and the counter stays at
    // 42.
    obj::setId(record, ++d.nextObjectId);
    obj::setType(record, obj::kPageText);
    obj::setFlagsA(record, kPageTextFlagsA);
    obj::setFlagsB(record, side == PageTextSide::kLeft ? 0 : obj::kRightPage);
    obj::setColor(record, static_cast<COLORREF>(boxId));
    obj::setDataHandle(record, block);
    // Once appended, the record owns the block; if appending fails nobody does, so it is freed
    // here.
    if (!ChainAppend(d.currentPage.objects, record, obj::kSize)) FreeBlock(block);
}

void LoadPageText(BYTE* box, const BYTE* record) {
    if (!access.setBoxText || !record) return;
    const HGLOBAL text = obj::dataHandle(record);
    // The text stays locked during the call because p points into the block. A record without a
    // text block empties the box.
    const char* p = text ? static_cast<const char*>(GlobalLock(text)) : nullptr;
    access.setBoxText(box, p ? p : "");
    if (text) GlobalUnlock(text);
}

bool LoadPageTextFor(BYTE* box, WORD arg) {
    const DocumentRecord& d = Doc();
    const LONG boxId = obj::id(box);
    const BYTE* record = nullptr;
    if (d.currentPage.number < 0) {
        // On the master page itself: the record it keeps for its own box.
        record = FindPageText(boxId, PageTextSide::kRight);
    } else {
        // Any arg other than the partner's reads the left record. The master's own text is only a
        // fallback for a page that has none for this box yet.
        record = FindPageText(boxId, arg == objmsg::kShowFromPartnerMaster ? PageTextSide::kRight
                                                                            : PageTextSide::kLeft);
        if (!record) record = masterOwnRecord(box);
    }
    if (!record) return false;
    LoadPageText(box, record);
    return true;
}

void StorePageTexts() {
    // Storing appends to the current page's chain, so the boxes are found again one by one.
    struct Shown {
        LONG id;
        PageTextSide side;
    };
    std::vector<Shown> shown;
    forEachShownPageTextBox(
        [&shown](const BYTE* box, PageTextSide side) { shown.push_back({obj::id(box), side}); });
    for (const Shown& s : shown) {
        const BYTE* box = nullptr;
        // The side is part of the key, since one master box can be shown on both halves and needs
        // a record for each.
        forEachShownPageTextBox([&box, &s](const BYTE* b, PageTextSide side) {
            if (!box && obj::id(b) == s.id && side == s.side) box = b;
        });
        if (box) StorePageText(box, s.side);
    }
}

void PurgePageTexts() {
    std::vector<LONG> boxes;
    forEachShownPageTextBox([&boxes](const BYTE* box, PageTextSide) { boxes.push_back(obj::id(box)); });
    PageRecord& p = Doc().currentPage;
    for (BYTE* r = ChainFirst(p.objects); r;) {
        // Only the box id is compared, not the side. With boxes 12 and 14 in view, a record for 15
        // goes. Its text is freed first because the handle is lost with the record, and
        // ChainRemove returns the item to go on with.
        if (isPageText(r) &&
            std::find(boxes.begin(), boxes.end(), static_cast<LONG>(obj::color(r))) == boxes.end()) {
            HGLOBAL text = obj::dataHandle(r);
            FreeBlock(text);
            r = ChainRemove(p.objects, r);
            continue;
        }
        r = ChainNext(r);
    }
}

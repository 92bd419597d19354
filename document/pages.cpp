/*
 * Moves the document from page to page and keeps page numbers, master links and the visit history
 * consistent. The page on show lives in the document record: EnterPage fetches it there, and
 * LeavePage puts it back into the page cache. In double-page mode EnterPage also appends the
 * partner's objects, shifted sideways, and LeavePage sorts them apart again, so both calls need
 * the same partner offset. Renumbering and the search for master pages run through
 * ForEachPageRecord, which covers the current page, the cache and the file's index.
 */
#include "document/pages.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/page_file.h"
#include "document/page_texts.h"
#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"

namespace {

bool doublePages() {
    return Doc().pageMode == doc::kDoublePages;
}

// Numbers grow away from zero on both sides, so the partner of 2 is 3 and the partner of -1 is -2.
LONG partnerOf(LONG left) {
    return left < 0 ? left - 1 : left + 1;
}

// A record and the items that follow it up to the next record (its private items).
LONG recordSpan(const BYTE* record) {
    LONG items = 1;
    for (const BYTE* next = ChainNext(record); next && !obj::isRecord(next); next = ChainNext(next))
        ++items;
    return items;
}

// Works on a local copy, so the record in the source chain keeps its place and flag. Just the
// record itself is appended; its private items have to follow through appendItem.
void appendShifted(HGLOBAL& chain, const BYTE* record, LONG dx, bool rightPage) {
    BYTE copy[obj::kSize];
    std::memcpy(copy, record, obj::kSize);
    RECT b = obj::bounds(copy);
    b.left += dx;
    b.right += dx;
    obj::setBounds(copy, b);
    BYTE flags = obj::flagsB(copy);
    obj::setFlagsB(copy, rightPage ? (flags | obj::kRightPage) : (flags & ~obj::kRightPage));
    ChainAppend(chain, copy, obj::kSize);
}

void appendItem(HGLOBAL& chain, const BYTE* item) {
    ChainAppend(chain, item, ChainItemLength(item));
}

// Overwrites the item that already has this page number, so that a later search cannot meet an
// older record first. The item holds the chain handles, not the objects, and the handles it held
// before are not freed here.
void storeInCache(const PageRecord& p) {
    DocumentRecord& d = Doc();
    BYTE packed[page::kSize];
    packPage(p, packed);
    for (BYTE* item = ChainFirst(d.pageCache); item; item = ChainNext(item)) {
        if (ChainItemLength(item) == static_cast<LONG>(page::kSize) &&
            unpackPage(item).number == p.number) {
            std::memcpy(item, packed, page::kSize);
            return;
        }
    }
    ChainAppend(d.pageCache, packed, page::kSize);
}

void removeFromCache(LONG number) {
    DocumentRecord& d = Doc();
    for (BYTE* item = ChainFirst(d.pageCache); item;) {
        if (ChainItemLength(item) == static_cast<LONG>(page::kSize) &&
            unpackPage(item).number == number) {
            // ChainRemove hands back the item that follows, so the loop must not advance again.
            item = ChainRemove(d.pageCache, item);
            continue;
        }
        item = ChainNext(item);
    }
}

bool isPageText(const BYTE* r) {
    return obj::type(r) == obj::kPageText;
}

// Moves the right half of a spread back to the partner page.
void splitSpread(PageRecord& left, LONG partnerOffset) {
    PageRecord partner;
    FindPage(partnerOf(left.number), partner);
    HGLOBAL leftChain = 0;
    HGLOBAL rightChain = 0;
    const LONG split = SpreadSplitX();
    for (BYTE* r = ChainFirst(left.objects); r;) {
        // Private items are consumed together with their record below, so this branch meets only
        // items ahead of the first record.
        if (!obj::isRecord(r)) {
            r = ChainNext(r);
            continue;
        }
        // Page texts are joined without a shift, so their position says nothing about their side
        // and the flag decides. Other objects go by their left edge, which lets an object dragged
        // across the split change pages.
        const bool right = isPageText(r) ? (obj::flagsB(r) & obj::kRightPage) != 0
                                         : obj::bounds(r).left >= split;
        const LONG span = recordSpan(r);
        HGLOBAL& to = right ? rightChain : leftChain;
        if (right && !isPageText(r))
            appendShifted(to, r, -partnerOffset, false);
        else
            appendItem(to, r);
        // The source chain is still intact here; it is freed after the loop, because this walk
        // reads from it. The span counts the record itself, hence the start at 1.
        BYTE* item = ChainNext(r);
        for (LONG i = 1; i < span && item; ++i, item = ChainNext(item)) appendItem(to, item);
        r = item;
    }
    // The partner's old chain held copies of what is now in the spread; its payloads belong to
    // the records just sorted, so only the chain itself goes.
    FreeBlock(partner.objects);
    partner.objects = rightChain;
    FreeBlock(left.objects);
    left.objects = leftChain;
    storeInCache(partner);
    // The handle was borrowed from the partner's record, which keeps it, so it is cleared and not
    // freed.
    Doc().partnerLinks = 0;
}

// Appends copies of the partner's records to the left page and leaves the partner's own chain as
// it is. Until splitSpread runs, both chains refer to the same payloads. With an offset of 21000
// an object at x = 1000 appears at 22000, and the split takes it back to 1000.
void joinSpread(PageRecord& left, LONG partnerOffset) {
    PageRecord partner;
    FindPage(partnerOf(left.number), partner);
    Doc().partnerLinks = partner.masterLinks;
    for (BYTE* r = ChainFirst(partner.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r)) {
            appendItem(left.objects, r);
            continue;
        }
        if (isPageText(r))
            appendItem(left.objects, r);
        else
            appendShifted(left.objects, r, partnerOffset, true);
    }
    if (partner.objects) storeInCache(partner);
}

// Copies the numbers out, so callers can load pages without holding a pointer into the chain.
std::vector<LONG> linksOf(HGLOBAL links) {
    std::vector<LONG> out;
    for (BYTE* item = ChainFirst(links); item; item = ChainNext(item))
        if (ChainItemLength(item) >= 4) out.push_back(bytes::getI32(item));
    return out;
}

LONG refreshChain(HGLOBAL objects, WORD message, WORD arg) {
    LONG any = 0;
    // The walk goes on after the first hit, because every record has to receive the message.
    for (BYTE* r = ChainFirst(objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && DispatchObjectMessage(r, message, arg, nullptr) != 0) any = 1;
    return any;
}

LONG refreshMastersOf(HGLOBAL links, WORD message, WORD arg) {
    LONG any = 0;
    for (LONG m : linksOf(links)) {
        PageRecord master;
        if (FindPage(m, master) && refreshChain(master.objects, message, arg)) any = 1;
    }
    return any;
}

} // namespace

// With a right page edge of 20000 and a left margin of 1500 the split lies at 19500; an object
// whose left edge is exactly there belongs to the right page.
LONG SpreadSplitX() {
    const DocumentRecord& d = Doc();
    return d.pageRect.right - d.marginRect.left + 1000;
}

LONG LeftPageOf(LONG n) {
    // A spread of master pages is entered from its right-hand number: -2 shows -1 | -2.
    return (doublePages() && n < 0) ? n + 1 : n;
}

void EnterPage(LONG n, LONG partnerOffset) {
    DocumentRecord& d = Doc();
    const LONG left = LeftPageOf(n);
    PageRecord page;
    FindPage(left, page);
    // Set again whatever FindPage returned, since the number is the key under which LeavePage
    // stores the page.
    page.number = left;
    d.partnerLinks = 0;
    if (doublePages()) joinSpread(page, partnerOffset);
    page.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
    // Must precede the refresh, which reads the current page and the partner links from the
    // document record.
    d.currentPage = page;
    RefreshPageFields(false);
}

void LeavePage(LONG partnerOffset) {
    DocumentRecord& d = Doc();
    PageRecord& p = d.currentPage;
    p.savedScrollX = d.scrollX;
    p.savedScrollY = d.scrollY;
    // The texts are brought up to date while the spread is still whole, so that splitSpread can
    // hand the right-hand records to the partner.
    PurgePageTexts();
    StorePageTexts();
    if (doublePages()) splitSpread(p, partnerOffset);
    // Has to come last: splitSpread frees the old object chain and gives the page a new one, and
    // an earlier store would leave the freed handle in the cache.
    storeInCache(p);
}

LONG NextPageNumber() {
    const LONG n = Doc().currentPage.number;
    return n < 0 ? n - 1 : n + 1;
}

// Returns 0 when there is no page before this one; -3 leads to -2, and 5 leads to 4.
LONG PreviousPageNumber() {
    const LONG n = Doc().currentPage.number;
    if (n == 1 || n == -1 || n == 0) return 0;
    return n < 0 ? n + 1 : n - 1;
}

void PushPageHistory(LONG number) {
    DocumentRecord& d = Doc();
    BYTE item[4];
    bytes::putI32(item, number);
    ChainAppend(d.pageHistory, item, 4);
    // The oldest entries stand at the front and are dropped first.
    while (ChainCount(d.pageHistory) > kPageHistoryLength)
        ChainRemove(d.pageHistory, ChainFirst(d.pageHistory));
}

bool PopPageHistory(LONG* number) {
    DocumentRecord& d = Doc();
    BYTE* last = ChainLast(d.pageHistory);
    // With an empty history the caller's number is left untouched.
    if (!last) return false;
    *number = bytes::getI32(last);
    ChainRemove(d.pageHistory, last);
    return true;
}

void ClearPageHistory() {
    FreeBlock(Doc().pageHistory);
}

std::vector<LONG> PageHistory() {
    return linksOf(Doc().pageHistory);
}

// ---- inserting, deleting, renumbering ----------------------------------------------------------

namespace {

struct Renumbering {
    LONG n;
    bool inserted;
};

// Only numbers on the same side of zero as n move. Inserting at 3 turns 3 into 4 and leaves 2;
// deleting 3 turns 4 into 3. Inserting at -2 turns -2 into -3. On deletion n itself keeps its
// number, so that page must be gone beforehand or two pages would share it.
LONG renumbered(LONG v, const Renumbering& r) {
    if (r.n > 0) {
        if (v <= 0) return v;
        if (r.inserted) return v >= r.n ? v + 1 : v;
        return v > r.n ? v - 1 : v;
    }
    if (v >= 0) return v;
    if (r.inserted) return v <= r.n ? v - 1 : v;
    return v < r.n ? v + 1 : v;
}

bool renumberLinks(HGLOBAL links, const Renumbering& r) {
    bool changed = false;
    for (BYTE* item = ChainFirst(links); item; item = ChainNext(item)) {
        if (ChainItemLength(item) < 4) continue;
        const LONG v = bytes::getI32(item);
        const LONG w = renumbered(v, r);
        if (w != v) {
            bytes::putI32(item, w);
            changed = true;
        }
    }
    return changed;
}

// Drops links to a master page that is being deleted.
bool dropLinks(HGLOBAL& links, LONG master) {
    bool changed = false;
    for (BYTE* item = ChainFirst(links); item;) {
        if (ChainItemLength(item) >= 4 && bytes::getI32(item) == master) {
            item = ChainRemove(links, item);
            changed = true;
            continue;
        }
        item = ChainNext(item);
    }
    return changed;
}

bool renumberRecord(PageRecord& page, void* context) {
    const auto& r = *static_cast<const Renumbering*>(context);
    const LONG w = renumbered(page.number, r);
    const bool changed = w != page.number;
    page.number = w;
    // A master page that moves takes its links along, so no page shows another master.
    if (r.n < 0) {
        // Dropping comes before renumbering: when -2 is deleted, a link to -3 becomes -2 and would
        // otherwise be dropped as well.
        bool linksChanged = !r.inserted && dropLinks(page.masterLinks, r.n);
        // The call stands left of the || so that it runs even when a link was dropped.
        linksChanged = renumberLinks(page.masterLinks, r) || linksChanged;
        if (linksChanged) page.pageFlags |= page::kChanged;
    }
    // A true result makes ForEachPageRecord pack a cached record again, which is what preserves
    // the new link handle and the changed flag.
    return changed || (r.n < 0 && (page.pageFlags & page::kChanged));
}

} // namespace

bool RenumberPages(LONG n, bool inserted) {
    Renumbering r{n, inserted};
    if (n < 0) {
        // Every page that may link to master pages is brought into memory first, so that its
        // links follow the new numbers and are written with it.
        std::vector<LONG> stored;
        // This pass only collects numbers. Loading inside the callback could alter the page cache
        // while it is being walked.
        ForEachPageRecord(
            [](PageRecord& page, void* context) {
                static_cast<std::vector<LONG>*>(context)->push_back(page.number);
                return false;
            },
            &stored);
        for (LONG number : stored) {
            if (number <= 0) continue;
            PageRecord cached;
            FindPage(number, cached);
        }
        if (!ForEachPageRecord(renumberRecord, &r)) return false;
        // Rewriting the file copies the stored sections with their old links; the new links exist
        // in memory until the document is saved.
        MarkChanged();
        return true;
    }
    return ForEachPageRecord(renumberRecord, &r);
}

bool PageIsCached(LONG n) {
    for (BYTE* item = ChainFirst(Doc().pageCache); item; item = ChainNext(item))
        if (ChainItemLength(item) == static_cast<LONG>(page::kSize) && unpackPage(item).number == n)
            return true;
    return false;
}

bool ReleaseCachedPage(LONG n) {
    DocumentRecord& d = Doc();
    if (n == d.currentPage.number) return false;
    for (BYTE* item = ChainFirst(d.pageCache); item; item = ChainNext(item)) {
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
        PageRecord p = unpackPage(item);
        if (p.number != n) continue;
        // A changed page has edits that the file lacks, and a chain shared with the current page
        // is still in use. Two pages without objects also compare equal here, so an empty page can
        // be refused too.
        if ((p.pageFlags & page::kChanged) || p.objects == d.currentPage.objects) return false;
        // Objects release their payloads first, while the chain that holds their records still
        // exists.
        for (BYTE* r = ChainFirst(p.objects); r; r = ChainNext(r))
            if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
        FreeBlock(p.objects);
        FreeBlock(p.masterLinks);
        ChainRemove(d.pageCache, item);
        return true;
    }
    return false;
}

bool DropCurrentPage() {
    DocumentRecord& d = Doc();
    PageRecord& p = d.currentPage;
    for (BYTE* r = ChainFirst(p.objects); r; r = ChainNext(r))
        if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    FreeBlock(p.objects);
    FreeBlock(p.masterLinks);
    removeFromCache(p.number);
    // DeletePageFromFile also returns false when the document has no file of its own format;
    // nothing needs deleting then, so that counts as success. Later pages keep their numbers until
    // RenumberPages is called.
    return DeletePageFromFile(p.number) || d.path[0] == '\0' || !(d.docFlags & doc::kDocumentFormat);
}

// ---- master pages -----------------------------------------------------------------------------

MasterLink ToggleMasterLink(LONG m) {
    DocumentRecord& d = Doc();
    PageRecord& p = d.currentPage;
    // Master pages have negative numbers, and a page cannot link to itself.
    if (m == p.number || m >= 0) return MasterLink::kUnchanged;
    if (p.number <= 0) return MasterLink::kRefused;
    p.pageFlags |= page::kChanged;
    p.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
    MarkChanged();
    if (dropLinks(p.masterLinks, m)) {
        // Changing the links changes which master boxes the page can see, so its text records are
        // checked again, here and after adding.
        PurgePageTexts();
        return MasterLink::kRemoved;
    }
    BYTE item[4];
    bytes::putI32(item, m);
    ChainAppend(p.masterLinks, item, 4);
    PurgePageTexts();
    return MasterLink::kAdded;
}

bool PageLinksMaster(LONG m) {
    for (LONG v : linksOf(Doc().currentPage.masterLinks))
        if (v == m) return true;
    return false;
}

std::vector<LONG> MasterPageNumbers() {
    std::vector<LONG> found;
    ForEachPageRecord(
        [](PageRecord& page, void* context) {
            auto& out = *static_cast<std::vector<LONG>*>(context);
            if (page.number < 0) out.push_back(page.number);
            return false;
        },
        &found);
    // The same page can be reported by the current record, the cache and the index. Sorting brings
    // equal numbers together for unique and gives the order -1, -2, -3.
    std::sort(found.begin(), found.end(), [](LONG a, LONG b) { return a > b; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

bool RefreshPageFields(bool clockOnly) {
    const DocumentRecord& d = Doc();
    const WORD message = clockOnly ? objmsg::RefreshClock : objmsg::RefreshFields;
    LONG any = refreshChain(d.currentPage.objects, message, objmsg::kShowOnOwnPage);
    // The |= evaluates its right side regardless of earlier results, so the masters are refreshed
    // even when the page's own objects already reported a change.
    any |= refreshMastersOf(d.currentPage.masterLinks, message, objmsg::kShowFromMaster);
    any |= refreshMastersOf(d.partnerLinks, message, objmsg::kShowFromPartnerMaster);
    return any != 0;
}

/*
 * Holds the current document unpacked in one working copy, while each view window keeps a packed
 * block whose handle is in its window word 0. That word is 0 until the first selection and 0xFFFF
 * after release. Switching documents packs the working copy into the old view's block before the
 * new one is unpacked, so changes are carried over. Object creation, selection counts, page lookup
 * and extents work on the working copy, and pages missing from its cache come through an
 * installable loader.
 */
#include "document/document.h"

#include <cstring>

#include "document/dispatch.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/window.h"

namespace {

DocumentRecord workingCopy;
HWND currentView = 0;
PageLoader pageLoader = nullptr;
WindowProcAddress documentFrameProc = nullptr;
DrawingAttributes drawingAttributes;

constexpr WORD kNoDocument = 0xFFFF;

// The lock is given up before returning, so the address is for immediate use and must not be kept
// across a call that may move, resize or free the block.
BYTE* blockAddress(HGLOBAL h) {
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (p) GlobalUnlock(h);
    return p;
}

// Copies the working copy back into the stored block of the current view.
void storeWorkingCopy() {
    // When the view is gone or its record has been released there is no block to write to, and the
    // working copy is simply dropped.
    if (currentView == 0 || !IsWindow(currentView)) return;
    WORD block = GetWindowWord(currentView, 0);
    if (block == 0 || block == kNoDocument) return;
    if (BYTE* stored = blockAddress(block)) packDocument(workingCopy, stored);
}

RECT unite(const RECT& a, const RECT& b) {
    return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Union of the bounds of every object record of a chain; false when there is none.
bool objectsExtent(HGLOBAL objects, RECT& out) {
    bool any = false;
    for (BYTE* item = ChainFirst(objects); item; item = ChainNext(item)) {
        if (!obj::isRecord(item)) continue;
        RECT b = obj::bounds(item);
        // The first bounds are taken as they are. Uniting them with an all-zero start value would
        // pull in the page origin: an object from 1000 to 2000 would yield 0 to 2000.
        out = any ? unite(out, b) : b;
        any = true;
    }
    return any;
}

} // namespace

DocumentRecord& Doc() { return workingCopy; }
HWND CurrentDocumentView() { return currentView; }

BYTE* SelectDocument(HWND view) {
    WORD block = GetWindowWord(view, 0);
    if (block == kNoDocument) return nullptr;
    // Returns without unpacking: the stored block may be older than the working copy, and reading
    // it back would undo changes not yet stored.
    if (view == currentView && block != 0) return blockAddress(block);
    // Has to happen while currentView still names the old view and before workingCopy is
    // overwritten below.
    storeWorkingCopy();
    if (block == 0) {
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, doc::kBlockSize);
        // On failure the previous document stays current, as neither the working copy nor
        // currentView has been touched yet.
        if (block == 0) return nullptr;
        SetWindowWord(view, 0, block);
        workingCopy = DocumentRecord{};
        workingCopy.viewWindow = view;
        packDocument(workingCopy, blockAddress(block));
    } else {
        workingCopy = unpackDocument(blockAddress(block));
    }
    currentView = view;
    return blockAddress(block);
}

void SetDocumentFrameProc(WindowProcAddress proc) { documentFrameProc = proc; }

HWND DocumentOfWindow(HWND window) {
    // Walk up to the top-level window; it is a document frame when its procedure is the frame
    // procedure.
    HWND top = window;
    while (top && GetParent(top)) top = GetParent(top);
    // Until a frame procedure has been set, no window counts as a document frame and the argument
    // comes back unchanged.
    if (!top || !documentFrameProc ||
        reinterpret_cast<const void*>(GetWindowLongPtr(top, GWL_WNDPROC)) != documentFrameProc)
        return window;
    HWND view = static_cast<HWND>(GetWindowWord(top, 0));
    if (view && IsWindow(view)) SelectDocument(view);
    return top;
}

void ReleaseDocumentRecord(HWND view) {
    WORD block = GetWindowWord(view, 0);
    // Clearing currentView keeps a later SelectDocument from packing the working copy into the
    // freed block. The 0xFFFF written at the end, unlike 0, also stops SelectDocument from
    // allocating a new record for the dying view.
    if (view == currentView) {
        workingCopy = DocumentRecord{};
        currentView = 0;
    }
    if (block != 0 && block != kNoDocument) GlobalFree(block);
    SetWindowWord(view, 0, kNoDocument);
}

void MarkChanged() {
    workingCopy.docFlags |= doc::kChanged;
    workingCopy.currentPage.pageFlags |= page::kChanged;
}

void SetPageLoader(PageLoader loader) { pageLoader = loader; }

// The caller gets an unpacked copy, so changing fields of `out` does not change the cached record.
int FindPage(LONG number, PageRecord& out) {
    for (BYTE* item = ChainFirst(workingCopy.pageCache); item; item = ChainNext(item)) {
        // Items of another length are passed over, since unpackPage expects a whole page record.
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
        PageRecord cached = unpackPage(item);
        if (cached.number == number) {
            out = cached;
            return 1;
        }
    }
    if (pageLoader) {
        PageRecord loaded;
        if (pageLoader(number, loaded)) {
            // The requested number is forced into the record before it is cached, so the next
            // lookup finds it whatever number the loader filled in.
            loaded.number = number;
            BYTE packed[page::kSize];
            packPage(loaded, packed);
            ChainAppend(workingCopy.pageCache, packed, page::kSize);
            out = loaded;
            return 2;
        }
    }
    out = PageRecord{};
    out.number = number;
    return 0;
}

DrawingAttributes& CurrentDrawingAttributes() { return drawingAttributes; }

LONG CreateObject(std::int16_t type, const RECT& bounds, HGLOBAL payload, WORD initialFlags) {
    PageRecord& pg = workingCopy.currentPage;
    // The new object can enlarge the page, so the stored extent must be computed again at the next
    // PageExtent.
    pg.pageFlags &= static_cast<BYTE>(~page::kExtentValid);

    BYTE record[obj::kSize] = {};
    // nextObjectId holds the last id given out, hence the increment before use. Ids must be unique
    // within the page, because the record is found again by its id below.
    obj::setId(record, ++workingCopy.nextObjectId);
    obj::setType(record, type);
    RECT b = bounds;
    // A line keeps its start and end point in drawing order; everything else is normalised.
    if (type != obj::kLine) {
        if (b.left > b.right) std::swap(b.left, b.right);
        if (b.top > b.bottom) std::swap(b.top, b.bottom);
    }
    obj::setBounds(record, b);
    // The low byte goes to flags A and the high byte to flags B: 0x0102 sets A to 0x02 and B to
    // 0x01.
    obj::setFlagsA(record, LOBYTE(initialFlags));
    obj::setFlagsB(record, HIBYTE(initialFlags));
    const DrawingAttributes& attrs = drawingAttributes;
    obj::setColor(record, attrs.drawingWithRightButton ? attrs.secondColor : attrs.firstColor);
    obj::setLineWidth(record, attrs.lineWidth);
    obj::setStyle(record, attrs.style);

    if (!ChainAppend(pg.objects, record, obj::kSize)) return 1;
    BYTE* created = ChainLast(pg.objects);
    LONG answer = DispatchObjectMessage(created, objmsg::Created, payload, nullptr);
    // The handler may have grown the chain; find the record again by its id.
    LONG id = obj::id(record);
    for (BYTE* item = ChainFirst(pg.objects); item; item = ChainNext(item)) {
        if (obj::isRecord(item) && obj::id(item) == id) {
            obj::setFlagsA(item, obj::flagsA(item) | obj::kSelected);
            break;
        }
    }
    RecountSelection();
    return answer;
}

// lastSelected points into the object chain and goes stale when the chain moves, so this must run
// again after a change to the chain or to the selection flags. Group members are left out of
// topLevelCount but do count as selected when their flag is set.
void RecountSelection() {
    DocumentRecord& d = workingCopy;
    d.topLevelCount = d.selectedCount = d.selectedGroups = 0;
    d.lastSelected = nullptr;
    for (BYTE* item = ChainFirst(d.currentPage.objects); item; item = ChainNext(item)) {
        if (!obj::isRecord(item)) continue;
        if (!(obj::flagsA(item) & obj::kGroupMember)) ++d.topLevelCount;
        if (obj::flagsA(item) & obj::kSelected) {
            ++d.selectedCount;
            if (obj::type(item) == obj::kGroup) ++d.selectedGroups;
            d.lastSelected = item;
        }
    }
}

RECT PageExtent(PageRecord& pg) {
    if (pg.pageFlags & page::kExtentValid) return pg.extent;
    RECT extent{0, 0, 0, 0};
    bool any = objectsExtent(pg.objects, extent);
    // The header has no step because the body takes it: after a removal the loop goes on with the
    // item ChainRemove returns, otherwise with ChainNext.
    for (BYTE* link = ChainFirst(pg.masterLinks); link;) {
        LONG master = bytes::getI32(link);
        PageRecord masterPage;
        if (FindPage(master, masterPage) == 0) {
            // The master page no longer exists: drop the link.
            link = ChainRemove(pg.masterLinks, link);
            continue;
        }
        RECT m;
        if (objectsExtent(masterPage.objects, m)) {
            extent = any ? unite(extent, m) : m;
            any = true;
        }
        link = ChainNext(link);
    }
    // A page without objects, its masters included, gets 0,0,0,0, and that too is marked valid.
    pg.extent = extent;
    pg.pageFlags |= page::kExtentValid;
    return extent;
}

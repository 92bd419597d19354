#include "view/undo.h"

#include "document/dispatch.h"
#include "document/document.h"
#include "document/file_format.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/user/update.h"
#include "platform/user/window.h"

namespace {

struct Snapshot {
    HGLOBAL page = 0;     // the page as a page section
    HGLOBAL pageText = 0; // the section's text block
    HGLOBAL creation = 0; // the shape in progress
    HWND window = 0;
};

Snapshot& undoState() {
    static Snapshot s;
    return s;
}

UndoHooks& hooks() {
    static UndoHooks h;
    return h;
}

bool& multiStep() {
    static bool running = false;
    return running;
}

void freeSnapshot(Snapshot& s) {
    FreeBlock(s.page);
    FreeBlock(s.pageText);
    FreeBlock(s.creation);
    s.window = 0;
}

bool takeSnapshot(Snapshot& into) {
    DocumentRecord& d = Doc();
    Snapshot s;
    if (!SerialisePage(d.currentPage, d.guides, s.pageText, s.page)) return false;
    s.window = d.viewWindow;
    into = s;
    return true;
}

void freeRecords(HGLOBAL& chain) {
    for (BYTE* r = ChainFirst(chain); r; r = ChainNext(r))
        if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    FreeBlock(chain);
}

// Rebuilds the page from the snapshot into a fresh record first, so that a snapshot that cannot
// be read leaves the current page as it is.
bool rebuildFrom(const Snapshot& s) {
    DocumentRecord& d = Doc();
    PageRecord fresh;
    fresh.number = d.currentPage.number;
    if (!RebuildPage(fresh, s.pageText, s.page, d.guides)) return false;
    PageRecord& current = d.currentPage;
    freeRecords(current.objects);
    FreeBlock(current.masterLinks);
    current.objects = fresh.objects;
    current.masterLinks = fresh.masterLinks;
    current.pageFlags =
        static_cast<BYTE>((current.pageFlags | page::kChanged) & ~page::kExtentValid);
    return true;
}

void repaintDocument() {
    const DocumentRecord& d = Doc();
    if (d.viewWindow && IsWindow(d.viewWindow)) InvalidateRect(d.viewWindow, nullptr, TRUE);
    if (d.sidebarWindow && IsWindow(d.sidebarWindow))
        InvalidateRect(d.sidebarWindow, nullptr, TRUE);
}

} // namespace

void StoreUndo(bool forced) {
    // Checked before the old snapshot goes: it is the one that covers the whole operation.
    if (!forced && multiStep()) return;
    DiscardUndo();
    if (Doc().fileFlags & doc::kUndoOff) return;
    Snapshot s;
    if (!takeSnapshot(s)) return; // out of memory: no undo rather than a wrong one
    if (hooks().copyShapeInProgress) s.creation = hooks().copyShapeInProgress();
    undoState() = s;
}

void DiscardUndo() {
    freeSnapshot(undoState());
}

bool UndoAvailable() {
    return undoState().page != 0;
}

bool Undo() {
    Snapshot& stored = undoState();
    DocumentRecord& d = Doc();
    if (!stored.page || stored.window != d.viewWindow) return false;
    Snapshot now;
    if (!takeSnapshot(now)) return false;
    if (hooks().copyShapeInProgress) now.creation = hooks().copyShapeInProgress();
    if (hooks().cancelBitmapRegion) hooks().cancelBitmapRegion();
    if (!rebuildFrom(stored)) {
        freeSnapshot(now);
        return false;
    }
    HGLOBAL creation = stored.creation;
    stored.creation = 0;
    freeSnapshot(stored);
    stored = now;
    if (creation && hooks().restoreShapeInProgress)
        hooks().restoreShapeInProgress(creation);
    else
        FreeBlock(creation);
    d.docFlags |= doc::kChanged;
    RecountSelection();
    repaintDocument();
    return true;
}

void SetMultiStepTextOperation(bool running) {
    multiStep() = running;
}

void SetUndoHooks(const UndoHooks& h) {
    hooks() = h;
}

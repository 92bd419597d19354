// The view window of a document (class "DC"): every message first makes the view's document
// current.
#include "document/dispatch.h"
#include "document/document.h"
#include "document/pages.h"
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/timers.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/document_frame.h"
#include "shell/ruler_commands.h"
#include "shell/shell_state.h"
#include "shell/subsystem_calls.h"
#include "shell/page_commands.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/search.h"
#include "text/flow_boxes.h"
#include "text/run_around.h"
#include "ui/rulers/rulers.h"
#include "platform/user/vkeys.h"
#include "view/keyboard_moves.h"
#include "view/margin_drag.h"
#include "view/mouse.h"
#include "view/object_commands.h"
#include "view/view_layout.h"

namespace {

constexpr UINT kFieldClockTimer = 2;
constexpr WORD kNoDocument = 0xFFFF;

// Releases the objects of a page (each frees its payload first) and its master links.
void freePageChains(HGLOBAL& objects, HGLOBAL& masterLinks) {
    for (BYTE* item = ChainFirst(objects); item; item = ChainNext(item))
        if (obj::isRecord(item)) DispatchObjectMessage(item, objmsg::Free, 0, nullptr);
    FreeBlock(objects);
    FreeBlock(masterLinks);
}

// The cached pages and the current page; a current page that is also in the cache is freed once.
void releasePages(DocumentRecord& d) {
    bool currentCached = false;
    for (BYTE* item = ChainFirst(d.pageCache); item; item = ChainNext(item)) {
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
        PageRecord cached = unpackPage(item);
        if (cached.objects && cached.objects == d.currentPage.objects) currentCached = true;
        freePageChains(cached.objects, cached.masterLinks);
    }
    FreeBlock(d.pageCache);
    if (currentCached) d.currentPage.objects = d.currentPage.masterLinks = 0;
    freePageChains(d.currentPage.objects, d.currentPage.masterLinks);
}

void viewDestroyed(HWND view) {
    KillTimer(view, kFieldClockTimer);
    LeaveCurrentPage();
    DocumentRecord& d = Doc();
    releasePages(d);
    FreeBlock(d.guides);
    FreeBlock(d.pageHistory);
    ShellState& s = Shell();
    if (s.paperBrush) {
        DeleteObject(s.paperBrush);
        s.paperBrush = 0;
        s.paperColor = 0;
    }
    ReleaseDocumentRecord(view);
}

// The chain tool's click and a click on a text box's corner square belong to the flow boxes.
bool pressOnPage(HWND, UINT msg, POINT at, BYTE* record) {
    if (Doc().tool == text::kChainTool) {
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
            text::ChainPopup(text::kChainClick, record);
        return true;
    }
    if (msg != WM_LBUTTONDOWN) return false;
    BYTE* corner = text::FlowCornerAt(at);
    if (!corner) return false;
    text::ChainPopup(text::kChainShow, corner);
    return true;
}

// Text that flows around an object, or a box that moved, is laid out again.
void objectMoved(const BYTE* record, const RECT& before) {
    if ((obj::flagsB(record) & obj::kTextInteracts) || obj::type(record) == obj::kTextBox)
        text::RelayoutBoxesUnder(before, obj::bounds(record));
}

// What the view's mouse handling asks of the shell: whether a tool chosen to stay stays after
// drawing, and which object's popup menu is open.
void installMouseHooks() {
    ViewMouseHooks h;
    h.toolKept = [] { return Routing().toolChosenByKey; };
    h.setPopupObject = [](LONG position) { Routing().popupObjectPosition = position; };
    h.endTextEditing = [] { text::BeginEditing(0); };
    h.pressOnPage = pressOnPage;
    h.objectMoved = objectMoved;
    h.textBoxDrawn = [](BYTE* record, bool edit) {
        // A flow box joins its chain; any other new box is typed into at once.
        if (!text::LinkDrawnFlowBox(record) && edit) text::BeginEditingRecord(record);
    };
    SetViewMouseHooks(h);
    SetTextReflowHook(text::RelayoutBoxesUnder);
    text::SetPageSwitcher([](LONG n) { GoToPage(Doc().viewWindow, n); });
    text::SetToolSelector([](WORD tool) { SelectTool(Doc().viewWindow, tool); });
    text::SetSearchPageVisitor([](LONG n, bool show) {
        if (show)
            GoToPage(Doc().viewWindow, n);
        else
            VisitPageQuietly(n);
    });
}

void paintView(HWND view) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(view, &ps);
    PaintDocumentView(view, hdc, ps.rcPaint);
    EndPaint(view, &ps);
}

} // namespace

LRESULT CALLBACK DDOCUPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static const bool hooked = (installMouseHooks(), true);
    (void)hooked;
    if (GetWindowWord(hwnd, 0) != kNoDocument) SelectDocument(hwnd);
    // Typing, the editing commands and focus go to the text box being edited first.
    if (!Routing().popupObjectPosition && text::TextViewMessage(hwnd, msg, wParam, lParam))
        return 0;
    switch (msg) {
    case WM_COMMAND:
        return RouteCommand(hwnd, wParam, lParam);
    case WM_PAINT:
        RemoveCrosshair();
        paintView(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case kScrollViewVertically:
    case kScrollViewHorizontally:
        HandleViewScrollMessage(hwnd, msg, lParam);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        HandleViewWheel(hwnd, msg, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (msg == WM_MOUSEMOVE) FollowMouseOnRulers(lParam);
        if (HandleMarginDrag(hwnd, msg, lParam)) return 0;
        if (HandleViewMouse(hwnd, msg, wParam, lParam)) return 0;
        break;
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        if (HandleViewMouse(hwnd, msg, wParam, lParam)) return 0;
        break;
    case WM_SETCURSOR:
        // Over the page the cursor is set on every mouse move.
        if (HandleViewMouse(hwnd, msg, wParam, lParam)) return TRUE;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            CycleSelection(hwnd);
            return 0;
        }
        break;
    case rulermsg::kParagraphData:
    case rulermsg::kPopup:
    case rulermsg::kAddGuide:
        HandleRulerMessage(hwnd, msg, wParam, lParam);
        return 0;
    case WM_TIMER:
        // Timers belong to picture selection and page fields; nothing runs while printing.
        if (wParam == kFieldClockTimer) {
            // Nor while a search walks the pages (the page shown is not the current one); a
            // clock field whose text changed is shown again at once.
            if (!(Doc().docFlags & doc::kPrinting) && !text::SearchRunning() &&
                RefreshPageFields(true))
                InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        HandleViewMouse(hwnd, msg, wParam, lParam);
        return 0;
    case text::kFlowMessage:
        text::HandleFlowMessage(static_cast<HGLOBAL>(wParam));
        return 0;
    case kActivateAppState:
        return 0;
    case WM_DESTROY:
        viewDestroyed(hwnd);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

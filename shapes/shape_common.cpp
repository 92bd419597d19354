/*
 * Reads and writes two-number payload blocks, invalidates a record's area and runs the mouse loop
 * behind handle drags. A drag keeps an InvertedDrawing alive for its whole length and passes
 * TrackHandle a step callback, which erases and redraws the figure at each new position.
 * TrackHandle and RepaintRecord take the view from Doc() and leave early if it is not a window.
 */
#include "shapes/shape_common.h"

#include "document/document.h"
#include "document/records.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "view/view_geometry.h"

namespace shape {

// Leaves both outputs untouched on failure, so callers must initialise them or test the result.
bool ReadPair(HGLOBAL block, std::int16_t& first, std::int16_t& second) {
    if (!block || GlobalSize(block) < 4) return false;
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    if (!p) return false;
    first = bytes::getI16(p);
    second = bytes::getI16(p + 2);
    GlobalUnlock(block);
    return true;
}

bool WritePair(HGLOBAL block, std::int16_t first, std::int16_t second) {
    if (!block || GlobalSize(block) < 4) return false;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p) return false;
    bytes::putI16(p, first);
    bytes::putI16(p + 2, second);
    GlobalUnlock(block);
    return true;
}

HGLOBAL NewPair(std::int16_t first, std::int16_t second) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
    // A block that cannot be filled is freed here, so the caller gets either a complete pair or 0.
    if (block && !WritePair(block, first, second)) {
        GlobalFree(block);
        return 0;
    }
    return block;
}

void RepaintRecord(const BYTE* record) {
    HWND view = Doc().viewWindow;
    if (!IsWindow(view)) return;
    RECT r = ObjectScreenRect(record);
    r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
    InvalidateRect(view, &r, TRUE);
}

InvertedDrawing::InvertedDrawing(HWND v) : view(v), dc(GetDC(v)) {
    oldRop = SetROP2(dc, R2_NOT);
    oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
}

// Restores what the constructor replaced before giving the DC back; the stock pen and brush need
// no deletion.
InvertedDrawing::~InvertedDrawing() {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetROP2(dc, oldRop);
    ReleaseDC(view, dc);
}

POINT TrackHandle(POINT start, const std::function<void(POINT)>& step, bool* moved) {
    HWND view = Doc().viewWindow;
    POINT last = start;
    if (moved) *moved = false;
    if (!IsWindow(view)) return last;
    // Capture keeps mouse messages coming to the view when the pointer leaves it.
    SetCapture(view);
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == WM_MOUSEMOVE) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            if (p.x == last.x && p.y == last.y) continue;
            last = p;
            if (moved) *moved = true;
            step(p);
            continue;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // The release may arrive at a position no move message reported; it then counts as one
            // last step.
            if (p.x != last.x || p.y != last.y) {
                last = p;
                if (moved) *moved = true;
                step(p);
            }
            break;
        }
        // Keyboard input waits; painting and timers go on.
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) continue;
        DispatchMessage(&msg);
    }
    // WM_QUIT ends this loop and is used up by it, so it is posted again for the outer message
    // loop.
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    ReleaseCapture();
    return last;
}

void StartNewShape(BYTE* record, bool rotatable, bool filled) {
    obj::setFlagsA(record, obj::flagsA(record) | obj::kFrameHandles);
    if (rotatable) obj::setFlagsB(record, obj::flagsB(record) | obj::kRotatable);
    if (filled) obj::setStyle(record, CurrentDrawingAttributes().fillStyle);
}

} // namespace shape

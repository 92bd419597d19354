/*
 * Collects the points of a polygon, polyline or curve from mouse clicks in a message loop of its
 * own, previews the unfinished shape and turns the result into a page object. ClickPoints fills
 * the one application-wide chain held by progress(), and PaintShapeInProgress draws from that same
 * chain. Points are stored in document units, snapped to the grid, and converted to view pixels
 * for the rubber line and the repaint areas. At the end the chain leaves the shared state and
 * belongs to the caller.
 */
#include "view/point_creation.h"

#include <algorithm>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "view/tracking.h"
#include "view/undo.h"

namespace {

constexpr int kMaxClickedItems = 1020;
constexpr LONG kSegmentRepaintMargin = 5;

// A single instance serves the whole program, so ClickPoints first frees whatever chain is still
// here. The button is noted at the press, which fixes the choice between first and second colour
// for the preview.
struct InProgress {
    HGLOBAL chain = 0;
    WORD tool = 0;
    bool rightButton = false;
};

InProgress& progress() {
    static InProgress p;
    return p;
}

bool appendPoint(HGLOBAL& chain, POINT doc) {
    BYTE item[8];
    bytes::putI32(item, doc.x);
    bytes::putI32(item + 4, doc.y);
    return ChainAppend(chain, item, 8);
}

// A missing item, or one that is not 8 bytes long, reads as (0, 0), which a caller cannot tell
// from a real point there.
POINT pointAt(HGLOBAL chain, LONG index) {
    const BYTE* item = ChainAt(chain, index);
    if (!item || ChainItemLength(item) != 8) return POINT{};
    return POINT{bytes::getI32(item), bytes::getI32(item + 4)};
}

POINT viewOf(POINT doc) {
    const RECT r = DocRectToView(RECT{doc.x, doc.y, doc.x, doc.y});
    return POINT{r.left, r.top};
}

POINT docOf(POINT view) {
    POINT p = DocFromViewPoint(view);
    SnapToGrid(&p, 1, kSnapX | kSnapY);
    return p;
}

LONG clickedPoints(const PointClicks& clicks, HGLOBAL chain) {
    const LONG items = ChainCount(chain);
    return clicks.pairs ? items / 2 : items;
}

// The inverted rubber line from the last point to the pointer, and the closing one back to the
// first point; drawn twice it disappears.
struct Feedback {
    HDC dc = 0;
    bool drawn = false;
    POINT from{};
    POINT first{};
    POINT to{};
    bool closing = false;
    // R2_NOT inverts the pixels under the pen, so the erasing call must find the same end points
    // and `closing` value as the drawing one. Change them only after erase().
    void toggle() {
        const int oldRop = SetROP2(dc, R2_NOT);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveTo(dc, from.x, from.y);
        LineTo(dc, to.x, to.y);
        if (closing) {
            MoveTo(dc, to.x, to.y);
            LineTo(dc, first.x, first.y);
        }
        SelectObject(dc, oldPen);
        SetROP2(dc, oldRop);
        drawn = !drawn;
    }
    void erase() {
        if (drawn) toggle();
    }
};

void repaintSegment(HWND view, POINT a, POINT b) {
    // A 3-pixel line grows the box by 3 + 5 = 8, so the segment (10, 20) to (40, 20) repaints (2,
    // 12) to (48, 28).
    const LONG grow = std::max<LONG>(1, LineWidthPixels(CurrentDrawingAttributes().lineWidth)) +
                      kSegmentRepaintMargin;
    RECT r{std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
           std::max(a.y, b.y) + grow};
    InvalidateRect(view, &r, FALSE);
}

void repaintChain(HWND view, HGLOBAL chain) {
    POINT last{};
    bool any = false;
    for (LONG i = 0; i < ChainCount(chain); ++i) {
        const POINT p = viewOf(pointAt(chain, i));
        if (any) repaintSegment(view, last, p);
        last = p;
        any = true;
    }
    // A one-point chain has no segment; this call gives it a box of its own.
    if (any) repaintSegment(view, last, last);
}

POINT pointerOf(HWND view, const MSG& m) {
    POINT p = m.pt;
    ScreenToClient(view, &p);
    return p;
}

// Grid snapping comes first, then the Ctrl and Shift constraint relative to the anchor, which is
// also given the unsnapped pointer.
POINT constrained(POINT raw, POINT anchor, const MSG& m) {
    const DocumentRecord& d = Doc();
    POINT p = raw;
    if (d.gridX != 0 || d.gridY != 0) p = SnapViewPoint(p);
    const bool ctrl = (m.wParam & MK_CONTROL) != 0 || GetKeyState(VK_CONTROL) < 0;
    const bool shift = (m.wParam & MK_SHIFT) != 0 || GetKeyState(VK_SHIFT) < 0;
    return ConstrainPoint(p, anchor, raw, ctrl, shift);
}

bool isMouse(UINT m) {
    return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}

} // namespace

HGLOBAL ClickPoints(HWND view, POINT press, const PointClicks& clicks) {
    InProgress& ip = progress();
    FreeBlock(ip.chain);
    ip.tool = clicks.tool;
    ip.rightButton = CurrentDrawingAttributes().drawingWithRightButton;
    const POINT first = docOf(press);
    const int copies = clicks.pairs ? 2 : 1;
    for (int i = 0; i < copies; ++i)
        if (!appendPoint(ip.chain, first)) {
            FreeBlock(ip.chain);
            return 0;
        }
    if (clicks.added) clicks.added(ip.chain);
    if (!IsWindow(view)) {
        HGLOBAL out = ip.chain;
        ip.chain = 0;
        return out;
    }
    SetCapture(view);
    Feedback fb;
    fb.dc = GetDC(view);
    fb.first = viewOf(first);
    POINT last = fb.first; // the last point in view pixels
    bool following = true; // the button of the press is still down
    bool quit = false;
    MSG m{};
    while (true) {
        // Checked before each message. With pairs, 510 points make 1020 items and clicking goes
        // on; the 511th makes 1022 and ends the shape.
        if (clickedPoints(clicks, ip.chain) * copies > kMaxClickedItems) break;
        if (clicks.lastPoint > 0 && clickedPoints(clicks, ip.chain) >= clicks.lastPoint) break;
        if (!GetMessage(&m, 0, 0, 0)) {
            quit = true;
            break;
        }
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
        if (!isMouse(m.message)) {
            // Painting covers the rubber line: it is drawn again at the next move.
            if (m.message == WM_PAINT && fb.drawn) fb.erase();
            DispatchMessage(&m);
            continue;
        }
        // The first release of a double click has already had its chance to place a point, so the
        // second press ends the shape without adding another.
        if (m.message == WM_LBUTTONDBLCLK || m.message == WM_RBUTTONDOWN ||
            m.message == WM_RBUTTONDBLCLK)
            break;
        const POINT raw = pointerOf(view, m);
        if (m.message == WM_MOUSEMOVE) {
            fb.erase();
            following = true;
            fb.from = last;
            fb.to = constrained(raw, last, m);
            fb.closing = clicks.closing && ChainCount(ip.chain) >= 2;
            fb.toggle();
            continue;
        }
        // A release counts once per move: `following` drops here and returns with the next
        // WM_MOUSEMOVE, so repeated clicks on one spot add nothing.
        if ((m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) && following) {
            fb.erase();
            following = false;
            const POINT end = constrained(raw, last, m);
            const POINT doc = docOf(end);
            const POINT previous = pointAt(ip.chain, ChainCount(ip.chain) - 1);
            // A release that snaps to the point already stored, as when the initial press is let
            // go without moving, adds no duplicate.
            if (doc.x == previous.x && doc.y == previous.y) continue;
            bool ok = true;
            for (int i = 0; i < copies && ok; ++i)
                ok = appendPoint(ip.chain, doc);
            if (!ok) break; // memory: the shape ends with what was collected
            if (clicks.added) clicks.added(ip.chain);
            const POINT placed = viewOf(doc);
            // For curves `added` may have placed handles, so the whole chain is repainted and not
            // just the newest segment.
            if (clicks.pairs)
                repaintChain(view, ip.chain);
            else
                repaintSegment(view, last, placed);
            last = placed;
            UpdateWindow(view);
        }
    }
    fb.erase();
    ReleaseDC(view, fb.dc);
    ReleaseCapture();
    // GetMessage took WM_QUIT off the queue; posting it again lets the outer message loop end too.
    if (quit) PostQuitMessage(static_cast<int>(m.wParam));
    HGLOBAL out = ip.chain;
    // Cleared before the repaint, so ShapeInProgress reports nothing once the caller holds the
    // chain.
    ip.chain = 0;
    repaintChain(view, out);
    return out;
}

bool CreateFromPoints(std::int16_t type, HGLOBAL chain, int least, bool rightButton) {
    if (ChainCount(chain) < least) {
        FreeBlock(chain);
        return false;
    }
    StoreUndo(true);
    const POINT p = pointAt(chain, 0);
    DrawingAttributes& a = CurrentDrawingAttributes();
    const bool before = a.drawingWithRightButton;
    // The button reaches CreateObject through the shared attributes, so the flag is set for this
    // one call and then put back.
    a.drawingWithRightButton = rightButton;
    const LONG count = ChainCount(Doc().currentPage.objects);
    CreateObject(type, RECT{p.x, p.y, p.x, p.y}, chain, obj::kSelected);
    a.drawingWithRightButton = before;
    return ChainCount(Doc().currentPage.objects) > count;
}

HGLOBAL ShapeInProgress() {
    return progress().chain;
}

void PaintShapeInProgress(HDC dc) {
    const InProgress& ip = progress();
    if (!ip.chain || !dc) return;
    const bool curve = ip.tool == obj::kSmoothCurve || ip.tool == obj::kCurveSegment;
    const DrawingAttributes& a = CurrentDrawingAttributes();
    // This temporary record borrows the chain, which stays owned by the shape in progress.
    BYTE record[obj::kSize] = {};
    obj::setType(record, curve ? obj::kSmoothCurve : obj::kPolyline);
    obj::setColor(record, ip.rightButton ? a.secondColor : a.firstColor);
    obj::setLineWidth(record, a.lineWidth);
    obj::setDataHandle(record, ip.chain);
    HDC previous = SetPageDC(dc);
    DispatchObjectMessage(record, objmsg::Paint, 0, nullptr);
    SetPageDC(previous);
}

/*
 * Runs one mouse drag as a nested message loop that ends at the button release, at the callback's
 * wish or when the program quits. Each new position reaches the callback twice: to erase while the
 * context still holds the old point, then to draw with the snapped and constrained one. The
 * standard feedback is drawn by inversion, so every drawing needs exactly one matching erasure.
 * TrackContext carries all the state, and its phase also travels back: a callback that writes the
 * keep-going phase is stepped again without new input. The remaining functions format real numbers
 * for the status line and set cursors.
 */
#include "view/tracking.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/document.h"
#include "document/object_types.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "view/mouse.h"
#include "view/status.h"
#include "view/view_layout.h"

namespace {

constexpr UINT kRulerPointer = 1129; // the ruler follows the pointer

bool isButtonUp(UINT m) {
    return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_NCLBUTTONUP || m == WM_NCRBUTTONUP;
}
bool isMove(UINT m) {
    return m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE;
}

// The pointer in view coordinates: messages of other windows count as well, since the view
// holds the capture and the pointer may leave it.
POINT pointerOf(HWND view, const MSG& m) {
    // MSG::pt is in screen coordinates for client and non-client messages alike, while lParam
    // differs between them, so one conversion serves both.
    POINT p = m.pt;
    ScreenToClient(view, &p);
    return p;
}

// GetKeyState answers as of the message last taken from the queue, so the keys fit the input being
// handled.
void readKeys(TrackContext& ctx) {
    ctx.ctrl = GetKeyState(VK_CONTROL) < 0;
    ctx.shift = GetKeyState(VK_SHIFT) < 0;
}

// Only mouse and key input is taken; everything else waits for the end of the drag.
bool nextInput(MSG& m) {
    if (PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) return true;
    if (PeekMessage(&m, 0, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_REMOVE)) return true;
    if (PeekMessage(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return true;
    if (GetMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST)) return true;
    PostQuitMessage(static_cast<int>(m.wParam)); // the main loop still has to see it
    return false;
}

// Only looks, with PM_NOREMOVE: the release stays queued for nextInput, and its message gives the
// end point.
bool buttonUpQueued() {
    MSG m;
    return PeekMessage(&m, 0, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) ||
           PeekMessage(&m, 0, WM_RBUTTONUP, WM_RBUTTONUP, PM_NOREMOVE) ||
           PeekMessage(&m, 0, WM_NCLBUTTONUP, WM_NCLBUTTONUP, PM_NOREMOVE) ||
           PeekMessage(&m, 0, WM_NCRBUTTONUP, WM_NCRBUTTONUP, PM_NOREMOVE);
}

// Snaps, constrains, then locks. A later stage overrides an earlier one, so a Ctrl diagonal may
// leave the grid, but a locked axis keeps the start's coordinate.
POINT adjusted(const TrackContext& ctx, POINT raw) {
    POINT p = raw;
    const DocumentRecord& d = Doc();
    if (ctx.snap && (d.gridX != 0 || d.gridY != 0)) p = SnapViewPoint(p);
    p = ConstrainPoint(p, ctx.anchor, ctx.start, ctx.ctrl, ctx.shift);
    if (ctx.lockX) p.x = ctx.start.x;
    if (ctx.lockY) p.y = ctx.start.y;
    return p;
}

void tellPointer(const TrackContext& ctx) {
    MoveCrosshair(&ctx.point);
    if (HWND ruler = Doc().rulerWindow)
        SendMessage(ruler, kRulerPointer, 0,
                    MAKELPARAM(static_cast<WORD>(ClampToScreen(ctx.point.x)),
                               static_cast<WORD>(ClampToScreen(ctx.point.y))));
}

bool call(TrackContext& ctx, int phase) {
    ctx.phase = phase;
    const bool stop = ctx.callback(ctx) != 0;
    tellPointer(ctx);
    return stop;
}

// One step to a new pointer position: erase, move, draw. True when the callback ends the drag.
bool step(TrackContext& ctx, POINT raw) {
    // Set before the erase call, because automatic scrolling runs there and looks at the new
    // pointer.
    ctx.pointer = raw;
    if (call(ctx, track::kErase)) return true;
    // The draw call overwrites the phase, so the wish to keep going is saved here and put back
    // afterwards.
    const bool keepGoing = ctx.phase == track::kKeepGoing;
    // Must follow the erase call, since scrolling there shifts the anchor and start that the
    // constraints use.
    ctx.point = adjusted(ctx, raw);
    if (call(ctx, track::kDraw)) return true;
    ctx.phase = keepGoing ? track::kKeepGoing : track::kDraw;
    return false;
}

bool isModifier(const MSG& m) {
    return (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN ||
            m.message == WM_SYSKEYUP) &&
           (m.wParam == VK_SHIFT || m.wParam == VK_CONTROL);
}

void drawFeedback(TrackContext& ctx) {
    if (ctx.feedback) {
        ctx.feedback(ctx, ctx.dc);
        return;
    }
    RECT r{std::min(ctx.drawnAnchor.x, ctx.drawnPoint.x),
           std::min(ctx.drawnAnchor.y, ctx.drawnPoint.y),
           std::max(ctx.drawnAnchor.x, ctx.drawnPoint.x),
           std::max(ctx.drawnAnchor.y, ctx.drawnPoint.y)};
    if (ctx.drawing) {
        const int oldRop = SetROP2(ctx.dc, R2_NOT);
        HGDIOBJ oldBrush = SelectObject(ctx.dc, GetStockObject(NULL_BRUSH));
        HGDIOBJ oldPen = SelectObject(ctx.dc, GetStockObject(BLACK_PEN));
        ctx.drawing(ctx.dc, r, ctx.record);
        SelectObject(ctx.dc, oldPen);
        SelectObject(ctx.dc, oldBrush);
        SetROP2(ctx.dc, oldRop);
        return;
    }
    // The edges lie on the anchor and the point, both included.
    RECT edges{r.left, r.top, r.right + 1, r.bottom + 1};
    DrawRectEdges(ctx.dc, edges, DSTINVERT);
}

// Keeps copies of the coordinates it draws with, so that hide inverts the same pixels again even
// when the anchor or point has changed in between.
void show(TrackContext& ctx) {
    ctx.drawnAnchor = ctx.anchor;
    ctx.drawnPoint = ctx.point;
    drawFeedback(ctx);
    ctx.drawn = true;
}

void hide(TrackContext& ctx) {
    if (!ctx.drawn) return;
    drawFeedback(ctx);
    ctx.drawn = false;
}

void showSize(const TrackContext& ctx) {
    ShowSizeStatus(DocFromPixelX(std::abs(ctx.point.x - ctx.anchor.x)),
                   DocFromPixelY(std::abs(ctx.point.y - ctx.anchor.y)));
}

// The travel is measured from the scroll position rather than taken from the request, because the
// view may move by a different amount or not at all.
LONG scrollBy(HWND view, UINT message, LONG amount) {
    DocumentRecord& d = Doc();
    const LONG before = message == kScrollViewVertically ? d.scrollY : d.scrollX;
    SendMessage(view, message, 0, static_cast<LPARAM>(amount));
    SelectDocument(view);
    const LONG after = message == kScrollViewVertically ? Doc().scrollY : Doc().scrollX;
    return after - before;
}

// Scrolls when the pointer has left the inset client area; true when the view moved.
bool autoScroll(TrackContext& ctx) {
    const POINT p = ctx.pointer;
    const RECT& c = ctx.client;
    LONG dy = 0, dx = 0;
    if (p.y < c.top) {
        SetProgramCursor("curn");
        dy = scrollBy(ctx.view, kScrollViewVertically, p.y - c.top);
    } else if (p.y > c.bottom) {
        SetProgramCursor("curs");
        dy = scrollBy(ctx.view, kScrollViewVertically, p.y - c.bottom);
    }
    // Horizontal positions move in steps of 8 pixels, so a smaller overshoot asks for one step.
    if (p.x < c.left) {
        SetProgramCursor("curw");
        dx = scrollBy(ctx.view, kScrollViewHorizontally, std::min<LONG>(p.x - c.left, -8));
    } else if (p.x > c.right) {
        SetProgramCursor("curo");
        dx = scrollBy(ctx.view, kScrollViewHorizontally, std::max<LONG>(p.x - c.right, 8));
    }
    // At the end of the scroll range this also happens with the pointer outside; the loop then
    // waits for input again instead of spinning.
    if (dx == 0 && dy == 0) {
        if (p.x >= c.left && p.x <= c.right && p.y >= c.top && p.y <= c.bottom)
            SetProgramCursor("kreuz");
        return false;
    }
    // Anchor and start are view coordinates and must follow the page content: after scrolling down
    // by 21 pixels an anchor at y 100 belongs at y 79.
    ctx.anchor.x -= dx;
    ctx.anchor.y -= dy;
    ctx.start.x -= dx;
    ctx.start.y -= dy;
    return true;
}

int sign(LONG v) {
    return (v > 0) - (v < 0);
}

std::string unitName() {
    const auto& a = Doc().unitAbbrev;
    // The length is bounded by the array, so an abbreviation that fills it needs no terminating
    // zero.
    return std::string(a.data(), strnlen(a.data(), a.size()));
}

std::string loadString(UINT id) {
    char text[256];
    if (LoadString(platform::programInstance(), id, text, sizeof text) <= 0) return {};
    return text;
}

void showRealStatus(UINT id, LONG a, LONG b) {
    const std::string format = loadString(id);
    if (format.empty()) return;
    const double factor = CurrentUnitFactor();
    const double values[2] = {a * factor, b * factor};
    ShowStatusText(FormatRealStatus(format.c_str(), values, 2, unitName().c_str()).c_str());
}

} // namespace

POINT ConstrainPoint(POINT p, POINT anchor, POINT start, bool ctrl, bool shift) {
    if (ctrl) {
        const LONG dx = std::abs(p.x - anchor.x);
        const LONG dy = std::abs(p.y - anchor.y);
        // The direction changes at a ratio of 2 to 1. From anchor (0,0), the point (100,40) goes
        // to (100,0), while (100,60) goes to the diagonal at (60,60), taking the shorter distance.
        if (2LL * dy < dx) {
            p.y = anchor.y;
        } else if (2LL * dx < dy) {
            p.x = anchor.x;
        } else {
            const LONG m = std::min(dx, dy);
            p.x = anchor.x + sign(p.x - anchor.x) * m;
            p.y = anchor.y + sign(p.y - anchor.y) * m;
        }
    }
    // y follows from x alone: a start vector of (200,100) and x 300 from the anchor give y 150. A
    // start level with the anchor has no usable aspect, and equal x would divide by zero, so Shift
    // does nothing then.
    if (shift && start.x != anchor.x && start.y != anchor.y) {
        const long long num = static_cast<long long>(p.x - anchor.x) * (start.y - anchor.y);
        p.y = anchor.y + static_cast<LONG>(num / (start.x - anchor.x));
    }
    return p;
}

RECT TrackMouse(HWND view, POINT start, const POINT* anchor, TrackCallback callback,
                TrackContext& ctx) {
    ctx.view = ctx.window = view;
    ctx.start = start;
    ctx.anchor = anchor ? *anchor : start;
    ctx.point = ctx.pointer = start;
    ctx.callback = callback;
    ctx.drawn = false;
    // With the capture, moves and the release reach this view even when the pointer is outside it.
    SetCapture(view);
    readKeys(ctx);
    GetClientRect(view, &ctx.client);
    ctx.client =
        RECT{ctx.client.left + 1, ctx.client.top + 1, ctx.client.right - 1, ctx.client.bottom - 1};
    ctx.dc = GetDC(view);
    bool stop = call(ctx, track::kBegin);
    POINT last = start;
    while (!stop) {
        MSG m;
        // While scrolling goes on, queued moves are collapsed into the newest position and a step
        // follows without waiting. A queued release leads to nextInput below, which ends the drag.
        if (ctx.phase == track::kKeepGoing && !buttonUpQueued()) {
            while (PeekMessage(&m, 0, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
                last = pointerOf(view, m);
            stop = step(ctx, last);
            continue;
        }
        if (!nextInput(m)) break;
        if (isButtonUp(m.message)) {
            last = pointerOf(view, m);
            break;
        }
        if (isMove(m.message)) {
            readKeys(ctx);
            last = pointerOf(view, m);
            stop = step(ctx, last);
        } else if (isModifier(m)) {
            readKeys(ctx);
            stop = step(ctx, last);
        }
    }
    // The keys and position at the release decide the end point, even if no draw step has shown
    // it.
    readKeys(ctx);
    ctx.pointer = last;
    ctx.point = adjusted(ctx, last);
    // Called however the loop ended, so the callback can remove its feedback here; the device
    // context must live until then.
    call(ctx, track::kEnd);
    ReleaseDC(view, ctx.dc);
    ctx.dc = 0;
    ReleaseCapture();
    // Not sorted: right may be less than left. The anchor includes any shift from automatic
    // scrolling.
    return RECT{ctx.anchor.x, ctx.anchor.y, ctx.point.x, ctx.point.y};
}

int StandardTrackCallback(TrackContext& ctx) {
    switch (ctx.phase) {
    case track::kBegin:
        show(ctx);
        if (ctx.showSize) showSize(ctx);
        break;
    case track::kErase:
    case track::kKeepGoing:
        // Erased before scrolling, which would otherwise carry the inverted pixels along to where
        // a second inversion misses them.
        hide(ctx);
        if (ctx.autoScroll && autoScroll(ctx)) ctx.phase = track::kKeepGoing;
        break;
    case track::kDraw:
        show(ctx);
        if (ctx.showSize) showSize(ctx);
        break;
    case track::kEnd:
        hide(ctx);
        if (ctx.showSize) ShowStatus(0);
        break;
    default:
        break;
    }
    return 0;
}

std::string FormatReal(double value) {
    if (!std::isfinite(value)) value = 0;
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    // Very large values, such as 1e300, do not fit the 64 characters.
    if (result.ec != std::errc()) return "0.00";
    std::string s(text, result.ptr);
    // Small negative values such as -0.004 round to this.
    if (s == "-0.00") s = "0.00";
    return s;
}

std::string FormatRealStatus(const char* format, const double* values, int count,
                             const char* text) {
    std::string out;
    int next = 0;
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out += *f;
            continue;
        }
        // With 12.5, 8 and "mm", the format "%.2f x %.2f  %s" gives "12.50 x 8.00  mm". Missing
        // values count as 0, and an unknown percent sequence is copied as it stands.
        if (std::strncmp(f, "%.2f", 4) == 0) {
            out += FormatReal(next < count ? values[next] : 0.0);
            ++next;
            f += 3;
        } else if (f[1] == 's') {
            out += text ? text : "";
            ++f;
        } else if (f[1] == '%') {
            out += '%';
            ++f;
        } else {
            out += *f;
        }
    }
    return out;
}

void ShowSizeStatus(LONG widthUnits, LONG heightUnits) {
    showRealStatus(kStatusSize, widthUnits, heightUnits);
}

void ShowDeltaStatus(LONG dxUnits, LONG dyUnits) {
    showRealStatus(kStatusDelta, dxUnits, dyUnits);
}

void SetProgramCursor(const char* name) {
    if (HCURSOR c = LoadCursor(platform::programInstance(), name)) SetCursor(c);
}

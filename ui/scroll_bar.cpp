/*
 * Draws a scroll bar and turns mouse presses and step messages into a 32-bit position that the
 * parent window is told about. The state lives in a global memory block whose handle is in window
 * word 0; handlers load a copy, change it, and must store it before redrawing or notifying,
 * because both load it again. Geometry is not kept but computed from client size and state when
 * needed. A press runs its own message loop until release, and its steps go through the same
 * messages that an owner can send, ending in moveTo. New data goes through setData, which corrects
 * it and shows or hides the bar.
 */
#include "ui/scroll_bar.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/timers.h"
#include "platform/user/update.h"
#include "platform/user/window.h"

using namespace scrollbar;

namespace {

// Held buttons repeat on a timer, so that a held button keeps scrolling while the loop still
// waits for input like every other loop of the program.
constexpr UINT kRepeatTimer = 1;
// A held button makes at most 20 steps a second, after the one made at once on the press.
constexpr UINT kRepeatMs = 50;
constexpr COLORREF kFace = 0xC0C0C0;

// Positions are computed in 64 bits, so a position near the LONG limit plus a step saturates here
// instead of wrapping to the other end.
LONG clampToLong(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}

// ---- the data block named by window word 0 ---------------------------------------------------

ScrollBarData load(HWND bar) {
    // Returns a copy, so changes to it have no effect until store is called. If the block cannot
    // be locked the struct's defaults are returned.
    HGLOBAL block = GetWindowWord(bar, 0);
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
    ScrollBarData d = bytes ? UnpackScrollBarData(bytes) : ScrollBarData{};
    GlobalUnlock(block);
    return d;
}

// Writes the whole state back; if the block cannot be locked the change is dropped without a
// report.
void store(HWND bar, const ScrollBarData& d) {
    HGLOBAL block = GetWindowWord(bar, 0);
    if (BYTE* bytes = static_cast<BYTE*>(GlobalLock(block))) PackScrollBarData(d, bytes);
    GlobalUnlock(block);
}

// The owner gets a snapshot on this stack frame, valid only during the SendMessage call. What the
// owner writes into it is not read back; to change the bar it has to send a message.
void notifyOwner(HWND bar, UINT code) {
    BYTE bytes[kScrollBarDataSize];
    PackScrollBarData(load(bar), bytes);
    SendMessage(GetParent(bar), code, bar, reinterpret_cast<LPARAM>(bytes));
}

ScrollBarLayout layoutOf(HWND bar, const ScrollBarData& d) {
    RECT client{};
    GetClientRect(bar, &client);
    return ComputeScrollBarLayout(client.right - client.left, client.bottom - client.top, d);
}

// ---- painting --------------------------------------------------------------------------------

void fill(HDC dc, const RECT& r, int stockBrush) {
    // Skips empty or inverted rectangles, which the layout produces when the bar is still 0 x 0 or
    // shorter than its two buttons.
    if (r.right > r.left && r.bottom > r.top)
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(stockBrush)));
}

// Raised: white top and left, black bottom and right; sunken the other way round.
void bevel(HDC dc, const RECT& r, bool raised) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const DWORD lit = raised ? WHITENESS : BLACKNESS;
    const DWORD shade = raised ? BLACKNESS : WHITENESS;
    // The shade lines are drawn last, so the bottom left and top right corner pixels take the
    // shade colour.
    PatBlt(dc, r.left, r.top, w, 1, lit);
    PatBlt(dc, r.left, r.top, 1, h, lit);
    PatBlt(dc, r.left, r.bottom - 1, w, 1, shade);
    PatBlt(dc, r.right - 1, r.top, 1, h, shade);
}

// A black arrow: a triangle of 1, 3, 5 and 7 pixels from its point, then a 3 x 3 stem.
void arrow(HDC dc, const RECT& button, bool horizontal, bool pointsBack) {
    // Centres a 7 x 7 figure in the button: in a 16 pixel button (16 - 7) / 2 = 4, so it covers
    // pixels 4 to 10.
    const int x0 = button.left + (button.right - button.left - 7) / 2;
    const int y0 = button.top + (button.bottom - button.top - 7) / 2;
    for (int i = 0; i < 7; ++i) {
        const int step = pointsBack ? i : 6 - i; // distance from the point
        // Steps 0 to 3 give widths of 1, 3, 5 and 7 pixels, and steps 4 to 6 give the stem's 3.
        const int half = step < 4 ? step : 1;    // triangle rows, then the stem
        if (horizontal)
            PatBlt(dc, x0 + i, y0 + 3 - half, 1, 2 * half + 1, BLACKNESS);
        else
            PatBlt(dc, x0 + 3 - half, y0 + i, 2 * half + 1, 1, BLACKNESS);
    }
}

void paintButton(HDC dc, const ScrollBarLayout& l, bool first, bool pressed) {
    const RECT& r = first ? l.firstButton : l.secondButton;
    fill(dc, r, LTGRAY_BRUSH);
    bevel(dc, r, !pressed);
    arrow(dc, r, l.horizontal, first);
}

void paintTrack(HDC dc, const ScrollBarLayout& l) {
    fill(dc, l.track, LTGRAY_BRUSH);
    bevel(dc, l.track, false);
    // Without a thumb the track is still painted, just empty.
    if (!l.hasThumb) return;
    fill(dc, l.thumb, LTGRAY_BRUSH);
    bevel(dc, l.thumb, true);
}

// Rectangles are half open, so two that only share an edge do not meet.
bool meets(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void paint(HWND bar) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(bar, &ps);
    const ScrollBarLayout l = layoutOf(bar, load(bar));
    RECT client{};
    GetClientRect(bar, &client);
    fill(dc, client, LTGRAY_BRUSH);
    // The thumb can end one pixel beyond the track, since usable is length - 31 while the track is
    // length - 32 long. The tested area is therefore widened, and the second button is painted
    // after the track so that it covers that pixel.
    RECT trackAndThumb = l.track;
    if (l.hasThumb) {
        trackAndThumb.right = std::max(trackAndThumb.right, l.thumb.right);
        trackAndThumb.bottom = std::max(trackAndThumb.bottom, l.thumb.bottom);
    }
    if (meets(trackAndThumb, ps.rcPaint)) paintTrack(dc, l);
    if (meets(l.firstButton, ps.rcPaint)) paintButton(dc, l, true, false);
    if (meets(l.secondButton, ps.rcPaint)) paintButton(dc, l, false, false);
    EndPaint(bar, &ps);
}

// Outside WM_PAINT: the track at once after a move, a button while it is held.
void redrawTrack(HWND bar) {
    // Draws directly instead of invalidating, so the thumb follows the mouse without waiting for a
    // WM_PAINT.
    HDC dc = GetDC(bar);
    paintTrack(dc, layoutOf(bar, load(bar)));
    ReleaseDC(bar, dc);
}

void redrawButton(HWND bar, bool first, bool pressed) {
    HDC dc = GetDC(bar);
    paintButton(dc, layoutOf(bar, load(bar)), first, pressed);
    ReleaseDC(bar, dc);
}

// ---- positions -------------------------------------------------------------------------------

void moveTo(HWND bar, long long wanted) {
    ScrollBarData d = load(bar);
    const LONG position = clampToLong(wanted);
    // An unchanged position causes neither a redraw nor a notification, so holding an arrow at the
    // end of the range does not flood the owner.
    if (position == d.position) return;
    d.position = position;
    store(bar, d);
    redrawTrack(bar);
    notifyOwner(bar, kPositionChanged);
}

LRESULT step(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    // With this wParam the message moves nothing; it only passes the end of the action on to the
    // owner.
    if (wParam == kScrollEnded) {
        notifyOwner(bar, kScrollEnded);
        return 0;
    }
    const ScrollBarData d = load(bar);
    long long p = d.position;
    // The largest position. With range 1000 and page 16 it is 984, so a line forward by 10 from
    // 980 stops at 984 rather than 990.
    const long long last = static_cast<long long>(d.range) - d.page;
    switch (msg) {
    case kLineBack:
        p = std::max(0LL, p - d.arrowStep);
        break;
    case kPageBack:
        p = std::max(0LL, p - d.trackStep);
        break;
    case kLineForward:
        p = std::min(p + d.arrowStep, last);
        break;
    case kPageForward:
        p = std::min(p + d.trackStep, last);
        break;
    case kSetPosition:
        p = std::max(0LL, static_cast<long long>(static_cast<LONG>(lParam)));
        if (p > last) p = last;
        break;
    default:
        return 0;
    }
    moveTo(bar, p);
    return 0;
}

// Takes new data, corrects it and writes the corrected version back into the caller's buffer. Data
// equal to the current state, visible flag included, returns early with no repaint or
// notification.
LRESULT setData(HWND bar, WPARAM wParam, LPARAM lParam) {
    BYTE* bytes = reinterpret_cast<BYTE*>(lParam);
    if (!bytes) return 0;
    ScrollBarData d = UnpackScrollBarData(bytes);
    if (d == load(bar)) return 0;
    const bool shown = (GetWindowLong(bar, GWL_STYLE) & WS_VISIBLE) != 0;
    // The incoming visible flag is overwritten here: the bar shows itself only while the page is
    // smaller than the range. Otherwise the range is raised to the page, which keeps range - page
    // from going negative.
    if (d.page < d.range) {
        if (!shown) ShowWindow(bar, SW_SHOWNA);
        d.visible = 1;
    } else {
        d.range = d.page;
        if (shown) ShowWindow(bar, SW_HIDE);
        d.visible = 0;
    }
    bool moved = false;
    const long long last = static_cast<long long>(d.range) - d.page;
    // A shrunken range can leave the position past the end. With range 400, page 500 and position
    // 50 the range becomes 500, last is 0 and the position drops to 0.
    if (d.position > 0 && d.position > last) {
        d.position = static_cast<LONG>(std::max(last, 0LL));
        moved = true;
    }
    store(bar, d);
    // A position corrected here is reported as the end of a scroll action, not as
    // kPositionChanged, and only after the store, because notifyOwner loads the state again.
    if (moved && wParam != kNoNotify) notifyOwner(bar, kScrollEnded);
    PackScrollBarData(d, bytes);
    InvalidateRect(bar, nullptr, FALSE);
    return 0;
}

// Changes one field in a copy and sends it through kSetData, so a new range or page gets the same
// correction, showing or hiding, and notification as a full set of data.
LRESULT setOneField(HWND bar, UINT msg, LPARAM lParam) {
    ScrollBarData d = load(bar);
    const LONG value = static_cast<LONG>(lParam);
    switch (msg) {
    case kSetTrackStep:
        d.trackStep = value;
        break;
    case kSetArrowStep:
        d.arrowStep = value;
        break;
    case kSetRange:
        d.range = value;
        break;
    case kSetPage:
        d.page = value;
        break;
    default:
        break;
    }
    BYTE bytes[kScrollBarDataSize];
    PackScrollBarData(d, bytes);
    return SendMessage(bar, kSetData, 0, reinterpret_cast<LPARAM>(bytes));
}

// ---- mouse -----------------------------------------------------------------------------------

POINT pointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

bool inside(const RECT& r, const POINT& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool isMouseOrKey(UINT msg) {
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_KEYFIRST && msg <= WM_KEYLAST);
}

bool isButtonUp(UINT msg) {
    return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
}

// Waits for the next message for the loop; other windows' messages (paint, timers) are
// dispatched, stray input is dropped. False when the program is quitting.
bool nextLoopMessage(MSG& msg) {
    while (GetMessage(&msg, 0, 0, 0)) {
        if (isMouseOrKey(msg.message) || (msg.message == WM_TIMER && msg.wParam == kRepeatTimer))
            return true;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // GetMessage has consumed the WM_QUIT, so it is posted again for the outer message loop;
    // otherwise only this inner loop would end.
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
}

// Sends the step message while the button is held and the mouse stays in `area`; leaving the
// area ends the action, coming back does not resume it.
void repeatWhileHeld(HWND bar, UINT stepMsg, const RECT& area, UINT upMsg, int button) {
    SetCapture(bar);
    if (button) redrawButton(bar, button == 1, true);
    // The first step is made before the timer starts, so a short click scrolls once.
    SendMessage(bar, stepMsg, 0, 0);
    SetTimer(bar, kRepeatTimer, kRepeatMs, nullptr);
    MSG msg{};
    while (nextLoopMessage(msg)) {
        if (msg.message == upMsg) break;
        if (msg.message == WM_TIMER) {
            // Another window's timer may have the same id, so only the bar's own timer makes a
            // step.
            if (msg.hwnd == bar) SendMessage(bar, stepMsg, 0, 0);
            continue;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == bar && !inside(area, pointOf(msg.lParam)))
            break;
    }
    // Release, leaving the area and quitting all arrive here, so the timer, the capture and the
    // pressed button are undone on each way out.
    KillTimer(bar, kRepeatTimer);
    SendMessage(bar, stepMsg, kScrollEnded, 0);
    ReleaseCapture();
    if (button) redrawButton(bar, button == 1, false);
}

LONG along(const ScrollBarLayout& l, const POINT& p) {
    return l.horizontal ? p.x : p.y;
}

// Each position is computed from the press point and the layout at the press, not from the
// previous move, so rounding errors do not add up during a long drag.
void dragThumb(HWND bar, const ScrollBarLayout& start, POINT pressedAt) {
    SetCapture(bar);
    const long long pressOffset = start.thumbOffset;
    // A thumb lengthened to its minimum leaves less room to travel. With usable 200, range 1000
    // and page 16 the natural thumb is 3 pixels, extra is 13 and travel is 187.
    const long long travel = static_cast<long long>(start.usable) - start.extra;
    MSG msg{};
    while (nextLoopMessage(msg)) {
        // Releasing either button ends the drag, unlike repeatWhileHeld, which waits for the
        // button that started it.
        if (isButtonUp(msg.message)) break;
        if (msg.message != WM_MOUSEMOVE || msg.hwnd != bar) continue;
        const ScrollBarData d = load(bar);
        long long m = along(start, pointOf(msg.lParam)) - along(start, pressedAt);
        // The right button slows the thumb down by the ratio of range to page.
        if ((msg.wParam & MK_RBUTTON) && d.page > 0) {
            // With range 1000 and page 16 the ratio is 62, so 124 pixels of mouse movement count
            // as 2.
            const long long ratio = static_cast<long long>(d.range) / d.page;
            if (ratio > 1) m /= ratio;
        }
        m += pressOffset;
        // On a very short bar the lengthening can use up all the travel; this also keeps the
        // division below from dividing by zero.
        if (travel <= 0) continue;
        // The reverse of the offset formula in ComputeScrollBarLayout: with travel 187 and range
        // 1000, an offset of 50 pixels gives position 267.
        long long p = m * d.range / travel;
        if (p < 0) p = 0;
        const long long last = static_cast<long long>(d.range) - d.page;
        if (p > last) p = last;
        moveTo(bar, p);
    }
    redrawTrack(bar);
    ReleaseCapture();
    // Sent even when the position did not change, so the owner can rely on one end message per
    // drag.
    notifyOwner(bar, kScrollEnded);
}

void press(HWND bar, UINT msg, LPARAM lParam) {
    const UINT upMsg = msg == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP;
    MSG waiting{};
    // The release is only peeked at and stays in the queue.
    if (PeekMessage(&waiting, bar, upMsg, upMsg, PM_NOREMOVE)) return; // already released
    const ScrollBarLayout l = layoutOf(bar, load(bar));
    const POINT p = pointOf(lParam);
    // The buttons are tested before the thumb, so the pixel where the thumb can overlap the second
    // button belongs to the button.
    if (inside(l.firstButton, p)) return repeatWhileHeld(bar, kLineBack, l.firstButton, upMsg, 1);
    if (inside(l.secondButton, p))
        return repeatWhileHeld(bar, kLineForward, l.secondButton, upMsg, 2);
    if (!l.hasThumb || (!inside(l.track, p) && !inside(l.thumb, p))) return;
    if (inside(l.thumb, p)) return dragThumb(bar, l, p);
    // The direction is fixed at the press and the whole track is the hold area, so paging goes on
    // even after the thumb has passed the pointer.
    const LONG thumbStart = l.horizontal ? l.thumb.left : l.thumb.top;
    repeatWhileHeld(bar, along(l, p) < thumbStart ? kPageBack : kPageForward, l.track, upMsg, 0);
}

} // namespace

// Fields are written one by one at fixed offsets, 2 + 5 * 4 = 22 bytes, so padding inside the
// struct does not reach the message format. UnpackScrollBarData must use the same offsets.
void PackScrollBarData(const ScrollBarData& d, BYTE out[kScrollBarDataSize]) {
    bytes::putU16(out, d.visible);
    bytes::putI32(out + 2, d.range);
    bytes::putI32(out + 6, d.position);
    bytes::putI32(out + 10, d.page);
    bytes::putI32(out + 14, d.trackStep);
    bytes::putI32(out + 18, d.arrowStep);
}

ScrollBarData UnpackScrollBarData(const BYTE in[kScrollBarDataSize]) {
    ScrollBarData d;
    d.visible = bytes::getU16(in);
    d.range = bytes::getI32(in + 2);
    d.position = bytes::getI32(in + 6);
    d.page = bytes::getI32(in + 10);
    d.trackStep = bytes::getI32(in + 14);
    d.arrowStep = bytes::getI32(in + 18);
    return d;
}

bool operator==(const ScrollBarData& a, const ScrollBarData& b) {
    return a.visible == b.visible && a.range == b.range && a.position == b.position &&
           a.page == b.page && a.trackStep == b.trackStep && a.arrowStep == b.arrowStep;
}

ScrollBarLayout ComputeScrollBarLayout(int width, int height, const ScrollBarData& d) {
    ScrollBarLayout l;
    // A square bar counts as vertical.
    l.horizontal = width > height;
    const LONG length = l.horizontal ? width : height;
    const LONG cross = l.horizontal ? height : width;
    // Builds a rectangle from positions along and across the bar, so the rest of the layout is
    // written once for both directions.
    auto span = [&](LONG from, LONG to, LONG crossFrom, LONG crossTo) {
        return l.horizontal ? RECT{from, crossFrom, to, crossTo}
                            : RECT{crossFrom, from, crossTo, to};
    };
    l.firstButton = span(0, kButtonLength, 0, cross);
    l.secondButton = span(length - kButtonLength, length, 0, cross);
    l.track = span(kButtonLength, length - kButtonLength, 0, cross);
    l.usable = length - 31;
    // Nothing to show (a range of 0 after an empty extent) or no room for a thumb.
    if (d.range <= 0 || l.usable <= 0) return l;
    const long long L = l.usable;
    // The thumb's share of the bar equals the page's share of the range: with usable 200, range
    // 1000 and page 500 it is 100 pixels long.
    long long g = std::max(0LL, static_cast<long long>(d.page) * L / d.range);
    long long extra = 0;
    if (g < kMinThumb) {
        extra = kMinThumb - g;
        g = kMinThumb;
    }
    // Must follow the minimum length, because a bar with less than 16 usable pixels would
    // otherwise get a thumb longer than itself.
    if (g > L) g = L;
    // Scaling by the reduced travel lets a lengthened thumb still reach the end exactly: with
    // usable 200, extra 13, range 1000 and position 984 the offset is 184, and 184 + 16 = 200.
    long long o = (L - extra) * d.position / d.range;
    if (o + g > L) o = L - g;
    if (o < 0) o = 0;
    l.extra = static_cast<LONG>(extra);
    l.thumbOffset = static_cast<LONG>(o);
    l.hasThumb = true;
    // One pixel is left free on both long sides so that the sunken edge of the track stays
    // visible.
    l.thumb = span(static_cast<LONG>(kButtonLength + o), static_cast<LONG>(kButtonLength + o + g),
                   1, cross - 1);
    return l;
}

bool RegisterScrollBarClass() {
    WNDCLASS existing{};
    if (GetClassInfo(0, kScrollClassName, &existing)) return true;
    WNDCLASS wc{};
    // The layout depends on the client size, so any change of size has to repaint the whole bar.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ScrollBarProc;
    // Room for window word 0, which holds the handle of the data block.
    wc.cbWndExtra = 2;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.lpszClassName = kScrollClassName;
    return RegisterClass(&wc) != 0;
}

HWND CreateScrollBar(HWND parent, int id) {
    if (!RegisterScrollBarClass()) return 0;
    return CreateWindow(kScrollClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                        static_cast<HMENU>(id), 0, nullptr);
}

ScrollBarData GetScrollBarData(HWND bar) {
    // Zeroed first, so a window that does not answer gives all-zero data rather than the struct's
    // defaults.
    BYTE bytes[kScrollBarDataSize] = {};
    SendMessage(bar, kGetData, 0, reinterpret_cast<LPARAM>(bytes));
    return UnpackScrollBarData(bytes);
}

ScrollBarData SetScrollBarData(HWND bar, const ScrollBarData& data, bool notify) {
    BYTE bytes[kScrollBarDataSize];
    PackScrollBarData(data, bytes);
    SendMessage(bar, kSetData, notify ? 0 : kNoNotify, reinterpret_cast<LPARAM>(bytes));
    // The bar has written its corrections into the buffer, so the result can differ from the data
    // passed in, for example in range, position or visible.
    return UnpackScrollBarData(bytes);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HGLOBAL block = GlobalAlloc(GHND, kScrollBarDataSize);
        // Returning -1 from WM_CREATE makes CreateWindow fail, so no bar exists without its block.
        if (!block) return -1;
        SetWindowWord(hwnd, 0, block);
        // The new block is all zero; this puts the struct's defaults in before anything reads it.
        store(hwnd, ScrollBarData{});
        return 0;
    }
    case WM_DESTROY: {
        // The word is cleared as the handle is taken out, so it no longer names the block once
        // that is freed.
        HGLOBAL block = SetWindowWord(hwnd, 0, 0);
        if (block) GlobalFree(block);
        return 0;
    }
    case WM_ERASEBKGND:
        // paint fills the whole client area itself, so erasing first would only cause flicker.
        return 1;
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        press(hwnd, msg, lParam);
        return 0;
    case kGetData:
        if (lParam) PackScrollBarData(load(hwnd), reinterpret_cast<BYTE*>(lParam));
        return 0;
    case kSetData:
        return setData(hwnd, wParam, lParam);
    case kSetTrackStep:
    case kSetArrowStep:
    case kSetRange:
    case kSetPage:
        return setOneField(hwnd, msg, lParam);
    case kLineBack:
    case kLineForward:
    case kPageBack:
    case kPageForward:
    case kSetPosition:
        return step(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

/*
 * Keeps zoom, origin, scroll position, scroll bars and child windows in step with the current
 * document. LayoutView is the centre: it fits the zoom, computes the origin, sets the bars, places
 * the windows and then repaints or shifts the picture. SetZoom runs it twice, first for the new
 * origin and then for the final scroll position. Wheel and scroll messages are passed to a scroll
 * bar, and HandleScrollBarNotice hands the position a bar reports to ScrollViewTo. The state lives
 * in the document record, apart from the scrolling flag and the wheel remainders.
 */
#include "view/view_layout.h"

#include <algorithm>
#include <cstdint>

#include "document/document.h"
#include "document/view_units.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/rulers/rulers.h"
#include "ui/scroll_bar.h"
#include "view/mouse.h"
#include "view/status.h"
#include "view/view_geometry.h"

namespace {

constexpr int kBar = 16;
constexpr int kSidebarHeight = 28;
// In thirds of a percent these are 75 and 1200, the same limits that ComputeFitZoom applies.
constexpr int kMinPercent = 25;
constexpr int kMaxPercent = 400;
// The ruler's zero point is read through a pointer in lParam, with a nonzero answer meaning it was
// filled in. The other two messages pack two 16-bit values into lParam: a new zero point in view
// pixels, or the distance scrolled.
constexpr UINT kRulerZoomed = 1125;
constexpr UINT kRulerGetZero = 1133;
constexpr UINT kRulerScrolled = 1134;

bool scrolling = false;

struct Size {
    int w = 0;
    int h = 0;
};

Size clientSize(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    return {static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
}

// Four page boxes and two master boxes give 6 * 20 + 12 = 132 pixels. A page box count of 0 still
// takes the room of one.
int sidebarWidth(const DocumentRecord& d) {
    int boxes = std::clamp<int>(d.sidebarPageBoxes, 1, 32) + d.sidebarMasterBoxes;
    return boxes * 20 + 12;
}

// The document point under the rulers' zero point, taken before a layout and put back under it
// afterwards, however the layout moved, scrolled or zoomed the page.
struct RulerZero {
    bool shown = false;
    POINT view{};
    POINT document{};
};

// Must run before zoom, origin or scroll position change, because the pixel is turned into a
// document point under the values in force now.
RulerZero rulerZero() {
    RulerZero z;
    HWND ruler = Doc().rulerWindow;
    z.shown = ruler && IsWindow(ruler) &&
              SendMessage(ruler, kRulerGetZero, 0, reinterpret_cast<LPARAM>(&z.view)) != 0;
    if (z.shown) z.document = DocFromViewPoint(z.view);
    return z;
}

void keepRulerZero(const RulerZero& before) {
    HWND ruler = Doc().rulerWindow;
    if (!before.shown || !ruler || !IsWindow(ruler)) return;
    // Only left and top are used; the zeros merely fill the rectangle.
    const RECT at = DocRectToView(RECT{before.document.x, before.document.y, 0, 0});
    POINT now{};
    SendMessage(ruler, kRulerGetZero, 0, reinterpret_cast<LPARAM>(&now));
    // The ruler is told only when its zero point is no longer over the remembered document point.
    if (now.x != at.left || now.y != at.top)
        SendMessage(ruler, kRulerZoomed, 0,
                    MAKELPARAM(static_cast<WORD>(at.left), static_cast<WORD>(at.top)));
}

void tellRuler(UINT msg, LONG dx, LONG dy) {
    HWND ruler = Doc().rulerWindow;
    if (ruler && IsWindow(ruler))
        SendMessage(ruler, msg, 0, MAKELPARAM(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Sets `forced` when a band count or the zoom changes and never clears it, so a repaint the caller
// already asked for survives.
void updateBandsAndFit(DocumentRecord& d, const Size& frame, RECT& extent, bool& forced) {
    const LONG typeWidth = d.marginRect.right - d.marginRect.left;
    const LONG typeHeight = d.marginRect.bottom - d.marginRect.top;
    // The left page's type area starts at (0, 0), so the far edge of the extent, not its width,
    // tells how many bands are reached.
    std::int16_t across = BandCount(extent.right, typeWidth, d.bandLimits[0]);
    std::int16_t down = BandCount(extent.bottom, typeHeight, d.bandLimits[1]);
    if (across != d.bandCounts[0] || down != d.bandCounts[1]) {
        d.bandCounts = {across, down};
        forced = true;
    }
    if (!(d.viewFlags & (doc::kFitPage | doc::kFitWidth))) return;
    FitRequest fit{frame.w,
                   frame.h,
                   d.viewFlags,
                   d.docFlags,
                   extent.right - extent.left,
                   d.pageRect.bottom - d.pageRect.top};
    WORD zoom = ComputeFitZoom(fit);
    // Zero means nothing could be fitted, and the old zoom stays.
    if (zoom == 0 || zoom == d.zoomX) return;
    d.zoomX = d.zoomY = zoom;
    forced = true;
    // The caller goes on to compute origin and scroll ranges, so it gets the extent as it stands
    // after the zoom change.
    extent = ViewExtent();
}

// Sets one bar; returns whether it is shown afterwards and the position it kept.
bool setBar(HWND bar, bool allowed, LONG range, LONG page, LONG step, LONG& position) {
    // Without a bar the position is left as the caller passed it.
    if (!bar) return false;
    ScrollBarData data = GetScrollBarData(bar);
    // A bar that is not allowed gets range 0 as well as being hidden.
    data.range = allowed ? std::max<LONG>(range, 0) : 0;
    data.page = std::max<LONG>(page, 1);
    data.position = position;
    data.trackStep = std::max<LONG>(step, 1);
    ScrollBarData now = SetScrollBarData(bar, data, false);
    if (!allowed) ShowWindow(bar, SW_HIDE);
    position = now.position;
    // IsWindowVisible is also false while a parent window is hidden; placeChildren then gives the
    // view the bar's room.
    return allowed && now.visible && IsWindowVisible(bar);
}

void placeChildren(HWND frame, HWND view, const Size& c, bool vVisible, bool hVisible) {
    const DocumentRecord& d = Doc();
    const bool sidebar = (d.docFlags & doc::kSidebar) != 0;
    const int viewW = c.w - (vVisible ? kBar : 0);
    // The horizontal bar and the sidebar share the bottom strip, so either one is enough to
    // reserve it.
    const int viewH = c.h - ((hVisible || sidebar) ? kBar : 0);
    // A frame smaller than the bars would otherwise give negative sizes.
    MoveWindow(view, 0, 0, std::max(viewW, 0), std::max(viewH, 0), TRUE);
    if (d.rulerWindow) LayoutRulers(view, false);
    if (HWND v = ViewScrollBar(frame, kVerticalBarId); v && vVisible)
        MoveWindow(v, c.w - kBar, 0, kBar, std::max(viewH, 0), TRUE);
    int barLeft = 0;
    if (sidebar) {
        barLeft = sidebarWidth(d);
        if (d.sidebarWindow && IsWindow(d.sidebarWindow)) {
            MoveWindow(d.sidebarWindow, 0, c.h - kSidebarHeight, barLeft, kSidebarHeight, TRUE);
            // The sidebar is 28 pixels high but the strip only 16, so it covers the lowest 12
            // pixels of the view and has to lie above it.
            BringWindowToTop(d.sidebarWindow);
            InvalidateRect(d.sidebarWindow, nullptr, TRUE);
        }
    }
    // The bar starts where the sidebar ends and leaves the corner free even if the vertical bar is
    // hidden: a width of 800 with a sidebar of 132 leaves 652.
    if (HWND h = ViewScrollBar(frame, kHorizontalBarId); h && hVisible)
        MoveWindow(h, barLeft, c.h - kBar, std::max(c.w - kBar - barLeft, 0), kBar, TRUE);
}

} // namespace

HWND ViewScrollBar(HWND frame, int id) {
    return frame ? GetDlgItem(frame, id) : 0;
}

// May be called again for the same frame: a bar that is found by its id is not created twice.
void CreateViewScrollBars(HWND frame) {
    RegisterScrollBarClass();
    if (!ViewScrollBar(frame, kVerticalBarId)) CreateScrollBar(frame, kVerticalBarId);
    if (!ViewScrollBar(frame, kHorizontalBarId)) CreateScrollBar(frame, kHorizontalBarId);
}

// How far it goes depends on mode and document. kNoScroll stops once the origin is stored, and a
// document not yet marked opened gets its bars and windows placed but no fitted zoom, repaint or
// ruler update.
void LayoutView(int mode) {
    DocumentRecord& d = Doc();
    HWND view = d.viewWindow;
    HWND frame = d.frameWindow;
    if (!view || !frame || !IsWindow(view)) return;
    // A zoom from a file or the clipboard may be anything; the view works only in range.
    if (d.zoomX < kMinStoredZoom || d.zoomX > kMaxStoredZoom || d.zoomY != d.zoomX)
        d.zoomX = d.zoomY = LimitStoredZoom(d.zoomX);
    const Size c = clientSize(frame);
    RECT extent = ViewExtent();
    bool forced = mode == layoutmode::kRepaint || mode == layoutmode::kPageMode;
    const bool opened = (d.docFlags & doc::kOpened) != 0;
    // Taken before updateBandsAndFit, which may already change the zoom.
    const RulerZero zero = rulerZero();
    const WORD zoomBefore = d.zoomX;
    if (opened) updateBandsAndFit(d, c, extent, forced);

    const POINT oldOrigin{d.originX, d.originY};
    const LONG oldScrollX = d.scrollX;
    const LONG oldScrollY = d.scrollY;
    const bool vAllowed = !(d.fileFlags & doc::kNoVScroll);
    const bool hAllowed = !(d.fileFlags & doc::kNoHScroll);
    Centred centred;
    // Room is taken off for each allowed bar, shown or not. Whether a bar shows is settled only by
    // setBar below, which needs the scroll range and so the origin.
    POINT origin =
        ComputeOrigin(extent, c.w - (vAllowed ? kBar : 0), c.h - (hAllowed ? kBar : 0), &centred);
    d.originX = static_cast<std::int16_t>(origin.x);
    d.originY = static_cast<std::int16_t>(origin.y);
    if (mode == layoutmode::kNoScroll) return;

    HWND vBar = ViewScrollBar(frame, kVerticalBarId);
    HWND hBar = ViewScrollBar(frame, kHorizontalBarId);
    // Remembered before setBar can show or hide the bars; a difference repaints the frame.
    const bool vWas = vBar && IsWindowVisible(vBar);
    const bool hWas = hBar && IsWindowVisible(hBar);
    // The extent's far edge in window pixels, measured from the unscrolled view.
    // A centred extent fits: nothing to scroll in that direction.
    const LONG right = centred.x ? 0 : DocToPixelX(extent.right) - d.originX;
    const LONG bottom = centred.y ? 0 : DocToPixelY(extent.bottom) - d.originY;
    // Copies, because setBar writes back the position the bar kept, which may differ from the one
    // asked for.
    LONG y = d.scrollY;
    LONG x = d.scrollX;
    bool vVisible = setBar(vBar, vAllowed, bottom, c.h - 48, c.h / 2, y);
    bool hVisible = setBar(hBar, hAllowed, right, c.w - 26, c.w / 2, x);
    d.scrollY = std::max<LONG>(y, 0);
    // Horizontal positions are multiples of 8 here, in SetZoom and in ScrollViewTo: 37 becomes 32.
    d.scrollX = std::max<LONG>(x, 0) / 8 * 8;
    placeChildren(frame, view, c, vVisible, hVisible);
    if (vWas != vVisible || hWas != hVisible) InvalidateRect(frame, nullptr, TRUE);
    if (!opened) return;

    const bool originMoved = oldOrigin.x != d.originX || oldOrigin.y != d.originY;
    const bool scrollMoved = oldScrollX != d.scrollX || oldScrollY != d.scrollY;
    // A new scroll position or a forced layout repaints everything. If only the origin moved, the
    // picture on screen is still right and just has to be shifted.
    if (forced || scrollMoved) {
        InvalidateRect(view, nullptr, FALSE);
    } else if (originMoved) {
        // An origin going from -10 to -26 moves the picture by 16 pixels to the right or down.
        ScrollWindow(view, oldOrigin.x - d.originX, oldOrigin.y - d.originY, nullptr, nullptr);
    }
    // Zoom, origin and scroll position are final here, so the remembered point can be turned back
    // into a pixel.
    keepRulerZero(zero);
    if (zero.shown && d.zoomX != zoomBefore) SetUnit(d.unit); // a fit mode changed the zoom
}

namespace {
// The percent of each zoom command 1000 (400 %) ... 1008 (25 %), largest first.
constexpr int kZoomLevels[] = {400, 300, 200, 150, 125, 100, 75, 50, 25};
} // namespace

// Returns 0 for anything that is not a zoom command. The level commands must be numbered in the
// order of kZoomLevels. Doubling and halving are not limited here: 25 gives 12, which SetZoom
// raises to 25 again.
int ZoomCommandPercent(WORD command, int currentPercent) {
    if (command >= zoomcmd::k400 && command <= zoomcmd::k25) return kZoomLevels[command - zoomcmd::k400];
    if (command == zoomcmd::kNormalSize) return 100;
    if (command == zoomcmd::kMagnifyIn) return currentPercent * 2;
    if (command == zoomcmd::kMagnifyOut) return currentPercent / 2;
    return 0;
}

// Picks from 1, 2, 4 and 8 times a base zoom. 200 pixels across 5001 units make z1 400 and the
// candidates 133, 267, 533 and 1067 percent; from 150, zooming in gives 267 and zooming out 133.
// When no candidate lies further on, the last one in that direction is returned.
int BitmapZoomStep(LONG pixels, LONG widthUnits, int currentPercent, bool zoomIn) {
    // A width of 1 would divide by zero below.
    if (widthUnits <= 1 || pixels <= 0) return 0;
    const double z1 = static_cast<double>(pixels) * 10000.0 / static_cast<double>(widthUnits - 1);
    int candidates[4];
    const int ks[4] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i)
        candidates[i] = RoundToInt(ks[i] * z1 / 3.0);
    if (zoomIn) {
        for (int c : candidates)
            if (c > currentPercent) return c;
        return candidates[3];
    }
    for (int i = 3; i >= 0; --i)
        if (candidates[i] < currentPercent) return candidates[i];
    return candidates[0];
}

// x and y are client pixels of the view. The document point under them is brought to the middle of
// the view, as far as the scroll range allows.
void SetZoom(int x, int y, WORD command) {
    DocumentRecord& d = Doc();
    // LayoutView would replace an explicit zoom with a fitted one if a fit flag stayed set.
    d.viewFlags &= static_cast<BYTE>(~(doc::kFitPage | doc::kFitWidth));
    if (command == zoomcmd::kFitPage || command == zoomcmd::kFitWidth) {
        d.viewFlags |= command == zoomcmd::kFitPage ? doc::kFitPage : doc::kFitWidth;
        LayoutView(layoutmode::kNormal);
        return;
    }
    // The zoom is stored in thirds of a percent: 300 is 100 percent.
    const int current = d.zoomX / 3;
    int percent = ZoomCommandPercent(command, current);
    if (percent == 0) return;
    percent = std::clamp(percent, kMinPercent, kMaxPercent);
    ShowStatus(kStatusZoom, percent);
    // Also reached at the limits, where the clamp gives the current zoom again.
    if (percent * 3 == d.zoomX) {
        MessageBeep(static_cast<UINT>(-1));
        return;
    }
    // Read under the old zoom, the one the user pointed at.
    const POINT remembered = DocFromViewPoint(POINT{x, y});
    // The document point under the ruler's zero point stays under it after the zoom.
    const RulerZero zero = rulerZero();
    d.zoomX = d.zoomY = static_cast<WORD>(percent * 3);
    // Gives the origin for the new zoom without touching bars or scroll position, so that the
    // centre below is converted correctly.
    LayoutView(layoutmode::kNoScroll);
    const Size v = clientSize(d.viewWindow);
    const POINT centre = DocFromViewPoint(POINT{v.w / 2, v.h / 2});
    // Scrolls by the distance between the remembered point and the centre, in pixels of the new
    // zoom. From 100 with the point 305 pixels to the right, 405 is rounded down to 400.
    d.scrollX = std::max<LONG>(d.scrollX + DocToPixelX(remembered.x - centre.x), 0) / 8 * 8;
    d.scrollY = std::max<LONG>(d.scrollY + DocToPixelY(remembered.y - centre.y), 0);
    // This second pass lets the bars limit the new position and repaints the whole view.
    LayoutView(layoutmode::kRepaint);
    keepRulerZero(zero);
    if (zero.shown) SetUnit(Doc().unit); // the scales follow the zoom
}

void ScrollViewTo(LONG x, LONG y, bool blit) {
    DocumentRecord& d = Doc();
    x = x / 8 * 8;
    // Because of the rounding, a horizontal move from 16 to 20 ends here with nothing changed.
    if (x == d.scrollX && y == d.scrollY) return;
    const LONG dx = d.scrollX - x;
    const LONG dy = d.scrollY - y;
    // Stored before the window is touched, so that a paint triggered by UpdateWindow already finds
    // the new position.
    d.scrollX = x;
    d.scrollY = y;
    HWND view = d.viewWindow;
    if (view && IsWindow(view)) {
        scrolling = true;
        // Scrolling right by 40 makes dx -40, so the pixels move left. UpdateWindow then paints
        // the uncovered strip at once, while the scrolling flag is still set.
        if (blit) {
            RemoveCrosshair(); // it would move with the picture
            ScrollWindow(view, static_cast<int>(dx), static_cast<int>(dy), nullptr, nullptr);
            UpdateWindow(view);
        } else {
            InvalidateRect(view, nullptr, FALSE);
        }
        scrolling = false;
    }
    tellRuler(kRulerScrolled, dx, dy);
}

bool ViewScrolling() {
    return scrolling;
}

// True means the message was a scroll bar's, even when nothing moved; the end of a scroll carries
// no new position. The axis the bar does not control keeps its present value.
bool HandleScrollBarNotice(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != scrollbar::kPositionChanged && msg != scrollbar::kScrollEnded) return false;
    if (msg == scrollbar::kScrollEnded || !lParam) return true;
    HWND bar = static_cast<HWND>(wParam);
    ScrollBarData data = UnpackScrollBarData(reinterpret_cast<const BYTE*>(lParam));
    const DocumentRecord& d = Doc();
    if (bar == ViewScrollBar(d.frameWindow, kVerticalBarId))
        ScrollViewTo(d.scrollX, data.position, true);
    else if (bar == ViewScrollBar(d.frameWindow, kHorizontalBarId))
        ScrollViewTo(data.position, d.scrollY, true);
    return true;
}

// Finds the nearest level beyond the current zoom: 110 goes to 125 or 100. Returns 0 past either
// end.
WORD WheelZoomCommand(int currentPercent, bool zoomIn) {
    const int count = static_cast<int>(std::size(kZoomLevels));
    if (zoomIn) {
        for (int i = count - 1; i >= 0; --i)
            if (kZoomLevels[i] > currentPercent) return static_cast<WORD>(zoomcmd::k400 + i);
    } else {
        for (int i = 0; i < count; ++i)
            if (kZoomLevels[i] < currentPercent) return static_cast<WORD>(zoomcmd::k400 + i);
    }
    return 0;
}

namespace {

// Fine-grained wheels (touchpads) send parts of a notch; they add up to whole notches here.
int wholeNotches(int& pending, int delta) {
    pending += delta;
    // Division truncates towards zero, so the remainder keeps its sign. With 120 to a notch, two
    // deltas of 80 give no notch and then one, with 40 left over.
    const int notches = pending / WHEEL_DELTA;
    pending -= notches * WHEEL_DELTA;
    return notches;
}

} // namespace

bool HandleViewWheel(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL) return false;
    // Separate remainders, so that part of a zoom notch is not spent on scrolling.
    static int pendingScroll = 0;
    static int pendingZoom = 0;
    // The cast to short keeps the sign; without it, turning the wheel back would read as a large
    // positive delta.
    const int delta = static_cast<short>(HIWORD(static_cast<LPARAM>(wParam)));
    const WORD keys = LOWORD(static_cast<LPARAM>(wParam));
    DocumentRecord& d = Doc();
    if (msg == WM_MOUSEWHEEL && (keys & MK_CONTROL)) {
        // Wheel messages carry screen coordinates, while SetZoom expects client ones.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(view, &at);
        // Counts down to zero from either side, one level per notch, reading the zoom again each
        // time because SetZoom has changed it.
        for (int n = wholeNotches(pendingZoom, delta); n != 0; n += n > 0 ? -1 : 1) {
            const WORD command = WheelZoomCommand(d.zoomX / 3, n > 0);
            if (!command) {
                MessageBeep(static_cast<UINT>(-1));
                // At the last level the remainder is dropped, so a turn the other way starts from
                // zero.
                pendingZoom = 0;
                break;
            }
            SetZoom(at.x, at.y, command);
        }
        return true;
    }
    const bool sideways = msg == WM_MOUSEHWHEEL || (keys & MK_SHIFT);
    HWND bar = ViewScrollBar(d.frameWindow, sideways ? kHorizontalBarId : kVerticalBarId);
    const int notches = wholeNotches(pendingScroll, delta);
    if (!bar || notches == 0) return true;
    BYTE packed[kScrollBarDataSize];
    SendMessage(bar, scrollbar::kGetData, 0, reinterpret_cast<LPARAM>(packed));
    const ScrollBarData data = UnpackScrollBarData(packed);
    // Away from the user (or to the left) shows what lies above (or to the left).
    const LONG step = 3 * data.arrowStep * (msg == WM_MOUSEHWHEEL ? notches : -notches);
    // The bar gets an absolute position. With an arrow step of 10, one notch towards the user adds
    // 30 to the scroll position.
    SendMessage(bar, scrollbar::kSetPosition, 0, (sideways ? d.scrollX : d.scrollY) + step);
    SendMessage(bar, scrollbar::kSetPosition, scrollbar::kScrollEnded, 0);
    return true;
}

// lParam is a signed distance in pixels, added to the current position. The message counts as
// handled even when the frame has no such bar.
bool HandleViewScrollMessage(HWND, UINT msg, LPARAM lParam) {
    if (msg != kScrollViewVertically && msg != kScrollViewHorizontally) return false;
    const DocumentRecord& d = Doc();
    const bool vertical = msg == kScrollViewVertically;
    HWND bar = ViewScrollBar(d.frameWindow, vertical ? kVerticalBarId : kHorizontalBarId);
    const LONG amount = static_cast<LONG>(lParam);
    if (bar)
        SendMessage(bar, scrollbar::kSetPosition, 0, (vertical ? d.scrollY : d.scrollX) + amount);
    return true;
}

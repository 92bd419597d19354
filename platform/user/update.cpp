// Update regions, WM_PAINT selection, non-client painting and scrolling of window contents.
#include <QPainter>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/codepage.h"
#include "platform/user/caret_internal.h"
#include "platform/user/messages.h"
#include "platform/user/paint_internal.h"
#include "platform/user/queue_internal.h"
#include "platform/user/update.h"
#include "platform/user/window_record.h"

namespace platform {
namespace {

// Drops the client area's offset inside the window, so the result is in client coordinates: a
// client rectangle of (4, 20, 104, 80) gives origin 0,0 and size 100 x 60. Update regions are kept
// in these coordinates.
QRect clientQRect(const WindowRecord& w) {
    RECT c = clientRectInWindow(w);
    return QRect(0, 0, c.right - c.left, c.bottom - c.top);
}

QRect toQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Update regions are kept as Qt regions, region objects as the GDI's pixel sets; both are
// unions of half-open rectangles, so the conversions lose nothing.
QRegion toQRegion(const gdi::PixelSet& set) {
    QRegion r;
    for (const gdi::Band& b : set.bands)
        for (const gdi::Span& s : b.spans)
            r += QRect(s.left, b.top, s.right - s.left, b.bottom - b.top);
    return r;
}

gdi::PixelSet toPixelSet(const QRegion& region) {
    gdi::PixelSet set;
    for (const QRect& r : region)
        set = gdi::combine(set, gdi::PixelSet::fromQRect(r), gdi::RegionOp::Or);
    return set;
}

// One band with one span is a plain rectangle. An L shape needs two bands and so counts as
// complex.
int regionKind(const gdi::PixelSet& s) {
    if (s.empty()) return NULLREGION;
    return s.bands.size() == 1 && s.bands.front().spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The pointer leads into the region object itself, so GetUpdateRgn changes the caller's region by
// writing through it. Null means the handle names no region.
gdi::PixelSet* regionObject(HRGN region) {
    gdi::GdiObject* o = gdi::findObject(region, gdi::ObjectKind::Region);
    return o ? &o->region : nullptr;
}

// Searches depth first and tests a window before its children, so a parent is painted before what
// lies on it. A hidden or message-only window hides its whole subtree from the search, while one
// that merely fails the filter still has its children searched.
HWND findIn(const std::vector<HWND>& list, HWND filter) {
    for (HWND h : list) {
        WindowRecord* w = findWindow(h);
        if (!w || !(w->style & WS_VISIBLE) || w->messageOnly) continue;
        if (!w->update.isEmpty() && windowMatches(filter, h)) return h;
        if (HWND c = findIn(w->children, filter)) return c;
    }
    return 0;
}

void collectNcDirty(const std::vector<HWND>& list, HWND filter, std::vector<HWND>& out) {
    for (HWND h : list) {
        WindowRecord* w = findWindow(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (w->ncPaintNeeded && windowMatches(filter, h)) out.push_back(h);
        collectNcDirty(w->children, filter, out);
    }
}

} // namespace

HWND findWindowToPaint(HWND filter) {
    return findIn(desktopRecord().children, filter);
}

// The windows are collected before the first message goes out, because a window procedure may
// create or destroy windows and so change the child lists being walked.
void sendPendingNcPaints(HWND filter) {
    std::vector<HWND> dirty;
    collectNcDirty(desktopRecord().children, filter, dirty);
    for (HWND h : dirty) {
        WindowRecord* w = findWindow(h);
        // An earlier WM_NCPAINT in this loop may have destroyed this window or already had its
        // frame painted, so both are checked again.
        if (!w || !w->ncPaintNeeded) continue;
        // Cleared before the call, so that a request made by the window procedure itself survives
        // for the next round.
        w->ncPaintNeeded = false;
        callWindowProc(h, WM_NCPAINT, 1, 0);
    }
}

// Replaces the region instead of adding to it, so parts that lie outside the present client area
// are dropped. Without erase, an earlier request for erasing stays in force.
void invalidateWhole(WindowRecord& w, bool erase) {
    w.update = QRegion(clientQRect(w));
    if (erase) w.eraseNeeded = true;
}

// Hands the region to the caller and leaves the window with nothing to paint. The erase request is
// cleared even when erase is null, so a caller who passes null loses it.
QRegion takeUpdateRegion(WindowRecord& w, bool* erase) {
    QRegion r = w.update;
    if (erase) *erase = w.eraseNeeded;
    w.update = QRegion();
    w.eraseNeeded = false;
    return r;
}

// A window whose insets are all zero has no frame to draw and is never marked.
void markNonClientDirty(WindowRecord& w) {
    RECT in = nonClientInsets(w);
    if (in.left || in.top || in.right || in.bottom) w.ncPaintNeeded = true;
}

void drawDefaultNonClient(WindowRecord& w) {
    HWND h = w.handle;
    RECT in = nonClientInsets(w);
    if (!(in.left || in.top || in.right || in.bottom)) return;
    HDC dc = GetWindowDC(h);
    // A window DC has its origin at the window's top left corner, so the screen position is taken
    // out and only the size remains.
    RECT whole{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    if (in.left) FrameRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT caption = captionStripRect(h);
    if (caption.bottom > caption.top) {
        HBRUSH fill = CreateSolidBrush(
            GetSysColor(w.captionActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        FillRect(dc, &caption, fill);
        // This brush is made anew on each call and must be freed here; the stock brushes used
        // around it are shared and are not deleted.
        DeleteObject(fill);
        if (w.style & WS_SYSMENU) {
            // The system-menu box at the left end opens the system menu.
            int box = GetSystemMetrics(SM_CXSIZE);
            RECT r{caption.left, caption.top, caption.left + box, caption.bottom};
            FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
            int mid = (r.top + r.bottom) / 2;
            // The bar is three rows high: for a box from 0 to 18 the middle is 9 and the bar
            // covers rows 8 to 10. The black frame takes the outer two, which leaves one white
            // row.
            RECT bar{r.left + 3, mid - 1, r.right - 3, mid + 2};
            FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            FrameRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        // Where the desktop does not show the title, the strip does.
        if (w.screenBar && !w.title.empty()) {
            SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(
                dc, GetSysColor(w.captionActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            int n = static_cast<int>(w.title.size());
            // The extent comes packed in one value, with the width in the low word and the height
            // in the high word.
            DWORD ext = GetTextExtent(dc, w.title.c_str(), n);
            int x = (caption.right - caption.left - LOWORD(ext)) / 2;
            int y = (caption.bottom - caption.top - HIWORD(ext)) / 2;
            TextOut(dc, x, y, w.title.c_str(), n);
        }
    }
    ReleaseDC(h, dc);
}

bool hasUpdateRegion(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w && !w->update.isEmpty();
}

} // namespace platform

using platform::findWindow;
using platform::WindowRecord;

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return;
    QRect client = platform::clientQRect(*w);
    QRect area = rect ? platform::toQRect(*rect).intersected(client) : client;
    // An area wholly outside the client area leaves the erase flag alone too; otherwise erasing
    // could be asked for with nothing to paint.
    if (area.isEmpty()) return;
    w->update += area;
    if (erase) w->eraseNeeded = true;
}

void ValidateRect(HWND hwnd, const RECT* rect) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return;
    if (!rect) {
        w->update = QRegion();
        w->eraseNeeded = false;
        return;
    }
    w->update -= platform::toQRect(*rect);
    // An erase request has no meaning without a region, so it goes when the last part is
    // validated. While any part remains, it stays for the whole rest.
    if (w->update.isEmpty()) w->eraseNeeded = false;
}

void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return;
    if (!region) {
        InvalidateRect(hwnd, nullptr, erase);
        return;
    }
    const platform::gdi::PixelSet* set = platform::regionObject(region);
    if (!set) return;
    // Clipped to the client area, since a region object may reach beyond it and the excess could
    // keep the window waiting for paint.
    QRegion area = platform::toQRegion(*set).intersected(platform::clientQRect(*w));
    if (area.isEmpty()) return;
    w->update += area;
    if (erase) w->eraseNeeded = true;
}

void ValidateRgn(HWND hwnd, HRGN region) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return;
    if (!region) {
        ValidateRect(hwnd, nullptr);
        return;
    }
    const platform::gdi::PixelSet* set = platform::regionObject(region);
    if (!set) return;
    w->update -= platform::toQRegion(*set);
    if (w->update.isEmpty()) w->eraseNeeded = false;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
    WindowRecord* w = findWindow(hwnd);
    platform::gdi::PixelSet* set = platform::regionObject(region);
    if (!w || !set) return ERROR;
    *set = platform::toPixelSet(w->update);
    // The kind is settled before erasing, because the window procedure called below may change or
    // delete the region object.
    int kind = platform::regionKind(*set);
    // Erasing goes the way GetUpdateRect does it (the region above is taken before).
    if (erase && kind != NULLREGION) GetUpdateRect(hwnd, nullptr, TRUE);
    return kind;
}

// Paints the frame first and then the contents, both by direct calls. A window that is not visible
// keeps its update region until later.
void UpdateWindow(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !IsWindowVisible(hwnd)) return;
    if (w->ncPaintNeeded) {
        w->ncPaintNeeded = false;
        platform::callWindowProc(hwnd, WM_NCPAINT, 1, 0);
    }
    // Looked up again because the WM_NCPAINT handler may have destroyed the window or validated
    // its region.
    if ((w = findWindow(hwnd)) && !w->update.isEmpty())
        platform::callWindowProc(hwnd, WM_PAINT, 0, 0);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return FALSE;
    // QRect's right() and bottom() name the last pixel inside, while RECT edges are exclusive,
    // hence the added 1 below: columns 0 to 9 have right() 9 and become a right edge of 10.
    QRect b = w->update.boundingRect();
    if (rect)
        *rect =
            b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    if (b.isEmpty()) return FALSE;
    if (erase && w->eraseNeeded) {
        HDC dc = GetDC(hwnd);
        LRESULT erased = platform::callWindowProc(hwnd, WM_ERASEBKGND, dc, 0);
        ReleaseDC(hwnd, dc);
        // The request is dropped only if the window still exists and its procedure reported that
        // it erased; a zero answer leaves it for the next painting.
        if ((w = findWindow(hwnd)) && erased) w->eraseNeeded = false;
    }
    return TRUE;
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || (dx == 0 && dy == 0)) return;
    QRect client = platform::clientQRect(*w);
    QRect area = scroll ? platform::toQRect(*scroll).intersected(client) : client;
    QRect limit = clip ? platform::toQRect(*clip).intersected(client) : client;
    if (area.isEmpty()) return;
    RECT c = platform::clientRectInWindow(*w);
    QPoint origin(c.left, c.top);
    // The pixels that land inside the limits come from inside the scrolled area.
    QRect target = area.translated(dx, dy).intersected(area).intersected(limit);
    platform::caretOutForDrawing(hwnd);
    if (!target.isEmpty()) {
        // The source is copied out first because it usually overlaps the target in the same
        // buffer. Adding origin turns client coordinates into buffer coordinates.
        QImage source = w->buffer.copy(target.translated(-dx, -dy).translated(origin));
        QPainter p(&w->buffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target.translated(origin).topLeft(), source);
    }
    platform::caretBackAfterDrawing(hwnd);
    // The update region moves with the contents; what was uncovered needs painting.
    QRegion inside = w->update.intersected(area);
    QRegion outside = w->update.subtracted(area);
    // Only the part inside the scrolled area moves, and what it pushes over the edge of that area
    // is cut off; the part outside stays where it was.
    w->update = outside + inside.translated(dx, dy).intersected(area);
    QRegion uncovered = QRegion(area.intersected(limit)) - QRegion(target);
    if (!uncovered.isEmpty()) {
        w->update += uncovered;
        w->eraseNeeded = true;
    }
    platform::flushToScreen(*w, area.translated(origin));
}

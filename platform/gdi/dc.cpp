// Device contexts: creation, state, objects, mapping, capabilities and painting.
#include <QCoreApplication>
#include <cstdlib>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/printer_context.h"
#include "platform/gdi/vector_band.h"
#include "platform/kernel/handle_table.h"
#include "platform/user/application.h"
#include "platform/user/caret.h"
#include "platform/user/caret_internal.h"
#include "platform/user/messages.h"
#include "platform/user/paint_internal.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_record.h"

namespace platform::gdi {
namespace {

// Keeps the table of device contexts and turns a handle into something that can be drawn on or
// queried. A context holds a current DcState and a stack of saved ones, and each of these states
// holds one selection count on its pen, brush, font, bitmap and palette, so saving, restoring,
// selecting and freeing must keep those counts in step. Contexts made here start in makeDc and end
// in freeDc. A Drawing picks the target image, origin and clip from the context's kind and, for a
// window, flushes the touched pixels when it is destroyed. BeginPaint limits such drawing to the
// update region until the context is released.
HandleTable<DeviceContext>& table() {
    static auto* t = new HandleTable<DeviceContext>; // outlives every static destructor
    return *t;
}

// Fills in just the stock objects; the bitmap slot is left to makeDc because only memory contexts
// have one. The caller must still run selectAll on the result, since nothing is counted here.
DcState freshState() {
    DcState s;
    s.pen = GetStockObject(BLACK_PEN);
    s.brush = GetStockObject(WHITE_BRUSH);
    s.font = GetStockObject(SYSTEM_FONT);
    s.palette = GetStockObject(DEFAULT_PALETTE);
    return s;
}

// Handles that findObject does not know are skipped, which lets selectAll pass slots that hold no
// object.
void select(HGDIOBJ h) {
    if (GdiObject* o = findObject(h)) ++o->selections;
}
// The count stops at zero, so a surplus unselect cannot drive it negative.
void unselect(HGDIOBJ h) {
    if (GdiObject* o = findObject(h); o && o->selections > 0) --o->selections;
}

// The clip is left out of this list: it is pixel data held by the state itself, not a handle with
// a selection count.
void selectAll(const DcState& s) {
    for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap, s.palette})
        select(h);
}
void unselectAll(const DcState& s) {
    for (HGDIOBJ h : {s.pen, s.brush, s.font, s.bitmap, s.palette})
        unselect(h);
}

} // namespace

// Builds the state completely before the context enters the table. For Screen and Memory contexts
// the callers here pass 0 as hwnd.
HDC makeDc(DcKind kind, HWND hwnd) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = kind;
    dc->hwnd = hwnd;
    dc->state = freshState();
    if (kind == DcKind::Memory) {
        dc->state.bitmap = defaultBitmap();
    }
    selectAll(dc->state);
    HDC h = table().add(std::move(dc));
    // The bitmap records its owner by handle, and the handle exists only once the table has taken
    // the context, so this link is made last.
    if (kind == DcKind::Memory)
        if (GdiObject* b = findObject(table().find(h)->state.bitmap)) b->bitmap.selectedInto = h;
    return h;
}

namespace {

// The common end of a context, whatever its kind. An unknown handle is ignored.
void freeDc(HDC hdc) {
    DeviceContext* dc = table().find(hdc);
    if (!dc) return;
    unselectAll(dc->state);
    // States still on the save stack hold their own counts, so freeing a context without a
    // matching RestoreDC must drop those as well, or their objects would stay marked as selected.
    for (const DcState& s : dc->saved)
        unselectAll(s);
    // The owner mark is cleared only if it names this context. Without this the bitmap would keep
    // a dead handle and SelectObject would refuse it everywhere else.
    if (GdiObject* b = findObject(dc->state.bitmap); b && b->bitmap.selectedInto == hdc)
        b->bitmap.selectedInto = 0;
    table().remove(hdc);
}

// Computes a * b / c, rounded to nearest with halves away from zero. It works on magnitudes and
// puts the sign back afterwards, because integer division truncates towards zero. For 100 * 96 /
// 254 it takes (9600 + 127) / 254 = 38; with -96 the result is -38.
long long mulDivRound(long long a, long long b, long long c) {
    // A zero extent leaves the value unscaled instead of dividing by zero.
    if (c == 0) return a;
    long long n = a * b;
    bool negative = (n < 0) != (c < 0);
    long long q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
    return negative ? -q : q;
}

// The metric modes map by the device's dots per inch (the screen's 96), y growing upwards.
void metricExtents(DcState& s, int dpiX, int dpiY) {
    // Logical units per inch; it stays 0 for the modes that are not metric. MM_TWIPS on a 96 dpi
    // screen gives a window extent of 1440 and a viewport extent of 96, so 15 units make one
    // pixel.
    int perInch = 0;
    switch (s.mapMode) {
    case MM_LOMETRIC:
        perInch = 254;
        break;
    case MM_HIMETRIC:
        perInch = 2540;
        break;
    case MM_LOENGLISH:
        perInch = 100;
        break;
    case MM_HIENGLISH:
        perInch = 1000;
        break;
    case MM_TWIPS:
        perInch = 1440;
        break;
    default:
        break;
    }
    // MM_TEXT resets the extents to 1:1. MM_ISOTROPIC and MM_ANISOTROPIC match neither branch and
    // so start with the extents of the mode before them.
    if (s.mapMode == MM_TEXT) {
        s.windowExt = SIZE{1, 1};
        s.viewportExt = SIZE{1, 1};
    } else if (perInch) {
        s.windowExt = SIZE{perInch, perInch};
        s.viewportExt = SIZE{dpiX, -dpiY};
    }
}

// Isotropic mapping keeps one unit the same length in x and y: the viewport extent shrinks.
void fixIsotropic(DcState& s) {
    // A zero window extent would make the ratios below meaningless, so the state is then left
    // alone.
    if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
    double xs = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
    double ys = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
    // The axis with the larger scale is cut down to the smaller one, and its sign is kept so that
    // its direction survives. With a window of 100 x 100 and a viewport of 200 x -300 the scales
    // are 2 and 3, and the viewport becomes 200 x -200.
    if (xs < ys) {
        int sign = (s.viewportExt.cy < 0) ? -1 : 1;
        s.viewportExt.cy = sign * static_cast<int>(std::lround(xs * std::abs(s.windowExt.cy)));
    } else if (ys < xs) {
        int sign = (s.viewportExt.cx < 0) ? -1 : 1;
        s.viewportExt.cx = sign * static_cast<int>(std::lround(ys * std::abs(s.windowExt.cx)));
    }
}

// Each coordinate is cut to 16 bits, so (-1, 2) packs to 0x0002FFFF and values beyond that range
// wrap. The Ex setters hand back the full values.
DWORD packPoint(POINT p) {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

} // namespace

DeviceContext* findDc(HDC hdc) {
    return hdc ? table().find(hdc) : nullptr;
}

int liveDcs() {
    return table().live();
}

// The origin is subtracted before scaling and the viewport origin added after it, so the viewport
// origin is in device units and is never scaled. In MM_TEXT the extents are not read at all.
POINT toDevice(const DcState& s, POINT p) {
    if (s.mapMode == MM_TEXT)
        return POINT{p.x - s.windowOrg.x + s.viewportOrg.x, p.y - s.windowOrg.y + s.viewportOrg.y};
    return POINT{
        static_cast<LONG>(mulDivRound(p.x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) +
                          s.viewportOrg.x),
        static_cast<LONG>(mulDivRound(p.y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) +
                          s.viewportOrg.y)};
}

// The inverse of toDevice, with the roles of window and viewport exchanged. Both directions round,
// so a round trip can shift a point: in MM_LOMETRIC at 96 dpi, 100 becomes 38 and 38 comes back as
// 101.
POINT toLogical(const DcState& s, POINT p) {
    if (s.mapMode == MM_TEXT)
        return POINT{p.x - s.viewportOrg.x + s.windowOrg.x, p.y - s.viewportOrg.y + s.windowOrg.y};
    return POINT{
        static_cast<LONG>(mulDivRound(p.x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) +
                          s.windowOrg.x),
        static_cast<LONG>(mulDivRound(p.y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) +
                          s.windowOrg.y)};
}

// Scales by the x extents alone and returns a magnitude, so a mirrored x axis does not give a
// negative width. Small widths can round to 0: 5 twips at 96 dpi are a third of a pixel.
int widthToDevice(const DcState& s, int logical) {
    if (s.mapMode == MM_TEXT || s.windowExt.cx == 0) return logical;
    return static_cast<int>(std::llabs(mulDivRound(logical, s.viewportExt.cx, s.windowExt.cx)));
}

// Works out three things in turn: the image to draw into, the offset from device coordinates to
// that image, and the pixels that may be reached. Where there is no target it returns early,
// before the surface has an image or a clip.
Drawing::Drawing(HDC hdc) {
    dc = findDc(hdc);
    if (!dc) return;
    Surface& s = surface;
    switch (dc->kind) {
    case DcKind::Screen:
    case DcKind::PrinterInfo:
        return;
    case DcKind::Printer: // draws into the band its job is printing, if any
        if (!dc->band) return;
        s.image = dc->band;
        // The band image holds only a slice of the page, so the origin moves back by the band's
        // position. With a band starting at y = 1000, device row 1010 lands on image row 10.
        s.origin = QPoint(-dc->bandOrigin.x(), -dc->bandOrigin.y());
        reach = PixelSet::fromQRect(s.image->rect());
        break;
    case DcKind::Memory: {
        GdiObject* b = findObject(dc->state.bitmap, ObjectKind::Bitmap);
        if (!b) return;
        s.image = &b->bitmap.image;
        // Recorded because a bitmap of 1 bit per pixel is drawn by different colour rules than a
        // colour one.
        s.mono = b->bitmap.bitsPixel == 1;
        reach = PixelSet::fromQRect(s.image->rect());
        break;
    }
    case DcKind::WindowClient:
    case DcKind::WindowWhole: {
        WindowRecord* w = findWindow(dc->hwnd);
        if (!w) return;
        s.image = &w->buffer;
        w->bufferDrawn = true;
        s.window = dc->hwnd;
        QRect bounds = w->buffer.rect();
        if (dc->kind == DcKind::WindowClient) {
            RECT c = clientRectInWindow(*w);
            s.origin = QPoint(c.left, c.top);
            // Intersected with the buffer's own rectangle, so a client area larger than the buffer
            // never yields pixels outside the image.
            bounds &= QRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
        }
        reach = PixelSet::fromQRect(bounds);
        if (dc->painting) {
            PixelSet update;
            // paintRegion is in client coordinates while reach is in buffer coordinates, so every
            // rectangle is shifted by the client origin first. An empty region leaves nothing to
            // draw on.
            for (const QRect& r : dc->paintRegion)
                update = combine(update, PixelSet::fromQRect(r.translated(s.origin)), RegionOp::Or);
            reach = combine(reach, update, RegionOp::And);
        }
        // The caret is taken out before anything is drawn; the destructor puts it back, so the two
        // calls must stay paired through surface.window.
        caretOutForDrawing(s.window);
        break;
    }
    }
    if (dc->state.clip) {
        // The selected clip is in device coordinates and must be shifted to image coordinates. The
        // shift is done on a copy, because moving the stored clip would displace it further with
        // each Drawing.
        PixelSet own = *dc->state.clip;
        own.offset(s.origin.x(), s.origin.y());
        // Intersecting means a selected clip can narrow the reachable pixels but never widen them.
        s.clip = combine(reach, own, RegionOp::And);
    } else {
        s.clip = reach;
    }
}

// Finishes what the constructor began, so a Drawing must end before its result is expected on the
// screen.
Drawing::~Drawing() {
    // A printer band is reported to bandNeedsPixels unless recorded has been set by now.
    if (dc && dc->kind == DcKind::Printer && surface.valid() && !recorded) bandNeedsPixels(*dc);
    if (!surface.window) return;
    // The caret goes back before the flush.
    caretBackAfterDrawing(surface.window);
    // The window is looked up afresh because it may have gone while the object lived. With no
    // touched pixels there is no flush.
    if (WindowRecord* w = findWindow(surface.window); w && !touched_.isEmpty())
        flushToScreen(*w, touched_);
}

// Frees each context that belongs to the window, including one kept for CS_OWNDC, which ReleaseDC
// leaves alive. The handle must not be 0, because screen and memory contexts are stored with hwnd
// 0 and would match.
void releaseWindowDcs(HWND hwnd) {
    std::vector<HDC> gone;
    table().forEach([&](std::uint16_t h, DeviceContext& dc) {
        // Handles are collected first and freed afterwards, since freeDc removes entries from the
        // table that forEach is walking.
        if (dc.hwnd == hwnd) gone.push_back(h);
    });
    for (HDC h : gone)
        freeDc(h);
}

} // namespace platform::gdi

using platform::gdi::DcKind;
using platform::gdi::DcState;
using platform::gdi::DeviceContext;
using platform::gdi::findDc;
using platform::gdi::findObject;
using platform::gdi::GdiObject;
using platform::gdi::ObjectKind;

namespace {

// Shared by GetDC, GetWindowDC and BeginPaint. A window whose class has CS_OWNDC gets one lasting
// client context, so objects, colours and mapping set on it survive from one GetDC to the next;
// other calls get a new context in its initial state.
HDC windowDc(HWND hwnd, DcKind kind) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w) return 0;
    bool own = kind == DcKind::WindowClient && w->cls && (w->cls->info.style & CS_OWNDC);
    if (own) {
        HDC found = 0;
        platform::gdi::table().forEach([&](std::uint16_t h, DeviceContext& dc) {
            if (dc.hwnd == hwnd && dc.ownDc) found = h;
        });
        if (found) {
            // Clears the limit to the update region, so the reused context reaches the whole
            // client area again. BeginPaint sets it anew after this call.
            findDc(found)->painting = false;
            return found;
        }
    }
    HDC h = platform::gdi::makeDc(kind, hwnd);
    if (DeviceContext* dc = findDc(h)) dc->ownDc = own;
    return h;
}

} // namespace

HDC GetDC(HWND hwnd) {
    if (hwnd == 0) return platform::gdi::makeDc(DcKind::Screen, 0);
    return windowDc(hwnd, DcKind::WindowClient);
}

HDC GetWindowDC(HWND hwnd) {
    if (hwnd == 0) return platform::gdi::makeDc(DcKind::Screen, 0);
    return windowDc(hwnd, DcKind::WindowWhole);
}

// The window argument is ignored; the context's own record decides. The result is 1 when the
// context was accepted and 0 when it was refused.
int ReleaseDC(HWND, HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    // Memory and printer DCs go with DeleteDC only.
    if (!dc || dc->kind == DcKind::Memory || dc->printer) return 0;
    // A lasting context stays in the table with its state; only the limit from BeginPaint is
    // lifted.
    if (dc->ownDc) {
        dc->painting = false;
        return 1;
    }
    platform::gdi::freeDc(hdc);
    return 1;
}

// The argument is ignored: the new context has the same initial state whatever it is meant to
// match.
HDC CreateCompatibleDC(HDC) {
    return platform::gdi::makeDc(DcKind::Memory, 0);
}

// Unlike ReleaseDC this removes a context of any kind, including a window's lasting one.
BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    platform::gdi::freeDc(hdc);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    int bpp = 24;
    // As on the classic system, a bitmap compatible with a memory DC has the depth of the
    // bitmap selected there (a fresh memory DC: monochrome).
    if (dc->kind == DcKind::Memory)
        if (GdiObject* b = findObject(dc->state.bitmap, ObjectKind::Bitmap))
            bpp = b->bitmap.bitsPixel;
    return platform::gdi::createBitmap(width, height, bpp);
}

// Returns the new depth of the stack, which is also the level to pass to RestoreDC; 0 means
// failure.
int SaveDC(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    // The pushed copy names the same objects as the current state, so each gets a second count.
    // Without it, selecting another object would make the saved one look unused while the stack
    // still refers to it.
    platform::gdi::selectAll(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    int count = static_cast<int>(dc->saved.size());
    // Negative levels count back from the top. With three saved states -1 gives 3 and -3 gives 1,
    // while 0 stays 0 and is rejected below.
    int target = level < 0 ? count + level + 1 : level;
    if (target < 1 || target > count) return FALSE;
    // Levels above the target are discarded together with their counts. Restoring level 1 of three
    // drops levels 3 and 2 here, and level 1 is then moved into place below.
    while (static_cast<int>(dc->saved.size()) > target) {
        platform::gdi::unselectAll(dc->saved.back());
        dc->saved.pop_back();
    }
    // Remembered before the state is overwritten, because the bitmap's owner mark lies in the
    // bitmap and not in the state, and has to be moved separately.
    HBITMAP before = dc->state.bitmap;
    platform::gdi::unselectAll(dc->state);
    dc->state = dc->saved.back();
    dc->saved.pop_back();
    // The saved state's selections move over to the current state.
    if (before != dc->state.bitmap) {
        if (GdiObject* b = findObject(before, ObjectKind::Bitmap);
            b && b->bitmap.selectedInto == hdc)
            b->bitmap.selectedInto = 0;
        if (GdiObject* b = findObject(dc->state.bitmap, ObjectKind::Bitmap))
            b->bitmap.selectedInto = hdc;
    }
    return TRUE;
}

// Lets Qt deliver pending repaints while key and mouse input stays queued. Other events can still
// run during the call, so the caller must expect its own handlers to be entered. Without an
// application object, or headless, it does nothing.
void GdiFlush() {
    if (QCoreApplication::instance() && !platform::headless())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The kind of the object chooses the slot. On success the old handle comes back so that the caller
// can select it again later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = findDc(hdc);
    GdiObject* o = findObject(object);
    if (!dc || !o) return 0;
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case ObjectKind::Pen:
        slot = &dc->state.pen;
        break;
    case ObjectKind::Brush:
        slot = &dc->state.brush;
        break;
    case ObjectKind::Font:
        slot = &dc->state.font;
        break;
    case ObjectKind::Region:
        // Regions have no slot: the clip is set instead, and the result is a region kind, not a
        // handle to restore.
        return static_cast<HGDIOBJ>(SelectClipRgn(hdc, object));
    case ObjectKind::Palette:
        return 0; // SelectPalette
    case ObjectKind::Bitmap:
        if (dc->kind != DcKind::Memory) return 0;
        // Enforces one owner per bitmap. Selecting it again into the same context passes and ends
        // at the equality test below.
        if (o->bitmap.selectedInto && o->bitmap.selectedInto != hdc) return 0;
        slot = &dc->state.bitmap;
        break;
    }
    HGDIOBJ old = *slot;
    if (old == object) return old;
    if (o->kind == ObjectKind::Bitmap) {
        // The old bitmap is released before the new one is claimed, so that it can be selected
        // into another context afterwards.
        if (GdiObject* prev = findObject(old, ObjectKind::Bitmap);
            prev && prev->bitmap.selectedInto == hdc)
            prev->bitmap.selectedInto = 0;
        o->bitmap.selectedInto = hdc;
    }
    // The count moves from the old object to the new one, keeping one count per slot.
    platform::gdi::unselect(old);
    *slot = object;
    platform::gdi::select(object);
    return old;
}

namespace {

// The simple state fields: a setter stores the value (when it is valid) and answers the old one;
// a getter answers the field, or `failure` for an unknown context.
template <typename T, typename Valid>
T setStateField(HDC hdc, T DcState::*field, T value, T failure, Valid valid) {
    // An unknown context and a rejected value give the same answer, and in both cases the field
    // keeps its value.
    DeviceContext* dc = findDc(hdc);
    if (!dc || !valid(value)) return failure;
    T old = dc->state.*field;
    dc->state.*field = value;
    return old;
}
template <typename T> T getStateField(HDC hdc, T DcState::*field, T failure) {
    DeviceContext* dc = findDc(hdc);
    return dc ? dc->state.*field : failure;
}
auto anyValue = [](auto) { return true; };

} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    // Clearing the top byte also keeps the stored colour from ever equalling CLR_INVALID, so that
    // answer can only mean failure.
    return setStateField(hdc, &DcState::textColor, color & 0x00FFFFFF, CLR_INVALID, anyValue);
}
COLORREF GetTextColor(HDC hdc) { return getStateField(hdc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return setStateField(hdc, &DcState::bkColor, color & 0x00FFFFFF, CLR_INVALID, anyValue);
}
COLORREF GetBkColor(HDC hdc) { return getStateField(hdc, &DcState::bkColor, CLR_INVALID); }
int SetBkMode(HDC hdc, int mode) {
    return setStateField(hdc, &DcState::bkMode, mode, 0,
                         [](int m) { return m == TRANSPARENT || m == OPAQUE; });
}
int GetBkMode(HDC hdc) { return getStateField(hdc, &DcState::bkMode, 0); }
int SetROP2(HDC hdc, int mode) {
    return setStateField(hdc, &DcState::rop2, mode, 0,
                         [](int m) { return m >= R2_BLACK && m <= R2_WHITE; });
}
int GetROP2(HDC hdc) { return getStateField(hdc, &DcState::rop2, 0); }
UINT SetTextAlign(HDC hdc, UINT align) {
    // The failure value is written 0u so that T is deduced as UINT from all arguments. Since 0 is
    // also left and top alignment, a result of 0 does not prove failure.
    return setStateField(hdc, &DcState::textAlign, align, 0u, anyValue);
}
UINT GetTextAlign(HDC hdc) { return getStateField(hdc, &DcState::textAlign, 0u); }

// Origins are kept across the change; only the extents may be replaced. The resolution comes from
// GetDeviceCaps, so a metric mode on a printer context uses the printer's dots per inch.
int SetMapMode(HDC hdc, int mode) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->state.mapMode;
    dc->state.mapMode = mode;
    platform::gdi::metricExtents(dc->state, GetDeviceCaps(hdc, LOGPIXELSX),
                                 GetDeviceCaps(hdc, LOGPIXELSY));
    return old;
}
int GetMapMode(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc ? dc->state.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.windowOrg;
    dc->state.windowOrg = POINT{x, y};
    return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.viewportOrg;
    dc->state.viewportOrg = POINT{x, y};
    return TRUE;
}
// A result of 0 can mean an unknown context or an old origin of (0, 0); SetWindowOrgEx tells them
// apart.
DWORD SetWindowOrg(HDC hdc, int x, int y) {
    POINT old{0, 0};
    return SetWindowOrgEx(hdc, x, y, &old) ? platform::gdi::packPoint(old) : 0;
}
DWORD SetViewportOrg(HDC hdc, int x, int y) {
    POINT old{0, 0};
    return SetViewportOrgEx(hdc, x, y, &old) ? platform::gdi::packPoint(old) : 0;
}
DWORD GetWindowOrg(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc ? platform::gdi::packPoint(dc->state.windowOrg) : 0;
}
DWORD GetViewportOrg(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc ? platform::gdi::packPoint(dc->state.viewportOrg) : 0;
}

namespace {
DWORD packSize(SIZE s) {
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy)));
}
bool scalable(const DeviceContext& dc) {
    return dc.state.mapMode == MM_ISOTROPIC || dc.state.mapMode == MM_ANISOTROPIC;
}
} // namespace

// In MM_ISOTROPIC this can shrink the viewport extent, so set the window extent first. Starting
// from 1:1, viewport 200 x 300 is cut to 200 x 200 at once, and a later window of 100 x 150 makes
// it 133 x 200; in the other order 200 x 300 remains.
DWORD SetWindowExt(HDC hdc, int x, int y) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    DWORD old = packSize(dc->state.windowExt);
    // A fixed mode or a zero extent changes nothing, and the caller still gets the current extent.
    if (!scalable(*dc) || x == 0 || y == 0) return old;
    dc->state.windowExt = SIZE{x, y};
    platform::gdi::fixIsotropic(dc->state);
    return old;
}
DWORD SetViewportExt(HDC hdc, int x, int y) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    DWORD old = packSize(dc->state.viewportExt);
    if (!scalable(*dc) || x == 0 || y == 0) return old;
    dc->state.viewportExt = SIZE{x, y};
    // The stored extent may be smaller than requested, so read it back with GetViewportExt when
    // the exact size matters.
    platform::gdi::fixIsotropic(dc->state);
    return old;
}
DWORD GetWindowExt(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc ? packSize(dc->state.windowExt) : 0;
}
DWORD GetViewportExt(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc ? packSize(dc->state.viewportExt) : 0;
}

// TRUE only says that the context exists; a request that SetWindowExt ignores is reported as
// success too.
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.windowExt;
    SetWindowExt(hdc, x, y);
    return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.viewportExt;
    SetViewportExt(hdc, x, y);
    return TRUE;
}
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    POINT old = dc->state.viewportOrg;
    // The offset is in device units and is added as it stands, without passing through the
    // mapping.
    dc->state.viewportOrg = POINT{old.x + dx, old.y + dy};
    return platform::gdi::packPoint(old);
}
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    POINT old = dc->state.windowOrg;
    dc->state.windowOrg = POINT{old.x + dx, old.y + dy};
    return platform::gdi::packPoint(old);
}

int SetPolyFillMode(HDC hdc, int mode) {
    return setStateField(hdc, &DcState::polyFillMode, mode, 0,
                         [](int m) { return m == ALTERNATE || m == WINDING; });
}
int GetPolyFillMode(HDC hdc) { return getStateField(hdc, &DcState::polyFillMode, 0); }
int SetStretchBltMode(HDC hdc, int mode) {
    return setStateField(hdc, &DcState::stretchMode, mode, 0,
                         [](int m) { return m >= BLACKONWHITE && m <= COLORONCOLOR; });
}
int GetStretchBltMode(HDC hdc) { return getStateField(hdc, &DcState::stretchMode, 0); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.brushOrg;
    dc->state.brushOrg = POINT{x, y};
    return TRUE;
}
DWORD SetBrushOrg(HDC hdc, int x, int y) {
    POINT old{0, 0};
    return SetBrushOrgEx(hdc, x, y, &old) ? platform::gdi::packPoint(old) : 0;
}
DWORD GetBrushOrg(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc ? platform::gdi::packPoint(dc->state.brushOrg) : 0;
}

// Converts the array in place. A count of zero or less touches nothing and still returns TRUE.
BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || !points) return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = platform::gdi::toLogical(dc->state, points[i]);
    return TRUE;
}
BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || !points) return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = platform::gdi::toDevice(dc->state, points[i]);
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    // Printer contexts answer from their own data, so none of the screen values below apply to
    // them.
    if (dc->printer) return platform::gdi::printerDeviceCaps(*dc->printer, index);
    // Every display context measures as the same fixed screen, whatever the real monitor.
    QSize screen = platform::screenSize();
    switch (index) {
    case DRIVERVERSION:
        return 0x030A;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Millimetres at 96 dots per inch: 254 / 960 is 25.4 / 96 in whole numbers, and the
        // division truncates. A width of 640 pixels gives 169.
        return screen.width() * 254 / 960;
    case VERTSIZE:
        return screen.height() * 254 / 960;
    case HORZRES:
        return screen.width();
    case VERTRES:
        return screen.height();
    case BITSPIXEL:
        return platform::emulatedScreenDepth();
    case PLANES:
        return 1;
    case NUMCOLORS: // the static colours of a palette screen
        return platform::emulatedScreenDepth() == 4   ? 16
               : platform::emulatedScreenDepth() == 8 ? 20
                                                      : -1;
    case NUMBRUSHES:
    case NUMPENS:
        return -1;
    case NUMFONTS:
        return 0;
    case RASTERCAPS:
        // In order: RC_BITBLT, RC_BITMAP64, RC_DI_BITMAP, RC_DIBTODEV, RC_STRETCHBLT and
        // RC_STRETCHDIB. RC_PALETTE joins them only at 8 bits per pixel, matching SIZEPALETTE and
        // NUMRESERVED.
        return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000 |
               (platform::emulatedScreenDepth() == 8 ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of the 36 x 36 pixel aspect, about 50.9, rounded.
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return platform::emulatedScreenDepth() == 8 ? 256 : 0;
    case NUMRESERVED:
        return platform::emulatedScreenDepth() == 8 ? 20 : 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

// ---- Painting ---------------------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    if (w->ncPaintNeeded) {
        // Cleared before the message is sent, so a BeginPaint from within the handler does not
        // send it again.
        w->ncPaintNeeded = false;
        platform::callWindowProc(hwnd, WM_NCPAINT, 1, 0);
        // The window procedure may have destroyed the window, so the old pointer must not be used
        // after the call.
        if (!(w = platform::findWindow(hwnd))) return 0;
    }
    bool erase = false;
    QRegion region = platform::takeUpdateRegion(*w, &erase);
    HDC hdc = windowDc(hwnd, DcKind::WindowClient);
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    dc->painting = true;
    // The region has to be in place before WM_ERASEBKGND is sent below, so that the erasing is
    // clipped like the painting that follows.
    dc->paintRegion = region;
    // The caret stays away while the window paints.
    ps->fRestore = HideCaret(hwnd);
    ps->hdc = hdc;
    QRect b = region.boundingRect();
    // QRect's right and bottom are the last pixels inside, while RECT excludes its edges, hence
    // the + 1. A region at (10, 20) of 30 x 40 pixels has right 39 and bottom 59 and gives {10,
    // 20, 40, 60}.
    ps->rcPaint =
        b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    // A nonzero answer means that the handler erased the background, so fErase becomes FALSE. If
    // no erase was due, it keeps the FALSE from the cleared structure.
    if (erase) ps->fErase = platform::callWindowProc(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

// Needs the structure that BeginPaint filled, since both the context and the caret state are read
// from it.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    // Only undoes a HideCaret that succeeded, so hide and show calls stay balanced.
    if (ps->fRestore) ShowCaret(hwnd);
    return TRUE;
}

int platform::liveDcCount() {
    return platform::gdi::liveDcs();
}

// Drawing a picture on screen through its cached device bitmap, with white made transparent,
// and in bands when it is large.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/dib.h"
#include "pictures/display.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

// A cache block: which device bitmap holds which part of the destination, made at what size
// and display reduction. The bitmap itself is a GDI object; the table below remembers it so
// that it is deleted even when the block is freed by code that only knows global blocks.
constexpr DWORD kCacheMagic = 0x31434451; // "QDC1"
struct CacheHeader {
    DWORD magic = kCacheMagic;
    DWORD serial = 0;
    HBITMAP bitmap = 0;
    WORD mode = 0;
    LONG left = 0, top = 0, right = 0, bottom = 0; // cached area, relative to the destination
    LONG destWidth = 0, destHeight = 0;
};

struct CacheEntry {
    HGLOBAL block;
    DWORD serial;
    HBITMAP bitmap;
    LONG width; // of the bitmap, to recognise it when its block is gone
    LONG height;
};
std::vector<CacheEntry>& cacheTable() {
    static std::vector<CacheEntry> table;
    return table;
}
DWORD nextSerial = 1;

bool readCache(HGLOBAL block, CacheHeader* out) {
    if (block == 0 || GlobalSize(block) != sizeof(CacheHeader)) return false;
    const void* p = GlobalLock(block);
    if (!p) return false;
    std::memcpy(out, p, sizeof *out);
    GlobalUnlock(block);
    if (out->magic != kCacheMagic) return false;
    for (const CacheEntry& e : cacheTable())
        if (e.block == block && e.serial == out->serial && e.bitmap == out->bitmap) return true;
    return false;
}

HGLOBAL writeCache(const CacheHeader& h) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(CacheHeader));
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return 0;
    }
    CacheHeader copy = h;
    copy.serial = nextSerial++;
    std::memcpy(p, &copy, sizeof copy);
    GlobalUnlock(block);
    cacheTable().push_back(CacheEntry{block, copy.serial, copy.bitmap, copy.right - copy.left,
                                      copy.bottom - copy.top});
    return block;
}

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
bool isEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}
long long areaOf(const RECT& r) {
    return isEmpty(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}
RECT shifted(const RECT& r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The parts of `outer` that `inner` (inside it) does not cover: above, below, left, right.
std::vector<RECT> stripsAround(const RECT& outer, const RECT& innerIn) {
    RECT inner = intersect(outer, innerIn);
    if (isEmpty(inner)) return {outer};
    std::vector<RECT> out;
    auto add = [&](RECT r) {
        if (!isEmpty(r)) out.push_back(r);
    };
    add(RECT{outer.left, outer.top, outer.right, inner.top});
    add(RECT{outer.left, inner.bottom, outer.right, outer.bottom});
    add(RECT{outer.left, inner.top, inner.left, inner.bottom});
    add(RECT{inner.right, inner.top, outer.right, inner.bottom});
    return out;
}

// Caches larger than this are not extended; the visible part replaces them.
constexpr long long kMaxCachePixels = 4LL * 1024 * 1024;

// Draws the part `area` of the picture stretched to `dest` (logical units of the DC).
void render(HDC hdc, HGLOBAL dib, const RECT& dest, const RECT& area, int mode) {
    if (mode == 2 || mode == 3) {
        DitherForDisplay(hdc, dest, area, dib, mode);
        return;
    }
    dib::Layout l;
    const auto* p = static_cast<const BYTE*>(GlobalLock(dib));
    if (!p) return;
    if (dib::ReadLayout(p, GlobalSize(dib), &l)) {
        int saved = SaveDC(hdc);
        IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
        StretchDIBits(hdc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0,
                      0, l.width, l.height, p + l.bitsOffset,
                      reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS, SRCCOPY);
        RestoreDC(hdc, saved);
    }
    GlobalUnlock(dib);
}

// A memory DC over a new screen-compatible bitmap for `area`, whose logical coordinates are
// those of `hdc`.
struct Offscreen {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    bool open(HDC like, const RECT& area) {
        dc = CreateCompatibleDC(like);
        bitmap =
            dc ? CreateCompatibleBitmap(like, area.right - area.left, area.bottom - area.top) : 0;
        if (!bitmap) return false;
        old = SelectObject(dc, bitmap);
        SetViewportOrg(dc, -area.left, -area.top);
        SelectProgramPalette(dc);
        return true;
    }
    // Ends drawing: the bitmap leaves the DC, so that it can be copied from (a bitmap is
    // selected into one DC at a time).
    void close() {
        if (dc && old) SelectObject(dc, old);
        if (dc) DeleteDC(dc);
        dc = 0;
        old = 0;
    }
    // Gives the bitmap away (it stays alive after the offscreen goes).
    HBITMAP take() {
        HBITMAP b = bitmap;
        bitmap = 0;
        return b;
    }
    ~Offscreen() {
        close();
        if (bitmap) DeleteObject(bitmap);
    }
};

void fillDarkGrey(HDC hdc, const RECT& r) {
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
}

void blitArea(HDC hdc, const RECT& area, HBITMAP bitmap, const RECT& bitmapArea, bool white) {
    COLORREF key = 0xFFFFFF;
    TransparentBlt(hdc, area.left, area.top, bitmap, area.right - area.left, area.bottom - area.top,
                   area.left - bitmapArea.left, area.top - bitmapArea.top, white ? &key : nullptr);
}

} // namespace

BOOL TransparentBlt(HDC hdc, int x, int y, HBITMAP bitmap, int width, int height, int sx, int sy,
                    const COLORREF* transparent) {
    HDC source = CreateCompatibleDC(hdc);
    if (!source) return FALSE;
    HGDIOBJ old = SelectObject(source, bitmap);
    BOOL ok = old != 0;
    if (ok) {
        if (transparent)
            ok = TransparentBlt(hdc, x, y, width, height, source, sx, sy, width, height,
                                *transparent);
        else
            ok = BitBlt(hdc, x, y, width, height, source, sx, sy, SRCCOPY);
        SelectObject(source, old);
    }
    DeleteDC(source);
    return ok;
}

void SweepDisplayCaches() {
    auto& table = cacheTable();
    for (std::size_t i = 0; i < table.size();) {
        CacheHeader h;
        const CacheEntry e = table[i];
        bool alive = false;
        if (GlobalSize(e.block) == sizeof(CacheHeader)) {
            const void* p = GlobalLock(e.block);
            if (p) {
                std::memcpy(&h, p, sizeof h);
                GlobalUnlock(e.block);
                alive = h.magic == kCacheMagic && h.serial == e.serial;
            }
        }
        if (alive) {
            ++i;
            continue;
        }
        BITMAP bm;
        if (GetObject(e.bitmap, sizeof bm, &bm) == static_cast<int>(sizeof bm) &&
            bm.bmWidth == e.width && bm.bmHeight == e.height)
            DeleteObject(e.bitmap);
        table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void FreeDisplayCache(HGLOBAL& cache) {
    if (cache == 0) return;
    CacheHeader h;
    if (readCache(cache, &h)) {
        auto& table = cacheTable();
        table.erase(std::remove_if(table.begin(), table.end(),
                                   [&](const CacheEntry& e) { return e.block == cache; }),
                    table.end());
        DeleteObject(h.bitmap);
    }
    GlobalFree(cache);
    cache = 0;
}

bool DisplayCacheMatches(HGLOBAL cache, LONG width, LONG height) {
    CacheHeader h;
    return readCache(cache, &h) && h.destWidth == width && h.destHeight == height;
}

int LiveDisplayCaches() {
    SweepDisplayCaches();
    return static_cast<int>(cacheTable().size());
}

int DitherModeFor(HDC hdc, int pictureDepth) {
    if (pictureDepth != 24) return 0;
    switch (GetDeviceCaps(hdc, BITSPIXEL)) {
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return 0;
    }
}

void DrawDib(HDC hdc, HGLOBAL dib, const RECT& dest, const RECT& update, WORD flags,
             HGLOBAL* cache) {
    const RECT visible = intersect(dest, update);
    if (isEmpty(visible) || isEmpty(dest)) return;
    const bool white = flags & kDrawWhiteTransparent;
    const LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int mode = DitherModeFor(hdc, DibDepth(dib));
    SweepDisplayCaches();

    CacheHeader old;
    bool haveOld = cache && *cache && readCache(*cache, &old) && old.destWidth == dw &&
                   old.destHeight == dh && old.mode == mode;
    if (cache && *cache && !haveOld) FreeDisplayCache(*cache);
    const RECT oldArea =
        haveOld ? shifted(RECT{old.left, old.top, old.right, old.bottom}, dest.left, dest.top)
                : RECT{0, 0, 0, 0};
    const bool useOld = haveOld && !(flags & kDrawNoCache);
    if (useOld) {
        RECT covered = intersect(oldArea, visible);
        if (!isEmpty(covered)) blitArea(hdc, covered, old.bitmap, oldArea, white);
        if (areaOf(covered) == areaOf(visible)) return;
    }

    if (!white && !cache) {
        render(hdc, dib, dest, visible, mode);
        return;
    }
    // The new cached area: the old one extended to what is visible now, unless that grows too
    // large; everything in it that the old cache does not hold is drawn from the picture.
    RECT area = visible;
    bool extend = useOld;
    if (extend) {
        RECT u{std::min(oldArea.left, visible.left), std::min(oldArea.top, visible.top),
               std::max(oldArea.right, visible.right), std::max(oldArea.bottom, visible.bottom)};
        extend = areaOf(u) <= kMaxCachePixels;
        if (extend) area = u;
    }
    Offscreen off;
    if (!off.open(hdc, area)) {
        fillDarkGrey(hdc, visible);
        return;
    }
    if (extend) {
        blitArea(off.dc, oldArea, old.bitmap, oldArea, false);
        for (const RECT& strip : stripsAround(area, oldArea))
            render(off.dc, dib, dest, strip, mode);
    } else {
        render(off.dc, dib, dest, area, mode);
    }
    off.close();
    if (useOld) {
        for (const RECT& strip : stripsAround(visible, oldArea))
            blitArea(hdc, strip, off.bitmap, area, white);
    } else {
        blitArea(hdc, visible, off.bitmap, area, white);
    }
    if (!cache) return;
    if (haveOld) FreeDisplayCache(*cache);
    CacheHeader h;
    h.bitmap = off.bitmap;
    h.mode = static_cast<WORD>(mode);
    RECT rel = shifted(area, -dest.left, -dest.top);
    h.left = rel.left;
    h.top = rel.top;
    h.right = rel.right;
    h.bottom = rel.bottom;
    h.destWidth = dw;
    h.destHeight = dh;
    HGLOBAL block = writeCache(h);
    if (block) {
        off.take();
        *cache = block;
    }
}

void DrawDibBanded(HDC hdc, HGLOBAL dib, const RECT& dest, const RECT& update, WORD flags,
                   HGLOBAL* cache) {
    const RECT visible = intersect(dest, update);
    if (isEmpty(visible)) return;
    bool bands = !cache && (DibDepth(dib) == 24 || (flags & kDrawWhiteTransparent)) &&
                 areaOf(visible) > 230400;
    if (!bands) {
        DrawDib(hdc, dib, dest, update, flags, cache);
        return;
    }
    for (LONG top = visible.top; top < visible.bottom; top += 64) {
        RECT band{visible.left, top, visible.right, std::min(visible.bottom, top + 64)};
        DrawDib(hdc, dib, dest, band, flags, nullptr);
    }
}

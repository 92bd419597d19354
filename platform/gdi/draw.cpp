// Drawing primitives: lines, rectangles, ellipses, fills, block transfers and pixels.
#include <algorithm>
#include <map>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/raster.h"
#include "platform/user/window.h"

namespace platform::gdi {
namespace {

struct Pen {
    bool visible = false;
    int width = 1;
    bool insideFrame = false;
    QRgb color = 0;
};

Pen penOf(const DeviceContext& dc) {
    Pen p;
    GdiObject* o = findObject(dc.state.pen, ObjectKind::Pen);
    if (!o || o->pen.style == PS_NULL) return p;
    p.visible = true;
    p.width = std::max(1, widthToDevice(dc.state, o->pen.width));
    p.insideFrame = o->pen.style == PS_INSIDEFRAME;
    p.color = pixelOf(o->pen.color);
    return p;
}

// A brush handle, or a system colour index + 1 where FillRect and classes allow it.
bool brushColour(HBRUSH brush, QRgb* out) {
    if (brush >= 1 && brush <= COLOR_BTNHIGHLIGHT + 1) {
        *out = pixelOf(GetSysColor(brush - 1));
        return true;
    }
    GdiObject* o = findObject(brush, ObjectKind::Brush);
    if (!o || o->brush.style == BS_NULL) return false;
    *out = pixelOf(o->brush.color);
    return true;
}

QPoint imagePoint(const Surface& s, POINT device) {
    return QPoint(device.x + s.origin.x(), device.y + s.origin.y());
}

// The logical rectangle as image coordinates, left/top inclusive, right/bottom exclusive.
QRect imageRect(const Drawing& d, int left, int top, int right, int bottom) {
    POINT a = toDevice(d.dc->state, POINT{left, top});
    POINT b = toDevice(d.dc->state, POINT{right, bottom});
    QPoint ia = imagePoint(d.surface, a), ib = imagePoint(d.surface, b);
    int l = std::min(ia.x(), ib.x()), r = std::max(ia.x(), ib.x());
    int t = std::min(ia.y(), ib.y()), bt = std::max(ia.y(), ib.y());
    return QRect(QPoint(l, t), QPoint(r - 1, bt - 1));
}

// A pen line without its end point. Wide pens sweep a square along the line; the covered
// pixels are combined once each, so that inverting modes stay invertible.
QRect drawLine(Surface& s, QPoint from, QPoint to, const Pen& pen, int rop2) {
    std::vector<QPoint> pixels = linePixels(from.x(), from.y(), to.x(), to.y());
    if (pixels.empty()) return QRect();
    if (pen.width <= 1) {
        QRect touched;
        for (const QPoint& p : pixels) {
            plotRop2(s, p.x(), p.y(), pen.color, rop2);
            touched |= QRect(p, QSize(1, 1));
        }
        return touched;
    }
    int before = (pen.width - 1) / 2;
    int after = pen.width - 1 - before;
    std::map<int, std::pair<int, int>> rows;
    for (const QPoint& p : pixels) {
        for (int y = p.y() - before; y <= p.y() + after; ++y) {
            auto it = rows.find(y);
            int a = p.x() - before, b = p.x() + after + 1;
            if (it == rows.end())
                rows[y] = {a, b};
            else
                it->second = {std::min(it->second.first, a), std::max(it->second.second, b)};
        }
    }
    QRect touched;
    for (auto& [y, span] : rows) {
        spanRop2(s, span.first, span.second, y, pen.color, rop2);
        touched |= QRect(span.first, y, span.second - span.first, 1);
    }
    return touched;
}

// The outer edge of a shape's pen band and the inner edge where the brush starts.
void penBounds(const QRect& box, const Pen& pen, QRect* outer, QRect* inner) {
    int w = pen.width;
    if (pen.insideFrame || w <= 1) {
        *outer = box;
    } else {
        int before = (w - 1) / 2;
        int after = w - 1 - before;
        *outer = box.adjusted(-before, -before, after, after);
    }
    *inner = outer->adjusted(w, w, -w, -w);
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

DWORD MoveTo(HDC hdc, int x, int y) {
    POINT old{0, 0};
    if (!MoveToEx(hdc, x, y, &old)) return 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    POINT p = dc->state.position;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

BOOL LineTo(HDC hdc, int x, int y) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    POINT from = d.dc->state.position;
    d.dc->state.position = POINT{x, y};
    if (!d.surface.valid()) return TRUE;
    Pen pen = penOf(*d.dc);
    if (!pen.visible) return TRUE;
    QPoint a = imagePoint(d.surface, toDevice(d.dc->state, from));
    QPoint b = imagePoint(d.surface, toDevice(d.dc->state, POINT{x, y}));
    d.touch(drawLine(d.surface, a, b, pen, d.dc->state.rop2));
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!findDc(hdc) || !points || count < 2) return FALSE;
    // Polyline leaves the current position alone.
    POINT saved = findDc(hdc)->state.position;
    MoveToEx(hdc, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        LineTo(hdc, points[i].x, points[i].y);
    findDc(hdc)->state.position = saved;
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    if (!d.surface.valid()) return TRUE;
    QRect box = imageRect(d, left, top, right, bottom);
    Pen pen = penOf(*d.dc);
    QRgb fill = 0;
    bool filled = brushColour(d.dc->state.brush, &fill);
    int rop = d.dc->state.rop2;
    if (!pen.visible) {
        // Without a pen the filled area ends one pixel earlier on the right and at the bottom.
        QRect area = box.adjusted(0, 0, -1, -1);
        if (filled && !area.isEmpty()) {
            drawSpans(d.surface,
                      rectSpans(area.left(), area.top(), area.right() + 1, area.bottom() + 1), fill,
                      rop);
            d.touch(area);
        }
        return TRUE;
    }
    QRect outer, inner;
    penBounds(box, pen, &outer, &inner);
    Spans o = rectSpans(outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1);
    Spans i = inner.isEmpty()
                  ? Spans{}
                  : rectSpans(inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1);
    drawDifference(d.surface, o, i, pen.color, rop);
    if (filled && !inner.isEmpty()) drawSpans(d.surface, i, fill, rop);
    d.touch(outer);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    if (!d.surface.valid()) return TRUE;
    QRect box = imageRect(d, left, top, right, bottom);
    Pen pen = penOf(*d.dc);
    QRgb fill = 0;
    bool filled = brushColour(d.dc->state.brush, &fill);
    int rop = d.dc->state.rop2;
    if (!pen.visible) {
        QRect area = box.adjusted(0, 0, -1, -1);
        if (filled && !area.isEmpty()) {
            Spans s = ellipseSpans(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
            drawSpans(d.surface, s, fill, rop);
            d.touch(area);
        }
        return TRUE;
    }
    if (box.isEmpty()) return TRUE;
    if (pen.width <= 1) {
        Spans s = ellipseSpans(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
        drawBoundary(d.surface, s, pen.color, rop);
        if (filled) drawInterior(d.surface, s, fill, rop);
        d.touch(box);
        return TRUE;
    }
    QRect outer, inner;
    penBounds(box, pen, &outer, &inner);
    Spans o = ellipseSpans(outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1);
    Spans i = inner.isEmpty()
                  ? Spans{}
                  : ellipseSpans(inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1);
    drawDifference(d.surface, o, i, pen.color, rop);
    if (filled && !inner.isEmpty()) drawSpans(d.surface, i, fill, rop);
    d.touch(outer);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Drawing d(hdc);
    if (!d.dc || !rect) return 0;
    QRgb colour = 0;
    if (!brushColour(brush, &colour)) return 1;
    if (!d.surface.valid()) return 1;
    QRect area = imageRect(d, rect->left, rect->top, rect->right, rect->bottom);
    if (area.isEmpty()) return 1;
    fillRop3(d.surface, area, colour, 0xF0);
    d.touch(area);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Drawing d(hdc);
    if (!d.dc || !rect) return 0;
    QRgb colour = 0;
    if (!brushColour(brush, &colour) || !d.surface.valid()) return 1;
    QRect a = imageRect(d, rect->left, rect->top, rect->right, rect->bottom);
    if (a.isEmpty()) return 1;
    fillRop3(d.surface, QRect(a.left(), a.top(), a.width(), 1), colour, 0xF0);
    fillRop3(d.surface, QRect(a.left(), a.bottom(), a.width(), 1), colour, 0xF0);
    fillRop3(d.surface, QRect(a.left(), a.top(), 1, a.height()), colour, 0xF0);
    fillRop3(d.surface, QRect(a.right(), a.top(), 1, a.height()), colour, 0xF0);
    d.touch(a);
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect) {
    Drawing d(hdc);
    if (!d.dc || !rect || !d.surface.valid()) return;
    QRect area = imageRect(d, rect->left, rect->top, rect->right, rect->bottom);
    fillRop3(d.surface, area, 0, 0x55);
    d.touch(area);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    BYTE code = rop3Code(rop);
    if (rop3UsesSource(code)) return FALSE;
    if (!d.surface.valid()) return TRUE;
    QRgb pattern = 0;
    if (rop3UsesPattern(code) && !brushColour(d.dc->state.brush, &pattern)) return TRUE;
    QRect area = imageRect(d, x, y, x + width, y + height);
    fillRop3(d.surface, area, pattern, code);
    d.touch(area);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    BYTE code = rop3Code(rop);
    if (!rop3UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
    DeviceContext* srcDc = findDc(source);
    if (!srcDc || !findDc(dest)) return FALSE;
    QImage sourcePixels;
    QPoint from;
    {
        Drawing s(source);
        if (!s.surface.image) return TRUE;
        QRect sr = imageRect(s, sx, sy, sx + width, sy + height);
        sourcePixels = s.surface.image->copy(sr);
    }
    Drawing d(dest);
    if (!d.surface.valid()) return TRUE;
    QRgb pattern = 0;
    if (rop3UsesPattern(code) && !brushColour(d.dc->state.brush, &pattern)) pattern = 0;
    QRect area = imageRect(d, x, y, x + width, y + height);
    // A monochrome source takes the destination's colours: 0 the text colour, 1 the
    // background colour.
    if (GdiObject* b = srcDc->kind == DcKind::Memory
                           ? findObject(srcDc->state.bitmap, ObjectKind::Bitmap)
                           : nullptr;
        b && b->bitmap.bitsPixel == 1 && !d.surface.mono) {
        QRgb fg = pixelOf(d.dc->state.textColor), bg = pixelOf(d.dc->state.bkColor);
        for (int yy = 0; yy < sourcePixels.height(); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(sourcePixels.scanLine(yy));
            for (int xx = 0; xx < sourcePixels.width(); ++xx)
                line[xx] = (line[xx] & 0x00FFFFFF) ? bg : fg;
        }
    } else if (d.surface.mono && !(b && b->bitmap.bitsPixel == 1)) {
        // Colour to monochrome: the background colour becomes white, everything else black.
        QRgb bg = pixelOf(srcDc->state.bkColor);
        for (int yy = 0; yy < sourcePixels.height(); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(sourcePixels.scanLine(yy));
            for (int xx = 0; xx < sourcePixels.width(); ++xx)
                line[xx] = line[xx] == bg ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    // Parts of the source outside its surface are not copied.
    QRect usable(area.topLeft(), sourcePixels.size());
    area &= usable;
    bltRop3(d.surface, area, sourcePixels, QPoint(0, 0), pattern, code);
    d.touch(area);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Drawing d(hdc);
    if (!d.dc || !d.surface.valid()) return CLR_INVALID;
    QPoint p = imagePoint(d.surface, toDevice(d.dc->state, POINT{x, y}));
    bool inside = false;
    for (const QRect& c : d.surface.clip)
        inside = inside || c.contains(p);
    if (!inside) return CLR_INVALID;
    plotRop2(d.surface, p.x(), p.y(), pixelOf(color), R2_COPYPEN);
    d.touch(QRect(p, QSize(1, 1)));
    return colorOf(d.surface.image->pixel(p));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Drawing d(hdc);
    if (!d.dc || !d.surface.valid()) return CLR_INVALID;
    QPoint p = imagePoint(d.surface, toDevice(d.dc->state, POINT{x, y}));
    bool inside = false;
    for (const QRect& c : d.surface.clip)
        inside = inside || c.contains(p);
    if (!inside) return CLR_INVALID;
    return colorOf(d.surface.image->pixel(p));
}

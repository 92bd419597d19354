// Area operations: rectangle fills, block transfers with raster operations, pixels, flood
// fills and the focus frame.
#include <algorithm>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/tools.h"
#include "platform/gdi/vector_band.h"

namespace platform::gdi {
namespace {

// Only a memory DC with a 1-bit bitmap selected counts as mono; sourceBlock uses this to decide
// whether colours need translating.
bool monoSurface(const DeviceContext& dc) {
    if (dc.kind != DcKind::Memory) return false;
    GdiObject* b = findObject(dc.state.bitmap, ObjectKind::Bitmap);
    return b && b->bitmap.bitsPixel == 1;
}

// The source pixels of a block transfer, converted to what the destination holds.
QImage sourceBlock(const DeviceContext& src, const QImage& pixels, const DeviceContext& dest,
                   bool destMono) {
    // One 32-bit value per pixel lets the loops walk the lines as QRgb. When both sides are mono,
    // or both are colour, the pixels pass through unchanged.
    QImage out = pixels.convertToFormat(QImage::Format_RGB32);
    bool srcMono = monoSurface(src);
    if (srcMono && !destMono) {
        // A mono source takes its colours from the destination DC: black pixels become its text
        // colour, the others its background colour.
        QRgb fg = drawColour(dest, dest.state.textColor), bg = drawColour(dest, dest.state.bkColor);
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                line[x] = (line[x] & 0x00FFFFFF) ? bg : fg;
        }
    } else if (destMono && !srcMono) {
        // In the other direction the source DC's background colour decides: pixels equal to it
        // become white and the rest black, which is the usual way to make a mask from a picture.
        // Forcing the alpha byte on both sides keeps it out of the comparison.
        QRgb bg = drawColour(src, src.state.bkColor) | 0xFF000000u;
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                line[x] = (line[x] | 0xFF000000u) == bg ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return out;
}

// The pixels of a logical rectangle of the source DC (outside its surface: white).
bool readSource(HDC source, int sx, int sy, int width, int height, QImage* out) {
    Drawing s(source);
    s.recorded = true; // only read
    if (!s.dc || !s.surface.image) return false;
    QRect r = imageRect(s, sx, sy, sx + width, sy + height);
    // A separate copy, so a transfer within one surface, such as scrolling, never reads pixels it
    // has already overwritten.
    QImage block(r.size(), QImage::Format_RGB32);
    block.fill(Qt::white);
    QRect inside = r & s.surface.image->rect();
    for (int y = inside.top(); y <= inside.bottom() && !inside.isEmpty(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(s.surface.image->constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(block.scanLine(y - r.top()));
        // QRect::right() is the last column itself, hence the + 1. If r starts at column -2, the
        // surface's column 0 lands in column 2 of the block.
        std::copy(from + inside.left(), from + inside.right() + 1, to + (inside.left() - r.left()));
    }
    *out = block;
    return true;
}

// Nearest-pixel scaling; a negative size mirrors that axis.
QImage scaled(const QImage& from, int width, int height, bool mirrorX, bool mirrorY) {
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        int oy = mirrorY ? height - 1 - y : y;
        // Samples at pixel centres, which keeps the index below from.height(). Two rows stretched
        // to four read rows 0, 0, 1, 1; four shrunk to two read rows 1 and 3. The long long
        // product avoids overflow.
        int sy = static_cast<int>((2LL * oy + 1) * from.height() / (2LL * height));
        const auto* src = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Only the index is flipped before the same formula, so a mirrored line is the exact
            // reverse of the plain one.
            int ox = mirrorX ? width - 1 - x : x;
            line[x] = src[(2LL * ox + 1) * from.width() / (2LL * width)];
        }
    }
    return out;
}

// Area and colour are captured by value, so the recorded drawing does not depend on the caller's
// variables.
void recordArea(Drawing& d, const QRect& area, QRgb colour) {
    if (wantsVectors(d))
        recordVector(d, [area, colour](QPainter& p) { p.fillRect(area, QColor(colour)); });
}

// Common path of BitBlt and StretchBlt: read the source block, scale or mirror it to the
// destination's image rectangle, translate its colours, then combine it with brush and
// destination. Sizes are logical and may be negative. An unknown DC gives FALSE, while having
// nothing to draw counts as success.
BOOL blockTransfer(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                   int sw, int sh, DWORD rop) {
    BYTE code = rop3Code(rop);
    // Comes before the DC checks because such an operation needs no source DC at all.
    if (!rop3UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
    DeviceContext* srcDc = findDc(source);
    if (!srcDc || !findDc(dest)) return FALSE;
    QImage pixels;
    if (!readSource(source, sx, sy, sw, sh, &pixels)) return TRUE;
    Drawing d(dest);
    if (!d.surface.valid()) return TRUE;
    QRect area = imageRect(d, x, y, x + width, y + height);
    if (area.isEmpty() || pixels.isNull()) return TRUE;
    // Equal sizes still go through scaled when just one of the two extents is negative: width -20
    // with sw 20 mirrors, -20 with -20 does not.
    if (area.size() != pixels.size() || (width < 0) != (sw < 0) || (height < 0) != (sh < 0))
        pixels = scaled(pixels, area.width(), area.height(), (width < 0) != (sw < 0),
                        (height < 0) != (sh < 0));
    pixels = sourceBlock(*srcDc, pixels, *d.dc, d.surface.mono);
    // Placeholder for operations that ignore the pattern; the brush is looked up only when the
    // code uses it.
    Fill pattern = Fill::of(0xFF000000u);
    if (rop3UsesPattern(code)) brushFill(*d.dc, d.surface, d.dc->state.brush, &pattern);
    bltRop3(d.surface, area, pixels, pattern, code);
    if (code == 0xCC) recordPixels(d, area); // a copy: the block is the picture to print
    d.touch(area);
    return TRUE;
}

// Lists the border pixels of r, row by row, and returns r unchanged. A 4 by 3 rectangle gives 4 +
// 4 for top and bottom plus 2 for the sides, so 10.
QRect focusFrame(const QRect& r, std::vector<QPoint>* pixels) {
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y : {r.top(), r.bottom()})
            pixels->emplace_back(x, y);
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x : {r.left(), r.right()})
            pixels->emplace_back(x, y);
    // A frame one pixel high or wide lists its pixels once.
    std::sort(pixels->begin(), pixels->end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    // DrawFocusRect inverts the pixels it plots, so one listed twice would end up as it was.
    pixels->erase(std::unique(pixels->begin(), pixels->end()), pixels->end());
    return r;
}

// The connected pixels around the start that pass `fillable` (4-neighbourhood), as rows.
template <typename Fillable> PixelSet floodArea(const Surface& s, QPoint start, Fillable fillable) {
    // One flag per pixel of the clip's bounding box; the clip itself may be smaller.
    QRect bounds = s.clip.bounds();
    std::vector<bool> seen(static_cast<std::size_t>(bounds.width()) * bounds.height(), false);
    auto mark = [&](int x, int y) -> bool {
        // The index is only valid inside bounds, so callers must test a point with ok before they
        // mark it.
        std::size_t i = static_cast<std::size_t>(y - bounds.top()) * bounds.width() +
                        static_cast<std::size_t>(x - bounds.left());
        if (seen[i]) return false;
        seen[i] = true;
        return true;
    };
    // The clip test has to come first: it keeps fillable from reading pixels outside the clip.
    auto ok = [&](int x, int y) { return s.clip.contains(x, y) && fillable(x, y); };
    std::vector<std::vector<Span>> rows(static_cast<std::size_t>(bounds.height()));
    // An explicit stack instead of recursion, so a large area cannot exhaust the call stack.
    std::vector<QPoint> todo{start};
    while (!todo.empty()) {
        QPoint p = todo.back();
        todo.pop_back();
        int y = p.y();
        // Several runs can seed the same stretch; a seed already covered by an earlier one is
        // dropped here.
        if (!ok(p.x(), y) || !mark(p.x(), y)) continue;
        // The run is l up to but not including r, and grows both ways until the clip, an
        // unfillable pixel or a marked one stops it.
        int l = p.x(), r = p.x() + 1;
        while (ok(l - 1, y) && mark(l - 1, y))
            --l;
        while (ok(r, y) && mark(r, y))
            ++r;
        // With a run from 2 to 8 and fillable pixels 2, 3 and 6 in the row above, that row gets
        // seeds at 2 and 6 only.
        rows[static_cast<std::size_t>(y - bounds.top())].push_back(Span{l, r});
        // One seed for each run of fillable pixels above and below.
        for (int ny : {y - 1, y + 1})
            for (int x = l; x < r; ++x)
                if (ok(x, ny) && (x == l || !ok(x - 1, ny))) todo.emplace_back(x, ny);
    }
    PixelSetBuilder b;
    for (std::size_t i = 0; i < rows.size(); ++i)
        b.addRow(bounds.top() + static_cast<int>(i), std::move(rows[i]));
    return b.take();
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

// Returns 0 only without a DC or rectangle; an empty area or a brush that gives no fill still
// returns 1.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Drawing d(hdc);
    if (!d.dc || !rect) return 0;
    Fill fill;
    if (!brushFill(*d.dc, d.surface, brush, &fill) || !d.surface.valid()) return 1;
    QRect area = imageRect(d, rect->left, rect->top, rect->right, rect->bottom);
    if (area.isEmpty()) return 1;
    // Only a solid colour can be recorded as a plain vector rectangle.
    if (fill.solid) recordArea(d, area, fill.color);
    // 0xF0 is PATCOPY: the fill replaces what was there.
    fillRop3(d.surface, area, fill, 0xF0);
    d.touch(area);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Drawing d(hdc);
    if (!d.dc || !rect) return 0;
    Fill fill;
    if (!brushFill(*d.dc, d.surface, brush, &fill) || !d.surface.valid()) return 1;
    QRect a = imageRect(d, rect->left, rect->top, rect->right, rect->bottom);
    if (a.isEmpty()) return 1;
    // Four strips one image pixel thick, whatever the mapping mode. The corners are painted twice,
    // which does no harm because PATCOPY gives the same result each time.
    fillRop3(d.surface, QRect(a.left(), a.top(), a.width(), 1), fill, 0xF0);
    fillRop3(d.surface, QRect(a.left(), a.bottom(), a.width(), 1), fill, 0xF0);
    fillRop3(d.surface, QRect(a.left(), a.top(), 1, a.height()), fill, 0xF0);
    fillRop3(d.surface, QRect(a.right(), a.top(), 1, a.height()), fill, 0xF0);
    d.touch(a);
    return 1;
}

void InvertRect(HDC hdc, const RECT* rect) {
    Drawing d(hdc);
    if (!d.dc || !rect || !d.surface.valid()) return;
    QRect area = imageRect(d, rect->left, rect->top, rect->right, rect->bottom);
    // 0x55 is DSTINVERT, which ignores the pattern; inverting the same rectangle again restores
    // the picture.
    fillRop3(d.surface, area, Fill::of(0), 0x55);
    d.touch(area);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    BYTE code = rop3Code(rop);
    // Operations that need a source are refused; blockTransfer sends only the others here.
    if (rop3UsesSource(code)) return FALSE;
    if (!d.surface.valid()) return TRUE;
    Fill pattern = Fill::of(0xFF000000u);
    if (rop3UsesPattern(code) && !brushFill(*d.dc, d.surface, d.dc->state.brush, &pattern))
        return TRUE;
    QRect area = imageRect(d, x, y, x + width, y + height);
    // Black, white and a solid PATCOPY do not depend on the old pixels, so a plain coloured
    // rectangle describes them. Others, such as 0x5A, combine with the destination and are not
    // recorded as one.
    if (code == 0x00 || code == 0xFF || (code == 0xF0 && pattern.solid))
        recordArea(d, area,
                   code == 0x00   ? 0xFF000000u
                   : code == 0xFF ? 0xFFFFFFFFu
                                  : pattern.color);
    fillRop3(d.surface, area, pattern, code);
    d.touch(area);
    return TRUE;
}

// Passes the same logical size for both sides, so scaling happens only when the two DCs map it to
// different pixel sizes.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    return blockTransfer(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop) {
    if (sourceWidth == 0 || sourceHeight == 0) return rop3UsesSource(rop3Code(rop)) ? FALSE : TRUE;
    return blockTransfer(dest, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight, rop);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Drawing d(hdc);
    d.recorded = true; // only read
    if (!d.dc || !d.surface.valid()) return CLR_INVALID;
    QPoint p = imagePointOf(d, POINT{x, y});
    if (!d.surface.clip.contains(p.x(), p.y())) return CLR_INVALID;
    plotRop2(d.surface, p.x(), p.y(), drawColour(*d.dc, color), R2_COPYPEN);
    d.touch(QRect(p, QSize(1, 1)));
    // Returns the colour read back from the surface, not the one passed in.
    return colorOf(d.surface.image->pixel(p));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Drawing d(hdc);
    if (!d.dc || !d.surface.valid()) return CLR_INVALID;
    QPoint p = imagePointOf(d, POINT{x, y});
    // The clip limits reading as well: a point outside it gives CLR_INVALID even if the surface
    // has a pixel there.
    if (!d.surface.clip.contains(p.x(), p.y())) return CLR_INVALID;
    return colorOf(d.surface.image->pixel(p));
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
    Drawing d(hdc);
    if (!d.dc || !d.surface.valid()) return FALSE;
    QPoint start = imagePointOf(d, POINT{x, y});
    if (!d.surface.clip.contains(start.x(), start.y())) return FALSE;
    Fill fill;
    if (!brushFill(*d.dc, d.surface, d.dc->state.brush, &fill)) return FALSE;
    QRgb match = drawColour(*d.dc, color);
    // A mono surface holds only black and white, so the colour is rounded by its channel sum
    // against 384: 200, 100, 100 adds up to 400 and becomes white, 127 three times gives 381 and
    // becomes black.
    if (d.surface.mono)
        match = qRed(match) + qGreen(match) + qBlue(match) >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u;
    const QImage& img = *d.surface.image;
    auto same = [&](int px, int py) {
        return (reinterpret_cast<const QRgb*>(img.constScanLine(py))[px] | 0xFF000000u) == match;
    };
    PixelSet area;
    if (type == FLOODFILLSURFACE) {
        // A surface fill spreads over pixels of the given colour, so it must start on one.
        if (!same(start.x(), start.y())) return FALSE;
        area = floodArea(d.surface, start, same);
    } else {
        // A border fill spreads until it meets the given colour, so starting on the border itself
        // fails.
        if (same(start.x(), start.y())) return FALSE;
        area = floodArea(d.surface, start, [&](int px, int py) { return !same(px, py); });
    }
    // Painted only after the search is complete, because the search tests the same pixels that the
    // fill changes.
    fillSet(d.surface, area, fill, R2_COPYPEN);
    d.touch(area.bounds());
    return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) {
    return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER);
}

// Inverts pixels instead of painting them, so a second call with the same rectangle removes the
// frame. A 5 by 3 frame inverts columns 0, 2 and 4 of its top and bottom rows and nothing in the
// middle row.
void DrawFocusRect(HDC hdc, const RECT* rect) {
    Drawing d(hdc);
    if (!d.dc || !rect || !d.surface.valid()) return;
    QRect r = imageRect(d, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty()) return;
    std::vector<QPoint> frame;
    focusFrame(r, &frame);
    // Every other pixel in a checkerboard that starts on the frame's top-left corner.
    for (const QPoint& p : frame)
        if (((p.x() - r.left()) + (p.y() - r.top())) % 2 == 0)
            plotRop2(d.surface, p.x(), p.y(), 0, R2_NOT);
    d.touch(r);
}

// Pixel operations on surfaces: the raster operations computed bit by bit, spans, lines and
// ellipse outlines (inside the layer). Coordinates are image coordinates; every write is
// clipped to the surface's rectangles.
#pragma once

#include <vector>

#include "platform/gdi/dc_record.h"

namespace platform::gdi {

// The 16 binary raster operations of pen P and destination D (R2_BLACK ... R2_WHITE).
std::uint32_t applyRop2(int rop2, std::uint32_t pen, std::uint32_t dest);
// The 256 ternary raster operations (the code is bits 16..23 of a ROP3 value).
std::uint32_t applyRop3(BYTE code, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest);
inline BYTE rop3Code(DWORD rop) {
    return static_cast<BYTE>((rop >> 16) & 0xFF);
}
bool rop3UsesPattern(BYTE code);
bool rop3UsesSource(BYTE code);

// A horizontal run [x0, x1) in row y.
void spanRop2(Surface& s, int x0, int x1, int y, QRgb pen, int rop2);
void plotRop2(Surface& s, int x, int y, QRgb pen, int rop2);
// A rectangle [area) combined with a solid pattern colour.
void fillRop3(Surface& s, const QRect& area, QRgb pattern, BYTE code);
// dest rectangle combined with source pixels from `source` starting at sourceTopLeft (outside
// the source image reads as the source's first pixel colour... see the implementation).
void bltRop3(Surface& s, const QRect& area, const QImage& source, QPoint sourceTopLeft,
             QRgb pattern, BYTE code);

// The pixels of a line from (x0, y0) to (x1, y1) without the end point, in drawing order.
std::vector<QPoint> linePixels(int x0, int y0, int x1, int y1);

// Rows of a filled shape: for each y from `top`, the run [left, right) (empty when left >= right).
struct Spans {
    int top = 0;
    std::vector<std::pair<int, int>> rows;
    bool contains(int x, int y) const;
};
// The ellipse inscribed in [left, right) x [top, bottom).
Spans ellipseSpans(int left, int top, int right, int bottom);
Spans rectSpans(int left, int top, int right, int bottom);
// Pixels of `outer` that are not in `inner`, as runs (several per row), and drawing of spans.
void drawSpans(Surface& s, const Spans& spans, QRgb color, int rop2);
void drawDifference(Surface& s, const Spans& outer, const Spans& inner, QRgb color, int rop2);
// The one-pixel boundary of a filled shape (pixels with a 4-neighbour outside it).
void drawBoundary(Surface& s, const Spans& shape, QRgb color, int rop2);
// The interior of a shape without its boundary.
void drawInterior(Surface& s, const Spans& shape, QRgb color, int rop2);

QRect spansBounds(const Spans& spans);

} // namespace platform::gdi

// Pixel operations on surfaces: the raster operations computed bit by bit, runs of pixels with
// pens and brushes, lines and ellipse rows (inside the layer). Coordinates are image
// coordinates; every write is clipped to the surface's clip set, row by row.
#pragma once

#include <vector>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/region.h"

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

// An area's brush: one colour, or an 8 x 8 cell of colours repeated from the brush origin.
// Cleared mask bits are the gaps of a hatch drawn in TRANSPARENT mode: they stay untouched.
struct Fill {
    bool solid = true;
    QRgb color = 0xFF000000u;
    QRgb cells[8][8] = {};
    BYTE mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int originX = 0; // image coordinates of a cell's top-left corner
    int originY = 0;
    static Fill of(QRgb color) {
        Fill f;
        f.color = color;
        return f;
    }
    QRgb at(int x, int y) const {
        return solid ? color : cells[(y - originY) & 7][(x - originX) & 7];
    }
    bool paints(int x, int y) const {
        return solid || ((mask[(y - originY) & 7] >> ((x - originX) & 7)) & 1);
    }
};

// A horizontal run [x0, x1) in row y.
void spanRop2(Surface& s, int x0, int x1, int y, QRgb pen, int rop2);
void plotRop2(Surface& s, int x, int y, QRgb pen, int rop2);
void spanFill(Surface& s, int x0, int x1, int y, const Fill& fill, int rop2);
void fillSet(Surface& s, const PixelSet& area, const Fill& fill, int rop2);
void penSet(Surface& s, const PixelSet& area, QRgb pen, int rop2);
// A rectangle [area) combined with the brush by a ternary raster operation.
void fillRop3(Surface& s, const QRect& area, const Fill& pattern, BYTE code);
// The destination rectangle combined with `source` (its top-left pixel lands on the area's
// top-left; the source covers the whole area) and the brush.
void bltRop3(Surface& s, const QRect& area, const QImage& source, const Fill& pattern, BYTE code);

// The pixels of a line from (x0, y0) to (x1, y1) without the end point, in drawing order.
std::vector<QPoint> linePixels(int x0, int y0, int x1, int y1);

// Rows of a filled shape: for each y from `top`, the run [left, right) (empty when left >= right).
struct Spans {
    int top = 0;
    std::vector<std::pair<int, int>> rows;
};
// The ellipse inscribed in [left, right) x [top, bottom).
Spans ellipseSpans(int left, int top, int right, int bottom);

} // namespace platform::gdi

/*
 * Writes pixels into a surface's 32-bit image through its clip, combining pen, brush or source
 * colours with what is already there. Span, rectangle and area writers first cut their run against
 * the clip rows, then compute results with applyRop2 or applyRop3 and hand them to store, which
 * makes them opaque and, on a mono surface, black or white; two plain copies on colour surfaces
 * skip store. Line and ellipse geometry is worked out separately, as points or rows, and touches
 * no surface.
 */
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gdi {
namespace {

constexpr std::uint32_t kColourBits = 0x00FFFFFF;

// Monochrome bitmaps hold only black and white: a colour becomes white when it is light.
QRgb toMono(QRgb p) {
    // The channel sum is compared with 384, an average of 128: (128, 128, 128) gives white, while
    // (255, 100, 28) adds up to 383 and gives black.
    int sum = qRed(p) + qGreen(p) + qBlue(p);
    return sum >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

// Raster operations work on all 32 bits, so an inversion also flips the alpha byte; it is masked
// off and set to opaque here before the mono test.
QRgb store(const Surface& s, std::uint32_t value) {
    QRgb p = 0xFF000000u | (value & kColourBits);
    return s.mono ? toMono(p) : p;
}

} // namespace

std::uint32_t applyRop2(int rop2, std::uint32_t P, std::uint32_t D) {
    // Bit (P * 2 + D) of (mode - 1) gives the result for that pair of input bits.
    unsigned code = static_cast<unsigned>(rop2 - 1) & 0xF;
    std::uint32_t r = 0;
    if (code & 1) r |= ~P & ~D;
    if (code & 2) r |= ~P & D;
    if (code & 4) r |= P & ~D;
    if (code & 8) r |= P & D;
    return r;
}

std::uint32_t applyRop3(BYTE code, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
    switch (code) {
    case 0xCC:
        return S;
    case 0xF0:
        return P;
    case 0x55:
        return ~D;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFFu;
    case 0x88:
        return S & D;
    case 0xEE:
        return S | D;
    case 0x66:
        return S ^ D;
    case 0x5A:
        return P ^ D;
    case 0x33:
        return ~S;
    default:
        break;
    }
    // Bit (P * 4 + S * 2 + D) of the code gives the result for those input bits.
    std::uint32_t r = 0;
    // Code 0xB8 has bits 3, 4, 5 and 7 set; their terms add up to (S & D) | (P & ~S), the
    // destination where the source is set and the pattern elsewhere.
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        std::uint32_t p = (i & 4) ? P : ~P;
        std::uint32_t s = (i & 2) ? S : ~S;
        std::uint32_t d = (i & 1) ? D : ~D;
        r |= p & s & d;
    }
    return r;
}

// The high four bits hold the results for P = 1 and the low four those for P = 0, so the pattern
// matters just when they differ: 0xF0 uses it, 0xCC does not.
bool rop3UsesPattern(BYTE code) {
    return (code >> 4) != (code & 0x0F);
}
// Shifting by two lines up the results for S = 1 with those for S = 0. For 0xCC that compares 0x33
// with 0, so the source is used; for 0xF0 both sides are 0x30.
bool rop3UsesSource(BYTE code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}

namespace {

// Calls fn(a, b) for the parts of [x0, x1) in row y that the clip lets through.
template <typename Fn> void clipped(const Surface& s, int x0, int x1, int y, Fn fn) {
    if (x0 >= x1) return;
    const std::vector<Span>* row = s.clip.row(y);
    if (!row) return;
    for (const Span& c : *row) {
        if (c.left >= x1) break;
        int a = std::max(x0, c.left), b = std::min(x1, c.right);
        if (a < b) fn(a, b);
    }
}

QRgb* lineOf(Surface& s, int y) {
    return reinterpret_cast<QRgb*>(s.image->scanLine(y));
}

} // namespace

void spanRop2(Surface& s, int x0, int x1, int y, QRgb pen, int rop2) {
    clipped(s, x0, x1, y, [&](int a, int b) {
        QRgb* line = lineOf(s, y);
        if (rop2 == R2_COPYPEN) {
            std::fill(line + a, line + b, store(s, pen));
        } else if (rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOTCOPYPEN) {
            // These modes ignore the destination, so 0 stands in for it and one value serves the
            // whole run.
            std::fill(line + a, line + b, store(s, applyRop2(rop2, pen, 0)));
        } else if (rop2 != R2_NOP) {
            for (int x = a; x < b; ++x)
                line[x] = store(s, applyRop2(rop2, pen, line[x]));
        }
    });
}

void plotRop2(Surface& s, int x, int y, QRgb pen, int rop2) {
    spanRop2(s, x, x + 1, y, pen, rop2);
}

void spanFill(Surface& s, int x0, int x1, int y, const Fill& fill, int rop2) {
    if (fill.solid) return spanRop2(s, x0, x1, y, fill.color, rop2);
    clipped(s, x0, x1, y, [&](int a, int b) {
        QRgb* line = lineOf(s, y);
        for (int x = a; x < b; ++x)
            if (fill.paints(x, y)) line[x] = store(s, applyRop2(rop2, fill.at(x, y), line[x]));
    });
}

namespace {

void paintRun(const Surface& s, QRgb* line, int a, int b, int y, const Fill& fill, int rop2) {
    if (!fill.solid) {
        // The pattern row repeats every eight pixels: its cells and mask are looked up once.
        const int row = (y - fill.originY) & 7;
        const QRgb* cells = fill.cells[row];
        const BYTE mask = fill.mask[row];
        // The mask also wraps positions left of the origin: a - originX = -3 gives column 5.
        int column = (a - fill.originX) & 7;
        if (rop2 == R2_COPYPEN && !s.mono) {
            for (int x = a; x < b; ++x, column = (column + 1) & 7)
                if ((mask >> column) & 1) line[x] = 0xFF000000u | cells[column];
            return;
        }
        for (int x = a; x < b; ++x, column = (column + 1) & 7)
            if ((mask >> column) & 1) line[x] = store(s, applyRop2(rop2, cells[column], line[x]));
        return;
    }
    if (rop2 == R2_COPYPEN) {
        std::fill(line + a, line + b, store(s, fill.color));
    } else if (rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOTCOPYPEN) {
        std::fill(line + a, line + b, store(s, applyRop2(rop2, fill.color, 0)));
    } else if (rop2 != R2_NOP) {
        for (int x = a; x < b; ++x)
            line[x] = store(s, applyRop2(rop2, fill.color, line[x]));
    }
}

} // namespace

// The bands of the area and of the clip are walked side by side, so that each row finds its
// clip spans and its scan line once, however many spans it has.
void fillSet(Surface& s, const PixelSet& area, const Fill& fill, int rop2) {
    if (area.bands.empty() || s.clip.bands.empty()) return;
    const std::vector<Band>& clip = s.clip.bands;
    // The clip position only moves forward, which relies on the bands of both sets being sorted
    // from top to bottom without overlap.
    auto c = clip.begin();
    uchar* bits = s.image->bits();
    const qsizetype stride = s.image->bytesPerLine();
    for (const Band& band : area.bands) {
        for (int y = band.top; y < band.bottom; ++y) {
            while (c != clip.end() && c->bottom <= y)
                ++c;
            if (c == clip.end()) return;
            if (y < c->top) {
                // Stops one row short, because the loop's ++y follows: with y = 0 and a clip top
                // of 40, y becomes 39, then 40. A clip band below this area band ends the inner
                // loop.
                y = std::min(band.bottom, c->top) - 1;
                continue;
            }
            // No test against the image size is made, so the clip must lie inside the image.
            auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
            auto cs = c->spans.begin();
            const auto ce = c->spans.end();
            for (const Span& sp : band.spans) {
                while (cs != ce && cs->right <= sp.left)
                    ++cs;
                // A separate k walks the overlaps because one clip span can cover several area
                // spans: clip [0, 100) meets both [10, 20) and [30, 40).
                for (auto k = cs; k != ce && k->left < sp.right; ++k) {
                    const int a = std::max(sp.left, k->left), b = std::min(sp.right, k->right);
                    if (a < b) paintRun(s, line, a, b, y, fill, rop2);
                }
            }
        }
    }
}

void penSet(Surface& s, const PixelSet& area, QRgb pen, int rop2) {
    fillSet(s, area, Fill::of(pen), rop2);
}

void fillRop3(Surface& s, const QRect& area, const Fill& pattern, BYTE code) {
    if (area.isEmpty()) return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        clipped(s, area.left(), area.right() + 1, y, [&](int a, int b) {
            QRgb* line = lineOf(s, y);
            // Neighbouring code bits differ just in D, so the destination is irrelevant when both
            // bits of each such pair are equal: 0xF0 passes the test, 0x5A (P ^ D) does not.
            if (pattern.solid && !((code ^ (code >> 1)) & 0x55)) {
                // The result does not depend on the destination: one value for the run.
                std::fill(line + a, line + b, store(s, applyRop3(code, pattern.color, 0, 0)));
                return;
            }
            for (int x = a; x < b; ++x)
                line[x] = store(s, applyRop3(code, pattern.at(x, y), 0, line[x]));
        });
    }
}

void bltRop3(Surface& s, const QRect& area, const QImage& source, const Fill& pattern, BYTE code) {
    if (area.isEmpty()) return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y - area.top()));
        clipped(s, area.left(), area.right() + 1, y, [&](int a, int b) {
            QRgb* line = lineOf(s, y);
            if (code == 0xCC && !s.mono) {
                std::copy(from + (a - area.left()), from + (b - area.left()), line + a);
                return;
            }
            for (int x = a; x < b; ++x)
                line[x] =
                    store(s, applyRop3(code, pattern.at(x, y), from[x - area.left()], line[x]));
        });
    }
}

std::vector<QPoint> linePixels(int x0, int y0, int x1, int y1) {
    std::vector<QPoint> out;
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int steps = std::max(dx, dy);
    out.reserve(static_cast<std::size_t>(steps));
    if (dx >= dy) {
        int err = 2 * dy - dx;
        int y = y0;
        for (int i = 0, x = x0; i < steps; ++i, x += sx) {
            out.emplace_back(x, y);
            // err is zero when the line passes halfway between two pixels, and the tie goes to the
            // larger y whichever way it is drawn: (0, 0) to (4, 2) gives (0, 0), (1, 1), (2, 1),
            // (3, 2).
            if (err > 0 || (err == 0 && sy > 0)) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
        }
    } else {
        int err = 2 * dx - dy;
        int x = x0;
        for (int i = 0, y = y0; i < steps; ++i, y += sy) {
            out.emplace_back(x, y);
            if (err > 0 || (err == 0 && sx > 0)) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
        }
    }
    return out;
}

Spans ellipseSpans(int left, int top, int right, int bottom) {
    Spans s;
    s.top = top;
    if (right <= left || bottom <= top) return s;
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    int rowsCount = bottom - top;
    s.rows.assign(static_cast<std::size_t>(rowsCount), {0, 0});
    // Rows are computed for the upper half and mirrored, so the shape is exactly symmetric.
    for (int i = 0; i < (rowsCount + 1) / 2; ++i) {
        double dy = (top + i + 0.5 - cy) / ry;
        double t = 1.0 - dy * dy;
        int x0 = left, x1 = left;
        if (t > 0) {
            double half = rx * std::sqrt(t);
            // A pixel belongs to the row when its centre lies inside the curve. For a 4 x 4 box at
            // 0, row 0 has half = 1.32, so x0 = ceil(0.18) = 1 and x1 = 3.
            x0 = static_cast<int>(std::ceil(cx - half - 0.5));
            x1 = left + right - x0; // exclusive, the mirror of x0
            // No pixel centre fits, so the middle is taken: one pixel for an odd width, two for an
            // even one, which keeps the row symmetric.
            if (x1 <= x0) {
                x0 = static_cast<int>(std::floor(cx - 0.5));
                x1 = left + right - x0;
            }
        }
        s.rows[static_cast<std::size_t>(i)] = {x0, x1};
        s.rows[static_cast<std::size_t>(rowsCount - 1 - i)] = {x0, x1};
    }
    // A very flat or narrow ellipse still shows: every row keeps at least its middle pixel.
    for (auto& r : s.rows) {
        if (r.first >= r.second) {
            int mid = (left + right - 1) / 2;
            r = {mid, left + right - mid};
            if (r.first >= r.second) r.second = r.first + 1;
        }
    }
    return s;
}

} // namespace platform::gdi

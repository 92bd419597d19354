#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gdi {
namespace {

constexpr std::uint32_t kColourBits = 0x00FFFFFF;

// Monochrome bitmaps hold only black and white: a colour becomes white when it is light.
QRgb toMono(QRgb p) {
    int sum = qRed(p) + qGreen(p) + qBlue(p);
    return sum >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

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
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        std::uint32_t p = (i & 4) ? P : ~P;
        std::uint32_t s = (i & 2) ? S : ~S;
        std::uint32_t d = (i & 1) ? D : ~D;
        r |= p & s & d;
    }
    return r;
}

bool rop3UsesPattern(BYTE code) {
    return (code >> 4) != (code & 0x0F);
}
bool rop3UsesSource(BYTE code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}

void spanRop2(Surface& s, int x0, int x1, int y, QRgb pen, int rop2) {
    if (x0 >= x1) return;
    for (const QRect& c : s.clip) {
        if (y < c.top() || y > c.bottom()) continue;
        int a = std::max(x0, c.left());
        int b = std::min(x1, c.right() + 1);
        if (a >= b) continue;
        auto* line = reinterpret_cast<QRgb*>(s.image->scanLine(y));
        if (rop2 == R2_COPYPEN) {
            QRgb v = store(s, pen);
            std::fill(line + a, line + b, v);
        } else {
            for (int x = a; x < b; ++x)
                line[x] = store(s, applyRop2(rop2, pen, line[x]));
        }
    }
}

void plotRop2(Surface& s, int x, int y, QRgb pen, int rop2) {
    spanRop2(s, x, x + 1, y, pen, rop2);
}

void fillRop3(Surface& s, const QRect& area, QRgb pattern, BYTE code) {
    for (const QRect& c : s.clip) {
        QRect r = area & c;
        if (r.isEmpty()) continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(s.image->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                line[x] = store(s, applyRop3(code, pattern, 0, line[x]));
        }
    }
}

void bltRop3(Surface& s, const QRect& area, const QImage& source, QPoint from, QRgb pattern,
             BYTE code) {
    // Copy the source first: it may be the destination itself.
    QImage src = source.copy(QRect(from, area.size()));
    for (const QRect& c : s.clip) {
        QRect r = area & c;
        if (r.isEmpty()) continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(s.image->scanLine(y));
            const auto* sl = reinterpret_cast<const QRgb*>(src.constScanLine(y - area.top()));
            for (int x = r.left(); x <= r.right(); ++x)
                line[x] = store(s, applyRop3(code, pattern, sl[x - area.left()], line[x]));
        }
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

bool Spans::contains(int x, int y) const {
    int i = y - top;
    if (i < 0 || i >= static_cast<int>(rows.size())) return false;
    return x >= rows[static_cast<std::size_t>(i)].first &&
           x < rows[static_cast<std::size_t>(i)].second;
}

Spans rectSpans(int left, int top, int right, int bottom) {
    Spans s;
    s.top = top;
    for (int y = top; y < bottom; ++y)
        s.rows.emplace_back(left, right);
    return s;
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
            x0 = static_cast<int>(std::ceil(cx - half - 0.5));
            x1 = left + right - x0; // exclusive, the mirror of x0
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

void drawSpans(Surface& s, const Spans& spans, QRgb color, int rop2) {
    for (std::size_t i = 0; i < spans.rows.size(); ++i)
        spanRop2(s, spans.rows[i].first, spans.rows[i].second, spans.top + static_cast<int>(i),
                 color, rop2);
}

void drawDifference(Surface& s, const Spans& outer, const Spans& inner, QRgb color, int rop2) {
    for (std::size_t i = 0; i < outer.rows.size(); ++i) {
        int y = outer.top + static_cast<int>(i);
        auto [a, b] = outer.rows[i];
        int j = y - inner.top;
        if (j < 0 || j >= static_cast<int>(inner.rows.size()) ||
            inner.rows[static_cast<std::size_t>(j)].first >=
                inner.rows[static_cast<std::size_t>(j)].second) {
            spanRop2(s, a, b, y, color, rop2);
            continue;
        }
        auto [c, d] = inner.rows[static_cast<std::size_t>(j)];
        spanRop2(s, a, std::min(b, c), y, color, rop2);
        spanRop2(s, std::max(a, d), b, y, color, rop2);
    }
}

namespace {
bool onBoundary(const Spans& sp, int x, int y) {
    return !sp.contains(x - 1, y) || !sp.contains(x + 1, y) || !sp.contains(x, y - 1) ||
           !sp.contains(x, y + 1);
}
} // namespace

void drawBoundary(Surface& s, const Spans& sp, QRgb color, int rop2) {
    for (std::size_t i = 0; i < sp.rows.size(); ++i) {
        int y = sp.top + static_cast<int>(i);
        for (int x = sp.rows[i].first; x < sp.rows[i].second; ++x)
            if (onBoundary(sp, x, y)) plotRop2(s, x, y, color, rop2);
    }
}

void drawInterior(Surface& s, const Spans& sp, QRgb color, int rop2) {
    for (std::size_t i = 0; i < sp.rows.size(); ++i) {
        int y = sp.top + static_cast<int>(i);
        int runStart = -1;
        for (int x = sp.rows[i].first; x <= sp.rows[i].second; ++x) {
            bool inside = x < sp.rows[i].second && !onBoundary(sp, x, y);
            if (inside && runStart < 0) runStart = x;
            if (!inside && runStart >= 0) {
                spanRop2(s, runStart, x, y, color, rop2);
                runStart = -1;
            }
        }
    }
}

QRect spansBounds(const Spans& sp) {
    QRect r;
    for (std::size_t i = 0; i < sp.rows.size(); ++i)
        if (sp.rows[i].first < sp.rows[i].second)
            r |= QRect(sp.rows[i].first, sp.top + static_cast<int>(i),
                       sp.rows[i].second - sp.rows[i].first, 1);
    return r;
}

} // namespace platform::gdi

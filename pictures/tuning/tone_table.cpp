/*
 * Turns slider values into a 256-entry lookup table and runs 24-bit pictures through three such
 * tables. BuildToneTable fills the table with flat ends, traces two contrast curves over it and
 * then adds the midtone bow to what they left, so the bow must come last. Curves are cut into
 * straight pieces, and LineDDA hands the points of a piece to a callback that writes one table
 * entry at a time. ApplyTuning only reads the tables and returns a new picture, which the caller
 * has to free.
 */
#include "pictures/tuning/tone_table.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"
#include "shapes/curve_trace.h"

namespace tuning {
namespace {

// Where the points of a flattened curve go: entry x := y within the segment's box.
struct SegmentWrite {
    ToneTable* table;
    int xLow, xHigh, yLow, yHigh;
};

// Later points overwrite earlier ones in the same column. A point beyond the box is pulled to its
// edge, not dropped, since strong contrast puts control points outside the box and the curve can
// follow them.
void writePoint(int x, int y, LPARAM data) {
    auto* s = reinterpret_cast<SegmentWrite*>(data);
    x = std::clamp(x, s->xLow, s->xHigh);
    (*s->table)[x] = static_cast<BYTE>(std::clamp(y, s->yLow, s->yHigh));
}

bool stepPiece(const curve::PointD& from, const curve::PointD& to, void* data) {
    LineDDA(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x),
            static_cast<int>(to.y), writePoint, reinterpret_cast<LPARAM>(data));
    return true;
}

void drawSegment(const curve::Bezier& b, ToneTable& table, int xLow, int xHigh, int yLow,
                 int yHigh) {
    SegmentWrite s{&table, std::max(0, xLow), std::min(255, xHigh), std::max(0, yLow),
                   std::min(255, yHigh)};
    // std::clamp needs low <= high, so an empty box must not reach writePoint.
    if (s.xLow > s.xHigh || s.yLow > s.yHigh) return;
    curve::FlattenSegment(b, stepPiece, &s);
}

// The midtone bow: the first point of each growing x adds its height over the straight line.
struct BowWrite {
    ToneTable* table;
    int x0, x1, lo, hi;
    int lastX;
};

// The entry is read and rewritten, so each column may count once only; lastX keeps an upright or
// returning stretch from adding its height again. With x0 = 0, x1 = 255, lo = 0 and hi = 255, a
// bow point (100, 140) over an entry of 100 gives 140 + 100 - 100 = 140.
void addBow(int x, int y, LPARAM data) {
    auto* s = reinterpret_cast<BowWrite*>(data);
    if (x <= s->lastX || x < s->x0 || x > s->x1) return;
    s->lastX = x;
    const int line = (x - s->x0) * (s->hi - s->lo) / (s->x1 - s->x0) + s->lo;
    (*s->table)[x] = static_cast<BYTE>(std::clamp(y + (*s->table)[x] - line, s->lo, s->hi));
}

bool stepBow(const curve::PointD& from, const curve::PointD& to, void* data) {
    LineDDA(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x),
            static_cast<int>(to.y), addBow, reinterpret_cast<LPARAM>(data));
    return true;
}

curve::Bezier bezier(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                     double dy) {
    return curve::Bezier{{{ax, ay}, {bx, by}, {cx, cy}, {dx, dy}}};
}

void drawLinePoint(int x, int y, LPARAM data) {
    auto* table = reinterpret_cast<ToneTable*>(data);
    if (x >= 0 && x <= 255) (*table)[x] = static_cast<BYTE>(std::clamp(y, 0, 255));
}

} // namespace

void BuildToneTable(const ToneParameters& p, ToneTable& table) {
    const double a = p.contrast * 0.01, b = p.midtone * 0.01, c = p.pivot * 0.01;
    int x0 = std::clamp(p.x0, 0, 255), x1 = std::clamp(p.x1, 0, 255);
    int y0 = std::clamp(p.y0, 0, 255), y1 = std::clamp(p.y1, 0, 255);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // The y values count from the top and are turned over here: y0 = 0, y1 = 255 give lo = 0, hi =
    // 255.
    const int lo = 255 - y1, hi = 255 - y0;
    for (int x = 0; x < 256; ++x)
        table[x] = static_cast<BYTE>(x < x0 ? lo : hi);
    // The pivot slides along the diagonal of the box: with the default end points it is (127, 127)
    // at 0 percent and (254, 254) at 100.
    const int mx = static_cast<int>(c * (x1 - x0) * 0.5) + (x1 + x0) / 2;
    const int my = static_cast<int>((hi - lo) * 0.5 * c) + (lo + hi) / 2;
    const double absA = std::fabs(a);
    {
        // At contrast 0 the control points fall on the ends and the segment is straight. Positive
        // contrast makes it flat at the end point and steep at the pivot, negative contrast the
        // reverse.
        const double w = (mx - x0) * 1.5, h = (my - lo) * 1.5;
        const curve::Bezier s1 =
            a >= 0 ? bezier(x0, lo, x0 + a * w, lo, mx, my - a * h, mx, my)
                   : bezier(x0, lo, x0, lo + absA * h, mx - absA * w, my, mx, my);
        drawSegment(s1, table, x0, mx, lo, my);
    }
    {
        const double w = (x1 - mx) * 1.5, h = (hi - my) * 1.5;
        const curve::Bezier s2 =
            a >= 0 ? bezier(mx, my, mx, my + a * h, x1 - a * w, hi, x1, hi)
                   : bezier(mx, my, mx + absA * w, my, x1, hi - absA * h, x1, hi);
        drawSegment(s2, table, mx, x1, my, hi);
    }
    // The stretches outside the end points keep their fixed values: a steep curve steps through
    // x1 before its end and would otherwise leave it below hi.
    for (int x = 0; x < x0; ++x)
        table[x] = static_cast<BYTE>(lo);
    for (int x = x1; x < 256; ++x)
        table[x] = static_cast<BYTE>(hi);
    // Equal end points leave a plain step from lo to hi; a bow there would divide by zero in
    // addBow.
    if (b != 0 && x1 > x0) {
        const double w = (x1 - x0) * 1.5, h = (hi - lo) * 1.5, absB = std::fabs(b);
        const curve::Bezier bow =
            b > 0 ? bezier(x0, lo, x0, lo + b * h, x1 - b * w, hi, x1, hi)
                  : bezier(x0, lo, x0 + absB * w, lo, x1, hi - absB * h, x1, hi);
        BowWrite s{&table, x0, x1, lo, hi, -1};
        curve::FlattenSegment(bow, stepBow, &s);
    }
}

// LineDDA leaves out the last point, so a line whose ends coincide gets its single entry from the
// second call alone.
void DrawToneLine(ToneTable& table, int xa, int ya, int xb, int yb) {
    LineDDA(xa, ya, xb, yb, drawLinePoint, reinterpret_cast<LPARAM>(&table));
    drawLinePoint(xb, yb, reinterpret_cast<LPARAM>(&table)); // the end point too
}

HGLOBAL ApplyTuning(HGLOBAL picture, const ToneTable& red, const ToneTable& green,
                    const ToneTable& blue, int saturation) {
    dib::Layout l;
    if (!DibLayout(picture, &l) || l.depth != 24) return 0;
    HGLOBAL result = DibCreate(l.width, l.height, 24);
    if (result == 0) return 0;
    if (!DibBind(picture, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    const DibSlot& src = Slot(0);
    const DibSlot& dst = Slot(1);
    for (int y = 0; y < l.height; ++y) {
        const BYTE* s = src.bits + static_cast<DWORD>(y) * src.rowBytes;
        BYTE* d = dst.bits + static_cast<DWORD>(y) * dst.rowBytes;
        for (int x = 0; x < l.width; ++x, s += 3, d += 3) {
            // Pixels are stored as blue, green, red.
            int v[3] = {red[s[2]], green[s[1]], blue[s[0]]};
            if (saturation != 0) {
                // The weights add up to 300. For (200, 100, 50) luma is 37350 / 300 = 124, and
                // saturation 50 gives (238, 88, 13); at -100 each component becomes luma, a grey.
                const int luma = (90 * v[0] + 177 * v[1] + 33 * v[2]) / 300;
                for (int& c : v)
                    c = std::clamp(c + saturation * (c - luma) / 100, 0, 255);
            }
            d[0] = static_cast<BYTE>(v[2]);
            d[1] = static_cast<BYTE>(v[1]);
            d[2] = static_cast<BYTE>(v[0]);
        }
        ReportPictureProgress(y, 40);
    }
    return result;
}

} // namespace tuning

/*
 * Turns the two document points stored with a line into the pixel shapes that stand for it, and
 * those shapes back into stored bounds. The points live in the first two items of the record's
 * chain; ToView carries them to view pixels, where BandOf and ArrowOf build the band and the arrow
 * polygons. RecomputeLineBounds runs that whole path and stores the enclosing box. Because the
 * bounds derive from the chain, the line width and the kind, code that changes one of these has to
 * call it afterwards.
 */
#include "shapes/line_geometry.h"

#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/kernel/bytes.h"

namespace shape {
namespace {

// Two 32-bit coordinates, x first, then y.
constexpr LONG kPointSize = 8;

void putPoint(BYTE* item, const POINT& p) {
    bytes::putI32(item, p.x);
    bytes::putI32(item + 4, p.y);
}

POINT getPoint(const BYTE* item) {
    return POINT{bytes::getI32(item), bytes::getI32(item + 4)};
}

PointF plus(PointF a, PointF b) {
    return PointF{a.x + b.x, a.y + b.y};
}
PointF minus(PointF a, PointF b) {
    return PointF{a.x - b.x, a.y - b.y};
}
PointF times(PointF a, double f) {
    return PointF{a.x * f, a.y * f};
}

} // namespace

// `out` is written only after both items pass the length check, so a failed read leaves it as it
// was.
bool ReadLinePoints(const BYTE* record, LinePoints& out) {
    const HGLOBAL chain = obj::dataHandle(record);
    if (!chain) return false;
    const BYTE* first = ChainFirst(chain);
    const BYTE* second = first ? ChainNext(first) : nullptr;
    if (!second || ChainItemLength(first) < kPointSize || ChainItemLength(second) < kPointSize)
        return false;
    out.start = getPoint(first);
    out.end = getPoint(second);
    return true;
}

// Overwrites the items in place, so the handle kept in the record does not change. The stored
// bounds are not touched here.
bool WriteLinePoints(BYTE* record, const LinePoints& points) {
    const HGLOBAL chain = obj::dataHandle(record);
    BYTE* first = chain ? ChainFirst(chain) : nullptr;
    BYTE* second = first ? ChainNext(first) : nullptr;
    if (!second || ChainItemLength(first) < kPointSize || ChainItemLength(second) < kPointSize)
        return false;
    putPoint(first, points.start);
    putPoint(second, points.end);
    return true;
}

// The caller owns the returned chain. A failed second append frees the half-built chain, so 0
// leaves nothing behind to release.
HGLOBAL NewLineChain(POINT start, POINT end) {
    HGLOBAL chain = 0;
    BYTE item[kPointSize];
    putPoint(item, start);
    if (!ChainAppend(chain, item, kPointSize)) return 0;
    putPoint(item, end);
    if (!ChainAppend(chain, item, kPointSize)) {
        FreeBlock(chain);
        return 0;
    }
    return chain;
}

PointF ToView(const POINT& doc) {
    const RECT r = DocRectToView(RECT{doc.x, doc.y, doc.x, doc.y});
    return PointF{static_cast<double>(r.left), static_cast<double>(r.top)};
}

// With y growing downwards, a line from (0,0) to (10,0) of width 4 has n = (0,4), so the band
// covers y 0 to 4, below the line.
Quad BandOf(PointF p1, PointF p2, double width) {
    const PointF d = minus(p2, p1);
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length == 0) return Quad{p1, p1, p1, p1};
    const PointF n{-d.y * width / length, d.x * width / length};
    return Quad{p1, plus(p1, n), plus(p2, n), p2};
}

bool IsArrowKind(BYTE kind) {
    return kind == 5 || kind == 6 || kind >= 11;
}

// Even entries are dashes and odd ones gaps. Each list has an even length, so a walk that wraps
// round at its end goes on with a dash.
const std::vector<LONG>& DashPattern(BYTE kind) {
    static const std::vector<LONG> kPatterns[] = {
        {},
        {100, 100},
        {1000, 200},
        {1000, 100, 100, 100},
        {1000, 100, 100, 100, 100, 100},
        {},
        {},
        {200, 200},
        {300, 300},
        {400, 400},
        {500, 500},
    };
    static const std::vector<LONG> kNone;
    return kind < std::size(kPatterns) ? kPatterns[kind] : kNone;
}

// With a = 4, a line from (0,0) to (100,0) gets its tip at (100,2), the head's base corners at
// (88,6) and (88,-2), and a shaft filling x 0 to 88, y 0 to 4.
ArrowGeometry ArrowOf(PointF p1, PointF p2, BYTE lineWidth, bool bothEnds) {
    ArrowGeometry g;
    g.bothEnds = bothEnds;
    const LONG a = std::max<LONG>(LineWidthPixels(std::max<BYTE>(lineWidth, 3)), 2);
    g.width = a;
    const PointF d = minus(p2, p1);
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length == 0) return g;
    g.valid = true;
    const PointF u{d.x / length, d.y / length};
    // The normal of a given length, to the right of the direction of travel.
    auto normal = [&](double w) { return PointF{-u.y * w, u.x * w}; };
    // The arrow's axis runs half a width to the right of the line, which is the middle of a band
    // of width a.
    const PointF m = normal(a / 2.0);
    const PointF tip = plus(p2, m);
    const PointF base = minus(tip, times(u, 3.0 * a));
    g.endHead = {tip, plus(base, normal(a)), minus(base, normal(a))};
    PointF shaftStart = plus(p1, m);
    if (bothEnds) {
        const PointF tip1 = plus(p1, m);
        const PointF base1 = plus(tip1, times(u, 3.0 * a));
        g.startHead = {tip1, plus(base1, normal(a)), minus(base1, normal(a))};
        // With a head at the start too, the shaft begins at that head's base instead of at its
        // tip.
        shaftStart = base1;
    }
    g.shaftFrom = shaftStart;
    g.shaftTo = base;
    g.wideShaft = a > 3;
    const PointF half = normal(a / 2.0);
    g.shaft = {minus(shaftStart, half), plus(shaftStart, half), plus(base, half),
               minus(base, half)};
    // Integer division: the pen matters only while the shaft is a plain line, where a is 2 or 3
    // and this gives 1.
    g.shaftPen = std::max<LONG>(a / 2, 1);
    return g;
}

// When the points cannot be read the stored bounds stay as they are.
void RecomputeLineBounds(BYTE* record) {
    LinePoints pts;
    if (!ReadLinePoints(record, pts)) return;
    const PointF p1 = ToView(pts.start), p2 = ToView(pts.end);
    std::vector<PointF> points;
    const LONG width = LineWidthPixels(obj::lineWidth(record));
    if (width >= 2) {
        const Quad q = BandOf(p1, p2, static_cast<double>(width));
        points.assign(q.begin(), q.end());
    } else {
        points = {p1, p2};
    }
    if (IsArrowKind(obj::style(record))) {
        const ArrowGeometry g = ArrowOf(p1, p2, obj::lineWidth(record), obj::style(record) == 6);
        if (g.valid) {
            points.insert(points.end(), g.endHead.begin(), g.endHead.end());
            if (g.bothEnds) points.insert(points.end(), g.startHead.begin(), g.startHead.end());
        }
    }
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const PointF& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Rounding down at the left top and up at the right bottom keeps fractions of a pixel inside:
    // 10.3 to 20.2 becomes 10 to 21.
    const POINT tl =
        DocFromViewPoint(POINT{SaturatedLong(std::floor(left)), SaturatedLong(std::floor(top))});
    const POINT br =
        DocFromViewPoint(POINT{SaturatedLong(std::ceil(right)), SaturatedLong(std::ceil(bottom))});
    obj::setBounds(record, RECT{tl.x, tl.y, br.x, br.y});
}

} // namespace shape

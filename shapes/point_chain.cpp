/*
 * Stores a shape's points as a chain of 8-byte items and works out how far an outline reaches
 * inside a horizontal band. Callers read the chain into a vector, change that and hand it back to
 * StorePoints, which may replace the chain. OutlineExtent splits an outline into segments, clips
 * them to the band and reduces the pieces to one left and one right edge. RotatePointsOnScreen
 * turns points in view pixels and converts them back, so its rounding depends on the current view.
 */
#include "shapes/point_chain.h"

#include <algorithm>
#include <cmath>

#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/kernel/bytes.h"

namespace shape {
namespace {

constexpr LONG kPointBytes = 8;

void putPoint(BYTE* item, const POINT& p) {
    bytes::putI32(item, p.x);
    bytes::putI32(item + 4, p.y);
}

struct Segment {
    PointF a;
    PointF b;
};

// A closing edge is added only from three points on, as with two it would repeat the single edge.
// A lone point becomes a segment of no length, so it still counts.
std::vector<Segment> segmentsOf(const std::vector<PointF>& outline, bool closed) {
    std::vector<Segment> out;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        out.push_back(Segment{outline[i], outline[i + 1]});
    if (closed && outline.size() > 2) out.push_back(Segment{outline.back(), outline.front()});
    if (outline.size() == 1) out.push_back(Segment{outline[0], outline[0]});
    return out;
}

// The part of the segment with top <= y <= bottom; false when none.
bool clipToBand(const Segment& s, double top, double bottom, Segment& out) {
    PointF a = s.a, b = s.b;
    // From here on `a` is the upper end, which the tests and the clipping below rely on.
    if (a.y > b.y) std::swap(a, b);
    if (b.y < top || a.y > bottom) return false;
    auto at = [&](double y) {
        if (b.y == a.y) return a;
        const double t = (y - a.y) / (b.y - a.y);
        return PointF{a.x + (b.x - a.x) * t, y};
    };
    // The segment (0,0) to (10,20) clipped to the band 5 to 10 becomes (2.5,5) to (5,10).
    out.a = a.y < top ? at(top) : a;
    out.b = b.y > bottom ? at(bottom) : b;
    return true;
}

// The outermost crossings of the horizontal at y with the outline's segments.
bool crossSection(const std::vector<Segment>& segments, double y, double& left, double& right) {
    bool any = false;
    for (const Segment& s : segments) {
        Segment part;
        // A band of no height yields the crossing point, or the full length of a segment lying
        // level at y.
        if (!clipToBand(s, y, y, part)) continue;
        const double lo = std::min(part.a.x, part.b.x), hi = std::max(part.a.x, part.b.x);
        left = any ? std::min(left, lo) : lo;
        right = any ? std::max(right, hi) : hi;
        any = true;
    }
    return any;
}

} // namespace

// Stops at the first item that is not exactly 8 bytes long, so the result can be shorter than the
// chain.
std::vector<POINT> ReadPoints(HGLOBAL chain, int limit) {
    std::vector<POINT> out;
    for (const BYTE* item = ChainFirst(chain); item && static_cast<int>(out.size()) < limit;
         item = ChainNext(item)) {
        if (ChainItemLength(item) != kPointBytes) break;
        out.push_back(POINT{bytes::getI32(item), bytes::getI32(item + 4)});
    }
    return out;
}

std::vector<POINT> ReadPoints(HGLOBAL chain) {
    return ReadPoints(chain, static_cast<int>(std::max<LONG>(0, ChainCount(chain))));
}

// Returns 0 for an empty list as well as for a failed append; StorePoints tells the two apart by
// looking at the list.
HGLOBAL NewPointChain(const std::vector<POINT>& points) {
    HGLOBAL chain = 0;
    BYTE item[kPointBytes];
    for (const POINT& p : points) {
        putPoint(item, p);
        if (!ChainAppend(chain, item, kPointBytes)) {
            FreeBlock(chain);
            return 0;
        }
    }
    return chain;
}

// On true the handle in `chain` may be a different one, so a caller holding a copy of it has to
// store the new value. On false the old chain is untouched.
bool StorePoints(HGLOBAL& chain, const std::vector<POINT>& points) {
    // Writing in place needs equal counts and a full read, which proves that each item is 8 bytes
    // long and that the index below stays in range.
    if (chain && ChainCount(chain) == static_cast<LONG>(points.size()) &&
        ReadPoints(chain).size() == points.size()) {
        std::size_t i = 0;
        for (BYTE* item = ChainFirst(chain); item; item = ChainNext(item))
            putPoint(item, points[i++]);
        return true;
    }
    // The new chain is complete before the old one is freed, so a failure loses no points.
    HGLOBAL fresh = NewPointChain(points);
    if (!fresh && !points.empty()) return false;
    FreeBlock(chain);
    chain = fresh;
    return true;
}

bool SamePoints(const std::vector<POINT>& a, const std::vector<POINT>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}

// Answers 0 only for an empty outline. When nothing fits the band it still answers 1, with left =
// 1 and right = 0 as the mark of an empty extent.
LONG OutlineExtent(const std::vector<PointF>& outline, bool closed, OutlineBand& band) {
    if (outline.empty()) return 0;
    const double top = std::min(band.top, band.bottom), bottom = std::max(band.top, band.bottom);
    const std::vector<Segment> segments = segmentsOf(outline, closed);
    double left = 0, right = 0;
    bool any = false;
    if (band.inside) {
        // The cross-sections change linearly between the vertices, so the narrowest one lies at
        // a band edge or at a vertex inside the band.
        std::vector<double> heights{top, bottom};
        for (const PointF& p : outline)
            if (p.y > top && p.y < bottom) heights.push_back(p.y);
        for (double y : heights) {
            double l = 0, r = 0;
            // One height without a crossing means the outline does not span the whole band, so the
            // extent is empty.
            if (!crossSection(segments, y, l, r)) {
                any = false;
                break;
            }
            // Only what all cross-sections share is kept: 10 to 50 and 20 to 40 give 20 to 40. The
            // other branch takes the union, 10 to 50.
            left = any ? std::max(left, l) : l;
            right = any ? std::min(right, r) : r;
            any = true;
        }
    } else {
        for (const Segment& s : segments) {
            Segment part;
            if (!clipToBand(s, top, bottom, part)) continue;
            const double lo = std::min(part.a.x, part.b.x), hi = std::max(part.a.x, part.b.x);
            left = any ? std::min(left, lo) : lo;
            right = any ? std::max(right, hi) : hi;
            any = true;
        }
    }
    // right < left arises when the cross-sections at different heights have no common part.
    if (!any || right < left) {
        band.left = 1;
        band.right = 0;
        return 1;
    }
    // Rounded outwards for a line to clear, inwards for one to stay inside.
    band.left = static_cast<LONG>(band.inside ? std::ceil(left) : std::floor(left));
    // An extent of 10.3 to 20.7 becomes 11 to 20 inside and 10 to 21 outside.
    band.right = static_cast<LONG>(band.inside ? std::floor(right) : std::ceil(right));
    return 1;
}

// Replaces each point in place. The centre keeps its half pixels, while each turned point is
// rounded to a whole pixel before it returns to document units.
void RotatePointsOnScreen(std::vector<POINT>& points, std::int16_t tenths, const RECT& bounds) {
    const RECT screen = DocRectToView(bounds);
    const PointF centre{(static_cast<double>(screen.left) + screen.right) / 2,
                        (static_cast<double>(screen.top) + screen.bottom) / 2};
    const Rotation r = RotationFor(tenths);
    for (POINT& p : points) {
        const RECT v = DocRectToView(RECT{p.x, p.y, p.x, p.y});
        const PointF turned =
            Rotate(PointF{static_cast<double>(v.left), static_cast<double>(v.top)}, centre, r);
        p = DocFromViewPoint(RoundPoint(turned));
    }
}

} // namespace shape

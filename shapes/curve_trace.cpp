/*
 * Turns pairs of anchor and handle into cubic segments, halves each one until its chord is close
 * enough, and hands the chords in order to a callback whose false return ends the whole walk. The
 * rest edits the same points, either in a POINT array or directly as chain items; array edits
 * reach a chain through ReadChainPoints before and WriteChainPoints after. Position alone decides
 * what is an anchor, so items are inserted and deleted in twos.
 */
#include "shapes/curve_trace.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"

namespace curve {
namespace {

constexpr int kPointBytes = 8;
// Deeper than any one-pixel tolerance needs for coordinates the screen can hold; it only stops
// runaway splitting of absurd (or not-a-number) coordinates.
constexpr int kMaxDepth = 24;

PointD operator+(PointD a, PointD b) {
    return {a.x + b.x, a.y + b.y};
}
PointD operator-(PointD a, PointD b) {
    return {a.x - b.x, a.y - b.y};
}
PointD turned(PointD d) {
    return {d.y, -d.x};
}
PointD mid(PointD a, PointD b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}
double dot(PointD a, PointD b) {
    return a.x * b.x + a.y * b.y;
}
double cross(PointD a, PointD b) {
    return a.x * b.y - a.y * b.x;
}

// Within one pixel of the chord's line and projecting onto the chord between its ends.
bool nearChord(PointD p, PointD start, PointD chord, double chordLength2) {
    const PointD v = p - start;
    // The cross product is the distance from the chord's line times the chord's length, so
    // comparing squares needs no root or division. Chord (10, 0) and v (3, 1) give c = 10, and 100
    // > 100 is false: exactly one pixel still passes.
    const double c = cross(chord, v);
    if (c * c > chordLength2) return false; // distance² = c² / |chord|² ≤ 1
    const double t = dot(chord, v);
    return t >= 0 && t <= chordLength2;
}

bool flatten(const Bezier& b, PieceSink sink, void* data, int depth) {
    if (depth >= kMaxDepth || IsFlat(b)) return sink(b.p[0], b.p[3], data);
    Bezier left, right;
    SplitHalf(b, left, right);
    // The left half goes first so that pieces arrive from start to end, and && skips the right
    // half once the sink has returned false.
    return flatten(left, sink, data, depth + 1) && flatten(right, sink, data, depth + 1);
}

LONG roundToLong(double v) {
    return static_cast<LONG>(std::lround(v));
}

} // namespace

Bezier SegmentControls(const PointD& a0, const PointD& h0, const PointD& a1, const PointD& h1) {
    Bezier b;
    b.p[0] = a0;
    b.p[1] = a0 + turned(h0 - a0);
    b.p[2] = a1 - turned(h1 - a1);
    b.p[3] = a1;
    return b;
}

bool IsFlat(const Bezier& b) {
    const PointD chord = b.p[3] - b.p[0];
    const double length2 = dot(chord, chord);
    // A loop that ends where it began has a zero chord, for which nearChord would accept any
    // control point because both products are 0. The distance from the start is tested instead, so
    // a visible loop is still split.
    if (length2 < 1) {
        for (int i = 1; i <= 2; ++i) {
            const PointD v = b.p[i] - b.p[0];
            if (dot(v, v) > 1) return false;
        }
        return true;
    }
    return nearChord(b.p[1], b.p[0], chord, length2) && nearChord(b.p[2], b.p[0], chord, length2);
}

// The halves share m, so they join without a gap. `left` must not be `b` itself, because b.p[3] is
// read after `left` is written.
void SplitHalf(const Bezier& b, Bezier& left, Bezier& right) {
    const PointD p01 = mid(b.p[0], b.p[1]);
    const PointD p12 = mid(b.p[1], b.p[2]);
    const PointD p23 = mid(b.p[2], b.p[3]);
    const PointD l2 = mid(p01, p12); // (P0 + 2 P1 + P2) / 4
    const PointD r1 = mid(p12, p23); // (P1 + 2 P2 + P3) / 4
    const PointD m = mid(l2, r1);    // (P0 + 3 P1 + 3 P2 + P3) / 8
    left = Bezier{{b.p[0], p01, l2, m}};
    right = Bezier{{m, r1, p23, b.p[3]}};
}

bool FlattenSegment(const Bezier& b, PieceSink sink, void* data) {
    return flatten(b, sink, data, 0);
}

bool FlattenCurve(const PointD* points, int pointCount, int first, int count, PieceSink sink,
                  void* data) {
    const int segments = pointCount / 2 - 1;
    if (!points || !sink || segments <= 0 || first < 0) return true;
    const int last = count < 0 ? segments : std::min(segments, first + count);
    for (int k = first; k < last; ++k) {
        const Bezier b =
            SegmentControls(points[2 * k], points[2 * k + 1], points[2 * k + 2], points[2 * k + 3]);
        if (!FlattenSegment(b, sink, data)) return false;
    }
    return true;
}

void PlaceHandles(POINT* points, int pointCount, LONG arm) {
    const int anchors = pointCount / 2;
    for (int k = 0; k < anchors; ++k) {
        POINT& a = points[2 * k];
        POINT& h = points[2 * k + 1];
        // This corner default stays for the end anchors and for an anchor whose neighbours
        // coincide, where there is no direction to follow.
        h = a;
        if (k == 0 || k == anchors - 1) continue;
        const double dx = static_cast<double>(points[2 * k + 2].x) - points[2 * k - 2].x;
        const double dy = static_cast<double>(points[2 * k + 2].y) - points[2 * k - 2].y;
        const double length = std::hypot(dx, dy);
        if (length == 0) continue;
        // The offset undoes the turn made in SegmentControls: neighbours at (0, 0) and (100, 0)
        // with arm 20 put the handle at a + (0, 20), which turns back into the tangent (20, 0).
        h.x = roundToLong(a.x + arm * -dy / length);
        h.y = roundToLong(a.y + arm * dx / length);
    }
}

bool MovePoint(POINT* points, int pointCount, int pointNumber, POINT to) {
    if (pointNumber < 1 || pointNumber > pointCount) return false;
    POINT& p = points[pointNumber - 1];
    if (IsAnchor(pointNumber) && pointNumber < pointCount) {
        POINT& h = points[pointNumber];
        // The shift is measured from the anchor's old position, so the handle must move before p
        // is overwritten.
        h.x += to.x - p.x;
        h.y += to.y - p.y;
    }
    p = to;
    return true;
}

int InsertPairAfter(HGLOBAL& chain, int pointNumber) {
    const LONG items = ChainCount(chain);
    if (!IsAnchor(pointNumber) || pointNumber > items || items > kMaxItems) return 0;
    const BYTE* anchor = ChainAt(chain, pointNumber - 1);
    if (!anchor || ChainItemLength(anchor) != kPointBytes) return 0;
    BYTE copy[kPointBytes];
    std::memcpy(copy, anchor, kPointBytes);
    if (!ChainInsertAt(chain, copy, kPointBytes, pointNumber + 1)) return 0;
    if (!ChainInsertAt(chain, copy, kPointBytes, pointNumber + 1)) {
        // A single extra item would swap the roles of the anchors and handles behind it, so the
        // first copy is taken out again.
        ChainRemove(chain, ChainAt(chain, pointNumber + 1));
        return 0;
    }
    return pointNumber + 2;
}

bool DeletePair(HGLOBAL& chain, int pointNumber) {
    const LONG items = ChainCount(chain);
    // With six items required, at least four remain: two anchors and the segment between them. An
    // anchor that has no handle behind it is refused too.
    if (!IsAnchor(pointNumber) || pointNumber >= items || items < kMinItemsToDelete) return false;
    ChainRemove(chain, ChainAt(chain, pointNumber - 1));
    // The same index again: removing the anchor moved its handle into that place.
    ChainRemove(chain, ChainAt(chain, pointNumber - 1));
    return true;
}

void MapProportionally(POINT* points, int pointCount, const RECT& from, const RECT& to) {
    const double oldW = static_cast<double>(from.right) - from.left;
    const double oldH = static_cast<double>(from.bottom) - from.top;
    const double fx = oldW == 0 ? 1 : (static_cast<double>(to.right) - to.left) / oldW;
    const double fy = oldH == 0 ? 1 : (static_cast<double>(to.bottom) - to.top) / oldH;
    for (int i = 0; i < pointCount; ++i) {
        points[i].x = to.left + roundToLong((static_cast<double>(points[i].x) - from.left) * fx);
        points[i].y = to.top + roundToLong((static_cast<double>(points[i].y) - from.top) * fy);
    }
}

void RotatePoints(POINT* points, int pointCount, int angle, const RECT& bounds,
                  LONG (*toPixels)(LONG), LONG (*fromPixels)(LONG)) {
    const double cx = (static_cast<double>(toPixels(bounds.left)) + toPixels(bounds.right)) / 2;
    const double cy = (static_cast<double>(toPixels(bounds.top)) + toPixels(bounds.bottom)) / 2;
    const double radians = angle / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    for (int i = 0; i < pointCount; ++i) {
        const double dx = toPixels(points[i].x) - cx;
        const double dy = toPixels(points[i].y) - cy;
        // At 900 tenths c is 0 and s is 1, so a point 10 pixels right of the centre goes to 10
        // pixels above it.
        points[i].x = fromPixels(roundToLong(cx + dx * c + dy * s));
        points[i].y = fromPixels(roundToLong(cy - dx * s + dy * c));
    }
}

int ReadChainPoints(HGLOBAL chain, POINT* out, int capacity) {
    int n = 0;
    for (const BYTE* item = ChainFirst(chain); item && n < capacity; item = ChainNext(item)) {
        // Stopping here instead of skipping the item keeps out[n] matched to item n, which
        // WriteChainPoints relies on when it stores the points back.
        if (ChainItemLength(item) != kPointBytes) break;
        out[n].x = bytes::getI32(item);
        out[n].y = bytes::getI32(item + 4);
        ++n;
    }
    return n;
}

void WriteChainPoints(HGLOBAL chain, const POINT* points, int pointCount) {
    int n = 0;
    for (BYTE* item = ChainFirst(chain); item && n < pointCount; item = ChainNext(item), ++n) {
        if (ChainItemLength(item) != kPointBytes) break;
        bytes::putI32(item, points[n].x);
        bytes::putI32(item + 4, points[n].y);
    }
}

} // namespace curve

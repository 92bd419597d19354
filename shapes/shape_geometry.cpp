/*
 * Turns a record's document bounds and rotation into screen figures. The bounds become a view
 * rectangle, whose corners turn about its centre as doubles and are rounded only at the end.
 * Polygons are cut to the drawable area of the DC while still unrounded, and only then rounded,
 * clamped and drawn. Apart from the one-entry cache of the last angle, the functions here keep no
 * state of their own.
 */
#include "shapes/shape_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/document.h"
#include "document/records.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"

namespace shape {

Rotation RotationFor(std::int16_t tenths) {
    static std::int16_t cachedAngle = 0;
    static Rotation cached;
    // The initial pair, angle 0 with cosine 1 and sine 0, is already a valid entry, so a first
    // call with 0 may return it.
    if (tenths == cachedAngle) return cached;
    int a = tenths % 3600;
    // The remainder keeps the sign of the angle: -900 becomes 2700 and so reaches the exact
    // quarter turn below.
    if (a < 0) a += 3600;
    Rotation r;
    switch (a) {
    case 0:
        r = {1, 0};
        break;
    case 900:
        r = {0, 1};
        break;
    case 1800:
        r = {-1, 0};
        break;
    case 2700:
        r = {0, -1};
        break;
    default: {
        const double radians = a * std::numbers::pi / 1800.0;
        r = {std::cos(radians), std::sin(radians)};
    }
    }
    cachedAngle = tenths;
    cached = r;
    return r;
}

PointF Rotate(PointF p, PointF c, const Rotation& r) {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    // y grows downwards, so a counter-clockwise turn on screen takes (1, 0) to (cos, -sin).
    return PointF{c.x + dx * r.cos + dy * r.sin, c.y - dx * r.sin + dy * r.cos};
}

LONG SaturatedLong(double v) {
    // NaN and values beyond 32 bits would not convert.
    if (!(v > -2147483648.0)) return v != v ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<LONG>(v);
}

POINT RoundPoint(PointF p) {
    return POINT{SaturatedLong(std::round(p.x)), SaturatedLong(std::round(p.y))};
}

RECT ScreenRectOf(const BYTE* record) {
    return DocRectToView(obj::bounds(record));
}

PointF CentreOf(const RECT& r) {
    return PointF{(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
}

LONG PenPixels(const BYTE* record) {
    return LineWidthPixels(obj::lineWidth(record));
}

RECT InsetByPen(const RECT& r, LONG penPixels) {
    // Integer division: a pen of 5 insets by 2, and pens of 0 or 1 leave the rectangle unchanged.
    const LONG half = penPixels / 2;
    return RECT{r.left + half, r.top + half, r.right - half, r.bottom - half};
}

void RotatedCorners(const BYTE* record, POINT corners[4]) {
    PointF exact[4];
    RotatedCornersF(record, exact);
    for (int i = 0; i < 4; ++i)
        corners[i] = RoundPoint(exact[i]);
}

void RotatedCornersF(const BYTE* record, PointF corners[4]) {
    const RECT r = ScreenRectOf(record);
    const PointF c = CentreOf(r);
    const Rotation rot = RotationFor(obj::rotation(record));
    const PointF raw[4] = {{static_cast<double>(r.left), static_cast<double>(r.top)},
                           {static_cast<double>(r.right), static_cast<double>(r.top)},
                           {static_cast<double>(r.right), static_cast<double>(r.bottom)},
                           {static_cast<double>(r.left), static_cast<double>(r.bottom)}};
    for (int i = 0; i < 4; ++i)
        corners[i] = Rotate(raw[i], c, rot);
}

POINT ClampPoint(POINT p) {
    return POINT{ClampToScreen(p.x), ClampToScreen(p.y)};
}

RECT ClampRect(const RECT& r) {
    return RECT{ClampToScreen(r.left), ClampToScreen(r.top), ClampToScreen(r.right),
                ClampToScreen(r.bottom)};
}

POINT MapProportional(POINT p, const RECT& from, const RECT& to) {
    // Widened first so that the difference of two distant edges cannot overflow 32 bits. Mapping x
    // = 25 from 0..100 to 50..250 has the factor 2 and gives 100.
    const double oldW = static_cast<double>(from.right) - from.left;
    const double oldH = static_cast<double>(from.bottom) - from.top;
    const double fx = oldW == 0 ? 1.0 : (static_cast<double>(to.right) - to.left) / oldW;
    const double fy = oldH == 0 ? 1.0 : (static_cast<double>(to.bottom) - to.top) / oldH;
    return POINT{to.left + RoundToInt((static_cast<double>(p.x) - from.left) * fx),
                 to.top + RoundToInt((static_cast<double>(p.y) - from.top) * fy)};
}

int ScreenAngleFromNoon(double dx, double dy) {
    // atan2 of the screen vector measured from straight up, turning counter-clockwise.
    const double radians = std::atan2(-dx, -dy);
    int tenths = static_cast<int>(radians * 1800.0 / std::numbers::pi);
    tenths %= 3600;
    // The arc tangent yields -1800..1800 tenths. Straight up gives 0 and is returned as 3600; a
    // vector to the right gives about -900 and becomes about 2700.
    if (tenths <= 0) tenths += 3600;
    return tenths;
}

RECT DrawableArea(HDC dc, LONG margin) {
    RECT clip{};
    // When the clip box cannot be read, the whole clamp range stands in, so that drawing goes on.
    if (GetClipBox(dc, &clip) == ERROR)
        clip = RECT{-ScreenClamp(), -ScreenClamp(), ScreenClamp(), ScreenClamp()};
    // The margin moves the edges that clipping adds out of the visible area, so the pen's stroke
    // along them does not show.
    return RECT{
        std::max(clip.left, -ScreenClamp()) - margin, std::max(clip.top, -ScreenClamp()) - margin,
        std::min(clip.right, ScreenClamp()) + margin, std::min(clip.bottom, ScreenClamp()) + margin};
}

namespace {

// One Sutherland-Hodgman pass against the half-plane inside(p).
template <typename Inside, typename Cross>
std::vector<PointF> clipAgainst(const std::vector<PointF>& in, Inside inside, Cross cross) {
    std::vector<PointF> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const PointF a = in[i];
        // The modulo joins the last vertex to the first. An edge that changes sides adds its
        // crossing point, so a triangle with one corner outside leaves with four points.
        const PointF b = in[(i + 1) % in.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) out.push_back(cross(a, b));
    }
    return out;
}

// Called only for edges whose ends lie on different sides of x, so the divisor is not zero. From
// (0, 0) to (10, 20), x = 4 gives y = 8.
PointF atX(PointF a, PointF b, double x) {
    return PointF{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
}
PointF atY(PointF a, PointF b, double y) {
    return PointF{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
}

} // namespace

std::vector<PointF> ClipPolygon(const std::vector<PointF>& polygon, const RECT& box) {
    const double l = box.left, t = box.top, r = box.right, b = box.bottom;
    std::vector<PointF> p = polygon;
    // Each pass cuts what the previous one left; an empty result simply passes through the rest.
    p = clipAgainst(
        p, [l](PointF q) { return q.x >= l; }, [l](PointF a, PointF c) { return atX(a, c, l); });
    p = clipAgainst(
        p, [r](PointF q) { return q.x <= r; }, [r](PointF a, PointF c) { return atX(a, c, r); });
    p = clipAgainst(
        p, [t](PointF q) { return q.y >= t; }, [t](PointF a, PointF c) { return atY(a, c, t); });
    p = clipAgainst(
        p, [b](PointF q) { return q.y <= b; }, [b](PointF a, PointF c) { return atY(a, c, b); });
    return p;
}

void DrawPolygonF(HDC dc, const PointF* points, int count, LONG margin) {
    if (count < 2) return;
    const std::vector<PointF> clipped =
        ClipPolygon(std::vector<PointF>(points, points + count), DrawableArea(dc, margin));
    // Nothing is left to draw when the figure lies wholly outside the area.
    if (clipped.size() < 2) return;
    std::vector<POINT> out;
    out.reserve(clipped.size());
    // The margin can carry the box beyond the clamp range, hence the clamp after clipping.
    for (const PointF& p : clipped)
        out.push_back(ClampPoint(RoundPoint(p)));
    Polygon(dc, out.data(), static_cast<int>(out.size()));
}

} // namespace shape

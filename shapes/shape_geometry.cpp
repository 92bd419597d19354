#include "shapes/shape_geometry.h"

#include <cmath>
#include <numbers>

#include "document/document.h"
#include "document/records.h"

namespace shape {

Rotation RotationFor(std::int16_t tenths) {
    static std::int16_t cachedAngle = 0;
    static Rotation cached;
    if (tenths == cachedAngle) return cached;
    int a = tenths % 3600;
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

POINT RoundPoint(PointF p) {
    return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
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
    const LONG half = penPixels / 2;
    return RECT{r.left + half, r.top + half, r.right - half, r.bottom - half};
}

void RotatedCorners(const BYTE* record, POINT corners[4]) {
    const RECT r = ScreenRectOf(record);
    const PointF c = CentreOf(r);
    const Rotation rot = RotationFor(obj::rotation(record));
    const PointF raw[4] = {{static_cast<double>(r.left), static_cast<double>(r.top)},
                           {static_cast<double>(r.right), static_cast<double>(r.top)},
                           {static_cast<double>(r.right), static_cast<double>(r.bottom)},
                           {static_cast<double>(r.left), static_cast<double>(r.bottom)}};
    for (int i = 0; i < 4; ++i)
        corners[i] = RoundPoint(Rotate(raw[i], c, rot));
}

POINT ClampPoint(POINT p) {
    return POINT{ClampToScreen(p.x), ClampToScreen(p.y)};
}

RECT ClampRect(const RECT& r) {
    return RECT{ClampToScreen(r.left), ClampToScreen(r.top), ClampToScreen(r.right),
                ClampToScreen(r.bottom)};
}

POINT MapProportional(POINT p, const RECT& from, const RECT& to) {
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
    if (tenths <= 0) tenths += 3600;
    return tenths;
}

} // namespace shape

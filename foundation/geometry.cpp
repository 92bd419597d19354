/*
 * Answers hit tests with plain coordinate arithmetic and keeps no state. Orientation is the base:
 * SegmentsMeet combines four of its signs, and PointInPolygon counts polygon edges that meet a ray
 * by calling SegmentsMeet.
 */
#include "foundation/geometry.h"

#include <cmath>
#include <numbers>

int PointInEllipse(const ScreenRect& r, const ScreenPoint& p) {
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const int rx = r.right - cx;
    const int ry = r.bottom - cy;
    // A rectangle without width or height contains no point, and the divisions below need nonzero
    // radii.
    if (rx == 0 || ry == 0) return 0;
    const double dx = p.x - cx;
    const double dy = p.y - cy;
    return (dy * dy) / (static_cast<double>(ry) * ry) +
                       (dx * dx) / (static_cast<double>(rx) * rx) <=
                   1.0
               ? 1
               : 0;
}

double VectorAngle(double dx, double dy) {
    // atan covers only the right half plane, so dx < 0 adds pi: (-1, 1) gives -pi/4 + pi = 3 pi/4.
    // The zero vector comes out as 3 pi/2.
    double angle;
    if (dx != 0) {
        angle = std::atan(dy / dx);
        if (dx < 0) angle += std::numbers::pi;
    } else {
        angle = dy > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    }
    if (angle < 0) angle += 2 * std::numbers::pi;
    return angle;
}

int Orientation(const POINT& p0, const POINT& p1, const POINT& p2) {
    const long long dx1 = static_cast<long long>(p1.x) - p0.x;
    const long long dy1 = static_cast<long long>(p1.y) - p0.y;
    const long long dx2 = static_cast<long long>(p2.x) - p0.x;
    const long long dy2 = static_cast<long long>(p2.y) - p0.y;
    const long long cross = dx1 * dy2 - dy1 * dx2;
    if (cross > 0) return 1;
    if (cross < 0) return -1;
    // For collinear points the sign tells the place along the line. With p0 (0,0) and p1 (4,0), x
    // = -1 gives -1, x = 2 gives 0 and x = 6 gives 1, so SegmentsMeet can tell overlapping
    // collinear segments from separate ones.
    if (dx1 * dx2 < 0 || dy1 * dy2 < 0) return -1;
    if (dx1 * dx1 + dy1 * dy1 >= dx2 * dx2 + dy2 * dy2) return 0;
    return 1;
}

bool SegmentsMeet(const POINT& a, const POINT& b, const POINT& c, const POINT& d) {
    return Orientation(a, b, c) * Orientation(a, b, d) <= 0 &&
           Orientation(c, d, a) * Orientation(c, d, b) <= 0;
}

int PointInPolygon(POINT* vertices, int n, const POINT& p) {
    if (!vertices || n <= 0) return 0;
    vertices[n] = vertices[0];
    const POINT lineEnd{32000, p.y};
    int crossings = 0;
    int j = 0;
    for (int i = 1; i <= n; ++i) {
        if (SegmentsMeet(vertices[i], vertices[i], p, lineEnd)) continue;
        if (SegmentsMeet(vertices[j], vertices[i], p, lineEnd)) ++crossings;
        j = i;
    }
    return crossings & 1;
}

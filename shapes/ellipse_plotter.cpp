#include "shapes/ellipse_plotter.h"

#include <cmath>
#include <numbers>

#include "platform/gdi/dc.h"
#include "shapes/shape_geometry.h"

namespace shape {
namespace {

constexpr double kTolerance = 0.5; // squared pixels
constexpr int kMaxDepth = 24;
constexpr LONG kWidestPen = 1024; // 25.5 mm at the largest zoom is 612 pixels

struct Plotter {
    PointF centre;
    double rx = 0;
    double ry = 0;
    Rotation rotation;
    std::vector<PointF> out;
    bool overflow = false;

    PointF at(double t) const {
        return Rotate(PointF{centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)}, centre,
                      rotation);
    }

    // One chord is enough when the middle of the arc lies within the tolerance of it and
    // projects onto its forward side.
    static bool flat(PointF a, PointF b, PointF m) {
        const double cx = b.x - a.x, cy = b.y - a.y;
        const double mx = m.x - a.x, my = m.y - a.y;
        const double length2 = cx * cx + cy * cy;
        if (length2 <= kTolerance) return mx * mx + my * my <= kTolerance;
        const double along = mx * cx + my * cy;
        if (along < 0) return false;
        const double cross = mx * cy - my * cx;
        return cross * cross / length2 <= kTolerance;
    }

    void refine(double t0, PointF p0, double t1, PointF p1, int depth) {
        if (overflow) return;
        const double tm = (t0 + t1) / 2;
        const PointF m = at(tm);
        if (depth >= kMaxDepth || (depth > 1 && flat(p0, p1, m))) {
            if (out.size() >= kMaxEllipsePoints) {
                overflow = true;
                return;
            }
            out.push_back(p1);
            return;
        }
        refine(t0, p0, tm, m, depth + 1);
        refine(tm, m, t1, p1, depth + 1);
    }
};

} // namespace

bool EllipsePoints(const RECT& box, std::int16_t rotation, std::vector<POINT>& points) {
    points.clear();
    Plotter p;
    p.centre = CentreOf(box);
    p.rx = (box.right - box.left) / 2.0;
    p.ry = (box.bottom - box.top) / 2.0;
    p.rotation = RotationFor(rotation);
    const PointF start = p.at(0);
    p.out.push_back(start);
    // The whole turn starts and ends on the same point, so the first split is forced (depth 0
    // and 1 always split: a half turn's middle can lie on its chord's line behind it).
    p.refine(0, start, 2 * std::numbers::pi, p.at(2 * std::numbers::pi), 0);
    if (p.overflow) return false;
    points.reserve(p.out.size());
    for (const PointF& f : p.out)
        points.push_back(ClampPoint(RoundPoint(f)));
    return true;
}

bool PlotEllipse(HDC dc, const RECT& box, std::int16_t rotation, bool filled, LONG dx, LONG dy) {
    RECT moved{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    if (rotation % 3600 == 0) {
        // Unturned ellipses fill the same rectangle through the platform's own ellipse, which
        // is many times faster than a polygon of chords.
        const RECT s = ClampRect(moved);
        if (!filled) {
            HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Ellipse(dc, s.left, s.top, s.right, s.bottom);
            SelectObject(dc, old);
        } else {
            Ellipse(dc, s.left, s.top, s.right, s.bottom);
        }
        return true;
    }
    std::vector<POINT> points;
    if (!EllipsePoints(moved, rotation, points)) return false;
    if (filled) {
        Polygon(dc, points.data(), static_cast<int>(points.size()));
        return true;
    }
    // Chords that lie wholly beyond one side of what can be drawn (with room for the widest pen)
    // are skipped, so a huge ellipse costs only its visible arcs.
    const RECT area = DrawableArea(dc, kWidestPen);
    auto beyond = [&area](const POINT& a, const POINT& b) {
        return (a.x < area.left && b.x < area.left) || (a.x > area.right && b.x > area.right) ||
               (a.y < area.top && b.y < area.top) || (a.y > area.bottom && b.y > area.bottom);
    };
    MoveTo(dc, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (beyond(points[i - 1], points[i]))
            MoveTo(dc, points[i].x, points[i].y);
        else
            LineTo(dc, points[i].x, points[i].y);
    }
    return true;
}

} // namespace shape

// Ellipses (412) and filled ellipses (414), at any rotation, drawn by the ellipse plotter.
#include <cmath>
#include <numbers>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/geometry.h"
#include "platform/gdi/dc.h"
#include "shapes/ellipse_plotter.h"
#include "shapes/pens_brushes.h"
#include "shapes/point_chain.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"

namespace {

using namespace shape;

void paint(const BYTE* record) {
    const bool filled = obj::type(record) == obj::kFilledEllipse;
    ShapeTools tools = MakeShapeTools(record, filled);
    PlotEllipse(tools.dc, InsetByPen(ScreenRectOf(record), PenPixels(record)),
                obj::rotation(record), filled);
    ReleaseShapeTools(tools);
}

// The creation and resize feedback: the inscribed ellipse instead of a rectangle.
void feedback(HDC dc, const RECT& r, const BYTE* record) {
    PlotEllipse(dc, r, record ? obj::rotation(record) : 0, false);
}

LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    PlotEllipse(dc, ScreenRectOf(record), obj::rotation(record), false, offset ? offset[0] : 0,
                offset ? offset[1] : 0);
    return 1;
}

} // namespace

// Hit when the point, turned back by the rotation about the centre, lies inside the ellipse of
// the screen rectangle; a zero half-axis never hits.
LONG EllipseHit(const BYTE* record, const ScreenPoint& p, bool rotated) {
    const RECT r = ScreenRectOf(record);
    const double a = (r.right - r.left) / 2.0;
    const double b = (r.bottom - r.top) / 2.0;
    if (a == 0 || b == 0) return 0;
    const PointF c = CentreOf(r);
    PointF q{static_cast<double>(p.x), static_cast<double>(p.y)};
    if (rotated && obj::rotation(record) != 0)
        q = Rotate(q, c, RotationFor(static_cast<std::int16_t>(-obj::rotation(record))));
    const double dx = (q.x - c.x) / a;
    const double dy = (q.y - c.y) / b;
    return dx * dx + dy * dy <= 1.0 ? 1 : 0;
}

namespace {

// A turned ellipse hands over a polygon of 72 points on its outline, turned about the centre of
// its bounds in document units (a tenth of a millimetre inside the true curve for a 10 cm
// ellipse); an upright one answers 0 and the run-around works out its exact extent itself.
LONG turnedOutline(const BYTE* record, OutlineBand& band) {
    const std::int16_t angle = obj::rotation(record);
    if (angle == 0) return 0;
    const RECT b = obj::bounds(record);
    const PointF centre{(static_cast<double>(b.left) + b.right) / 2,
                        (static_cast<double>(b.top) + b.bottom) / 2};
    const double rx = (static_cast<double>(b.right) - b.left) / 2;
    const double ry = (static_cast<double>(b.bottom) - b.top) / 2;
    const Rotation r = RotationFor(angle);
    std::vector<PointF> outline;
    for (int k = 0; k < 72; ++k) {
        const double t = k * std::numbers::pi / 36;
        outline.push_back(
            Rotate(PointF{centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)}, centre, r));
    }
    return OutlineExtent(outline, true, band);
}

} // namespace

LONG EllipseShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint:
        paint(record);
        return 0;
    case objmsg::Created:
        StartNewShape(record, true, obj::type(record) == obj::kFilledEllipse);
        return 0;
    case objmsg::SetBounds:
        if (data) obj::setBounds(record, RectFrom(data));
        return 0;
    case objmsg::HitTest:
        return data ? EllipseHit(record, *static_cast<const ScreenPoint*>(data), true) : 0;
    case objmsg::GetBounds:
        if (data) RectTo(data, obj::bounds(record));
        return 0;
    case objmsg::DrawOutline:
        return drawOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
    case objmsg::GetTracker:
        if (data) *static_cast<ResizeFeedback*>(data) = feedback;
        return 0;
    case objmsg::ApplyAttribute:
        if (arg == 2 && obj::type(record) == obj::kFilledEllipse) {
            obj::setStyle(record, CurrentDrawingAttributes().fillStyle);
            return 1;
        }
        return 0;
    case objmsg::SetRotation:
        obj::setRotation(record, static_cast<std::int16_t>(arg));
        return 1;
    case objmsg::GetOutlinePolygon:
        return data ? turnedOutline(record, *static_cast<OutlineBand*>(data)) : 0;
    default:
        return 0;
    }
}

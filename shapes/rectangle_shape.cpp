// Rectangles (406), filled rectangles (413), and the types drawn like a rectangle (420-424 and
// every unknown code).
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "platform/gdi/dc.h"
#include "shapes/pens_brushes.h"
#include "shapes/point_chain.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"

namespace {

using namespace shape;

void paint(const BYTE* record) {
    // Decides whether MakeShapeTools prepares a fill. The other types served here are painted as
    // outlines.
    const bool filled = obj::type(record) == obj::kFilledRect;
    ShapeTools tools = MakeShapeTools(record, filled);
    if (obj::rotation(record) == 0) {
        const RECT r = ClampRect(InsetByPen(ScreenRectOf(record), PenPixels(record)));
        // GDI's Rectangle leaves out the right and bottom edge it is given, hence the added 1: for
        // r.right = 50 it gets 51 and column 50 is drawn.
        Rectangle(tools.dc, r.left, r.top, r.right + 1, r.bottom + 1);
    } else {
        // Rectangle can only draw upright, so a turned shape is drawn as a polygon through its
        // four corners.
        PointF corners[4];
        RotatedCornersF(record, corners);
        DrawPolygonF(tools.dc, corners, 4, PenPixels(record) + 2);
    }
    ReleaseShapeTools(tools);
}

// The growth for a rotated shape goes only into the answer. The record keeps its bounds, so
// repeated queries do not add up.
LONG getBounds(const BYTE* record, void* data) {
    RECT b = obj::bounds(record);
    if (obj::rotation(record) != 0) {
        // The corners of a rotated rectangle carry the pen beyond them.
        const LONG grow = PenPixels(record) / 2 + 1;
        b = RECT{b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
    }
    RectTo(data, b);
    return 0;
}

LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    // Four corners and the first one again, since Polyline does not join its ends. Upright and
    // rotated shapes both take this way.
    POINT corners[5];
    RotatedCorners(record, corners);
    const LONG dx = offset ? offset[0] : 0;
    const LONG dy = offset ? offset[1] : 0;
    for (int i = 0; i < 4; ++i)
        corners[i] = ClampPoint(POINT{corners[i].x + dx, corners[i].y + dy});
    corners[4] = corners[0];
    Polyline(dc, corners, 5);
    return 1;
}

// A rotated rectangle hands over its four corners, turned about the centre of its bounds in
// document units; an upright one answers 0 and its bounds are used.
LONG outline(const BYTE* record, OutlineBand& band) {
    const std::int16_t angle = obj::rotation(record);
    if (angle == 0) return 0;
    const RECT b = obj::bounds(record);
    // Converting to double before adding keeps the sum of two large coordinates from overflowing,
    // and keeps the half unit: 10 and 15 give 12.5.
    const PointF centre{(static_cast<double>(b.left) + b.right) / 2,
                        (static_cast<double>(b.top) + b.bottom) / 2};
    const Rotation r = RotationFor(angle);
    std::vector<PointF> corners;
    // The corners go round the rectangle in order, so joining neighbours gives its sides and not
    // its diagonals.
    for (const POINT& c : {POINT{b.left, b.top}, POINT{b.right, b.top}, POINT{b.right, b.bottom},
                           POINT{b.left, b.bottom}})
        corners.push_back(
            Rotate(PointF{static_cast<double>(c.x), static_cast<double>(c.y)}, centre, r));
    return OutlineExtent(corners, true, band);
}

} // namespace

LONG RectangleShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint:
        paint(record);
        return 0;
    case objmsg::Created:
        StartNewShape(record, true, obj::type(record) == obj::kFilledRect);
        return 0;
    case objmsg::SetBounds:
        if (data) obj::setBounds(record, RectFrom(data));
        return 0;
    case objmsg::HitTest:
        // Every point counts as a hit; neither the position nor the rotation is looked at.
        return 1;
    case objmsg::GetBounds:
        return data ? getBounds(record, data) : 0;
    case objmsg::DrawOutline:
        return drawOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
    case objmsg::ApplyAttribute:
        // Only a filled rectangle takes over the current fill style, and answers 1 for it. Any
        // other case changes nothing and answers 0.
        if (arg == 2 && obj::type(record) == obj::kFilledRect) {
            obj::setStyle(record, CurrentDrawingAttributes().fillStyle);
            return 1;
        }
        return 0;
    case objmsg::SetRotation:
        // Only the angle is stored, read as signed. Painting and the run-around outline work out
        // the corners from the unturned bounds each time, so repeated turning does not build up
        // rounding errors.
        obj::setRotation(record, static_cast<std::int16_t>(arg));
        return 1;
    case objmsg::GetOutlinePolygon:
        return data ? outline(record, *static_cast<OutlineBand*>(data)) : 0;
    default:
        return 0;
    }
}

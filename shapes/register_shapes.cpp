/*
 * Connects the type codes of shapes with the functions that answer their messages. Related types
 * share one handler, which can read the type from the record where they differ. The handlers for
 * these types are reached through this table, so a new shape type needs an entry here.
 */
#include "document/dispatch.h"
#include "document/records.h"
#include "shapes/shape_handlers.h"

void RegisterShapeHandlers() {
    // Types 420-424 and every unknown code are drawn as rectangles.
    for (std::int16_t type :
         {obj::kRectangle, obj::kFilledRect, std::int16_t{420}, std::int16_t{421},
          std::int16_t{422}, std::int16_t{423}, std::int16_t{424}})
        RegisterObjectHandler(type, RectangleShapeMessage);
    RegisterObjectHandler(obj::kRoundRect, RoundRectShapeMessage);
    RegisterObjectHandler(obj::kFilledRoundRect, RoundRectShapeMessage);
    RegisterObjectHandler(obj::kEllipse, EllipseShapeMessage);
    RegisterObjectHandler(obj::kFilledEllipse, EllipseShapeMessage);
    RegisterObjectHandler(obj::kPie, PieShapeMessage);
    RegisterObjectHandler(obj::kFilledPie, PieShapeMessage);
    RegisterObjectHandler(obj::kLine, LineShapeMessage);
    RegisterObjectHandler(obj::kRuledArea, RuledAreaShapeMessage);
    // PolygonShapeMessage tells these three apart by the record's type: only the polyline stays
    // open when drawn.
    for (std::int16_t type : {obj::kPolygon, obj::kFilledPolygon, obj::kPolyline})
        RegisterObjectHandler(type, PolygonShapeMessage);
    RegisterObjectHandler(obj::kSmoothCurve, CurveShapeMessage);
    RegisterObjectHandler(obj::kCurveSegment, CurveShapeMessage);
}

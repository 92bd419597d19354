// The type handlers of the simple drawn shapes, reached only through DispatchObjectMessage:
// rectangles (406, 413, 420-424 and every unknown type), rounded rectangles (411, 415),
// ellipses (412, 414), pies (419, 427), lines (407), ruled areas (426), polygons and polylines
// (408, 416, 417) and curves (410, 418; also text boxes whose contour curve is in extraHandle).
#pragma once

#include "platform/kernel/wintypes.h"

LONG RectangleShapeMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG RoundRectShapeMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG EllipseShapeMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG PieShapeMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG LineShapeMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG RuledAreaShapeMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG PolygonShapeMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG CurveShapeMessage(BYTE* record, WORD message, WORD arg, void* data);

// Registers the handlers above with the object dispatch (program start).
void RegisterShapeHandlers();

// Shared by the ellipse and pie handlers: 1 when the screen point lies inside the ellipse of
// the record's screen rectangle (turned back by its rotation when `rotated`).
struct ScreenPoint;
LONG EllipseHit(const BYTE* record, const ScreenPoint& p, bool rotated);

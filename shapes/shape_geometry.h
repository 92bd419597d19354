// Screen geometry shared by the shape handlers: the screen rectangle of a record, the inset that
// keeps a wide pen inside the bounds, rotation about a centre (counter-clockwise on screen for
// positive angles, tenths of a degree), and proportional mapping of points between rectangles.
#pragma once

#include <cstring>
#include <vector>

#include "foundation/units.h"
#include "platform/kernel/wintypes.h"

namespace shape {

struct Rotation {
    double cos = 1;
    double sin = 0;
};
// The sine and cosine of an angle in tenths of a degree; the last angle is cached, and the
// quarter turns are exact.
Rotation RotationFor(std::int16_t tenths);

struct PointF {
    double x = 0;
    double y = 0;
};
// Rotates (x, y) about (cx, cy): positive angles turn counter-clockwise as seen on the screen.
PointF Rotate(PointF p, PointF centre, const Rotation& r);
POINT RoundPoint(PointF p);
// Truncated toward zero into 32 bits, saturating; NaN gives 0.
LONG SaturatedLong(double v);

// `bounds` in view pixels (not clamped).
RECT ScreenRectOf(const BYTE* record);
PointF CentreOf(const RECT& r);
// The pen width of the record in pixels at the current zoom (0 is the one-pixel pen).
LONG PenPixels(const BYTE* record);
// The rectangle shrunk on every side by half the pen width.
RECT InsetByPen(const RECT& r, LONG penPixels);
// The four screen corners of the record (top-left, top-right, bottom-right, bottom-left of the
// unrotated bounds) turned by its rotation about the centre of its screen rectangle.
void RotatedCorners(const BYTE* record, POINT corners[4]);
void RotatedCornersF(const BYTE* record, PointF corners[4]);
// Clamped to the range drawing calls may take.
POINT ClampPoint(POINT p);
RECT ClampRect(const RECT& r);

// new.left + round((p.x - old.left) * new width / old width), and likewise for y; a factor of 1
// for an old width (height) of 0.
POINT MapProportional(POINT p, const RECT& from, const RECT& to);

// The angle of (dx, dy) on screen from 12 o'clock, counter-clockwise, in tenths of a degree
// brought into 1..3600.
int ScreenAngleFromNoon(double dx, double dy);

// What the DC can draw on (its clip box within the screen clamp), grown by `margin` pixels.
RECT DrawableArea(HDC dc, LONG margin);
// The closed polygon cut to the rectangle; parts outside it are replaced by its edges.
std::vector<PointF> ClipPolygon(const std::vector<PointF>& polygon, const RECT& box);
// Fills (and outlines with the DC's pen) a polygon given in unrounded window pixels. Only what
// lies within the drawable area grown by `margin` (at least half the pen) is handed to Polygon,
// so a figure much larger than the view costs only its visible part, and points far outside are
// not distorted by the screen clamp.
void DrawPolygonF(HDC dc, const PointF* points, int count, LONG margin);

// The 16-byte rectangles of SetBounds and GetBounds.
inline RECT RectFrom(const void* data) {
    RECT r;
    std::memcpy(&r, data, sizeof r);
    return r;
}
inline void RectTo(void* data, const RECT& r) {
    std::memcpy(data, &r, sizeof r);
}

} // namespace shape

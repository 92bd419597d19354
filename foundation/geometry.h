// Hit-test geometry on screen coordinates (16-bit values, products formed without overflow):
// ellipses, directions and the even-odd inside test of polygons.
#pragma once

#include "foundation/units.h"

// 1 when the point lies inside or on the ellipse inscribed in the rectangle.
int PointInEllipse(const ScreenRect& r, const ScreenPoint& p);
// The direction of (dx, dy) in radians, 0 <= angle < 2 pi.
double VectorAngle(double dx, double dy);
// Orientation of p2 seen from the line p0 -> p1: -1, 0 or +1 (collinear cases included).
int Orientation(const POINT& p0, const POINT& p1, const POINT& p2);
// Segments (a, b) and (c, d) meet, touching included.
bool SegmentsMeet(const POINT& a, const POINT& b, const POINT& c, const POINT& d);
// Even-odd inside test. `vertices` has room for n + 1 points: vertex 0 is copied behind the
// last one to close the polygon.
int PointInPolygon(POINT* vertices, int n, const POINT& p);

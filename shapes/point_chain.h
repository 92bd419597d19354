// The point chains of polygons and curves (8-byte items: two signed 32-bit document
// coordinates), the limits that drawing and editing keep, and the horizontal extent of a
// polygonal outline within a text line's band for the run-around.
#pragma once

#include <vector>

#include "document/dispatch.h"
#include "platform/kernel/wintypes.h"
#include "shapes/shape_geometry.h"

namespace shape {

// Drawing and hit testing use at most this many points; a chain that holds more keeps them.
constexpr int kMaxDrawnPoints = 1024;
// Clicking a shape stops once it holds more points than this.
constexpr int kMaxClickedPoints = 1020;
// A vertex is inserted only while the polygon has at most this many.
constexpr int kMaxVerticesToInsert = 1021;

// Every point of the chain, up to the first item that is not 8 bytes long.
std::vector<POINT> ReadPoints(HGLOBAL chain);
// The first `limit` of them.
std::vector<POINT> ReadPoints(HGLOBAL chain, int limit);
// A new chain of the points (0 when memory runs out).
HGLOBAL NewPointChain(const std::vector<POINT>& points);
// Makes the chain hold exactly these points: written in place when the count is unchanged,
// otherwise a new chain replaces the old one. False, leaving the chain, when memory runs out.
bool StorePoints(HGLOBAL& chain, const std::vector<POINT>& points);

bool SamePoints(const std::vector<POINT>& a, const std::vector<POINT>& b);

// The outline (document units) in the band: for `inside` the narrowest horizontal extent the
// figure has at every height of the band, else the widest extent of what lies within the band.
// A closed outline is joined from its last point to its first. Answers 1 with left and right set,
// or 1 with right < left when nothing of the outline lies in the band; 0 for fewer than 1 point.
LONG OutlineExtent(const std::vector<PointF>& outline, bool closed, OutlineBand& band);

// Turns the points by `tenths` of a degree (counter-clockwise on screen) about the centre of
// the screen rectangle of `bounds`, computed in view pixels at the current zoom and converted
// back, so the result matches what the screen showed.
void RotatePointsOnScreen(std::vector<POINT>& points, std::int16_t tenths, const RECT& bounds);

// The polygon family: `bounds` = the box of the vertices, widened by half the pen width except
// for filled polygons; the outline answer for the run-around from vertices in document units,
// closed by joining the last to the first.
void RecomputePolygonBounds(BYTE* record);
LONG PolygonOutline(const std::vector<POINT>& vertices, OutlineBand& band);

} // namespace shape

// Text on a path: a one-line text that follows a smooth curve through the points of the box's
// path (a chain of 8-byte points in document units, named by the object's extraHandle).
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"
#include "shapes/curve_trace.h"
#include "text/paint.h"

namespace text {

// A straight piece of the traced path, in view pixels.
struct PathPiece {
    curve::PointD from;
    curve::PointD to;
};

// The path of a new path text: two anchors on the line `baseline` at the box's left and right
// edges, each with its handle 500 units below it, so the path starts as a straight line.
HGLOBAL CreateTextPath(const RECT& box, LONG baseline);

// Traces the path into pieces through `toView` (document to view pixels).
std::vector<PathPiece> TracePath(HGLOBAL path, POINT (*toView)(POINT));

// The point at arc length d along the pieces (the last piece extended when the path is
// shorter), moved off the path on its upper side by `offset` pixels.
curve::PointD PathPoint(const std::vector<PathPiece>& pieces, double d, double offset);
// The arc length from the path start to the path point nearest to p.
double PathHit(const std::vector<PathPiece>& pieces, const curve::PointD& p);

// Paints the text of the state along the pieces (the text is laid out as one line).
void PaintPathText(HGLOBAL state, const std::vector<PathPiece>& pieces, const TextPaintContext& pc);

// Where a character position of a path text stands, as the painter places its character: the
// pen point on the baseline (view pixels), the direction of the piece it is drawn on (a unit
// vector) and the height of the line in pixels.
struct PathPlace {
    curve::PointD pen;
    curve::PointD direction{1, 0};
    double lineHeight = 0;
};
// The places of the positions 0 ... length of the state's text along the pieces.
std::vector<PathPlace> PathPlaces(HGLOBAL state, const std::vector<PathPiece>& pieces);
// The traced path of the box of `state` on the current page, in view pixels (empty when the
// box has no path).
std::vector<PathPiece> PathOfText(HGLOBAL state);

// The position of the path text whose place lies nearest to the view point (never between CR
// and LF); -1 when the box has no path.
LONG NearestPathPosition(HGLOBAL state, POINT point);

// The path itself as a one-pixel grey polyline (shown with the box frame on the screen).
void DrawPath(HDC dc, const std::vector<PathPiece>& pieces);

// The escapement of a piece: its direction in tenths of a degree, counter-clockwise as seen on
// the screen.
int PieceEscapement(const PathPiece& piece);

} // namespace text

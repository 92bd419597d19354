// The geometry of lines in window pixels: the band a wide line fills (entirely to the right of
// the direction of travel), the arrowheads and shaft of the arrow kinds, the dash patterns, and
// the point chain that holds a line's start and end point.
#pragma once

#include <array>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "shapes/shape_geometry.h"

namespace shape {

struct LinePoints {
    POINT start{};
    POINT end{};
};
// The first two points of the record's chain; false when it has fewer or shorter items.
bool ReadLinePoints(const BYTE* record, LinePoints& out);
bool WriteLinePoints(BYTE* record, const LinePoints& points);
HGLOBAL NewLineChain(POINT start, POINT end);

// A document point in view pixels, unrounded.
PointF ToView(const POINT& doc);

using Quad = std::array<PointF, 4>;
// p1, p1 + n, p2 + n, p2 with n = width * (-dy, dx) / |p2 - p1|; all four are p1 when the
// points are equal.
Quad BandOf(PointF p1, PointF p2, double width);

// Kinds 5, 6 and 11..255 carry arrowheads.
bool IsArrowKind(BYTE kind);
// On and off lengths in document units of the dashed kinds; empty for solid and arrow kinds.
const std::vector<LONG>& DashPattern(BYTE kind);

struct ArrowGeometry {
    bool valid = false; // false for a line of zero length: no heads are drawn
    bool bothEnds = false;
    std::array<PointF, 3> endHead{};
    std::array<PointF, 3> startHead{};
    bool wideShaft = false; // the shaft is the quadrilateral, else a line
    std::array<PointF, 4> shaft{};
    PointF shaftFrom;
    PointF shaftTo;
    LONG shaftPen = 1;
    LONG width = 2; // the arrow's pixel width a
};
ArrowGeometry ArrowOf(PointF p1, PointF p2, BYTE lineWidth, bool bothEnds);

// `bounds` = the bounding box of the band and, for arrow kinds, of the arrowheads, computed in
// window pixels at the current zoom and converted back to document units.
void RecomputeLineBounds(BYTE* record);

} // namespace shape

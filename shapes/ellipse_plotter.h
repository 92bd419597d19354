// The adaptive ellipse plotter: an ellipse at any rotation as chords that stay within half a
// pixel of the curve, drawn as connected lines (no fill) or as one polygon (filled).
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"

namespace shape {

constexpr std::size_t kMaxEllipsePoints = 16000;

// The points of the ellipse inscribed in `box` (window pixels), turned by `rotation` tenths of
// a degree about its centre, from parameter angle 0 round to 2 pi (the last point closes the
// curve). False, with `points` emptied, when more than kMaxEllipsePoints would be needed.
bool EllipsePoints(const RECT& box, std::int16_t rotation, std::vector<POINT>& points);

// Draws that ellipse into dc, moved by (dx, dy): with `filled` as one Polygon with the DC's brush
// and pen, otherwise with MoveTo/LineTo. Draws nothing when the point limit is exceeded. An
// unturned ellipse is drawn by the platform's Ellipse in the same rectangle instead.
bool PlotEllipse(HDC dc, const RECT& box, std::int16_t rotation, bool filled, LONG dx = 0,
                 LONG dy = 0);

} // namespace shape

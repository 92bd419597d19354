// The unit transforms of the current document: document units (1/100 mm) <-> view pixels with
// the zoom, scroll position and origin of the current document record (Doc()), snapping to its
// grid, and its measuring unit.
#pragma once

#include "foundation/units.h"

// Lengths (no scroll, no origin).
LONG DocToPixelX(LONG units);
LONG DocToPixelY(LONG units);
LONG DocFromPixelX(LONG pixels);
LONG DocFromPixelY(LONG pixels);

// Rectangles and points: document units <-> view pixels (scroll and origin applied).
RECT DocRectToView(const RECT& r);
ScreenRect DocRectToScreen(const RECT& r);
ScreenPoint DocPointToScreen(const POINT& p);
RECT DocFromViewRect(const RECT& view);
POINT DocFromViewPoint(const POINT& view);

// Relative to 100 %, with the current horizontal zoom.
LONG ScaleByZoom(LONG len);
LONG UnscaleByZoom(LONG len);
// Line width in tenths of a millimetre -> pixels at the current horizontal zoom.
LONG LineWidthPixels(BYTE width);

// Snaps the requested axes of the points in place to the current document's grid.
void SnapToGrid(POINT* points, int count, int axes);
POINT SnapViewPoint(const POINT& view);

// Stores the unit and its abbreviation in the current document and tells the ruler.
void SetUnit(WORD unitCommand);
double CurrentUnitFactor();

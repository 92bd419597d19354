// Guide lines pulled out of a ruler into the view.
#pragma once

#include "platform/kernel/wintypes.h"

// The marker of the coordinate a guide line does not have.
constexpr LONG kGuideNoCoordinate = 0x7FFFFFFF;

// Adds a horizontal (or vertical) guide line through the view point, snapped to the grid, when
// the point lies inside the view along the guide's axis; true when one was added.
bool AddGuideFromRuler(HWND view, bool horizontal, POINT viewPoint);

// Arranging the document windows: one below the other (1930), side by side (1931) and
// overlapping (1932).
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"

namespace arrangecmd {
constexpr UINT kStacked = 1930;
constexpr UINT kSideBySide = 1931;
constexpr UINT kOverlapping = 1932;
} // namespace arrangecmd

struct ArrangeGeometry {
    RECT area;       // the screen, below the strip's menu bar when the strip carries the menu
    int screenWidth; // the full screen width
    int menuHeight;  // the system's menu bar height (the overlapping step)
};

// The rectangles (left, top, width, height in right and bottom) for `count` windows in the
// order they are placed, from the bottom of the Z order up. Empty when the command does not
// apply: no windows, or a window would be narrower than 150 or lower than 100 pixels.
std::vector<RECT> ArrangementFor(UINT command, const ArrangeGeometry& geometry, int count);

// Arranges the visible, not iconic, sizable document frames.
void ArrangeDocumentWindows(UINT command);

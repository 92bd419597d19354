// Dragging the margins of page 1 by their handles on the paper edges: an inverted line follows
// the mouse, the status shows the margin in millimetres, and the release moves the type area.
#pragma once

#include "platform/kernel/wintypes.h"

namespace margin {
enum Edge { kNone = -1, kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
} // namespace margin

constexpr UINT kStatusMargin = 110; // "Rand: %ld mm"

// The margin whose handle lies within 3 px of the view point; kNone when there is none (only
// page 1 with margins shown has handles).
margin::Edge MarginHandleAt(POINT view);
// The view's mouse messages; true when a margin drag took the message.
bool HandleMarginDrag(HWND view, UINT msg, LPARAM lParam);

// Update regions and non-client painting for the queue and the window code.
#pragma once

#include <QRegion>

#include "platform/kernel/wintypes.h"

namespace platform {

struct WindowRecord;

// The first visible window (top-level windows in Z order, parents before children) with an
// update region that passes the filter.
HWND findWindowToPaint(HWND filter);
// Sends WM_NCPAINT to the windows whose caption strip needs drawing.
void sendPendingNcPaints(HWND filter);
void invalidateWhole(WindowRecord& w, bool erase);
// Validation done by BeginPaint: returns the region and whether it asked for erasing.
QRegion takeUpdateRegion(WindowRecord& w, bool* erase);
// The default drawing of the caption strip and the border (DefWindowProc WM_NCPAINT).
void drawDefaultNonClient(WindowRecord& w);
void markNonClientDirty(WindowRecord& w);

} // namespace platform

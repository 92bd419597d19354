// Update regions: what has to be painted on the next WM_PAINT. Regions of one window merge;
// BeginPaint (gdi/dc.h) reports their bounding rectangle and validates them.
#pragma once

#include "platform/kernel/wintypes.h"

// rect null: the whole client area. erase: WM_ERASEBKGND is sent from BeginPaint.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
// The same with a region in client coordinates (0: the whole client area); the region is
// copied and may be deleted afterwards.
void InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
void ValidateRgn(HWND hwnd, HRGN region);
// Copies the update region (client coordinates) into `region`; returns its kind (NULLREGION,
// SIMPLEREGION, COMPLEXREGION; ERROR for a wrong window or region). With erase, WM_ERASEBKGND
// is sent now when the region asks for erasing.
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
// Sends WM_PAINT at once when the window has an update region (not through the queue).
void UpdateWindow(HWND hwnd);
// FALSE when nothing is to be painted; rect (may be null) receives the bounding rectangle.
// With erase, WM_ERASEBKGND is sent now when the region asks for erasing.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Moves the client contents (not the child windows) by (dx, dy) inside scroll (null: the
// client area), clipped to clip; the update region moves along and the uncovered area is
// invalidated.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
// The update region of a window with an area waiting, for tests.
namespace platform {
bool hasUpdateRegion(HWND hwnd);
} // namespace platform

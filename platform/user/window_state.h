// Window state changes shared by the window functions (inside the layer).
#pragma once

#include <vector>

#include "platform/user/messages.h"
#include "platform/user/window_record.h"

namespace platform {

// A window rectangle is never smaller than its non-client area.
void enforceMinimumRect(WindowRecord& w);
// New windows go to the top of their siblings (top-most windows stay above the others).
void insertInZOrder(std::vector<HWND>& siblings, HWND hwnd);
void moveInZOrder(WindowRecord& w, HWND insertAfter);
// Brings a top-level window and the windows it owns to the top of the Z order.
void bringToTop(WindowRecord& w);
MINMAXINFO defaultMinMaxInfo(const WindowRecord& w);
void applyMinMaxInfo(WindowRecord& w, const MINMAXINFO& mmi);
MINMAXINFO askMinMaxInfo(HWND hwnd);
void sendSizeAndMove(WindowRecord& w);
void changeOwner(WindowRecord& w, HWND owner);
void changeStyle(WindowRecord& w, DWORD style, DWORD exStyle);
// Activation, focus and capture forget a window that is going away.
void windowGoingAway(HWND hwnd);
// Picks the window to activate when the active one hides or goes (its owner first).
HWND nextWindowToActivate(HWND leaving);
// A change of the window rectangle coming from the windowing system (the user moved or sized
// a frame); sends WM_MOVE / WM_SIZE.
void windowSystemMovedOrSized(HWND hwnd, RECT rect);
void windowSystemMinimised(HWND hwnd, bool minimised);
// Activation reported by the windowing system.
void windowSystemActivated(HWND hwnd, bool active);
// The desktop's close button.
void windowSystemClose(HWND hwnd);

} // namespace platform

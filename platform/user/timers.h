// Timers: identified by (window, id); WM_TIMER is made only when the queue is otherwise empty
// and at most one is waiting per timer, as the classic system does. Times come from the
// layer's clock (clock.h), which tests replace.
#pragma once

#include "platform/kernel/wintypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif

using TIMERPROC = void(CALLBACK*)(HWND, UINT msg, UINT id, DWORD time);

// Setting an existing (window, id) again restarts it with the new interval. With hwnd 0 the
// layer picks a free id and returns it; WM_TIMER then comes with hwnd 0. A non-null proc is
// called by DispatchMessage instead of a window procedure. Returns 0 on failure.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

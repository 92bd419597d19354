// Small services around windows: messages only to windows that exist, bytes kept under a
// property name, and the bare error box.
#pragma once

#include "platform/kernel/wintypes.h"

// Send or post only when the handle is not 0; otherwise the result is 0.
LRESULT SendIfWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostIfWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// A small block of bytes attached to a window under a property name: made on the first store
// with room for length + 32 bytes and reused (grown when needed) by later stores.
bool SetWindowData(HWND window, const char* name, const void* bytes, DWORD length);
// Copies up to `length` bytes; returns the number copied, 0 when the window has no such data.
DWORD GetWindowData(HWND window, const char* name, void* bytes, DWORD length);
void FreeWindowData(HWND window, const char* name);

// A stop box "Error Nr: <number>" with the caption "Error" and no owner.
void ShowErrorNumber(int number);

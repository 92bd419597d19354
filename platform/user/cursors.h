// Cursors: the standard shapes and the program's own cursors from its resources. SetCursor takes
// effect at once, also inside long loops that do not pump messages.
#pragma once

#include "platform/kernel/wintypes.h"
#include "platform/user/resources.h"

// Standard cursors, loaded with instance 0.
constexpr WORD IDC_ARROW = 32512;
constexpr WORD IDC_IBEAM = 32513;
constexpr WORD IDC_WAIT = 32514;
constexpr WORD IDC_CROSS = 32515;
constexpr WORD IDC_UPARROW = 32516;
constexpr WORD IDC_SIZE = 32640;
constexpr WORD IDC_ICON = 32641;
constexpr WORD IDC_SIZENWSE = 32642;
constexpr WORD IDC_SIZENESW = 32643;
constexpr WORD IDC_SIZEWE = 32644;
constexpr WORD IDC_SIZENS = 32645;

// The same name gives the same handle each time; 0 when there is no such cursor.
HCURSOR LoadCursor(HINSTANCE instance, ResName name);
BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor; 0 hides the cursor over the program's windows.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display count: the cursor shows while it is >= 0. Returns the new count.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);

namespace platform {
// Builds a cursor from two monochrome masks of `height` rows of width / 8 bytes from the top,
// the leftmost pixel in the highest bit (and 1/xor 0 transparent, 0/0 black, 0/1 white,
// 1/1 inverted).
HCURSOR createCursor(int hotX, int hotY, int width, int height, const BYTE* andMask,
                     const BYTE* xorMask);
} // namespace platform

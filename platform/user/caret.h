// The caret: one for the program, owned by a window. It is inverted into the window's pixel
// buffer, so it is taken away before any drawing on that window and put back afterwards;
// visibility is not tied to the focus (the program shows and hides it itself).
#pragma once

#include "platform/kernel/wintypes.h"

// bitmap 0: a solid caret of width x height (0 takes the border width / the font height);
// bitmap 1: a grey one. The caret starts hidden.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Hiding is counted: the caret shows again after as many ShowCaret calls. hwnd 0 means the
// caret's own window; another window's handle does nothing.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y); // client coordinates of the caret's window
BOOL GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
void SetCaretBlinkTime(UINT ms);

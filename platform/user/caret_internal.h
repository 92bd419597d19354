// The caret's services for drawing and the queue.
#pragma once

#include "platform/kernel/wintypes.h"

namespace platform {

// Takes the caret out of the window's pixels before drawing there; puts it back afterwards.
// Nested pairs are counted.
void caretOutForDrawing(HWND hwnd);
void caretBackAfterDrawing(HWND hwnd);
// When the next blink is due (`any` is set when the caret blinks at all); 0 when it does not.
DWORD caretNextBlink(bool* any);
// Toggles the caret when its blink time has passed (called from the pump).
void caretBlinkIfDue();
// A window is going away or its buffer is replaced.
void caretWindowDestroyed(HWND hwnd);
void caretBufferReplaced(HWND hwnd);
void resetCaret();
// Whether the caret blinks (tests keep it steady so pictures repeat).
void setCaretBlinking(bool on);

} // namespace platform

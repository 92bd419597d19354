// Input as the layer's queue receives it: mouse and keys from Qt events or from the test
// harness, turned into the classic messages (inside the layer).
#pragma once

#include <QKeyEvent>
#include <string>

#include "platform/kernel/wintypes.h"

namespace platform::input {

enum class MouseAction { Move, Down, Up };
enum class MouseButton { None, Left, Right, Middle };

// `hit` is the window the pointer is over as the windowing system sees it (0: find it from the
// point). Capture, disabled windows, the caption strip and double clicks are decided here.
void mouse(HWND hit, POINT screen, MouseAction action, MouseButton button);
// A turn of the wheel (WHEEL_DELTA a notch): to the capture, else to the window under the point.
void wheel(HWND hit, POINT screen, int delta, bool sideways);
// `characters` are the ANSI characters the key press produces (for TranslateMessage).
void key(WORD vk, bool down, bool autoRepeat, const std::string& characters, int scanCode = 0);
// Modifier keys as Qt reports them with an event (in case their own key events were missed).
void syncModifiers(bool shift, bool control, bool alt);
// Qt key events.
void qtKey(const QKeyEvent& event, bool down);
WORD virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// A key pressed or released in a window of the layer's own (the help window): the key state
// follows, no message is queued.
void qtKeyOutsideProgram(const QKeyEvent& event, bool down);
void resetInput();

} // namespace platform::input

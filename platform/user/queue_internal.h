// The queue's services for the rest of the layer.
#pragma once

#include <bitset>
#include <functional>
#include <string>

#include "platform/user/messages.h"

namespace platform {

// The state of every virtual key: down and toggled bits.
struct KeyState {
    std::bitset<256> down;
    std::bitset<256> toggled;
};
// The live state, changed as input arrives (GetAsyncKeyState).
KeyState& asyncKeyState();

// Queues an input message (mouse or key). `characters` are the ANSI characters the key press
// produced, kept for TranslateMessage. Mouse moves coalesce with a waiting move of the same
// window.
void queueInput(const MSG& msg, std::string characters = {});
// Runs an action of the layer at the next pump, outside any Qt event handler: the windowing
// system's notifications become sent messages this way.
void deferAction(std::function<void()> action);
// Drops queued messages, notifications and timers of a destroyed window.
void forgetWindowMessages(HWND hwnd);
// Calls a window procedure directly (SendMessage without the handle check).
LRESULT callWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Cursor position the queue stamps on messages.
POINT cursorPosition();
void setCursorPosition(POINT screen);
// What GetMessage does when nothing can arrive (manual clock): returns true to look again.
void setIdleHandler(std::function<bool()> handler);
// Wakes a waiting GetMessage at the given tick (timers, caret blinking).
DWORD nextTimerDue(bool* any);
bool anyTimerDue(HWND filter, DWORD now);
bool takeDueTimer(HWND filter, bool remove, MSG* out);
void forgetTimers(HWND hwnd);
void forgetAllTimers();
// True when hwnd passes the filter of a GetMessage/PeekMessage call.
bool windowMatches(HWND filter, HWND hwnd);

} // namespace platform

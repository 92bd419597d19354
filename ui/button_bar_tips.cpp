// Tooltips of the button-bar windows: the name of the element the pointer rests on, after a
// short rest, as desktop programs show them.
#include "platform/user/cursors.h"
#include "platform/user/resources.h"
#include "platform/user/timers.h"
#include "platform/user/tooltip.h"
#include "platform/user/window.h"
#include "ui/button_bar_internal.h"

namespace {

constexpr UINT kTipTimer = 0x7E10;
constexpr UINT kRestMs = 600;

// Fails for a tip base of 0, for index -1 and for an index past the end of the layout. With base
// 21000, an element with command 10 gets string 21010.
bool nameOf(const BarState& s, int index, char* name, int size) {
    if (s.tipBase == 0 || index < 0 || index >= static_cast<int>(s.layout.elements.size()))
        return false;
    const WORD command = s.layout.elements[static_cast<std::size_t>(index)].command;
    return LoadString(platform::programInstance(), s.tipBase + command, name, size) > 0;
}

int elementUnderPointer(HWND hwnd, const BarState& s) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    return ElementAt(s.layout, p);
}

} // namespace

// The old tip goes first, since its name came from the old base.
void SetButtonBarTipBase(HWND hwnd, UINT base) {
    if (BarState* s = FindBar(hwnd)) {
        DropTip(hwnd, *s);
        s->tipBase = base;
    }
}

// Moves within one element return early, so they don't restart the 600 ms. An element without a
// name leaves tipElement at -1.
void FollowPointerForTip(HWND hwnd, BarState& s, LPARAM lParam) {
    const int index = ElementAt(s.layout, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (index == s.tipElement) return;
    DropTip(hwnd, s);
    char name[128];
    if (!nameOf(s, index, name, sizeof name)) return;
    s.tipElement = index;
    SetTimer(hwnd, kTipTimer, kRestMs, nullptr);
}

bool TipTimer(HWND hwnd, BarState& s, WPARAM timerId) {
    if (timerId != kTipTimer) return false;
    // A timer repeats until killed, and one rest shows one tip. tipElement stays set, so the tip
    // can't start again until the pointer leaves the element.
    KillTimer(hwnd, kTipTimer);
    char name[128];
    // The pointer may have left the window since; then there is no tip.
    if (s.pressedElement < 0 && elementUnderPointer(hwnd, s) == s.tipElement &&
        nameOf(s, s.tipElement, name, sizeof name))
        ShowToolTip(hwnd, s.layout.elements[static_cast<std::size_t>(s.tipElement)].area, name);
    return true;
}

// tipElement is set whenever the timer runs or a tip shows, so -1 means there is nothing to undo.
void DropTip(HWND hwnd, BarState& s) {
    if (s.tipElement < 0) return;
    KillTimer(hwnd, kTipTimer);
    s.tipElement = -1;
    HideToolTip();
}

// Activation, keyboard focus, mouse capture and enabling.
#include <QApplication>

#include "platform/user/messages.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_record.h"
#include "platform/user/window_state.h"

namespace platform {
namespace {

// Windows are kept as handles, not pointers, because the window procedures called between the
// steps can destroy them; a handle can be looked up again afterwards.
struct Focus {
    HWND active = 0;
    HWND focus = 0;
    HWND capture = 0;
    bool applicationActive = false;
};

Focus& state() {
    static Focus f;
    return f;
}

// The flag changes before the messages go out, so a nested call with the same value returns at
// once. The loop runs over a copy of the child list, since a handler may create or destroy
// windows.
void tellApplication(bool active, HWND other) {
    if (state().applicationActive == active) return;
    state().applicationActive = active;
    for (HWND h : std::vector<HWND>(desktopRecord().children))
        if (findWindow(h)) callWindowProc(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, other);
}

} // namespace

void windowGoingAway(HWND hwnd) {
    Focus& f = state();
    if (f.capture == hwnd) {
        grabWidgetMouse(findWindow(hwnd), false);
        f.capture = 0;
    }
    if (f.focus == hwnd) f.focus = 0;
    if (f.active == hwnd) {
        // Cleared before the successor is activated, so SetActiveWindow finds no old window and
        // sends no deactivation messages to the one going away.
        f.active = 0;
        HWND next = nextWindowToActivate(hwnd);
        if (next)
            SetActiveWindow(next);
        else
            tellApplication(false, 0);
    }
}

void windowSystemActivated(HWND hwnd, bool active) {
    WindowRecord* w = topLevelOf(hwnd);
    if (!w) return;
    if (active) {
        // The comparison stops a repeated notice for the window that is already active from
        // starting a second round of messages.
        if (state().active != w->handle && !(w->style & WS_DISABLED)) SetActiveWindow(w->handle);
    } else if (state().active == w->handle && !QApplication::activeWindow()) {
        // Another program took the activation (not a box or menu of this one): the program as a
        // whole is no longer active.
        HWND old = state().active;
        callWindowProc(old, WM_NCACTIVATE, FALSE, 0);
        // The handler of the message before may have destroyed the window, hence the new lookup.
        if (findWindow(old)) callWindowProc(old, WM_ACTIVATE, WA_INACTIVE, 0);
        state().active = 0;
        tellApplication(false, 0);
    }
}

void resetActivation() {
    state() = Focus{};
}

} // namespace platform

using platform::findWindow;
using platform::state;
using platform::WindowRecord;

// A child handle stands for its top-level window, 0 leaves no window active, and an unknown handle
// changes nothing. The old window hears of the change first, then the application, then the new
// window. The result is the window that was active at entry.
HWND SetActiveWindow(HWND hwnd) {
    auto& f = state();
    HWND old = f.active;
    WindowRecord* target = hwnd ? platform::topLevelOf(hwnd) : nullptr;
    if (hwnd && !target) return old;
    HWND next = target ? target->handle : 0;
    if (next == old) return old;
    if (old && findWindow(old)) {
        platform::callWindowProc(old, WM_NCACTIVATE, FALSE, 0);
        if (findWindow(old))
            platform::callWindowProc(old, WM_ACTIVATE, WA_INACTIVE,
                                     MAKELPARAM(next, IsIconic(old) ? 1 : 0));
    }
    if (!next) {
        f.active = 0;
        platform::tellApplication(false, 0);
        return old;
    }
    if (!findWindow(next)) return old;
    platform::tellApplication(true, 0);
    // WM_ACTIVATEAPP handlers may have destroyed the window, which would leave the earlier pointer
    // dangling, so the record is fetched again.
    if (!(target = findWindow(next))) return old;
    // Set before the widget is activated, so a system notice that comes back for this window finds
    // it active already.
    f.active = next;
    platform::bringToTop(*target);
    platform::activateWidget(*target);
    platform::callWindowProc(next, WM_NCACTIVATE, TRUE, 0);
    // A handler may have activated another window in the meantime; WM_ACTIVATE would then be out
    // of date and is left out.
    if (findWindow(next) && f.active == next)
        platform::callWindowProc(next, WM_ACTIVATE, WA_ACTIVE,
                                 MAKELPARAM(old, IsIconic(next) ? 1 : 0));
    return old;
}

HWND GetActiveWindow() {
    return state().active;
}

// Moves the focus after making the window's top level active. Unknown handles and the desktop
// return 0 and change nothing; 0 takes the focus away from whichever window has it.
HWND SetFocus(HWND hwnd) {
    auto& f = state();
    HWND old = f.focus;
    if (hwnd == 0) {
        f.focus = 0;
        if (old && findWindow(old)) platform::callWindowProc(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    WindowRecord* w = findWindow(hwnd);
    if (!w || hwnd == platform::desktopHandle()) return 0;
    WindowRecord* top = platform::topLevelOf(hwnd);
    if (top && top->handle != f.active) {
        SetActiveWindow(top->handle);
        old = f.focus; // activation may have moved the focus already
        if (!findWindow(hwnd)) return old;
    }
    if (f.focus == hwnd) return old;
    HWND previous = f.focus;
    // During this message GetFocus still reports the losing window, unlike in the branch for 0,
    // which clears the field first.
    if (previous && findWindow(previous)) platform::callWindowProc(previous, WM_KILLFOCUS, hwnd, 0);
    if (!findWindow(hwnd)) return previous;
    // Stored before WM_SETFOCUS, so a handler that calls GetFocus sees its own window.
    f.focus = hwnd;
    platform::callWindowProc(hwnd, WM_SETFOCUS, previous, 0);
    return previous;
}

HWND GetFocus() {
    return state().focus;
}

HWND SetCapture(HWND hwnd) {
    auto& f = state();
    HWND old = f.capture;
    if (!findWindow(hwnd)) return old;
    if (old != hwnd) platform::grabWidgetMouse(findWindow(old), false);
    f.capture = hwnd;
    platform::grabWidgetMouse(findWindow(hwnd), true);
    return old;
}

void ReleaseCapture() {
    auto& f = state();
    platform::grabWidgetMouse(findWindow(f.capture), false);
    f.capture = 0;
}

HWND GetCapture() {
    return state().capture;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call succeeded: disabling an
// enabled window gives FALSE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        HWND focus = GetFocus();
        // A focused child loses the focus as well, as it lies inside the window being disabled.
        // The style bit is already set, so WM_KILLFOCUS handlers see the window as disabled.
        if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(0);
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    if (findWindow(hwnd)) platform::callWindowProc(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

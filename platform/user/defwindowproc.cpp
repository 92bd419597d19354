// The default handling of messages.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/user/cursors.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/paint_internal.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/vkeys.h"
#include "platform/user/window_record.h"
#include "platform/user/window_state.h"

using platform::findWindow;
using platform::WindowRecord;

namespace {

// A null text is stored as an empty title. The record's title is what WM_GETTEXT and
// WM_GETTEXTLENGTH read, so it changes first; the widget's title and the non-client area then
// follow it.
LRESULT setText(WindowRecord& w, const char* text) {
    w.title = text ? text : "";
    platform::syncWidgetTitle(w);
    platform::markNonClientDirty(w);
    return TRUE;
}

// The size counts the closing zero: a title of 10 characters read with size 5 copies 4, ends them
// with a zero and returns 4. Size 0 has to be turned away first, because size - 1 would wrap round
// to a huge count.
LRESULT getText(WindowRecord& w, WPARAM size, char* buffer) {
    if (!buffer || size == 0) return 0;
    std::size_t n = std::min<std::size_t>(w.title.size(), size - 1);
    std::memcpy(buffer, w.title.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// The answer says whether the background was painted: 0 when the class has no brush, 1 after the
// client area was filled.
LRESULT eraseBackground(HWND hwnd, WindowRecord& w, HDC hdc) {
    HBRUSH brush = w.cls ? w.cls->info.hbrBackground : 0;
    if (!brush) return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, brush);
    return 1;
}

LRESULT sysCommand(HWND hwnd, WindowRecord& w, WPARAM command, LPARAM) {
    // The low four bits are not part of the command. SC_SIZE + 3 still matches SC_SIZE here, and
    // the 3 goes on to startSystemResize.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // The window's own procedure gets WM_CLOSE first and can keep the window open. When this
        // returns the window may be gone, so w must not be used after it.
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_MOVE:
        platform::startSystemMove(w);
        break;
    case SC_SIZE:
        platform::startSystemResize(w, command & 0x000F);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT setCursor(HWND hwnd, WindowRecord& w, WPARAM wParam, LPARAM lParam) {
    // The parent is asked first, and a nonzero answer from it ends the matter.
    if (w.parent && SendMessage(w.parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
    // Hit codes can be negative, so the low word is widened with its sign; otherwise -2 would read
    // as 65534.
    int hit = static_cast<std::int16_t>(LOWORD(lParam));
    if (hit == HTCLIENT) {
        HCURSOR c = w.cls ? w.cls->info.hCursor : 0;
        // Without a class cursor the current shape is left alone.
        if (!c) return FALSE;
        SetCursor(c);
        return TRUE;
    }
    (void)hwnd;
    SetCursor(LoadCursor(0, IDC_ARROW));
    return FALSE;
}

// Closing and zooming are posted, so they run from the message loop after this handler has
// returned.
LRESULT nonClientButton(HWND hwnd, WindowRecord& w, UINT msg, WPARAM hit, LPARAM lParam) {
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (msg == WM_NCLBUTTONDOWN && hit == HTSYSMENU)
        platform::showSystemMenu(w, screen);
    else if (msg == WM_NCRBUTTONUP && (hit == HTCAPTION || hit == HTSYSMENU))
        platform::showSystemMenu(w, screen);
    else if (msg == WM_NCLBUTTONDOWN && hit == HTCAPTION && !w.screenBar)
        platform::startSystemMove(w);
    else if (msg == WM_NCLBUTTONDBLCLK && hit == HTSYSMENU && (w.style & WS_SYSMENU))
        PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
    else if (msg == WM_NCLBUTTONDBLCLK && hit == HTCAPTION && (w.style & WS_MAXIMIZEBOX))
        PostMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
    return 0;
}

} // namespace

LRESULT CALLBACK DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    // The point is not looked at; the default reports the client area everywhere.
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_NCPAINT:
        platform::drawDefaultNonClient(*w);
        return 0;
    case WM_NCACTIVATE:
        w->captionActive = wParam != 0;
        platform::markNonClientDirty(*w);
        return TRUE;
    // Nothing is drawn, but the BeginPaint and EndPaint pair validates the window; without it
    // WM_PAINT would keep coming.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return eraseBackground(hwnd, *w, static_cast<HDC>(wParam));
    case WM_SETTEXT:
        return setText(*w, reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT:
        return getText(*w, wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->title.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    // Zero counts as a refusal when the session manager asks, so falling through to the default
    // answer would cancel the end of the session.
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_SYSCOMMAND:
        return sysCommand(hwnd, *w, wParam, lParam);
    case WM_SETCURSOR:
        return setCursor(hwnd, *w, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // A child that does not scroll passes the wheel on, so it reaches the window that does.
        return w->parent && (w->style & WS_CHILD) ? SendMessage(w->parent, msg, wParam, lParam) : 0;
    case WM_MOUSEACTIVATE:
        if (w->parent) {
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(static_cast<LPARAM>(wParam)) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
            HWND focus = GetFocus();
            // A focus already in this window or one of its children stays where it is.
            if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held down.
        if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR: // Alt+letter opens the menu with that mnemonic
        if (lParam & (1 << 29)) platform::openMenuByMnemonic(hwnd, static_cast<char>(wParam));
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONUP:
        return nonClientButton(hwnd, *w, msg, wParam, lParam);
    default:
        return 0;
    }
}

/*
 * Finds a menu host, keeps its window and message number in the shell state, and sends it
 * requests. Discovery has to succeed first: the other two calls send nothing while either value is
 * zero.
 */
#include "shell/menu_host.h"

#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/shell_state.h"

bool DiscoverMenuHost() {
    ShellState& s = Shell();
    if (s.menuHostMessage == 0) s.menuHostMessage = RegisterWindowMessage("DCO");
    WORD host = 0;
    HWND target = s.menuHost && IsWindow(s.menuHost) ? s.menuHost : HWND_BROADCAST;
    SendMessage(target, s.menuHostMessage, dco::kDiscover, reinterpret_cast<LPARAM>(&host));
    // A known host that gives no valid window is dropped without a broadcast in this call; with
    // the handle cleared, the next call broadcasts.
    if (host == 0 || !IsWindow(host)) {
        s.menuHost = 0;
        s.menuHostMessage = 0;
        s.shellFlags &= static_cast<BYTE>(~shellflag::kMenuHost);
        return false;
    }
    s.menuHost = host;
    s.shellFlags |= shellflag::kMenuHost;
    return true;
}

bool MenuHostShowMenu(HWND window, HMENU menu) {
    const ShellState& s = Shell();
    if (!s.menuHost || !s.menuHostMessage) return false;
    LPARAM target = menu ? MAKELPARAM(window, menu) : 0;
    SendMessage(s.menuHost, s.menuHostMessage, dco::kShowMenu, target);
    return true;
}

void MenuHostRefresh() {
    const ShellState& s = Shell();
    if (s.menuHost && s.menuHostMessage)
        SendMessage(s.menuHost, s.menuHostMessage, dco::kRefresh, 0);
}

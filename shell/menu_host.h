// The "DCO" menu-host protocol: an outside program that shows the menus of other programs.
// Every exchange is a SendMessage with the number RegisterWindowMessage("DCO") gives.
#pragma once

#include "platform/kernel/wintypes.h"

namespace dco {
constexpr WPARAM kShowMenu = 1; // lParam: window (low word), menu (high word); 0 removes it
constexpr WPARAM kDiscover = 4; // lParam: address of a 16-bit word the host fills in
constexpr WPARAM kRefresh = 7;
} // namespace dco

// Asks for a host (to the known host, else to every top-level window) and sets or clears shell
// flag 0x20. Without an answer the message number is forgotten. Returns true when a host answered.
bool DiscoverMenuHost();
// Lets the host show `menu` for `window` (menu 0 removes it). False without a host.
bool MenuHostShowMenu(HWND window, HMENU menu);
// Tells the host to refresh.
void MenuHostRefresh();

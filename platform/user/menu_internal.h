// The menu model as the views read it (inside the layer only).
#pragma once

#include <string>
#include <vector>

#include "platform/user/menu.h"

namespace platform {

struct MenuItem {
    UINT flags = 0;     // MF_ state and kind bits, without the position/command selectors
    UINT id = 0;        // the command; 0 for separators and popups
    HMENU popup = 0;    // with MF_POPUP
    std::string text;   // ANSI; empty for bitmap and owner-drawn items
    HBITMAP bitmap = 0; // with MF_BITMAP
    DWORD data = 0;     // with MF_OWNERDRAW
};

struct MenuRecord {
    bool bar = false; // made by CreateMenu or loaded as a whole resource
    std::vector<MenuItem> items;
    unsigned revision = 0; // counts changes, so that views know when to rebuild
};

MenuRecord* findMenu(HMENU menu);
// Puts the menu on the window's record; the client area follows (WM_SIZE when it changed).
struct WindowRecord;
void changeWindowMenu(WindowRecord& w, HMENU menu);
// Tells the views that windows showing `menu` (or a menu holding it) must rebuild their bar.
void menuChanged(HMENU menu);
// The views' side: a window's bar follows its menu; forgetting a window or a menu.
void refreshMenuBar(HWND hwnd);
void forgetMenuViews(HMENU menu);
// Runs the Qt popup for TrackPopupMenu; returns the chosen command or 0.
UINT runPopupView(HMENU menu, HWND owner, int x, int y, UINT flags);

} // namespace platform

// Menus: a menu is a model of items (command ids, texts with a "\t" shortcut column and "&"
// mnemonics, separators, popups, check marks, grays, bitmap and owner-drawn items, column
// breaks, the help flag) named by a 16-bit handle. Windows only show a menu: one menu can be
// the menu bar of several windows in turn, and every change shows wherever it is shown.
//
// Qt's menu bar and popups are views of the model, rebuilt from it each time a popup opens:
// WM_INITMENU (the bar's menu) and WM_INITMENUPOPUP (the popup, its position) are sent to the
// window showing the menu just before, so the program sets checks and grays there. Choosing an
// item posts WM_COMMAND with its id; moving over items sends WM_MENUSELECT. Owner-drawn items
// are measured with WM_MEASUREITEM and drawn with WM_DRAWITEM into a memory bitmap through the
// layer's GDI. Qt's own shortcuts for the mnemonics stay off: Alt+letter reaches the program as
// keys, and the default handling of WM_SYSCHAR opens the popup with that mnemonic.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"
#include "platform/user/resources.h"

// ---- Item flags ------------------------------------------------------------------------------
constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;

// What GetMenuState, CheckMenuItem and EnableMenuItem answer for an item that is not there.
constexpr UINT kNoMenuItem = 0xFFFFFFFFu;

// ---- Track flags -----------------------------------------------------------------------------
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;

// ---- Owner-drawn items -----------------------------------------------------------------------
constexpr UINT ODT_MENU = 1;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;

// lParam of WM_MEASUREITEM; the owner fills in the size.
struct MEASUREITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    DWORD itemData = 0;
};
// lParam of WM_DRAWITEM; for menus hwndItem is the menu handle and hDC draws into the item's
// picture, whose rectangle is rcItem.
struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_MENU;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HANDLE16 hwndItem = 0;
    HDC hDC = 0;
    RECT rcItem{};
    DWORD itemData = 0;
};

// The last argument of AppendMenu, InsertMenu and ModifyMenu carries a text, or with MF_BITMAP
// the bitmap handle, or with MF_OWNERDRAW the item's data, as on Windows; these make that value.
inline const char* MenuItemData(DWORD data) {
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(data));
}
inline const char* MenuBitmap(HBITMAP bitmap) {
    return MenuItemData(bitmap);
}

// ---- Menus -----------------------------------------------------------------------------------
HMENU CreateMenu();      // a menu bar
HMENU CreatePopupMenu(); // a popup
// Destroys the menu and its popups (the windows showing it lose it). FALSE for stale handles.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A menu from a MENU resource, with all its popups. 0 when there is none or it is damaged.
HMENU LoadMenu(HINSTANCE module, ResName name);
// The same from the bytes of a compiled template.
HMENU LoadMenuIndirect(const void* data, DWORD size);

// For MF_POPUP, `id` is the popup's handle; the popup then belongs to this menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char* item);
// Inserts before `position` (a position with MF_BYPOSITION, else the item with that command);
// position -1 (or one past the end) with MF_BYPOSITION appends.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const char* item);
// Replaces the item; a popup put in place of a plain item keeps the text given.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, const char* item);
// DeleteMenu destroys a popup it takes away; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// By command, the items of popups are found as well. The answers are the previous state
// (MF_CHECKED / MF_UNCHECKED, MF_ENABLED / MF_GRAYED / MF_DISABLED) or kNoMenuItem.
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags (a popup also has its item count in the high byte), or kNoMenuItem.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies at most size - 1 characters of the text and a zero; returns the number copied.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// The command at a position: 0 for a separator, 0xFFFFFFFF for a popup or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu); // -1 for a handle that is no menu

// The menu bar of a top-level window (0 removes it). The client area gives up the bar's height
// below the caption; WM_SIZE follows. Several windows may show the same menu.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Shows the changes of the model in every bar that shows this window's menu.
void DrawMenuBar(HWND hwnd);

// A popup at a screen position; runs until an item is chosen or the popup is closed. The
// chosen command reaches `owner` as a posted WM_COMMAND. Returns TRUE when the popup was shown.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* keepOut);

// The window's system menu as a menu the program may change (items appended here are shown in
// the caption strip's context menu and post WM_SYSCOMMAND). `revert` puts the standard items
// back and returns 0.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

namespace platform {

// The height of a menu bar below the caption.
constexpr int kMenuBarHeight = 22;
// The height the menu bar takes from a top-level window (0 without a menu).
int menuBarHeight(HWND hwnd);
// Opens the popup of the window's menu bar whose mnemonic is `letter` (ANSI, any case), as the
// keyboard does on Windows. False when the window shows no menu or no title has that mnemonic.
bool openMenuByMnemonic(HWND hwnd, char letter);
// The popup of the bar that is open at the moment (tests, screenshots), or 0.
HMENU openMenuBarPopup(HWND hwnd);

// Answers for TrackPopupMenu in tests: while set, no popup is shown and the function chooses
// the given command (0: the popup is closed without a choice). Cleared by setting nullptr.
using PopupChooser = UINT (*)(HMENU menu, HWND owner);
void setPopupChooser(PopupChooser chooser);

// Live menus, for leak checks in tests.
int liveMenuCount();

} // namespace platform

// The menu model: the handle table of menus, their items and the calls that change them.
#include <algorithm>
#include <cstring>

#include "platform/kernel/handle_table.h"
#include "platform/user/menu_internal.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "platform/user/window_record.h"
#include "platform/user/window_state.h"

namespace platform {
namespace {

// Holds every menu in one handle table and carries out the calls that build, query, change and
// destroy them. Items name their popups by handle, so a menu is a tree that is looked up again
// through findMenu at each step. A changing call finds the menu that really holds the item, edits
// its vector and then calls changed, which raises the revision and lets the views read the
// finished model. Loading a resource goes through the same AppendMenu as the program's own calls.
HandleTable<MenuRecord>& menus() {
    static HandleTable<MenuRecord> table;
    return table;
}

// Flags that describe the item itself, as kept in the model.
constexpr UINT kItemBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_OWNERDRAW |
                           MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR | MF_HELP |
                           MF_HILITE;

// Result of a lookup: a null `menu` means not found. `handle` names the menu that directly holds
// the item, which may be a popup far below the one asked for. Use it before the next change, since
// `index` goes stale with any insertion or removal.
struct Found {
    MenuRecord* menu = nullptr;
    HMENU handle = 0;
    std::size_t index = 0;
};

// Searches depth first in item order, so the first item with the id wins. Popup items are entered
// but never returned themselves. The depth limit ends the recursion when a menu has been put
// inside itself.
Found findByCommand(HMENU handle, UINT id, int depth = 0) {
    MenuRecord* m = findMenu(handle);
    if (!m || depth > 16) return {};
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (item.flags & MF_POPUP) {
            Found inner = findByCommand(item.popup, id, depth + 1);
            if (inner.menu) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return Found{m, handle, i};
        }
    }
    return {};
}

// By position only the given menu counts; by command its popups are searched too. A position of -1
// arrives as 0xFFFFFFFF and fails the range check.
Found locate(HMENU handle, UINT position, UINT flags) {
    if (flags & MF_BYPOSITION) {
        MenuRecord* m = findMenu(handle);
        if (!m || position >= m->items.size()) return {};
        return Found{m, handle, position};
    }
    return findByCommand(handle, position);
}

// The item the arguments of AppendMenu / InsertMenu / ModifyMenu describe; false when they do
// not make one (a popup handle that is no menu).
bool makeItem(UINT flags, UINT id, const char* data, MenuItem& out) {
    MenuItem item;
    item.flags = flags & kItemBits;
    // Only the bitmap and owner-draw branches use this number; for a text the argument stays a
    // real pointer.
    auto value = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(data));
    // A separator keeps nothing but its column break, so it never carries a check, a gray, an id
    // or a text, and it wins over MF_POPUP.
    if (flags & MF_SEPARATOR) {
        item.flags = MF_SEPARATOR | (flags & (MF_MENUBARBREAK | MF_MENUBREAK));
    } else if (flags & MF_POPUP) {
        item.popup = static_cast<HMENU>(id);
        // Refused before `out` is written, so a failed call leaves the caller's item alone.
        if (!findMenu(item.popup)) return false;
    } else {
        item.id = id;
    }
    // Popups pass through here as well, because their title comes in the same argument as a plain
    // item's text.
    if (item.flags & MF_SEPARATOR) {
        // nothing more to keep
    } else if (flags & MF_BITMAP) {
        item.bitmap = static_cast<HBITMAP>(value);
    } else if (flags & MF_OWNERDRAW) {
        item.data = value;
    } else if (data) {
        item.text = data;
    }
    out = std::move(item);
    return true;
}

// Call this only after the edit is complete: the views may read the items before it returns.
void changed(HMENU handle, MenuRecord& m) {
    ++m.revision;
    menuChanged(handle);
}

void destroyTree(HMENU handle, int depth) {
    // The record leaves the table first, so the views already find the handle dead, and a popup
    // that leads back here ends at the null test. The local pointer keeps the items alive for the
    // loop below.
    std::unique_ptr<MenuRecord> m = menus().remove(handle);
    if (!m) return;
    forgetMenuViews(handle);
    if (depth > 16) return;
    for (const MenuItem& item : m->items)
        if (item.flags & MF_POPUP) destroyTree(item.popup, depth + 1);
}

HMENU newMenu(bool bar) {
    auto m = std::make_unique<MenuRecord>();
    m->bar = bar;
    return menus().add(std::move(m));
}

} // namespace

// `menu` must be set before the frame is worked out again. Going from no menu to one raises
// menuBarHeight from 0 to 22, while swapping two live menus leaves it at 22; the window is
// repainted and told only when the client area's top or bottom moved.
void changeWindowMenu(WindowRecord& w, HMENU menu) {
    RECT before = clientRectInWindow(w);
    w.menu = menu;
    // The bar takes its height from the client area.
    changeStyle(w, w.style, w.exStyle);
    RECT after = clientRectInWindow(w);
    if (before.top != after.top || before.bottom != after.bottom) {
        InvalidateRect(w.handle, nullptr, TRUE);
        sendSizeAndMove(w);
    }
}

// The table keeps ownership, so do not hold the pointer across a call that may destroy the menu.
MenuRecord* findMenu(HMENU menu) {
    return menu ? menus().find(menu) : nullptr;
}

int liveMenuCount() {
    return menus().live();
}

} // namespace platform

using platform::Found;
using platform::MenuItem;
using platform::MenuRecord;

HMENU CreateMenu() {
    return platform::newMenu(true);
}

HMENU CreatePopupMenu() {
    return platform::newMenu(false);
}

// An item in a parent menu that names this popup is not taken out; DeleteMenu does both.
BOOL DestroyMenu(HMENU menu) {
    if (!platform::findMenu(menu)) return FALSE;
    platform::destroyTree(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return platform::findMenu(menu) != nullptr;
}

// `levels[d]` is the menu that receives items of depth d. For File (popup, 0), Open (1), Help (0)
// the list grows to root and File, Open goes into File, and Help cuts it back to the root.
HMENU LoadMenuIndirect(const void* data, DWORD size) {
    std::vector<MenuTemplateItem> items;
    if (!data || !DecodeMenuTemplate(data, size, items)) return 0;
    HMENU root = CreateMenu();
    std::vector<HMENU> levels{root};
    for (const MenuTemplateItem& t : items) {
        // An item may lie at most one level below the last popup. Everything built so far hangs
        // from the root, so destroying that frees it all.
        if (t.depth < 0 || static_cast<std::size_t>(t.depth) >= levels.size()) {
            DestroyMenu(root);
            return 0;
        }
        levels.resize(static_cast<std::size_t>(t.depth) + 1);
        HMENU parent = levels.back();
        UINT flags = t.flags & ~static_cast<UINT>(menu_template::kEnd);
        if (flags & MF_POPUP) {
            HMENU popup = CreatePopupMenu();
            // Attached while still empty; the parent holds only the handle, so items added later
            // appear in it.
            AppendMenu(parent, flags, popup, t.text.c_str());
            levels.push_back(popup);
        } else if (flags & MF_SEPARATOR) {
            AppendMenu(parent, flags, 0, nullptr);
        } else {
            AppendMenu(parent, flags, t.id, t.text.c_str());
        }
    }
    return root;
}

HMENU LoadMenu(HINSTANCE module, ResName name) {
    HRSRC found = FindResource(module, name, MAKEINTRESOURCE(RT_MENU));
    if (!found) return 0;
    HGLOBAL block = LoadResource(module, found);
    // The items copy their texts, so the block can be given back once decoding is done.
    HMENU menu = LoadMenuIndirect(LockResource(block), SizeofResource(module, found));
    UnlockResource(block);
    FreeResource(block);
    return menu;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, const char* data) {
    MenuRecord* m = platform::findMenu(menu);
    MenuItem item;
    if (!m || !platform::makeItem(flags, id, data, item)) return FALSE;
    MenuRecord* into = m;
    HMENU intoHandle = menu;
    // The end is the default, so any position past the last item appends.
    std::size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < m->items.size()) at = position;
    } else {
        // The new item goes into the popup that holds the command, and an unknown command fails
        // instead of appending.
        Found f = platform::findByCommand(menu, position);
        if (!f.menu) return FALSE;
        into = f.menu;
        intoHandle = f.handle;
        at = f.index;
    }
    into->items.insert(into->items.begin() + static_cast<long>(at), std::move(item));
    platform::changed(intoHandle, *into);
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char* data) {
    return InsertMenu(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, id, data);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, const char* data) {
    Found f = platform::locate(menu, position, flags);
    MenuItem item;
    if (!f.menu || !platform::makeItem(flags, id, data, item)) return FALSE;
    MenuItem& old = f.menu->items[f.index];
    // Passing the same popup handle again keeps the popup alive, which is how a title is changed.
    // The handle has to be read before the item is overwritten.
    if ((old.flags & MF_POPUP) && old.popup != item.popup) DestroyMenu(old.popup);
    old = std::move(item);
    platform::changed(f.handle, *f.menu);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Found f = platform::locate(menu, position, flags);
    if (!f.menu) return FALSE;
    f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.index));
    platform::changed(f.handle, *f.menu);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Found f = platform::locate(menu, position, flags);
    if (!f.menu) return FALSE;
    // Copied because RemoveMenu erases the item; the popup is destroyed only once nothing in this
    // menu refers to it.
    MenuItem item = f.menu->items[f.index];
    RemoveMenu(menu, position, flags);
    if (item.flags & MF_POPUP) DestroyMenu(item.popup);
    return TRUE;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Found f = platform::locate(menu, item, flags);
    if (!f.menu) return kNoMenuItem;
    MenuItem& it = f.menu->items[f.index];
    UINT before = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    // Setting the state an item already has is not reported, so a program can set its checks at
    // each opening without stirring the views.
    if (before != (it.flags & MF_CHECKED)) platform::changed(f.handle, *f.menu);
    return before;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Found f = platform::locate(menu, item, flags);
    if (!f.menu) return kNoMenuItem;
    MenuItem& it = f.menu->items[f.index];
    constexpr UINT kState = MF_GRAYED | MF_DISABLED;
    UINT before = it.flags & kState;
    it.flags = (it.flags & ~kState) | (flags & kState);
    if (before != (it.flags & kState)) platform::changed(f.handle, *f.menu);
    return before;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Found f = platform::locate(menu, item, flags);
    if (!f.menu) return kNoMenuItem;
    const MenuItem& it = f.menu->items[f.index];
    if (it.flags & MF_POPUP) {
        // A grayed popup with 3 items gives 0x0311. The count stops at 255 to fit its byte, and a
        // popup that no longer exists counts as 0.
        UINT count = static_cast<UINT>(std::max(0, GetMenuItemCount(it.popup)));
        return (std::min<UINT>(count, 0xFF) << 8) | (it.flags & 0xFF);
    }
    return it.flags;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    Found f = platform::locate(menu, item, flags);
    // The buffer is ended even when the item is missing. With size 3, "Open" gives "Op" and the
    // answer 2.
    if (buffer && size > 0) buffer[0] = '\0';
    if (!f.menu || !buffer || size <= 0) return 0;
    const std::string& text = f.menu->items[f.index].text;
    int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuRecord* m = platform::findMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return 0xFFFFFFFFu;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    if (it.flags & MF_POPUP) return 0xFFFFFFFFu;
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuRecord* m = platform::findMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return 0;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

int GetMenuItemCount(HMENU menu) {
    MenuRecord* m = platform::findMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w || !platform::isTopLevel(*w) || (menu && !platform::findMenu(menu))) return FALSE;
    // The height cannot change here, so the bar is only brought up to date, without WM_SIZE.
    if (w->menu == menu) {
        platform::refreshMenuBar(hwnd);
        return TRUE;
    }
    platform::changeWindowMenu(*w, menu);
    platform::refreshMenuBar(hwnd);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w || !platform::isTopLevel(*w) || !platform::findMenu(w->menu)) return 0;
    return w->menu;
}

void DrawMenuBar(HWND hwnd) {
    platform::refreshMenuBar(hwnd);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!platform::findMenu(menu) || !IsWindow(owner)) return FALSE;
    UINT chosen = platform::runPopupView(menu, owner, x, y, flags);
    // Only a chooser set by tests gives a command here; the items of a real popup post their own,
    // so nothing is posted twice.
    if (chosen) PostMessage(owner, WM_COMMAND, chosen, 0);
    return TRUE;
}

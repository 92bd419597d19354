// The window table, creation and destruction, the tree, window words, properties and texts.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dc_record.h"
#include "platform/kernel/bytes.h"
#include "platform/user/caret_internal.h"
#include "platform/kernel/handle_table.h"
#include "platform/user/messages.h"
#include "platform/user/paint_internal.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_classes.h"
#include "platform/user/window_record.h"
#include "platform/user/window_state.h"

namespace platform {
namespace {

// Owns each window record, the desktop's included, and hands out the 16-bit handle that names it.
// A raw WindowRecord pointer stays good only until the handle is removed, and a window procedure
// can destroy windows, so code here keeps the handle and calls findWindow again after sending a
// message.
HandleTable<WindowRecord>& table() {
    // Reserved: HWND_BOTTOM and HWND_NOTOPMOST. The table outlives every static destructor.
    static auto* t = new HandleTable<WindowRecord>({1, 0xFFFE});
    return *t;
}

// Holds 0 until the desktop is first needed. Code that must tell the desktop apart without
// creating it reads this slot instead of calling desktopHandle.
HWND& desktopSlot() {
    static HWND h = 0;
    return h;
}

LRESULT CALLBACK desktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void makeDesktop() {
    auto cls = std::make_shared<ClassRecord>();
    cls->name = "#32769";
    cls->info.lpfnWndProc = desktopProc;
    cls->info.hbrBackground = static_cast<HBRUSH>(COLOR_BACKGROUND + 1);
    cls->info.lpszClassName = cls->name.c_str();
    auto rec = std::make_unique<WindowRecord>();
    rec->cls = cls;
    rec->proc = desktopProc;
    rec->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    QSize s = screenSize();
    rec->rect = RECT{0, 0, s.width(), s.height()};
    rec->messageOnly = true; // the real desktop shows through; the record only anchors the tree
    rec->created = true;
    WindowRecord* raw = rec.get();
    HWND h = table().add(std::move(rec));
    // findWindow compares this field with the handle asked for, so the record cannot be found
    // through it until the handle is stored.
    raw->handle = h;
    desktopSlot() = h;
}

// Tells whether a coordinate asks for the default; the value itself is not changed. Both spellings
// of the default count.
int clampedDefault(int v) {
    return v == CW_USEDEFAULT || v == 0x8000;
}

// Windows without a given place cascade from the top-left corner, so that each new one shows.
RECT defaultTopLevelRect(int x, int y, int width, int height) {
    QSize s = screenSize();
    static int cascade = 0;
    // A default x replaces y as well, whatever y was. The steps run 0, 24, 48 up to 168, then the
    // ninth such window starts at 0 again.
    if (clampedDefault(x)) {
        int step = 24 * (cascade++ % 8);
        x = step;
        y = step;
    }
    // A default width replaces the height too: a 1024 x 768 screen gives 768 x 576.
    if (clampedDefault(width)) {
        width = s.width() * 3 / 4;
        height = s.height() * 3 / 4;
    }
    return RECT{x, y, x + width, y + height};
}

void destroyTree(WindowRecord& w);

// Second pass of destruction, children before their parent: sends WM_NCDESTROY, then detaches the
// window from messages, caret, activation, device contexts, siblings and widget. The child list is
// copied because each call erases its window from the original.
void finalise(HWND h) {
    WindowRecord* w = findWindow(h);
    if (!w) return;
    for (HWND c : std::vector<HWND>(w->children))
        finalise(c);
    callWindowProc(h, WM_NCDESTROY, 0, 0);
    w = findWindow(h);
    if (!w) return;
    forgetWindowMessages(h);
    caretWindowDestroyed(h);
    windowGoingAway(h);
    gdi::releaseWindowDcs(h);
    // The sibling list is found through the record and its parent, so this must come before the
    // removal. The parent is still in the table because it is finalised after its children.
    auto& siblings = siblingList(*w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
    destroyWidget(*w);
    // Frees the record, so it has to stay the last step; w dangles from here on.
    table().remove(h);
}

// First pass of destruction, parent before children: marks each window and sends WM_DESTROY while
// the records are still in the table. The mark makes a nested DestroyWindow on the same window
// return at once, and keeps a child already being destroyed from getting WM_DESTROY twice.
void destroyTree(WindowRecord& w) {
    HWND h = w.handle;
    w.destroying = true;
    callWindowProc(h, WM_DESTROY, 0, 0);
    WindowRecord* again = findWindow(h);
    if (!again) return;
    for (HWND c : std::vector<HWND>(again->children)) {
        WindowRecord* child = findWindow(c);
        if (child && !child->destroying) destroyTree(*child);
    }
}

// Checks that size bytes starting at index lie inside the window's extra bytes, and returns the
// whole vector, so callers add index themselves. With 4 extra bytes and size 2, index 2 passes (2
// + 2 = 4) and index 3 gives null.
std::vector<BYTE>* extraBytes(HWND hwnd, int index, int size) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || index < 0 || static_cast<std::size_t>(index) + size > w->extra.size()) return nullptr;
    return &w->extra;
}

} // namespace

WindowRecord* findWindow(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    WindowRecord* w = table().find(hwnd);
    return w && w->handle == hwnd ? w : nullptr;
}

// Makes the desktop on first use, or again if its record has left the table, so callers always get
// a handle whose record can be looked up.
HWND desktopHandle() {
    if (!desktopSlot() || !table().find(desktopSlot())) makeDesktop();
    return desktopSlot();
}

WindowRecord& desktopRecord() {
    return *table().find(desktopHandle());
}

// Returns a reference into the parent's record, so it must not be kept once that parent may be
// destroyed. The choice follows w.parent: change that field only after taking the window out of
// its old list.
std::vector<HWND>& siblingList(WindowRecord& w) {
    if (w.parent) {
        WindowRecord* p = findWindow(w.parent);
        if (p) return p->children;
    }
    return desktopRecord().children;
}

bool isTopLevel(const WindowRecord& w) {
    return w.parent == 0 && w.handle != desktopSlot();
}

// Climbs the parent links, never the owner links. The result is null for an unknown handle and for
// the desktop itself.
WindowRecord* topLevelOf(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    while (w && w->parent)
        w = findWindow(w->parent);
    return w && w->handle != desktopSlot() ? w : nullptr;
}

// The desktop's record sits in the same table but is not counted as a window.
int liveWindowCountInternal() {
    return table().live() - (desktopSlot() ? 1 : 0);
}

void destroyAllWindows() {
    // CreateWindowEx makes the desktop before it adds a window, so an empty slot means there is
    // nothing to destroy.
    if (!desktopSlot()) return;
    for (HWND h : std::vector<HWND>(desktopRecord().children))
        DestroyWindow(h);
    // Whatever survived (a procedure that refused to go) is dropped without messages.
    std::vector<HWND> rest;
    // Handles are gathered first and removed afterwards, so that the table does not change while
    // it is being walked.
    table().forEach([&](std::uint16_t h, WindowRecord&) {
        if (h != desktopSlot()) rest.push_back(h);
    });
    for (HWND h : rest) {
        if (WindowRecord* w = findWindow(h)) {
            destroyWidget(*w);
            table().remove(h);
        }
    }
    // Records dropped above were not taken out of their sibling lists, so the desktop could still
    // list handles that no longer exist.
    desktopRecord().children.clear();
}

int liveWindowCount() {
    return liveWindowCountInternal();
}

HINSTANCE programInstance() {
    return 1;
}

} // namespace platform

using platform::findWindow;
using platform::WindowRecord;

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
    // Creation puts the record into the table and the tree first, then sends WM_GETMINMAXINFO (not
    // for children), WM_NCCREATE and WM_CREATE, reports size and position, notifies the parent and
    // shows the window last. Any of these messages may destroy the window, hence the repeated
    // findWindow checks; the result is then 0.
    if (!className) return 0;
    auto cls = platform::findClass(className);
    if (!cls) return 0;
    // The desktop must exist before the new record is added: its child list receives top-level
    // windows, and destroyAllWindows takes a missing desktop to mean no windows.
    platform::desktopHandle();
    bool child = (style & WS_CHILD) != 0;
    WindowRecord* parentRecord = findWindow(parent);
    if (child && !parentRecord) return 0;

    auto rec = std::make_unique<WindowRecord>();
    rec->cls = cls;
    rec->proc = cls->info.lpfnWndProc;
    rec->instance = instance;
    // The window starts hidden whatever the caller asked for. ShowWindow at the end makes it
    // visible, once WM_CREATE has been answered.
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    rec->title = windowName ? windowName : "";
    rec->menu = menu;
    // For a child the parent argument becomes the tree parent; for other windows it only yields an
    // owner, and parent stays 0. A dialog's button given as parent of a popup makes the dialog the
    // owner.
    if (child) {
        rec->parent = parent;
        if (platform::clampedDefault(x)) x = y = 0;
        if (platform::clampedDefault(width)) width = height = 0;
        rec->rect = RECT{x, y, x + width, y + height};
    } else {
        // Owned by the top-level window of whatever was given as parent.
        if (WindowRecord* top = parentRecord ? platform::topLevelOf(parent) : nullptr)
            rec->owner = top->handle;
        rec->rect = platform::defaultTopLevelRect(x, y, width, height);
    }
    // A negative count in the class is taken as none. The bytes start at zero, so a window word
    // reads 0 until it is set.
    rec->extra.assign(static_cast<std::size_t>(std::max(0, cls->info.cbWndExtra)), 0);
    // Taken before the move, which leaves rec empty; the record itself stays at the same address
    // inside the table.
    WindowRecord* w = rec.get();
    HWND h = platform::table().add(std::move(rec));
    if (!h) return 0;
    w->handle = h;
    platform::enforceMinimumRect(*w);
    auto& siblings = platform::siblingList(*w);
    platform::insertInZOrder(siblings, h);
    platform::resizeBuffer(*w);
    platform::createWidget(*w);
    platform::invalidateWhole(*w, true);

    // Position and size come from the record, with defaults resolved and the minimum enforced,
    // while style is the caller's own, WS_VISIBLE included. The structure lives on this stack
    // frame, so a procedure may use the pointer only while it handles the message.
    CREATESTRUCT cs{param,
                    instance,
                    menu,
                    parent,
                    w->rect.bottom - w->rect.top,
                    w->rect.right - w->rect.left,
                    w->rect.top,
                    w->rect.left,
                    static_cast<LONG>(style),
                    windowName,
                    className,
                    exStyle};
    if (!child) {
        MINMAXINFO mmi = platform::defaultMinMaxInfo(*w);
        platform::callWindowProc(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (findWindow(h)) platform::applyMinMaxInfo(*findWindow(h), mmi);
    }
    if (!findWindow(h)) return 0;
    LRESULT ok = platform::callWindowProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (!findWindow(h)) return 0;
    // A zero answer to WM_NCCREATE refuses the window. It is already in the table and the tree, so
    // it has to go through the full destruction.
    if (!ok) {
        DestroyWindow(h);
        return 0;
    }
    LRESULT created = platform::callWindowProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    if (!findWindow(h)) return 0;
    // WM_CREATE refuses with -1, unlike WM_NCCREATE; 0 here means go on.
    if (created == -1) {
        DestroyWindow(h);
        return 0;
    }
    w = findWindow(h);
    w->created = true;
    platform::sendSizeAndMove(*w);
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY) && findWindow(parent))
        SendMessage(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, static_cast<WORD>(menu)));
    if (!findWindow(h)) return 0;
    // The state bit is cleared first so that ShowWindow meets a window in its normal state and
    // carries out the change itself. If both bits are given, WS_MAXIMIZE wins.
    if (style & WS_MAXIMIZE) {
        findWindow(h)->style &= ~WS_MAXIMIZE;
        if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWMAXIMIZED);
    } else if (style & WS_MINIMIZE) {
        findWindow(h)->style &= ~WS_MINIMIZE;
        if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWMINNOACTIVE);
    } else if (style & WS_VISIBLE) {
        ShowWindow(h, SW_SHOW);
    }
    return findWindow(h) ? h : 0;
}

HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                          instance, param);
}

// Destroys owned windows, hides the window, notifies the parent, then runs destroyTree and
// finalise. Each earlier step can run window procedures that destroy this same window, so the
// record is looked up again every time, and finding it gone counts as success. The desktop cannot
// be destroyed.
BOOL DestroyWindow(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || hwnd == platform::desktopHandle()) return FALSE;
    if (w->destroying) return TRUE;
    // Owned windows go first, as the classic system does.
    std::vector<HWND> owned;
    for (HWND t : platform::desktopRecord().children)
        if (WindowRecord* o = findWindow(t); o && o->owner == hwnd) owned.push_back(t);
    // Handles were collected beforehand because each destruction erases an entry from the
    // desktop's child list. Windows owned by an owned window go the same way, through the
    // recursion.
    for (HWND o : owned)
        DestroyWindow(o);
    w = findWindow(hwnd);
    if (!w) return TRUE;
    // Hides without moving, sizing or restacking. Activation is left alone unless this is the
    // active window.
    if (w->style & WS_VISIBLE)
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                         (GetActiveWindow() == hwnd ? 0 : SWP_NOACTIVATE));
    w = findWindow(hwnd);
    if (!w) return TRUE;
    if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && findWindow(w->parent))
        SendMessage(w->parent, WM_PARENTNOTIFY, WM_DESTROY,
                    MAKELPARAM(hwnd, static_cast<WORD>(w->menu)));
    w = findWindow(hwnd);
    if (!w) return TRUE;
    // Two passes, so that every window in the tree gets WM_DESTROY before any record is freed: a
    // parent's handler can still reach its children.
    platform::destroyTree(*w);
    platform::finalise(hwnd);
    return TRUE;
}

// The desktop is reported as no window, so the text functions below, which start with this test,
// refuse it as well.
BOOL IsWindow(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w && hwnd != platform::desktopHandle() ? TRUE : FALSE;
}

// True at any depth below parent, but not for the window itself. Ownership does not count.
BOOL IsChild(HWND parent, HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    while (w && w->parent) {
        if (w->parent == parent) return TRUE;
        w = findWindow(w->parent);
    }
    return FALSE;
}

// ---- Window words ---------------------------------------------------------------------------

WORD GetWindowWord(HWND hwnd, int index) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    // An index from 0 up is a byte offset into the extra bytes; negative ones name fields of the
    // record. An offset that does not fit reads as 0.
    if (index >= 0) {
        auto* extra = platform::extraBytes(hwnd, index, 2);
        return extra ? bytes::getU16(extra->data() + index) : 0;
    }
    switch (index) {
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        return w->parent ? w->parent : w->owner;
    case GWW_ID:
        // The menu field holds an id only for children; for a top-level window it is a menu
        // handle, so 0 is returned.
        return w->parent ? static_cast<WORD>(w->menu) : 0;
    default:
        return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    // The old value is read first because it is the result. A return of 0 can therefore mean
    // either failure or a previous value of 0.
    WORD old = GetWindowWord(hwnd, index);
    if (index >= 0) {
        if (auto* extra = platform::extraBytes(hwnd, index, 2))
            bytes::putU16(extra->data() + index, value);
        return old;
    }
    switch (index) {
    case GWW_HINSTANCE:
        w->instance = value;
        break;
    case GWW_HWNDPARENT:
        if (w->parent) return 0; // children change parents with SetParent
        // The new owner may be any window, but its top-level window is what gets stored; 0 removes
        // the owner.
        if (value != 0 && !platform::topLevelOf(value)) return 0;
        platform::changeOwner(*w, value ? platform::topLevelOf(value)->handle : 0);
        break;
    case GWW_ID:
        if (w->parent) w->menu = value;
        break;
    default:
        return 0;
    }
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        auto* extra = platform::extraBytes(hwnd, index, 4);
        return extra ? static_cast<LONG>(bytes::getU32(extra->data() + index)) : 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    default:
        // The remaining negative indexes share the word-sized fields; one that GetWindowWord does
        // not know gives 0.
        return GetWindowWord(hwnd, index);
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    LONG old = GetWindowLong(hwnd, index);
    if (index >= 0) {
        if (auto* extra = platform::extraBytes(hwnd, index, 4))
            bytes::putU32(extra->data() + index, static_cast<DWORD>(value));
        return old;
    }
    switch (index) {
    case GWL_STYLE:
        // changeStyle takes both style words, so the one not being set is passed back unchanged.
        platform::changeStyle(*w, static_cast<DWORD>(value), w->exStyle);
        break;
    case GWL_EXSTYLE:
        platform::changeStyle(*w, w->style, static_cast<DWORD>(value));
        break;
    case GWL_WNDPROC:
        return 0; // a pointer: SetWindowLongPtr
    default:
        // Only the low 16 bits of the value survive here: 0x12345 is stored as 0x2345.
        SetWindowWord(hwnd, index, static_cast<WORD>(value));
        break;
    }
    return old;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    if (index == GWL_WNDPROC) return reinterpret_cast<LONG_PTR>(w->proc);
    if (index >= 0) {
        // Needs room for a whole pointer: on a 64-bit build, 8 extra bytes allow only offset 0.
        // The copy goes through memcpy since the offset need not be aligned.
        auto* extra = platform::extraBytes(hwnd, index, sizeof(LONG_PTR));
        LONG_PTR v = 0;
        if (extra) std::memcpy(&v, extra->data() + index, sizeof v);
        return v;
    }
    return GetWindowLong(hwnd, index);
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    if (index == GWL_WNDPROC) {
        // A null procedure is refused and the current one stays, so messages still have somewhere
        // to go.
        if (value == 0) return 0;
        // Replaces the procedure of this window only; the class keeps its own. The returned old
        // procedure is what a subclass passes to CallWindowProc for messages it does not handle.
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    }
    if (index >= 0) {
        if (auto* extra = platform::extraBytes(hwnd, index, sizeof(LONG_PTR)))
            std::memcpy(extra->data() + index, &value, sizeof value);
        return old;
    }
    return SetWindowLong(hwnd, index, static_cast<LONG>(value));
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// ---- Properties ------------------------------------------------------------------------------

BOOL SetProp(HWND hwnd, const char* name, HANDLE16 value) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !name) return FALSE;
    // A name appears at most once in the list: setting it again overwrites the value in place.
    for (auto& p : w->props) {
        if (platform::sameName(p.first, name)) {
            p.second = value;
            return TRUE;
        }
    }
    w->props.emplace_back(name, value);
    return TRUE;
}

HANDLE16 GetProp(HWND hwnd, const char* name) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !name) return 0;
    for (auto& p : w->props)
        if (platform::sameName(p.first, name)) return p.second;
    // A missing property and one stored with value 0 look the same to the caller.
    return 0;
}

HANDLE16 RemoveProp(HWND hwnd, const char* name) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !name) return 0;
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (platform::sameName(it->first, name)) {
            HANDLE16 v = it->second;
            // Only the entry goes; the handle is returned and whatever it refers to is not freed
            // here.
            w->props.erase(it);
            return v;
        }
    }
    return 0;
}

// ---- Tree --------------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    if (w->parent) return w->parent;
    // An owner is reported as parent only for WS_POPUP windows. For other top-level windows
    // GetWindow with GW_OWNER still tells it.
    return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND child, HWND newParent) {
    WindowRecord* w = findWindow(child);
    // A window may not go under itself or one of its own descendants: that would close a loop, and
    // the walks up the parent links would not end.
    if (!w || child == newParent || IsChild(child, newParent)) return 0;
    if (newParent && !findWindow(newParent)) return 0;
    HWND old = w->parent ? w->parent : platform::desktopHandle();
    // The old list is taken and cleaned while w->parent still names the old parent; after the
    // assignment siblingList gives the new one.
    auto& oldList = platform::siblingList(*w);
    oldList.erase(std::remove(oldList.begin(), oldList.end(), child), oldList.end());
    // Top-level windows are marked by parent 0, so the desktop's handle is never stored here.
    w->parent = newParent == platform::desktopHandle() ? 0 : newParent;
    platform::insertInZOrder(platform::siblingList(*w), child);
    platform::reparentWidget(*w);
    return old;
}

HWND GetDesktopWindow() {
    return platform::desktopHandle();
}

HWND GetTopWindow(HWND parent) {
    // Parent 0 means the desktop, which gives the topmost top-level window.
    WindowRecord* p = parent ? findWindow(parent) : &platform::desktopRecord();
    if (!p || p->children.empty()) return 0;
    return p->children.front();
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    if (relation == GW_OWNER) return w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    // The desktop has no siblings; siblingList would hand back its own children.
    if (hwnd == platform::desktopHandle()) return 0;
    auto& list = platform::siblingList(*w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return 0;
    // Lists run from topmost to bottom, so next means lower. In the list 5, 9, 12 the next of 5 is
    // 9, and 5 has no previous, which gives 0.
    switch (relation) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return it + 1 == list.end() ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? 0 : *(it - 1);
    default:
        return 0;
    }
}

HWND GetNextWindow(HWND hwnd, UINT relation) {
    return relation == GW_HWNDNEXT || relation == GW_HWNDPREV ? GetWindow(hwnd, relation) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    // Walks a copy, since the callback may create, destroy or restack windows. Those destroyed
    // meanwhile are skipped and new ones are not visited.
    for (HWND h : std::vector<HWND>(platform::desktopRecord().children))
        if (findWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

namespace {
// Visits each window before its own children, and false from the callback ends the whole walk
// through every level. If the callback destroys the window it was given, the recursion finds no
// record and the walk goes on with the next sibling.
bool enumDescendants(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    WindowRecord* p = findWindow(parent);
    if (!p) return true;
    for (HWND c : std::vector<HWND>(p->children)) {
        if (!findWindow(c)) continue;
        if (!proc(c, lParam)) return false;
        if (!enumDescendants(c, proc, lParam)) return false;
    }
    return true;
}
} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc || !findWindow(parent)) return FALSE;
    return enumDescendants(parent, proc, lParam) ? TRUE : FALSE;
}

HWND FindWindow(const char* className, const char* windowName) {
    // Looks at top-level windows only, topmost first. A null argument matches anything; the title
    // must match exactly and is read from the record without sending a message.
    for (HWND h : platform::desktopRecord().children) {
        WindowRecord* w = findWindow(h);
        if (!w) continue;
        if (className && !(w->cls && platform::sameName(w->cls->name, className))) continue;
        if (windowName && w->title != windowName) continue;
        return h;
    }
    return 0;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w && w->parent ? static_cast<int>(w->menu) : 0;
}

// ---- Texts ------------------------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!IsWindow(hwnd)) return FALSE;
    // The text goes through the window procedure, so a control can keep or refuse it in its own
    // way. Null is sent as an empty string.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!IsWindow(hwnd) || !buffer || size <= 0) return 0;
    // Leaves an empty string in the buffer if the procedure ignores WM_GETTEXT.
    buffer[0] = 0;
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    if (!IsWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

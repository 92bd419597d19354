// Windows: classes with window procedures, creation and destruction, the window tree with its
// Z order, window words and properties, showing, moving, activation, focus and capture.
//
// Every window is a 16-bit handle in the layer's window table. Windows of the program's own
// classes are Qt widgets that show a pixel buffer owned by the layer (see gdi/dc.h for drawing
// into it). Top-level windows are Qt windows with the desktop's decorations; a window with a
// caption (WS_CAPTION) also gets a slim caption strip at the top of its window rectangle, a
// non-client area the program paints through GetWindowDC on WM_NCPAINT. The window title
// (SetWindowText) is the Qt window title.
//
// Coordinates: a top-level window's rectangle is in screen coordinates and covers what the
// layer owns (caption strip and client area, not the desktop's decorations); a child's is in
// its parent's client coordinates.
#pragma once

#include "platform/kernel/wintypes.h"

#ifndef CALLBACK
#define CALLBACK
#endif

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL(CALLBACK*)(HWND, LPARAM);
using LONG_PTR = std::intptr_t;

// ---- Window styles ----------------------------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000; // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;

// ---- Classes --------------------------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_KEYCVTWINDOW = 0x0004;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOKEYCVT = 0x0100;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0; // a brush, or a system colour index + 1 (COLOR_WINDOW + 1)
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

// Registering a class that already exists fails harmlessly (returns 0). Class names are
// compared without regard to case.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className, HINSTANCE instance); // FALSE for unknown classes
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* out);
int GetClassName(HWND hwnd, char* buffer, int size);

constexpr int GCL_MENUNAME = -8;
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_HMODULE = -16;
constexpr int GCW_CBWNDEXTRA = -18;
constexpr int GCW_CBCLSEXTRA = -20;
constexpr int GCL_WNDPROC = -24;
constexpr int GCW_STYLE = -26;
// Non-negative indexes address the class's extra bytes.
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG GetClassLong(HWND hwnd, int index);
LONG SetClassLong(HWND hwnd, int index, LONG value);

// ---- Creation ---------------------------------------------------------------------------------
// The default position or size. A stored 16-bit 0x8000 passed as a positive int counts too.
constexpr int CW_USEDEFAULT = -32768;

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

// WM_NCCREATE, WM_GETMINMAXINFO (top-levels), WM_CREATE (lParam: CREATESTRUCT*) are sent before
// CreateWindow returns; a WM_CREATE answer of -1 or a WM_NCCREATE answer of 0 destroys the window
// and CreateWindow returns 0. For a child, `menu` is the child id (GetDlgCtrlID); for a
// top-level it is kept as the window's menu handle (the menu bar itself comes with the menu
// manager). WM_SIZE and WM_MOVE follow, then WM_SHOWWINDOW / show when WS_VISIBLE is set.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param);
HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the window, its owned windows and its children (WM_DESTROY parent first, then
// WM_NCDESTROY); the handle becomes stale and is not issued again soon.
BOOL DestroyWindow(HWND hwnd);
// The default handling of every message the program's procedures pass on.
LRESULT CALLBACK DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors are shown
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns TRUE when it was disabled before

// ---- Window words, longs and properties -------------------------------------------------------
constexpr int GWL_WNDPROC = -4;
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// Non-negative indexes address the window's extra bytes (cbWndExtra); out-of-range indexes
// read 0 and change nothing. GWW_HWNDPARENT reads the parent of a child and the owner of a
// top-level window; setting it on a top-level window changes the owner.
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
// Style changes re-lay out the non-client area (a caption appears or goes).
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// Pointer-sized values: GWL_WNDPROC (the procedure given to the class or set later, comparable
// to the program's own function) and the extra bytes read as a pointer.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// Properties hold 16-bit handles under case-insensitive names.
BOOL SetProp(HWND hwnd, const char* name, HANDLE16 value);
HANDLE16 GetProp(HWND hwnd, const char* name);
HANDLE16 RemoveProp(HWND hwnd, const char* name);

// ---- Tree, owners and Z order ------------------------------------------------------------------
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// Top-level windows are the children of the desktop window in this tree; GetParent returns the
// owner of a WS_POPUP top-level window and 0 for an overlapped one, as the classic call does
// (GW_OWNER gives the owner of both). GW_HWNDFIRST on a top-level window gives the
// topmost top-level window; the layer's own Z order list is authoritative.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND parent); // first child in Z order (0: the topmost top-level window)
HWND GetNextWindow(HWND hwnd, UINT relation); // GW_HWNDNEXT or GW_HWNDPREV
HWND GetDesktopWindow();
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);                   // top-level windows in Z order
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam); // all descendants
// Top-level windows by class and/or title (either may be null); exact title, class any case.
HWND FindWindow(const char* className, const char* windowName);
// The deepest visible window at the point; a disabled child counts as its parent.
HWND WindowFromPoint(POINT screenPoint);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
int GetDlgCtrlID(HWND hwnd);

// ---- Showing, moving and sizing --------------------------------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = 0xFFFF;
constexpr HWND HWND_NOTOPMOST = 0xFFFE;
constexpr HWND HWND_BROADCAST = 0xFFFF;
constexpr HWND HWND_DESKTOP = 0;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;

// Returns TRUE when the window was visible before. Owned windows follow their owner when it is
// minimised or hidden and come back with it.
BOOL ShowWindow(HWND hwnd, int command);
// WM_MOVE and WM_SIZE are sent synchronously when position or size change; CS_HREDRAW /
// CS_VREDRAW classes are invalidated whole on a size change.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);

BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect); // screen coordinates
void ClientToScreen(HWND hwnd, POINT* point);
void ScreenToClient(HWND hwnd, POINT* point);
// Rectangles of the layer's non-client area: the caption strip of WS_CAPTION windows and a
// one-pixel border for WS_BORDER children.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

// ---- Text --------------------------------------------------------------------------------------
// Texts are in the ANSI code page; they travel as WM_SETTEXT / WM_GETTEXT, handled by
// DefWindowProc. GetWindowText copies at most size - 1 characters and a zero.
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);

// ---- Activation, focus, capture ---------------------------------------------------------------
// The active window is a top-level window; activation sends WM_NCACTIVATE, WM_ACTIVATE (and
// WM_ACTIVATEAPP when the program as a whole gains or loses activation) and moves the window
// to the top of the Z order. The focus window is the active window or one of its descendants
// (SetFocus on a window of another top-level activates that top-level).
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetFocus(HWND hwnd); // 0 removes the focus; returns the previous focus window
HWND GetFocus();
// While captured, every mouse message goes to the capture window in its client coordinates,
// which may be negative or beyond the client area.
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();

// ---- System metrics and colours --------------------------------------------------------------
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_DEBUG = 22;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXICONSPACING = 38;
constexpr int SM_CYICONSPACING = 39;
constexpr int SM_MENUDROPALIGNMENT = 40;
int GetSystemMetrics(int index);

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
// The classic fixed scheme, so that pictures and tests do not depend on the desktop theme.
COLORREF GetSysColor(int index);

// ---- Layer services beyond the classic calls -------------------------------------------------
namespace platform {

// The program's module handle (one module: resources and classes ignore it).
HINSTANCE programInstance();

// True where the windowing system lets the program place its own top-level windows
// (X11 and the offscreen platform; not Wayland).
bool canPlaceWindows();

// Makes a top-level window a frameless bar above every other window, placed exactly at its
// window rectangle, whose caption strip and non-client area the program paints. Where windows
// cannot be placed, the window instead stays an invisible message window (never shown; all its
// messages still work). Returns true when it became a visible bar.
bool makeScreenBar(HWND hwnd);

// The caption strip of a WS_CAPTION window in window coordinates (GetWindowDC), or an empty
// rectangle for windows without one.
RECT captionStripRect(HWND hwnd);

// Items the program adds to a window's system menu (shown on the caption strip's context
// menu); choosing one posts WM_SYSCOMMAND with the id. Text in the ANSI code page, '&' marks
// the mnemonic and '\t' separates the shortcut text.
bool appendSystemMenuItem(HWND hwnd, UINT id, const char* text);
int systemMenuItemCount(HWND hwnd);

// Which windows exist: for leak checks in tests.
int liveWindowCount();

} // namespace platform

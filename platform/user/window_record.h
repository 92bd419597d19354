// The layer's record of a window and its class (inside the layer only).
#pragma once

#include <QImage>
#include <QRegion>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/user/window.h"

class QWidget;

namespace platform {

class WindowWidget;

struct ClassRecord {
    std::string name; // as registered
    WNDCLASS info{};  // lpszClassName / lpszMenuName point into the strings below
    std::string menuName;
    std::vector<BYTE> extra;
    bool menuNameIsNumber = false;
};

struct SystemMenuItem {
    UINT id;
    std::string text; // ANSI
};

struct WindowRecord {
    HWND handle = 0;
    std::shared_ptr<ClassRecord> cls;
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    DWORD style = 0; // WS_VISIBLE, WS_DISABLED, WS_MINIMIZE, WS_MAXIMIZE carry the state
    DWORD exStyle = 0;
    std::string title; // ANSI
    HMENU menu = 0;    // top-level: the menu handle (shown by the menu manager); child: its id
    HWND parent = 0;   // 0 for top-level windows (their parent in the tree is the desktop)
    HWND owner = 0;
    std::vector<HWND> children; // Z order, topmost first
    RECT rect{};                // window rectangle: parent client coordinates / screen
    RECT restoreRect{};         // before minimising or maximising
    std::vector<BYTE> extra;
    std::vector<std::pair<std::string, HANDLE16>> props;
    std::vector<SystemMenuItem> systemMenu;

    QRegion update; // client coordinates
    bool eraseNeeded = false;
    bool ncPaintNeeded = false;
    bool shownByOwner = false; // hidden with its owner, to come back with it

    QImage buffer; // the whole window rectangle
    bool bufferDrawn = false; // something has been drawn into the buffer since it was made
    WindowWidget* widget = nullptr;
    bool screenBar = false;
    bool messageOnly = false;
    bool destroying = false;
    bool created = false;       // WM_CREATE answered
    bool captionActive = false; // last WM_NCACTIVATE
};

// The table and the tree.
WindowRecord* findWindow(HWND hwnd);
WindowRecord& desktopRecord();
HWND desktopHandle();
// Siblings in Z order (the desktop's children for top-level windows).
std::vector<HWND>& siblingList(WindowRecord& w);
bool isTopLevel(const WindowRecord& w);
WindowRecord* topLevelOf(HWND hwnd);
// Where the client area lies inside the window rectangle.
RECT nonClientInsets(const WindowRecord& w);
RECT clientRectInWindow(const WindowRecord& w);
// Screen position of the window rectangle's top-left corner.
POINT windowOriginOnScreen(const WindowRecord& w);
POINT clientOriginOnScreen(const WindowRecord& w);
// Re-sizes the buffer to the window rectangle, keeping what fits.
void resizeBuffer(WindowRecord& w);
// The Qt side follows the record (geometry, visibility, stacking, title).
void syncWidgetGeometry(WindowRecord& w);
void syncWidgetVisibility(WindowRecord& w);
void syncStacking(WindowRecord& parentOrDesktop);
void syncWidgetTitle(WindowRecord& w);
void syncWidgetEnabled(WindowRecord& w);
// Shows the buffer area (window coordinates) on the screen soon / at once.
void flushToScreen(WindowRecord& w, const QRect& area);
void repaintNow(WindowRecord& w);
// Destroys every window (shutdown, test reset).
void destroyAllWindows();
// Screen size the layer reports (the harness fixes it).
QSize screenSize();
void setScreenSizeOverride(QSize size);

} // namespace platform

/*
 * Runs the program's bar window and sorts what reaches it. Commands that open documents are
 * handled in OpenCommand, other commands and menu messages are passed to the topmost document
 * window, and the painting code adds black corner marks. Shell().instance has to be set and
 * RegisterStripClass has to succeed before CreateStripWindow is called. Destroying the window
 * posts the quit message that ends the message loop.
 */
#include "shell/strip_window.h"

#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/document_frame.h"
#include "shell/document_windows.h"
#include "shell/open_document.h"
#include "shell/shell_state.h"
#include "shell/subsystem_calls.h"

namespace {

constexpr int kCornerRows = 4;

// Two black triangles of four rows (4, 3, 2, 1 pixels) at the left and right ends of a line.
void drawCornerMarks(HDC hdc, int width, int top) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int row = 0; row < kCornerRows; ++row) {
        // For width 100, row 0 covers pixels 0 to 3 and 96 to 99, and row 3 covers just 0 and 99,
        // as the right edge of a RECT is exclusive.
        int length = kCornerRows - row;
        RECT left{0, top + row, length, top + row + 1};
        RECT right{width - length, top + row, width, top + row + 1};
        FillRect(hdc, &left, black);
        FillRect(hdc, &right, black);
    }
}

int clientWidth(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return client.right - client.left;
}

void paintStrip(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    HBRUSH menuColour = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(hdc, &ps.rcPaint, menuColour);
    DeleteObject(menuColour);
    drawCornerMarks(hdc, clientWidth(hwnd), 0);
    EndPaint(hwnd, &ps);
}

// With a menu on the strip the marks sit just below its caption.
void redrawCornerMarks(HWND hwnd) {
    if (!StripCarriesMenu()) return;
    // A window context has its origin at the window's corner, not the client area's, so the top
    // passed on has to include the caption height.
    HDC hdc = GetWindowDC(hwnd);
    drawCornerMarks(hdc, clientWidth(hwnd), GetSystemMetrics(SM_CYCAPTION));
    ReleaseDC(hwnd, hdc);
}

// These commands have to work with no document window open; forwardCommand would drop them then
// and return 0.
bool isOpenCommand(UINT id) {
    switch (id) {
    case opencmd::kNewDocument:
    case opencmd::kOpenDocumentFile:
    case opencmd::kOpenFile:
    case opencmd::kStartupNew:
    case opencmd::kNewText:
    case opencmd::kOpenText:
        return true;
    default:
        return false;
    }
}

LRESULT forwardCommand(WPARAM id, LPARAM lParam) {
    HWND frame = TopmostDocumentWindow();
    if (!frame) return 0;
    if (GetActiveWindow() != frame) SetActiveWindow(frame);
    return SendMessage(frame, WM_COMMAND, id, lParam);
}

LRESULT forwardToTopmost(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND frame = TopmostDocumentWindow();
    return frame ? SendMessage(frame, msg, wParam, lParam) : 0;
}

void activateApp(bool active) {
    if (!active) return;
    HWND frame = TopmostDocumentWindow();
    if (!frame) return;
    SetActiveWindow(frame);
    SendMessage(frame, kActivateAppState, 0, 0);
}

} // namespace

LRESULT OpenCommand(UINT mode, char* path) {
    bool lookForWindow = mode == opencmd::kOpenDocumentFile || mode == opencmd::kOpenFile;
    if (lookForWindow && path && path[0]) {
        auto shown = static_cast<HWND>(ForEachDocumentWindow(
            WM_COMMAND, routecmd::kIsShowingPath, reinterpret_cast<LPARAM>(path), false));
        if (shown && IsWindow(shown)) {
            // Showing it normally first restores a minimised window before it is activated.
            ShowWindow(shown, SW_SHOWNORMAL);
            SetActiveWindow(shown);
            return shown;
        }
    }
    return OpenDocumentWindow(path, mode);
}

LRESULT CALLBACK MAINPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            Shell().frameToRepaint = TopmostDocumentWindow();
        else
            redrawCornerMarks(hwnd);
        return 0;
    case WM_PAINT:
        paintStrip(hwnd);
        return 0;
    case WM_NCPAINT: {
        // The default procedure draws the caption first; marks drawn before it could be painted
        // over.
        LRESULT done = DefWindowProc(hwnd, msg, wParam, lParam);
        redrawCornerMarks(hwnd);
        return done;
    }
    case WM_ACTIVATEAPP:
        activateApp(wParam != 0);
        return 0;
    case WM_COMMAND:
        // For an open command lParam is a pointer to the path, or 0. The path has to stay valid
        // until the call returns, which is why DeliverHandOvers uses SendMessage: its buffer is
        // freed right afterwards.
        if (isOpenCommand(wParam)) return OpenCommand(wParam, reinterpret_cast<char*>(lParam));
        return forwardCommand(wParam, lParam);
    case WM_TIMER:
        return 0; // the housekeeping of shell mode
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
        redrawCornerMarks(hwnd);
        return forwardToTopmost(msg, wParam, lParam);
    case WM_CHAR:
        return forwardToTopmost(msg, wParam, lParam);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        return OwnerDrawnMenuItem(msg, lParam);
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool RegisterStripClass() {
    // The zeroed class has no background brush, so default processing erases nothing before
    // WM_PAINT; paintStrip fills the area itself.
    WNDCLASS wc{};
    wc.lpfnWndProc = MAINPROC;
    wc.hInstance = Shell().instance;
    wc.lpszClassName = kStripClass;
    return RegisterClass(&wc) != 0;
}

HWND CreateStripWindow() {
    // The caption only: the client area has no height.
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN) + 2, 0};
    // The rectangle without height grows by the frame and caption alone; FALSE leaves out room for
    // a menu bar.
    AdjustWindowRectEx(&r, WS_CAPTION, FALSE, WS_EX_TOPMOST);
    HWND strip =
        CreateWindowEx(WS_EX_TOPMOST, kStripClass, "Quillset", WS_CAPTION, 0, 0, r.right - r.left,
                       r.bottom - r.top, 0, 0, Shell().instance, nullptr);
    // The bar is shown without taking the activation from the document windows.
    if (strip && platform::makeScreenBar(strip)) ShowWindow(strip, SW_SHOWNA);
    // The result is 0 when creation failed; StartUp then shuts down and reports failure.
    return strip;
}

/*
 * Runs the top-level frame of a document: its placement, painting, sizing grip, activation and
 * closing. DOCUPROC first makes the frame's document current, so the helpers can work on Doc(),
 * and then either handles a message or passes it to the view. Closing asks the view's close
 * question before anything is changed; the destruction that follows arrives as WM_DESTROY and
 * lowers the shared count of document windows. RegisterDocumentClasses must have run before a
 * frame or view can be created.
 */
#include "shell/document_frame.h"

#include <algorithm>

#include "document/document.h"
#include "platform/gdi/dc.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/document_windows.h"
#include "shell/menu_state.h"
#include "shell/shell_state.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "ui/scroll_bar.h"
#include "view/view_layout.h"

namespace {

constexpr int kGripOuter = 4;
constexpr int kGripInner = 12;
constexpr int kMinTrackWidth = 300;
constexpr int kMinTrackHeight = 150;
// The low four bits of SC_SIZE name the edge or corner being dragged; 8 is the lower right corner.
constexpr WPARAM kSizeFromLowerRight = SC_SIZE + 8;

// Where the frame is goes into the document's information block when it is written, so that
// the document opens there again; an iconic frame lets the system choose next time.
void notePlacement(HWND frame) {
    DocumentRecord& d = Doc();
    if (d.frameWindow != frame) return; // still being made: the record is not its own yet
    // As a 16-bit value this is -32768, the CW_USEDEFAULT of 16-bit Windows.
    constexpr std::int16_t kUndetermined = static_cast<std::int16_t>(0x8000);
    if (IsIconic(frame)) {
        d.framePlacement = {kUndetermined, kUndetermined, kUndetermined, kUndetermined};
        return;
    }
    RECT r{};
    GetWindowRect(frame, &r);
    // Stored as left, top, width and height, not as two corners: a frame from (100, 50) to (740,
    // 530) gives 100, 50, 640, 480.
    d.framePlacement = {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                        static_cast<std::int16_t>(r.right - r.left),
                        static_cast<std::int16_t>(r.bottom - r.top)};
}

// A maximised frame that the desktop moved down (below its own title bar and a reserved strip
// at the top of the screen) is made shorter, so that its bottom edge with the scroll bar and the
// page sidebar stays on the screen.
void keepMaximisedOnScreen(HWND frame) {
    if (!IsZoomed(frame)) return;
    RECT r{};
    GetWindowRect(frame, &r);
    const int screenBottom = GetSystemMetrics(SM_CYSCREEN);
    // Nothing to do when the bottom edge is visible; a top edge at or below the screen's end would
    // give a height of zero or less. With a screen height of 768 and a top of 40, the new height
    // is 728. The bottom edge then equals the screen's, so another call from a resulting message
    // stops here.
    if (r.bottom <= screenBottom || r.top >= screenBottom) return;
    SetWindowPos(frame, 0, 0, 0, r.right - r.left, screenBottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool isSizable(HWND frame) {
    return (static_cast<DWORD>(GetWindowLong(frame, GWL_STYLE)) & WS_THICKFRAME) != 0;
}

// The sizing grip: a black disc in the square 12 to 4 pixels before the lower right corner.
RECT gripRect(HWND frame) {
    RECT client{};
    GetClientRect(frame, &client);
    return RECT{client.right - kGripInner, client.bottom - kGripInner, client.right - kGripOuter,
                client.bottom - kGripOuter};
}

// Takes client coordinates. The right and bottom edges are excluded: in a client area of 640 by
// 480 the grip covers x 628 to 635 and y 468 to 475. A frame without a sizing border has no grip.
bool overGrip(HWND frame, LPARAM clientPoint) {
    if (!isSizable(frame)) return false;
    RECT grip = gripRect(frame);
    int x = GET_X_LPARAM(clientPoint);
    int y = GET_Y_LPARAM(clientPoint);
    return x >= grip.left && x < grip.right && y >= grip.top && y < grip.bottom;
}

// Fills what the view leaves of the client area (the frame clips its children).
void fillAroundView(HWND frame, HDC hdc) {
    RECT client{};
    GetClientRect(frame, &client);
    // Without a visible view this empty rectangle makes the second band below cover the whole
    // client area, while the other three are empty.
    RECT view{0, 0, 0, 0};
    if (HWND v = ViewOfFrame(frame); v && IsWindowVisible(v)) {
        GetWindowRect(v, &view);
        POINT topLeft{view.left, view.top};
        POINT bottomRight{view.right, view.bottom};
        ScreenToClient(frame, &topLeft);
        ScreenToClient(frame, &bottomRight);
        view = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    // Above and below the view the bands span the full width; left and right they are only as tall
    // as the view, so no two overlap. With a client area of 640 by 480 and a view of 620 by 460 at
    // the origin, this leaves a lower band of 640 by 20 and a right band of 20 by 460.
    const RECT bands[] = {
        {client.left, client.top, client.right, std::min(view.top, client.bottom)},
        {client.left, std::max(view.bottom, client.top), client.right, client.bottom},
        {client.left, view.top, std::min(view.left, client.right), view.bottom},
        {std::max(view.right, client.left), view.top, client.right, view.bottom},
    };
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top) FillRect(hdc, &band, grey);
}

void paintFrame(HWND frame) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(frame, &ps);
    fillAroundView(frame, hdc);
    // Drawn after the grey fill, which would otherwise cover the disc. The old pen and brush go
    // back into the device context before EndPaint releases it.
    if (isSizable(frame)) {
        RECT g = gripRect(frame);
        HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
        Ellipse(hdc, g.left, g.top, g.right, g.bottom);
        SelectObject(hdc, oldPen);
        SelectObject(hdc, oldBrush);
    }
    EndPaint(frame, &ps);
}

// The search starts behind the given frame, so it never returns that frame itself; 0 means that no
// document lies below.
HWND nextFrameBelow(HWND frame) {
    for (HWND w = GetNextWindow(frame, GW_HWNDNEXT); w; w = GetNextWindow(w, GW_HWNDNEXT))
        if (IsDocumentFrame(w)) return w;
    return 0;
}

// WM_CLOSE: the close question first; a refusal keeps the window.
void closeFrame(HWND frame, HWND previousView) {
    HWND view = ViewOfFrame(frame);
    if (view && SendMessage(view, WM_COMMAND, routecmd::kCloseQuestion, 0) == 1) return;
    // The tool windows are handed to the next document while this frame still exists; with no
    // other document the call gets 0.
    HandOverToolWindows(nextFrameBelow(frame));
    // A message to a background frame has changed the current document, so the earlier one is
    // selected again. It is checked with IsWindow because the close question has run in between.
    if (previousView && previousView != view && IsWindow(previousView))
        SelectDocument(previousView);
    ShowWindow(frame, SW_HIDE);
    UpdateAllWindows();
    // The count is lowered only in frameDestroyed, so a value of 1 here still includes this frame
    // and means that it is the last one.
    if (Shell().documentWindows <= 1) SaveToolWindowLayout(true);
    DestroyWindow(frame);
}

// The session ends: the same question; a refusal keeps the session going.
LRESULT queryEndSession(HWND frame) {
    HWND view = ViewOfFrame(frame);
    if (view && SendMessage(view, WM_COMMAND, routecmd::kCloseQuestion, 0) == 1) return 0;
    SaveToolWindowLayout(false);
    return 1;
}

void frameDestroyed(HWND frame) {
    RemoveFrameMenu(frame);
    ShellState& s = Shell();
    // Clears the shared handle so that it does not name a destroyed window.
    if (s.frameToRepaint == frame) s.frameToRepaint = 0;
    // Lowered before the tests, which therefore see the number of windows left. The strip's
    // WM_CLOSE is posted, not sent, so it is handled after this destruction has finished.
    --s.documentWindows;
    if (s.documentWindows < 2) QuitHelp();
    if (s.documentWindows == 0 && s.strip) PostMessage(s.strip, WM_CLOSE, 0, 0);
}

// The tool is settled before the view gets the focus, and the text selection is restored last,
// once the focus is there.
void frameActivated(HWND frame) {
    if (!Shell().menuHostActivation && !IsIconic(frame)) GiveFrameItsMenu(frame);
    // Without a toolbox or paint-tool window to show the document's tool, the text tool is it.
    if (!ToolWindowsOpen())
        Doc().tool = doc::kTextTool;
    else
        ShowDocumentToolInToolWindows();
    if (HWND view = ViewOfFrame(frame)) SetFocus(view);
    if (Doc().tool == doc::kTextTool) RestoreTextSelection();
}

// A maximised frame stays below the strip where the strip is shown as a bar.
void limitTracking(MINMAXINFO* info) {
    // The minimum size applies in every case. The maximum values keep the system's defaults unless
    // the strip is visible: with a strip ending at 40 on a screen 768 high, a maximised frame
    // starts at 40 and is 728 high.
    info->ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
    HWND strip = Shell().strip;
    if (!strip || !IsWindowVisible(strip)) return;
    RECT bar{};
    GetWindowRect(strip, &bar);
    if (bar.bottom <= 0) return;
    info->ptMaxPosition.y = bar.bottom;
    info->ptMaxSize.y = GetSystemMetrics(SM_CYSCREEN) - bar.bottom;
}

} // namespace

LRESULT CALLBACK DOCUPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Must be read before DocumentOfWindow changes the current document; closeFrame needs it to go
    // back to the earlier one.
    HWND previousView = CurrentDocumentView();
    DocumentOfWindow(hwnd);
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_CLOSE:
        closeFrame(hwnd, previousView);
        // Returned for a refusal too: DefWindowProc would destroy the window on WM_CLOSE without
        // regard to the answer.
        return 1;
    case WM_QUERYENDSESSION:
        return queryEndSession(hwnd);
    case WM_DESTROY:
        frameDestroyed(hwnd);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) frameActivated(hwnd);
        // Not passed to DefWindowProc, which would set the focus to the frame and take it from the
        // view.
        return 0;
    case WM_MOVE:
        // Shortening comes first so that the placement noted is the final one.
        keepMaximisedOnScreen(hwnd);
        notePlacement(hwnd);
        return 0;
    case WM_SIZE:
        notePlacement(hwnd);
        if (HWND view = ViewOfFrame(hwnd)) RelayoutView(view);
        // The whole client area is repainted because the grip moves with the lower right corner
        // and would leave its old disc behind.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        paintFrame(hwnd);
        return 0;
    case scrollbar::kPositionChanged:
    case scrollbar::kScrollEnded:
        HandleScrollBarNotice(msg, wParam, lParam);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased; fillAroundView paints what the view does not cover,
        // which avoids flicker.
        return 1;
    case WM_GETMINMAXINFO:
        limitTracking(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            // lParam carries the hit-test code here, not a position, so the mouse position is
            // asked for and converted to client coordinates.
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            if (overGrip(hwnd, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)))) {
                SetCursor(LoadCursor(0, IDC_SIZENWSE));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN:
        if (overGrip(hwnd, lParam)) {
            SendMessage(hwnd, WM_SYSCOMMAND, kSizeFromLowerRight, lParam);
            return 0;
        }
        break;
    case WM_CHAR:
    case WM_MOUSEWHEEL: // from the sidebar and the scroll bars
    case WM_MOUSEHWHEEL:
        if (HWND view = ViewOfFrame(hwnd)) return SendMessage(view, msg, wParam, lParam);
        return 0;
    case WM_INITMENU:
        UpdateMenuState(static_cast<HMENU>(wParam));
        return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        return OwnerDrawnMenuItem(msg, lParam);
    case WM_COMMAND:
        // Commands reaching a frame that is not the topmost document are dropped.
        if (hwnd != TopmostDocumentWindow()) return 0;
        if (HWND view = ViewOfFrame(hwnd)) return SendMessage(view, msg, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == routecmd::kNextWindow) {
            // Posted, so the system command is finished before the window changes; it comes back
            // through the WM_COMMAND case above.
            PostMessage(hwnd, WM_COMMAND, routecmd::kNextWindow, 0);
            return 0;
        }
        break;
    case WM_COMPACTING:
        ReleaseUndoCopies();
        return 0;
    case kFrameMenuPlace:
        if (wParam)
            RemoveFrameMenu(hwnd);
        else
            GiveFrameItsMenu(hwnd);
        return 0;
    case kRedrawFrame:
        // Moves and resizes nothing; SWP_DRAWFRAME alone makes the system recalculate and redraw
        // the border and title.
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DRAWFRAME);
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool RegisterDocumentClasses() {
    WNDCLASS frame{};
    frame.lpfnWndProc = DOCUPROC;
    // Room for one 16-bit word at offset 0, the one ViewOfFrame reads.
    frame.cbWndExtra = 2;
    frame.hInstance = Shell().instance;
    frame.hCursor = LoadCursor(0, IDC_ARROW);
    frame.lpszClassName = kDocumentFrameClass;
    WNDCLASS view{};
    // Without this style the view would receive no double-click messages.
    view.style = CS_DBLCLKS;
    view.lpfnWndProc = DDOCUPROC;
    view.cbWndExtra = 2;
    view.hInstance = Shell().instance;
    view.hCursor = LoadCursor(0, IDC_ARROW);
    view.lpszClassName = kDocumentViewClass;
    bool ok = RegisterClass(&frame) != 0 && RegisterClass(&view) != 0;
    SetDocumentFrameProc(reinterpret_cast<WindowProcAddress>(&DOCUPROC));
    return ok;
}

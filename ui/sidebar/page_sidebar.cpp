/*
 * Shows a strip of numbered page symbols that can be clicked to go to a page, dragged to scroll
 * the row and pulled at its right edge to change how many boxes it shows. The row's position and
 * the marked page sit in one shared state, the running mouse press in another, while box counts
 * and window handles belong to the document record. A press records its starting values, moves are
 * computed from those, and the release decides between resizing, scrolling and a click. The window
 * procedure calls DocumentOfWindow before any handler uses Doc().
 */
#include "ui/sidebar/page_sidebar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "platform/gdi/dc.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "view/view_layout.h"

namespace {

constexpr const char* kClass = "SC";
// The last 5 pixels at the right edge resize the strip; no symbol starts there.
constexpr int kResizeZone = 5;
constexpr int kFirstBoxX = 7;
constexpr int kDragThreshold = 2;

// firstShown counts the pages scrolled off to the left, so 0 puts page 1 first. pixelShift is how
// far the first box is pushed out, from 0 to kSidebarPitch - 1.
SidebarState state;

// A strip of 0 means that no press is running. The other fields are starting values that stay
// fixed while the mouse moves, except dragging.
struct Press {
    HWND strip = 0;
    bool resizing = false;
    int pressX = 0;
    int countAtPress = 0;
    bool dragging = false;
    LONG firstAtPress = 0;
};
Press press;

// The page count is limited to 1 to 32 here as well, so the width makes sense even before
// FitSidebar has corrected the record.
int boxCount(const DocumentRecord& d) {
    return d.sidebarMasterBoxes + std::clamp<int>(d.sidebarPageBoxes, 1, 32);
}

int stripWidth(const DocumentRecord& d) {
    return boxCount(d) * kSidebarPitch + 12;
}

void registerClass() {
    WNDCLASS wc;
    if (GetClassInfo(platform::programInstance(), kClass, &wc)) return;
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = SSYMBPROC;
    // Window word 0 is a flag: non-zero asks the next paint to bring the current page into view.
    wc.cbWndExtra = 2;
    wc.hInstance = platform::programInstance();
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
}

bool highlighted(const DocumentRecord& d, LONG page) {
    const LONG current = d.currentPage.number;
    if (page == current) return true;
    // With double pages the right neighbour is highlighted too: current page 4 highlights 4 and 5.
    return d.pageMode == doc::kDoublePages && page == current + 1;
}

void drawSymbol(HDC hdc, int x, LONG page, const DocumentRecord& d) {
    // With mirrored margins even pages have the fold on the left and odd pages on the right.
    const bool foldLeft = (d.viewFlags & doc::kMirrorMargins) && page % 2 == 0;
    // The mark wins over the highlight, so a pressed current page turns white rather than dark
    // grey.
    const COLORREF fill = page == state.markedPage ? RGB(255, 255, 255)
                          : highlighted(d, page)  ? RGB(128, 128, 128)
                                                  : RGB(192, 192, 192);
    const int l = x, t = 1, r = x + 18, b = 26;
    // The outline with the top corner cut off by 3 px, and the fold as a small right angle.
    POINT outline[6];
    if (foldLeft) {
        POINT p[] = {{l + 3, t}, {r, t}, {r, b}, {l, b}, {l, t + 3}, {l + 3, t}};
        std::copy(std::begin(p), std::end(p), outline);
    } else {
        POINT p[] = {{l, t}, {r - 3, t}, {r, t + 3}, {r, b}, {l, b}, {l, t}};
        std::copy(std::begin(p), std::end(p), outline);
    }
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    // Five points are enough because Polygon closes the figure itself; the sixth only repeats the
    // first.
    Polygon(hdc, outline, 5);
    // The brush has to be out of the device context before it is deleted.
    SelectObject(hdc, oldBrush);
    DeleteObject(brush);
    if (foldLeft) {
        MoveTo(hdc, l + 3, t);
        LineTo(hdc, l + 3, t + 3);
        // LineTo leaves out its end point, so the target lies one pixel beyond the edge to be
        // reached.
        LineTo(hdc, l - 1, t + 3);
        SetPixel(hdc, l + 2, t + 2, RGB(255, 255, 255));
    } else {
        MoveTo(hdc, r - 3, t);
        LineTo(hdc, r - 3, t + 3);
        LineTo(hdc, r + 1, t + 3);
        SetPixel(hdc, r - 2, t + 2, RGB(255, 255, 255));
    }
    SelectObject(hdc, oldPen);
    char number[16];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(page));
    const int len = static_cast<int>(std::strlen(number));
    const int w = LOWORD(GetTextExtent(hdc, number, len));
    // The symbol covers 19 pixels, x to x + 18, so a number 15 pixels wide starts 2 pixels in.
    TextOut(hdc, x + (19 - w) / 2, 8, number, len);
}

// Paints the row; true when the current page was among the symbols.
bool paintRow(HDC hdc, const RECT& area, int width) {
    const DocumentRecord& d = Doc();
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(hdc, &area, grey);
    DeleteObject(grey);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    PatBlt(hdc, 3, 1, 1, 26, BLACKNESS);
    bool currentShown = false;
    // A partly scrolled box starts left of the usual first position and is cut off by the window
    // edge.
    int x = kFirstBoxX - state.pixelShift;
    int end = x;
    for (int i = 1; x < width - kResizeZone; ++i, x += kSidebarPitch) {
        const LONG page = state.firstShown + i;
        drawSymbol(hdc, x, page, d);
        currentShown = currentShown || page == d.currentPage.number;
        end = x + kSidebarPitch;
    }
    PatBlt(hdc, end + 2, 1, 1, 26, BLACKNESS);
    SelectObject(hdc, oldFont);
    return currentShown;
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool shown = paintRow(hdc, ps.rcPaint, client.right);
    // If the flag is set and the row just painted lacks the current page, the row is moved to
    // start with it and painted again: page 12 gives firstShown 11.
    if (GetWindowWord(hwnd, 0) && !shown) {
        state.firstShown = std::max<LONG>(Doc().currentPage.number - 1, 0);
        paintRow(hdc, client, client.right);
    }
    // Cleared after each paint, so the row does not jump back to the current page when the user
    // scrolls away from it.
    SetWindowWord(hwnd, 0, 0);
    EndPaint(hwnd, &ps);
}

void repaintNow(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    // Paints at once instead of waiting for the queue, so each step of a drag or of settleRow
    // becomes visible.
    UpdateWindow(hwnd);
}

LONG pageAt(int x) {
    // The shift is added back because the boxes were drawn that much further left. A click left of
    // the first box counts as the first box.
    const int box = (x - kFirstBoxX + state.pixelShift) / kSidebarPitch;
    return state.firstShown + std::max(box, 0) + 1;
}

void relayout() {
    LayoutView(layoutmode::kNormal);
}

// Moves the row by `offset` pixels from where the press found it (positive: towards later
// pages), never before page 1.
void scrollRow(HWND hwnd, int offset) {
    // Scrolling back by more than firstAtPress boxes would make firstShown negative.
    offset = std::max<LONG>(offset, -press.firstAtPress * kSidebarPitch);
    const LONG first = press.firstAtPress + offset / kSidebarPitch;
    const int shift = offset % kSidebarPitch;
    // Division rounds towards zero, so a backward move leaves a negative rest. An offset of -5
    // becomes one page earlier with a shift of kSidebarPitch - 5, which keeps the shift
    // non-negative.
    state.firstShown = shift < 0 ? first - 1 : first;
    state.pixelShift = shift < 0 ? shift + kSidebarPitch : shift;
    repaintNow(hwnd);
}

// Completes or takes back a partly scrolled box, one pixel at a time.
void settleRow(HWND hwnd) {
    // A shift of 11 or more moves on to the next page, 10 or less goes back.
    if (state.pixelShift > 10) {
        while (state.pixelShift != 0) {
            state.pixelShift = (state.pixelShift + 1) % kSidebarPitch;
            // The page advances in the same step in which the shift wraps to 0, so the row does
            // not jump between two repaints.
            if (state.pixelShift == 0) ++state.firstShown;
            repaintNow(hwnd);
        }
    } else {
        while (state.pixelShift > 0) {
            --state.pixelShift;
            repaintNow(hwnd);
        }
    }
}

void buttonDown(HWND hwnd, int x) {
    MSG queued;
    if (PeekMessage(&queued, hwnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    press = Press{};
    press.strip = hwnd;
    press.pressX = x;
    press.firstAtPress = state.firstShown;
    SetCapture(hwnd);
    // A press in the resize zone marks no page.
    if (x >= client.right - kResizeZone) {
        press.resizing = true;
        press.countAtPress = std::clamp<int>(Doc().sidebarPageBoxes, 1, 32);
        return;
    }
    state.clickedPage = pageAt(x);
    // The page turns white on the press, but going to it waits for the release, since the press
    // may still become a drag.
    state.markedPage = state.clickedPage;
    repaintNow(hwnd);
}

void mouseMove(HWND hwnd, int x) {
    // Without a press on this strip a move only chooses the cursor: the sizing one over the right
    // edge, the program's own elsewhere.
    if (press.strip != hwnd) {
        RECT client{};
        GetClientRect(hwnd, &client);
        SetCursor(x >= client.right - kResizeZone ? LoadCursor(0, IDC_SIZEWE)
                                                  : LoadCursor(platform::programInstance(), "zeige"));
        return;
    }
    if (press.resizing) {
        // The 10 pixels delay growth and hasten shrinking: a box is added after kSidebarPitch + 10
        // pixels to the right and removed after kSidebarPitch - 10 to the left.
        const int count = std::max(1, press.countAtPress + (x - press.pressX - 10) / kSidebarPitch);
        if (count == Doc().sidebarPageBoxes) return;
        // The field is a BYTE, so a count of 300 would wrap to 44 without the limit; FitSidebar
        // then cuts it to what fits.
        Doc().sidebarPageBoxes = static_cast<BYTE>(std::min(count, 255));
        FitSidebar();
        relayout();
        return;
    }
    const int moved = press.pressX - x;
    // Once set, dragging stays set, so returning to the starting point does not turn the drag back
    // into a click.
    if (!press.dragging && std::abs(moved) > kDragThreshold) press.dragging = true;
    if (press.dragging) scrollRow(hwnd, moved);
}

void buttonUp(HWND hwnd) {
    if (press.strip != hwnd) return;
    // The press is copied and cleared first, so messages handled from here on find no press
    // running.
    const Press done = press;
    press = Press{};
    ReleaseCapture();
    if (done.resizing) {
        HWND view = Doc().viewWindow;
        RECT client{};
        GetClientRect(view, &client);
        RECT bottom{0, client.bottom - 30, client.right, client.bottom};
        InvalidateRect(view, &bottom, FALSE);
        return;
    }
    if (done.dragging) {
        settleRow(hwnd);
        return;
    }
    // Both are posted, so they are handled after this message has finished. The parent gets the
    // page found at the press, not the one under the pointer now.
    PostMessage(hwnd, WM_COMMAND, sidebarcmd::kUnmark, 0);
    PostMessage(GetParent(hwnd), WM_COMMAND, sidebarcmd::kGoToPage, state.clickedPage);
}

} // namespace

const SidebarState& Sidebar() {
    return state;
}

void ResetSidebar() {
    state = SidebarState{};
    press = Press{};
}

void FitSidebar() {
    DocumentRecord& d = Doc();
    const BYTE oldPages = d.sidebarPageBoxes;
    const BYTE oldMasters = d.sidebarMasterBoxes;
    d.sidebarPageBoxes = static_cast<BYTE>(std::clamp<int>(d.sidebarPageBoxes, 1, 32));
    d.sidebarMasterBoxes = 0;
    RECT client{};
    // Boxes are dropped until at least 128 pixels of the frame stay free beside the strip, but one
    // always remains. Without a frame window the width is 0 and the count falls to 1.
    if (d.frameWindow) GetClientRect(d.frameWindow, &client);
    while (d.sidebarPageBoxes > 1 && stripWidth(d) > client.right - 128) --d.sidebarPageBoxes;
    const bool changed = oldPages != d.sidebarPageBoxes || oldMasters != d.sidebarMasterBoxes;
    if (changed && d.sidebarWindow) InvalidateRect(d.sidebarWindow, nullptr, TRUE);
}

void MarkSidebarPage(LONG page) {
    state.markedPage = page;
    if (HWND strip = Doc().sidebarWindow) repaintNow(strip);
}

void ToggleSidebar(HWND frame, bool update) {
    DocumentRecord& d = Doc();
    // The first call creates the strip and the next one destroys it. Removing it always lays out
    // the view again; update matters only when it is created.
    if (d.sidebarWindow && IsWindow(d.sidebarWindow)) {
        DestroyWindow(d.sidebarWindow);
        d.sidebarWindow = 0;
        d.docFlags &= static_cast<BYTE>(~doc::kSidebar);
        relayout();
        return;
    }
    registerClass();
    d.sidebarWindow = CreateWindow(kClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                   stripWidth(d), kSidebarHeight, frame, 0, platform::programInstance(),
                                   nullptr);
    // The document flag is set only once the window exists, so a failed creation leaves the strip
    // marked as off.
    if (!d.sidebarWindow) return;
    d.docFlags |= doc::kSidebar;
    FitSidebar();
    // Makes the first paint start at the current page if it would otherwise be out of sight.
    SetWindowWord(d.sidebarWindow, 0, 1);
    BringWindowToTop(d.sidebarWindow);
    if (update) {
        relayout();
        UpdateWindow(d.sidebarWindow);
    }
}

LRESULT CALLBACK SSYMBPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DocumentOfWindow(hwnd);
    // Read as signed because captured moves can be left of the strip: -5 would otherwise arrive as
    // 65531.
    const int x = static_cast<std::int16_t>(LOWORD(lParam));
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETCURSOR:
        // Keeps default handling from setting a cursor, which is left to mouseMove.
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a quick second click is a click
        buttonDown(hwnd, x);
        return 0;
    case WM_MOUSEMOVE:
        mouseMove(hwnd, x);
        return 0;
    case WM_LBUTTONUP:
        buttonUp(hwnd);
        return 0;
    case WM_COMMAND:
        if (wParam == sidebarcmd::kShowCurrent) {
            SetWindowWord(hwnd, 0, 1);
            repaintNow(hwnd);
        } else if (wParam == sidebarcmd::kUnmark) {
            state.markedPage = 0;
            repaintNow(hwnd);
        }
        return 0;
    case WM_DESTROY:
        // Clears the handle only if it still names this window, so a strip destroyed late does not
        // wipe out the handle of a newer one.
        if (Doc().sidebarWindow == hwnd) Doc().sidebarWindow = 0;
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

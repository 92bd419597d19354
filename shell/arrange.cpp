/*
 * Places the visible, sizable document windows stacked, side by side or overlapping on the screen.
 * ArrangeDocumentWindows filters the frames and measures the screen; ArrangementFor, which touches
 * no window, computes one slot per frame. In these slots right and bottom hold the width and
 * height, not coordinates, as MoveWindow expects. An empty result moves nothing.
 */
#include "shell/arrange.h"

#include <algorithm>

#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"

namespace {

constexpr int kMinWidth = 150;
constexpr int kMinHeight = 100;
constexpr int kMaxColumns = 150;
constexpr int kRowSlack = 10;

int columnsFor(int count) {
    // Finds the side of the smallest square grid that holds count: 5 windows give 3, as 2 * 2 is
    // too few.
    int c = 1;
    while (c * c < count && c < kMaxColumns)
        ++c;
    return c;
}

bool arrangeable(HWND frame) {
    auto style = static_cast<DWORD>(GetWindowLong(frame, GWL_STYLE));
    bool sizable = (style & WS_THICKFRAME) && (style & WS_SYSMENU);
    return IsWindowVisible(frame) && !IsIconic(frame) && sizable;
}

bool hasClientHeight(HWND frame) {
    RECT client{};
    GetClientRect(frame, &client);
    return client.bottom - client.top > 0;
}

} // namespace

std::vector<RECT> ArrangementFor(UINT command, const ArrangeGeometry& g, int n) {
    if (n <= 0) return {};
    const int areaWidth = g.area.right - g.area.left;
    const int areaHeight = g.area.bottom - g.area.top;
    const int m = g.menuHeight;
    int width = 0;
    int height = 0;
    int columns = 1;
    switch (command) {
    case arrangecmd::kStacked:
        width = areaWidth;
        height = areaHeight / n;
        break;
    case arrangecmd::kSideBySide: {
        columns = columnsFor(n);
        // Rounds up: 5 windows in 3 columns need 4 / 3 + 1 = 2 rows.
        int rows = (n - 1) / columns + 1;
        width = g.screenWidth / columns;
        height = areaHeight / rows;
        break;
    }
    case arrangecmd::kOverlapping:
        // Leaves room for n - 1 shifts of one menu height, so with the area starting at x = 0 the
        // last window ends at its right edge.
        width = g.area.right - m * (n - 1);
        height = areaHeight - m * (n - 1);
        break;
    default:
        return {};
    }
    if (width < kMinWidth || height < kMinHeight) return {};

    std::vector<RECT> placed;
    int x = g.area.left;
    int y = g.area.top;
    for (int i = 0; i < n; ++i) {
        placed.push_back(RECT{x, y, width, height});
        switch (command) {
        case arrangecmd::kStacked:
            y += height;
            break;
        case arrangecmd::kSideBySide:
            x += width;
            // Dividing drops a remainder: 1024 pixels in 3 columns are 341 each, so x reaches 1023
            // after the third. The slack makes that count as a full row instead of starting a
            // fourth column.
            if (x + kRowSlack > g.screenWidth) {
                x = 0;
                y += height;
            }
            break;
        default:
            x += m;
            y += m;
            break;
        }
    }
    return placed;
}

void ArrangeDocumentWindows(UINT command) {
    std::vector<HWND> frames = DocumentFramesInZOrder();
    frames.erase(
        std::remove_if(frames.begin(), frames.end(), [](HWND f) { return !arrangeable(f); }),
        frames.end());
    ArrangeGeometry g{};
    g.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g.menuHeight = GetSystemMetrics(SM_CYMENU);
    g.area = RECT{0, 0, g.screenWidth, GetSystemMetrics(SM_CYSCREEN)};
    if (StripCarriesMenu()) g.area.top += g.menuHeight;

    std::vector<RECT> placed = ArrangementFor(command, g, static_cast<int>(frames.size()));
    if (placed.empty()) return;
    // From the bottom of the Z order to the top.
    std::size_t next = 0;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        // Skipped frames use up no slot, so next stays within placed, which has one entry per
        // frame.
        if (!hasClientHeight(*it)) continue;
        const RECT& r = placed[next++];
        MoveWindow(*it, r.left, r.top, r.right, r.bottom, TRUE);
    }
}

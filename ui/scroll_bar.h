// The program's own scroll bar, window class "ScrollClass": a flat light-grey bar with bevelled
// arrow buttons and thumb, 32-bit range and position, and a thumb drag that the right mouse
// button slows down for fine positioning. A bar is horizontal when its client area is wider than
// high. The owner (the parent window) is told of every new position and of the end of each
// scroll action.
#pragma once

#include "platform/kernel/wintypes.h"
#include "platform/user/window.h"

constexpr const char* kScrollClassName = "ScrollClass";

// The bar's state. Messages exchange it as 22 packed little-endian bytes in this order.
struct ScrollBarData {
    WORD visible = 1; // 1 while the bar is shown (the page is smaller than the range)
    LONG range = 1000;
    LONG position = 0; // kept within 0 ... range - page
    LONG page = 16;
    LONG trackStep = 100; // a click into the track beside the thumb
    LONG arrowStep = 10;
};
constexpr int kScrollBarDataSize = 22;
void PackScrollBarData(const ScrollBarData& data, BYTE out[kScrollBarDataSize]);
ScrollBarData UnpackScrollBarData(const BYTE in[kScrollBarDataSize]);
bool operator==(const ScrollBarData& a, const ScrollBarData& b);

namespace scrollbar {
// Messages to a bar.
constexpr UINT kGetData = 1025;      // lParam: 22 bytes receiving the data
constexpr UINT kSetData = 1026;      // wParam 1: no notification; lParam: 22 bytes, corrected
constexpr UINT kSetTrackStep = 1029; // lParam: the value
constexpr UINT kSetArrowStep = 1030;
constexpr UINT kSetRange = 1031;
constexpr UINT kSetPage = 1032;
constexpr UINT kLineBack = 2024; // position - arrowStep
constexpr UINT kLineForward = 2025;
constexpr UINT kPageBack = 2026; // position - trackStep
constexpr UINT kPageForward = 2027;
constexpr UINT kSetPosition = 2028; // lParam: the position
// Notifications to the owner: wParam the bar, lParam its 22 bytes.
constexpr UINT kPositionChanged = 1027;
constexpr UINT kScrollEnded = 1028; // also as wParam of 2024-2028: only tell the owner the end
constexpr WPARAM kNoNotify = 1;

constexpr int kButtonLength = 16;
constexpr int kMinThumb = 16;
} // namespace scrollbar

// Where the parts of a bar lie, recomputed from its client size before every paint and press.
struct ScrollBarLayout {
    bool horizontal = false;
    RECT firstButton{};
    RECT secondButton{};
    RECT track{};
    LONG usable = 0; // bar length - 31
    LONG extra = 0;  // what a thumb below its minimum length was lengthened by
    bool hasThumb = false;
    RECT thumb{};
    LONG thumbOffset = 0; // from the track's start
};
ScrollBarLayout ComputeScrollBarLayout(int width, int height, const ScrollBarData& data);

// Registers the class (once) and makes a visible 0 x 0 child bar; the owner moves it into place.
bool RegisterScrollBarClass();
HWND CreateScrollBar(HWND parent, int id);
// The data through messages 1025 / 1026 (the latter returns the corrected data).
ScrollBarData GetScrollBarData(HWND bar);
ScrollBarData SetScrollBarData(HWND bar, const ScrollBarData& data, bool notify);

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

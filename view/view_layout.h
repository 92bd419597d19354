// The layout of a document window (view, two scroll bars, the sidebar's place, the room of the
// rulers), zoom commands and fit modes, and scrolling. Everything works on the current document.
#pragma once

#include "platform/kernel/wintypes.h"

namespace layoutmode {
constexpr int kNormal = 0;
constexpr int kRepaint = 1;  // force a repaint of the whole view
constexpr int kPageMode = 2; // after a change of page mode
constexpr int kNoScroll = 4; // in the middle of a zoom: no bars, no scrolling
} // namespace layoutmode

namespace zoomcmd {
constexpr WORD k400 = 1000;
constexpr WORD k25 = 1008;
constexpr WORD kFitPage = 1010;
constexpr WORD kFitWidth = 1011;
constexpr WORD kNormalSize = 1012;
constexpr WORD kMagnifyIn = 13000;
constexpr WORD kMagnifyOut = 13001;
} // namespace zoomcmd

// Child ids of the frame's scroll bars.
constexpr int kVerticalBarId = 1;
constexpr int kHorizontalBarId = 2;
// Messages the view accepts to scroll by the signed amount in lParam.
constexpr UINT kScrollViewVertically = 2024;
constexpr UINT kScrollViewHorizontally = 2025;
constexpr UINT kStatusZoom = 111;

// Creates the vertical and the horizontal bar of a document window.
void CreateViewScrollBars(HWND frame);
HWND ViewScrollBar(HWND frame, int id);

void LayoutView(int mode);
// Zoom commands 1000-1012 and 13000/13001; (x, y) is the view point to keep in view.
void SetZoom(int x, int y, WORD command);
// The percent a zoom command asks for from the current percent; 0 for other commands.
int ZoomCommandPercent(WORD command, int currentPercent);
// The magnifier's steps on a bitmap of `pixels` across `widthUnits`: the percent at which one
// bitmap pixel covers 1, 2, 4 or 8 screen pixels, the next above (in) or below (out) the current
// percent. 0 when the object is too narrow to give steps.
int BitmapZoomStep(LONG pixels, LONG widthUnits, int currentPercent, bool zoomIn);

// Sets the scroll position (x truncated to a multiple of 8); with `blit` the contents move and
// only the uncovered strip is painted at once.
void ScrollViewTo(LONG x, LONG y, bool blit);
// True while ScrollViewTo runs: object repaints skip expensive re-layout.
bool ViewScrolling();

// The frame's handling of its scroll bars' notices (1027, 1028); true when taken.
bool HandleScrollBarNotice(UINT msg, WPARAM wParam, LPARAM lParam);
// The view's handling of 2024 / 2025; true when taken.
bool HandleViewScrollMessage(HWND view, UINT msg, LPARAM lParam);
// The wheel over the view, its rulers or the sidebar: three arrow steps a notch up and down,
// sideways with Shift (or a sideways wheel), and with Ctrl the next zoom level of the zoom
// commands about the pointer. True when taken.
bool HandleViewWheel(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
// The zoom command of the next level of the zoom menu above (in) or below the percent; 0 at
// the end of the levels.
WORD WheelZoomCommand(int currentPercent, bool zoomIn);

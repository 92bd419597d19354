// Painting the page view: paper and grey surround, grid dots, master-page and page objects in
// chain order, margin guides and band boundaries, and the guide lines on top. The same routine
// paints the view window, the PNG export and the benchmark.
#pragma once

#include "platform/kernel/wintypes.h"

namespace viewpaint {
constexpr int kObjectsOnly = 0; // PaintView: objects only, no background and no marks
constexpr int kFull = 2;
// Update areas smaller than this are painted into a memory bitmap first, so the user never sees
// the grey surround before the objects.
constexpr LONG kBufferedPaintLimit = 240000;
} // namespace viewpaint

// Draws into the current page DC (PageDC) within the current update rectangle, in the order:
// background and paper, grid, master-page objects, page objects, then (full paint) the margin
// guides when the document shows margins (with their drag handles unless `marks` is off).
void PaintView(int full);
// The update rectangle PaintView works within (view pixels).
void SetPaintArea(const RECT& area);
RECT PaintArea();

// While set, PaintView stops after the paper (the document is being rebuilt).
void SetSuppressDrawing(bool suppress);

// Whether the editing marks are drawn: the margin handles and the guide lines (an exported page
// leaves them out).
void SetPaintMarks(bool marks);
// Whether they are drawn now (the edited text's selection is such a mark too).
bool PaintMarksShown();

// A whole repaint of `area` of a view DC: PaintView(kFull) and the guide lines, through a memory
// bitmap when the area is below the buffered-paint limit.
void PaintPageArea(HDC hdc, const RECT& area, bool buffered);

// Each guide as a checkered line 2048 px long from the view's left or top edge.
void PaintGuideLines(HDC hdc, const RECT& area);

// Colours of the checkered lines.
constexpr COLORREF kGuideGreen = 0x008000;
constexpr COLORREF kLightGrey = 0xC0C0C0;
constexpr COLORREF kBandGrey = 0x808080;
constexpr int kGuideLength = 2048;

// The view window's WM_PAINT: the whole repaint of the update rectangle, buffered when small.
void PaintViewWindow(HDC hdc, const RECT& area);

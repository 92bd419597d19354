// Shapes drawn point by point (polygons, polylines, curves): the application-wide chain of the
// shape in progress, the click loop that fills it, and the record made from it at the end.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"

struct PointClicks {
    WORD tool = 0;
    bool pairs = false;   // curves: every clicked point is an anchor and its handle
    int lastPoint = 0;    // ends after this many clicked points (0: no such end)
    bool closing = false; // the feedback also shows the closing segment to the first point
    // After each new point, with the chain of the shape in progress (curves place their handles).
    void (*added)(HGLOBAL chain) = nullptr;
};

// Collects points from the press (view pixels, already snapped): each release adds the point
// where the pointer is, a move after it starts the next segment, and a double click, a press of
// the right button or more than 1020 chain items end the shape. The shape in progress is shown
// while clicking. Returns the chain (document units), which the caller owns; 0 when none.
HGLOBAL ClickPoints(HWND view, POINT press, const PointClicks& clicks);

// Makes a record of `type` holding the chain (undo state stored first), with the colour of the
// button that drew it. False, freeing the chain, when it holds fewer than `least` items or the
// record cannot be made.
bool CreateFromPoints(std::int16_t type, HGLOBAL chain, int least, bool rightButton);

// The chain being clicked (0 when none) and its drawing over the page: the points so far in the
// current colour and line width, as a polyline or, for the curve tools, as the curve.
HGLOBAL ShapeInProgress();
void PaintShapeInProgress(HDC dc);

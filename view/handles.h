// Where a record's corners, frame handles and label box lie in the view, and the drawing of the
// selection marks over the painted page.
#pragma once

#include <array>

#include "platform/kernel/wintypes.h"

// The record's bounds in view pixels, normalised (lines keep their points in drawing order in
// the bounds).
RECT RecordViewRect(const BYTE* record);
// The four view corners after rotation about the centre (positive angles turn counter-clockwise
// on screen), in the order top left, top right, bottom right, bottom left of the unrotated
// bounds.
std::array<POINT, 4> RecordCorners(const BYTE* record);
// The corners of a view rectangle turned by `rotation` (tenths of a degree) about `centre`.
std::array<POINT, 4> RotatedCorners(const RECT& rect, POINT centre, int rotation);
// A view point turned by `rotation` tenths of a degree about `centre`.
POINT RotatePoint(POINT p, POINT centre, int rotation);
// The bounding box of the rotated corners (the plain rectangle when unrotated).
RECT RecordBoundingRect(const BYTE* record);
// The eight frame handles in hit-code order: index i is code -2 - i.
std::array<POINT, 8> FrameHandlePoints(const BYTE* record);
// The most type handles shown and hit (a polygon's vertices, a curve's points).
constexpr int kMaxTypeHandles = 1024;
// The type's own handles (message 2); at most `capacity` are returned.
int TypeHandlePoints(BYTE* record, POINT* out, int capacity);

// The label box above a selected, unrotated record that has a label; false when it shows none.
bool LabelBox(BYTE* record, RECT* box);

// Draws the selection marks of the current page into `hdc`: frame and type handles of every
// selected record, corner marks under the rotate tool, and the label boxes. Nothing under the
// text tool.
void PaintSelectionMarks(HDC hdc);

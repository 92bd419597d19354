// Whole-picture engine operations over the access slots. Handles are DIB blocks; operations
// that make a new block return 0 on failure and leave their inputs unchanged.
#pragma once

#include "platform/kernel/wintypes.h"

// Copies min(source count, destination count) colour-table entries.
bool DibCopyColours(HGLOBAL destination, HGLOBAL source);
// Every pixel := the colour as matched by the picture's depth.
bool DibFill(HGLOBAL block, COLORREF colour);
// On a bound slot: the pixels with left <= x < right and top <= y < bottom (limited to the
// picture) take the colour.
void DibFillRect(int slot, int left, int top, int right, int bottom, COLORREF colour);
// A new picture of (right - left) x (bottom - top) at `depth` (0: the source's): the part inside
// the source is copied, the rest filled with `fill`; the colour table comes from the source.
HGLOBAL DibCrop(HGLOBAL block, int left, int top, int right, int bottom, COLORREF fill, int depth);
// Copies the source into the destination with its top left at (x, y), clipped. Mode 0 copies
// every pixel, 1 skips white source pixels, 2 copies only the white ones. Returns destination.
constexpr int kPasteAll = 0;
constexpr int kPasteSkipWhite = 1;
constexpr int kPasteOnlyWhite = 2;
HGLOBAL DibPaste(HGLOBAL destination, HGLOBAL source, int x, int y, int mode);
// The colour reference of one pixel (0 outside or for an unusable block).
COLORREF DibPixelColour(HGLOBAL block, int x, int y);
bool DibSetColourEntry(HGLOBAL block, int index, COLORREF colour);

// Long picture loops show that they are alive every so many rows (80 in fills and pastes, 40 in
// scaling, 20 in conversions) through this call; the program installs its busy cursor here.
using PictureProgress = void (*)();
void SetPictureProgress(PictureProgress progress);
// Called by the loops: `row` is the row just done, `every` the interval.
void ReportPictureProgress(int row, int every);

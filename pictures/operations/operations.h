// Picture operations that make a new picture from an old one. Each returns 0 when a block cannot
// be made or bound, leaving the source unchanged; angles are tenths of a degree.
#pragma once

#include "platform/kernel/wintypes.h"

// Nearest-neighbour resampling to new width x height (both >= 1), same depth and colour table.
HGLOBAL DibScale(HGLOBAL block, int newWidth, int newHeight);
// To depth 1, 4 (the fixed 16-colour table, no dithering), 8 (the 3-3-2 table) or 24.
HGLOBAL ConvertDepth(HGLOBAL block, int depth);
// The luma of every pixel, at depth 1, 4, 8 or 24 with a grey colour table.
HGLOBAL ConvertToGrey(HGLOBAL block, int depth);
// Error diffusion into the 16-colour table (a 4-bit result).
HGLOBAL Dither16(HGLOBAL block);
// Rotation of a 24-bit picture with bilinear interpolation; the corners take `background`.
HGLOBAL RotateSmooth(HGLOBAL block, int angle, COLORREF background);

// Rotation of a picture of any depth by three shears, nearest pixel, no interpolation; the
// result keeps the depth and colour table and its corners take `background`. Positive angles
// turn clockwise on the screen (the opposite sense of RotateSmooth).
HGLOBAL RotateShear(HGLOBAL block, int angle, COLORREF background);

// In-place operations: true when the picture was changed.
// Left-right (vertical false) or top-bottom (vertical true), at every depth.
bool Mirror(HGLOBAL block, bool vertical);
// Mode 0: pixels of exactly `find` become `replacement`; mode 1: pixels whose red, green and
// blue are each at least those of `find`.
constexpr int kReplaceExact = 0;
constexpr int kReplaceAtLeast = 1;
bool ReplaceColour(HGLOBAL block, COLORREF find, COLORREF replacement, int mode);
// Depths 1 and 24 invert every bit of the pixel area, depth 4 its colour table; depth 8 is
// refused (false, nothing changed).
bool Invert(HGLOBAL block);
// 24 bits only, levels 2..256: every byte mapped to one of `levels` evenly spaced values.
bool Posterize(HGLOBAL block, int levels);

// Filters of 24-bit pictures into new 24-bit pictures (0 for other depths or no memory).
// Sharpen takes a factor below 0, Smooth one above 0; the menu's are single precision.
HGLOBAL Sharpen(HGLOBAL block, float factor);
HGLOBAL Smooth(HGLOBAL block, float factor);
// The mean over a window of `window` x `window` pixels (clipped to the picture), window >= 1.
HGLOBAL BoxBlur(HGLOBAL block, int window);
// 255 where a channel is at least `threshold` and a neighbour's is below, else 0.
HGLOBAL Contour(HGLOBAL block, int threshold, bool eightNeighbours);
// The difference to the right neighbour around 128; the last column black.
HGLOBAL Relief(HGLOBAL block);

// Mesh distortion: a grid of columns x rows points (both >= 2, row by row, picture pixels) over
// a 24-bit source; the undistorted point (i, j) lies at (i (w-1)/(columns-1), j (h-1)/(rows-1)).
// Cells firstColumn..endColumn-1 and firstRow..endRow-1 are mapped forward onto the displaced
// mesh. Without a destination (0) a white 24-bit picture of the source's size is made. Returns
// the destination, or 0 on failure (a destination passed in is then left as it was).
struct WarpMesh {
    int columns = 0;
    int rows = 0;
    const POINT* points = nullptr; // columns x rows
};
struct WarpCells {
    int firstColumn = 0, endColumn = 0;
    int firstRow = 0, endRow = 0;
};
HGLOBAL Warp(HGLOBAL source, HGLOBAL destination, const WarpMesh& mesh, const WarpCells& cells);

// Luma with the weights 0.30, 0.59, 0.11.
constexpr int Luma(COLORREF c) {
    return (90 * GetRValue(c) + 177 * GetGValue(c) + 33 * GetBValue(c)) / 300;
}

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

// Luma with the weights 0.30, 0.59, 0.11.
constexpr int Luma(COLORREF c) {
    return (90 * GetRValue(c) + 177 * GetGValue(c) + 33 * GetBValue(c)) / 300;
}

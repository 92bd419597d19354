// Fills, crops, pastes and colour-table helpers over the access slots.
#include "pictures/engine.h"

#include <algorithm>

#include "pictures/dib.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

namespace {
// Pixel operations on DIB blocks that work at any supported depth by going through shared,
// numbered access slots. A block is bound to a slot, which is then positioned, read or written,
// and advanced pixel by pixel. Copies read through slot 0 and write through slot 1, whole-block
// fills use slot 2 and colour tables slot 3, so each call replaces whatever an earlier one had
// bound there.
PictureProgress progressCall = nullptr;
} // namespace

void SetPictureProgress(PictureProgress progress) {
    progressCall = progress;
}

void ReportPictureProgress(int row, int every) {
    // Fires on the last row of each group: with 80, after rows 79 and 159. The test for a positive
    // count also prevents a division by zero.
    if (progressCall && every > 0 && row % every == every - 1) progressCall();
}

bool DibCopyColours(HGLOBAL destination, HGLOBAL source) {
    if (!DibBind(source, 3)) return false;
    // A copy, not a reference, because binding the destination reuses slot 3.
    DibSlot from = Slot(3);
    if (!DibBind(destination, 3)) return false;
    DibSlot& to = Slot(3);
    // With 16 source and 256 destination entries, the first 16 are replaced and the other 240
    // stay.
    int n = std::min(from.colourCount, to.colourCount);
    std::copy(from.colours, from.colours + 4 * n, to.colours);
    return true;
}

void DibFillRect(int slot, int left, int top, int right, int bottom, COLORREF colour) {
    DibSlot& s = Slot(slot);
    if (s.handle == 0) return;
    // Right and bottom are exclusive. Clamping lets callers pass rectangles beyond the picture; an
    // empty or reversed one draws nothing.
    left = std::clamp(left, 0, static_cast<int>(s.width));
    right = std::clamp(right, 0, static_cast<int>(s.width));
    top = std::clamp(top, 0, static_cast<int>(s.height));
    bottom = std::clamp(bottom, 0, static_cast<int>(s.height));
    if (left >= right || top >= bottom) return;
    s.SetColour(s, colour);
    for (int y = top; y < bottom; ++y) {
        s.Seek(s, left, y);
        for (int x = left; x < right; ++x) {
            s.WriteCurrent(s);
            s.Next(s);
        }
        ReportPictureProgress(y - top, 80);
    }
}

bool DibFill(HGLOBAL block, COLORREF colour) {
    if (!DibBind(block, 2)) return false;
    DibSlot& s = Slot(2);
    DibFillRect(2, 0, 0, s.width, s.height, colour);
    return true;
}

// The rectangle may reach outside the source, and those parts keep the fill colour: -10 to 50 on a
// 30-pixel-wide picture gives 60 columns, with the source in 10..39. Depth 0 keeps the source
// depth. The caller owns the new block.
HGLOBAL DibCrop(HGLOBAL block, int left, int top, int right, int bottom, COLORREF fill, int depth) {
    int sourceDepth = DibDepth(block);
    if (!ValidateDibBlock(block)) return 0;
    if (depth == 0) depth = sourceDepth;
    HGLOBAL result = DibCreate(right - left, bottom - top, depth);
    if (result == 0) return 0;
    if (depth <= 8 && sourceDepth <= 8) DibCopyColours(result, block);
    if (!DibBind(block, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    DibFillRect(1, 0, 0, dst.width, dst.height, fill);
    int x0 = std::max(left, 0), x1 = std::min(right, static_cast<int>(src.width));
    int y0 = std::max(top, 0), y1 = std::min(bottom, static_cast<int>(src.height));
    // At equal depth raw pixel values are copied, which for indexed pictures relies on the colour
    // table copied above.
    bool direct = depth == sourceDepth;
    for (int y = y0; y < y1; ++y) {
        if (x0 >= x1) break;
        src.Seek(src, x0, y);
        dst.Seek(dst, x0 - left, y - top);
        for (int x = x0; x < x1; ++x) {
            src.ReadCurrent(src);
            if (direct)
                dst.current = src.current;
            else
                dst.SetColour(dst, src.GetColour(src));
            dst.WriteCurrent(dst);
            src.Next(src);
            dst.Next(dst);
        }
    }
    return result;
}

// Changes the destination in place and returns the same handle, even when binding fails.
HGLOBAL DibPaste(HGLOBAL destination, HGLOBAL source, int x, int y, int mode) {
    if (!DibBind(source, 0) || !DibBind(destination, 1)) return destination;
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
    // Clips in source coordinates: pasting 50 columns at x = 80 into a width of 100 copies 20.
    int sx1 = std::min(static_cast<int>(src.width), dst.width - x);
    int sy1 = std::min(static_cast<int>(src.height), dst.height - y);
    for (int sy = sy0; sy < sy1; ++sy) {
        if (sx0 >= sx1) break;
        src.Seek(src, sx0, sy);
        dst.Seek(dst, sx0 + x, sy + y);
        for (int sx = sx0; sx < sx1; ++sx) {
            src.ReadCurrent(src);
            COLORREF c = src.GetColour(src);
            bool white = c == 0xFFFFFF;
            if (mode == kPasteAll || (mode == kPasteSkipWhite && !white) ||
                (mode == kPasteOnlyWhite && white)) {
                dst.SetColour(dst, c);
                dst.WriteCurrent(dst);
            }
            // Both sides advance for skipped pixels too, or they would fall out of step.
            src.Next(src);
            dst.Next(dst);
        }
        ReportPictureProgress(sy - sy0, 80);
    }
    return destination;
}

// Failure and positions outside the picture also give 0, the same value as black.
COLORREF DibPixelColour(HGLOBAL block, int x, int y) {
    if (!DibBind(block, 0)) return 0;
    DibSlot& s = Slot(0);
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    s.GetPixel(s, x, y);
    return s.GetColour(s);
}

bool DibSetColourEntry(HGLOBAL block, int index, COLORREF colour) {
    if (!DibBind(block, 3)) return false;
    DibSlot& s = Slot(3);
    if (index < 0 || index >= s.colourCount) return false;
    BYTE* e = s.colours + 4 * index;
    // Table entries are stored blue, green, red, zero, the reverse of the colour reference.
    e[0] = GetBValue(colour);
    e[1] = GetGValue(colour);
    e[2] = GetRValue(colour);
    e[3] = 0;
    return true;
}

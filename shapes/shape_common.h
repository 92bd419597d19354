// Pieces the shape handlers share: payload blocks read with their sizes checked, repainting a
// record's area, the inverted feedback of handle drags and the drag loop itself.
#pragma once

#include <functional>

#include "foundation/units.h"
#include "platform/kernel/wintypes.h"

namespace shape {

// Two 16-bit values of a 4-byte payload block (corner sizes, pie angles); false when the block
// is missing or shorter than 4 bytes.
bool ReadPair(HGLOBAL block, std::int16_t& first, std::int16_t& second);
bool WritePair(HGLOBAL block, std::int16_t first, std::int16_t second);
// A new 4-byte block holding the pair (0 when memory runs out).
HGLOBAL NewPair(std::int16_t first, std::int16_t second);

// Invalidates the record's screen area (rotation and pen included) in the current view.
void RepaintRecord(const BYTE* record);

// The inverted drawing on the view used while a handle is dragged: null brush, R2_NOT and a
// one-pixel pen, so that drawing the same figure twice leaves the screen unchanged.
struct InvertedDrawing {
    HWND view = 0;
    HDC dc = 0;
    HGDIOBJ oldPen = 0;
    HGDIOBJ oldBrush = 0;
    int oldRop = 0;
    explicit InvertedDrawing(HWND v);
    ~InvertedDrawing();
    InvertedDrawing(const InvertedDrawing&) = delete;
    InvertedDrawing& operator=(const InvertedDrawing&) = delete;
};

// Follows the mouse on the current view while the button is held: `step` gets every pointer
// position (view pixels); the loop ends on the button's release, whose position is returned.
// `moved` tells whether any move arrived.
POINT TrackHandle(POINT start, const std::function<void(POINT)>& step, bool* moved = nullptr);

inline POINT FromScreenPoint(const ScreenPoint& p) {
    return POINT{p.x, p.y};
}

// What every new shape of the framed kinds takes on creation: frame handles, optionally the
// right to be rotated, and the current fill style when it is of its filled type.
void StartNewShape(BYTE* record, bool rotatable, bool filled);

} // namespace shape

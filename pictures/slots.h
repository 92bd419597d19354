// The bitmap engine's four access slots. An operation binds a picture to a slot and then reads
// and writes pixels through the nine operations chosen for the picture's depth at binding, so
// that pixel loops never test the depth and never allocate. By convention a source goes to
// slot 0 and a result to slot 1; slots 2 and 3 serve helpers that run inside other operations.
// A slot owns nothing: the block stays the caller's, and the next DibBind simply replaces it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kernel/wintypes.h"

constexpr int kDibSlots = 4;

struct DibSlot;
using DibPixelOp = void (*)(DibSlot& s, int x, int y);
using DibCursorOp = void (*)(DibSlot& s);
using DibSetColourOp = void (*)(DibSlot& s, COLORREF colour);
using DibGetColourOp = COLORREF (*)(const DibSlot& s);

struct DibSlot {
    HGLOBAL handle = 0;
    BYTE* header = nullptr;
    BYTE* colours = nullptr;
    BYTE* bits = nullptr;
    WORD width = 0;
    WORD height = 0;
    DWORD rowBytes = 0;
    BYTE depth = 0;
    WORD colourCount = 0;
    DWORD cursor = 0;  // byte offset of the current pixel from `bits`
    BYTE bitIndex = 0; // 1 bpp: bit 0 = most significant; 4 bpp: 0 = high nibble
    // 24 bpp: a colour reference; 1 bpp: 0 or 255; 4 bpp: index x 17; 8 bpp: the index.
    DWORD current = 0;
    DWORD lastColour = 0xFF000000u; // matches no colour reference after binding
    BYTE lastIndex = 0;

    DibPixelOp PutPixel = nullptr; // inside the picture: seek and write `current`
    DibPixelOp GetPixel = nullptr; // inside the picture: seek and read into `current`
    DibCursorOp WriteCurrent = nullptr;
    DibCursorOp ReadCurrent = nullptr;
    DibPixelOp Seek = nullptr; // no bounds check
    DibCursorOp Next = nullptr;
    DibCursorOp Prev = nullptr;
    DibSetColourOp SetColour = nullptr; // `current` := the value standing for the colour
    DibGetColourOp GetColour = nullptr; // the colour reference of `current`

    // Indices the pixels use, found by one scan the first time an all-zero table entry might be
    // taken as free: an entry that pixels use is never overwritten by a new colour.
    bool usageKnown = false;
    std::array<bool, 256> indexUsed{};
};

// The slot of that number (0..3).
DibSlot& Slot(int number);
// Fills the slot from a valid block; false (slot cleared) for handle 0, a block that does not
// validate, or a slot number outside 0..3.
bool DibBind(HGLOBAL block, int slot);
// Clears a slot (tests; callers that want no stale pointers after freeing a block).
void DibUnbind(int slot);

// The colour reference of colour-table entry i of a bound slot (0 outside the table).
COLORREF SlotTableColour(const DibSlot& s, int index);

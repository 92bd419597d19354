// The DIB block: a movable global block holding, without gaps, a device-independent bitmap in
// the Windows layout (a 40-byte BITMAPINFOHEADER, the colour table, the pixel bits). It is the
// payload of bitmap objects and what the picture readers deliver, the page sections carry and
// the clipboard exchanges. Every block that comes from outside is checked by ValidateDib before
// the engine touches it; created blocks are valid by construction.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"

namespace dib {

// Header field offsets.
constexpr DWORD kHeaderSize = 40;
constexpr int kWidth = 4;
constexpr int kHeight = 8;
constexpr int kPlanes = 12;
constexpr int kBitCount = 14;
constexpr int kCompression = 16;
constexpr int kImageSize = 20;
constexpr int kXResolution = 24;
constexpr int kYResolution = 28;
constexpr int kColoursUsed = 32;
constexpr int kImportantColours = 36;

// Created blocks end in this many bytes that are never read (kept zero).
constexpr DWORD kSlack = 32;
// Largest block DibCreate makes; larger pictures are refused rather than half-allocated.
constexpr std::uint64_t kMaxBlockBytes = 0x7FFFFFFFull;
constexpr int kMaxSide = 65535;

// Bytes of one pixel row, padded to a multiple of 4 (64-bit so that no size wraps).
constexpr std::uint64_t RowBytes(std::uint64_t width, int depth) {
    return ((width * static_cast<std::uint64_t>(depth) + 31) / 32) * 4;
}
// Bytes of the default colour table of a depth: 2^depth entries of 4 bytes, none for 24 bits.
constexpr DWORD DefaultTableBytes(int depth) {
    return depth <= 8 ? 4u << depth : 0u;
}

// Where the parts of a valid block lie.
struct Layout {
    int width = 0;
    int height = 0;
    int depth = 0;
    DWORD rowBytes = 0;
    DWORD colourCount = 0;   // entries in the colour table
    DWORD coloursOffset = 0; // from the start of the block
    DWORD bitsOffset = 0;
    std::uint64_t bitsBytes = 0; // height x rowBytes
};

// Reads and checks the header of `length` bytes at `block`: header size 40, one plane, no
// compression, depth 1, 4, 8 or 24, 1 <= width, height <= 65535, colours used <= 2^depth (256
// for 24 bits), and colour table and bits inside the block, all sizes counted in 64 bits.
// False (and `out` untouched) for anything else.
bool ReadLayout(const void* block, std::uint64_t length, Layout* out);

} // namespace dib

// The one check for DIB blocks from files, page sections, the clipboard and undo.
bool ValidateDib(const void* block, std::uint64_t length);
// The same for a global block (its whole allocated size).
bool ValidateDibBlock(HGLOBAL block);

// A new block of width x height at depth 1, 4, 8 or 24 with the default colour table; the bits
// are zero. 0 for any other depth, a size outside 1..65535 or a block above the size cap.
HGLOBAL DibCreate(int width, int height, int depth);
// Bits per pixel from the header (0 for an unusable handle).
int DibDepth(HGLOBAL block);
// Width and height (low 16 bits of the header fields); false for an unusable handle.
bool DibSize(HGLOBAL block, int* width, int* height);
// The layout of a valid block; false (out untouched) when the block does not validate.
bool DibLayout(HGLOBAL block, dib::Layout* out);

// The default colour tables of the indexed depths, as colour references (red in the low byte).
COLORREF DefaultColour(int depth, int index);

// Places a picture from a reader as a new bitmap object on the current page with its top left
// at `insertion` (document units): asks the large-picture question when the picture is big and
// scales it on Yes, gives it the default size and creates the object (type 409, flags 0x2001).
// Takes ownership of `dib` in every case (freed when nothing is placed). Returns the new
// object's id, or 0 when nothing was placed (an invalid block, a failed scaling, a full page).
LONG PlacePicture(HGLOBAL dib, POINT insertion);

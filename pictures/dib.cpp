// DIB block layout, the validation of blocks from outside, and creation of new blocks.
#include "pictures/dib.h"

#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace dib {

// `out` is filled only after all checks pass, so it is unchanged on failure; it may be null when
// only the verdict matters. Bytes beyond the pixel data are accepted.
bool ReadLayout(const void* block, std::uint64_t length, Layout* out) {
    if (block == nullptr || length < kHeaderSize) return false;
    const auto* h = static_cast<const BYTE*>(block);
    if (bytes::getU32(h) != kHeaderSize) return false;
    if (bytes::getU16(h + kPlanes) != 1 || bytes::getU32(h + kCompression) != 0) return false;
    int depth = bytes::getU16(h + kBitCount);
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return false;
    std::int64_t width = bytes::getI32(h + kWidth);
    std::int64_t height = bytes::getI32(h + kHeight);
    // Both sides are read as signed numbers, so a top-down bitmap, which stores a negative height,
    // is refused here.
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return false;
    std::uint64_t used = bytes::getU32(h + kColoursUsed);
    std::uint64_t limit = depth == 24 ? 256 : (1u << depth);
    if (used > limit) return false;
    // A stored count of 0 means a full table up to 8 bits, so 16 entries at depth 4. At depth 24
    // it means no table, but up to 256 stored entries are accepted and counted into the pixel
    // offset.
    std::uint64_t count = (used == 0 && depth <= 8) ? limit : used;
    std::uint64_t row = RowBytes(static_cast<std::uint64_t>(width), depth);
    std::uint64_t bitsOffset = kHeaderSize + 4 * count;
    std::uint64_t bitsBytes = row * static_cast<std::uint64_t>(height);
    // The sum is formed in 64 bits, so large sides cannot wrap round to a small size that would
    // pass.
    if (bitsOffset + bitsBytes > length) return false;
    if (out != nullptr) {
        out->width = static_cast<int>(width);
        out->height = static_cast<int>(height);
        out->depth = depth;
        out->rowBytes = static_cast<DWORD>(row);
        out->colourCount = static_cast<DWORD>(count);
        out->coloursOffset = kHeaderSize;
        out->bitsOffset = static_cast<DWORD>(bitsOffset);
        out->bitsBytes = bitsBytes;
    }
    return true;
}

} // namespace dib

bool ValidateDib(const void* block, std::uint64_t length) {
    return dib::ReadLayout(block, length, nullptr);
}

// The allocated size is the limit, so a header that claims more pixels than the block holds is
// refused. The layout contains offsets, not pointers, and stays usable after the unlock.
bool DibLayout(HGLOBAL block, dib::Layout* out) {
    if (block == 0) return false;
    const void* p = GlobalLock(block);
    bool ok = p != nullptr && dib::ReadLayout(p, GlobalSize(block), out);
    if (p != nullptr) GlobalUnlock(block);
    return ok;
}

bool ValidateDibBlock(HGLOBAL block) {
    return DibLayout(block, nullptr);
}

COLORREF DefaultColour(int depth, int index) {
    static constexpr COLORREF kSixteen[16] = {
        RGB(0, 0, 0),     RGB(0, 0, 128),   RGB(0, 128, 0),     RGB(0, 128, 128),
        RGB(128, 0, 0),   RGB(128, 0, 128), RGB(128, 128, 0),   RGB(128, 128, 128),
        RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),   RGB(255, 0, 0),
        RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255), RGB(192, 192, 192)};
    switch (depth) {
    case 1:
        return index == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    case 4:
        return kSixteen[index & 15];
    case 8:
        if ((index & 0xFF) == 0) return 0;
        // The index splits into three bits of red, three of green and two of blue. 0xB6 has red 5,
        // green 5 and blue 2, which gives 180, 180, 170.
        return RGB(static_cast<BYTE>(36 * ((index >> 5) & 7)),
                   static_cast<BYTE>(36 * ((index >> 2) & 7)), static_cast<BYTE>(85 * (index & 3)));
    default:
        return 0;
    }
}

// The caller owns the new block; 0 means an unsupported depth, a side out of range or a failed
// allocation. The pixels start as zero bits.
HGLOBAL DibCreate(int width, int height, int depth) {
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return 0;
    if (width < 1 || width > dib::kMaxSide || height < 1 || height > dib::kMaxSide) return 0;
    std::uint64_t row = dib::RowBytes(static_cast<std::uint64_t>(width), depth);
    std::uint64_t table = dib::DefaultTableBytes(depth);
    std::uint64_t size =
        row * static_cast<std::uint64_t>(height) + table + dib::kHeaderSize + dib::kSlack;
    // Checked before the cast to DWORD, which could otherwise cut the size and allocate too
    // little.
    if (size > dib::kMaxBlockBytes) return 0;
    HGLOBAL h = GlobalAlloc(GHND, static_cast<DWORD>(size));
    if (h == 0) return 0;
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (p == nullptr) {
        GlobalFree(h);
        return 0;
    }
    // Blocks start zeroed, so resolution, image size and colour counts are already 0.
    bytes::putU32(p, dib::kHeaderSize);
    bytes::putI32(p + dib::kWidth, width);
    bytes::putI32(p + dib::kHeight, height);
    bytes::putU16(p + dib::kPlanes, 1);
    bytes::putU16(p + dib::kBitCount, static_cast<WORD>(depth));
    BYTE* colours = p + dib::kHeaderSize;
    // The table size is in bytes, four to an entry, stored as blue, green, red and zero.
    for (DWORD i = 0; i < table / 4; ++i) {
        COLORREF c = DefaultColour(depth, static_cast<int>(i));
        colours[4 * i] = GetBValue(c);
        colours[4 * i + 1] = GetGValue(c);
        colours[4 * i + 2] = GetRValue(c);
        colours[4 * i + 3] = 0;
    }
    GlobalUnlock(h);
    return h;
}

// Reads the depth field without validating the rest. A block that cannot be locked or is shorter
// than a header gives 0.
int DibDepth(HGLOBAL block) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    if (p == nullptr) return 0;
    int depth = GlobalSize(block) >= dib::kHeaderSize ? bytes::getU16(p + dib::kBitCount) : 0;
    GlobalUnlock(block);
    return depth;
}

// Takes the low 16 bits of each side, exact up to 65535. The outputs stay untouched on failure, so
// callers that ignore the result set them to 0 first.
bool DibSize(HGLOBAL block, int* width, int* height) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    if (p == nullptr) return false;
    bool ok = GlobalSize(block) >= dib::kHeaderSize;
    if (ok) {
        if (width) *width = bytes::getU16(p + dib::kWidth);
        if (height) *height = bytes::getU16(p + dib::kHeight);
    }
    GlobalUnlock(block);
    return ok;
}

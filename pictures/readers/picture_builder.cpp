/*
 * Allocates a memory block and lays it out as a DIB: header, colour table, pixel rows, then a
 * zeroed tail. The builder keeps the block locked from create until release or destruction, so its
 * raw pointers stay valid while rows are filled. Size refusals go to one global note, where a
 * later one replaces an earlier one. On the input side, take checks the length before a read
 * advances, and one failure makes every later read fail.
 */
#include "pictures/readers/picture_builder.h"

#include <cstring>
#include <utility>

#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace pictures {
namespace {

constexpr std::uint32_t kHeaderBytes = 40;
constexpr std::uint32_t kSlackBytes = 32;

// The 16-colour table (red, green, blue): index bits 4 = red, 2 = green, 1 = blue, and the
// bright half after dark grey. White is 14 and light grey 15.
constexpr std::uint8_t kSixteenColours[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},  {128, 0, 0},   {128, 0, 128},
    {128, 128, 0}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0},    {0, 255, 255}, {255, 0, 0},
    {255, 0, 255}, {255, 255, 0},   {255, 255, 255}, {192, 192, 192}};

bool validDepth(unsigned depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 24;
}

} // namespace

// Rounds up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 units, 16
// bytes.
std::uint64_t DibRowBytes(std::uint64_t width, unsigned depth) {
    return (width * depth + 31) / 32 * 4;
}

PictureBuilder::~PictureBuilder() {
    if (handle_ != 0) {
        GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
}

namespace {
SizeRefusal g_sizeRefusal;
} // namespace

void NoteSizeRefusal(std::uint64_t width, std::uint64_t height) {
    g_sizeRefusal = SizeRefusal{true, width, height};
}

void ForgetSizeRefusal() {
    g_sizeRefusal = SizeRefusal{};
}

SizeRefusal LastSizeRefusal() {
    return g_sizeRefusal;
}

bool PictureBuilder::create(std::uint32_t width, std::uint32_t height, unsigned depth) {
    // A builder that still holds a block refuses, since overwriting handle_ would leak it; after
    // release() it can create again.
    if (handle_ != 0 || !validDepth(depth)) return false;
    if (width == 0 || height == 0) return false;
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        NoteSizeRefusal(width, height);
        return false;
    }
    // Computed in 64 bits: 65535 x 65535 at 24 bits needs about 12.9 GB, which would wrap in 32
    // bits and could pass the limit. Below the limit, the later cast to DWORD loses nothing.
    const std::uint64_t rowBytes = DibRowBytes(width, depth);
    const std::uint64_t pixelBytes = rowBytes * height;
    if (pixelBytes > kMaxPictureBytes) {
        NoteSizeRefusal(width, height);
        return false;
    }
    const unsigned colours = depth <= 8 ? 1u << depth : 0u;
    const std::uint64_t total = kHeaderBytes + 4u * colours + pixelBytes + kSlackBytes;
    // GHND zeroes the block, so header fields not written below stay 0 (compression 0 means
    // uncompressed) and colour 0 is already black.
    const HGLOBAL handle = GlobalAlloc(GHND, static_cast<DWORD>(total));
    if (handle == 0) return false;
    auto* block = static_cast<std::uint8_t*>(GlobalLock(handle));
    if (block == nullptr) {
        GlobalFree(handle);
        return false;
    }
    // The fields are set before the colours, because setColour checks the index against depth_ and
    // writes through block_.
    handle_ = handle;
    block_ = block;
    width_ = width;
    height_ = height;
    depth_ = depth;
    rowBytes_ = static_cast<std::uint32_t>(rowBytes);
    bits_ = block + kHeaderBytes + 4u * colours;

    bytes::putU32(block, kHeaderBytes);
    bytes::putI32(block + 4, static_cast<std::int32_t>(width));
    bytes::putI32(block + 8, static_cast<std::int32_t>(height));
    bytes::putU16(block + 12, 1);
    bytes::putU16(block + 14, static_cast<std::uint16_t>(depth));
    // In the 8-bit cube, index 182 is red 5, green 5, blue 2, giving 180, 180, 170; index 255
    // gives 252, 252, 255, not pure white.
    if (depth == 1) {
        setColour(1, 255, 255, 255);
    } else if (depth == 4) {
        for (unsigned i = 0; i < 16; ++i)
            setColour(i, kSixteenColours[i][0], kSixteenColours[i][1], kSixteenColours[i][2]);
    } else if (depth == 8) {
        // A 3-3-2 colour cube: index = red level × 32 + green level × 4 + blue level.
        for (unsigned i = 1; i < 256; ++i)
            setColour(i, static_cast<std::uint8_t>(36 * ((i >> 5) & 7)),
                      static_cast<std::uint8_t>(36 * ((i >> 2) & 7)),
                      static_cast<std::uint8_t>(85 * (i & 3)));
    }
    return true;
}

// Entries are stored blue, green, red, 0. An index past the table is ignored, so at 24 bits
// nothing is written.
void PictureBuilder::setColour(unsigned index, std::uint8_t red, std::uint8_t green,
                               std::uint8_t blue) {
    if (index >= colourCount()) return;
    std::uint8_t* entry = block_ + kHeaderBytes + 4 * index;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
}

void PictureBuilder::clearColours(unsigned from) {
    for (unsigned i = from; i < colourCount(); ++i)
        std::memset(block_ + kHeaderBytes + 4 * i, 0, 4);
}

void PictureBuilder::setResolution(std::int32_t xPerMetre, std::int32_t yPerMetre) {
    bytes::putI32(block_ + 24, xPerMetre);
    bytes::putI32(block_ + 28, yPerMetre);
}

void PictureBuilder::copyColours(const PictureBuilder& from) {
    if (from.depth_ != depth_ || block_ == nullptr) return;
    std::memcpy(block_ + kHeaderBytes, from.block_ + kHeaderBytes, 4u * colourCount());
}

void PictureBuilder::swap(PictureBuilder& other) {
    std::swap(handle_, other.handle_);
    std::swap(block_, other.block_);
    std::swap(bits_, other.bits_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(rowBytes_, other.rowBytes_);
    std::swap(depth_, other.depth_);
}

// Clearing handle_ keeps the destructor from freeing the block. Size and depth stay readable, but
// row pointers are no longer valid. Returns 0 without a block.
HGLOBAL PictureBuilder::release() {
    const HGLOBAL handle = handle_;
    if (handle != 0) GlobalUnlock(handle);
    handle_ = 0;
    block_ = nullptr;
    bits_ = nullptr;
    return handle;
}

// Comparing with remaining() rather than adding to pos_ avoids overflow for huge counts. The
// caller advances pos_.
bool ByteReader::take(std::size_t count) {
    if (!ok_ || count > remaining()) {
        ok_ = false;
        return false;
    }
    return true;
}

// The end itself is a valid position. After an earlier failure a seek still moves but returns
// false, as the failure is kept.
bool ByteReader::seek(std::size_t position) {
    if (position > size_) return fail();
    pos_ = position;
    return ok_;
}

bool ByteReader::skip(std::size_t count) {
    if (!take(count)) return false;
    pos_ += count;
    return true;
}

std::uint8_t ByteReader::u8() {
    if (!take(1)) return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::u16le() {
    if (!take(2)) return 0;
    const std::uint16_t v = bytes::getU16(data_ + pos_);
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32le() {
    if (!take(4)) return 0;
    const std::uint32_t v = bytes::getU32(data_ + pos_);
    pos_ += 4;
    return v;
}

std::uint16_t ByteReader::u16be() {
    if (!take(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::u32be() {
    if (!take(4)) return 0;
    const std::uint8_t* b = data_ + pos_;
    pos_ += 4;
    // Each byte is widened first, since as an int a top byte of 0x80 or more would reach the sign
    // bit. Bytes 12 34 56 78 (hex) give 0x12345678.
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
}

bool ByteReader::bytes(void* to, std::size_t count) {
    if (!take(count)) return false;
    std::memcpy(to, data_ + pos_, count);
    pos_ += count;
    return true;
}

} // namespace pictures

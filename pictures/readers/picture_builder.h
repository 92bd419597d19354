// A DIB block being filled by a file reader: 40-byte header, a full colour table for the
// indexed depths, bottom-up rows padded to 4 bytes. The block is freed unless released, so a
// reader that gives up half way leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/wintypes.h"

namespace pictures {

// Largest pixel area a reader allocates. Files can claim any size; this keeps a damaged
// header from asking for gigabytes (an A4 page at 600 dpi in true colour is about 100 MiB).
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{256} << 20;
constexpr std::uint32_t kMaxPictureSide = 65535;

// A colour component of a pixel with `alpha` (255 opaque) laid over white paper, rounded to
// the nearest level.
inline std::uint8_t OverWhite(std::uint8_t component, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((component * alpha + 255u * (255u - alpha) + 127u) / 255u);
}
// A reader that refuses a picture for its size notes the size, so that the user is told the
// limit rather than that the format is unknown. ReadRasterFile forgets the note first.
struct SizeRefusal {
    bool refused = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};
void NoteSizeRefusal(std::uint64_t width, std::uint64_t height);
void ForgetSizeRefusal();
SizeRefusal LastSizeRefusal();

// Bytes of one stored row: width × depth bits rounded up to a multiple of 4 bytes.
std::uint64_t DibRowBytes(std::uint64_t width, unsigned depth);

class PictureBuilder {
public:
    PictureBuilder() = default;
    ~PictureBuilder();
    PictureBuilder(const PictureBuilder&) = delete;
    PictureBuilder& operator=(const PictureBuilder&) = delete;

    // Allocates the block with the engine's default colour table for the depth (1, 4, 8 or
    // 24). Fails for other depths, empty or oversized pictures and allocation failures.
    bool create(std::uint32_t width, std::uint32_t height, unsigned depth);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    unsigned depth() const { return depth_; }
    std::uint32_t rowBytes() const { return rowBytes_; }
    unsigned colourCount() const { return depth_ <= 8 ? 1u << depth_ : 0u; }

    // Row y of the picture, 0 = top.
    std::uint8_t* row(std::uint32_t y) {
        return bits_ + static_cast<std::size_t>(height_ - 1 - y) * rowBytes_;
    }
    // Stored row s, 0 = bottom (the order of the bits in the block).
    std::uint8_t* storedRow(std::uint32_t s) {
        return bits_ + static_cast<std::size_t>(s) * rowBytes_;
    }
    std::uint8_t* bits() { return bits_; }
    std::size_t bitsSize() const { return static_cast<std::size_t>(rowBytes_) * height_; }

    void setColour(unsigned index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void clearColours(unsigned from); // entries from `from` to the end become 0,0,0,0
    void setResolution(std::int32_t xPerMetre, std::int32_t yPerMetre);
    // The colour table of another picture of the same depth.
    void copyColours(const PictureBuilder& from);
    // Exchanges the two pictures (blocks, sizes and tables).
    void swap(PictureBuilder& other);

    // Hands the block to the caller (unlocked); the builder forgets it.
    HGLOBAL release();

private:
    HGLOBAL handle_ = 0;
    std::uint8_t* block_ = nullptr;
    std::uint8_t* bits_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t rowBytes_ = 0;
    unsigned depth_ = 0;
};

// Bounded reading of an in-memory file. Every read checks the remaining length; a failed
// read leaves `ok` false and yields zeros, so parsers can test once after a group of fields.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t size() const { return size_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    const std::uint8_t* here() const { return data_ + pos_; }
    const std::uint8_t* data() const { return data_; }
    bool ok() const { return ok_; }

    bool seek(std::size_t position);
    bool skip(std::size_t count);
    std::uint8_t u8();
    std::uint16_t u16le();
    std::uint32_t u32le();
    std::uint16_t u16be();
    std::uint32_t u32be();
    bool bytes(void* to, std::size_t count);
    bool fail() {
        ok_ = false;
        return false;
    }

private:
    bool take(std::size_t count);
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace pictures

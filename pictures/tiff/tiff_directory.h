// The first image file directory of a TIFF file, read tag by tag where the values lie.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures::tiff {

// Bounded access to the file in its byte order: reads outside the file give 0 and mark the
// file as damaged.
class TiffFile {
public:
    TiffFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Reads the byte order mark and magic number; false for anything but a TIFF header.
    bool open(std::uint32_t& firstDirectory);

    std::uint16_t ReadU16(std::uint64_t at) const;
    std::uint32_t ReadU32(std::uint64_t at) const;
    bool contains(std::uint64_t at, std::uint64_t bytes) const {
        return at <= size_ && bytes <= size_ - at;
    }
    bool bigEndian() const { return bigEndian_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool damaged() const { return damaged_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_ = false;
    mutable bool damaged_ = false;
};

enum TagType : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// An array of SHORT or LONG values in the file.
struct TagArray {
    bool present = false;
    std::uint16_t type = kLong;
    std::uint32_t count = 0;
    std::uint64_t at = 0; // file position of the first value (the entry itself when inline)

    std::uint32_t value(const TiffFile& file, std::uint32_t index) const {
        return type == kShort ? file.ReadU16(at + 2ull * index) : file.ReadU32(at + 4ull * index);
    }
};

struct TiffDirectory {
    std::uint32_t width = 0, height = 0;
    bool hasWidth = false, hasHeight = false;
    unsigned samplesPerPixel = 1;
    unsigned bitsPerSample[4] = {1, 1, 1, 1};
    unsigned bitsCount = 0;
    unsigned compression = 1;
    unsigned photometric = 0xFFFF; // none given
    unsigned planar = 1;
    unsigned predictor = 1;
    unsigned fillOrder = 1;
    unsigned sampleFormat = 1;
    unsigned orientation = 1;
    std::uint32_t t4Options = 0;
    std::uint32_t rowsPerStrip = 0; // 0: one strip for the whole picture
    std::uint32_t tileWidth = 0, tileLength = 0;
    TagArray offsets, byteCounts; // strips, or tiles when tileWidth is set
    TagArray colourMap;
    double xResolution = 1.0, yResolution = 1.0;
    unsigned resolutionUnit = 2;
};

// Reads the first directory. Fails for tags of the wrong type or count and for values that
// cannot describe a picture.
bool ReadDirectory(const TiffFile& file, std::uint32_t at, TiffDirectory& d);

} // namespace pictures::tiff

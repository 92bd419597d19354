/*
 * Checks the TIFF header and turns the directory it points at into a TiffDirectory. TiffFile
 * learns its byte order in open, so that call comes before any other read; ReadDirectory then
 * walks the 12-byte entries, finds where the values of each one lie and hands it to apply. Strip
 * or tile tables and the colour map are kept only as file positions and read later through
 * TagArray::value, so the file's bytes must stay available. Fields without an entry keep their
 * defaults.
 */
#include "pictures/tiff/tiff_directory.h"

namespace pictures::tiff {
namespace {

// Zero marks a type without a known size; such an entry counts as zero bytes and is refused only
// if apply checks its tag.
unsigned typeBytes(std::uint16_t type) {
    switch (type) {
    case kByte:
    case kAscii:
        return 1;
    case kShort:
        return 2;
    case kLong:
        return 4;
    case kRational:
        return 8;
    default:
        return 0;
    }
}

struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::uint64_t valueAt; // where the values start: inside the entry or at its offset
};

bool isShortOrLong(const Entry& e) {
    return e.type == kShort || e.type == kLong;
}

bool single(const Entry& e, std::uint16_t type) {
    return e.type == type && e.count == 1;
}

// The type, checked by the caller, decides the width of the read, because a SHORT fills only the
// first half of the four-byte field: in a big-endian file 00 05 00 00 is 5 as a SHORT but 327680
// as a LONG.
std::uint32_t scalar(const TiffFile& f, const Entry& e) {
    return e.type == kShort ? f.ReadU16(e.valueAt) : f.ReadU32(e.valueAt);
}

double rational(const TiffFile& f, const Entry& e) {
    const std::uint32_t numerator = f.ReadU32(e.valueAt), denominator = f.ReadU32(e.valueAt + 4);
    // A zero denominator gives 0.0, which perMetre in the reader turns into a resolution of 0.
    return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
}

TagArray array(const Entry& e) {
    return {true, e.type, e.count, e.valueAt};
}

// One entry into the directory; false when a tag the reader uses is malformed.
bool apply(const TiffFile& f, const Entry& e, TiffDirectory& d) {
    switch (e.tag) {
    case 254:
        return single(e, kLong);
    case 256:
        if (!isShortOrLong(e) || e.count != 1) return false;
        d.width = scalar(f, e), d.hasWidth = true;
        return true;
    case 257:
        if (!isShortOrLong(e) || e.count != 1) return false;
        d.height = scalar(f, e), d.hasHeight = true;
        return true;
    case 258:
        // Four is the size of bitsPerSample. The count is kept for chooseLayout, which compares it
        // with samplesPerPixel once all entries are read.
        if (e.type != kShort || e.count == 0 || e.count > 4) return false;
        d.bitsCount = e.count;
        for (unsigned i = 0; i < e.count; ++i)
            d.bitsPerSample[i] = f.ReadU16(e.valueAt + 2 * i);
        return true;
    case 259:
        if (!single(e, kShort)) return false;
        d.compression = f.ReadU16(e.valueAt);
        return true;
    case 262:
        if (!single(e, kShort)) return false;
        d.photometric = f.ReadU16(e.valueAt);
        return true;
    case 266:
        if (!single(e, kShort)) return false;
        d.fillOrder = f.ReadU16(e.valueAt);
        return true;
    case 273:
    case 324:
        if (!isShortOrLong(e)) return false;
        d.offsets = array(e);
        return true;
    case 274:
        if (!single(e, kShort)) return false;
        d.orientation = f.ReadU16(e.valueAt);
        return true;
    case 277:
        if (!single(e, kShort)) return false;
        d.samplesPerPixel = f.ReadU16(e.valueAt);
        return true;
    case 278:
        if (!isShortOrLong(e) || e.count != 1) return false;
        d.rowsPerStrip = scalar(f, e);
        return true;
    case 279:
    case 325:
        if (!isShortOrLong(e)) return false;
        d.byteCounts = array(e);
        return true;
    case 282:
        if (!single(e, kRational)) return false;
        d.xResolution = rational(f, e);
        return true;
    case 283:
        if (!single(e, kRational)) return false;
        d.yResolution = rational(f, e);
        return true;
    case 284:
        if (!single(e, kShort)) return false;
        d.planar = f.ReadU16(e.valueAt);
        return true;
    case 292:
        if (!single(e, kLong)) return false;
        d.t4Options = f.ReadU32(e.valueAt);
        return true;
    case 296:
        if (!single(e, kShort)) return false;
        d.resolutionUnit = f.ReadU16(e.valueAt);
        return true;
    case 317:
        if (!single(e, kShort)) return false;
        d.predictor = f.ReadU16(e.valueAt);
        return true;
    case 320:
        if (e.type != kShort) return false;
        // The length is checked in ReadTiff, when the bits per pixel are known: 8 bits need 3 x
        // 256 = 768 values.
        d.colourMap = array(e);
        return true;
    case 322:
        if (!isShortOrLong(e) || e.count != 1) return false;
        d.tileWidth = scalar(f, e);
        return true;
    case 323:
        if (!isShortOrLong(e) || e.count != 1) return false;
        d.tileLength = scalar(f, e);
        return true;
    case 339:
        if (e.type != kShort || e.count == 0) return false;
        d.sampleFormat = f.ReadU16(e.valueAt);
        return true;
    default:
        return true; // tags the reader does not use
    }
}

} // namespace

bool TiffFile::open(std::uint32_t& firstDirectory) {
    if (size_ < 8) return false;
    if (data_[0] == 'I' && data_[1] == 'I')
        bigEndian_ = false;
    else if (data_[0] == 'M' && data_[1] == 'M')
        bigEndian_ = true;
    else
        return false;
    // The 42 is stored in the file's own byte order, so bigEndian_ has to be set first.
    if (ReadU16(2) != 42) return false;
    firstDirectory = ReadU32(4);
    // An offset of 0 to 7 would put the directory inside the header.
    return firstDirectory > 7;
}

std::uint16_t TiffFile::ReadU16(std::uint64_t at) const {
    if (!contains(at, 2)) {
        // The flag is never cleared, so a caller can make several reads and test damaged() once
        // afterwards.
        damaged_ = true;
        return 0;
    }
    const std::uint8_t* p = data_ + at;
    return static_cast<std::uint16_t>(bigEndian_ ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
}

std::uint32_t TiffFile::ReadU32(std::uint64_t at) const {
    if (!contains(at, 4)) {
        damaged_ = true;
        return 0;
    }
    const std::uint8_t* p = data_ + at;
    // Each byte is widened before its shift, since 0x80 or more shifted by 24 does not fit a
    // signed int.
    return bigEndian_ ? (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                            (std::uint32_t{p[2]} << 8) | p[3]
                      : p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                            (std::uint32_t{p[3]} << 24);
}

bool ReadDirectory(const TiffFile& f, std::uint32_t at, TiffDirectory& d) {
    const unsigned entries = f.ReadU16(at);
    if (f.damaged() || !f.contains(at + 2ull, 12ull * entries)) return false;
    for (unsigned i = 0; i < entries; ++i) {
        const std::uint64_t p = at + 2ull + 12ull * i;
        Entry e{f.ReadU16(p), f.ReadU16(p + 2), f.ReadU32(p + 4), p + 8};
        // The product is taken in 64 bits so that a huge count cannot wrap to a small size. Two
        // SHORTs take 4 bytes and stay in the entry; three take 6, so the field holds their offset
        // instead.
        const std::uint64_t bytes = std::uint64_t{typeBytes(e.type)} * e.count;
        if (bytes > 4) {
            e.valueAt = f.ReadU32(p + 8);
            // Values elsewhere must lie inside the file; unknown types are only skipped.
            if (typeBytes(e.type) != 0 && !f.contains(e.valueAt, bytes)) {
                // The picture cannot be read properly without these values, so the directory
                // fails; other entries are dropped, and a misplaced text does not cost the
                // picture.
                if (e.tag == 258 || e.tag == 273 || e.tag == 279 || e.tag == 282 || e.tag == 283 ||
                    e.tag == 320 || e.tag == 324 || e.tag == 325 || e.tag == 339)
                    return false;
                continue;
            }
        }
        if (!apply(f, e, d)) return false;
    }
    return !f.damaged();
}

} // namespace pictures::tiff

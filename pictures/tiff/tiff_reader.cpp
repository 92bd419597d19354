// TIFF pictures: the first image, in strips or tiles, bilevel, grey, palette or RGB.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/readers/format_readers.h"
#include "pictures/readers/input_pages.h"
#include "pictures/readers/orientation.h"
#include "pictures/readers/picture_builder.h"
#include "pictures/tiff/tiff_decoders.h"
#include "pictures/tiff/tiff_directory.h"

namespace pictures {
namespace {

using tiff::TiffDirectory;
using tiff::TiffFile;

// These are the numbers stored in the file and compared directly with the directory's fields, so
// the values must not be renumbered. A photometric value outside the list is refused by
// chooseLayout, an unlisted compression by decodeSegment.
enum Photometric : unsigned { kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2, kPalette = 3 };
enum Compression : unsigned {
    kNone = 1,
    kHuffman = 2,
    kGroup3 = 3,
    kGroup4 = 4,
    kLzw = 5,
    kDeflate = 8,
    kDeflateOld = 32946,
    kPackBits = 32773
};

// Picked once for the picture by chooseLayout and then followed by copyRow for each row.
enum class Copy {
    Direct,     // file rows are picture rows (1, 4 or 8 bits per pixel)
    Grey,       // one sample of each pixel, 8 or 16 bits, into an 8-bit index
    Indices,    // palette indices of any width up to 8 bits
    Rgb8,       // contiguous 8-bit red, green, blue
    RgbSamples, // contiguous or planar samples of other widths
};

// Filled by chooseLayout before any pixel is read. The depth is that of the picture being made,
// while pixelBits describes the file's rows, so the two can differ: 2-bit palette indices become a
// 4-bit picture.
struct Layout {
    unsigned depth = 0;
    Copy copy = Copy::Direct;
    unsigned planesRead = 1; // separate planes to read (3 for planar RGB)
    unsigned pixelBits = 0;  // bits of one pixel in a contiguous file row
    bool invert = false;     // WhiteIsZero: turn the picture's bits over afterwards
};

bool isFax(unsigned compression) {
    return compression == kHuffman || compression == kGroup3 || compression == kGroup4;
}

// A single stored width applies to all samples, and a sample beyond the stored widths takes the
// last one. With widths 8, 8 and four samples, samples 2 and 3 are read as 8 bits too.
unsigned bits(const TiffDirectory& d, unsigned sample) {
    return d.bitsPerSample[d.bitsCount <= 1 ? 0 : std::min(sample, d.bitsCount - 1)];
}

bool chooseLayout(const TiffDirectory& d, Layout& l) {
    const unsigned spp = d.samplesPerPixel;
    if (spp == 0 || spp > 4 || d.bitsCount > spp) return false;
    // Signed 8-bit grey samples are shown by their bytes as they lie, as libtiff's tools and
    // the common viewers show them.
    const bool signedGrey = d.sampleFormat == 2 && spp == 1 && bits(d, 0) == 8 &&
                            (d.photometric == kWhiteIsZero || d.photometric == kBlackIsZero);
    if (d.sampleFormat != 1 && !signedGrey) return false;
    if (d.planar != 1 && d.planar != 2) return false;
    l.pixelBits = 0;
    for (unsigned s = 0; s < spp; ++s) {
        if (bits(d, s) == 0 || (bits(d, s) > 8 && bits(d, s) != 16)) return false;
        l.pixelBits += bits(d, s);
    }
    if (d.planar == 2) l.pixelBits = bits(d, 0);
    if (isFax(d.compression) && (spp != 1 || bits(d, 0) != 1)) return false;
    const unsigned b = bits(d, 0);
    switch (d.photometric) {
    case kWhiteIsZero:
    case kBlackIsZero:
        // Fax codes name the colours of the paper: a BlackIsZero fax file holds its white
        // runs as zero bits, which are black. Modified Huffman keeps white as white for both
        // values, as such files have always been read here.
        l.invert = isFax(d.compression) ? d.photometric == kBlackIsZero && d.compression != kHuffman
                                        : d.photometric == kWhiteIsZero;
        if (spp == 1 && b == 2) {
            // Four levels, held as indices of a 4-bit picture; the table gives the levels.
            l.depth = 4;
            l.copy = Copy::Indices;
            l.invert = false;
            return true;
        }
        if (spp == 1 && (b == 1 || b == 4 || b == 8)) {
            l.depth = b;
            l.copy = Copy::Direct;
            return true;
        }
        if (b == 8 || b == 16) {
            l.depth = 8;
            l.copy = Copy::Grey;
            return true;
        }
        return false;
    case kPalette: {
        if (d.planar != 1 || l.pixelBits > 8) return false;
        l.depth = l.pixelBits <= 4 ? 4 : 8;
        l.copy = l.pixelBits == l.depth && spp == 1 ? Copy::Direct : Copy::Indices;
        return d.colourMap.present;
    }
    case kRgb:
        if (spp < 3) return false;
        l.depth = 24;
        if (d.planar == 2) {
            l.planesRead = 3;
            l.copy = Copy::RgbSamples;
        } else {
            const bool eight =
                bits(d, 0) == 8 && bits(d, 1) == 8 && bits(d, 2) == 8 && l.pixelBits == 8 * spp;
            l.copy = eight ? Copy::Rgb8 : Copy::RgbSamples;
        }
        return true;
    default:
        return false;
    }
}

// One sample of `width` bits at bit offset `at` of a row, scaled to 8 bits.
std::uint8_t sampleAt(const std::uint8_t* row, std::uint64_t at, unsigned width, bool bigEndian) {
    // The 8-bit and 16-bit cases index whole bytes, so they need the offset to fall on a byte
    // boundary. Of 16 bits only the high byte is kept, which comes first in a big-endian file and
    // second otherwise.
    if (width == 8) return row[at / 8];
    if (width == 16) return row[at / 8 + (bigEndian ? 0 : 1)];
    unsigned v = 0;
    for (unsigned i = 0; i < width; ++i, ++at)
        v = (v << 1) | ((row[at / 8] >> (7 - (at & 7))) & 1u);
    // The multiplier spreads the sample over the 8-bit range: for 4 bits it is 255 / 15 = 17, so
    // 10 becomes 170.
    return static_cast<std::uint8_t>(v * (255 / ((1u << width) - 1)));
}

// Gathers the bits from the highest down, as sampleAt does, but leaves the value unscaled because
// it is a colour number and not a brightness.
unsigned indexAt(const std::uint8_t* row, std::uint64_t at, unsigned width) {
    unsigned v = 0;
    for (unsigned i = 0; i < width; ++i, ++at)
        v = (v << 1) | ((row[at / 8] >> (7 - (at & 7))) & 1u);
    return v;
}

// Copies `count` pixels of one decoded file row into the picture row from pixel x0 on.
void copyRow(const TiffDirectory& d, const Layout& l, bool bigEndian, const std::uint8_t* src,
             std::uint8_t* dst, std::uint32_t x0, std::uint32_t count, unsigned plane) {
    const unsigned spp = d.samplesPerPixel;
    switch (l.copy) {
    case Copy::Direct:
        // The division by 8 is exact because x0 is 0 for strips and a multiple of 16 for tiles.
        // The length is rounded up to whole bytes: 13 pixels of 1 bit copy 2 bytes.
        std::memcpy(dst + std::size_t{x0} * l.depth / 8, src,
                    (std::size_t{count} * l.depth + 7) / 8);
        break;
    case Copy::Grey: {
        const unsigned step = l.pixelBits;
        for (std::uint32_t i = 0; i < count; ++i)
            dst[x0 + i] = sampleAt(src, std::uint64_t{i} * step, bits(d, 0), bigEndian);
        break;
    }
    case Copy::Indices:
        for (std::uint32_t i = 0; i < count; ++i) {
            const unsigned v = indexAt(src, std::uint64_t{i} * l.pixelBits, l.pixelBits);
            const std::uint32_t x = x0 + i;
            if (l.depth == 8)
                dst[x] = static_cast<std::uint8_t>(v);
            else
                dst[x / 2] = static_cast<std::uint8_t>(dst[x / 2] | (v << ((x & 1) ? 0 : 4)));
        }
        break;
    case Copy::Rgb8: {
        std::uint8_t* p = dst + 3 * std::size_t{x0};
        for (std::uint32_t i = 0; i < count; ++i, src += spp, p += 3) {
            // The picture keeps blue first and red last, the reverse of the file's order. A fourth
            // sample is passed over by the step of spp.
            p[0] = src[2];
            p[1] = src[1];
            p[2] = src[0];
        }
        break;
    }
    case Copy::RgbSamples: {
        std::uint8_t* p = dst + 3 * std::size_t{x0};
        if (d.planar == 2) {
            const unsigned width = bits(d, plane);
            // Each call fills one colour of the pixels and leaves the other two alone, so three
            // passes complete a row. Plane 0, red, lands at byte 2 of the pixel and plane 2, blue,
            // at byte 0.
            for (std::uint32_t i = 0; i < count; ++i)
                p[3 * i + 2 - plane] = sampleAt(src, std::uint64_t{i} * width, width, bigEndian);
        } else {
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint64_t at = std::uint64_t{i} * l.pixelBits;
                for (unsigned s = 0; s < 3; ++s) {
                    // The offset advances by each sample's own width, which lets samples of
                    // unequal widths be read from one packed pixel.
                    p[3 * i + 2 - s] = sampleAt(src, at, bits(d, s), bigEndian);
                    at += bits(d, s);
                }
            }
        }
        break;
    }
    }
}

// Mirrors each byte by swapping nibbles, then pairs, then single bits: 0x01 becomes 0x10, then
// 0x40, then 0x80.
void reverseBits(std::vector<std::uint8_t>& data) {
    for (std::uint8_t& b : data) {
        unsigned v = b;
        v = ((v & 0xF0) >> 4) | ((v & 0x0F) << 4);
        v = ((v & 0xCC) >> 2) | ((v & 0x33) << 2);
        v = ((v & 0xAA) >> 1) | ((v & 0x55) << 1);
        b = static_cast<std::uint8_t>(v);
    }
}

// Decodes one strip or tile into `out` (rows × rowBytes, zero where the data falls short).
bool decodeSegment(const TiffDirectory& d, const std::uint8_t* data, std::size_t size,
                   std::uint32_t width, std::uint32_t rows, std::size_t rowBytes,
                   std::vector<std::uint8_t>& out) {
    const std::size_t capacity = rowBytes * rows;
    out.resize(capacity);
    std::size_t written = 0;
    switch (d.compression) {
    case kNone:
        if (size < capacity) return false; // an uncompressed strip must hold its rows
        written = capacity;
        std::memcpy(out.data(), data, written);
        break;
    case kLzw:
        written = tiff::DecodeLzwStrip(data, size, out.data(), capacity);
        break;
    case kDeflate:
    case kDeflateOld:
        written = tiff::InflateStrip(data, size, out.data(), capacity);
        break;
    case kPackBits:
        written = tiff::DecodePackBitsStrip(data, size, out.data(), rowBytes, rows);
        break;
    case kHuffman:
    case kGroup3:
    case kGroup4: {
        std::fill(out.begin(), out.end(), std::uint8_t{0xFF}); // unreached rows stay white
        const auto coding = d.compression == kHuffman  ? tiff::FaxCoding::ModifiedHuffman
                            : d.compression == kGroup3 ? tiff::FaxCoding::Group3
                                                       : tiff::FaxCoding::Group4;
        tiff::DecodeFax(data, size, coding, (d.t4Options & 1) != 0, (d.t4Options & 4) != 0, width,
                        rows, out.data(), rowBytes);
        return true;
    }
    default:
        return false;
    }
    // What the data did not reach is zero.
    std::memset(out.data() + written, 0, capacity - written);
    return true;
}

// Works in place on one decoded row and must run exactly once for it, before copyRow reads it.
// False means the predictor or its sample width is not handled, and ReadTiff then gives up the
// picture.
bool undoPredictor(const TiffDirectory& d, bool bigEndian, std::uint8_t* row, std::size_t rowBytes,
                   std::uint32_t width) {
    if (d.predictor == 1) return true;
    if (d.predictor != 2) return false;
    // Differencing is undone only for LZW and Deflate; with other codings a predictor of 2 is
    // ignored.
    if (d.compression != kLzw && d.compression != kDeflate && d.compression != kDeflateOld)
        return true;
    // The distance between samples of the same colour: neighbours in a separate plane, a whole
    // pixel apart in a contiguous row.
    const unsigned samples = d.planar == 2 ? 1 : d.samplesPerPixel;
    const unsigned b = bits(d, 0);
    if (b == 8) {
        tiff::UndoHorizontalDifferencing(
            row, std::min<std::size_t>(rowBytes, std::size_t{width} * samples), samples);
        return true;
    }
    if (b == 16) {
        tiff::UndoHorizontalDifferencing16(row, std::size_t{width} * samples, samples, bigEndian);
        return true;
    }
    return false;
}

// The map stores all reds, then all greens, then all blues. With 4-bit pixels there are 16
// entries, so colour 5 is made of values 5, 21 and 37. ReadTiff has checked that the map is long
// enough.
void readColourMap(const TiffFile& f, const TiffDirectory& d, const Layout& l,
                   PictureBuilder& out) {
    out.clearColours(0);
    const unsigned entries = 1u << l.pixelBits;
    // Colour maps hold 16-bit components; the high byte is the 8-bit one (so c x 257 and
    // c x 256 both give c). Some writers store 8-bit values instead: a map without any value
    // above 255 is taken as it is.
    bool eightBit = true;
    for (unsigned i = 0; i < 3 * entries && eightBit; ++i)
        eightBit = d.colourMap.value(f, i) <= 255;
    auto component = [&](unsigned index) {
        const unsigned v = d.colourMap.value(f, index);
        return static_cast<std::uint8_t>(eightBit ? v : v >> 8);
    };
    for (unsigned i = 0; i < entries && i < out.colourCount(); ++i)
        out.setColour(i, component(i), component(entries + i), component(2 * entries + i));
}

void setGreyRamp(const TiffDirectory& d, const Layout& l, PictureBuilder& out) {
    if (l.depth == 1) return;
    if (l.pixelBits == 2) {
        out.clearColours(4);
        for (unsigned i = 0; i < 4; ++i) {
            const auto v =
                static_cast<std::uint8_t>(d.photometric == kWhiteIsZero ? 255 - 85 * i : 85 * i);
            out.setColour(i, v, v, v);
        }
        return;
    }
    const unsigned step = 256u >> l.depth;
    for (unsigned i = 0; i < out.colourCount(); ++i) {
        const auto v = static_cast<std::uint8_t>(i * std::max(step, 1u));
        out.setColour(i, v, v, v);
    }
}

// Unit 3 counts per centimetre; units 1 and 2 are both taken as per inch. 300 per inch gives 11811
// after truncation. An unknown unit, or a result that is not positive or not below 2e9, gives 0,
// and the range test must precede the cast.
std::int32_t perMetre(double resolution, unsigned unit) {
    double factor = 0;
    if (unit == 1 || unit == 2) factor = 39.37007874015748;
    if (unit == 3) factor = 100;
    const double v = resolution * factor;
    return v > 0 && v < 2e9 ? static_cast<std::int32_t>(v) : 0;
}

} // namespace

HGLOBAL ReadTiff(const std::uint8_t* data, std::size_t size) {
    TiffFile file(data, size);
    std::uint32_t first = 0;
    TiffDirectory d;
    if (!file.open(first) || !tiff::ReadDirectory(file, first, d)) return 0;
    if (!d.hasWidth || !d.hasHeight || !d.offsets.present) return 0;
    Layout l;
    if (!chooseLayout(d, l)) return 0;
    if (d.compression == kGroup3 && (d.t4Options & ~std::uint32_t{5}) != 0) return 0;
    const bool tiled = d.tileWidth != 0 || d.tileLength != 0;
    if (tiled &&
        (d.tileWidth == 0 || d.tileLength == 0 || d.tileWidth % 16 != 0 || d.tileLength % 16 != 0))
        return 0;
    if (d.colourMap.present && l.depth <= 8 && d.photometric == kPalette &&
        d.colourMap.count < 3u << l.pixelBits)
        return 0;

    const std::uint32_t width = d.width, height = d.height;
    if (width == 0 || height == 0) return 0;
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        NoteSizeRefusal(width, height);
        return 0;
    }
    // A segment is a strip of whole rows or a tile; RowsPerStrip 0 or beyond the height means
    // one strip for the whole picture.
    const std::uint32_t segmentWidth = tiled ? d.tileWidth : width;
    const std::uint32_t segmentRows =
        tiled ? d.tileLength
              : (d.rowsPerStrip == 0 || d.rowsPerStrip > height ? height : d.rowsPerStrip);
    if (segmentWidth > kMaxPictureSide || segmentRows > kMaxPictureSide) return 0;
    const std::uint32_t across = (width + segmentWidth - 1) / segmentWidth;
    const std::uint32_t down = (height + segmentRows - 1) / segmentRows;
    const std::uint64_t perPlane = std::uint64_t{across} * down;
    const std::uint64_t needed = perPlane * l.planesRead;
    if (d.offsets.count < needed || (d.byteCounts.present && d.byteCounts.count < needed)) return 0;
    const unsigned rowBits = d.planar == 2 ? bits(d, 0) : l.pixelBits;

    // No strip expands more than its coding allows (LZW 4096 bytes a 9-bit code, Deflate about
    // 1032 to 1, PackBits 128 bytes from 2, uncompressed not at all, fax rows at least one bit
    // each): a file far too short for its picture is damaged, and the picture is not made.
    const std::uint64_t pictureBytes = std::uint64_t{width} * height * l.pixelBits / 8;
    const std::uint64_t available = std::uint64_t{size} + 1;
    switch (d.compression) {
    case kNone:
        if (pictureBytes > available) return 0;
        break;
    case kLzw:
        if (pictureBytes > available * 3641) return 0;
        break;
    case kDeflate:
    case kDeflateOld:
        if (pictureBytes > available * 1032) return 0;
        break;
    case kPackBits:
        if (pictureBytes > available * 64) return 0;
        break;
    default:
        if (height > available * 8) return 0;
        break;
    }

    PictureBuilder out;
    if (!out.create(width, height, l.depth)) return 0;
    if (d.photometric == kPalette)
        readColourMap(file, d, l, out);
    else if (l.depth <= 8)
        setGreyRamp(d, l, out);

    std::vector<std::uint8_t> segment, raw;
    for (unsigned plane = 0; plane < l.planesRead; ++plane) {
        const unsigned planeBits = d.planar == 2 ? bits(d, plane) : rowBits;
        const std::size_t rowBytes = (std::size_t{segmentWidth} * planeBits + 7) / 8;
        for (std::uint64_t s = 0; s < perPlane; ++s) {
            const std::uint32_t index = static_cast<std::uint32_t>(plane * perPlane + s);
            const std::uint32_t sx = static_cast<std::uint32_t>(s % across) * segmentWidth;
            const std::uint32_t sy = static_cast<std::uint32_t>(s / across) * segmentRows;
            const std::uint32_t rows = tiled ? segmentRows : std::min(segmentRows, height - sy);
            const std::uint64_t offset = d.offsets.value(file, index);
            const std::uint64_t count = d.byteCounts.present
                                            ? d.byteCounts.value(file, index)
                                            : size - std::min<std::uint64_t>(offset, size);
            if (file.damaged() || !file.contains(offset, count)) return 0;
            const std::uint8_t* source = data + offset;
            if (d.fillOrder == 2) {
                raw.assign(source, source + count);
                reverseBits(raw);
                source = raw.data();
            }
            if (!decodeSegment(d, source, static_cast<std::size_t>(count), segmentWidth, rows,
                               rowBytes, segment))
                return 0;
            ReleaseInput(data + offset, static_cast<std::size_t>(count));
            const std::uint32_t visible = std::min(segmentWidth, width - sx);
            for (std::uint32_t r = 0; r < rows && sy + r < height; ++r) {
                std::uint8_t* row = segment.data() + r * rowBytes;
                if (!undoPredictor(d, file.bigEndian(), row, rowBytes, segmentWidth)) return 0;
                copyRow(d, l, file.bigEndian(), row, out.row(sy + r), sx, visible, plane);
            }
        }
    }
    if (l.invert)
        for (std::uint8_t *p = out.bits(), *end = p + out.bitsSize(); p != end; ++p)
            *p = static_cast<std::uint8_t>(~*p);
    if (!ApplyOrientation(out, d.orientation)) return 0;
    const std::int32_t xPerMetre = perMetre(d.xResolution, d.resolutionUnit);
    const std::int32_t yPerMetre = perMetre(d.yResolution, d.resolutionUnit);
    if (d.orientation >= 5 && d.orientation <= 8)
        out.setResolution(yPerMetre, xPerMetre); // columns became rows
    else
        out.setResolution(xPerMetre, yPerMetre);
    return out.release();
}

} // namespace pictures

// Windows bitmaps: BMP files, bare DIBs, and the run-length coded pictures of RLE files.
#include <algorithm>
#include <cstring>

#include "pictures/readers/format_readers.h"
#include "pictures/readers/input_pages.h"
#include "pictures/readers/picture_builder.h"

namespace pictures {
namespace {

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct BmpHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows stored top-down
    unsigned planes = 0;
    unsigned depth = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
    std::uint32_t masks[3] = {0, 0, 0}; // red, green, blue for 16- and 32-bit pixels
    bool core = false;                  // 12-byte header: 3-byte colour entries
};

bool knownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

// Reads the information header at the reader's position and leaves the reader behind it
// (and behind the bit-field masks that follow a 40-byte header).
bool readHeader(ByteReader& in, BmpHeader& h) {
    const std::size_t start = in.position();
    h.headerSize = in.u32le();
    if (!in.ok() || !knownHeaderSize(h.headerSize)) return false;
    if (h.headerSize == 12) {
        h.core = true;
        h.width = in.u16le();
        h.height = in.u16le();
        h.planes = in.u16le();
        h.depth = in.u16le();
        return in.ok();
    }
    h.width = static_cast<std::int32_t>(in.u32le());
    h.height = static_cast<std::int32_t>(in.u32le());
    h.planes = in.u16le();
    h.depth = in.u16le();
    h.compression = in.u32le();
    in.u32le(); // image size: recomputed from the picture, never trusted
    h.xResolution = static_cast<std::int32_t>(in.u32le());
    h.yResolution = static_cast<std::int32_t>(in.u32le());
    h.coloursUsed = in.u32le();
    in.u32le(); // important colours
    if (!in.ok()) return false;
    // A 40-byte header is followed by the masks; the later versions carry them at offset
    // 40 of the header. 64 bytes is the OS/2 header, whose compressions beyond 2 mean other
    // things.
    if (h.headerSize == 64 && h.compression > kRle4) return false;
    if (h.compression == kBitFields && h.headerSize != 64)
        for (std::uint32_t& mask : h.masks)
            mask = in.u32le();
    if (!in.ok()) return false;
    return h.headerSize == 40 || in.seek(start + h.headerSize);
}

// Whether the engine can hold the picture; fills in the masks of plain 16- and 32-bit pixels.
bool acceptHeader(BmpHeader& h) {
    if (h.planes != 1 || h.width <= 0 || h.height == 0) return false;
    if (h.width > kMaxPictureSide || h.height > kMaxPictureSide || h.height < -65535) {
        NoteSizeRefusal(static_cast<std::uint64_t>(h.width),
                        static_cast<std::uint64_t>(h.height < 0 ? -std::int64_t{h.height} : h.height));
        return false;
    }
    switch (h.depth) {
    case 1:
    case 24:
        return h.compression == kRgb;
    case 4:
        return h.compression == kRgb || h.compression == kRle4;
    case 8:
        return h.compression == kRgb || h.compression == kRle8;
    case 16:
    case 32:
        if (h.compression == kRgb) {
            if (h.depth == 16) {
                h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
            } else {
                h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
            }
            return true;
        }
        return h.compression == kBitFields;
    default:
        return false;
    }
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    unsigned shift = 0;
    std::uint32_t max = 0; // largest value of the field, 0 for an empty mask

    explicit Channel(std::uint32_t mask) {
        if (mask == 0) return;
        while ((mask & 1) == 0)
            mask >>= 1, ++shift;
        max = mask;
    }
    std::uint8_t operator()(std::uint32_t pixel, std::uint32_t mask) const {
        if (max == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

void convertBitFieldRow(const BmpHeader& h, const std::uint8_t* src, std::uint8_t* dst,
                        std::uint32_t width) {
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    const unsigned step = h.depth / 8;
    for (std::uint32_t x = 0; x < width; ++x, src += step, dst += 3) {
        const std::uint32_t pixel =
            step == 2 ? std::uint32_t{src[0]} | (std::uint32_t{src[1]} << 8)
                      : std::uint32_t{src[0]} | (std::uint32_t{src[1]} << 8) |
                            (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[3]} << 24);
        dst[0] = blue(pixel, h.masks[2]);
        dst[1] = green(pixel, h.masks[1]);
        dst[2] = red(pixel, h.masks[0]);
    }
}

bool readUncompressed(const BmpHeader& h, ByteReader& in, PictureBuilder& out) {
    const std::uint32_t width = out.width(), height = out.height();
    const std::uint64_t fileRow = DibRowBytes(width, h.depth);
    const std::uint64_t lastRow = (std::uint64_t{width} * h.depth + 7) / 8;
    // The last row may lack its padding; anything shorter is a damaged file.
    if (in.remaining() < fileRow * (height - 1) + lastRow) return false;
    const std::uint8_t* bits = in.here();
    const bool topDown = h.height < 0;
    for (std::uint32_t s = 0; s < height; ++s) {
        const std::uint8_t* src = bits + fileRow * (topDown ? height - 1 - s : s);
        std::uint8_t* dst = out.storedRow(s);
        if (h.depth == 16 || h.depth == 32)
            convertBitFieldRow(h, src, dst, width);
        else
            std::memcpy(dst, src, static_cast<std::size_t>(lastRow));
        // Every 64 rows, the file's rows copied so far are no longer needed.
        if (!topDown && (s + 1) % 64 == 0)
            ReleaseInput(bits + fileRow * (s - 63), static_cast<std::size_t>(fileRow * 64));
    }
    return true;
}

// Run-length coded bits (RLE8, RLE4): pairs of count and value, escapes for end of line,
// end of picture, a jump, and literal runs padded to 16 bits. Pixels outside the picture
// are dropped; skipped pixels keep index 0.
bool readRunLength(const BmpHeader& h, ByteReader& in, PictureBuilder& out) {
    const bool four = h.depth == 4;
    const std::uint32_t width = out.width(), height = out.height();
    std::uint32_t x = 0, s = 0; // s counts stored rows, 0 = bottom
    auto put = [&](std::uint8_t index) {
        if (x < width && s < height) {
            std::uint8_t* row = out.storedRow(s);
            if (four) {
                const unsigned shift = (x & 1) ? 0 : 4;
                row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | ((index & 15) << shift));
            } else {
                row[x] = index;
            }
        }
        ++x;
    };
    while (s < height) {
        const std::uint8_t count = in.u8();
        const std::uint8_t value = in.u8();
        if (!in.ok()) return true; // a missing end mark leaves the rest at index 0
        if (count > 0) {
            if (x >= width) continue;
            for (unsigned i = 0; i < count && x < width; ++i)
                put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        switch (value) {
        case 0:
            x = 0, ++s;
            break;
        case 1:
            return true;
        case 2: {
            const std::uint8_t dx = in.u8(), dy = in.u8();
            x += dx;
            s += dy;
            break;
        }
        default: {
            const unsigned literalBytes = four ? (value + 1u) / 2 : value;
            // A literal cut off by the end of the file keeps the pixels it still has.
            const std::size_t present = std::min<std::size_t>(literalBytes, in.remaining());
            const unsigned pixels = present == literalBytes
                                        ? value
                                        : static_cast<unsigned>(four ? 2 * present : present);
            const std::uint8_t* literal = in.here();
            for (unsigned i = 0; i < pixels; ++i)
                put(four ? ((i & 1) ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i]);
            if (present < literalBytes) return true;
            in.skip(literalBytes + (literalBytes & 1));
            if (!in.ok()) return true;
        }
        }
    }
    return true;
}

} // namespace

HGLOBAL ReadBmp(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    // A file header gives the offset of the bits; a bare DIB has them after its colours.
    std::size_t bitsOffset = 0;
    const bool fileHeader = size >= 14 && data[0] == 'B' && data[1] == 'M';
    if (fileHeader) {
        in.skip(10);
        bitsOffset = in.u32le();
    }
    BmpHeader h;
    if (!readHeader(in, h) || !acceptHeader(h)) return 0;

    const unsigned depth = h.depth <= 8 ? h.depth : 24;
    const unsigned tableSize = h.depth <= 8 ? 1u << h.depth : 0u;
    // Colours listed in the file; a 24-bit file may list some that no pixel uses.
    const std::uint64_t listed = h.coloursUsed != 0 ? h.coloursUsed : tableSize;
    const unsigned entryBytes = h.core ? 3 : 4;

    PictureBuilder out;
    const std::uint32_t height = static_cast<std::uint32_t>(h.height < 0 ? -h.height : h.height);
    if (!out.create(static_cast<std::uint32_t>(h.width), height, depth)) return 0;
    const std::size_t tableStart = in.position();
    const std::uint64_t readable = std::min<std::uint64_t>(listed, tableSize);
    if (in.remaining() < readable * entryBytes) return 0;
    out.clearColours(0);
    for (unsigned i = 0; i < readable; ++i) {
        const std::uint8_t* entry = in.here() + std::size_t{i} * entryBytes;
        out.setColour(i, entry[2], entry[1], entry[0]);
    }
    const std::uint64_t bitsStart =
        fileHeader ? std::uint64_t{bitsOffset} : tableStart + listed * entryBytes;
    if (bitsStart > size || !in.seek(static_cast<std::size_t>(bitsStart))) return 0;

    const bool ok = h.compression == kRle8 || h.compression == kRle4
                        ? h.height > 0 && readRunLength(h, in, out)
                        : readUncompressed(h, in, out);
    if (!ok) return 0;
    if (h.xResolution > 0 && h.yResolution > 0) out.setResolution(h.xResolution, h.yResolution);
    return out.release();
}

} // namespace pictures

// Targa pictures: colour-mapped, true-colour (15/16, 24, 32 bits) and grey, raw or run-length
// coded, with the origin at either corner. Every kind becomes a 24-bit picture.
#include <cstring>
#include <vector>

#include "pictures/readers/format_readers.h"
#include "pictures/readers/input_pages.h"
#include "pictures/readers/picture_builder.h"
#include "platform/kernel/bytes.h"

namespace pictures {
namespace {

// Values of the type field once its run-length bit (8) is removed: file types 9, 10 and 11 are
// handled as 1, 2 and 3.
enum ImageType : unsigned { kMapped = 1, kTrueColour = 2, kGrey = 3 };

struct Bgr {
    std::uint8_t b, g, r;
};

// A 15- or 16-bit pixel: x RRRRR GGGGG BBBBB, little-endian.
Bgr fromRgb555(std::uint16_t v) {
    // Copies the top three bits into the low end so that the full range is reached: 31 gives 248 |
    // 7 = 255 and 16 gives 128 | 4 = 132. A plain shift would stop at 248.
    auto widen = [](unsigned five) { return static_cast<std::uint8_t>((five << 3) | (five >> 2)); };
    return {widen(v & 31u), widen((v >> 5) & 31u), widen((v >> 10) & 31u)};
}

// `p` must have `bytes` readable bytes. The default case serves both 3 and 4; the fourth byte of a
// 32-bit pixel is ignored.
Bgr fromBytes(const std::uint8_t* p, unsigned bytes) {
    switch (bytes) {
    case 2:
        return fromRgb555(bytes::getU16(p));
    case 1:
        return {p[0], p[0], p[0]};
    default:
        return {p[0], p[1], p[2]};
    }
}

struct TgaLayout {
    unsigned type = 0; // 1..3, without the run-length flag
    bool runLength = false;
    unsigned pixelBytes = 0;
    std::vector<Bgr> palette;
    // The pixel value that selects palette[0]: with 16 here, value 18 is palette[2].
    unsigned paletteFirst = 0;
};

// The colour of one stored pixel value.
Bgr colourOf(const TgaLayout& t, const std::uint8_t* p) {
    if (t.type != kMapped) return fromBytes(p, t.pixelBytes);
    const unsigned value = t.pixelBytes == 2 ? bytes::getU16(p) : p[0];
    // The first test must precede the subtraction, which is unsigned and would wrap for smaller
    // values. Values outside the palette become black instead of failing the picture.
    if (value < t.paletteFirst || value - t.paletteFirst >= t.palette.size()) return {0, 0, 0};
    return t.palette[value - t.paletteFirst];
}

bool validPixelDepth(unsigned type, unsigned depth) {
    switch (type) {
    case kMapped:
        return depth == 8 || depth == 16;
    case kTrueColour:
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case kGrey:
        return depth == 8 || depth == 16; // 16: grey with alpha
    default:
        return false;
    }
}

} // namespace

HGLOBAL ReadTga(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const unsigned idLength = in.u8();
    const unsigned mapType = in.u8();
    const unsigned imageType = in.u8();
    const unsigned mapFirst = in.u16le(), mapLength = in.u16le();
    const unsigned mapEntryBits = in.u8();
    in.skip(4);
    const std::uint32_t width = in.u16le(), height = in.u16le();
    const unsigned pixelBits = in.u8();
    const unsigned descriptor = in.u8();
    if (!in.ok() || mapType > 1) return 0;

    TgaLayout t;
    t.type = imageType & 7u;
    t.runLength = (imageType & 8u) != 0;
    if ((imageType & ~0xBu) != 0 || !validPixelDepth(t.type, pixelBits)) return 0;
    t.pixelBytes = (pixelBits + 7) / 8;
    if (t.type == kGrey) t.pixelBytes = 1; // grey with alpha: the first byte is the grey
    in.skip(idLength);
    if (mapType == 1) {
        const unsigned entryBytes = (mapEntryBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4) return 0;
        if (in.remaining() < std::size_t{mapLength} * entryBytes) return 0;
        if (t.type == kMapped) {
            t.paletteFirst = mapFirst;
            t.palette.reserve(mapLength);
            for (unsigned i = 0; i < mapLength; ++i)
                t.palette.push_back(
                    fromBytes(in.here() + std::size_t{i} * entryBytes, entryBytes == 2 ? 2 : 3));
        }
        in.skip(std::size_t{mapLength} * entryBytes);
    } else if (t.type == kMapped) {
        return 0;
    }
    if (!in.ok()) return 0;
    const unsigned step = t.type == kGrey ? (pixelBits + 7) / 8 : t.pixelBytes;
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // Raw data must be all there; a run-length packet of at most 128 pixels takes at least
    // 1 + step bytes.
    const std::uint64_t least = t.runLength ? (pixels + 127) / 128 * (1 + step) : pixels * step;
    if (in.remaining() < least) return 0;

    PictureBuilder out;
    if (!out.create(width, height, 24)) return 0;
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    // Pixels come in file order; file row r is picture row r from the origin's side.
    std::uint64_t index = 0;
    auto store = [&](Bgr c) {
        const std::uint32_t r = static_cast<std::uint32_t>(index / width);
        std::uint32_t x = static_cast<std::uint32_t>(index % width);
        if (rightToLeft) x = width - 1 - x;
        std::uint8_t* row = topDown ? out.row(r) : out.storedRow(r);
        row[3 * x] = c.b;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.r;
        ++index;
    };
    const std::uint8_t* p = in.here();
    const std::uint8_t* end = p + in.remaining();
    if (!t.runLength) {
        // Raw rows, one at a time; 24-bit rows are already blue, green, red.
        for (std::uint32_t r = 0; r < height; ++r) {
            std::uint8_t* row = topDown ? out.row(r) : out.storedRow(r);
            if (t.type == kTrueColour && t.pixelBytes == 3 && !rightToLeft) {
                std::memcpy(row, p, 3 * std::size_t{width});
                ReleaseInput(p, 3 * std::size_t{width}); // whole pages of long rows only
                p += 3 * std::size_t{width};
                continue;
            }
            for (std::uint32_t i = 0; i < width; ++i, p += step) {
                const Bgr c = colourOf(t, p);
                std::uint8_t* to = row + 3 * std::size_t{rightToLeft ? width - 1 - i : i};
                to[0] = c.b;
                to[1] = c.g;
                to[2] = c.r;
            }
        }
        return out.release();
    }
    while (index < pixels) {
        if (p == end) return 0;
        const unsigned packet = *p++;
        const std::uint64_t count = std::min<std::uint64_t>((packet & 0x7Fu) + 1, pixels - index);
        if (packet & 0x80) {
            if (end - p < static_cast<std::ptrdiff_t>(step)) return 0;
            const Bgr c = colourOf(t, p);
            p += step;
            for (std::uint64_t i = 0; i < count; ++i)
                store(c);
        } else {
            if (static_cast<std::uint64_t>(end - p) < count * step) return 0;
            for (std::uint64_t i = 0; i < count; ++i, p += step)
                store(colourOf(t, p));
        }
    }
    return out.release();
}

} // namespace pictures

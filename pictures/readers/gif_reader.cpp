// GIF pictures (87a and 89a): the first image of the file, LZW coded, maybe interlaced.
#include <algorithm>
#include <vector>

#include "pictures/readers/format_readers.h"
#include "pictures/readers/picture_builder.h"

namespace pictures {
namespace {

constexpr unsigned kMaxCodes = 4096;

struct ColourTable {
    const std::uint8_t* rgb = nullptr;
    unsigned bits = 0; // entries = 2^bits
};

bool readColourTable(ByteReader& in, std::uint8_t packed, ColourTable& table) {
    if ((packed & 0x80) == 0) return true;
    table.bits = (packed & 7u) + 1;
    const std::size_t bytes = 3u << table.bits;
    table.rgb = in.here();
    return in.skip(bytes);
}

// The image data sub-blocks joined into one stream.
bool joinSubBlocks(ByteReader& in, std::vector<std::uint8_t>& out) {
    for (;;) {
        const std::uint8_t length = in.u8();
        if (!in.ok()) return !out.empty(); // a file cut inside the data keeps what came
        if (length == 0) return true;
        const std::size_t take = std::min<std::size_t>(length, in.remaining());
        out.insert(out.end(), in.here(), in.here() + take);
        in.skip(take);
        if (take < length) return true;
    }
}

// GIF LZW: codes least significant bit first, widths from minimum + 1 up to 12 bits.
// Codes above the next free one end the picture; output stops at the end of `pixels`.
void decodeLzw(const std::vector<std::uint8_t>& stream, unsigned minimumSize,
               std::vector<std::uint8_t>& pixels) {
    std::uint16_t prefix[kMaxCodes];
    std::uint8_t suffix[kMaxCodes];
    std::uint8_t first[kMaxCodes];
    std::uint16_t length[kMaxCodes];
    const unsigned clear = 1u << minimumSize, end = clear + 1;
    for (unsigned c = 0; c < clear; ++c) {
        prefix[c] = 0;
        suffix[c] = first[c] = static_cast<std::uint8_t>(c);
        length[c] = 1;
    }
    unsigned width = minimumSize + 1, next = clear + 2;
    int previous = -1;
    std::uint32_t buffer = 0;
    unsigned buffered = 0;
    std::size_t in = 0, out = 0;
    const std::size_t total = pixels.size();
    std::uint8_t* dst = pixels.data();
    while (out < total) {
        while (buffered < width && in < stream.size()) {
            buffer |= std::uint32_t{stream[in++]} << buffered;
            buffered += 8;
        }
        if (buffered < width) return;
        const unsigned code = buffer & ((1u << width) - 1);
        buffer >>= width;
        buffered -= width;
        if (code == clear) {
            width = minimumSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end || code > next || (code == next && previous < 0)) return;
        if (previous >= 0 && next < kMaxCodes) {
            // The new entry is the previous string plus the first byte of this one (of the
            // previous one itself when the code is the entry being made).
            const unsigned p = static_cast<unsigned>(previous);
            prefix[next] = static_cast<std::uint16_t>(p);
            first[next] = first[p];
            suffix[next] = code == next ? first[p] : first[code];
            length[next] = static_cast<std::uint16_t>(length[p] + 1);
            ++next;
            if (next == (1u << width) && width < 12) ++width;
        } else if (code == next) {
            return; // the table is full and the code names no entry
        }
        // Write the string backwards from its last byte, clipped at the end of the pixels.
        const unsigned n = length[code];
        unsigned c = code;
        std::size_t pos = out + n;
        while (pos > total) {
            c = prefix[c];
            --pos;
        }
        const std::size_t stop = out;
        while (pos > stop) {
            dst[--pos] = suffix[c];
            c = prefix[c];
        }
        out = std::min(out + n, total);
        previous = static_cast<int>(code);
    }
}

} // namespace

HGLOBAL ReadGif(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    in.skip(10);
    const std::uint8_t screenPacked = in.u8();
    in.skip(2);
    ColourTable table;
    if (!in.ok() || !readColourTable(in, screenPacked, table)) return 0;
    // Extensions and anything else before the first image are skipped block by block.
    for (;;) {
        const std::uint8_t introducer = in.u8();
        if (!in.ok()) return 0;
        if (introducer == 0x2C) break;
        in.u8();
        for (std::uint8_t length = in.u8(); in.ok() && length != 0; length = in.u8())
            in.skip(length);
        if (!in.ok()) return 0;
    }
    in.skip(4);
    const std::uint32_t width = in.u16le(), height = in.u16le();
    const std::uint8_t imagePacked = in.u8();
    if (!in.ok() || !readColourTable(in, imagePacked, table)) return 0;
    const bool interlaced = (imagePacked & 0x40) != 0;
    const unsigned minimumSize = in.u8();
    if (!in.ok() || minimumSize < 2 || minimumSize > 8) return 0;

    const unsigned depth = table.bits == 1 ? 1 : table.bits >= 2 && table.bits <= 4 ? 4 : 8;
    std::vector<std::uint8_t> stream;
    if (!joinSubBlocks(in, stream)) return 0;
    // A code of at least 9 bits yields at most 4096 pixels: data far too short for the
    // picture it claims is damaged, and is not worth allocating the picture for.
    if (std::uint64_t{width} * height > (std::uint64_t{stream.size()} * 8 / 9 + 1) * kMaxCodes)
        return 0;
    PictureBuilder out;
    if (!out.create(width, height, depth)) return 0;
    std::vector<std::uint8_t> pixels(std::size_t{width} * height);
    decodeLzw(stream, minimumSize, pixels);

    if (table.rgb != nullptr) {
        out.clearColours(0);
        const unsigned entries = std::min(1u << table.bits, out.colourCount());
        for (unsigned i = 0; i < entries; ++i)
            out.setColour(i, table.rgb[3 * i], table.rgb[3 * i + 1], table.rgb[3 * i + 2]);
    }
    // Rows in order, or in the four interlace passes: starts 0, 4, 2, 1, steps 8, 8, 4, 2.
    static constexpr std::uint8_t kSteps[] = {8, 8, 4, 2, 1};
    static constexpr std::uint8_t kStarts[] = {0, 4, 2, 1};
    const unsigned mask = (1u << depth) - 1;
    const std::uint8_t* src = pixels.data();
    const unsigned passes = interlaced ? 4 : 1;
    for (unsigned pass = 0; pass < passes; ++pass) {
        const unsigned step = interlaced ? kSteps[pass] : kSteps[4];
        for (std::uint32_t y = interlaced ? kStarts[pass] : 0; y < height; y += step) {
            std::uint8_t* row = out.row(y);
            if (depth == 8) {
                std::copy(src, src + width, row);
            } else if (depth == 4) {
                for (std::uint32_t x = 0; x < width; ++x)
                    row[x / 2] = static_cast<std::uint8_t>(row[x / 2] |
                                                           ((src[x] & mask) << ((x & 1) ? 0 : 4)));
            } else {
                for (std::uint32_t x = 0; x < width; ++x)
                    row[x / 8] =
                        static_cast<std::uint8_t>(row[x / 8] | ((src[x] & 1u) << (7 - (x & 7))));
            }
            src += width;
        }
    }
    return out.release();
}

} // namespace pictures

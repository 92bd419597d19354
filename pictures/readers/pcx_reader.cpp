// PCX pictures: run-length coded lines of one or more planes.
#include <algorithm>
#include <vector>

#include "pictures/readers/format_readers.h"
#include "pictures/readers/picture_builder.h"
#include "platform/kernel/bytes.h"

namespace pictures {
namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kPaletteBytes = 768;

struct PcxHeader {
    unsigned version = 0;
    unsigned bits = 0;
    unsigned planes = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t lineBytes = 0;
    const std::uint8_t* palette16 = nullptr;
};

// Decodes one line of one plane. A run never reaches into the next line: what is left of it
// is dropped. Returns false when the data ends first.
bool decodeLine(ByteReader& in, std::uint8_t* line, std::uint32_t length) {
    std::uint32_t done = 0;
    const std::uint8_t* p = in.here();
    const std::uint8_t* end = p + in.remaining();
    while (done < length) {
        if (p == end) return false;
        std::uint8_t value = *p++;
        std::uint32_t count = 1;
        if (value >= 192) {
            if (p == end) return false;
            count = value & 63u;
            value = *p++;
        }
        count = std::min(count, length - done);
        std::fill(line + done, line + done + count, value);
        done += count;
    }
    in.skip(static_cast<std::size_t>(p - in.here()));
    return true;
}

unsigned depthOf(const PcxHeader& h) {
    if (h.bits == 1 && h.planes >= 2 && h.planes <= 4) return 4;
    const unsigned depth = h.bits * h.planes;
    if (h.planes == 1 && (depth == 1 || depth == 4 || depth == 8)) return depth;
    if (h.bits == 8 && h.planes == 3) return 24;
    return 0;
}

// Spreads the lines of 1-bit planes into 4-bit indices: plane k gives bit k.
void mergeBitPlanes(const std::vector<std::uint8_t>& lines, const PcxHeader& h, std::uint8_t* row) {
    for (std::uint32_t x = 0; x < h.width; ++x) {
        unsigned index = 0;
        for (unsigned k = 0; k < h.planes; ++k) {
            const std::uint8_t byte = lines[k * std::size_t{h.lineBytes} + x / 8];
            index |= ((byte >> (7 - (x & 7))) & 1u) << k;
        }
        row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (index << ((x & 1) ? 0 : 4)));
    }
}

void setColours(const PcxHeader& h, const std::uint8_t* data, std::size_t size,
                PictureBuilder& out) {
    if (h.bits == 1 && h.planes >= 2) {
        for (unsigned i = 0; i < 16; ++i) {
            const std::uint8_t* c = h.palette16 + 3 * i;
            out.setColour(i, c[0], c[1], c[2]);
        }
    } else if (h.bits == 8 && h.planes == 1 && h.version == 5 &&
               size >= kHeaderBytes + kPaletteBytes + 1) {
        const std::uint8_t* c = data + size - kPaletteBytes;
        for (unsigned i = 0; i < 256; ++i, c += 3)
            out.setColour(i, c[0], c[1], c[2]);
    } else if (h.bits == 8 && h.planes == 1 && h.version == 3) {
        for (unsigned i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            out.setColour(i, v, v, v);
        }
    }
}

} // namespace

HGLOBAL ReadPcx(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes) return 0;
    PcxHeader h;
    h.version = data[1];
    h.bits = data[3];
    const unsigned xmin = bytes::getU16(data + 4), ymin = bytes::getU16(data + 6);
    const unsigned xmax = bytes::getU16(data + 8), ymax = bytes::getU16(data + 10);
    h.palette16 = data + 16;
    h.planes = data[65];
    h.lineBytes = bytes::getU16(data + 66);
    if (xmax < xmin || ymax < ymin) return 0;
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    const unsigned depth = depthOf(h);
    if (depth == 0) return 0;
    // Every plane line must hold the pixels it is meant to carry.
    if (h.lineBytes == 0 || h.lineBytes < (std::uint64_t{h.bits} * h.width + 7) / 8) return 0;
    // Each coded byte yields at most 63 bytes, and runs stop at line ends: a file shorter
    // than that cannot hold the picture its header claims.
    const std::uint64_t minimumCoded =
        std::uint64_t{h.height} * h.planes * ((h.lineBytes + 62) / 63);
    if (size - kHeaderBytes < minimumCoded) return 0;

    PictureBuilder out;
    if (!out.create(h.width, h.height, depth)) return 0;
    setColours(h, data, size, out);

    ByteReader in(data, size);
    in.seek(kHeaderBytes);
    std::vector<std::uint8_t> lines(std::size_t{h.lineBytes} * h.planes);
    const std::size_t rowBytes = static_cast<std::size_t>((std::uint64_t{depth} * h.width + 7) / 8);
    for (std::uint32_t y = 0; y < h.height; ++y) {
        for (unsigned k = 0; k < h.planes; ++k)
            if (!decodeLine(in, lines.data() + k * std::size_t{h.lineBytes}, h.lineBytes)) return 0;
        std::uint8_t* row = out.row(y);
        if (h.planes == 1) {
            std::copy(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(rowBytes), row);
        } else if (depth == 4) {
            mergeBitPlanes(lines, h, row);
        } else {
            // Red, green and blue planes into blue, green, red pixels.
            const std::uint8_t* red = lines.data();
            const std::uint8_t* green = red + h.lineBytes;
            const std::uint8_t* blue = green + h.lineBytes;
            for (std::uint32_t x = 0; x < h.width; ++x, row += 3) {
                row[0] = blue[x];
                row[1] = green[x];
                row[2] = red[x];
            }
        }
    }
    return out.release();
}

} // namespace pictures

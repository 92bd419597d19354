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
    if (h.bits == 2 && h.planes == 1) return 4;  // the CGA's four colours
    if (h.bits == 8 && h.planes == 4) return 24; // red, green, blue and alpha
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

// The CGA's sixteen colours (red, green, blue): index bits 4 = red, 2 = green, 1 = blue, 8
// bright; colour 6 is brown rather than dark yellow.
constexpr std::uint8_t kCgaColours[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// Four-colour pictures: the paint programs of the CGA kept only the background colour (high
// nibble of the first byte) and the foreground palette (bits 5 to 7 of the fourth byte) in
// the header; later writers put four red, green, blue triples there. With everything else of
// the first four triples zero, the header is read the CGA way.
void setFourColours(const PcxHeader& h, PictureBuilder& out) {
    const std::uint8_t* p = h.palette16;
    bool cga = true;
    for (unsigned i = 1; i < 12 && cga; ++i)
        cga = i == 3 || p[i] == 0;
    cga = cga && (p[0] & 0x0F) == 0;
    out.clearColours(4);
    if (!cga) {
        for (unsigned i = 0; i < 4; ++i)
            out.setColour(i, p[3 * i], p[3 * i + 1], p[3 * i + 2]);
        return;
    }
    // Palette 0 is green, red, brown; palette 1 cyan, magenta, white; bit 5 makes them bright.
    const unsigned background = p[0] >> 4;
    const bool second = (p[3] & 0x40) != 0, bright = (p[3] & 0x20) != 0;
    const unsigned foreground[2][3] = {{2, 4, 6}, {3, 5, 7}};
    out.setColour(0, kCgaColours[background][0], kCgaColours[background][1],
                  kCgaColours[background][2]);
    for (unsigned i = 0; i < 3; ++i) {
        const unsigned c = foreground[second][i] + (bright ? 8 : 0);
        out.setColour(i + 1, kCgaColours[c][0], kCgaColours[c][1], kCgaColours[c][2]);
    }
}

void setColours(const PcxHeader& h, const std::uint8_t* data, std::size_t size,
                PictureBuilder& out) {
    if (h.bits == 2 && h.planes == 1) {
        setFourColours(h, out);
    } else if (h.bits == 1 && h.planes >= 2) {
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
        if (h.planes == 1 && h.bits == 2) {
            // Four pixels a byte become two a byte.
            for (std::uint32_t x = 0; x < h.width; ++x) {
                const unsigned v = (lines[x / 4] >> (6 - 2 * (x & 3))) & 3u;
                row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (v << ((x & 1) ? 0 : 4)));
            }
        } else if (h.planes == 1) {
            std::copy(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(rowBytes), row);
        } else if (depth == 4) {
            mergeBitPlanes(lines, h, row);
        } else if (h.planes == 4) {
            // Red, green, blue and alpha planes: the colour laid over white paper.
            const std::uint8_t* red = lines.data();
            const std::uint8_t* green = red + h.lineBytes;
            const std::uint8_t* blue = green + h.lineBytes;
            const std::uint8_t* alpha = blue + h.lineBytes;
            for (std::uint32_t x = 0; x < h.width; ++x, row += 3) {
                row[0] = OverWhite(blue[x], alpha[x]);
                row[1] = OverWhite(green[x], alpha[x]);
                row[2] = OverWhite(red[x], alpha[x]);
            }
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

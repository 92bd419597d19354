// IFF ILBM pictures: interleaved bit planes, ByteRun1 or uncompressed, with hold-and-modify,
// extra-half-brite and 24-plane true colour.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "pictures/readers/format_readers.h"
#include "pictures/readers/picture_builder.h"

namespace pictures {
namespace {

// Bits of the CAMG view mode word. Both take effect only with exactly 6 planes, and
// hold-and-modify wins when both are set.
constexpr std::uint32_t kHam = 0x800;
constexpr std::uint32_t kExtraHalfBrite = 0x80;

// Compares four bytes and no terminator, so four bytes must be readable at p.
bool tagIs(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// The defaults stand in for absent chunks: without CAMG no special mode applies, and colours that
// CMAP does not supply stay black. `body` points into the caller's data, which must outlive this
// struct.
struct Ilbm {
    std::uint32_t width = 0, height = 0;
    unsigned planes = 0, masking = 0, compression = 0;
    std::uint32_t viewModes = 0;
    std::uint8_t cmap[256][3] = {};
    unsigned cmapEntries = 0;
    const std::uint8_t* body = nullptr;
    std::size_t bodyBytes = 0;
};

// Decodes one plane row of `length` bytes; runs are clipped at the row end.
bool decodePlaneRow(ByteReader& in, bool byteRun, std::uint8_t* row, std::size_t length) {
    if (!byteRun) return in.bytes(row, length);
    std::size_t done = 0;
    while (done < length) {
        const std::uint8_t n = in.u8();
        if (!in.ok()) return false;
        // A control byte n below 128 introduces n + 1 literal bytes; above 128 the next byte is
        // repeated 257 - n times, so 254 gives 3 copies. The value 128 matches neither branch: it
        // is consumed and produces nothing.
        if (n < 128) {
            const std::size_t count = n + 1u;
            if (in.remaining() < count) return false;
            const std::size_t kept = std::min(count, length - done);
            std::memcpy(row + done, in.here(), kept);
            // The whole packet is consumed even when only part of it was kept, so the next plane
            // row starts on a packet boundary.
            in.skip(count);
            done += kept;
        } else if (n > 128) {
            const std::uint8_t value = in.u8();
            if (!in.ok()) return false;
            const std::size_t kept = std::min<std::size_t>(257u - n, length - done);
            std::memset(row + done, value, kept);
            done += kept;
        }
    }
    return true;
}

// Byte b of a plane spread over 8 pixels: lane j (from the low byte) is bit 7 - j of b.
struct SpreadTable {
    std::uint64_t lanes[256];
    SpreadTable() {
        // For b = 0x81, lanes 0 and 7 become 1 and the six between stay 0.
        for (unsigned b = 0; b < 256; ++b) {
            lanes[b] = 0;
            for (unsigned j = 0; j < 8; ++j)
                lanes[b] |= std::uint64_t{(b >> (7 - j)) & 1u} << (8 * j);
        }
    }
};

// Adds planes [first, first + count) (count <= 8) of one row as bits 0.. of 8-bit values.
void mergePlanes(const std::uint8_t* planes, std::size_t planeBytes, unsigned first, unsigned count,
                 std::uint8_t* values) {
    static const SpreadTable spread;
    // Planes are ORed in below, so the values of the previous row must be cleared first.
    std::memset(values, 0, planeBytes * 8);
    for (unsigned k = 0; k < count; ++k) {
        const std::uint8_t* plane = planes + (first + k) * planeBytes;
        for (std::size_t i = 0; i < planeBytes; ++i) {
            if (plane[i] == 0) continue;
            std::uint64_t lanes;
            std::memcpy(&lanes, values + 8 * i, 8);
            // A lane holds 0 or 1 and k is at most 7, so the shift never spills into the
            // neighbouring lane. Lane j lands on pixel j when the low byte is stored first
            // (little-endian).
            lanes |= spread.lanes[plane[i]] << k;
            std::memcpy(values + 8 * i, &lanes, 8);
        }
    }
}

// Expects `out` to be created with depth 24 for hold-and-modify or 24 planes and depth 8
// otherwise, since that fixes how many bytes each pixel writes. All planes of a row are decoded
// before they are merged, because a pixel takes one bit from each.
bool decodeBody(const Ilbm& f, PictureBuilder& out) {
    const bool ham = (f.viewModes & kHam) != 0 && f.planes == 6;
    const bool trueColour = f.planes == 24;
    // Every plane row is padded to a 16-bit word.
    const std::size_t planeBytes = 2 * ((std::size_t{f.width} + 15) / 16);
    // With masking 1 an extra plane follows the image planes in every row. It has to be decoded to
    // keep the reader in step, but its bits are not merged into the pixels.
    const unsigned storedPlanes = f.planes + (f.masking == 1 ? 1 : 0);
    std::vector<std::uint8_t> planes(planeBytes * storedPlanes);
    // One value array of 8 planes each: red, green, blue for 24 planes.
    std::vector<std::uint8_t> values(planeBytes * 8 * (trueColour ? 3 : 1));
    std::uint8_t* red = values.data();
    std::uint8_t* green = red + planeBytes * 8;
    std::uint8_t* blue = green + planeBytes * 8;
    ByteReader in(f.body, f.bodyBytes);
    // Hold-and-modify pixels change one component of the colour before them; the very first pixel
    // starts from palette entry 0.
    std::uint8_t colour[3] = {f.cmap[0][0], f.cmap[0][1], f.cmap[0][2]};
    for (std::uint32_t y = 0; y < f.height; ++y) {
        for (unsigned k = 0; k < storedPlanes; ++k)
            if (!decodePlaneRow(in, f.compression == 1, planes.data() + k * planeBytes, planeBytes))
                return false;
        std::uint8_t* row = out.row(y);
        if (trueColour) {
            mergePlanes(planes.data(), planeBytes, 0, 8, red);
            mergePlanes(planes.data(), planeBytes, 8, 8, green);
            mergePlanes(planes.data(), planeBytes, 16, 8, blue);
            for (std::uint32_t x = 0; x < f.width; ++x, row += 3) {
                row[0] = blue[x];
                row[1] = green[x];
                row[2] = red[x];
            }
            continue;
        }
        mergePlanes(planes.data(), planeBytes, 0, f.planes, values.data());
        if (!ham) {
            // The padding pixels are dropped here: a width of 20 gives 4 plane bytes and 32
            // values, of which 20 are copied.
            std::memcpy(row, values.data(), f.width);
            continue;
        }
        for (std::uint32_t x = 0; x < f.width; ++x, row += 3) {
            // The running colour carries on from one row to the next.
            const unsigned v = values[x];
            // Multiplying by 17 stretches 0..15 over the full 0..255 range.
            const std::uint8_t level = static_cast<std::uint8_t>((v & 15) * 17);
            // The upper two bits choose between a palette colour and replacing blue, red or green.
            // For v = 0x2A the choice is 2 and the low bits are 10, so red becomes 170 while green
            // and blue are held.
            switch (v >> 4) {
            case 0:
                std::memcpy(colour, f.cmap[v], 3);
                break;
            case 1:
                colour[2] = level;
                break;
            case 2:
                colour[0] = level;
                break;
            default:
                colour[1] = level;
                break;
            }
            row[0] = colour[2];
            row[1] = colour[1];
            row[2] = colour[0];
        }
    }
    return true;
}

void setColours(const Ilbm& f, PictureBuilder& out) {
    // Removes the default colours that create put in, so indices without a CMAP entry show black.
    out.clearColours(0);
    const unsigned entries = std::min(1u << f.planes, f.cmapEntries);
    for (unsigned i = 0; i < entries; ++i)
        out.setColour(i, f.cmap[i][0], f.cmap[i][1], f.cmap[i][2]);
    // Runs after the plain copy, so it overrides any CMAP entries from 32 up. A component of 0xF0
    // is stored as 0x78.
    if ((f.viewModes & kExtraHalfBrite) != 0 && f.planes == 6 && (f.viewModes & kHam) == 0) {
        // The upper 32 colours are the lower ones at half brightness.
        for (unsigned i = 0; i < 32 && i < f.cmapEntries; ++i)
            out.setColour(32 + i, f.cmap[i][0] >> 1, f.cmap[i][1] >> 1, f.cmap[i][2] >> 1);
    }
}

} // namespace

// Checks the fixed start of the file, walks the chunks to collect palette, view mode and body, and
// only then decodes, so CAMG or CMAP may also follow BODY. Returns an unlocked block the caller
// must free, or 0 on failure.
HGLOBAL ReadIff(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    if (size < 20 || !tagIs(data, "FORM") || !tagIs(data + 8, "ILBM") || !tagIs(data + 12, "BMHD"))
        return 0;
    in.skip(4);
    // The FORM length does not count its own 8-byte header. The sum is made in 64 bits so a huge
    // length cannot wrap, and is clipped to the data.
    const std::uint64_t formEnd = std::min<std::uint64_t>(8 + std::uint64_t{in.u32be()}, size);
    in.skip(8);
    if (in.u32be() != 20) return 0;
    auto f = std::make_unique<Ilbm>();
    f->width = in.u16be();
    f->height = in.u16be();
    in.skip(4);
    f->planes = in.u8();
    f->masking = in.u8();
    f->compression = in.u8();
    in.skip(9); // pad, transparent colour, aspect, page size
    if (!in.ok()) return 0;
    // Chunk lengths are 32 bits; odd chunks are padded to an even length.
    while (in.position() + 8 <= formEnd) {
        const std::uint8_t* tag = in.here();
        in.skip(4);
        const std::uint32_t length = in.u32be();
        const std::size_t start = in.position();
        // A chunk claiming more than is left is cut to what the form holds; the inner min keeps
        // the subtraction from going below zero.
        const std::size_t available = static_cast<std::size_t>(
            std::min<std::uint64_t>(length, formEnd - std::min<std::uint64_t>(start, formEnd)));
        if (tagIs(tag, "CMAP")) {
            f->cmapEntries = static_cast<unsigned>(std::min<std::size_t>(available / 3, 256));
            std::memcpy(f->cmap, in.here(), 3 * std::size_t{f->cmapEntries});
        } else if (tagIs(tag, "CAMG") && available >= 4) {
            f->viewModes = ByteReader(in.here(), 4).u32be();
        } else if (tagIs(tag, "BODY")) {
            f->body = in.here();
            f->bodyBytes = available;
        }
        // Tested after the chunk has been used, so a truncated last chunk still counts, and in 64
        // bits so the sum cannot wrap.
        if (std::uint64_t{start} + length + (length & 1) > formEnd) break;
        in.skip(length + (length & 1));
    }
    if (f->body == nullptr) return 0;
    if (!((f->planes >= 1 && f->planes <= 8) || f->planes == 24)) return 0;
    if (f->compression > 1) return 0;
    // Must match the test in decodeBody, which writes 3 bytes per pixel in this case.
    const bool ham = (f->viewModes & kHam) != 0 && f->planes == 6;
    const unsigned depth = ham || f->planes == 24 ? 24 : 8;
    // The body must be able to hold every plane row: a ByteRun1 packet of two bytes gives at
    // most 128 bytes, and packets stop at row ends.
    const std::uint64_t planeBytes = 2 * ((std::uint64_t{f->width} + 15) / 16);
    const std::uint64_t planeRows = std::uint64_t{f->height} * (f->planes + (f->masking == 1));
    // For 320 by 200 with 5 planes there are 1000 plane rows of 40 bytes: at least 2000 bytes
    // packed, or 40000 unpacked. Checking this before create avoids allocating for a body that is
    // too short.
    const std::uint64_t least =
        f->compression == 1 ? planeRows * 2 * ((planeBytes + 127) / 128) : planeRows * planeBytes;
    if (f->bodyBytes < least) return 0;
    PictureBuilder out;
    if (!out.create(f->width, f->height, depth)) return 0;
    if (depth == 8) setColours(*f, out);
    if (!decodeBody(*f, out)) return 0;
    return out.release();
}

} // namespace pictures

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

struct Ilbm {
    std::uint32_t width = 0, height = 0;
    unsigned planes = 0, masking = 0, compression = 0;
    std::uint32_t viewModes = 0;
    std::uint8_t cmap[256][3] = {};
    unsigned cmapEntries = 0;
    const std::uint8_t* body = nullptr;
    std::size_t bodyBytes = 0;
    bool chunky = false;                          // "PBM ": one byte a pixel instead of bit planes
    const std::uint8_t* paletteChanges = nullptr; // the PCHG chunk
    std::size_t paletteChangesBytes = 0;
};

// Hold-and-modify: 5 to 8 planes, the top two bits choosing what a pixel does.
bool isHam(const Ilbm& f) {
    return (f.viewModes & kHam) != 0 && f.planes >= 5 && f.planes <= 8 && !f.chunky;
}

// Extra half-brite: the upper 32 colours are the lower ones at half brightness.
bool extraHalfBrite(const Ilbm& f) {
    return (f.viewModes & kExtraHalfBrite) != 0 && f.planes == 6 && (f.viewModes & kHam) == 0;
}

// Palette changes by line (the PCHG chunk): for each changed line, the colour-map entries it
// sets, which stay set for the lines below. Only the uncompressed form is read; a chunk this
// reader cannot use leaves the picture with its one colour map.
class PaletteChanges {
public:
    bool parse(const std::uint8_t* data, std::size_t size) {
        ByteReader in(data, size);
        const unsigned compression = in.u16be(), flags = in.u16be();
        startLine_ = static_cast<std::int16_t>(in.u16be());
        const unsigned lineCount = in.u16be();
        in.skip(12); // changed lines, lowest and highest register, most changes, total
        if (!in.ok() || compression != 0 || (flags & 3) == 0) return false;
        largeChanges_ = (flags & 2) != 0;
        const std::size_t maskBytes = 4 * ((std::size_t{lineCount} + 31) / 32);
        if (in.remaining() < maskBytes) return false;
        mask_ = in.here();
        lineCount_ = lineCount;
        in.skip(maskBytes);
        changes_ = in.here();
        changesBytes_ = in.remaining();
        return true;
    }
    // Applies the changes of picture row y; rows must come in order from the top.
    void apply(std::uint32_t y, std::uint8_t (&cmap)[256][3]) {
        const std::int64_t line = std::int64_t{y} - startLine_;
        if (line < 0 || line >= lineCount_) return;
        if (((mask_[line / 8] >> (7 - line % 8)) & 1) == 0) return;
        ByteReader in(changes_, changesBytes_);
        in.skip(used_);
        if (largeChanges_) {
            const unsigned count = in.u16be();
            for (unsigned i = 0; i < count && in.ok(); ++i) {
                const unsigned reg = in.u16be();
                in.u8(); // alpha
                const std::uint8_t red = in.u8(), blue = in.u8(), green = in.u8();
                if (in.ok() && reg < 256)
                    cmap[reg][0] = red, cmap[reg][1] = green, cmap[reg][2] = blue;
            }
        } else {
            const unsigned low = in.u8(), high = in.u8();
            for (unsigned i = 0; i < low + high && in.ok(); ++i) {
                const unsigned change = in.u16be();
                const unsigned reg = (change >> 12) + (i < low ? 0 : 16);
                if (!in.ok()) break;
                cmap[reg][0] = static_cast<std::uint8_t>(((change >> 8) & 15) * 17);
                cmap[reg][1] = static_cast<std::uint8_t>(((change >> 4) & 15) * 17);
                cmap[reg][2] = static_cast<std::uint8_t>((change & 15) * 17);
            }
        }
        used_ = in.ok() ? in.position() : changesBytes_;
    }

private:
    const std::uint8_t* mask_ = nullptr;
    const std::uint8_t* changes_ = nullptr;
    std::size_t changesBytes_ = 0, used_ = 0;
    std::int64_t startLine_ = 0, lineCount_ = 0;
    bool largeChanges_ = false;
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

// Resolves one row of hold-and-modify values left to right from the running colour. With 6
// planes it starts as colour 0 at the top left and carries on from row to row, and a modify sets
// the component to its 4-bit level × 17; with other plane counts it sets the component's top planes
// − 2 bits and keeps the bits below from the running colour, as the Amiga's HAM8 does.
void resolveHam(const Ilbm& f, const std::uint8_t (&cmap)[256][3], const std::uint8_t* values,
                std::uint8_t (&colour)[3], std::uint8_t* row) {
    const unsigned dataBits = f.planes - 2;
    const unsigned dataMask = (1u << dataBits) - 1;
    const unsigned keptMask = (1u << (8 - dataBits)) - 1;
    for (std::uint32_t x = 0; x < f.width; ++x, row += 3) {
        const unsigned v = values[x], data = v & dataMask, control = v >> dataBits;
        if (control == 0) {
            std::memcpy(colour, cmap[data], 3);
        } else {
            // 1 modifies blue, 2 red, 3 green.
            std::uint8_t& c = colour[control == 1 ? 2 : control == 2 ? 0 : 1];
            c = f.planes == 6
                    ? static_cast<std::uint8_t>(data * 17)
                    : static_cast<std::uint8_t>((data << (8 - dataBits)) | (c & keptMask));
        }
        row[0] = colour[2];
        row[1] = colour[1];
        row[2] = colour[0];
    }
}

bool decodeBody(const Ilbm& f, PictureBuilder& out) {
    const bool ham = isHam(f);
    const bool trueColour = f.planes == 24;
    // Every plane row is padded to a 16-bit word; a chunky row of bytes is too.
    const std::size_t planeBytes =
        f.chunky ? std::size_t{f.width} + (f.width & 1) : 2 * ((std::size_t{f.width} + 15) / 16);
    const unsigned storedPlanes = f.chunky ? 1 : f.planes + (f.masking == 1 ? 1 : 0);
    std::vector<std::uint8_t> planes(planeBytes * storedPlanes);
    // One value array of 8 planes each: red, green, blue for 24 planes.
    std::vector<std::uint8_t> values(planeBytes * 8 * (trueColour ? 3 : 1));
    std::uint8_t* red = values.data();
    std::uint8_t* green = red + planeBytes * 8;
    std::uint8_t* blue = green + planeBytes * 8;
    ByteReader in(f.body, f.bodyBytes);
    std::uint8_t cmap[256][3];
    std::memcpy(cmap, f.cmap, sizeof cmap);
    PaletteChanges changes;
    const bool changing =
        out.depth() == 24 && !trueColour &&
        changes.parse(f.paletteChanges, f.paletteChanges != nullptr ? f.paletteChangesBytes : 0);
    std::uint8_t colour[3] = {cmap[0][0], cmap[0][1], cmap[0][2]};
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
        if (f.chunky)
            std::memcpy(values.data(), planes.data(), f.width);
        else
            mergePlanes(planes.data(), planeBytes, 0, f.planes, values.data());
        if (changing) {
            changes.apply(y, cmap);
            if (extraHalfBrite(f))
                for (unsigned i = 0; i < 32; ++i)
                    for (unsigned c = 0; c < 3; ++c)
                        cmap[32 + i][c] = static_cast<std::uint8_t>(cmap[i][c] >> 1);
        }
        if (ham) {
            // Beyond 6 planes each row starts from colour 0, as the display does.
            if (f.planes != 6) std::memcpy(colour, cmap[0], 3);
            resolveHam(f, cmap, values.data(), colour, row);
        } else if (out.depth() == 24) {
            // Colours that change from line to line: each row through its own colour map.
            const unsigned mask = f.planes >= 8 ? 255u : (1u << f.planes) - 1;
            for (std::uint32_t x = 0; x < f.width; ++x, row += 3) {
                const std::uint8_t* c = cmap[values[x] & mask];
                row[0] = c[2];
                row[1] = c[1];
                row[2] = c[0];
            }
        } else {
            std::memcpy(row, values.data(), f.width);
        }
    }
    return true;
}

void setColours(const Ilbm& f, PictureBuilder& out) {
    out.clearColours(0);
    const unsigned entries = std::min(1u << f.planes, f.cmapEntries);
    for (unsigned i = 0; i < entries; ++i)
        out.setColour(i, f.cmap[i][0], f.cmap[i][1], f.cmap[i][2]);
    if (extraHalfBrite(f)) {
        for (unsigned i = 0; i < 32 && i < f.cmapEntries; ++i)
            out.setColour(32 + i, f.cmap[i][0] >> 1, f.cmap[i][1] >> 1, f.cmap[i][2] >> 1);
    }
}

} // namespace

HGLOBAL ReadIff(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    if (size < 20 || !tagIs(data, "FORM") || !tagIs(data + 12, "BMHD") ||
        !(tagIs(data + 8, "ILBM") || tagIs(data + 8, "PBM ")))
        return 0;
    in.skip(4);
    const std::uint64_t formEnd = std::min<std::uint64_t>(8 + std::uint64_t{in.u32be()}, size);
    in.skip(8);
    if (in.u32be() != 20) return 0;
    auto f = std::make_unique<Ilbm>();
    f->chunky = tagIs(data + 8, "PBM ");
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
        const std::size_t available = static_cast<std::size_t>(
            std::min<std::uint64_t>(length, formEnd - std::min<std::uint64_t>(start, formEnd)));
        if (tagIs(tag, "CMAP")) {
            f->cmapEntries = static_cast<unsigned>(std::min<std::size_t>(available / 3, 256));
            std::memcpy(f->cmap, in.here(), 3 * std::size_t{f->cmapEntries});
        } else if (tagIs(tag, "CAMG") && available >= 4) {
            f->viewModes = ByteReader(in.here(), 4).u32be();
        } else if (tagIs(tag, "PCHG")) {
            f->paletteChanges = in.here();
            f->paletteChangesBytes = available;
        } else if (tagIs(tag, "BODY")) {
            f->body = in.here();
            f->bodyBytes = available;
        }
        if (std::uint64_t{start} + length + (length & 1) > formEnd) break;
        in.skip(length + (length & 1));
    }
    if (f->body == nullptr) return 0;
    if (!((f->planes >= 1 && f->planes <= 8) || f->planes == 24)) return 0;
    if (f->chunky && f->planes != 8) return 0;
    if (f->compression > 1) return 0;
    // Hold-and-modify pictures, and pictures whose colours change from line to line, are
    // true colour.
    const bool changing = f->paletteChanges != nullptr && f->planes <= 8 &&
                          PaletteChanges().parse(f->paletteChanges, f->paletteChangesBytes);
    const unsigned depth = isHam(*f) || changing || f->planes == 24 ? 24 : 8;
    // The body must be able to hold every plane row: a ByteRun1 packet of two bytes gives at
    // most 128 bytes, and packets stop at row ends.
    const std::uint64_t planeBytes = f->chunky ? std::uint64_t{f->width} + (f->width & 1)
                                               : 2 * ((std::uint64_t{f->width} + 15) / 16);
    const std::uint64_t planeRows =
        std::uint64_t{f->height} * (f->chunky ? 1 : f->planes + (f->masking == 1));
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

// Small picture files made in the tests, for the cases no corpus file shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace picture_fixtures {

using Bytes = std::vector<std::uint8_t>;

// GIF: one image of width × height whose pixels (in stream order, i.e. interlace pass order
// for interlaced pictures) are coded as LZW literals. `tableBits` gives 2^tableBits colours,
// colour i = (i, 2i, 3i).
Bytes Gif(int width, int height, int tableBits, const Bytes& pixels, bool interlaced = false,
          int minimumCodeSize = 0); // 0: max(2, tableBits)

// TIFF LZW of `data`, coded as literals (clear, one code a byte, end).
Bytes TiffLzw(const Bytes& data);

// A TIFF file of one directory in either byte order. Values of a tag are written inline when
// they fit, else behind the directory; `Data` blobs (strips) follow and their offsets can be
// referred to by tag values given as DataOffset(i).
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian) : bigEndian_(bigEndian) {}
    static constexpr std::uint32_t DataOffset(int i) {
        return 0xF0000000u + static_cast<std::uint32_t>(i);
    }
    int addData(const Bytes& blob) {
        blobs_.push_back(blob);
        return static_cast<int>(blobs_.size() - 1);
    }
    void tag(std::uint16_t tag, std::uint16_t type, std::initializer_list<std::uint32_t> values);
    void tag(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint32_t>& values);
    Bytes build() const;

private:
    struct Entry {
        std::uint16_t tag, type;
        std::vector<std::uint32_t> values;
    };
    bool bigEndian_;
    std::vector<Entry> entries_;
    std::vector<Bytes> blobs_;
};

// PCX: header fields and lines (one per row and plane, already `lineBytes` long), coded with
// runs of equal bytes.
Bytes Pcx(int version, int bits, int planes, int width, int height, int lineBytes,
          const std::vector<Bytes>& lines, const Bytes& palette768 = {});

// A bare DIB with a 40-byte header: width × height at `depth`, `compression`, optional masks,
// a colour table of `colours` entries (i, i, i) and the given bits.
Bytes InfoDib(int width, int height, int depth, std::uint32_t compression, const Bytes& bits,
              unsigned colours = 0, std::initializer_list<std::uint32_t> masks = {});

// IFF: one chunk (tag, 32-bit big-endian length, data, pad byte for odd lengths).
Bytes IffChunk(const char* tag, const Bytes& data);
// A FORM of type `form` ("ILBM" bit planes, or "PBM " one byte a pixel) with BMHD, CMAP
// (red, green, blue triples), CAMG when `viewModes` is not 0, the `extra` chunks and an
// uncompressed BODY of the rows of pixel values, each plane row padded to 16 bits.
Bytes Iff(const char* form, int width, int planes, const std::vector<Bytes>& rows,
          const Bytes& cmap, std::uint32_t viewModes = 0, const Bytes& extra = {});

} // namespace picture_fixtures

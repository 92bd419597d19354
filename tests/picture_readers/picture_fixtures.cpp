/*
 * Builds complete GIF, TIFF, PCX, DIB and IFF images in memory, byte by byte. GIF and TIFF share
 * one LZW coder, which differs between them in bit order and in the moment the codes grow wider.
 * TiffWriter gathers tags and blobs first and works out all offsets in build(), while the other
 * formats are written front to back in one call. Arguments aren't checked against each other, so a
 * wrong line length or pixel count goes into the file as given.
 */
#include "picture_fixtures.h"

#include <algorithm>
#include <string>

namespace picture_fixtures {
namespace {

// Bits above the low 16 are dropped: 0x1234 gives 34 12.
void putLe16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Codes of growing width, least significant bit first (GIF) or most significant first (TIFF).
class BitWriter {
public:
    explicit BitWriter(bool msbFirst) : msb_(msbFirst) {}
    // `code` must fit in `width` bits, as it isn't masked and would spill into its neighbours.
    // Fewer than 8 bits wait between calls, so the 64-bit accumulator has ample room for 12-bit
    // codes.
    void put(unsigned code, unsigned width) {
        if (msb_) {
            acc_ = (acc_ << width) | code;
            bits_ += width;
            // Bits already written stay above the waiting ones and are cut off by the cast to a
            // byte. The 9-bit code 256 gives 0x80 and leaves one bit waiting.
            while (bits_ >= 8)
                out_.push_back(static_cast<std::uint8_t>(acc_ >> (bits_ -= 8)));
        } else {
            acc_ |= std::uint64_t{code} << bits_;
            bits_ += width;
            for (; bits_ >= 8; bits_ -= 8, acc_ >>= 8)
                out_.push_back(static_cast<std::uint8_t>(acc_));
        }
    }
    // Ends the stream, filling the last byte with zero bits: at the bottom when the most
    // significant bit goes first, otherwise at the top, where the accumulator is already zero. No
    // put() may follow.
    Bytes finish() {
        if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(msb_ ? acc_ << (8 - bits_) : acc_));
        bits_ = 0;
        return out_;
    }

private:
    bool msb_;
    std::uint64_t acc_ = 0;
    unsigned bits_ = 0;
    Bytes out_;
};

// Literal-only LZW: the decoder still adds an entry for every code after the first, so the
// width follows the table as a real coder's would; a clear code comes before the table fills.
Bytes literalLzw(const Bytes& data, unsigned minimumSize, bool tiff) {
    // Each byte of `data` must be below `clear`, or it would be read as a control code or a table
    // entry. With a minimum size of 8, clear is 256, end is 257 and the first free entry is 258.
    // Empty data gives just clear and end.
    const unsigned clear = 1u << minimumSize, end = clear + 1;
    BitWriter w(tiff);
    unsigned width = minimumSize + 1, next = clear + 2;
    bool first = true;
    w.put(clear, width);
    for (std::uint8_t byte : data) {
        w.put(byte, width);
        // The first code after a clear has no predecessor to extend, so the decoder adds no entry
        // for it and `next` must stay.
        if (!first) {
            ++next;
            // TIFF widens one entry earlier than GIF. From 258, GIF goes to 10 bits at entry 512,
            // after 255 bytes, and TIFF at 511, after 254. A mismatch here would garble every
            // later code. Codes never exceed 12 bits.
            if (next + (tiff ? 1 : 0) >= (1u << width) && width < 12) ++width;
        }
        first = false;
        if (next >= 4000) {
            // The clear code still goes out in the old width, because the decoder resets only
            // after reading it.
            w.put(clear, width);
            width = minimumSize + 1;
            next = clear + 2;
            first = true;
        }
    }
    w.put(end, width);
    return w.finish();
}

} // namespace

Bytes Gif(int width, int height, int tableBits, const Bytes& pixels, bool interlaced,
          int minimumCodeSize) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    putLe16(out, static_cast<unsigned>(width));
    putLe16(out, static_cast<unsigned>(height));
    // The high bit announces a global colour table, and the low three bits hold its size less one:
    // 4 table bits give 0x83 and 16 colours. `tableBits` must be 1 to 8.
    out.push_back(static_cast<std::uint8_t>(0x80 | (tableBits - 1)));
    out.push_back(0);
    out.push_back(0);
    // Components wrap at 256, so colour 200 is (200, 144, 88).
    for (int i = 0; i < (1 << tableBits); ++i)
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                               static_cast<std::uint8_t>(3 * i)});
    out.insert(out.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0}); // a graphic control extension
    out.push_back(0x2C);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, static_cast<unsigned>(width));
    putLe16(out, static_cast<unsigned>(height));
    out.push_back(interlaced ? 0x40 : 0);
    // GIF codes start from at least 2 bits even for two colours. A given size is written to the
    // file unchanged, but the coder uses at most 8: with 12 the file says 12 while the stream is
    // coded for 8.
    const unsigned minimum = minimumCodeSize != 0 ? minimumCodeSize : std::max(2, tableBits);
    out.push_back(static_cast<std::uint8_t>(minimum));
    const Bytes stream = literalLzw(pixels, std::min(minimum, 8u), false);
    // A length byte limits each sub-block to 255 bytes, so 600 bytes become blocks of 255, 255 and
    // 90. The zero length after the loop ends the image data.
    for (std::size_t i = 0; i < stream.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, stream.size() - i);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(i),
                   stream.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

Bytes TiffLzw(const Bytes& data) {
    // The single byte 0 becomes the 9-bit codes 256, 0, 257, which pack into 80 00 20 20.
    return literalLzw(data, 8, true);
}

// Tags may be added in any order, as build() sorts them. Use types 1 to 5, the ones it sizes and
// writes alike; a RATIONAL (type 5) takes two values, numerator then denominator.
void TiffWriter::tag(std::uint16_t tag, std::uint16_t type,
                     std::initializer_list<std::uint32_t> values) {
    entries_.push_back({tag, type, std::vector<std::uint32_t>(values)});
}

void TiffWriter::tag(std::uint16_t tag, std::uint16_t type,
                     const std::vector<std::uint32_t>& values) {
    entries_.push_back({tag, type, values});
}

// Sizes are summed before anything is written, because tag values may refer to blobs whose offsets
// depend on the whole directory and its out-of-line values. The object isn't changed, so build()
// can be called again.
Bytes TiffWriter::build() const {
    auto put16 = [&](Bytes& out, unsigned v) {
        if (bigEndian_)
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        else
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    auto put32 = [&](Bytes& out, std::uint32_t v) {
        if (bigEndian_) {
            put16(out, v >> 16);
            put16(out, v & 0xFFFF);
        } else {
            put16(out, v & 0xFFFF);
            put16(out, v >> 16);
        }
    };
    // These sizes must agree with what valueBytes writes, or the blob offsets would be off.
    auto typeBytes = [](std::uint16_t type) -> std::size_t {
        return type == 3 ? 2 : type == 5 ? 8 : type == 4 ? 4 : 1;
    };
    // Layout: header, directory, out-of-line values, blobs.
    std::vector<Entry> sorted = entries_;
    // TIFF wants the directory in ascending tag order. The stable sort keeps repeated tags in the
    // order they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    // A 2-byte count, 12 bytes an entry and the 4-byte offset of the next directory: ten tags take
    // 126 bytes.
    const std::size_t directoryBytes = 2 + 12 * sorted.size() + 4;
    std::size_t extraBytes = 0;
    for (const Entry& e : sorted) {
        const std::size_t bytes =
            typeBytes(e.type) * (e.type == 5 ? e.values.size() / 2 : e.values.size());
        if (bytes > 4) extraBytes += bytes + (bytes & 1);
    }
    std::vector<std::uint32_t> blobOffsets;
    // With ten tags and one RATIONAL behind them, the first blob starts at 8 + 126 + 8 = 142.
    // Blobs follow each other without padding.
    std::size_t at = 8 + directoryBytes + extraBytes;
    for (const Bytes& b : blobs_) {
        blobOffsets.push_back(static_cast<std::uint32_t>(at));
        at += b.size();
    }
    // Only numbers from DataOffset(0) up to the last blob are replaced; others pass through. If
    // the first blob is 100 bytes long and starts at 142, DataOffset(1) becomes 242.
    auto resolve = [&](std::uint32_t v) {
        return v >= DataOffset(0) && v - DataOffset(0) < blobOffsets.size()
                   ? blobOffsets[v - DataOffset(0)]
                   : v;
    };
    auto valueBytes = [&](const Entry& e) {
        Bytes out;
        for (std::uint32_t v : e.values) {
            v = resolve(v);
            if (e.type == 3)
                put16(out, v);
            else if (e.type == 1 || e.type == 2)
                out.push_back(static_cast<std::uint8_t>(v));
            else
                put32(out, v); // LONG, and the two halves of a RATIONAL
        }
        return out;
    };
    Bytes out = bigEndian_ ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    put16(out, 42);
    put32(out, 8);
    put16(out, static_cast<unsigned>(sorted.size()));
    Bytes extra;
    const std::size_t extraStart = 8 + directoryBytes;
    for (const Entry& e : sorted) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, static_cast<std::uint32_t>(e.type == 5 ? e.values.size() / 2 : e.values.size()));
        Bytes values = valueBytes(e);
        // Short values sit at the start of the 4-byte field in either byte order: a big-endian
        // SHORT 1 is 00 01 00 00.
        if (values.size() <= 4) {
            values.resize(4, 0);
            out.insert(out.end(), values.begin(), values.end());
        } else {
            // The offset is taken before the values are appended. The pad byte keeps the next
            // offset even and matches the rounding in extraBytes.
            put32(out, static_cast<std::uint32_t>(extraStart + extra.size()));
            extra.insert(extra.end(), values.begin(), values.end());
            if (extra.size() & 1) extra.push_back(0);
        }
    }
    put32(out, 0);
    out.insert(out.end(), extra.begin(), extra.end());
    for (const Bytes& b : blobs_)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes Pcx(int version, int bits, int planes, int width, int height, int lineBytes,
          const std::vector<Bytes>& lines, const Bytes& palette768) {
    Bytes out(128, 0);
    out[0] = 10;
    out[1] = static_cast<std::uint8_t>(version);
    out[2] = 1;
    out[3] = static_cast<std::uint8_t>(bits);
    // The header stores the last column and row, counted from the zero origin left by the fill: a
    // width of 640 is stored as 639, bytes 7F 02.
    out[8] = static_cast<std::uint8_t>(width - 1),
    out[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    out[10] = static_cast<std::uint8_t>(height - 1),
    out[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    out[65] = static_cast<std::uint8_t>(planes);
    out[66] = static_cast<std::uint8_t>(lineBytes),
    out[67] = static_cast<std::uint8_t>(lineBytes >> 8);
    for (const Bytes& line : lines) {
        // Runs end with their line, even when the next line begins with the same byte.
        for (std::size_t i = 0; i < line.size();) {
            std::size_t run = 1;
            // The count has six bits, so a run stops at 63: seventy bytes of 5 become FF 05 C7 05.
            while (i + run < line.size() && line[i + run] == line[i] && run < 63)
                ++run;
            // A byte with both top bits set would be read as a count, so even a single one is
            // written as a run: 200 becomes C1 C8.
            if (run > 1 || line[i] >= 192)
                out.insert(out.end(), {static_cast<std::uint8_t>(192 | run), line[i]});
            else
                out.push_back(line[i]);
            i += run;
        }
    }
    if (!palette768.empty()) {
        out.push_back(12);
        out.insert(out.end(), palette768.begin(), palette768.end());
    }
    return out;
}

namespace {
void putBe(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
} // namespace

Bytes InfoDib(int width, int height, int depth, std::uint32_t compression, const Bytes& bits,
              unsigned colours, std::initializer_list<std::uint32_t> masks) {
    Bytes b;
    auto le32 = [&](std::uint32_t v) {
        putLe16(b, v & 0xFFFF);
        putLe16(b, v >> 16);
    };
    le32(40);
    // Size and height are stored as 32-bit patterns, so a negative height, which marks a top-down
    // DIB, passes through.
    le32(static_cast<std::uint32_t>(width));
    le32(static_cast<std::uint32_t>(height));
    putLe16(b, 1);
    putLe16(b, static_cast<unsigned>(depth));
    le32(compression);
    le32(0);
    le32(0), le32(0);
    le32(colours);
    le32(0);
    // Masks come right behind the header and before the colour table. The bits are appended as
    // given, so the caller pads rows to four bytes.
    for (std::uint32_t m : masks)
        le32(m);
    for (unsigned i = 0; i < colours; ++i)
        b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

Bytes IffChunk(const char* tag, const Bytes& data) {
    Bytes out(tag, tag + 4);
    // The length counts the data without the pad byte. `tag` must have four characters.
    putBe(out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0) out.push_back(0);
    return out;
}

Bytes Iff(const char* form, int width, int planes, const std::vector<Bytes>& rows,
          const Bytes& cmap, std::uint32_t viewModes, const Bytes& extra) {
    const int height = static_cast<int>(rows.size());
    Bytes header;
    putBe(header, static_cast<std::uint32_t>(width), 2);
    putBe(header, static_cast<std::uint32_t>(height), 2);
    putBe(header, 0, 4);                                                       // x, y
    header.insert(header.end(), {static_cast<std::uint8_t>(planes), 0, 0, 0}); // no mask, raw
    putBe(header, 0, 2);                                                       // transparent
    header.insert(header.end(), {1, 1});                                       // aspect
    putBe(header, static_cast<std::uint32_t>(width), 2);
    putBe(header, static_cast<std::uint32_t>(height), 2);
    const bool chunky = std::string(form) == "PBM ";
    Bytes body;
    for (const Bytes& row : rows) {
        if (chunky) {
            body.insert(body.end(), row.begin(), row.end());
            if (row.size() % 2 != 0) body.push_back(0);
            continue;
        }
        // Planes are padded to whole 16-bit words: a width of 17 takes 4 bytes. A row must not
        // hold more pixels than that covers.
        const std::size_t planeBytes = 2 * ((static_cast<std::size_t>(width) + 15) / 16);
        // All planes of one row come before the next row. Bit k of a pixel goes to plane k, so
        // value 5 in three planes sets planes 0 and 2, and pixel 9 is bit 0x40 of byte 1.
        for (int k = 0; k < planes; ++k) {
            Bytes plane(planeBytes, 0);
            for (std::size_t x = 0; x < row.size(); ++x)
                if ((row[x] >> k) & 1) plane[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            body.insert(body.end(), plane.begin(), plane.end());
        }
    }
    // The form type lies inside the FORM chunk and counts towards its length. `extra` must already
    // consist of whole chunks, as IffChunk makes them.
    Bytes contents(form, form + 4);
    for (const Bytes& chunk : {IffChunk("BMHD", header), IffChunk("CMAP", cmap)})
        contents.insert(contents.end(), chunk.begin(), chunk.end());
    if (viewModes != 0) {
        Bytes camg;
        putBe(camg, viewModes, 4);
        const Bytes chunk = IffChunk("CAMG", camg);
        contents.insert(contents.end(), chunk.begin(), chunk.end());
    }
    contents.insert(contents.end(), extra.begin(), extra.end());
    const Bytes bodyChunk = IffChunk("BODY", body);
    contents.insert(contents.end(), bodyChunk.begin(), bodyChunk.end());
    return IffChunk("FORM", contents);
}

} // namespace picture_fixtures

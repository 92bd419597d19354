// Edge cases of the TIFF reader, on files made here.
#include <gtest/gtest.h>

#include <zlib.h>

#include "picture_fixtures.h"
#include "picture_test_support.h"
#include "pictures/dib.h"
#include "pictures/readers/format_readers.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

using namespace picture_test;
using picture_fixtures::Bytes;
using picture_fixtures::TiffWriter;

enum : std::uint16_t { kByte = 1, kShort = 3, kLong = 4, kRational = 5 };

struct Picture {
    HGLOBAL handle;
    explicit Picture(HGLOBAL h) : handle(h) {}
    ~Picture() {
        if (handle != 0) GlobalFree(handle);
    }
    std::uint32_t at(int x, int y) const { return PixelValue(handle, x, y); }
    std::uint32_t colour(int i) const { return TableColour(handle, i); }
    std::int32_t headerField(int offset) const {
        const auto* h = static_cast<const std::uint8_t*>(GlobalLock(handle));
        const std::int32_t v = bytes::getI32(h + offset);
        GlobalUnlock(handle);
        return v;
    }
};

HGLOBAL Read(const Bytes& file) {
    return pictures::ReadTiff(file.data(), file.size());
}

// Bits given as text ("0101..."), most significant first, padded with zeros.
Bytes Bits(const std::string& text) {
    Bytes out((text.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '1') out[i / 8] = std::uint8_t(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

// A one-strip picture with the usual tags.
TiffWriter Basic(bool bigEndian, int width, int height, int bits, int photometric, int compression,
                 const Bytes& strip) {
    TiffWriter w(bigEndian);
    const int data = w.addData(strip);
    w.tag(256, kShort, {std::uint32_t(width)});
    w.tag(257, kLong, {std::uint32_t(height)});
    w.tag(258, kShort, {std::uint32_t(bits)});
    w.tag(259, kShort, {std::uint32_t(compression)});
    w.tag(262, kShort, {std::uint32_t(photometric)});
    w.tag(273, kLong, {TiffWriter::DataOffset(data)});
    w.tag(279, kLong, {std::uint32_t(strip.size())});
    return w;
}

// Rows of grey values with horizontal differencing applied.
Bytes Differenced(const Bytes& pixels, int width) {
    Bytes out = pixels;
    for (std::size_t i = out.size(); i-- > 0;)
        if (i % width != 0) out[i] = std::uint8_t(pixels[i] - pixels[i - 1]);
    return out;
}

TEST(TiffReader, BigAndLittleEndianLzwWithPredictorDecodeAlike) {
    const Bytes grey = {10, 20, 30, 25, 5, 200, 201, 199, 0, 255, 7, 7, 7, 7, 7};
    for (bool bigEndian : {false, true}) {
        TiffWriter w =
            Basic(bigEndian, 5, 3, 8, 1, 5, picture_fixtures::TiffLzw(Differenced(grey, 5)));
        w.tag(278, kShort, {5}); // more rows per strip than the picture has: one strip
        w.tag(317, kShort, {2});
        Picture p(Read(w.build()));
        ASSERT_NE(p.handle, 0) << bigEndian;
        EXPECT_EQ(DibDepth(p.handle), 8);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(p.at(i % 5, i / 5), grey[i]) << bigEndian << " " << i;
        EXPECT_EQ(p.colour(200), 0xC8C8C8u);
    }
}

TEST(TiffReader, StripsAreReadInOrderAndRowsPerStripZeroMeansOneStrip) {
    const Bytes top = {1, 2}, bottom = {3, 4};
    TiffWriter w(false);
    const int a = w.addData(top), b = w.addData(bottom);
    w.tag(256, kShort, {2});
    w.tag(257, kShort, {2});
    w.tag(258, kShort, {8});
    w.tag(259, kShort, {1});
    w.tag(262, kShort, {1});
    w.tag(273, kShort, {TiffWriter::DataOffset(a), TiffWriter::DataOffset(b)});
    w.tag(278, kShort, {1});
    w.tag(279, kShort, {2, 2});
    Picture p(Read(w.build()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.at(1, 0), 2u);
    EXPECT_EQ(p.at(0, 1), 3u);

    // RowsPerStrip 0 would divide by zero: it reads as one strip for the whole height.
    TiffWriter zero = Basic(false, 2, 2, 8, 1, 1, {5, 6, 7, 8});
    zero.tag(278, kLong, {0});
    Picture q(Read(zero.build()));
    ASSERT_NE(q.handle, 0);
    EXPECT_EQ(q.at(0, 1), 7u);
    // Without RowsPerStrip too.
    Picture r(Read(Basic(true, 2, 2, 8, 1, 1, {5, 6, 7, 8}).build()));
    ASSERT_NE(r.handle, 0);
    EXPECT_EQ(r.at(1, 1), 8u);
}

TEST(TiffReader, RefusesMalformedDirectories) {
    const Bytes strip(16, 0);
    auto withTag = [&](std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
        TiffWriter w = Basic(false, 4, 4, 8, 1, 1, strip);
        w.tag(tag, type, values);
        return w.build();
    };
    TiffWriter byteWidth(false);
    byteWidth.addData(strip);
    byteWidth.tag(256, kByte, {4});
    byteWidth.tag(257, kShort, {4});
    byteWidth.tag(258, kShort, {8});
    byteWidth.tag(262, kShort, {1});
    byteWidth.tag(273, kLong, {TiffWriter::DataOffset(0)});
    Bytes badOrder = Basic(false, 4, 4, 8, 1, 1, strip).build();
    badOrder[0] = 'X';
    Bytes badMagic = Basic(false, 4, 4, 8, 1, 1, strip).build();
    badMagic[2] = 43;
    Bytes lowDirectory = Basic(false, 4, 4, 8, 1, 1, strip).build();
    lowDirectory[4] = 4;
    const Bytes cases[] = {
        byteWidth.build(),
        badOrder,
        badMagic,
        lowDirectory,
        withTag(259, kLong, {1}),                         // Compression as LONG
        withTag(262, kShort, {5}),                        // CMYK
        withTag(259, kShort, {7}),                        // JPEG
        withTag(258, kShort, {8, 8, 8, 8, 8}),            // more samples than there can be
        withTag(317, kShort, {3}),                        // floating-point predictor
        withTag(278, kShort, {1}),                        // four strips, one offset
        Basic(false, 4, 4, 8, 1, 1, Bytes(4, 0)).build(), // 4 bytes for 16 pixels
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Read(cases[i]), 0) << i;
    // A strip whose byte count reaches past the end of the file (the strip is the file's end).
    Bytes pastEnd = Basic(false, 4, 4, 8, 1, 1, strip).build();
    pastEnd.resize(pastEnd.size() - 2);
    EXPECT_EQ(Read(pastEnd), 0);
}

TEST(TiffReader, WhiteIsZeroIsTurnedOverExceptForFaxCoding) {
    // Uncompressed: 0 bits are white in the file, 1 bits white in the picture.
    Picture plain(Read(Basic(false, 8, 1, 1, 0, 1, {0x0F}).build()));
    ASSERT_NE(plain.handle, 0);
    EXPECT_EQ(plain.at(0, 0), 1u);
    EXPECT_EQ(plain.at(7, 0), 0u);
    // Modified Huffman rows (white 3, black 2, white 3; then white 8) start on bytes and give
    // white as 1 for both photometric values.
    const Bytes mh = {0x8E, 0x00, 0x98};
    for (int photometric : {0, 1}) {
        Picture fax(Read(Basic(false, 8, 2, 1, photometric, 2, mh).build()));
        ASSERT_NE(fax.handle, 0);
        const std::uint32_t row0[] = {1, 1, 1, 0, 0, 1, 1, 1};
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(fax.at(x, 0), row0[x]) << photometric << " " << x;
            EXPECT_EQ(fax.at(x, 1), 1u) << photometric << " " << x;
        }
    }
}

TEST(TiffReader, GroupThreeAndFourFaxRows) {
    const std::uint32_t expected[] = {1, 1, 1, 0, 0, 1, 1, 1};
    // Group 4: horizontal mode (white 3, black 2), vertical 0; the second row copies the
    // first with three vertical-0 codes.
    const Bytes g4 = Bits("0011000111"
                          "111");
    // Group 3, two-dimensional: end of line, 1-D tag, the row; end of line, 2-D tag, V0 × 3.
    const Bytes g3 = Bits("000000000001"
                          "1"
                          "1000111000"
                          "000000000001"
                          "0"
                          "111");
    struct Case {
        const char* name;
        int compression;
        std::uint32_t options;
        Bytes data;
    };
    for (const Case& c : {Case{"group 4", 4, 0, g4}, Case{"group 3 2-D", 3, 1, g3}}) {
        TiffWriter w = Basic(false, 8, 2, 1, 0, c.compression, c.data);
        if (c.options != 0) w.tag(292, kLong, {c.options});
        Picture p(Read(w.build()));
        ASSERT_NE(p.handle, 0) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(p.at(x, y), expected[x]) << c.name << " " << x << "," << y;
    }
}

TEST(TiffReader, FaxRowsRecoverFromDamage) {
    const std::uint32_t expected[] = {1, 1, 1, 0, 0, 1, 1, 1};
    // Group 3, one-dimensional with fill bits: zeros pad each end-of-line code to end on a
    // byte. The first row is damaged (eight zeros and a one start no code), so decoding picks
    // up at the next end of line.
    const Bytes g3 = Bits("0000"
                          "000000000001"
                          "0000000010101010"
                          "0000"
                          "000000000001"
                          "1000111000");
    TiffWriter w = Basic(false, 8, 2, 1, 0, 3, g3);
    w.tag(292, kLong, {4});
    Picture p(Read(w.build()));
    ASSERT_NE(p.handle, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(p.at(x, 1), expected[x]) << x;
    // Modified Huffman: a row that is no code is given up, the next byte starts the next row,
    // which decodes; the row given up stays white.
    const Bytes mh = {0x00, 0x01, 0x8E, 0x00};
    Picture q(Read(Basic(false, 8, 2, 1, 0, 2, mh).build()));
    ASSERT_NE(q.handle, 0);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(q.at(x, 0), 1u) << x;
        EXPECT_EQ(q.at(x, 1), expected[x]) << x;
    }
}

TEST(TiffReader, PaletteMapsOfEitherScaleGiveOneTable) {
    std::vector<std::uint32_t> by257, by256, eightBit;
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t c = std::uint32_t(i * 16 + channel);
            by257.push_back(c * 257);
            by256.push_back(c * 256);
            eightBit.push_back(c);
        }
    for (const auto* map : {&by257, &by256, &eightBit}) {
        TiffWriter w = Basic(true, 2, 1, 4, 3, 1, {0x5F});
        w.tag(320, kShort, *map);
        Picture p(Read(w.build()));
        ASSERT_NE(p.handle, 0);
        EXPECT_EQ(DibDepth(p.handle), 4);
        EXPECT_EQ(p.at(0, 0), 5u);
        EXPECT_EQ(p.at(1, 0), 15u);
        EXPECT_EQ(p.colour(5), 0x505152u);
        EXPECT_EQ(p.colour(15), 0xF0F1F2u);
    }
}

TEST(TiffReader, PlanarRgbSamplesAreScaledToEightBits) {
    // 3 bits a sample, one plane a strip: red 7, green 1, blue 4 → 252, 36, 144.
    TiffWriter w(false);
    const int r = w.addData({0xE0}), g = w.addData({0x20}), b = w.addData({0x80});
    w.tag(256, kShort, {1});
    w.tag(257, kShort, {1});
    w.tag(258, kShort, {3, 3, 3});
    w.tag(259, kShort, {1});
    w.tag(262, kShort, {2});
    w.tag(273, kLong,
          {TiffWriter::DataOffset(r), TiffWriter::DataOffset(g), TiffWriter::DataOffset(b)});
    w.tag(277, kShort, {3});
    w.tag(279, kLong, {1, 1, 1});
    w.tag(284, kShort, {2});
    Picture p(Read(w.build()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(DibDepth(p.handle), 24);
    EXPECT_EQ(p.at(0, 0), 0x9024FCu); // stored blue, green, red
}

TEST(TiffReader, ContiguousRgbWithEachCompression) {
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uLongf deflatedSize = compressBound(rgb.size());
    Bytes deflated(deflatedSize);
    ASSERT_EQ(compress2(deflated.data(), &deflatedSize, rgb.data(), rgb.size(), 9), Z_OK);
    deflated.resize(deflatedSize);
    // PackBits rows of 6 bytes: a literal of 6, then a literal of 8 cut at the row end.
    const Bytes packBits = {5, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 99, 99};
    struct Case {
        int compression;
        Bytes strip;
    };
    for (const Case& c : {Case{1, rgb}, Case{5, picture_fixtures::TiffLzw(rgb)}, Case{8, deflated},
                          Case{32773, packBits}}) {
        TiffWriter w = Basic(c.compression % 2 == 0, 2, 2, 8, 2, c.compression, c.strip);
        w.tag(258, kShort, {8, 8, 8});
        w.tag(277, kShort, {3});
        Picture p(Read(w.build()));
        ASSERT_NE(p.handle, 0) << c.compression;
        EXPECT_EQ(p.at(0, 0), 0x030201u) << c.compression;
        EXPECT_EQ(p.at(1, 1), 0x0C0B0Au) << c.compression;
    }
}

TEST(TiffReader, TilesSixteenBitSamplesAndResolution) {
    // 20 × 2 grey in two 16 × 16 tiles; pixel x of row y has value 10 × y + x.
    Bytes left(256, 0), right(256, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 20; ++x)
            (x < 16 ? left[y * 16 + x] : right[y * 16 + x - 16]) = std::uint8_t(10 * y + x);
    TiffWriter w(true);
    const int a = w.addData(left), b = w.addData(right);
    w.tag(256, kShort, {20});
    w.tag(257, kShort, {2});
    w.tag(258, kShort, {8});
    w.tag(259, kShort, {1});
    w.tag(262, kShort, {1});
    w.tag(282, kRational, {300, 1});
    w.tag(283, kRational, {150, 0}); // no denominator: no resolution
    w.tag(322, kShort, {16});
    w.tag(323, kShort, {16});
    w.tag(324, kLong, {TiffWriter::DataOffset(a), TiffWriter::DataOffset(b)});
    w.tag(325, kLong, {256, 256});
    Picture p(Read(w.build()));
    ASSERT_NE(p.handle, 0);
    for (int x : {0, 15, 16, 19})
        EXPECT_EQ(p.at(x, 1), std::uint32_t(10 + x)) << x;
    EXPECT_EQ(p.headerField(24), 11811); // 300 per inch in pixels per metre
    EXPECT_EQ(p.headerField(28), 0);

    // 16-bit grey: the high byte of each sample, in either byte order.
    for (bool bigEndian : {false, true}) {
        const Bytes strip =
            bigEndian ? Bytes{0x12, 0x34, 0xAB, 0xCD} : Bytes{0x34, 0x12, 0xCD, 0xAB};
        Picture q(Read(Basic(bigEndian, 2, 1, 16, 1, 1, strip).build()));
        ASSERT_NE(q.handle, 0);
        EXPECT_EQ(DibDepth(q.handle), 8);
        EXPECT_EQ(q.at(0, 0), 0x12u);
        EXPECT_EQ(q.at(1, 0), 0xABu);
    }
}

TEST(TiffReader, GreyRampsFollowTheDepth) {
    Picture four(Read(Basic(false, 2, 1, 4, 1, 1, {0x1F}).build()));
    ASSERT_NE(four.handle, 0);
    EXPECT_EQ(four.colour(1), 0x101010u);
    EXPECT_EQ(four.colour(15), 0xF0F0F0u);
    Picture one(Read(Basic(false, 8, 1, 1, 1, 1, {0x80}).build()));
    ASSERT_NE(one.handle, 0);
    EXPECT_EQ(one.colour(0), 0x000000u);
    EXPECT_EQ(one.colour(1), 0xFFFFFFu);
    EXPECT_EQ(one.at(0, 0), 1u);
}

} // namespace

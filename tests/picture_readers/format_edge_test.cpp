// Edge cases of the BMP, PCX, GIF, Targa and IFF readers, on files made here.
#include <gtest/gtest.h>

#include <cstring>

#include "picture_fixtures.h"
#include "picture_test_support.h"
#include "pictures/dib.h"
#include "pictures/readers/format_readers.h"
#include "platform/kernel/global_memory.h"

namespace {

using namespace picture_test;
using picture_fixtures::Bytes;
using picture_fixtures::InfoDib;

// Frees the block at the end of a test.
struct Picture {
    HGLOBAL handle;
    explicit Picture(HGLOBAL h) : handle(h) {}
    ~Picture() {
        if (handle != 0) GlobalFree(handle);
    }
    int depth() const { return DibDepth(handle); }
    std::uint32_t at(int x, int y) const { return PixelValue(handle, x, y); }
    std::uint32_t colour(int i) const { return TableColour(handle, i); }
    DWORD rowBytes() const {
        dib::Layout l;
        return DibLayout(handle, &l) ? l.rowBytes : 0;
    }
};

void le16(Bytes& b, unsigned v) {
    b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
}
void le32(Bytes& b, std::uint32_t v) {
    le16(b, v & 0xFFFF), le16(b, v >> 16);
}
void be16(Bytes& b, unsigned v) {
    b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
}
void be32(Bytes& b, std::uint32_t v) {
    be16(b, v >> 16), be16(b, v & 0xFFFF);
}

// --- Windows bitmaps -------------------------------------------------------------------------

Bytes WithFileHeader(const Bytes& dib, std::uint32_t bitsOffsetInDib) {
    Bytes b = {'B', 'M'};
    le32(b, static_cast<std::uint32_t>(14 + dib.size()));
    le32(b, 0);
    le32(b, 14 + bitsOffsetInDib);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

TEST(BmpReader, BareDibAndFileReadTheSame) {
    // 2 × 2, 8 bits: bottom row 1, 2; top row 3, 4.
    const Bytes dib = InfoDib(2, 2, 8, 0, {1, 2, 0, 0, 3, 4, 0, 0}, 8);
    Picture bare(pictures::ReadBmp(dib.data(), dib.size()));
    const Bytes file = WithFileHeader(dib, 40 + 32);
    Picture withHeader(pictures::ReadBmp(file.data(), file.size()));
    for (const Picture* p : {&bare, &withHeader}) {
        ASSERT_NE(p->handle, 0);
        EXPECT_EQ(p->depth(), 8);
        EXPECT_EQ(p->at(0, 0), 3u);
        EXPECT_EQ(p->at(1, 0), 4u);
        EXPECT_EQ(p->at(0, 1), 1u);
        EXPECT_EQ(p->colour(5), 0x050505u);
        EXPECT_EQ(p->colour(8), 0u); // beyond the file's 8 colours
    }
}

TEST(BmpReader, CoreHeaderGetsInfoHeaderAndWidenedTable) {
    Bytes b = {'B', 'M'};
    le32(b, 0), le32(b, 0);
    le32(b, 14 + 12 + 768);
    le32(b, 12);
    le16(b, 3), le16(b, 1), le16(b, 1), le16(b, 8);
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {std::uint8_t(i), std::uint8_t(255 - i), 7});
    b.insert(b.end(), {200, 1, 2, 0});
    Picture p(pictures::ReadBmp(b.data(), b.size()));
    ASSERT_NE(p.handle, 0);
    const auto* header = static_cast<const std::uint8_t*>(GlobalLock(p.handle));
    EXPECT_EQ(header[0], 40);
    GlobalUnlock(p.handle);
    EXPECT_EQ(p.at(0, 0), 200u);
    // Triples are blue, green, red.
    EXPECT_EQ(p.colour(200), 0x0737C8u);
    EXPECT_EQ(p.colour(255), 0x0700FFu);
}

TEST(BmpReader, TopDownRowsAreFlipped) {
    const Bytes dib = InfoDib(1, -2, 8, 0, {9, 0, 0, 0, 7, 0, 0, 0}, 16);
    Picture p(pictures::ReadBmp(dib.data(), dib.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.at(0, 0), 9u);
    EXPECT_EQ(p.at(0, 1), 7u);
}

TEST(BmpReader, SixteenAndThirtyTwoBitPixelsBecomeTrueColour) {
    struct Case {
        int depth;
        std::uint32_t compression;
        std::initializer_list<std::uint32_t> masks;
        Bytes bits;
        std::uint32_t expected; // 0xBBGGRR as stored
    };
    const Case cases[] = {
        {16, 0, {}, {0x00, 0x7C, 0, 0}, 0x0000FF},                       // 5-5-5 red
        {16, 3, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, 0x00FF00}, // 5-6-5 green
        {32, 0, {}, {0x10, 0x20, 0x30, 0xFF}, 0x102030},
        {32, 3, {0xFF, 0xFF00, 0xFF0000}, {0x10, 0x20, 0x30, 0}, 0x302010}, // red in the low byte
    };
    for (const Case& c : cases) {
        const Bytes dib = InfoDib(1, 1, c.depth, c.compression, c.bits, 0, c.masks);
        Picture p(pictures::ReadBmp(dib.data(), dib.size()));
        ASSERT_NE(p.handle, 0) << c.depth;
        EXPECT_EQ(p.depth(), 24);
        EXPECT_EQ(p.at(0, 0), c.expected) << c.depth << " bits, compression " << c.compression;
    }
}

TEST(BmpReader, RunLengthCodingIsDecodedAndBounded) {
    // 4 × 2 RLE8: a run of 3 fives crossing nothing, end of line, a literal 1 2 3 4 5 6
    // (two more than the row holds), end of picture.
    const Bytes rle = {3, 5, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6, 0, 1};
    const Bytes dib = InfoDib(4, 2, 8, 1, rle, 8);
    Picture p(pictures::ReadBmp(dib.data(), dib.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.at(0, 1), 5u); // bottom row first
    EXPECT_EQ(p.at(2, 1), 5u);
    EXPECT_EQ(p.at(3, 1), 0u);
    EXPECT_EQ(p.at(0, 0), 1u);
    EXPECT_EQ(p.at(3, 0), 4u);
    // RLE4: a run of 5 alternating 1 and 2, a jump of 0 right and 1 up, one pixel 7.
    const Bytes rle4 = {5, 0x12, 0, 2, 0, 1, 1, 0x70, 0, 1};
    const Bytes dib4 = InfoDib(6, 2, 4, 2, rle4, 16);
    Picture q(pictures::ReadBmp(dib4.data(), dib4.size()));
    ASSERT_NE(q.handle, 0);
    EXPECT_EQ(q.at(0, 1), 1u);
    EXPECT_EQ(q.at(1, 1), 2u);
    EXPECT_EQ(q.at(4, 1), 1u);
    EXPECT_EQ(q.at(5, 1), 0u);
    EXPECT_EQ(q.at(5, 0), 7u);
    EXPECT_EQ(q.at(0, 0), 0u);
}

TEST(BmpReader, RefusesWhatTheEngineCannotHold) {
    const Bytes bits(64, 0);
    const Bytes cases[] = {
        InfoDib(2, 2, 2, 0, bits),          // 2 bits per pixel
        InfoDib(2, 2, 24, 1, bits),         // run-length code on true colour
        InfoDib(0, 2, 8, 0, bits, 256),     // no width
        InfoDib(70000, 1, 1, 0, bits),      // wider than 65535
        InfoDib(4, 4, 24, 0, Bytes(20, 0)), // bits cut short
        InfoDib(2, -2, 8, 1, {0, 1}, 4),    // top-down run-length picture
    };
    for (const Bytes& dib : cases)
        EXPECT_EQ(pictures::ReadBmp(dib.data(), dib.size()), 0);
    Bytes badHeader = InfoDib(2, 2, 8, 0, bits, 4);
    badHeader[0] = 20; // neither 12, 40 nor a later version
    EXPECT_EQ(pictures::ReadBmp(badHeader.data(), badHeader.size()), 0);
}

// --- PCX -------------------------------------------------------------------------------------

TEST(PcxReader, OneBitRowsTakeTheSignificantBytesOfEachLine) {
    // 10 × 2, 2 bytes per line: 10 pixels need both bytes.
    const Bytes file = picture_fixtures::Pcx(5, 1, 1, 10, 2, 2, {{0xFF, 0xC0}, {0x80, 0x40}});
    Picture p(pictures::ReadPcx(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.depth(), 1);
    EXPECT_EQ(p.rowBytes(), 4u);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(p.at(x, 0), 1u) << x;
    EXPECT_EQ(p.at(0, 1), 1u);
    EXPECT_EQ(p.at(1, 1), 0u);
    EXPECT_EQ(p.at(9, 1), 1u);
}

TEST(PcxReader, ColourTablesByVersionAndPlanes) {
    const Bytes line = {0, 1, 2, 3};
    Bytes palette(768);
    for (int i = 0; i < 256; ++i)
        palette[3 * i] = std::uint8_t(i), palette[3 * i + 2] = 9;
    // Version 3, 8 bits: a grey ramp, whatever follows the pixels.
    const Bytes v3 = picture_fixtures::Pcx(3, 8, 1, 4, 1, 4, {line}, palette);
    Picture grey(pictures::ReadPcx(v3.data(), v3.size()));
    ASSERT_NE(grey.handle, 0);
    EXPECT_EQ(grey.colour(77), 0x4D4D4Du);
    // Version 5: the 256 colours at the end of the file.
    const Bytes v5 = picture_fixtures::Pcx(5, 8, 1, 4, 1, 4, {line}, palette);
    Picture tail(pictures::ReadPcx(v5.data(), v5.size()));
    ASSERT_NE(tail.handle, 0);
    EXPECT_EQ(tail.colour(77), 0x4D0009u);
    EXPECT_EQ(tail.at(3, 0), 3u);
    // Version 2: the default 3-3-2 cube of the engine.
    const Bytes v2 = picture_fixtures::Pcx(2, 8, 1, 4, 1, 4, {line});
    Picture cube(pictures::ReadPcx(v2.data(), v2.size()));
    ASSERT_NE(cube.handle, 0);
    EXPECT_EQ(cube.colour(0x25), 0x242455u); // red and green level 1, blue level 1
}

TEST(PcxReader, BitPlanesMakeFourBitIndicesWithTheHeaderPalette) {
    // 8 × 1, 1 bit, 3 planes: pixel x has index x (plane k = bit k).
    std::vector<Bytes> lines = {{0x55}, {0x33}, {0x0F}};
    Bytes file = picture_fixtures::Pcx(5, 1, 3, 8, 1, 1, lines);
    for (int i = 0; i < 16; ++i)
        file[16 + 3 * i] = std::uint8_t(10 * i);
    Picture p(pictures::ReadPcx(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.depth(), 4);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(p.at(x, 0), static_cast<std::uint32_t>(x)) << x;
    EXPECT_EQ(p.colour(6), 0x3C0000u);
}

TEST(PcxReader, RunsStopAtTheLineEndAndShortLinesAreRefused) {
    // A run of 5 into 4-byte lines: the fifth byte does not start the next line.
    Bytes file = picture_fixtures::Pcx(5, 8, 1, 4, 2, 4, {});
    file.insert(file.end(), {192 | 5, 7, 1, 2, 3, 4});
    Picture p(pictures::ReadPcx(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.at(3, 0), 7u);
    EXPECT_EQ(p.at(0, 1), 1u);
    EXPECT_EQ(p.at(3, 1), 4u);
    // Lines shorter than the pixels they must carry, an empty width, a cut file.
    const Bytes shortLines = picture_fixtures::Pcx(5, 8, 1, 8, 1, 4, {{1, 2, 3, 4}});
    EXPECT_EQ(pictures::ReadPcx(shortLines.data(), shortLines.size()), 0);
    Bytes backwards = picture_fixtures::Pcx(5, 8, 1, 4, 1, 4, {{1, 2, 3, 4}});
    backwards[4] = 9; // xmin beyond xmax
    EXPECT_EQ(pictures::ReadPcx(backwards.data(), backwards.size()), 0);
    const Bytes cut = picture_fixtures::Pcx(5, 8, 1, 4, 3, 4, {{1, 2, 3, 4}});
    EXPECT_EQ(pictures::ReadPcx(cut.data(), cut.size()), 0);
}

// --- GIF -------------------------------------------------------------------------------------

TEST(GifReader, InterlacedRowsFillInFourPasses) {
    // Four rows come in the order 0, 2, 1, 3; each row's pixel value names the row.
    const Bytes stream = {0, 0, 2, 2, 1, 1, 3, 3};
    const Bytes file = picture_fixtures::Gif(2, 4, 2, stream, true);
    Picture p(pictures::ReadGif(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.depth(), 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(p.at(1, y), static_cast<std::uint32_t>(y)) << y;
    // Colour table: the file's 4 entries, the rest zero.
    EXPECT_EQ(p.colour(3), 0x030609u);
    EXPECT_EQ(p.colour(4), 0u);
}

TEST(GifReader, DepthFollowsTheColourTable) {
    struct Case {
        int tableBits, depth;
    };
    for (const Case c : {Case{1, 1}, Case{2, 4}, Case{4, 4}, Case{5, 8}, Case{8, 8}}) {
        Bytes pixels(12);
        for (int i = 0; i < 12; ++i)
            pixels[i] = std::uint8_t(i % (1 << c.tableBits));
        const Bytes file = picture_fixtures::Gif(4, 3, c.tableBits, pixels);
        Picture p(pictures::ReadGif(file.data(), file.size()));
        ASSERT_NE(p.handle, 0) << c.tableBits;
        EXPECT_EQ(p.depth(), c.depth);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(p.at(i % 4, i / 4), pixels[i]) << c.tableBits << " " << i;
    }
}

TEST(GifReader, LongPicturesPassClearCodes) {
    // 9000 pixels of literals need two clear codes and every code width up to 12 bits.
    Bytes pixels(9000);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t((i * 7) & 255);
    const Bytes file = picture_fixtures::Gif(100, 90, 8, pixels);
    Picture p(pictures::ReadGif(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    for (int i : {0, 4095, 4096, 8999})
        EXPECT_EQ(p.at(i % 100, i / 100), pixels[i]) << i;
}

TEST(GifReader, PixelValuesAreMaskedToTheDepthAndBadCodesStop) {
    // A 2-colour table with code size 8: values 0..255 go into a 1-bit picture.
    const Bytes file = picture_fixtures::Gif(4, 1, 1, {0, 1, 2, 255}, false, 8);
    Picture p(pictures::ReadGif(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.depth(), 1);
    EXPECT_EQ(p.at(1, 0), 1u);
    EXPECT_EQ(p.at(2, 0), 0u);
    EXPECT_EQ(p.at(3, 0), 1u);
    // Code sizes outside 2..8 are refused; so is a file with no image.
    const Bytes tooWide = picture_fixtures::Gif(2, 1, 2, {0, 1}, false, 9);
    EXPECT_EQ(pictures::ReadGif(tooWide.data(), tooWide.size()), 0);
    Bytes noImage = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
    EXPECT_EQ(pictures::ReadGif(noImage.data(), noImage.size()), 0);
    // A code above the next free one ends the data: the pixels before it stay.
    Bytes bad = picture_fixtures::Gif(4, 1, 2, {1, 2, 3, 1});
    // The codes are clear, 1, 2, 3 (3 bits each), then 1 in 4 bits at bits 12..15 of the
    // stream, when the next free code is 8: make it 15.
    const std::size_t data = bad.size() - 2 - 3; // 3 bytes of codes, terminator, trailer
    ASSERT_EQ(bad[data - 1], 3);                 // sub-block length
    bad[data + 1] = static_cast<std::uint8_t>(bad[data + 1] | 0xF0);
    Picture partial(pictures::ReadGif(bad.data(), bad.size()));
    ASSERT_NE(partial.handle, 0);
    EXPECT_EQ(partial.at(0, 0), 1u);
    EXPECT_EQ(partial.at(2, 0), 3u);
    EXPECT_EQ(partial.at(3, 0), 0u);
}

// --- Targa -----------------------------------------------------------------------------------

Bytes Tga(unsigned type, unsigned bits, unsigned descriptor, int width, int height,
          const Bytes& map, unsigned mapBits, const Bytes& pixels, unsigned idLength = 0) {
    Bytes b = {std::uint8_t(idLength), std::uint8_t(map.empty() ? 0 : 1), std::uint8_t(type)};
    le16(b, 0);
    le16(b, static_cast<unsigned>(map.empty() ? 0 : map.size() / ((mapBits + 7) / 8)));
    b.push_back(std::uint8_t(map.empty() ? 0 : mapBits));
    le16(b, 0), le16(b, 0);
    le16(b, static_cast<unsigned>(width)), le16(b, static_cast<unsigned>(height));
    b.push_back(std::uint8_t(bits));
    b.push_back(std::uint8_t(descriptor));
    b.insert(b.end(), idLength, 'x');
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TEST(TgaReader, ThreeByTwoLandsInPaddedRows) {
    Bytes pixels;
    for (int i = 0; i < 6; ++i)
        pixels.insert(pixels.end(), {std::uint8_t(i), std::uint8_t(10 + i), std::uint8_t(20 + i)});
    const Bytes file = Tga(2, 24, 0, 3, 2, {}, 0, pixels);
    Picture p(pictures::ReadTga(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.depth(), 24);
    EXPECT_EQ(p.rowBytes(), 12u);
    // The first row read is the bottom row.
    EXPECT_EQ(p.at(0, 1), 0x000A14u);
    EXPECT_EQ(p.at(2, 0), 0x050F19u);
}

TEST(TgaReader, EveryKindBecomesTrueColour) {
    const Bytes map = {0, 0, 255, 0, 255, 0}; // 24-bit entries: red, green
    struct Case {
        const char* name;
        Bytes file;
        std::uint32_t topLeft, bottomRight; // stored 0xBBGGRR
    };
    const Case cases[] = {
        {"grey, top origin", Tga(3, 8, 0x20, 2, 2, {}, 0, {10, 20, 30, 40}), 0x0A0A0A, 0x282828},
        {"mapped", Tga(1, 8, 0, 2, 2, map, 24, {0, 1, 0, 1}), 0x0000FF, 0x00FF00},
        {"16-bit", Tga(2, 16, 0x20, 1, 2, {}, 0, {0x00, 0x7C, 0x1F, 0x00}), 0x0000FF, 0xFF0000},
        {"32-bit with identification", Tga(2, 32, 0x28, 1, 1, {}, 0, {1, 2, 3, 4}, 5), 0x010203,
         0x010203},
        {"run-length, crossing rows",
         Tga(10, 24, 0x20, 2, 2, {}, 0, {0x82, 9, 8, 7, 0x00, 1, 2, 3}), 0x090807, 0x010203},
        {"right to left", Tga(3, 8, 0x30, 2, 1, {}, 0, {50, 60}), 0x3C3C3C, 0x323232},
    };
    for (const Case& c : cases) {
        Picture p(pictures::ReadTga(c.file.data(), c.file.size()));
        ASSERT_NE(p.handle, 0) << c.name;
        int width = 0, height = 0;
        DibSize(p.handle, &width, &height);
        EXPECT_EQ(p.at(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(p.at(width - 1, height - 1), c.bottomRight) << c.name;
    }
}

TEST(TgaReader, RefusesCutAndUnknownFiles) {
    const Bytes cases[] = {
        Tga(2, 24, 0, 4, 4, {}, 0, Bytes(20, 0)),     // raw data cut short
        Tga(10, 24, 0, 4, 4, {}, 0, {0x83, 1, 2, 3}), // runs end before the picture
        Tga(2, 12, 0, 1, 1, {}, 0, {1, 2}),           // no such pixel size
        Tga(1, 8, 0, 1, 1, {}, 0, {0}),               // colour-mapped without a map
        Tga(32, 8, 0, 1, 1, {}, 0, {0}),              // an unknown type
        Bytes(10, 0),                                 // shorter than the header
    };
    for (const Bytes& file : cases)
        EXPECT_EQ(pictures::ReadTga(file.data(), file.size()), 0);
}

// --- IFF ILBM --------------------------------------------------------------------------------

struct Chunk {
    const char* tag;
    Bytes data;
};

Bytes Ilbm(int width, int height, int planes, int compression, const std::vector<Chunk>& chunks) {
    Bytes body = {'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D'};
    be32(body, 20);
    be16(body, static_cast<unsigned>(width)), be16(body, static_cast<unsigned>(height));
    be16(body, 0), be16(body, 0);
    body.insert(body.end(), {std::uint8_t(planes), 0, std::uint8_t(compression), 0});
    be16(body, 0);
    body.insert(body.end(), {1, 1});
    be16(body, static_cast<unsigned>(width)), be16(body, static_cast<unsigned>(height));
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.tag, c.tag + 4);
        be32(body, static_cast<std::uint32_t>(c.data.size()));
        body.insert(body.end(), c.data.begin(), c.data.end());
        if (c.data.size() & 1) body.push_back(0);
    }
    Bytes file = {'F', 'O', 'R', 'M'};
    be32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(IffReader, PlaneRowsArePaddedToWords) {
    // 8 × 2, 2 planes, uncompressed: each plane row is one byte of pixels and one of padding.
    // An odd annotation chunk comes first (with its pad byte).
    const Bytes body = {0xF0, 0xEE, 0xCC, 0xEE, 0x0F, 0xEE, 0xFF, 0xEE};
    const Bytes file = Ilbm(8, 2, 2, 0,
                            {{"ANNO", {'a', 'b', 'c'}},
                             {"CMAP", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                             {"BODY", body}});
    Picture p(pictures::ReadIff(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.depth(), 8);
    const std::uint32_t row0[] = {3, 3, 1, 1, 2, 2, 0, 0};
    const std::uint32_t row1[] = {2, 2, 2, 2, 3, 3, 3, 3};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(p.at(x, 0), row0[x]) << x;
        EXPECT_EQ(p.at(x, 1), row1[x]) << x;
    }
    EXPECT_EQ(p.colour(2), 0x070809u);
    EXPECT_EQ(p.colour(4), 0u); // beyond 2^planes
}

TEST(IffReader, ByteRunRowsAreClippedAndHoldAndModifyIsTrueColour) {
    // 16 × 1, 6 planes, HAM: pixel 0 sets colour 1, pixel 1 modifies blue to 15 × 17,
    // pixel 2 red to 3 × 17, the rest keep that colour (value 0 would reset it).
    // ByteRun1 planes: each plane row is 2 bytes; a repeat of 3 is cut to 2.
    auto planeByte = [](int k) -> std::uint8_t {
        // values 1, 0x1F, 0x23, then 0x20|3 repeated: bit k of each.
        const unsigned values[4] = {0x01, 0x1F, 0x23, 0x23};
        std::uint8_t b = 0;
        for (int x = 0; x < 4; ++x)
            b = std::uint8_t(b | (((values[x] >> k) & 1) << (7 - x)));
        for (int x = 4; x < 8; ++x)
            b = std::uint8_t(b | (((values[3] >> k) & 1) << (7 - x)));
        return b;
    };
    Bytes body;
    for (int k = 0; k < 6; ++k) {
        const std::uint8_t second = (0x23 >> k) & 1 ? 0xFF : 0x00;
        body.insert(body.end(), {0, planeByte(k), 0xFE, second}); // literal 1, repeat 3 (cut)
    }
    Bytes camg;
    be32(camg, 0x800);
    Bytes cmap(48, 0);
    cmap[3] = 0x10, cmap[4] = 0x20, cmap[5] = 0x30; // colour 1
    const Bytes file = Ilbm(16, 1, 6, 1, {{"CMAP", cmap}, {"CAMG", camg}, {"BODY", body}});
    Picture p(pictures::ReadIff(file.data(), file.size()));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(p.depth(), 24);
    EXPECT_EQ(p.at(0, 0), 0x302010u);
    EXPECT_EQ(p.at(1, 0), 0xFF2010u);
    EXPECT_EQ(p.at(2, 0), 0xFF2033u);
    EXPECT_EQ(p.at(15, 0), 0xFF2033u);
}

TEST(IffReader, RefusesWrongStructure) {
    const Bytes body(8, 0);
    Bytes notIlbm = Ilbm(8, 2, 2, 0, {{"BODY", body}});
    notIlbm[8] = 'P', notIlbm[9] = 'B', notIlbm[10] = 'M', notIlbm[11] = ' ';
    const Bytes cases[] = {
        notIlbm,
        Ilbm(8, 2, 9, 0, {{"BODY", Bytes(40, 0)}}), // nine planes
        Ilbm(8, 2, 2, 2, {{"BODY", body}}),         // unknown compression
        Ilbm(8, 2, 2, 0, {}),                       // no body
        Ilbm(8, 4, 2, 0, {{"BODY", body}}),         // body too short for the rows
    };
    for (const Bytes& file : cases)
        EXPECT_EQ(pictures::ReadIff(file.data(), file.size()), 0);
}

} // namespace

// IFF "PBM " pictures (one byte a pixel, rows padded to 16 bits), as the Amiga's and the PC's
// paint programs wrote them. No reference decoder reads them, so the pixels are set down here.
#include "pictures/dib.h"
#include "reader_cases.h"

namespace {

using namespace reader_cases;

Bytes Palette() {
    Bytes cmap;
    for (int i = 0; i < 256; ++i)
        cmap.insert(cmap.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    return cmap;
}

TEST(IffPbm, ChunkyRowsAreEightBitPixels) {
    // 3 pixels a row (odd: each row carries a pad byte), two rows.
    const std::vector<Bytes> rows = {{1, 200, 3}, {255, 0, 17}};
    const Bytes file = picture_fixtures::Iff("PBM ", 3, 8, rows, Palette());
    OwnedPicture p(ReadAs("chunky.iff", file));
    ASSERT_NE(p.handle, 0);
    EXPECT_EQ(DibDepth(p.handle), 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture_test::PixelValue(p.handle, x, y), rows[y][x]) << x << "," << y;
    EXPECT_EQ(picture_test::TableColour(p.handle, 200), 0xC83778u); // 200, 55, 1400 mod 256
}

TEST(IffPbm, ByteRunRowsAndDamage) {
    // The same picture coded with ByteRun1: a literal of 3 and a run of 4, then a pad byte
    // (width 7: 8 bytes a row).
    Bytes file = picture_fixtures::Iff("PBM ", 7, 8, {{0, 0, 0, 0, 0, 0, 0}}, Palette());
    const Bytes coded = {2, 9, 8, 7, 0xFC, 5}; // 3 literals, 5 times 5 (the last is the pad)
    const Bytes body = picture_fixtures::IffChunk("BODY", coded);
    const std::size_t at = file.size() - 8 - 8; // the BODY chunk of 8 raw bytes
    file.resize(at);
    file.insert(file.end(), body.begin(), body.end());
    file[30] = 1; // BMHD compression
    const std::uint32_t form = std::uint32_t(file.size() - 8);
    file[4] = std::uint8_t(form >> 24), file[5] = std::uint8_t(form >> 16);
    file[6] = std::uint8_t(form >> 8), file[7] = std::uint8_t(form);
    OwnedPicture p(ReadAs("coded.iff", file));
    ASSERT_NE(p.handle, 0);
    const std::uint32_t expected[] = {9, 8, 7, 5, 5, 5, 5};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(picture_test::PixelValue(p.handle, x, 0), expected[x]) << x;
    // A chunky picture of other than 8 planes is refused.
    Bytes four = picture_fixtures::Iff("PBM ", 2, 8, {{1, 2}}, Palette());
    four[28] = 4;
    EXPECT_EQ(ReadAs("four.iff", four), 0);
}

} // namespace

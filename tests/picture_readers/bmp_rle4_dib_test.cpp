// Bare DIB files (no "BM" file header) holding RLE4 bits: the bits follow the colour table,
// however many colours the header lists. The pixels are set down by hand (the Python imaging
// library loses pixels of odd-length literals, so it is no reference here).
#include "reader_cases.h"

namespace {

using namespace reader_cases;

TEST(BmpRle4Dib, BareDibsFindTheirBitsBehindTheColours) {
    // 9 x 3, bottom row first: a run of 4 and an odd literal of 5 (padded to 16 bits); an odd
    // literal of 3, runs of 3 and 3; a run of 9.
    const Bytes rle = {4, 0x12, 0,    5,    0x34, 0x56, 0x70, 0,    0, 0, // 1212 34567
                       0, 3,    0xAB, 0xC0, 3,    0xDE, 3,    0xF0, 0, 0, // ABC DED F0F
                       9, 0x89, 0,    0,    0,    1};                     // 898989898
    const char* const rows[] = {"898989898", "ABCDEDF0F", "121234567"};   // top row first
    for (unsigned colours : {16u, 0u, 5u}) { // listed, implied by the depth, fewer
        Bytes file = picture_fixtures::InfoDib(9, 3, 4, 2, rle, colours == 0 ? 16 : colours);
        if (colours == 0) file[32] = 0; // colours used 0: the table still holds 16 entries
        OwnedPicture p(ReadAs("picture.dib", file));
        ASSERT_NE(p.handle, 0) << colours;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x) {
                const char digit = rows[y][x];
                EXPECT_EQ(picture_test::PixelValue(p.handle, x, y),
                          std::uint32_t(digit <= '9' ? digit - '0' : digit - 'A' + 10))
                    << colours << " colours: " << x << "," << y;
            }
        EXPECT_EQ(picture_test::TableColour(p.handle, 3),
                  colours == 0 || colours > 3 ? 0x030303u : 0u);
    }
}

} // namespace

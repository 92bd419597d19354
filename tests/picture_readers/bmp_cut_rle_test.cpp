// Run-length coded bitmaps cut off before their end: what was decoded stays, the rest of the
// picture is index 0 (the zeroed bits of a picture nothing was written to). Pixels set down by
// hand.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

struct Cut {
    const char* name;
    int depth;
    Bytes bits;
    const char* bottomRow; // expected indices of the bottom row, as hex digits; the top row is 0
};

TEST(BmpCutRle, DecodedPixelsStayAndTheRestIsIndexZero) {
    const Cut cuts[] = {
        // RLE8, 6 x 2: a run of 2, then a literal of 4 cut after its second byte.
        {"rle8 literal", 8, {2, 7, 0, 4, 1, 2}, "771200"},
        // A run whose value byte is missing.
        {"rle8 run", 8, {2, 7, 3}, "770000"},
        // RLE4: a literal of 5 pixels cut after its first byte (two pixels).
        {"rle4 literal", 4, {1, 0x90, 0, 5, 0xAB}, "9AB000"},
        // No end of line and no end of picture after the first row.
        {"rle4 unfinished", 4, {6, 0x12}, "121212"},
    };
    for (const Cut& c : cuts) {
        for (bool fileHeader : {false, true}) {
            const unsigned colours = c.depth == 8 ? 256 : 16;
            Bytes file =
                picture_fixtures::InfoDib(6, 2, c.depth, c.depth == 8 ? 1 : 2, c.bits, colours);
            if (fileHeader) {
                const std::uint32_t offset = 14 + 40 + 4 * colours;
                Bytes header = {'B', 'M'};
                for (std::uint32_t v : {std::uint32_t(14 + file.size()), 0u, offset})
                    for (int i = 0; i < 4; ++i)
                        header.push_back(std::uint8_t(v >> (8 * i)));
                file.insert(file.begin(), header.begin(), header.end());
            }
            OwnedPicture p(ReadAs(fileHeader ? "cut.bmp" : "cut.dib", file));
            ASSERT_NE(p.handle, 0) << c.name;
            for (int x = 0; x < 6; ++x) {
                const char digit = c.bottomRow[x];
                const std::uint32_t expected =
                    std::uint32_t(digit <= '9' ? digit - '0' : digit - 'A' + 10);
                EXPECT_EQ(picture_test::PixelValue(p.handle, x, 1), expected) << c.name << " " << x;
                EXPECT_EQ(picture_test::PixelValue(p.handle, x, 0), 0u) << c.name << " " << x;
            }
        }
    }
}

} // namespace

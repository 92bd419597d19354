// TIFF pictures stored turned or mirrored (the Orientation tag) are shown upright, as
// ImageMagick's -auto-orient shows them.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

// A colour picture in which no two pixels are alike, and a bilevel one 11 pixels wide (so
// turning moves bits across byte boundaries).
Bytes ColourPixels(int width, int height) {
    Bytes rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {std::uint8_t(x * 36), std::uint8_t(y * 60),
                                   std::uint8_t((x * 7 + y * 29) % 256)});
    return rgb;
}

Bytes BilevelRows(int width, int height) {
    const int rowBytes = (width + 7) / 8;
    Bytes rows(std::size_t(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * x + 3 * y) % 5 < 2)
                rows[y * rowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    return rows;
}

struct Layout {
    const char* name;
    int bits, samples, photometric, depth;
};

TEST(TiffOrientation, AllEightOrientationsAreShownAsImageMagickShowsThem) {
    REQUIRE_TOOLS("convert");
    const Layout layouts[] = {{"colour", 8, 3, 2, 24}, {"bilevel", 1, 1, 1, 1}};
    for (const Layout& l : layouts) {
        const int width = l.samples == 3 ? 7 : 11, height = 5;
        const Bytes strip =
            l.samples == 3 ? ColourPixels(width, height) : BilevelRows(width, height);
        for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
            auto w = SimpleTiff(width, height, l.bits, l.samples, l.photometric, strip);
            w.tag(274, kShort, {orientation});
            const Bytes file = w.build();
            const std::string path =
                Scratch(std::string(l.name) + std::to_string(orientation) + ".tif");
            ASSERT_TRUE(picture_test::WriteFile(path, file));
            const std::string ppm = path + ".ppm";
            const auto reference = picture_test::DecodeWithCommand(
                "convert '" + path + "' -auto-orient ppm:'" + ppm + "'", ppm);
            ExpectSamePicture(file, path, reference, l.depth);
            if (reference && orientation >= 5) {
                EXPECT_EQ(reference->width, height);
            }
        }
    }
}

TEST(TiffOrientation, RightTopIsTurnedClockwise) {
    // Row 0 is the right side, column 0 the top: the first stored row becomes the right-hand
    // column read downwards. Stored 3 x 2 grey: 1 2 3 / 4 5 6. Seen 2 x 3: 4 1 / 5 2 / 6 3.
    auto w = SimpleTiff(3, 2, 8, 1, 1, {1, 2, 3, 4, 5, 6});
    w.tag(274, kShort, {6});
    const Bytes file = w.build();
    OwnedPicture p(ReadAs("turned.tif", file));
    ASSERT_NE(p.handle, 0);
    const std::uint32_t seen[3][2] = {{4, 1}, {5, 2}, {6, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(picture_test::PixelValue(p.handle, x, y), seen[y][x]) << x << "," << y;
}

} // namespace

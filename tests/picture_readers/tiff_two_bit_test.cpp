// TIFF pictures of 2 bits a sample, as scanners write them: grey (either photometric value)
// and palette, uncompressed and LZW-coded, against netpbm's tifftopnm.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

// 13 x 4 pixels of all four levels, packed four to a byte (rows end on a byte).
Bytes TwoBitRows(int width, int height) {
    const int rowBytes = (width + 3) / 4;
    Bytes rows(std::size_t(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int level = (x + 2 * y + x / 5) % 4;
            rows[y * rowBytes + x / 4] |= std::uint8_t(level << (6 - 2 * (x % 4)));
        }
    return rows;
}

TEST(TiffTwoBits, GreyAndPaletteAreReadWithTheirLevels) {
    REQUIRE_TOOLS("tiffcp", "tifftopnm", "pamdepth");
    const int width = 13, height = 4;
    const Bytes rows = TwoBitRows(width, height);
    struct Case {
        const char* name;
        int photometric;
    };
    for (const Case& c : {Case{"black-is-zero", 1}, Case{"white-is-zero", 0}, Case{"palette", 3}}) {
        auto w = SimpleTiff(width, height, 2, 1, c.photometric, rows);
        if (c.photometric == 3)
            w.tag(320, kShort,
                  {0x1000, 0x8000, 0xFF00, 0x3300, 0x2000, 0x4000, 0x6000, 0xFFFF, 0x0000, 0x1100,
                   0x2200, 0x3300});
        const std::string plainPath = Scratch(std::string(c.name) + ".tif");
        ASSERT_TRUE(picture_test::WriteFile(plainPath, w.build()));
        for (const char* coding : {"none", "lzw"}) {
            const std::string path = plainPath + "." + coding + ".tif";
            ASSERT_TRUE(picture_test::Run("tiffcp -c " + std::string(coding) + " '" + plainPath +
                                          "' '" + path + "'"));
            const auto file = picture_test::ReadFile(path);
            ASSERT_TRUE(file.has_value());
            const auto reference = picture_test::DecodeWithCommand(
                "tifftopnm '" + path + "' > '" + path + ".pnm'", path + ".pnm");
            ExpectSamePicture(*file, path, reference, 4);
        }
    }
}

} // namespace

// Fax-coded TIFF pictures (Group 3 and Group 4) whose PhotometricInterpretation is
// BlackIsZero: the coded white runs are zero bits, which such a file shows black. libtiff's
// own coder writes the files and netpbm's tifftopnm decodes them for comparison.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

// A page of 61 x 23 pixels with a few shapes: runs of many lengths, rows that repeat and rows
// that change (so the two-dimensional codes are used).
Bytes PageRows(int width, int height) {
    const int rowBytes = (width + 7) / 8;
    Bytes rows(std::size_t(rowBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool disc = (x - 30) * (x - 30) + (y - 11) * (y - 11) * 4 < 200;
            const bool bar = y > 2 && y < 6 && x > 3 && x < 50;
            if (disc != bar) rows[y * rowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    return rows;
}

TEST(TiffFaxBlackIsZero, GroupThreeAndFourShowTheColoursTheFileGives) {
    REQUIRE_TOOLS("tiffcp", "tifftopnm");
    const int width = 61, height = 23;
    struct Coding {
        const char* name;
        const char* option;
    };
    const Coding codings[] = {
        {"g4", "g4"}, {"g3-1d", "g3:1d"}, {"g3-2d", "g3:2d"}, {"g3-2d-fill", "g3:2d:fill"}};
    for (int photometric : {1, 0}) {
        const Bytes plain =
            SimpleTiff(width, height, 1, 1, photometric, PageRows(width, height)).build();
        const std::string plainPath = Scratch("plain" + std::to_string(photometric) + ".tif");
        ASSERT_TRUE(picture_test::WriteFile(plainPath, plain));
        for (const Coding& c : codings) {
            const std::string path =
                Scratch(std::string(c.name) + "-" + std::to_string(photometric) + ".tif");
            ASSERT_TRUE(picture_test::Run("tiffcp -c " + std::string(c.option) + " '" + plainPath +
                                          "' '" + path + "'"));
            const auto file = picture_test::ReadFile(path);
            ASSERT_TRUE(file.has_value());
            const auto reference = picture_test::DecodeWithCommand(
                "tifftopnm '" + path + "' > '" + path + ".pbm'", path + ".pbm");
            ExpectSamePicture(*file, path, reference, 1);
        }
    }
}

} // namespace

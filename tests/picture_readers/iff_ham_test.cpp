// Hold-and-modify IFF pictures of 8 planes (6-bit base colours, as the Amiga's HAM8) and of
// 5 planes, against netpbm: ppmtoilbm writes photographs in those modes, ilbmtoppm reads them
// back; pictures of modify codes only, made here, show the bits kept from the running colour
// and where a row starts.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

// A 37 x 7 photograph-like picture as a binary PPM.
Bytes Photograph() {
    const std::string header = "P6\n37 7\n255\n";
    Bytes ppm(header.begin(), header.end());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 37; ++x)
            ppm.insert(ppm.end(), {std::uint8_t(x * 7), std::uint8_t(y * 40),
                                   std::uint8_t((x * y * 5) % 256)});
    return ppm;
}

std::optional<RgbPicture> Netpbm(const std::string& iff) {
    return picture_test::DecodeWithCommand("ilbmtoppm '" + iff + "' > '" + iff + ".ppm'",
                                           iff + ".ppm");
}

TEST(IffHam, PhotographsInHam8AndHam5ReadAsNetpbmReadsThem) {
    REQUIRE_TOOLS("ppmtoilbm", "ilbmtoppm", "pamdepth");
    const std::string ppm = Scratch("photo.ppm");
    ASSERT_TRUE(picture_test::WriteFile(ppm, Photograph()));
    for (int planes : {8, 5}) {
        const std::string path = Scratch("ham" + std::to_string(planes) + ".iff");
        ASSERT_TRUE(picture_test::Run("ppmtoilbm -hamforce -hamplanes " + std::to_string(planes) +
                                      " '" + ppm + "' > '" + path + "' 2>/dev/null"));
        const auto file = picture_test::ReadFile(path);
        ASSERT_TRUE(file.has_value());
        ASSERT_EQ((*file)[28], planes) << "ppmtoilbm wrote another plane count";
        ExpectSamePicture(*file, path, Netpbm(path), 24);
    }
}

TEST(IffHam, ModifyCodesKeepTheLowBitsAndRowsStartFromColourZero) {
    REQUIRE_TOOLS("ilbmtoppm", "pamdepth");
    Bytes cmap;
    // Colour 0 is black: netpbm starts every row from black, this reader from colour 0.
    for (int i = 0; i < 64; ++i) {
        const int on = i == 0 ? 0 : 1;
        cmap.insert(cmap.end(), {std::uint8_t(on * (i * 4 + 3)), std::uint8_t(on * (i * 4 + 1)),
                                 std::uint8_t(on * (i * 4 + 2))});
    }
    // Each row: colour 63 (low bits 3, 1, 2), then every modify value of one component.
    std::vector<Bytes> rows;
    for (unsigned control : {2u, 1u, 3u}) {
        Bytes row = {63};
        for (unsigned v = 0; v < 64; ++v)
            row.push_back(std::uint8_t(control << 6 | v));
        rows.push_back(row);
    }
    rows.push_back(Bytes(65, 0x80 | 5)); // starts with a modify: from colour 0, not the row above
    const Bytes file = picture_fixtures::Iff("ILBM", 65, 8, rows, cmap, 0x800);
    const std::string path = Scratch("modify.iff");
    ASSERT_TRUE(picture_test::WriteFile(path, file));
    ExpectSamePicture(file, path, Netpbm(path), 24);
}

} // namespace

// Four-colour PCX pictures (one plane of 2 bits, the CGA's mode): the header's colours as
// netpbm's ppmtopcx writes and pcxtoppm reads them, and the CGA's own header bytes
// (background and foreground palette), whose colours are written out here by hand.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

TEST(PcxCga, HeaderTriplesGiveTheColoursNetpbmGives) {
    REQUIRE_TOOLS("ppmtopcx", "pcxtoppm");
    // 13 x 5 pixels of four colours, so rows of 4 bytes end inside a byte.
    const std::string ppm = Scratch("four.ppm");
    Bytes file = {'P', '6', '\n', '1', '3', ' ', '5', '\n', '2', '5', '5', '\n'};
    const std::uint8_t colours[4][3] = {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {250, 240, 10}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            file.insert(file.end(), colours[(x + y + x / 3) % 4], colours[(x + y + x / 3) % 4] + 3);
    ASSERT_TRUE(picture_test::WriteFile(ppm, file));
    const std::string path = Scratch("four.pcx");
    ASSERT_TRUE(picture_test::Run("ppmtopcx -packed '" + ppm + "' > '" + path + "' 2>/dev/null"));
    const auto pcx = picture_test::ReadFile(path);
    ASSERT_TRUE(pcx.has_value());
    ASSERT_EQ((*pcx)[3], 2) << "ppmtopcx wrote no 2-bit file";
    const auto reference = picture_test::DecodeWithCommand(
        "pcxtoppm '" + path + "' > '" + path + ".ppm'", path + ".ppm");
    ExpectSamePicture(*pcx, path, reference, 4);
}

TEST(PcxCga, CgaHeaderBytesChooseBackgroundAndPalette) {
    // One line of 4 pixels: indices 0, 1, 2, 3.
    Bytes pcx = picture_fixtures::Pcx(5, 2, 1, 4, 1, 2, {{0x1B, 0x00}});
    struct Case {
        std::uint8_t background, flags;
        std::uint32_t expected[4]; // 0xRRGGBB
    };
    const Case cases[] = {
        {0x10, 0x00, {0x0000AA, 0x00AA00, 0xAA0000, 0xAA5500}}, // blue; green, red, brown
        {0x00, 0x40, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}}, // cyan, magenta, white
        {0xF0, 0x60, {0xFFFFFF, 0x55FFFF, 0xFF55FF, 0xFFFFFF}}, // bright
        {0x80, 0x20, {0x555555, 0x55FF55, 0xFF5555, 0xFFFF55}},
    };
    for (const Case& c : cases) {
        pcx[16] = c.background;
        pcx[19] = c.flags;
        OwnedPicture p(ReadAs("cga.pcx", pcx));
        ASSERT_NE(p.handle, 0);
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t index = picture_test::PixelValue(p.handle, x, 0);
            EXPECT_EQ(index, std::uint32_t(x));
            EXPECT_EQ(picture_test::TableColour(p.handle, int(index)), c.expected[x])
                << int(c.background) << "/" << int(c.flags) << " pixel " << x;
        }
    }
}

} // namespace

// PCX pictures of four planes of 8 bits (red, green, blue, alpha), as ImageMagick writes them
// for pictures with transparency: read as true colour laid over white paper, as ImageMagick
// flattens them onto a white background.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

TEST(PcxFourPlanes, AlphaIsLaidOverWhite) {
    REQUIRE_TOOLS("convert");
    const std::string png = Scratch("alpha.png");
    ASSERT_TRUE(
        picture_test::RunPil("from PIL import Image\n"
                             "im = Image.new('RGBA', (67, 9))\n"
                             "for y in range(9):\n"
                             "    for x in range(67):\n"
                             "        im.putpixel((x, y), ((x * 4) % 256, (y * 29 + x) % 256,"
                             " (x * y) % 256, (x * 4 + y * 3) % 256))\n"
                             "im.save('" +
                             png + "')\n"))
        << "the Python imaging library is needed";
    const std::string path = Scratch("alpha.pcx");
    ASSERT_TRUE(picture_test::Run("convert '" + png + "' '" + path + "'"));
    const auto pcx = picture_test::ReadFile(path);
    ASSERT_TRUE(pcx.has_value());
    ASSERT_EQ((*pcx)[65], 4) << "ImageMagick wrote no four-plane file";
    const auto reference = picture_test::DecodeWithCommand(
        "convert '" + path + "' -background white -flatten ppm:'" + path + ".ppm'", path + ".ppm");
    ExpectSamePicture(*pcx, path, reference, 24);
}

} // namespace

// PNG, JPEG and WebP pictures through Qt's image readers: true colour, transparency laid over
// white paper, EXIF orientation, as ImageMagick shows them (flattened onto white, turned by
// -auto-orient). The files are made by the Python imaging library.
#include "pictures/photos/photo_reader.h"
#include "reader_cases.h"

#include "pictures/dib.h"
#include "pictures/readers/picture_builder.h"

namespace {

using namespace reader_cases;

// PhotoFormats holds the comparison tests. A skip raised in SetUp keeps the test body from
// running, so a machine without the tools reports skips and not failures.
class PhotoFormats : public testing::Test {
protected:
    void SetUp() override {
        pictures::UsePhotoReader();
        if (!picture_test::PilAvailable()) GTEST_SKIP() << "the Python imaging library is needed";
        if (!picture_test::ToolAvailable("convert")) GTEST_SKIP() << "ImageMagick is needed";
    }
    // Writes a file with the imaging library: `make` is Python that leaves the picture in `im`
    // and the keyword arguments of save() in `options`.
    std::string Make(const std::string& name, const std::string& make) {
        // The ending of the name chooses the format, since save() gets no other hint; the library
        // ignores its case. `options` starts empty, so a snippet that sets nothing saves with the
        // defaults.
        const std::string path = Scratch(name);
        // A fatal assertion needs a function returning void, so this one only records the failure;
        // ExpectAsImageMagick then stops at the file it can't open.
        EXPECT_TRUE(picture_test::RunPil("from PIL import Image\noptions = {}\n" + make +
                                         "\nim.save('" + path + "', **options)\n"))
            << name;
        return path;
    }
    void ExpectAsImageMagick(const std::string& path, const std::string& options) {
        const auto file = picture_test::ReadFile(path);
        ASSERT_TRUE(file.has_value()) << path;
        // The reference is decoded from the same file, so what lossy coding changed is the same on
        // both sides and the source colours don't matter.
        const auto reference = picture_test::DecodeWithCommand(
            "convert '" + path + "' " + options + " ppm:'" + path + ".ppm'", path + ".ppm");
        ExpectSamePicture(*file, path, reference, 24);
    }
};

// Red reaches 252 and green 230 without wrapping, so the picture has no symmetry that could hide a
// wrong turn. A row has 37 * 3 = 111 bytes, one short of a multiple of four, so DIB row padding is
// exercised too.
const char* const kColours = "im = Image.new('RGB', (37, 11))\n"
                             "for y in range(11):\n"
                             "    for x in range(37):\n"
                             "        im.putpixel((x, y), (x * 7, y * 23, (x * y * 5) % 256))\n";
// Alpha runs from 0 at (0, 0) to 255 at (63, 1), as 63 * 4 + 3 = 255, so clear, partly clear and
// opaque pixels all occur.
const char* const kAlpha = "im = Image.new('RGBA', (64, 9))\n"
                           "for y in range(9):\n"
                           "    for x in range(64):\n"
                           "        im.putpixel((x, y), ((x * 4) % 256, (y * 29 + x) % 256,"
                           " (x * y) % 256, (x * 4 + y * 3) % 256))\n";

TEST_F(PhotoFormats, PngJpegAndWebpAreTrueColourOverWhite) {
    struct Case {
        const char* name;
        std::string make;
    };
    // The palette case makes index 1 transparent: its middle row holds 0, 1, 2, 0, 1, so pixels 1
    // and 4 must come out white. The upper-case endings check that the case of a name doesn't
    // matter.
    const Case cases[] = {
        {"colour.png", kColours},
        {"alpha.png", kAlpha},
        {"palette.PNG", "im = Image.new('P', (5, 3))\n"
                        "im.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255])\n"
                        "for x in range(5): im.putpixel((x, 1), x % 3)\n"
                        "options = {'transparency': 1}\n"},
        {"grey16.png", "im = Image.new('I;16', (4, 2))\n"
                       "im.putpixel((1, 0), 40000)\nim.putpixel((2, 1), 65535)\n"},
        {"photo.jpg", std::string(kColours) + "options = {'quality': 100, 'subsampling': 0}\n"},
        {"photo.JPEG", std::string(kColours) + "options = {'quality': 60}\n"},
        {"grey.jpe", "im = Image.new('L', (16, 16))\n"
                     "for i in range(256): im.putpixel((i % 16, i // 16), i)\n"},
        {"alpha.webp", std::string(kAlpha) + "options = {'lossless': True}\n"},
        {"lossy.webp", std::string(kColours) + "options = {'quality': 80}\n"},
    };
    for (const Case& c : cases)
        ExpectAsImageMagick(Make(c.name, c.make), "-background white -flatten");
}

TEST_F(PhotoFormats, ExifOrientationTurnsThePictureUpright) {
    // EXIF tag 274 is the orientation, with values 1 to 8. Values 5 to 8 swap the sides, so the 37
    // by 11 picture has to come out 11 by 37.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string path =
            Make("turned" + std::to_string(orientation) + ".jpg",
                 std::string(kColours) +
                     "exif = Image.Exif()\nexif[274] = " + std::to_string(orientation) +
                     "\noptions = {'exif': exif.tobytes(), 'quality': 100, 'subsampling': 0}\n");
        ExpectAsImageMagick(path, "-auto-orient");
    }
}

TEST_F(PhotoFormats, DamagedFilesAreRefused) {
    const std::string path = Make("cut.png", kColours);
    auto file = picture_test::ReadFile(path);
    ASSERT_TRUE(file.has_value());
    // Twenty bytes are the 8-byte signature, the chunk's length and type, and the width; the cut
    // falls just before the height.
    const Bytes header(file->begin(), file->begin() + 20);
    EXPECT_EQ(ReadAs("cut.png", header), 0);
    EXPECT_EQ(ReadAs("text.jpg", Bytes(100, 'x')), 0);
    EXPECT_EQ(ReadAs("empty.webp", Bytes()), 0);
}

// Only the size calculation is tested, so this needs neither the fixture nor its tools.
TEST(PhotoSizes, PicturesBeyondTheLimitsAreReadScaledDown) {
    // Within the limits: the file's own size.
    const auto camera = pictures::PhotoReadingSize(6000, 4000); // 24 megapixels, 72 MB
    EXPECT_EQ(camera.width, 6000);
    EXPECT_EQ(camera.height, 4000);
    // Beyond: as large as the readers allow, in the same proportions.
    struct Case {
        int width, height;
        bool sideBound; // the width limit binds, not the bytes
    };
    for (const Case& c :
         {Case{12000, 8000, false}, Case{20000, 20000, false}, Case{70000, 30, true}}) {
        const auto s = pictures::PhotoReadingSize(c.width, c.height);
        // The row size includes the DIB padding. The product is taken in double so that it can't
        // overflow.
        const double bytes = double(pictures::DibRowBytes(std::uint64_t(s.width), 24)) * s.height;
        EXPECT_LE(s.width, 65535) << c.width;
        EXPECT_LE(s.height, 65535) << c.width;
        EXPECT_LE(bytes, double(pictures::kMaxPictureBytes)) << c.width;
        // Rounding the height by one row moves the ratio by about ratio / height, hence the
        // tolerance. For 70000 by 30 a height of 28 gives 2340.5 against 2333.3, well within the
        // 83 allowed.
        EXPECT_NEAR(double(s.width) / s.height, double(c.width) / c.height,
                    double(c.width) / c.height / s.height + 0.01)
            << c.width;
        // The size must also come close to the limit that binds, or a reader that shrinks far too
        // much would pass.
        if (c.sideBound)
            EXPECT_GE(s.width, 65534) << c.width;
        else
            EXPECT_GT(bytes, 0.98 * double(pictures::kMaxPictureBytes)) << c.width;
    }
}

TEST_F(PhotoFormats, AWiderPictureThanTheEngineTakesIsReadNarrower) {
    const std::string path = Make("wide.png", "im = Image.new('RGB', (70000, 2), (10, 200, 30))\n");
    const auto file = picture_test::ReadFile(path);
    ASSERT_TRUE(file.has_value());
    OwnedPicture p(ReadAs(path, *file));
    ASSERT_NE(p.handle, 0);
    int width = 0, height = 0;
    ASSERT_TRUE(DibSize(p.handle, &width, &height));
    EXPECT_GE(width, 65534);
    EXPECT_LE(width, 65535);
    // Scaled by 65535 / 70000 the two rows become 1.87, and the expected height is that rounded
    // down.
    EXPECT_EQ(height, 1);
    // The picture has one colour throughout, so scaling can't alter it: 30, 200, 10 are 1E, C8,
    // 0A.
    EXPECT_EQ(picture_test::PixelValue(p.handle, 1000, 0), 0x1EC80Au); // blue, green, red
}

} // namespace

// TIFF grey pictures of signed 8-bit samples (SampleFormat 2) are read, their bytes shown as
// libtiff's tools show them (netpbm's tifftopnm here).
#include "reader_cases.h"

namespace {

using namespace reader_cases;

TEST(TiffSignedSamples, SignedGreyIsShownAsTheReferenceShowsIt) {
    REQUIRE_TOOLS("tifftopnm");
    Bytes samples;
    for (int v = -128; v < 128; v += 9)
        samples.push_back(std::uint8_t(v));
    samples.resize(30); // 10 x 3
    for (int photometric : {1, 0}) {
        auto w = SimpleTiff(10, 3, 8, 1, photometric, samples);
        w.tag(339, kShort, {2});
        const Bytes file = w.build();
        const std::string path = Scratch("signed" + std::to_string(photometric) + ".tif");
        ASSERT_TRUE(picture_test::WriteFile(path, file));
        const auto reference = picture_test::DecodeWithCommand(
            "tifftopnm '" + path + "' > '" + path + ".pgm'", path + ".pgm");
        ExpectSamePicture(file, path, reference, 8);
    }
    // Signed samples of other widths and signed colour stay refused.
    auto wide = SimpleTiff(2, 1, 16, 1, 1, Bytes(4, 0));
    wide.tag(339, kShort, {2});
    EXPECT_EQ(ReadAs("wide.tif", wide.build()), 0);
    auto colour = SimpleTiff(2, 1, 8, 3, 2, Bytes(6, 0));
    colour.tag(339, kShort, {2});
    EXPECT_EQ(ReadAs("colour.tif", colour.build()), 0);
}

} // namespace

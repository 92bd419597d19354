// What the tests of one class of picture files share: a picture block that frees itself, the
// files made by the reference tools, and the comparison with a reference decoding.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "picture_fixtures.h"
#include "picture_test_support.h"
#include "pictures/readers/raster_file.h"
#include "platform/kernel/global_memory.h"

namespace reader_cases {

using picture_fixtures::Bytes;
using picture_test::RgbPicture;

enum : std::uint16_t { kShort = 3, kLong = 4 };

struct OwnedPicture {
    HGLOBAL handle;
    explicit OwnedPicture(HGLOBAL h) : handle(h) {}
    ~OwnedPicture() {
        if (handle != 0) GlobalFree(handle);
    }
    OwnedPicture(const OwnedPicture&) = delete;
    OwnedPicture& operator=(const OwnedPicture&) = delete;
};

// The reader the file's name chooses, run over the bytes.
inline HGLOBAL ReadAs(const std::string& name, const Bytes& file) {
    return pictures::ReadRasterData(pictures::RasterKindForPath(name), file.data(), file.size());
}

// A path in the test's scratch folder.
inline std::string Scratch(const std::string& name) {
    return picture_test::ScratchDir() + "/" + name;
}

// Skips the test unless all the named tools are on the path.
#define REQUIRE_TOOLS(...)                                                                         \
    for (const char* tool : {__VA_ARGS__})                                                         \
        if (!picture_test::ToolAvailable(tool))                                                    \
    GTEST_SKIP() << tool << " is not installed (tools/install-deps --tests)"

// A one-strip TIFF of the given samples with the usual tags.
inline picture_fixtures::TiffWriter SimpleTiff(int width, int height, int bits, int samples,
                                               int photometric, const Bytes& strip,
                                               int compression = 1) {
    picture_fixtures::TiffWriter w(false);
    const int data = w.addData(strip);
    w.tag(256, kShort, {std::uint32_t(width)});
    w.tag(257, kShort, {std::uint32_t(height)});
    const std::vector<std::uint32_t> bitsPerSample(static_cast<std::size_t>(samples),
                                                   static_cast<std::uint32_t>(bits));
    w.tag(258, kShort, bitsPerSample);
    w.tag(259, kShort, {std::uint32_t(compression)});
    w.tag(262, kShort, {std::uint32_t(photometric)});
    w.tag(273, kLong, {picture_fixtures::TiffWriter::DataOffset(data)});
    w.tag(277, kShort, {std::uint32_t(samples)});
    w.tag(279, kLong, {std::uint32_t(strip.size())});
    return w;
}

// Our reading of `file` (written to `path` first) against the reference's picture.
inline void ExpectSamePicture(const Bytes& file, const std::string& path,
                              const std::optional<RgbPicture>& reference, int depth) {
    ASSERT_TRUE(reference.has_value()) << "the reference decoder could not read " << path;
    OwnedPicture ours(ReadAs(path, file));
    ASSERT_NE(ours.handle, 0) << path;
    const auto picture = picture_test::PictureOf(ours.handle);
    ASSERT_TRUE(picture.has_value()) << path;
    EXPECT_EQ(picture->depth, depth) << path;
    EXPECT_EQ(picture->width, reference->width) << path;
    EXPECT_EQ(picture->height, reference->height) << path;
    EXPECT_EQ(picture_test::DifferentPixels(*picture, *reference), 0u) << path;
}

} // namespace reader_cases

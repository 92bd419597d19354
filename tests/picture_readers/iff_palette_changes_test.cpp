// IFF pictures whose colour map changes from line to line (the PCHG chunk, in its 12-bit and
// 32-bit forms and with a first line below the top), against netpbm's ilbmtoppm.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

struct Change {
    unsigned reg;
    std::uint8_t red, green, blue; // 4-bit levels in the 12-bit form
};

void PutBe(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

Bytes PaletteChanges(bool large, int startLine, int lines,
                     const std::vector<std::pair<int, std::vector<Change>>>& changes) {
    Bytes mask(4 * std::size_t((lines + 31) / 32), 0), data;
    std::uint32_t total = 0;
    for (const auto& [line, list] : changes) {
        mask[line / 8] |= std::uint8_t(0x80 >> (line % 8));
        total += std::uint32_t(list.size());
        if (large) {
            PutBe(data, std::uint32_t(list.size()), 2);
            for (const Change& c : list) {
                PutBe(data, c.reg, 2);
                data.insert(data.end(), {0, c.red, c.blue, c.green}); // alpha, red, blue, green
            }
        } else {
            unsigned low = 0;
            for (const Change& c : list)
                low += c.reg < 16;
            data.insert(data.end(), {std::uint8_t(low), std::uint8_t(list.size() - low)});
            for (const Change& c : list) // registers below 16 first
                PutBe(data, (c.reg % 16) << 12 | c.red << 8 | c.green << 4 | c.blue, 2);
        }
    }
    Bytes chunk;
    PutBe(chunk, 0, 2);             // not compressed
    PutBe(chunk, large ? 2 : 1, 2); // 32-bit or 12-bit changes
    PutBe(chunk, std::uint32_t(startLine), 2);
    PutBe(chunk, std::uint32_t(lines), 2);
    PutBe(chunk, std::uint32_t(changes.size()), 2);
    PutBe(chunk, 0, 2);
    PutBe(chunk, 31, 2);
    PutBe(chunk, 4, 2);
    PutBe(chunk, total, 4);
    chunk.insert(chunk.end(), mask.begin(), mask.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    return picture_fixtures::IffChunk("PCHG", chunk);
}

TEST(IffPaletteChanges, EachLineUsesTheColoursSetAboveIt) {
    REQUIRE_TOOLS("ilbmtoppm", "pamdepth");
    std::vector<Bytes> rows;
    for (int y = 0; y < 7; ++y) {
        Bytes row;
        for (int x = 0; x < 21; ++x)
            row.push_back(std::uint8_t((x + y) % 32));
        rows.push_back(row);
    }
    Bytes cmap;
    for (int i = 0; i < 32; ++i)
        cmap.insert(cmap.end(),
                    {std::uint8_t(i * 8), std::uint8_t(255 - i * 8), std::uint8_t(i * 37)});
    struct Case {
        const char* name;
        Bytes chunk;
    };
    const Case cases[] = {
        {"12-bit", PaletteChanges(false, 0, 7,
                                  {{1, {{0, 15, 0, 0}, {3, 0, 15, 0}, {17, 1, 2, 3}}},
                                   {4, {{4, 15, 15, 15}, {0, 0, 0, 9}}}})},
        {"32-bit", PaletteChanges(true, 0, 7,
                                  {{0, {{1, 200, 100, 50}}},
                                   {3, {{5, 1, 2, 3}, {20, 250, 251, 252}}},
                                   {6, {{0, 9, 99, 199}}}})},
        {"from line 2",
         PaletteChanges(true, 2, 3, {{0, {{1, 200, 100, 50}}}, {2, {{7, 1, 1, 1}}}})},
    };
    const Bytes plain = picture_fixtures::Iff("ILBM", 21, 5, rows, cmap);
    for (const Case& c : cases) {
        const Bytes file = picture_fixtures::Iff("ILBM", 21, 5, rows, cmap, 0, c.chunk);
        const std::string path = Scratch(std::string(c.name) + ".iff");
        ASSERT_TRUE(picture_test::WriteFile(path, file));
        const auto reference = picture_test::DecodeWithCommand(
            "ilbmtoppm '" + path + "' > '" + path + ".ppm'", path + ".ppm");
        ExpectSamePicture(file, path, reference, 24);
        // The changes show: the same picture without them looks different.
        OwnedPicture unchanged(ReadAs("plain.iff", plain));
        const auto before = picture_test::PictureOf(unchanged.handle);
        ASSERT_TRUE(before && reference);
        EXPECT_NE(picture_test::DifferentPixels(*before, *reference), 0u) << c.name;
    }
}

} // namespace

namespace {

using namespace reader_cases;

// Extra half-brite (6 planes, CAMG 0x80): the upper 32 colours are the lower ones at half
// brightness, in the colour table of a plain picture and in every line of a changing one.
TEST(IffPaletteChanges, ExtraHalfBriteFollowsTheChangedColours) {
    std::vector<Bytes> rows;
    for (int y = 0; y < 4; ++y) {
        Bytes row;
        for (int x = 0; x < 64; ++x)
            row.push_back(std::uint8_t((x + y) % 64));
        rows.push_back(row);
    }
    Bytes cmap;
    for (int i = 0; i < 32; ++i)
        cmap.insert(cmap.end(),
                    {std::uint8_t(i * 8 + 7), std::uint8_t(255 - i * 8), std::uint8_t(i * 37)});
    const Bytes plain = picture_fixtures::Iff("ILBM", 64, 6, rows, cmap, 0x80);
    OwnedPicture p(ReadAs("ehb.iff", plain));
    ASSERT_NE(p.handle, 0);
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t r = cmap[3 * i] >> 1, g = cmap[3 * i + 1] >> 1,
                            b = cmap[3 * i + 2] >> 1;
        EXPECT_EQ(picture_test::TableColour(p.handle, 32 + i), r << 16 | g << 8 | b) << i;
    }
    if (!picture_test::ToolAvailable("ilbmtoppm") || !picture_test::ToolAvailable("pamdepth"))
        GTEST_SKIP() << "netpbm is not installed (tools/install-deps --tests)";
    const Bytes file = picture_fixtures::Iff("ILBM", 64, 6, rows, cmap, 0x80,
                                             PaletteChanges(true, 0, 4, {{2, {{3, 255, 128, 2}}}}));
    const std::string path = Scratch("ehb-changes.iff");
    ASSERT_TRUE(picture_test::WriteFile(path, file));
    auto reference = picture_test::DecodeWithCommand(
        "ilbmtoppm '" + path + "' > '" + path + ".ppm'", path + ".ppm");
    ASSERT_TRUE(reference.has_value());
    // netpbm keeps the half-bright colours of the CMAP; the display halves the registers as
    // they are on the line (and the corpus picture with changes is read so): colour 35 on
    // rows 2 and 3 is half of the new colour 3.
    for (int y = 2; y < 4; ++y) {
        const std::size_t at = 3 * (std::size_t(y) * 64 + std::size_t((35 - y + 64) % 64));
        reference->rgb[at] = 127, reference->rgb[at + 1] = 64, reference->rgb[at + 2] = 1;
    }
    ExpectSamePicture(file, path, reference, 24);
}

} // namespace

// One-dimensional Group 3 TIFF rows without end-of-line codes: written one after the other,
// or each starting on a byte (with or without the fill-bits option saying so). The codes are
// those of ITU-T T.4, set down here by hand, and the pixels are written out by hand.
#include "reader_cases.h"

namespace {

using namespace reader_cases;

// The rows as runs, starting white, each 16 pixels; their T.4 codes.
struct Row {
    const char* pixels; // '#' black, '.' white
    const char* codes;
};
const Row kRows[] = {
    {"...##...........", "1000"
                         "11"
                         "01000"}, // white 3, black 2, white 11
    {"####............", "00110101"
                         "011"
                         "001000"}, // white 0, black 4, white 12
    {"................", "101010"}, // white 16
    {".....#####......", "1100"
                         "0011"
                         "1110"}, // white 5, black 5, white 6
    {".#.#............", "000111"
                         "010"
                         "000111"
                         "010"
                         "001000"}, // 1, 1, 1, 1, 12
};

Bytes Pack(const std::string& bits) {
    Bytes out((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    return out;
}

std::string Stream(bool byteAligned) {
    std::string bits;
    for (const Row& r : kRows) {
        bits += r.codes;
        if (byteAligned) bits.append((8 - bits.size() % 8) % 8, '0');
    }
    return bits;
}

TEST(TiffGroupThreeWithoutEndOfLine, RowsAreFoundWhereverTheyStart) {
    struct Case {
        const char* name;
        bool aligned;
        std::uint32_t options;
    };
    const Case cases[] = {{"packed", false, 0},
                          {"packed, fill bits claimed", false, 4},
                          {"on bytes", true, 0},
                          {"on bytes, fill bits", true, 4}};
    for (const Case& c : cases) {
        const Bytes strip = Pack(Stream(c.aligned));
        auto w = SimpleTiff(16, 5, 1, 1, 0, strip, 3);
        w.tag(292, kLong, {c.options});
        OwnedPicture p(ReadAs("fax.tif", w.build()));
        ASSERT_NE(p.handle, 0) << c.name;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(picture_test::PixelValue(p.handle, x, y),
                          kRows[y].pixels[x] == '#' ? 0u : 1u)
                    << c.name << ": " << x << "," << y;
    }
}

} // namespace

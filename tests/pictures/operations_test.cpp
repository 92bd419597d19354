// Depth conversions, dithering to 16 colours, scaling, rotation and the BMP writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

#include "picture_fixtures.h"
#include "pictures/bmp_writer.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"

using namespace picturetest;

namespace {

// Returns the bare handle of a 1 x 1 true-colour block; each caller here hands it straight to a
// Picture.
HGLOBAL onePixel(COLORREF c) {
    HGLOBAL h = DibCreate(1, 1, 24);
    put(h, 0, 0, c);
    return h;
}

// Reads the stored pixel value through slot 0 instead of the resulting colour, so the test pins
// the position in the table: white and light grey both have to land on entry 14 at 4 bits.
TEST(ConvertDepth, TheFixedTablesOfEachDepth) {
    struct Case {
        COLORREF colour;
        int depth;
        // At 8 bits this is three bits of red, three of green and two of blue: (0x40, 0xA0, 0xC0)
        // gives 2, 5 and 3, packed as 0x40 | 0x14 | 3 = 0x57.
        DWORD index; // the stored pixel value
    };
    for (Case c :
         {Case{RGB(255, 255, 255), 4, 14}, Case{RGB(192, 192, 192), 4, 14},
          Case{RGB(128, 128, 128), 4, 7}, Case{RGB(64, 64, 64), 4, 0}, Case{RGB(255, 0, 0), 4, 11},
          Case{RGB(200, 100, 30), 4, 6}, Case{RGB(255, 0, 0), 8, 0xE0},
          Case{RGB(0x40, 0xA0, 0xC0), 8, 0x40 | (5 << 2) | 3}, Case{RGB(255, 0, 0), 1, 0},
          Case{RGB(0, 255, 0), 1, 255}}) {
        Picture src(onePixel(c.colour));
        Picture out(ConvertDepth(src.h, c.depth));
        ASSERT_NE(out.h, 0);
        // The slot has to be bound to the new block before GetPixel can fetch from it into
        // current.
        ASSERT_TRUE(DibBind(out.h, 0));
        DibSlot& s = Slot(0);
        s.GetPixel(s, 0, 0);
        // A 4-bit pixel arrives with its index in both nibbles, so entry 14 reads as 0xEE = 238
        // and 238 / 17 = 14. The other depths are compared as they come, a set 1-bit pixel being
        // 255.
        DWORD value = c.depth == 4 ? s.current / 17 : s.current;
        EXPECT_EQ(value, c.index) << std::hex << c.colour << " to " << std::dec << c.depth;
    }
    // To 24 bits every colour reference is copied, whatever the source table says.
    Picture sixteen(2, 1, 4);
    put(sixteen.h, 1, 0, RGB(0, 128, 128));
    Picture wide(ConvertDepth(sixteen.h, 24));
    EXPECT_EQ(DibDepth(wide.h), 24);
    EXPECT_EQ(colourAt(wide.h, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(colourAt(wide.h, 1, 0), RGB(0, 128, 128));
}

TEST(ConvertToGrey, LumaWithGreyTables) {
    Picture src(onePixel(RGB(200, 100, 50)));
    // The weights add up to 300, so white stays 255. Here 18000 + 17700 + 1650 = 37350, and the
    // integer division drops the half of 124.5.
    const int luma = (90 * 200 + 177 * 100 + 33 * 50) / 300; // 124
    Picture g8(ConvertToGrey(src.h, 8)), g4(ConvertToGrey(src.h, 4)), g24(ConvertToGrey(src.h, 24));
    EXPECT_EQ(colourAt(g8.h, 0, 0), RGB(luma, luma, luma));
    // Sixteen greys in steps of 16: 124 >> 4 is 7, shown as 112. The top entry is therefore 240,
    // not 255.
    EXPECT_EQ(colourAt(g4.h, 0, 0), RGB(16 * (luma >> 4), 16 * (luma >> 4), 16 * (luma >> 4)));
    EXPECT_EQ(colourAt(g24.h, 0, 0), RGB(luma, luma, luma));
}

TEST(Dither16, MixesTheBrightColoursInProportion) {
    // A mid grey of 100 over a large area: error diffusion leaves the average close to it.
    Picture src(32, 32, 24);
    DibFill(src.h, RGB(100, 100, 100));
    Picture out(Dither16(src.h));
    ASSERT_NE(out.h, 0);
    EXPECT_EQ(DibDepth(out.h), 4);
    long sum = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            COLORREF c = colourAt(out.h, x, y);
            EXPECT_EQ(GetRValue(c), GetBValue(c));
            sum += GetRValue(c);
        }
    // 1024 is the 32 x 32 pixel count. The tolerance allows for error lost at the edges and for
    // the coarse steps of the table.
    EXPECT_NEAR(sum / 1024.0, 100.0, 12.0);
    // Pure colours of the table stay as they are.
    Picture red(8, 8, 24);
    DibFill(red.h, RGB(255, 0, 0));
    // A colour that is in the table leaves no error to pass on, so not even one neighbouring pixel
    // may change.
    Picture redOut(Dither16(red.h));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(colourAt(redOut.h, x, y), RGB(255, 0, 0)) << x << "," << y;
}

TEST(DibScale, PicksTheNearestSourcePixels) {
    Picture src(4, 2, 8);
    // Red 252 is the strongest red of the default 8-bit table, so the colour is stored exactly and
    // can be compared without rounding.
    put(src.h, 1, 0, RGB(252, 0, 0));
    put(src.h, 3, 1, RGB(0, 0, 255));
    Picture big(DibScale(src.h, 8, 4));
    ASSERT_NE(big.h, 0);
    EXPECT_EQ(DibDepth(big.h), 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF expected = (x / 2 == 1 && y / 2 == 0)   ? RGB(252, 0, 0)
                                : (x / 2 == 3 && y / 2 == 1) ? RGB(0, 0, 255)
                                                             : RGB(0, 0, 0);
            EXPECT_EQ(colourAt(big.h, x, y), expected) << x << "," << y;
        }
    // Halving takes source columns 0 and 2 of row 0. Both coloured pixels fall between the
    // samples, so the result is black, where an averaging scaler would leave a tint.
    Picture small(DibScale(src.h, 2, 1));
    EXPECT_EQ(colourAt(small.h, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(colourAt(small.h, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(DibScale(src.h, 0, 3), 0);
}

// Gives every pixel of the small test pictures its own colour, so a misplaced pixel shows. Red
// wraps past 255 (x = 7 gives 280 - 256 = 24) but stays distinct for x from 0 to 8.
COLORREF gradient(int x, int y) {
    return RGB(static_cast<BYTE>(x * 40), static_cast<BYTE>(y * 50), 7);
}

TEST(RotateSmooth, QuarterTurnsAreExactAndTheRestIsInterpolated) {
    Picture src(5, 3, 24);
    fillWith(src.h, gradient);
    struct Case {
        // In tenths of a degree, counter-clockwise when positive.
        int angle;
        int width, height;
    };
    for (Case c : {Case{900, 3, 5}, Case{1800, 5, 3}, Case{2700, 3, 5}, Case{-900, 3, 5}}) {
        Picture out(RotateSmooth(src.h, c.angle, 0xFFFFFF));
        int w = 0, h = 0;
        ASSERT_TRUE(DibSize(out.h, &w, &h));
        ASSERT_EQ(w, c.width) << c.angle;
        ASSERT_EQ(h, c.height) << c.angle;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // A counter-clockwise quarter turn sends the top-right corner to the top left.
                int a = ((c.angle % 3600) + 3600) % 3600;
                // Where source pixel (x, y) of the 5 x 3 picture must land. -900 is normalised to
                // 2700 and shares its mapping; at 900, the corner (4, 0) goes to (0, 0).
                int dx = a == 900 ? y : a == 1800 ? 4 - x : 2 - y;
                int dy = a == 900 ? 4 - x : a == 1800 ? 2 - y : x;
                EXPECT_EQ(colourAt(out.h, dx, dy), gradient(x, y))
                    << c.angle << " " << x << "," << y;
            }
    }
    // 45 degrees: a larger picture, white corners, the middle keeps its colour.
    Picture flat(20, 20, 24);
    DibFill(flat.h, RGB(10, 120, 230));
    Picture turned(RotateSmooth(flat.h, 450, 0xFFFFFF));
    int w = 0, h = 0;
    ASSERT_TRUE(DibSize(turned.h, &w, &h));
    // The bound belongs to a side of 24, not 20: 24 * 1.4142 is 33.9, so widths 32 to 35 pass and
    // the bare diagonal of 28 would not.
    EXPECT_NEAR(w, 24 * 1.4142, 2.0);
    EXPECT_EQ(colourAt(turned.h, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(colourAt(turned.h, w / 2, h / 2), RGB(10, 120, 230));
    // The temporary Picture lives until the end of the full expression, so its handle is still
    // valid during the call.
    EXPECT_EQ(RotateSmooth(Picture(2, 2, 8).h, 900, 0), 0) << "only true-colour pictures";
}

// Binary mode keeps the bytes unchanged. A file that can't be opened yields an empty string, which
// the caller's size check then reports.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BmpWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quill-bmp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // The file has to go first, because rmdir removes only an empty folder.
        std::remove(path().c_str());
        rmdir(folder.c_str());
    }
    std::string path() const { return folder + "/picture.bmp"; }
    void write(HGLOBAL h) {
        // O_TRUNC lets one test write the same path repeatedly without leaving the tail of a
        // longer picture behind.
        int fd = ::open(path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(WriteBmpFile(h, fd), 1);
        ::close(fd);
    }
    std::string folder;
};

TEST_F(BmpWriter, FileHeaderThenTheWholeBlock) {
    for (int depth : {1, 4, 8, 24}) {
        Picture p(7, 3, depth);
        // The lightest colour of each default table (the 3-3-2 cube has no pure white).
        const COLORREF light = depth == 8 ? RGB(252, 252, 255) : RGB(255, 255, 255);
        put(p.h, 2, 1, light);
        write(p.h);
        std::string file = readFile(path());
        DWORD size = GlobalSize(p.h);
        ASSERT_EQ(file.size(), size + 14) << depth;
        const auto* b = reinterpret_cast<const BYTE*>(file.data());
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(bytes::getU32(b + 2), size + 14);
        EXPECT_EQ(bytes::getU32(b + 6), 0u);
        // The pixel offset counts the 14-byte file header, the 40-byte info header and the colour
        // table.
        EXPECT_EQ(bytes::getU32(b + 10), 54 + dib::DefaultTableBytes(depth)) << depth;
        EXPECT_EQ(std::memcmp(b + 14, p.bytes(), size), 0) << depth;
        // Read back as a DIB block: the same pixels.
        ASSERT_TRUE(ValidateDib(b + 14, size));
        // colourAt takes a global handle, so the bytes read from the file are copied into a block
        // of their own.
        HGLOBAL back = GlobalAlloc(GHND, size);
        std::memcpy(GlobalLock(back), b + 14, size);
        EXPECT_EQ(colourAt(back, 2, 1), light) << depth;
        EXPECT_EQ(colourAt(back, 3, 1), RGB(0, 0, 0)) << depth;
        GlobalFree(back);
    }
    // A null picture must be refused; descriptor 1 is standard output.
    EXPECT_EQ(WriteBmpFile(0, 1), 0);
}

TEST_F(BmpWriter, PillowReadsTheSamePixels) {
    // The distribution's interpreter carries python3-pil even where another python3 comes first.
    std::string python;
    // Keeps the first interpreter that can import PIL; a zero exit status means the import worked.
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (python.empty() &&
            std::system((std::string(candidate) + " -c 'import PIL' >/dev/null 2>&1").c_str()) == 0)
            python = candidate;
    if (python.empty()) GTEST_SKIP() << "python3-pil is not installed";
    Picture p(9, 4, 24);
    fillWith(p.h, gradient);
    write(p.h);
    // Prints one line, the size and then the r,g,b triples row by row. The expected string below
    // must follow the same order and spacing.
    std::string script =
        python + " -c \"from PIL import Image; im = Image.open('" + path() +
        "').convert('RGB'); print(im.size[0], im.size[1], "
        "' '.join('%d,%d,%d' % im.getpixel((x, y)) for y in range(4) for x in range(9)))\"";
    FILE* pipe = popen(script.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // 36 triples of at most 12 characters, separator included, fit easily, so one fgets gets the
    // whole line.
    char line[4096] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    std::string expected = "9 4";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x) {
            COLORREF c = gradient(x, y);
            expected += " " + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) +
                        "," + std::to_string(GetBValue(c));
        }
    // fgets keeps the newline that print adds.
    EXPECT_EQ(std::string(line), expected + "\n");
}

} // namespace

// The operations of the picture menu: mirroring, colour replacement, inversion, posterizing, the
// filters, the shear rotation and the mesh distortion. Expected pixels are worked out by hand
// from the rules (noted beside each case) or follow from a coordinate map.
#include <gtest/gtest.h>

#include <vector>

#include "picture_fixtures.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"

using namespace picturetest;

namespace {

COLORREF grey(int v) {
    return RGB(v, v, v);
}

// A w x h 24-bit picture whose pixels are given row by row.
HGLOBAL picture24(int w, int h, const std::vector<COLORREF>& pixels) {
    HGLOBAL p = DibCreate(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(p, x, y, pixels[static_cast<std::size_t>(y * w + x)]);
    return p;
}

// Colours that every depth's default table holds exactly.
COLORREF sampleColour(int depth, int x, int y) {
    const int k = x * 3 + y * 7;
    switch (depth) {
    case 1:
        return (k % 3) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case 4:
        return DefaultColour(4, k % 16);
    case 8:
        return DefaultColour(8, (k * 37) % 256);
    default:
        return RGB(k * 11 % 256, k * 29 % 256, k * 53 % 256);
    }
}

TEST(Mirror, BothDirectionsAtEveryDepth) {
    constexpr int w = 5, h = 3;
    for (int depth : {1, 4, 8, 24}) {
        for (bool vertical : {false, true}) {
            Picture p(w, h, depth);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    put(p.h, x, y, sampleColour(depth, x, y));
            ASSERT_TRUE(Mirror(p.h, vertical));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int sx = vertical ? x : w - 1 - x, sy = vertical ? h - 1 - y : y;
                    EXPECT_EQ(colourAt(p.h, x, y), sampleColour(depth, sx, sy))
                        << "depth " << depth << (vertical ? " top-bottom" : " left-right") << " at "
                        << x << "," << y;
                }
        }
    }
}

TEST(Mirror, KeepsThePaddingBitsOfAnOddOneBitRow) {
    // Width 5 at 1 bit: one row is 4 bytes; pixels are the top 5 bits of byte 0.
    for (bool vertical : {false, true}) {
        Picture p(5, 2, 1);
        BYTE* bits = p.bytes() + 40 + 8;
        bits[0] = 0xC7; // bottom row: pixels 1,1,0,0,0 and padding bits 111
        bits[1] = bits[2] = bits[3] = 0xAB;
        bits[4] = 0x0D; // top row: pixels 0,0,0,0,1 and padding 101
        bits[5] = bits[6] = bits[7] = 0x5A;
        ASSERT_TRUE(Mirror(p.h, vertical));
        if (vertical) {
            EXPECT_EQ(bits[0], 0x0F); // the top row's pixels 00001 over padding 111
            EXPECT_EQ(bits[4], 0xC5); // 11000 over padding 101
        } else {
            EXPECT_EQ(bits[0], 0x1F); // 00011 | 111
            EXPECT_EQ(bits[4], 0x85); // 10000 | 101
        }
        EXPECT_EQ(bits[1], 0xAB);
        EXPECT_EQ(bits[7], 0x5A);
    }
}

TEST(ReplaceColour, ExactAndAtLeastModes) {
    struct Case {
        int mode;
        COLORREF find;
        std::vector<COLORREF> expected;
    };
    const std::vector<COLORREF> pixels = {RGB(10, 20, 30), RGB(250, 245, 241), RGB(240, 240, 239),
                                          RGB(10, 20, 31)};
    for (const Case& c :
         {Case{kReplaceExact, RGB(10, 20, 30),
               {RGB(1, 2, 3), RGB(250, 245, 241), RGB(240, 240, 239), RGB(10, 20, 31)}},
          Case{kReplaceAtLeast, RGB(240, 240, 240),
               {RGB(10, 20, 30), RGB(1, 2, 3), RGB(240, 240, 239), RGB(10, 20, 31)}},
          Case{kReplaceAtLeast, RGB(10, 20, 30),
               {RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3), RGB(1, 2, 3)}}}) {
        Picture p(picture24(4, 1, pixels));
        ASSERT_TRUE(ReplaceColour(p.h, c.find, RGB(1, 2, 3), c.mode));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(colourAt(p.h, x, 0), c.expected[static_cast<std::size_t>(x)])
                << "mode " << c.mode << " pixel " << x;
    }
    // In a 16-colour picture the new colour is matched into the table: red (11) becomes blue (8).
    Picture sixteen(3, 1, 4);
    put(sixteen.h, 0, 0, RGB(255, 0, 0));
    put(sixteen.h, 2, 0, RGB(255, 0, 0));
    ASSERT_TRUE(ReplaceColour(sixteen.h, RGB(255, 0, 0), RGB(0, 0, 255), kReplaceExact));
    EXPECT_EQ(sixteen.bytes()[40 + 64], 0x80);     // pixels 8, 0
    EXPECT_EQ(sixteen.bytes()[40 + 64 + 1], 0x80); // pixel 8, then the padding nibble 0
}

TEST(Invert, PerDepthRules) {
    // 24 bits: every byte of the area, padding included (a 1-pixel row has one padding byte).
    Picture wide(picture24(1, 1, {RGB(10, 20, 30)}));
    ASSERT_TRUE(Invert(wide.h));
    EXPECT_EQ(colourAt(wide.h, 0, 0), RGB(245, 235, 225));
    EXPECT_EQ(wide.bytes()[40 + 3], 0xFF);
    // 1 bit: the bits themselves.
    Picture mono(3, 1, 1);
    put(mono.h, 1, 0, RGB(255, 255, 255)); // bits 010 + padding 0
    ASSERT_TRUE(Invert(mono.h));
    EXPECT_EQ(mono.bytes()[40 + 8], 0xBF);
    EXPECT_EQ(mono.bytes()[40 + 8 + 3], 0xFF);
    // 4 bits: the colour table; the pixels keep their indices.
    Picture sixteen(2, 1, 4);
    put(sixteen.h, 0, 0, RGB(255, 0, 0)); // index 11
    ASSERT_TRUE(Invert(sixteen.h));
    EXPECT_EQ(sixteen.bytes()[40 + 64] >> 4, 11);
    EXPECT_EQ(colourAt(sixteen.h, 0, 0), RGB(0, 255, 255));
    EXPECT_EQ(colourAt(sixteen.h, 1, 0), RGB(255, 255, 255)); // entry 0 was black
    // 8 bits: refused, nothing changes.
    Picture cube(2, 1, 8);
    put(cube.h, 0, 0, DefaultColour(8, 0xE0));
    EXPECT_FALSE(Invert(cube.h));
    EXPECT_EQ(cube.bytes()[40 + 1024], 0xE0);
    EXPECT_EQ(colourAt(cube.h, 0, 0), DefaultColour(8, 0xE0));
}

TEST(Posterize, LevelTables) {
    struct Case {
        int levels;
        int in;
        int out;
    };
    // e = levels - 1; f = e (⌊255/e⌋ / 2) + v e; out = ⌊f / 255⌋ × 255 / e.
    for (Case c : {Case{2, 127, 0}, Case{2, 128, 255}, Case{2, 0, 0}, Case{2, 255, 255},
                   Case{4, 42, 0}, Case{4, 43, 85}, Case{4, 127, 85}, Case{4, 128, 170},
                   Case{4, 212, 170}, Case{4, 213, 255}, Case{16, 8, 0}, Case{16, 9, 17}}) {
        Picture p(picture24(1, 1, {grey(c.in)}));
        ASSERT_TRUE(Posterize(p.h, c.levels));
        EXPECT_EQ(colourAt(p.h, 0, 0), grey(c.out)) << c.levels << " levels, " << c.in;
    }
    Picture sixteen(1, 1, 4);
    EXPECT_FALSE(Posterize(sixteen.h, 2)) << "24 bits only";
}

TEST(Sharpen, SecondDifferencesScaledByTheFactor) {
    // Horizontal, factor -0.5: middle 200 between 100s: 200 + ⌊-0.5 × -200⌋ = 300 → 255; its
    // neighbours 100 + trunc(-0.5 × 100) = 50; the ends are copied.
    Picture row(picture24(5, 1, {grey(100), grey(100), grey(200), grey(100), grey(100)}));
    Picture sharp(Sharpen(row.h, -0.5f));
    ASSERT_NE(sharp.h, 0);
    const int expected[5] = {100, 50, 255, 50, 100};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(colourAt(sharp.h, x, 0), grey(expected[x])) << x;
    // Vertical: a column 100, 200, 100 sharpens its middle the same way; top and bottom stay.
    Picture column(picture24(1, 3, {grey(100), grey(200), grey(100)}));
    Picture sharpColumn(Sharpen(column.h, -0.5f));
    EXPECT_EQ(colourAt(sharpColumn.h, 0, 0), grey(100));
    EXPECT_EQ(colourAt(sharpColumn.h, 0, 1), grey(255));
    EXPECT_EQ(colourAt(sharpColumn.h, 0, 2), grey(100));
    // The single-precision -0.30000001 times -10 is just above 3: a difference of -10 raises the
    // middle by 3 (a double -0.3 would give 2.9999... and only 2).
    Picture step(picture24(3, 1, {RGB(100, 0, 0), RGB(100, 0, 0), RGB(90, 0, 0)}));
    Picture stepped(Sharpen(step.h, -0.3f));
    EXPECT_EQ(colourAt(stepped.h, 1, 0), RGB(103, 0, 0));
    EXPECT_EQ(Sharpen(Picture(3, 3, 8).h, -0.5f), 0) << "true colour only";
}

TEST(Smooth, NeighbourWeightsWithFloor) {
    // Factor 0.5: centre weight 1 - k × 0.5 for k neighbours inside. A uniform picture stays
    // uniform (interior -100 + 4 × 50, edge -50 + 3 × 50, corner 0 + 2 × 50).
    Picture flat(picture24(3, 3, std::vector<COLORREF>(9, grey(100))));
    Picture flatOut(Smooth(flat.h, 0.5f));
    ASSERT_NE(flatOut.h, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(colourAt(flatOut.h, x, y), grey(100)) << x << "," << y;
    // One edge pixel of 101: ⌊-0.5 × 101⌋ = -51, plus 3 × 50 = 99 (truncation would give 100);
    // the corner beside it: 0 + ⌊50.5⌋ + 50 = 100; the centre below it -100 + 50 + 3 × 50 = 100.
    std::vector<COLORREF> spot(9, grey(100));
    spot[1] = grey(101);
    Picture bump(picture24(3, 3, spot));
    Picture bumpOut(Smooth(bump.h, 0.5f));
    EXPECT_EQ(colourAt(bumpOut.h, 1, 0), grey(99));
    EXPECT_EQ(colourAt(bumpOut.h, 0, 0), grey(100));
    EXPECT_EQ(colourAt(bumpOut.h, 1, 1), grey(100));
    // A bright centre spreads to its four neighbours only: edge 0 + ⌊0.5 × 200⌋ = 100.
    std::vector<COLORREF> peak(9, grey(0));
    peak[4] = grey(200);
    Picture peaked(picture24(3, 3, peak));
    Picture peakOut(Smooth(peaked.h, 0.5f));
    EXPECT_EQ(colourAt(peakOut.h, 1, 0), grey(100));
    EXPECT_EQ(colourAt(peakOut.h, 0, 0), grey(0));
    EXPECT_EQ(colourAt(peakOut.h, 1, 1), grey(0)); // -200 clipped
}

TEST(BoxBlur, MeanOverTheClippedWindow) {
    // One pixel (90, 30, 60) in the middle of black. Window b covers x - ⌊b/2⌋ .. x + ⌊(b-1)/2⌋.
    std::vector<COLORREF> pixels(9, 0);
    pixels[4] = RGB(90, 30, 60);
    Picture p(picture24(3, 3, pixels));
    struct Case {
        int window, x, y;
        COLORREF expected;
    };
    for (Case c : {Case{3, 1, 1, RGB(10, 3, 6)},   // 9 pixels
                   Case{3, 0, 0, RGB(22, 7, 15)},  // 4 pixels inside
                   Case{3, 1, 0, RGB(15, 5, 10)},  // 6 pixels inside
                   Case{2, 1, 1, RGB(22, 7, 15)},  // (0..1, 0..1)
                   Case{2, 2, 2, RGB(22, 7, 15)},  // (1..2, 1..2)
                   Case{2, 0, 0, RGB(0, 0, 0)},    // the single pixel (0, 0)
                   Case{4, 0, 0, RGB(22, 7, 15)},  // rows -2..1 → 0..1
                   Case{4, 2, 2, RGB(10, 3, 6)},   // 0..2 both ways
                   Case{1, 1, 1, RGB(90, 30, 60)}, // the pixel itself
                   Case{8, 0, 0, RGB(10, 3, 6)}}) {
        Picture out(BoxBlur(p.h, c.window));
        ASSERT_NE(out.h, 0);
        EXPECT_EQ(colourAt(out.h, c.x, c.y), c.expected)
            << "window " << c.window << " at " << c.x << "," << c.y;
    }
    // Along a row: 0, 30, 60 with window 2 gives 0, 15, 45, with window 3 15, 30, 45.
    Picture row(picture24(3, 1, {grey(0), grey(30), grey(60)}));
    Picture two(BoxBlur(row.h, 2)), three(BoxBlur(row.h, 3));
    const int byTwo[3] = {0, 15, 45}, byThree[3] = {15, 30, 45};
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(colourAt(two.h, x, 0), grey(byTwo[x]));
        EXPECT_EQ(colourAt(three.h, x, 0), grey(byThree[x]));
    }
}

TEST(Contour, FourAndEightNeighbours) {
    // (200, 100, 200) everywhere but a black top-left corner; threshold 128. Green is below the
    // threshold everywhere, so it is never an edge.
    std::vector<COLORREF> pixels(9, RGB(200, 100, 200));
    pixels[0] = 0;
    Picture p(picture24(3, 3, pixels));
    const COLORREF edge = RGB(255, 0, 255);
    struct Case {
        bool eight;
        int x, y;
        COLORREF expected;
    };
    for (Case c : {Case{false, 0, 0, 0}, Case{false, 1, 0, edge}, Case{false, 0, 1, edge},
                   Case{false, 1, 1, 0}, Case{false, 2, 2, 0}, Case{true, 1, 1, edge},
                   Case{true, 2, 2, 0}, Case{true, 2, 1, 0}}) {
        Picture out(Contour(p.h, 128, c.eight));
        ASSERT_NE(out.h, 0);
        EXPECT_EQ(colourAt(out.h, c.x, c.y), c.expected)
            << (c.eight ? "eight" : "four") << " at " << c.x << "," << c.y;
    }
}

TEST(Relief, DifferenceToTheRightAroundGrey) {
    Picture flat(picture24(4, 2, std::vector<COLORREF>(8, RGB(30, 90, 200))));
    Picture out(Relief(flat.h));
    ASSERT_NE(out.h, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(colourAt(out.h, x, y), grey(128));
        EXPECT_EQ(colourAt(out.h, 3, y), RGB(0, 0, 0));
    }
    // 50 - 10 + 128 = 168; 250 - 50 + 128 = 328 → 255; 0 - 200 + 128 < 0 → 0.
    Picture ramp(picture24(3, 1, {RGB(10, 200, 0), RGB(50, 0, 0), RGB(250, 0, 0)}));
    Picture rampOut(Relief(ramp.h));
    EXPECT_EQ(colourAt(rampOut.h, 0, 0), RGB(168, 0, 128));
    EXPECT_EQ(colourAt(rampOut.h, 1, 0), RGB(255, 128, 128));
}

TEST(RotateShear, QuarterTurnsAreExactAtEveryDepth) {
    constexpr int w = 3, h = 2;
    for (int depth : {1, 4, 8, 24}) {
        Picture src(w, h, depth);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(src.h, x, y, sampleColour(depth, x, y));
        struct Case {
            int angle;
            int width, height;
        };
        for (Case c : {Case{0, 3, 2}, Case{900, 2, 3}, Case{1800, 3, 2}, Case{2700, 2, 3},
                       Case{-900, 2, 3}, Case{3600 + 900, 2, 3}}) {
            Picture out(RotateShear(src.h, c.angle, RGB(255, 255, 255)));
            ASSERT_NE(out.h, 0);
            EXPECT_EQ(DibDepth(out.h), depth);
            int ow = 0, oh = 0;
            DibSize(out.h, &ow, &oh);
            ASSERT_EQ(ow, c.width) << c.angle;
            ASSERT_EQ(oh, c.height) << c.angle;
            const int quarters = ((c.angle % 3600 + 3600) % 3600) / 900;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Clockwise on the screen: (x, y) → (h - 1 - y, x) per quarter turn.
                    int u = x, v = y, cw = w, ch = h;
                    for (int q = 0; q < quarters; ++q) {
                        const int nu = ch - 1 - v, nv = u;
                        u = nu;
                        v = nv;
                        std::swap(cw, ch);
                    }
                    EXPECT_EQ(colourAt(out.h, u, v), sampleColour(depth, x, y))
                        << "depth " << depth << " angle " << c.angle << " pixel " << x << ","
                        << y;
                }
        }
    }
}

TEST(RotateShear, ShearingKeepsEveryPixelAndTurnsClockwise) {
    // A 16-colour picture: a 10 x 6 red block on green. Three shears move pixels without losing
    // or doubling any, so 60 red and 340 green pixels come out, the rest is background (white).
    Picture src(20, 20, 4);
    DibFill(src.h, RGB(0, 255, 0));
    for (int y = 7; y < 13; ++y)
        for (int x = 5; x < 15; ++x)
            put(src.h, x, y, RGB(255, 0, 0));
    Picture out(RotateShear(src.h, 300, RGB(255, 255, 255)));
    ASSERT_NE(out.h, 0);
    int ow = 0, oh = 0;
    DibSize(out.h, &ow, &oh);
    // The bounding box of 20 x 20 turned by 30°: 20 (cos 30° + sin 30°) = 27.3.
    EXPECT_NEAR(ow, 27.3, 2.0);
    EXPECT_NEAR(oh, 27.3, 2.0);
    int red = 0, green = 0;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            const COLORREF c = colourAt(out.h, x, y);
            red += c == RGB(255, 0, 0);
            green += c == RGB(0, 255, 0);
        }
    EXPECT_EQ(red, 60);
    EXPECT_EQ(green, 340);
    // A wide strip with a red left end and a blue right end: clockwise, the right end goes down.
    Picture strip(40, 3, 24);
    DibFill(strip.h, RGB(0, 0, 0));
    put(strip.h, 0, 1, RGB(255, 0, 0));
    put(strip.h, 39, 1, RGB(0, 0, 255));
    Picture turned(RotateShear(strip.h, 300, RGB(255, 255, 255)));
    DibSize(turned.h, &ow, &oh);
    int redY = -1, blueY = -1, redX = -1, blueX = -1;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            const COLORREF c = colourAt(turned.h, x, y);
            if (c == RGB(255, 0, 0)) redX = x, redY = y;
            if (c == RGB(0, 0, 255)) blueX = x, blueY = y;
        }
    ASSERT_GE(redY, 0);
    ASSERT_GE(blueY, 0);
    // 39 pixels at 30°: about 19.5 down and 33.8 across.
    EXPECT_NEAR(blueY - redY, 19.5, 1.5);
    EXPECT_NEAR(blueX - redX, 33.8, 1.5);
}

TEST(RotateShear, ResultsBeyondThePictureLimitAreRefused) {
    // 65535 x 1 turned by 45° needs about 46341 x 46341 pixels: more than the block limit.
    Picture wide(65535, 1, 24);
    ASSERT_NE(wide.h, 0);
    EXPECT_EQ(RotateShear(wide.h, 450, 0), 0);
    Picture upright(RotateShear(wide.h, 900, 0)); // 1 x 65535 fits
    EXPECT_NE(upright.h, 0);
}

TEST(Warp, MeshMovesCellsForward) {
    std::vector<COLORREF> pixels;
    for (int k = 0; k < 20; ++k)
        pixels.push_back(RGB(10 * k, 255 - 10 * k, k));
    Picture src(picture24(5, 4, pixels));
    // The undistorted 2 x 2 mesh: the corners of the picture.
    std::vector<POINT> mesh = {{0, 0}, {4, 0}, {0, 3}, {4, 3}};
    Picture same(Warp(src.h, 0, WarpMesh{2, 2, mesh.data()}, WarpCells{0, 1, 0, 1}));
    ASSERT_NE(same.h, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(colourAt(same.h, x, y), pixels[static_cast<std::size_t>(y * 5 + x)]);
    // Every point one pixel to the right, drawn over a red destination: column 0 stays red and
    // the picture appears one column further right (its last column falls outside).
    for (POINT& p : mesh)
        p.x += 1;
    Picture red(5, 4, 24);
    DibFill(red.h, RGB(255, 0, 0));
    ASSERT_EQ(Warp(src.h, red.h, WarpMesh{2, 2, mesh.data()}, WarpCells{0, 1, 0, 1}), red.h);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(colourAt(red.h, 0, y), RGB(255, 0, 0));
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(colourAt(red.h, x, y), pixels[static_cast<std::size_t>(y * 5 + x - 1)]);
    }
    // An empty cell range draws nothing: a new destination stays white.
    Picture blank(Warp(src.h, 0, WarpMesh{2, 2, mesh.data()}, WarpCells{0, 0, 0, 1}));
    EXPECT_EQ(colourAt(blank.h, 2, 2), RGB(255, 255, 255));
    EXPECT_EQ(Warp(src.h, 0, WarpMesh{1, 2, mesh.data()}, WarpCells{0, 1, 0, 1}), 0);
}

} // namespace

// The tuning window's tone tables and their application to a picture.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "pictures/tuning/tone_table.h"

using namespace picturetest;
using tuning::ToneParameters;
using tuning::ToneTable;

namespace {

void build(const ToneParameters& p, ToneTable& t) {
    tuning::BuildToneTable(p, t);
}

TEST(ToneTable, DefaultsAndPivotWithoutContrastAreTheIdentity) {
    // The pivot is moved while contrast keeps its default, so a pivot that leaked into the curve
    // by itself would show as a changed entry.
    for (int pivot : {0, 50, -70}) {
        ToneParameters p;
        p.pivot = pivot;
        ToneTable t;
        build(p, t);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(t[i], i) << "pivot " << pivot << " entry " << i;
    }
}

TEST(ToneTable, ContrastBendsAnSAroundThePivot) {
    for (int contrast : {50, -50, 100}) {
        ToneParameters p;
        p.contrast = contrast;
        ToneTable t;
        build(p, t);
        // The one-sided checks below also hold for an unchanged table, so the entries that moved
        // are counted to prove there was a bend at all.
        int moved = 0;
        for (int i = 0; i < 256; ++i) {
            // The pivot of the default box is (127, 127).
            if (i < 127) {
                EXPECT_TRUE(contrast > 0 ? t[i] <= i : t[i] >= i) << contrast << " at " << i;
            } else if (i > 127) {
                EXPECT_TRUE(contrast > 0 ? t[i] >= i : t[i] <= i) << contrast << " at " << i;
            }
            moved += t[i] != i;
        }
        EXPECT_GT(moved, 100) << contrast;
        // The upper end stays fixed even for contrast -50, where the check in the loop would
        // accept a lower value.
        EXPECT_EQ(t[255], 255);
    }
}

TEST(ToneTable, PositiveMidtoneRaisesTheMiddleOnly) {
    ToneParameters p;
    p.midtone = 60;
    ToneTable t;
    build(p, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[255], 255);
    for (int i = 0; i < 256; ++i)
        EXPECT_GE(t[i], i) << i;
    // The loop would accept the identity, so the middle has to rise by at least 13 above its
    // neutral 128.
    EXPECT_GT(t[128], 140);
    p.midtone = -60;
    build(p, t);
    for (int i = 0; i < 256; ++i)
        EXPECT_LE(t[i], i) << i;
    EXPECT_LT(t[128], 116);
}

TEST(ToneTable, EndPointsLimitTheRange) {
    // End points (0, 0, 128, 255): every input from 128 on gives 255.
    ToneParameters p;
    p.x1 = 128;
    ToneTable t;
    build(p, t);
    for (int i = 128; i < 256; ++i)
        EXPECT_EQ(t[i], 255) << i;
    // Input 64 is halfway to x1: 64 × 255 / 128 = 127.5, and the tolerance below accepts either
    // rounding.
    EXPECT_EQ(t[0], 0);
    EXPECT_NEAR(t[64], 127, 2); // the straight line from (0, 0) to (128, 255)
    // y0 = 100 (from the top) caps the output at 155; y1 = 200 lifts the floor to 55.
    ToneParameters q;
    q.y0 = 100;
    q.y1 = 200;
    // The table still holds the first curve, with 255 from entry 128 on; the build must overwrite
    // all of it for the limit of 155 to hold.
    build(q, t);
    EXPECT_EQ(t[0], 55);
    EXPECT_EQ(t[255], 155);
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(t[i], 55);
        EXPECT_LE(t[i], 155);
    }
}

TEST(ToneTable, DrawingSetsEveryXOnTheLine) {
    ToneTable t;
    build(ToneParameters{}, t);
    // The y values here are table values counted from the bottom, unlike y0 and y1 of the
    // parameters, which count from the top.
    tuning::DrawToneLine(t, 10, 254, 100, 254); // along the top of the graph
    for (int i = 10; i <= 100; ++i)
        EXPECT_EQ(t[i], 254) << i;
    // Both ends of the line are included, and the entries just outside, 9 and 101, keep their
    // identity values.
    EXPECT_EQ(t[9], 9);
    EXPECT_EQ(t[101], 101);
    tuning::DrawToneLine(t, 0, 0, 4, 8); // a slope: x 0..4 take y 0, 2, 4, 6, 8
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(t[i], 2 * i) << i;
}

TEST(ApplyTuning, TablesPerChannelAndSaturation) {
    Picture src(2, 1, 24);
    put(src.h, 0, 0, RGB(200, 100, 50));
    put(src.h, 1, 0, RGB(10, 250, 128));
    ToneTable identity, inverse;
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<BYTE>(i);
        inverse[i] = static_cast<BYTE>(255 - i);
    }
    Picture same(tuning::ApplyTuning(src.h, identity, identity, identity, 0));
    ASSERT_NE(same.h, 0);
    EXPECT_EQ(colourAt(same.h, 0, 0), RGB(200, 100, 50));
    EXPECT_EQ(colourAt(same.h, 1, 0), RGB(10, 250, 128));
    // The tables are passed in the order red, green, blue: only red changes, 255 - 200 = 55.
    Picture redInverted(tuning::ApplyTuning(src.h, inverse, identity, identity, 0));
    EXPECT_EQ(colourAt(redInverted.h, 0, 0), RGB(55, 100, 50));
    // Saturation -100: the luma grey. (90 × 200 + 177 × 100 + 33 × 50) / 300 = 124.
    Picture grey(tuning::ApplyTuning(src.h, identity, identity, identity, -100));
    // The sum is 37350 and 37350 / 300 = 124.5, so the expected 124 pins that the fraction is
    // dropped. It also shows that the earlier calls left the source picture unchanged.
    EXPECT_EQ(colourAt(grey.h, 0, 0), RGB(124, 124, 124));
    // Saturation +50 with luma 124: 200 + 38 = 238, 100 - 12 = 88, 50 - 37 = 13.
    Picture vivid(tuning::ApplyTuning(src.h, identity, identity, identity, 50));
    EXPECT_EQ(colourAt(vivid.h, 0, 0), RGB(238, 88, 13));
    // A picture made with 4 instead of 24 as its last argument yields 0 rather than a new picture.
    EXPECT_EQ(tuning::ApplyTuning(Picture(2, 2, 4).h, identity, identity, identity, 0), 0);
}

} // namespace

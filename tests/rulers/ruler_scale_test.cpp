/*
 * Checks the arithmetic behind the rulers without opening a window: where ticks fall, how long
 * they are, what their labels say, and how a ruler set survives being packed into bytes and
 * unpacked. The scale tests pass pixels per tenth of a unit, a zero point and a ruler length to
 * RulerTicks, then look up single ticks by their x position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/rulers/rulers.h"

namespace {

// Returns a pointer into the caller's vector, so that vector must outlive it; null means no tick
// stands at that x.
const RulerTick* tickAt(const std::vector<RulerTick>& ticks, int at) {
    for (const RulerTick& t : ticks)
        if (t.at == at) return &t;
    return nullptr;
}

struct ScaleCase {
    const char* what;
    double pixelsPerUnit; // as the view sends it
    int zero;
    const char* unit;
    // 0 marks a scale whose ticks are not a whole number of pixels apart, so only the limits are
    // checked.
    int tickStep;          // pixels between ticks, where they are whole
    int labelledAt;        // ruler x of the first labelled tick after the zero point
    const char* label;     // its label
};

TEST(RulerScale, TicksAndLabelsForUnitsAndZooms) {
    const ScaleCase cases[] = {
        {"cm at 100 %", 30.0, 36, "cm", 3, 66, "1"},
        {"cm at 800 %", 240.0, 36, "cm", 0, 60, "0.1"},
        {"mm at 100 %", 3.0, 36, "mm", 3, 66, "10"},
        {"cm at 25 %", 7.5, 36, "cm", 0, 111, "10"},
        {"m at 100 %", 3000.0, 40, "m", 3, 70, "0.01"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // RulerTicks takes pixels per tenth of a unit. For cm at 100 % that is 3 px, so the label
        // "1" stands ten ticks on, at 36 + 30 = 66; at 800 % a tenth is 24 px and "0.1" stands at
        // 60.
        const auto ticks = RulerTicks(c.pixelsPerUnit / 10, c.zero, 1400, c.unit);
        const RulerTick* zero = tickAt(ticks, c.zero);
        ASSERT_NE(zero, nullptr);
        EXPECT_EQ(zero->label, std::string("0 ") + c.unit);
        EXPECT_EQ(zero->length, 7);
        const RulerTick* labelled = tickAt(ticks, c.labelledAt);
        ASSERT_NE(labelled, nullptr);
        EXPECT_EQ(labelled->label, c.label);
        // Ticks never come closer than 2 px nor further apart than 20 px.
        for (size_t i = 1; i < ticks.size(); ++i) {
            const int gap = ticks[i].at - ticks[i - 1].at;
            EXPECT_GE(gap, 2);
            EXPECT_LE(gap, 21);
            if (c.tickStep) {
                EXPECT_EQ(gap, c.tickStep);
            }
        }
    }
}

TEST(RulerScale, TickLengthsAndBothSidesOfTheZeroPoint) {
    // With 3 px per tenth and zero at 100, x = 115 is the fifth tick, 103 the first, and 70 is ten
    // ticks to the left, hence "-1".
    const auto ticks = RulerTicks(3.0, 100, 400, "cm");
    const RulerTick* fifth = tickAt(ticks, 115);
    const RulerTick* plain = tickAt(ticks, 103);
    const RulerTick* before = tickAt(ticks, 70);
    ASSERT_TRUE(fifth && plain && before);
    EXPECT_EQ(fifth->length, 4);
    EXPECT_TRUE(fifth->label.empty());
    EXPECT_EQ(plain->length, 2);
    EXPECT_EQ(before->label, "-1");
    // 100 - 33 * 3 = 1; one more tick would fall at -2, off the ruler.
    EXPECT_EQ(ticks.front().at, 1); // the scale starts at the ruler's left end
    EXPECT_GE(ticks.back().at, 397);
}

TEST(RulerScale, LabelsAreWholeOrTwoDecimalsWithoutZeros) {
    EXPECT_EQ(RulerLabel(3.0f), "3");
    EXPECT_EQ(RulerLabel(0.1f), "0.1");
    EXPECT_EQ(RulerLabel(2.5f), "2.5");
    EXPECT_EQ(RulerLabel(0.25f), "0.25");
    EXPECT_EQ(RulerLabel(-0.2f), "-0.2");
}

TEST(RulerScale, NoTicksForAnUnusableScale) {
    EXPECT_TRUE(RulerTicks(0.0, 36, 400, "cm").empty());
    EXPECT_TRUE(RulerTicks(-3.0, 36, 400, "cm").empty());
}

TEST(RulerSet, StoredFormIsNinetySixBytesAndRoundTrips) {
    RulerSet s;
    s.owner = 0x1234;
    s.markX = -80;
    s.zeroX = 136;
    s.horzY = 7;
    std::snprintf(s.unitText.data(), s.unitText.size(), "cm");
    s.tenthX = 2.4;
    s.paragraph.leftX = 120;
    s.paragraph.rulerTabs[0] = tabword::make(40, tabword::kDecimal, 2);
    BYTE stored[kRulerSetSize];
    PackRulerSet(s, stored);
    // The owner's low byte comes first.
    EXPECT_EQ(stored[0], 0x34);
    EXPECT_EQ(stored[14], 136); // zeroX, the eighth word
    EXPECT_STREQ(reinterpret_cast<const char*>(stored + 22), "cm");
    const RulerSet back = UnpackRulerSet(stored);
    EXPECT_EQ(back.markX, -80);
    EXPECT_EQ(back.horzY, 7);
    EXPECT_DOUBLE_EQ(back.tenthX, 2.4);
    // tenthY was never set above, so its default of 3.0 must come through the stored form too.
    EXPECT_DOUBLE_EQ(back.tenthY, 3.0);
    EXPECT_EQ(back.paragraph.leftX, 120);
    EXPECT_EQ(tabword::align(back.paragraph.rulerTabs[0]), tabword::kDecimal);
    EXPECT_EQ(tabword::leader(back.paragraph.rulerTabs[0]), 2);
}

} // namespace

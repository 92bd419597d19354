// Tab stops of each kind and their leaders, alignment of lines (right, centred, justified),
// line spacing and the width correction of small TrueType sizes.
#include <algorithm>

#include "tests/text_layout/text_fixture.h"

namespace {

using texttest::TextTest;

struct TabCase {
    const char* name;
    std::int16_t indent; // puts the tab at this x
    WORD stop;           // 0: no stops
    const char* text;    // the paragraph, starting with the tab
    int wordChars;       // characters measured after the tab (right, centred, decimal)
    int expectedEnd;     // -1: stop - word width; -2: stop - half the word width
    int leader;
};

TEST_F(TextTest, TabsEndAtTheirStops) {
    const TabCase cases[] = {
        {"default stop after 10", 10, 0, "\tx", 0, 32, 0},
        {"default stop after 9", 9, 0, "\tx", 0, 16, 0},
        {"left stop", 50, text::MakeTab(300, 0, text::kTabLeft), "\tword", 0, 300, 0},
        {"left stop with dots", 50, text::MakeTab(300, 2, text::kTabLeft), "\tword", 0, 300, 2},
        {"right stop", 200, text::MakeTab(400, 1, text::kTabRight), "\tXXXXXXXXX", 9, -1, 1},
        {"centred stop", 100, text::MakeTab(400, 3, text::kTabCentre), "\tabcd ef", 4, -2, 3},
        {"decimal stop", 100, text::MakeTab(400, 0, text::kTabDecimal), "\t123,45", 3, -1, 0},
        {"stop not more than 5 past x", 296, text::MakeTab(300, 0, text::kTabLeft), "\tx", 0, 304,
         0},
    };
    for (const TabCase& c : cases) {
        HGLOBAL s = boxWith(1200, c.text);
        WORD tabs[text::kTabStops] = {c.stop};
        text::SetTabs(s, c.indent, tabs);
        auto segs = layout(s);
        ASSERT_GE(segs.size(), 2u) << c.name;
        const text::LineSegment& tab = segs[0];
        EXPECT_EQ(tab.x, c.indent) << c.name;
        int stop = text::TabPosition(c.stop);
        int end = c.expectedEnd;
        if (end == -1) end = stop - c.wordChars * w;
        if (end == -2) end = stop - c.wordChars * w / 2;
        if (c.expectedEnd < 0 && end < c.indent + 8) end = stop; // taken as a left stop
        EXPECT_EQ(tab.x + tab.width, end) << c.name;
        EXPECT_EQ(segs[1].x, end) << c.name;
        EXPECT_EQ(text::SegmentLeader(tab), c.leader) << c.name;
    }
}

TEST_F(TextTest, ARightStopTooCloseToTheTabActsAsALeftStop) {
    // A right stop at 400 and a word about 100 wide: from x 200 the word ends at the stop; from 295
    // the tab would end less than 8 units right of it and ends at the stop instead.
    ASSERT_GT(w, 0);
    int k = 100 / w;
    std::string word(static_cast<std::size_t>(k), 'W');
    HGLOBAL t = boxWith(1200, "\t" + word);
    WORD tabs[text::kTabStops] = {text::MakeTab(400, 0, text::kTabRight)};
    for (std::int16_t x : {std::int16_t{200}, std::int16_t{295}}) {
        text::SetTabs(t, x, tabs);
        auto segs = layout(t);
        int start = 400 - k * w;
        int expected = start < x + 8 ? 400 : start;
        EXPECT_EQ(segs[1].x, expected) << x;
    }
}

TEST_F(TextTest, SeveralTabsContinueFromEachOther) {
    HGLOBAL s = boxWith(1200, "\t\t\tx");
    WORD tabs[text::kTabStops] = {text::MakeTab(100, 0, text::kTabLeft)};
    text::SetTabs(s, 10, tabs);
    auto segs = layout(s);
    // 10 -> stop 100 -> no stop left: 112 -> 128
    EXPECT_EQ(segs[0].width, 128 - 10);
    EXPECT_EQ(segs[1].x, 128);
}

TEST_F(TextTest, LinesAlignRightAndCentred) {
    struct Case {
        BYTE paragraph;
        int shift; // in character widths, doubled for halves
    };
    for (const Case c :
         {Case{text::kAlignLeft, 0}, Case{text::kAlignRight, 14}, Case{text::kAlignCentre, 7}}) {
        HGLOBAL s = boxWith(16 * w, "aaaa bbbb cccc dddd");
        setParagraph(s, c.paragraph);
        auto segs = layout(s);
        ASSERT_EQ(pieces(s, segs),
                  (std::vector<std::string>{"aaaa", " ", "bbbb", " ", "cccc", " ", "dddd"}));
        // First line: 14 characters and a trailing blank, which does not count.
        int free = 16 * w - 14 * w;
        int shift = c.paragraph == text::kAlignRight    ? free
                    : c.paragraph == text::kAlignCentre ? free / 2
                                                        : 0;
        EXPECT_EQ(segs[0].x, shift);
        EXPECT_EQ(segs[4].x, 10 * w + shift);
        // The last line: 4 characters.
        int lastFree = 16 * w - 4 * w;
        int lastShift = c.paragraph == text::kAlignRight    ? lastFree
                        : c.paragraph == text::kAlignCentre ? lastFree / 2
                                                            : 0;
        EXPECT_EQ(segs[6].x, lastShift);
    }
}

TEST_F(TextTest, JustifiedLinesReachTheRightEdge) {
    HGLOBAL s = boxWith(16 * w + 3, "aaaa bbbb cccc dddd");
    setParagraph(s, text::kAlignJustify);
    auto segs = layout(s);
    ASSERT_EQ(segs.size(), 7u);
    int free = 16 * w + 3 - 14 * w;
    // Two blank runs share the free space: the text after the k-th moves by free * k / 2.
    int half = (free + 1) / 2;
    EXPECT_EQ(segs[0].x, 0);
    EXPECT_EQ(segs[1].width, w + half);
    EXPECT_EQ(segs[2].x, 5 * w + half);
    EXPECT_EQ(segs[3].width, w + (free - half));
    EXPECT_EQ(segs[4].x + segs[4].width, 16 * w + 3); // the last word ends at the edge
    EXPECT_EQ(segs[6].x, 0);                          // the last line stays left
}

TEST_F(TextTest, JustificationSkipsLinesWithATabOrASingleWord) {
    struct Case {
        const char* text;
        std::vector<int> xs; // of the first line's segments, in character widths
    };
    const Case cases[] = {
        {"aaaa\tbb cc dddddddd", {}},   // a tab: nothing moves
        {"abcdefghijklmnopqrstu", {0}}, // one long word: not spread
    };
    for (const Case& c : cases) {
        HGLOBAL s = boxWith(16 * w, c.text);
        setParagraph(s, text::kAlignJustify);
        auto segs = layout(s);
        ASSERT_GE(segs.size(), 2u);
        if (std::string(c.text).find('\t') != std::string::npos) {
            // The segments keep their natural positions.
            int x = 0;
            for (std::size_t i = 0; i < segs.size() && segs[i].lineTop == 0; ++i) {
                EXPECT_EQ(segs[i].x, x) << c.text << " segment " << i;
                x += segs[i].width;
            }
        } else {
            EXPECT_EQ(segs[0].x, 0);
            EXPECT_EQ(segs[0].width, 16 * w);
        }
    }
}

TEST_F(TextTest, TheLastLineOfABoxThatFlowsOnIsJustified) {
    HGLOBAL s = boxWith(16 * w + 2, "aaaa bbbb cccc dddd ee");
    setParagraph(s, text::kAlignJustify);
    text::TextBoxRecord b;
    b.nextBox = 77;
    text::SetBoxRecord(s, b);
    auto segs = layout(s);
    const text::LineSegment& last = segs.back();
    EXPECT_EQ(last.x + last.width, 16 * w + 2);
}

TEST_F(TextTest, LineSpacingScalesEveryLineButNotTheAscent) {
    for (BYTE spacing = 0; spacing <= 4; ++spacing) {
        HGLOBAL s = boxWith(10 * w, "aaaa bbbb cccc");
        setParagraph(s, text::kAlignLeft, spacing);
        auto segs = layout(s);
        int line = spacing * cell / 4 + cell;
        for (const auto& g : segs) {
            EXPECT_EQ(g.lineHeight, line) << int(spacing);
            EXPECT_EQ(g.ascent, ascent) << int(spacing);
        }
        EXPECT_EQ(segs.back().lineTop, line);
        EXPECT_EQ(text::ActiveText().paraHeight, 2 * line);
    }
}

TEST_F(TextTest, SmallTrueTypeSizesMeasureWider) {
    struct Case {
        int height;
        int factor;
    };
    for (const Case c : {Case{7, 153}, Case{12, 152}, Case{13, 149}, Case{15, 143}, Case{18, 129},
                         Case{20, 128}}) {
        text::CurrentCharFormat() = texttest::monoStyle(c.height);
        HGLOBAL s = boxWith(1000, "Breite");
        text::ActivateText(s);
        text::SelectStyleFont(0);
        EXPECT_EQ(text::ActiveText().extentFactor, c.factor) << c.height;
        SIZE raw{};
        GetTextExtentPoint(text::MeasuringContext(), "Breite", 6, &raw);
        EXPECT_EQ(text::MeasureText("Breite", 6), raw.cx * c.factor / 128) << c.height;
        auto segs = layout(s);
        EXPECT_EQ(segs[0].width, raw.cx * c.factor / 128) << c.height;
        text::ReleaseMeasuringFont();
    }
}

} // namespace

// The height of a text as boxes settle against it: the sum of its paragraphs wherever the
// paragraph cursor stood before, and what a box's new geometry keeps of the laid-out text.
#include "tests/text_layout/text_fixture.h"

namespace {

using texttest::TextTest;

// Three paragraphs of 3, 2 and 1 lines in a box ten characters wide; the last one is empty.
const char* const kThreeParagraphs = "aaaa aaaa aaaa aaaa aaaa\r\nbb bbbb bbbb bbbb\r\n";

LONG crHeightSum(HGLOBAL s) {
    text::ActivateText(s);
    const text::TextState& t = text::ActiveText();
    LONG sum = 0;
    for (LONG p = 0; p < t.length; ++p)
        if (t.charPtr[p] == 13) sum += t.attrPtr[p];
    return sum;
}

TEST_F(TextTest, TheTextHeightIsTheSumOfItsParagraphsWhereverTheCursorStood) {
    // Paths of the paragraph cursor before the height is asked for; the cached layout is that
    // of the last paragraph while the cursor passes over others.
    const std::vector<std::vector<LONG>> paths = {{2, 0, 2}, {2, 1, 2}, {2, 0}, {0, 2, 1}, {1}};
    for (const auto& path : paths) {
        HGLOBAL s = boxWith(10 * w, kThreeParagraphs);
        text::ActivateText(s);
        text::InvalidateLayoutCache();
        for (LONG index : path)
            text::GoToParagraph(index);
        text::ActiveText().overflowY = text::kOverflowUnknown;
        const LONG height = text::TextHeight(s, text::kHeightAdopt);
        EXPECT_EQ(crHeightSum(s), 5 * cell);
        EXPECT_EQ(height, 6 * cell) << "cursor path ending at " << path.back();
        text::ActivateText(s);
        EXPECT_EQ(text::ActiveText().heightTU, 6 * cell);
    }
}

TEST_F(TextTest, ANewHeightKeepsTheLinesAndAsksAgainWhatFits) {
    HGLOBAL s = boxWith(10 * w, kThreeParagraphs);
    const LONG width = 10 * w;
    EXPECT_EQ(text::TextHeight(s, text::kHeightToBottom), 6 * cell); // all of it fits
    const LONG heights = crHeightSum(s);
    ASSERT_EQ(heights, 5 * cell);
    // Only the height changes: the paragraphs keep their cached heights, and the second
    // paragraph (at three lines) is now the first that does not fit.
    text::ResizeText(s, RECT{0, 0, width, 2 * cell}, width, 2 * cell);
    EXPECT_EQ(crHeightSum(s), heights);
    EXPECT_EQ(text::TextHeight(s, text::kHeightToBottom), 3 * cell);
    // A new width lays the text out afresh: the first paragraph takes two lines of twenty,
    // the second one.
    text::ResizeText(s, RECT{0, 0, 2 * width, 2 * cell}, 2 * width, 2 * cell);
    text::ActivateText(s);
    text::ActiveText().overflowY = text::kOverflowUnknown;
    EXPECT_EQ(text::TextHeight(s, text::kHeightAdopt), 4 * cell);
    EXPECT_EQ(crHeightSum(s), 3 * cell);
}

} // namespace

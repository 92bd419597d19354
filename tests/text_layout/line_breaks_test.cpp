// Paragraphs broken into lines: words that fit, words that wrap, words broken at the box
// edge, explicit and automatic hyphens, empty paragraphs and the paragraph cursor.
#include "tests/text_layout/text_fixture.h"

namespace {

using texttest::TextTest;

TEST_F(TextTest, WordsWrapAtTheRightEdge) {
    // "aaaa bbbb " fills the ten places exactly, and "cccc" would need four more.
    HGLOBAL s = boxWith(10 * w, "aaaa bbbb cccc");
    auto segs = layout(s);
    ASSERT_EQ(pieces(s, segs), (std::vector<std::string>{"aaaa", " ", "bbbb", " ", "cccc"}));
    // Four letters and a blank stand before "bbbb".
    EXPECT_EQ(segs[2].x, 5 * w);
    EXPECT_EQ(segs[2].lineTop, 0);
    // The trailing blank may pass the edge; the next word starts the second line.
    EXPECT_EQ(segs[4].x, 0);
    EXPECT_EQ(segs[4].lineTop, cell);
    for (const auto& g : segs) {
        EXPECT_EQ(g.lineHeight, cell);
        EXPECT_EQ(g.ascent, ascent);
        EXPECT_EQ(g.segFlags & (text::kSegNoMetrics | text::kSegNotAligned), 0);
    }
    EXPECT_EQ(text::ActiveText().paraHeight, 2 * cell);
}

TEST_F(TextTest, AWordWiderThanTheBoxIsBrokenWhereItStopsFitting) {
    HGLOBAL s = boxWith(10 * w, "abcdefghijklmno");
    auto segs = layout(s);
    ASSERT_EQ(pieces(s, segs), (std::vector<std::string>{"abcdefghij", "klmno"}));
    EXPECT_EQ(segs[1].lineTop, cell);
    // A word cut at the box edge gets no hyphen, unlike one split by hyphenation.
    EXPECT_EQ(segs[0].segFlags & text::kSegHyphen, 0);
}

TEST_F(TextTest, AVeryLongWordIsBrokenIntoFullLinesAndEveryLineGetsItsMetrics) {
    // Longer than the pieces measured whole, with lines both shorter and longer than that.
    for (int perLine : {7, 300}) {
        SCOPED_TRACE(perLine);
        std::string word;
        // The word has no blank or hyphen, so the box edge alone decides where it breaks.
        for (int i = 0; i < 2000; ++i)
            word += static_cast<char>('a' + i % 26);
        HGLOBAL s = boxWith(perLine * w, word);
        auto segs = layout(s);
        const int lines = (2000 + perLine - 1) / perLine;
        ASSERT_EQ(static_cast<int>(segs.size()), lines);
        for (int i = 0; i < lines; ++i) {
            SCOPED_TRACE(i);
            // The last line takes what is left: 2000 - 7 * 285 = 5 characters, or 2000 - 300 * 6 =
            // 200.
            const int count = i + 1 < lines ? perLine : 2000 - perLine * (lines - 1);
            EXPECT_EQ(static_cast<int>(segs[static_cast<std::size_t>(i)].start), i * perLine);
            EXPECT_EQ(segs[static_cast<std::size_t>(i)].count, count);
            EXPECT_EQ(segs[static_cast<std::size_t>(i)].width, count * w);
            EXPECT_EQ(segs[static_cast<std::size_t>(i)].lineTop, i * cell);
            EXPECT_EQ(segs[static_cast<std::size_t>(i)].lineHeight, cell);
            EXPECT_EQ(segs[static_cast<std::size_t>(i)].ascent, ascent);
        }
        EXPECT_EQ(text::ActiveText().paraHeight, lines * cell);
    }
}

// "xx " leaves four of the seven places. "Ka" and its hyphen need three, and "sten" goes to the
// next line.
TEST_F(TextTest, HyphenationSplitsAWordThatDoesNotFit) {
    HGLOBAL s = boxWith(7 * w, "xx Kasten");
    setParagraph(s, 0x10); // left, hyphenation on
    auto segs = layout(s);
    // The hyphen in "Ka-" comes from the layout; the stored text has none.
    ASSERT_EQ(pieces(s, segs), (std::vector<std::string>{"xx", " ", "Ka-", "sten"}));
    EXPECT_EQ(segs[2].width, 3 * w); // the part and its hyphen
    EXPECT_EQ(segs[2].lineTop, 0);
    EXPECT_EQ(segs[3].x, 0);
    EXPECT_EQ(segs[3].lineTop, cell);
}

// The same text and width as above, but hyphenation is not switched on. "Kasten" needs six places
// where four are left, yet fits on a line of its own.
TEST_F(TextTest, WithoutHyphenationTheWholeWordMovesDown) {
    HGLOBAL s = boxWith(7 * w, "xx Kasten");
    auto segs = layout(s);
    ASSERT_EQ(pieces(s, segs), (std::vector<std::string>{"xx", " ", "Kasten"}));
    EXPECT_EQ(segs[2].lineTop, cell);
}

TEST_F(TextTest, AnExplicitHyphenIsABreakPoint) {
    // "xx " and "abc-" take seven of the eight places, so the break falls behind the hyphen.
    HGLOBAL s = boxWith(8 * w, "xx abc-defgh");
    setParagraph(s, 0x10);
    auto segs = layout(s);
    ASSERT_EQ(pieces(s, segs), (std::vector<std::string>{"xx", " ", "abc-", "defgh"}));
    EXPECT_EQ(segs[2].segFlags & text::kSegHyphen, 0); // the hyphen is a real character
}

// Without any character to measure, the height still has to be one line, both for the paragraph
// and for the whole text.
TEST_F(TextTest, AnEmptyTextIsOneLineInTheStyleAtPositionZero) {
    HGLOBAL s = box(100 * w);
    text::ActivateText(s);
    text::GoToParagraph(0);
    EXPECT_EQ(text::ActiveText().paraHeight, cell);
    EXPECT_EQ(text::TextHeight(s, text::kHeightAdopt), cell);
}

TEST_F(TextTest, ParagraphHeightsAreCachedInTheirCarriageReturns) {
    HGLOBAL s = boxWith(10 * w, "aaaa bbbb cccc\r\ndd\r\n\r\nlast");
    text::ActivateText(s);
    // The paragraphs take 2, 1, 1 and 1 lines; the empty one counts as a full line. This call
    // comes first because the checks below read the heights it leaves behind.
    EXPECT_EQ(text::TextHeight(s, text::kHeightAdopt), 5 * cell);
    // A reference, so each check sees what the call before it changed.
    const text::TextState& t = text::ActiveText();
    std::string all = chars(s);
    std::size_t cr = all.find('\r');
    // The attribute entry at a paragraph's CR holds the height of that paragraph, here two lines.
    EXPECT_EQ(t.attrPtr[cr], 2 * cell);
    EXPECT_EQ(text::GoToParagraph(3), 1);
    // Paragraphs count from 0, so number 3 is "last", with 2 + 1 + 1 lines above it.
    EXPECT_EQ(t.paraTop, 4 * cell);
    EXPECT_EQ(t.paraStart, static_cast<LONG>(all.rfind('\n') + 1));
    EXPECT_EQ(text::GoToParagraph(4), 0); // past the end
    // A failed search leaves the height of the whole text here.
    EXPECT_EQ(t.overflowY, 5 * cell);
    text::ParagraphOfPosition(static_cast<LONG>(all.find("dd")));
    EXPECT_EQ(t.paraIndex, 1);
    EXPECT_EQ(t.paraTop, 2 * cell);
    // A change to a paragraph forgets its height only.
    text::SetSelection(s, static_cast<LONG>(all.find("dd")), static_cast<LONG>(all.find("dd")));
    // The insertion turns "dd" into "eeee eeee edd", which needs two lines instead of one, so the
    // total grows from 5 to 6.
    text::ReplaceSelection(s, "eeee eeee e", 0, text::kReplaceQuiet);
    text::ActivateText(s);
    // Read before the heights are added up again, so this is the kept value and not a new one. The
    // index still holds because the change lies behind it.
    EXPECT_EQ(t.attrPtr[cr], 2 * cell);
    EXPECT_EQ(text::TextHeight(s, text::kHeightAdopt), 6 * cell);
}

TEST_F(TextTest, ParagraphAtYFindsTheParagraphUnderThePoint) {
    // The paragraphs take 1, 2 and 1 lines, so they start at 0, cell and 3 * cell, and the text
    // ends at 4 * cell.
    HGLOBAL s = boxWith(10 * w, "one\r\ntwo two two two\r\nthree");
    text::ActivateText(s);
    const text::TextState& t = text::ActiveText();
    struct Case {
        LONG y;
        int result;
        LONG paragraph;
    };
    // A point above the text counts as the first paragraph, and a point exactly on a border
    // belongs to the lower one. Below the text the result is 0, but the cursor stays on the last
    // paragraph.
    const Case cases[] = {{-5, 1, 0},           {0, 1, 0},        {cell - 1, 1, 0}, {cell, 1, 1},
                          {3 * cell - 1, 1, 1}, {3 * cell, 1, 2}, {50 * cell, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(text::ParagraphAtY(c.y), c.result) << c.y;
        EXPECT_EQ(t.paraIndex, c.paragraph) << c.y;
    }
}

} // namespace

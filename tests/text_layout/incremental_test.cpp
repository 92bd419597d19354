// Layout after one typed or deleted character resumes the old lines where they start as
// before; the result must be exactly what a layout from scratch gives.
#include <random>

#include "tests/text_layout/text_fixture.h"

namespace {

using texttest::TextTest;

// Edits a paragraph one character at a time, lays it out from the lines kept before the edit and
// compares every segment with a layout from scratch. Both layouts report through the same text::
// calls, so the incremental result is copied before the fresh one runs. One test makes many random
// edits in three paragraph formats, the other makes two changes before a single layout.
bool sameSegment(const text::LineSegment& a, const text::LineSegment& b) {
    return a.start == b.start && a.count == b.count && a.x == b.x && a.lineTop == b.lineTop &&
           a.ascent == b.ascent && a.width == b.width && a.lineHeight == b.lineHeight &&
           a.segFlags == b.segFlags;
}

// Returns a copy, which stays as it is when the next layout fills the segments again.
std::vector<text::LineSegment> currentSegments() {
    return {text::Segments(), text::Segments() + text::SegmentCount()};
}

TEST_F(TextTest, EditsLaidOutIncrementallyMatchAFreshLayout) {
    const char* prose =
        "Im Fenster stand ein Kasten mit Zucker, daneben lagen Kuchen und Gemüse. Die "
        "Tischler der Fabrik brachten ein Tablett herein, und alle Menschen lachten laut.";
    struct Case {
        BYTE paragraph;
        const char* name;
    };
    // Counts the layouts that really reused old lines, out of 3 * 120. Without it the test would
    // also pass if every edit were laid out from scratch.
    int resumed = 0;
    for (const Case c :
         {Case{text::kAlignLeft, "left"}, Case{text::kAlignJustify | 0x10, "justified, hyphenated"},
          Case{text::kAlignCentre | 0x10, "centred, hyphenated"}}) {
        HGLOBAL s = boxWith(23 * w, std::string("Vorher.\r\n") + prose + "\r\nDanach.");
        setParagraph(s, c.paragraph);
        // The fixed seed gives each format the same random numbers on every run.
        std::mt19937 random(5);
        for (int step = 0; step < 120; ++step) {
            text::ActivateText(s);
            // "Vorher." and its CR LF take 9 characters, as do the last CR LF and "Danach.". Since
            // at stays below last, a deletion cannot reach the CR, and 120 steps cannot use up the
            // longer prose.
            LONG first = 9;
            LONG last = text::ActiveText().length - 9; // inside the middle paragraph
            LONG at = first + static_cast<LONG>(random() % static_cast<unsigned>(last - first));
            bool typing = random() % 2 == 0;
            // An empty selection inserts; a selection of one character replaced by "" deletes it.
            text::SetSelection(s, at, typing ? at : at + 1);
            const char* typed = random() % 3 == 0 ? " " : "e";
            text::ReplaceSelection(s, typing ? typed : "", 0, text::kReplaceQuiet);
            text::ActivateText(s);
            text::ParagraphOfPosition(at);
            text::LayoutParagraph();
            resumed += text::LayoutResumedOldLines() ? 1 : 0;
            auto incremental = currentSegments();
            // Saved now because the fresh layout sets paraHeight again.
            WORD height = text::ActiveText().paraHeight;
            auto fresh = layout(s, 1);
            // Must stop here on a difference, as the loop indexes both vectors by the fresh size.
            ASSERT_EQ(incremental.size(), fresh.size()) << c.name << " step " << step;
            for (std::size_t i = 0; i < fresh.size(); ++i)
                ASSERT_TRUE(sameSegment(incremental[i], fresh[i]))
                    << c.name << " step " << step << " segment " << i;
            EXPECT_EQ(height, text::ActiveText().paraHeight) << c.name << " step " << step;
        }
    }
    // Most single-character edits leave the later lines as they were.
    EXPECT_GT(resumed, 100);
}

TEST_F(TextTest, AnyOtherChangeForgetsTheOldLines) {
    HGLOBAL s = boxWith(10 * w, "aaaa bbbb cccc dddd eeee ffff");
    layout(s);
    text::SetSelection(s, 0, 0);
    text::ReplaceSelection(s, "x", 0, text::kReplaceQuiet);
    // A second change before the layout: the kept lines no longer describe the text.
    text::SetSelection(s, 0, 0);
    // Eight more characters in front push all the old words along, so lines resumed from before
    // the first edit would be wrong.
    text::ReplaceSelection(s, "yyyyyyy ", 0, text::kReplaceQuiet);
    text::ActivateText(s);
    text::GoToParagraph(0);
    text::LayoutParagraph();
    auto now = currentSegments();
    auto fresh = layout(s);
    ASSERT_EQ(now.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i)
        EXPECT_TRUE(sameSegment(now[i], fresh[i])) << i;
}

} // namespace

// ReplaceSelection, the one way text changes: line ends, refusals, inherited styles, the
// style table and failed insertions.
#include "tests/text_layout/text_fixture.h"

#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"

namespace {

using texttest::TextTest;

// Each case starts with an empty box, so the stored text comes from this one insertion alone.
// Afterwards the selection is empty and stands behind the last stored character, counted in stored
// and not in source characters: "a\r" has two characters, but the added LF puts the caret at 3,
// and "ab", Ctrl-Z, "cd" leaves it at 2.
TEST_F(TextTest, InsertedTextGetsItsLineEnds) {
    struct Case {
        const char* source;
        const char* stored;
    };
    const Case cases[] = {
        {"a\rb", "a\r\n"}, // the byte after a CR always becomes the LF
        {"a\r\nb", "a\r\nb"},
        {"a\r", "a\r\n"}, // a CR at the end gets its LF
        {"ab\x1A"
         "cd",
         "ab"}, // Ctrl-Z ends the text
        {"", ""},
    };
    for (const Case& c : cases) {
        HGLOBAL s = box(500);
        text::ReplaceSelection(s, c.source, 0, text::kReplaceQuiet);
        EXPECT_EQ(chars(s), c.stored) << c.source;
        LONG a = -1, e = -1;
        text::GetSelection(s, &a, &e);
        EXPECT_EQ(a, static_cast<LONG>(std::strlen(c.stored)));
        EXPECT_EQ(e, a);
        text::ActivateText(s);
        // The length does not count the terminating zero; the buffer must still hold one behind
        // the text after every insertion, the empty one included.
        EXPECT_EQ(text::ActiveText().charPtr[text::ActiveText().length], 0);
    }
}

TEST_F(TextTest, ASelectionNeverEndsBetweenCrAndLf) {
    HGLOBAL s = boxWith(500, "ab\r\ncd");
    text::SetSelection(s, 1, 3); // 3 is the LF
    LONG a = 0, e = 0;
    text::GetSelection(s, &a, &e);
    // In "ab\r\ncd" the CR is 2 and the LF 3, so an end of 3 would split the pair. It moves on to
    // 4, and the deletion below takes out "b", CR and LF together.
    EXPECT_EQ(e, 4);
    text::ReplaceSelection(s, "", 0, text::kReplaceQuiet);
    EXPECT_EQ(chars(s), "acd");
}

TEST_F(TextTest, AFixedLineCountRefusesParagraphBreaks) {
    HGLOBAL s = boxWith(500, "ab\r\ncd");
    text::SetOptions(s, text::kBoxFixedLineCount);
    // The beep counts below add up from this point: one for the refused deletion, a second for the
    // cut insertion. The second call is a quiet one, so kReplaceQuiet does not silence a refusal.
    harness::reset();
    text::SetSelection(s, 1, 4);
    text::ReplaceSelection(s, "x", 0, text::kReplaceInteractive);
    EXPECT_EQ(chars(s), "ab\r\ncd"); // deleting the break is refused
    EXPECT_EQ(harness::beeps().size(), 1u);
    text::SetSelection(s, 1, 1);
    // An insertion is cut at its first CR and not refused as a whole: "x" goes in after "a", while
    // the CR and the "y" behind it are dropped.
    text::ReplaceSelection(s, "x\ry", 0, text::kReplaceQuiet);
    EXPECT_EQ(chars(s), "axb\r\ncd"); // what came before the CR goes in
    EXPECT_EQ(harness::beeps().size(), 2u);
    text::SetSelection(s, 0, 1);
    text::ReplaceSelection(s, "Q", 0, text::kReplaceQuiet); // no break involved
    EXPECT_EQ(chars(s), "Qxb\r\ncd");
}

TEST_F(TextTest, ReturnRepeatsTheParagraphsIndentation) {
    HGLOBAL s = boxWith(500, " \t item");
    // kReplaceReturn asks for the indentation; a plain "\r" stores only CR and LF. The blank, tab
    // and blank in front of "item" are repeated, and the copy stops at the first other character.
    text::ReplaceSelection(s, "\r", 0, text::kReplaceReturn);
    EXPECT_EQ(chars(s), " \t item\r\n \t ");
}

TEST_F(TextTest, TypedTextTakesTheStyleOfItsNeighbourOrOfTheDeletedText) {
    HGLOBAL s = box(500);
    insert(s, "abc");
    // StyleIndexAt, StyleAt and ActiveText take no handle and work on the activated text, hence
    // the call before each group of them.
    text::ActivateText(s);
    EXPECT_TRUE(text::SameStyle(text::StyleAt(text::StyleIndexAt(1)), texttest::monoStyle()));
    // Give "b" another style, then type after it and over it.
    text::CharStyle bold = texttest::monoStyle();
    bold.font.lfWeight = 700;
    int boldIndex = text::FindOrAddStyle(bold);
    text::ActivateText(s);
    // attrPtr holds one style index per character, so this changes "b" and nothing else.
    text::ActiveText().attrPtr[1] = static_cast<WORD>(boldIndex);
    text::SetSelection(s, 2, 2);
    // The text becomes "abXc". X stands between the bold "b" and the plain "c" and takes its style
    // from the character before it.
    insert(s, "X");
    EXPECT_EQ(text::StyleIndexAt(2), boldIndex);
    // Delete everything and type again: the style of the text deleted last comes back.
    text::SetSelection(s, 0, 1);
    insert(s, "");
    // What is left is "bXc": two bold characters and a plain one. The range begins in bold, so
    // bold is the style kept for the next typing, even though its last character is plain.
    text::SetSelection(s, 0, 3);
    insert(s, "");
    EXPECT_EQ(chars(s), "");
    insert(s, "new");
    // The kept style serves one insertion: once "new" has taken it, it no longer counts as
    // pending.
    EXPECT_FALSE(text::PendingStyleValid(text::ActiveText().pendingStyle));
    EXPECT_TRUE(text::SameStyle(text::StyleAt(text::StyleIndexAt(0)), bold));
    EXPECT_TRUE(text::SameStyle(text::StyleAt(text::StyleIndexAt(2)), bold));
}

// Four styles of heights 20 to 23 join the one the text already has. The attributes then use 23,
// 21 and 22, so both the height 20 style and the text's first style must go, which leaves three.
TEST_F(TextTest, CompactingKeepsExactlyTheStylesInUse) {
    HGLOBAL s = boxWith(500, "abcdef");
    text::ActivateText(s);
    std::vector<int> used;
    for (int k = 0; k < 4; ++k) {
        text::CharStyle st = texttest::monoStyle(20 + k);
        used.push_back(text::FindOrAddStyle(st));
    }
    EXPECT_EQ(text::FindOrAddStyle(texttest::monoStyle(21)), used[1]); // no duplicates
    text::ActivateText(s);
    WORD* attrs = text::ActiveText().attrPtr;
    attrs[0] = static_cast<WORD>(used[3]);
    attrs[1] = static_cast<WORD>(used[3]);
    attrs[2] = static_cast<WORD>(used[1]);
    // Position 6 is the entry behind the last of the six characters. It holds a style index too
    // and has to be renumbered with the others.
    for (int p = 3; p <= 6; ++p)
        attrs[p] = static_cast<WORD>(used[2]);
    text::CompactStyles(s);
    EXPECT_EQ(text::StyleCount(), 3);
    // Indices taken before compacting may no longer hold, so the styles are looked up again by
    // text position and recognised by their height.
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(0)).font.lfHeight, 23);
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(2)).font.lfHeight, 21);
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(5)).font.lfHeight, 22);
    EXPECT_EQ(text::ActiveText().attrPtr[6], text::ActiveText().attrPtr[5]);
}

TEST_F(TextTest, AFailedInsertionChangesNothing) {
    HGLOBAL s = boxWith(500, "keep this text");
    text::SetSelection(s, 5, 9);
    std::string big(4000, 'x');
    // An argument of 0 makes the very next allocation fail, and -1 ends the failures. The 4000
    // characters need more room than the text has, so the insertion runs into it.
    kernel::failAllocationsAfter(0);
    text::ReplaceSelection(s, big.c_str(), 0, text::kReplaceInteractive);
    kernel::failAllocationsAfter(-1);
    EXPECT_EQ(chars(s), "keep this text");
    LONG a = 0, e = 0;
    text::GetSelection(s, &a, &e);
    // The selected "this" is still there and still selected: room for the new text has to be found
    // before the old text is removed.
    EXPECT_EQ(a, 5);
    EXPECT_EQ(e, 9);
}

TEST_F(TextTest, CreatingAStateFailsCleanly) {
    int blocks = kernel::liveGlobalBlocks();
    // Creation is cut short after 0, 1, 2 and 3 successful allocations. Wherever it stops, the
    // blocks obtained so far must have been given back.
    for (int successes = 0; successes < 4; ++successes) {
        kernel::failAllocationsAfter(successes);
        RECT r{0, 0, 100, 100};
        HGLOBAL s = text::CreateText(0, r, 100, 100);
        kernel::failAllocationsAfter(-1);
        if (s) {
            // A state that did come into being goes on the fixture's list; it holds blocks of its
            // own, so the count is not compared for it.
            states.push_back(s);
            continue;
        }
        EXPECT_EQ(kernel::liveGlobalBlocks(), blocks) << successes;
    }
}

} // namespace

namespace {

using texttest::TextTest;

TEST_F(TextTest, AnInvalidStyleIndexTakesTheStyleOfTheRunBeforeIt) {
    HGLOBAL s = boxWith(500, "abc\r\ndef");
    text::CharStyle big = texttest::monoStyle(30);
    text::ActivateText(s);
    int b = text::FindOrAddStyle(big);
    text::ActivateText(s);
    WORD* attrs = text::ActiveText().attrPtr;
    attrs[2] = static_cast<WORD>(b);
    attrs[5] = 999; // after the CR LF: the run before it is that of "c" and the LF
    attrs[4] = static_cast<WORD>(b);
    // 999 lies beyond the style table, so the lookup steps back to the LF at 4 and finds b there.
    EXPECT_EQ(text::StyleIndexAt(5), b);
    EXPECT_EQ(attrs[5], b); // written back
}

TEST_F(TextTest, DestroyingAStateReleasesItsFontsAndBlocks) {
    int blocks = kernel::liveGlobalBlocks();
    int objects = platform::liveGdiObjectCount();
    RECT r{0, 0, 300, 300};
    // This state stays off the fixture's list because the test destroys it itself.
    HGLOBAL s = text::CreateText(0, r, 300, 300);
    ASSERT_NE(s, 0);
    insert(s, "zwei\r\nStile");
    text::CharStyle other = texttest::monoStyle(26);
    text::ActivateText(s);
    int o = text::FindOrAddStyle(other);
    text::ActivateText(s);
    // Position 7 is the "t" of "Stile"; one character is enough to bring the second style into
    // use.
    text::ActiveText().attrPtr[7] = static_cast<WORD>(o);
    text::TextHeight(s, text::kHeightAdopt); // creates the fonts of both styles
    text::ActivateText(s);
    EXPECT_NE(text::StyleMeasureFont(o), 0);
    EXPECT_GT(platform::liveGdiObjectCount(), objects);
    text::DestroyText(s);
    EXPECT_EQ(platform::liveGdiObjectCount(), objects);
    EXPECT_EQ(kernel::liveGlobalBlocks(), blocks);
    EXPECT_EQ(text::LiveTextStates(), 0);
}

} // namespace

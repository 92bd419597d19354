// Text blocks handed to new boxes: the characters up to the zero byte, with their run list
// when one follows.
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "tests/text_paint/paint_fixture.h"
#include "text/text_box_tool.h"

using namespace painttest;

namespace {

using TextBlocks = PaintTest;

// ExtractText hands over two blocks, and both are freed here. The string copy is made while the
// block is locked and ends at its first zero byte.
std::string charsOf(HGLOBAL state) {
    HGLOBAL chars = 0, runs = 0;
    text::ExtractText(state, &chars, &runs);
    std::string s(static_cast<const char*>(GlobalLock(chars)));
    GlobalUnlock(chars);
    FreeBlock(chars);
    FreeBlock(runs);
    return s;
}

TEST_F(TextBlocks, ABlockWithItsRunListKeepsTheStyles) {
    text::CharStyle bold = arialStyle(20);
    bold.font.lfWeight = 700;
    HGLOBAL source = makeText("fett", bold, 300, 100);
    text::CharStyle red = arialStyle(20);
    red.red = 200;
    text::CurrentCharFormat() = red;
    text::ActivateText(source);
    // An empty selection at 4 is the caret right behind the four characters of "fett", so the
    // replacement below appends.
    text::SetSelection(source, 4, 4);
    text::ActiveText().pendingStyle = red;
    text::ReplaceSelection(source, " rot", 0, text::kReplaceQuiet);
    DWORD length = 0;
    HGLOBAL block = text::ExtractTextBlock(source, &length);
    ASSERT_NE(block, 0);

    HGLOBAL target = makeText("", arialStyle(12), 300, 100);
    text::InsertTextBlock(target, block);
    EXPECT_EQ(charsOf(target), "fett rot");
    text::ActivateText(target);
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(0)).font.lfWeight, 700);
    // In "fett rot" position 0 lies in the bold run and position 6 in the red one. The target's
    // own style is 12 high and neither bold nor red, so both values must have come with the block.
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(6)).red, 200);
    FreeBlock(block);
}

TEST_F(TextBlocks, PlainTextTakesTheBoxFormatAndLineEndsStay) {
    HGLOBAL target = makeText("", arialStyle(30), 300, 100);
    const char raw[] = "eins\r\nzwei\0ignored";
    // sizeof counts all 19 bytes, including "ignored", so the zero after "zwei" and not the block
    // size has to end the text.
    HGLOBAL block = BlockFromBytes(raw, sizeof raw);
    text::InsertTextBlock(target, block);
    EXPECT_EQ(charsOf(target), "eins\r\nzwei");
    text::ActivateText(target);
    // Position 7 lies in "zwei", behind the line end, so the box's height of 30 must hold for the
    // second line too.
    EXPECT_EQ(text::StyleAt(text::StyleIndexAt(7)).font.lfHeight, 30);
    FreeBlock(block);
}

} // namespace

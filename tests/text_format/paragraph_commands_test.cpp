// The paragraph commands: alignment, hyphenation and line spacing cover whole paragraphs.
#include "tests/text_format/format_fixture.h"

namespace {

using formattest::FormatTest;
using namespace text::formatcmd;

// "aaa" 0..2, CR LF 3..4, "bbb" 5..7, CR LF 8..9, "ccc" 10..12
constexpr const char* kThreeParagraphs = "aaa\r\nbbb\r\nccc";

// Writes one character per text position, so a whole layout of spacings compares as a string: a
// carriage return becomes '|', any other position the digit of its style's spacing. The LF is not
// skipped and shows as the first digit after the '|', though it belongs to the paragraph before.
// In "000|0222|2000" the 2 after the second '|' is thus the LF at 9, changed together with "bbb".
std::string spacings(HGLOBAL s) {
    std::string out;
    text::ActivateText(s);
    const text::TextState& t = text::ActiveText();
    for (LONG p = 0; p < t.length; ++p)
        out += t.charPtr[p] == 13
                   ? '|'
                   : static_cast<char>('0' + text::StyleAt(text::StyleIndexAt(p)).spacing);
    return out;
}

// One command run on the selection from..to, with the string spacings() must give afterwards.
// Equal ends mean a caret.
struct SpacingCase {
    const char* what;
    LONG from, to;
    UINT command;
    const char* after;
};

// Commands 1125, 1126 and 1127 store spacing 1, 2 and 3, kDoubleSpacing stores 4. The caret at 13
// stands behind the last character and still counts for "ccc".
const SpacingCase kSpacingCases[] = {
    {"a caret changes its whole paragraph only", 6, 6, 1126, "000|0222|2000"},
    {"a caret at a paragraph start", 5, 5, kDoubleSpacing, "000|0444|4000"},
    {"a caret at the end of the text", 13, 13, 1125, "000|0000|0111"},
    {"a selection over two paragraphs", 1, 6, 1127, "333|3333|3000"},
    {"a selection ending at a paragraph start keeps the next one", 0, 5, 1126, "222|2000|0000"},
};

TEST_F(FormatTest, LineSpacingCoversWholeParagraphs) {
    for (const SpacingCase& c : kSpacingCases) {
        SCOPED_TRACE(c.what);
        HGLOBAL s = boxWith(2000, kThreeParagraphs);
        run(s, c.from, c.to, c.command);
        EXPECT_EQ(spacings(s), c.after);
    }
}

// The caret at 11 resets "ccc" alone; the LF at 9 keeps its 4 because it ends the second
// paragraph.
TEST_F(FormatTest, SingleSpacingResetsASpacedParagraph) {
    HGLOBAL s = boxWith(2000, kThreeParagraphs);
    run(s, 0, 13, kDoubleSpacing);
    run(s, 11, 11, kSingleSpacing);
    EXPECT_EQ(spacings(s), "444|4444|4000");
}

// The low nibble of the byte is the alignment (0 left, 1 right, 2 centred, 3 justified), the high
// nibble the hyphenation mode, 0 when off.
struct ParagraphByteCase {
    const char* what;
    BYTE before;
    UINT command;
    BYTE after;
};

const ParagraphByteCase kParagraphByteCases[] = {
    {"right alignment", 0x00, 1105, 0x01},
    {"centred keeps the hyphenation nibble", 0x10, 1106, 0x12},
    {"justified", 0x22, kJustify, 0x23},
    {"left alignment", 0x13, kAlignLeftCmd, 0x10},
    {"hyphenation on", 0x02, kHyphenate, 0x12},
    {"hyphenation off again", 0x12, kHyphenate, 0x02},
    {"another hyphenation mode replaces the first", 0x11, 1123, 0x31},
    {"the same mode switches it off", 0x23, 1122, 0x03},
};

// The command selects part of "bbb" only. Positions 5 and 9 are the first character and the LF of
// that paragraph, 2 and 10 the nearest letters outside it, which must keep the old byte.
TEST_F(FormatTest, AlignmentAndHyphenationChangeTheirOwnNibble) {
    for (const ParagraphByteCase& c : kParagraphByteCases) {
        SCOPED_TRACE(c.what);
        HGLOBAL s = boxWith(2000, kThreeParagraphs);
        setParagraph(s, c.before);
        run(s, 6, 7, c.command);
        EXPECT_EQ(styleAt(s, 5).paragraph, c.after);
        EXPECT_EQ(styleAt(s, 9).paragraph, c.after) << "the LF of the paragraph";
        EXPECT_EQ(styleAt(s, 2).paragraph, c.before);
        EXPECT_EQ(styleAt(s, 10).paragraph, c.before);
    }
}

TEST_F(FormatTest, AParagraphChangeKeepsTheCharacterFormat) {
    HGLOBAL s = boxWith(2000, kThreeParagraphs);
    // Gives the three letters different styles: bold, italic, plain. The command has to change the
    // paragraph byte inside each style; spreading the caret's style over the paragraph would lose
    // these differences.
    setCodes(s, 5, "BI.");
    run(s, 5, 5, 1106);
    EXPECT_EQ(styleAt(s, 5).font.lfWeight, FW_BOLD);
    EXPECT_EQ(styleAt(s, 6).font.lfItalic, 1);
    EXPECT_EQ(styleAt(s, 7).font.lfWeight, 0);
    for (LONG p : {5, 6, 7})
        EXPECT_EQ(text::ParagraphAlignment(styleAt(s, p).paragraph), 2) << p;
}

TEST_F(FormatTest, TheInfoShowsTheParagraphOfTheSelectionStart) {
    HGLOBAL s = boxWith(2000, kThreeParagraphs);
    run(s, 6, 6, 1105);
    run(s, 6, 6, kDoubleSpacing);
    // The selection runs from the last "b" across CR LF into "ccc", so it covers both changed and
    // unchanged paragraph values.
    text::SetSelection(s, 7, 12);
    text::SelectionInfo info;
    text::GetSelectionInfo(s, info);
    EXPECT_EQ(info.style.paragraph, 1);
    EXPECT_EQ(info.style.spacing, 4);
    // The next paragraph has other paragraph values: more than one style, but the character
    // attributes agree.
    EXPECT_TRUE(info.mixed.styles);
    EXPECT_FALSE(info.mixed.face || info.mixed.size || info.mixed.weight || info.mixed.italic ||
                 info.mixed.decoration || info.mixed.colour);
}

} // namespace

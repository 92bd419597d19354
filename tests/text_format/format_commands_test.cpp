// The character format commands on selections over several style runs: the toggling rules,
// mixed selections, the colour command, sizes and widths, and the stored runs after saving.
#include "tests/text_format/format_fixture.h"

#include "document/file_format.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "text/storage_sections.h"

namespace {

using formattest::FormatTest;
using namespace text::formatcmd;

// Runs the character format commands on boxes whose formatting is written as one letter per
// character, and compares the letters afterwards. The fixture's run() selects a range and issues
// the command, and codes() reads the styles back, so a table row states a whole case as text
// before, selection, command and text after. Further tests cover what a selection reports as
// mixed, commands on a caret, and the limits of the height and width steps. The last test sends
// formatted text through page serialisation and back. Reading styles goes through the active text,
// so a box has to be activated before its styles are looked up.
struct CommandCase {
    const char* what;
    const char* before; // one style code per character of "abcdefgh"
    LONG from, to;
    UINT command;
    COLORREF colour;
    const char* after;
};

// A toggle clears its attribute only if the whole selection has it, and otherwise sets it
// everywhere: "BB....BB" with 0 to 4 selected becomes "BBBB..BB". Colour depends on decoration.
// Over "uuuu" it colours the underline (U), but over "uu.." the decoration varies, so the text
// turns red and the underlined part becomes v, the rest r.
const CommandCase kCommandCases[] = {
    {"bold on a partly bold selection makes all of it bold", "....BBBB", 2, 6, kBold, 0,
     "..BBBBBB"},
    {"bold on an all-bold selection removes bold", "..BBBB..", 2, 6, kBold, 0, "........"},
    {"bold when only the start is bold sets bold", "BB....BB", 0, 4, kBold, 0, "BBBB..BB"},
    {"bold keeps italic", "IIII....", 0, 4, kBold, 0, "JJJJ...."},
    {"bold inside one run splits it", "BBBBBBBB", 3, 5, kBold, 0, "BBB..BBB"},
    {"a backward selection is the same selection", "....BBBB", 6, 2, kBold, 0, "..BBBBBB"},
    {"italic on a partly italic selection", "II......", 0, 4, kItalic, 0, "IIII...."},
    {"italic on an all-italic selection removes it", "IIII....", 0, 4, kItalic, 0, "........"},
    {"italic keeps bold", "JJBB....", 0, 4, kItalic, 0, "JJJJ...."},
    {"underline on plain text", "........", 0, 4, kUnderline, 0, "uuuu...."},
    {"underline on underlined text clears every decoration", "uu..dd..", 0, 6, kUnderline, 0,
     "........"},
    {"double underline replaces underline", "uuuu....", 0, 4, 1113, 0, "dddd...."},
    {"outline is the last decoration", "u.......", 0, 2, kOutline, 0, "oo......"},
    {"superscript clears subscript", "____....", 0, 4, kSuperscript, 0, "^^^^...."},
    {"superscript toggles off", "^^^^....", 0, 4, kSuperscript, 0, "........"},
    {"subscript clears superscript", "^^......", 0, 2, kSubscript, 0, "__......"},
    {"words only toggles on", "........", 0, 8, kWordsOnly, 0, "wwwwwwww"},
    {"a colour on one decoration colours the decoration", "uuuu....", 0, 4, kApplyColour,
     RGB(255, 0, 0), "UUUU...."},
    {"a colour on mixed decorations colours the text", "uu......", 0, 4, kApplyColour,
     RGB(255, 0, 0), "vvrr...."},
    {"a colour on undecorated text colours the text", "........", 2, 4, kApplyColour,
     RGB(255, 0, 0), "..rr...."},
    {"normal clears weight, slant, decoration and colour", "JJuurr^.", 0, 8, kNormal, 0,
     "........"},
    {"normal takes the height of the selection start", "..kk....", 0, 4, kNormal, 0, "........"},
};

TEST_F(FormatTest, CommandsChangeTheSelectedRunsOnly) {
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(c.what);
        HGLOBAL s = styledBox("abcdefgh", c.before);
        // Confirms the starting styles, so a later mismatch must come from the command.
        ASSERT_EQ(codes(s), c.before);
        run(s, c.from, c.to, c.command, c.colour);
        EXPECT_EQ(codes(s), c.after);
        EXPECT_EQ(chars(s), "abcdefgh");
        // Styles no character uses any more are gone.
        text::ActivateText(s);
        // Reduces the expected string to its distinct letters, the number of styles the box may
        // still hold. "..BBBBBB" becomes ".B", so two styles must remain.
        std::string used = c.after;
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        EXPECT_EQ(text::StyleCount(), static_cast<int>(used.size()));
    }
}

// One selection and the attributes expected to vary within it. The styles flag is set as soon as
// any two characters differ in style; the others name the attribute that differs.
struct MixedCase {
    const char* codes;
    LONG from, to;
    bool styles, face, size, weight, italic, decoration, colour;
};

// The ranges are half open, so 0 to 4 of "BBBB...." sees bold only. An underline in the text
// colour next to a red one counts as a difference in decoration, not in colour. A caret spans no
// characters, so nothing can vary.
const MixedCase kMixedCases[] = {
    {"BBBB....", 0, 4, false, false, false, false, false, false, false},
    {"BBBB....", 2, 6, true, false, false, true, false, false, false},
    {"..II....", 0, 4, true, false, false, false, true, false, false},
    {"k.......", 0, 2, true, false, true, false, false, false, false},
    {"uuUU....", 0, 4, true, false, false, false, false, true, false},
    {"..r.....", 1, 3, true, false, false, false, false, false, true},
    {"J.......", 0, 2, true, false, false, true, true, false, false},
    {"BBBB....", 3, 3, false, false, false, false, false, false, false}, // a caret
};

TEST_F(FormatTest, SelectionInfoFindsWhatVariesAcrossTheSelection) {
    for (const MixedCase& c : kMixedCases) {
        SCOPED_TRACE(std::string(c.codes) + " " + std::to_string(c.from));
        HGLOBAL s = styledBox("abcdefgh", c.codes);
        // The ends are passed in reverse, so the checks on first and last also prove that they
        // come back in ascending order.
        text::SetSelection(s, c.to, c.from);
        text::SelectionInfo info;
        ASSERT_EQ(text::GetSelectionInfo(s, info), 1);
        EXPECT_EQ(info.first, c.from);
        EXPECT_EQ(info.last, c.to);
        EXPECT_EQ(info.mixed.styles, c.styles);
        EXPECT_EQ(info.mixed.face, c.face);
        EXPECT_EQ(info.mixed.size, c.size);
        EXPECT_EQ(info.mixed.weight, c.weight);
        EXPECT_EQ(info.mixed.italic, c.italic);
        EXPECT_EQ(info.mixed.decoration, c.decoration);
        EXPECT_EQ(info.mixed.colour, c.colour);
    }
}

TEST_F(FormatTest, TheStyleOfACaretIsThatOfTheCharacterBeforeIt) {
    HGLOBAL s = styledBox("ab\r\ncd", "BI||.k");
    // Characters 0 to 5 are a, b, CR, LF, c and d. Caret 2 follows b and gives I, and caret 6
    // follows d and gives k. Caret 0 has nothing before it and takes the style of the first
    // character, B.
    struct {
        LONG caret;
        char code;
    } cases[] = {{0, 'B'}, {1, 'B'}, {2, 'I'}, {4, '.'}, {5, '.'}, {6, 'k'}};
    for (const auto& c : cases) {
        text::SetSelection(s, c.caret, c.caret);
        text::SelectionInfo info;
        text::GetSelectionInfo(s, info);
        EXPECT_EQ(formattest::codeOf(info.style), c.code) << c.caret;
    }
}

// The mixed check covers the whole selection, however long it is.
TEST_F(FormatTest, BoldOnALongSelectionLooksPastItsStart) {
    const std::string text(3000, 'x');
    // Only the first 2000 characters get a code, so the last 1000 stay plain. The first command
    // must therefore set bold; a check that stopped within the bold part would remove it. The
    // second command finds everything bold and clears it.
    HGLOBAL s = styledBox(text, std::string(2000, 'B'));
    run(s, 0, 3000, kBold);
    EXPECT_EQ(codes(s), std::string(3000, 'B'));
    run(s, 0, 3000, kBold);
    EXPECT_EQ(codes(s), std::string(3000, '.'));
}

TEST_F(FormatTest, OnACaretTheCommandsChangeWhatIsTypedNext) {
    HGLOBAL s = styledBox("abcd", "....");
    // With no characters selected the commands collect in a pending style. The text itself stays
    // plain until x is inserted, which then takes both bold and italic, J.
    run(s, 2, 2, kBold);
    run(s, 2, 2, kItalic);
    EXPECT_EQ(codes(s), "....");
    text::ReplaceSelection(s, "x", 0, text::kReplaceQuiet);
    EXPECT_EQ(chars(s), "abxcd");
    EXPECT_EQ(codes(s), "..J..");
    // Twice on a caret is no change at all.
    run(s, 1, 1, kUnderline);
    // The second underline cancels the first, so y takes the plain style of its neighbour.
    run(s, 1, 1, kUnderline);
    text::ReplaceSelection(s, "y", 0, text::kReplaceQuiet);
    EXPECT_EQ(codes(s), "...J..");
}

TEST_F(FormatTest, HeightStepsStopAtTheirLimitsWithABeep) {
    // Heights range from 4 to 120. Stepping onto a limit, as from 119 to 120, is silent; only a
    // step that would go past it beeps and leaves the height alone.
    struct {
        int height;
        UINT command;
        int after;
        bool beeps;
    } cases[] = {
        {20, kTaller, 21, false},   {20, kSmaller, 19, false}, {120, kTaller, 120, true},
        {119, kTaller, 120, false}, {4, kSmaller, 4, true},    {5, kSmaller, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.command));
        // Beeps add up in the harness, so they are cleared for each case to be counted alone.
        harness::reset();
        text::CharStyle style = texttest::monoStyle(c.height);
        // Set before the box is made, so that all its characters start with the height under test.
        text::CurrentCharFormat() = style;
        HGLOBAL s = boxWith(2000, "abcd");
        run(s, 0, 2, c.command);
        EXPECT_EQ(styleAt(s, 0).font.lfHeight, c.after);
        EXPECT_EQ(styleAt(s, 1).font.lfHeight, c.after);
        EXPECT_EQ(styleAt(s, 2).font.lfHeight, c.height);
        EXPECT_EQ(harness::beeps().size(), c.beeps ? 1u : 0u);
        if (c.beeps) {
            EXPECT_EQ(harness::beeps()[0], 1u);
        }
    }
}

TEST_F(FormatTest, WidthStepsStartFromTheAverageWidth) {
    HGLOBAL s = styledBox("abcd", "....");
    const int average = w; // the monospaced font: every character is the average width
    run(s, 0, 4, kWider);
    EXPECT_EQ(styleAt(s, 0).font.lfWidth, average + 1);
    EXPECT_EQ(styleAt(s, 0).font.lfOrientation, text::kWidthModeWidth);
    // One step back from average + 1 lands on the average, which is stored as 0 and not as a
    // number.
    run(s, 0, 4, kNarrower);
    EXPECT_EQ(styleAt(s, 0).font.lfWidth, 0) << "the average width is stored as 0";
    // The stored 0 counts as the average here, so the step gives average - 1. The command also
    // switches the mode kept in lfOrientation to kerning.
    run(s, 0, 4, kKerningNarrower);
    EXPECT_EQ(styleAt(s, 3).font.lfWidth, average - 1);
    EXPECT_EQ(styleAt(s, 3).font.lfOrientation, text::kWidthModeKerning);
    EXPECT_TRUE(harness::beeps().empty());
}

TEST_F(FormatTest, WidthStepsAreClampedWithABeep) {
    HGLOBAL s = styledBox("ab", "..");
    text::CharStyle narrow = texttest::monoStyle();
    narrow.font.lfWidth = 3;
    text::ActivateText(s);
    // No command leads directly to width 3, so the style is added to the active text and its index
    // written to both characters. The box is activated again before attrPtr is used, the same
    // order as in the fixture's setCodes.
    const int index = text::FindOrAddStyle(narrow);
    text::ActivateText(s);
    text::ActiveText().attrPtr[0] = text::ActiveText().attrPtr[1] = static_cast<WORD>(index);
    run(s, 0, 2, kNarrower);
    EXPECT_EQ(styleAt(s, 0).font.lfWidth, 3);
    ASSERT_EQ(harness::beeps().size(), 1u);
    EXPECT_EQ(harness::beeps()[0], 0xFFFFFFFFu);
}

TEST_F(FormatTest, ShowAllTogglesTheBoxOptionOnly) {
    HGLOBAL s = styledBox("abcd", "B...");
    run(s, 0, 4, kShowAll);
    EXPECT_TRUE(text::GetOptions(s) & text::kBoxShowAll);
    EXPECT_EQ(codes(s), "B...");
    run(s, 0, 4, kShowAll);
    EXPECT_FALSE(text::GetOptions(s) & text::kBoxShowAll);
}

TEST_F(FormatTest, OtherIdsAreNoFormatCommands) {
    HGLOBAL s = styledBox("abcd", "....");
    for (UINT id : {1099u, 1135u, 1400u, 3002u, 3004u}) {
        text::SetSelection(s, 0, 4);
        EXPECT_FALSE(text::FormatCommandOn(s, id, 0)) << id;
    }
    EXPECT_FALSE(text::FormatCommand(kBold)) << "no box is being edited";
    EXPECT_EQ(codes(s), "....");
}

// Holds the page that is saved, the page rebuilt from it and the blocks passed between them.
// TearDown runs even when an ASSERT ends the test early, so the handles start at 0.
class FormatSaveTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        text::InstallTextStorage();
    }
    void TearDown() override {
        FreePageContents(page);
        FreePageContents(back);
        FreeBlock(pool);
        FreeBlock(section);
        FreeBlock(guides);
        FormatTest::TearDown();
    }
    PageRecord page, back;
    HGLOBAL pool = 0, section = 0, guides = 0;
};

TEST_F(FormatSaveTest, FormattedRunsComeBackAfterSavingAndReopening) {
    HGLOBAL s = styledBox("Ein Wort\r\nfett", "........||....");
    // The two ranges overlap: character 4 gets bold only, 5 to 7 get both, and the italic runs on
    // across the line break to 11.
    run(s, 4, 8, kBold);
    run(s, 5, 12, kItalic);
    // Sent on a caret at the start of "fett", yet the spacing is later found at character 12 and
    // not at 3. The command formats the whole paragraph of the caret.
    run(s, 10, 10, 1126);
    const std::string formatted = codes(s);
    ASSERT_EQ(formatted.substr(0, 8), "....BJJJ");
    BYTE r[obj::kSize] = {};
    obj::setId(r, 7);
    obj::setType(r, obj::kTextBox);
    obj::setBounds(r, RECT{0, 0, 20000, 10000});
    obj::setDataHandle(r, s);
    ASSERT_TRUE(ChainAppend(page.objects, r, obj::kSize));
    // The page's record now carries this handle, so it is taken out of the fixture's own list;
    // TearDown releases the page.
    std::erase(states, s);
    ASSERT_TRUE(SerialisePage(page, 0, pool, section));
    // Rebuilding into a second page leaves the original box intact for a comparison character by
    // character.
    ASSERT_TRUE(RebuildPage(back, pool, section, guides));
    BYTE* record = ChainFirst(back.objects);
    ASSERT_NE(record, nullptr);
    HGLOBAL again = obj::dataHandle(record);
    EXPECT_EQ(chars(again), "Ein Wort\r\nfett");
    for (LONG p = 0; p < 14; ++p) {
        // The word stored for a CR caches a height and is no style index, so it cannot be compared
        // as a style.
        if (p == 8) continue; // the CR
        EXPECT_TRUE(text::SameStyle(styleAt(again, p), styleAt(s, p))) << p;
    }
    EXPECT_EQ(styleAt(again, 12).spacing, 2);
    EXPECT_EQ(styleAt(again, 3).spacing, 0);
}

} // namespace

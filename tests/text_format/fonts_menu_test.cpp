// The list of recent fonts: its order, the default mark, the settings file and the format new
// boxes start with.
#include "tests/text_format/format_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/settings.h"
#include "platform/user/menu.h"
#include "text/fonts_menu.h"

namespace {

using formattest::FormatTest;

// Exercises the list of recent fonts, whose entries read "face, tab, size in pt", with " *" after
// the default one. The newest entry is at the front, and menu ids count up from 1400 in list
// order, so an id means another font once the list has moved. Making an entry the default also
// changes CurrentCharFormat, the format a new box starts with. List and format are shared state,
// so each test begins from the single Times New Roman entry and the monospaced test style. Tests
// that save or load use a settings file of their own.
class FontsMenuTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        text::ResetFontEntries();
        // This has to follow the reset, which makes Times New Roman the current format.
        text::CurrentCharFormat() = texttest::monoStyle();
        // The test name in the path keeps the tests of this class from sharing a file. Removing a
        // leftover file makes sure that only keys written by the test itself are read.
        file = (std::filesystem::temp_directory_path() /
                ("fonts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                   .string();
        std::filesystem::remove(file);
    }
    void TearDown() override {
        std::filesystem::remove(file);
        text::ResetFontEntries();
        FormatTest::TearDown();
    }

    // The zeroed structure keeps its last byte as terminator, since at most LF_FACESIZE - 1
    // characters are copied. The height stays 0 because AddFontEntry gets the size separately.
    static LOGFONT font(const char* face) {
        LOGFONT lf{};
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        return lf;
    }

    static std::vector<std::string> list() { return text::FontEntries(); }

    std::string file;
};

TEST_F(FontsMenuTest, NewFontsGoOnTopAndKnownOnesMoveUp) {
    text::AddFontEntry(font("Arial"), 100);
    text::AddFontEntry(font("Courier New"), 95); // whole points: 9
    EXPECT_EQ(list(), (std::vector<std::string>{"Courier New\t9pt", "Arial\t10pt",
                                                "Times New Roman\t12pt *"}));
    // A known face and size moves to the top without being added twice, and it keeps its default
    // mark.
    text::AddFontEntry(font("Times New Roman"), 120);
    EXPECT_EQ(list(), (std::vector<std::string>{"Times New Roman\t12pt *", "Courier New\t9pt",
                                                "Arial\t10pt"}));
    // Three entries use the ids 1400 to 1402.
    EXPECT_EQ(text::LastFontEntryId(), 1402u);
}

TEST_F(FontsMenuTest, ANinthFontPushesTheOldestOut) {
    // The sizes run from 11 to 18 pt, and one face in different sizes counts as different entries.
    // With the Times New Roman entry that makes nine, one more than the list holds.
    for (int i = 1; i <= 8; ++i)
        text::AddFontEntry(font("Arial"), 100 + 10 * i);
    ASSERT_EQ(list().size(), 8u);
    EXPECT_EQ(list().front(), "Arial\t18pt");
    EXPECT_EQ(list().back(), "Arial\t11pt") << "the resource entry went first";
    EXPECT_EQ(text::LastFontEntryId(), 1407u);
}

TEST_F(FontsMenuTest, ANegativeSizeMakesTheFontTheDefault) {
    text::AddFontEntry(font("Arial"), 100);
    // The sign only asks for the default: -240 is still 24 pt. The mark leaves Times New Roman, as
    // there is one default at a time.
    text::AddFontEntry(font("Courier New"), -240);
    EXPECT_EQ(list(), (std::vector<std::string>{"Courier New\t24pt *", "Arial\t10pt",
                                                "Times New Roman\t12pt"}));
    EXPECT_STREQ(text::CurrentCharFormat().font.lfFaceName, "Courier New");
    EXPECT_EQ(text::CurrentCharFormat().font.lfHeight, text::HeightFromPoints(24));
    // A new box starts with it.
    HGLOBAL s = box(600);
    text::ActivateText(s);
    EXPECT_STREQ(text::StyleAt(0).font.lfFaceName, "Courier New");
    EXPECT_EQ(text::StyleAt(0).font.lfHeight, text::HeightFromPoints(24));
}

TEST_F(FontsMenuTest, ChoosingAnEntryMovesItUpAndTheMarkTravelsWithItsText) {
    for (const char* face : {"Arial", "Courier New", "Symbol"})
        text::AddFontEntry(font(face), 100);
    // Symbol, Courier New, Arial, Times New Roman *
    HGLOBAL s = boxWith(2000, "abcdef");
    text::SetSelection(s, 1, 3);
    // Id 1403 is index 3, Times New Roman. It moves to the front, and the three entries above it
    // slide down one place.
    ASSERT_TRUE(text::ChooseFontEntryOn(s, 1403, false));
    EXPECT_EQ(list(), (std::vector<std::string>{"Times New Roman\t12pt *", "Symbol\t10pt",
                                                "Courier New\t10pt", "Arial\t10pt"}));
    // After the previous move index 2 is Courier New, so 1402 now means that font.
    ASSERT_TRUE(text::ChooseFontEntryOn(s, 1402, false));
    EXPECT_EQ(list()[1], "Times New Roman\t12pt *") << "the default is now the second entry";
    EXPECT_EQ(list()[0], "Courier New\t10pt");
    // The last argument makes the chosen entry the default, so the mark passes from Times New
    // Roman to Arial.
    ASSERT_TRUE(text::ChooseFontEntryOn(s, 1403, true));
    EXPECT_EQ(list(), (std::vector<std::string>{"Arial\t10pt *", "Courier New\t10pt",
                                                "Times New Roman\t12pt", "Symbol\t10pt"}));
    EXPECT_STREQ(text::CurrentCharFormat().font.lfFaceName, "Arial");
    // The selection has the last chosen face and size; the rest kept its format.
    EXPECT_STREQ(styleAt(s, 1).font.lfFaceName, "Arial");
    EXPECT_EQ(styleAt(s, 2).font.lfHeight, text::HeightFromPoints(10));
    EXPECT_STREQ(styleAt(s, 3).font.lfFaceName, "Courier New");
    EXPECT_EQ(styleAt(s, 3).font.lfHeight, texttest::monoStyle().font.lfHeight);
    // Four entries end at id 1403, so 1404 is the first one past the list.
    EXPECT_FALSE(text::ChooseFontEntryOn(s, 1404, false)) << "an id not in use";
}

TEST_F(FontsMenuTest, AFaceThatIsNotInstalledIsStillApplied) {
    // For an unknown face the parser keeps the name and height and leaves character set, weight
    // and slant at 0.
    const LOGFONT lf = text::ParseFontEntry("Nirgendwo Grotesk\t14pt");
    EXPECT_STREQ(lf.lfFaceName, "Nirgendwo Grotesk");
    EXPECT_EQ(lf.lfHeight, text::HeightFromPoints(14));
    EXPECT_EQ(lf.lfCharSet, 0);
    EXPECT_EQ(lf.lfWeight, 0);
    EXPECT_EQ(lf.lfItalic, 0);
    text::AddFontEntry(font("Nirgendwo Grotesk"), 140);
    HGLOBAL s = boxWith(2000, "abc");
    text::SetSelection(s, 0, 3);
    ASSERT_TRUE(text::ChooseFontEntryOn(s, 1400, false));
    EXPECT_STREQ(styleAt(s, 0).font.lfFaceName, "Nirgendwo Grotesk");
}

TEST_F(FontsMenuTest, TheListRoundTripsThroughTheSettingsFile) {
    text::AddFontEntry(font("Arial"), 100);
    text::AddFontEntry(font("Courier New"), -180);
    text::AddFontEntry(font("Symbol"), 110);
    text::SaveFontList(file.c_str());
    // Keys are list positions counted from 0, and the tab between face and size is written as a
    // question mark.
    EXPECT_EQ(ReadSettingString(setting::kFonts, "0", "", file.c_str()), "Symbol?11pt");
    EXPECT_EQ(ReadSettingString(setting::kFonts, "1", "", file.c_str()), "Courier New?18pt *");
    EXPECT_EQ(ReadSettingString(setting::kFonts, "3", "", file.c_str()), "Times New Roman?12pt");
    const auto written = list();
    // The reset brings Times New Roman back as current format, so the Courier New found after
    // loading can only come from the file.
    text::ResetFontEntries();
    EXPECT_STREQ(text::CurrentCharFormat().font.lfFaceName, "Times New Roman");
    text::LoadFontList(file.c_str());
    EXPECT_EQ(list(), written);
    EXPECT_STREQ(text::CurrentCharFormat().font.lfFaceName, "Courier New");
    EXPECT_EQ(text::CurrentCharFormat().font.lfHeight, text::HeightFromPoints(18));
}

TEST_F(FontsMenuTest, ReadingStopsAtTheFirstMissingKey) {
    WriteSettingString(setting::kFonts, "0", "Arial?10pt", file.c_str());
    WriteSettingString(setting::kFonts, "1", "Symbol?8pt *", file.c_str());
    // Key 2 is absent, so this entry is never reached. The loaded entries replace the list, which
    // is why Times New Roman is gone as well.
    WriteSettingString(setting::kFonts, "3", "Courier New?9pt", file.c_str());
    text::LoadFontList(file.c_str());
    EXPECT_EQ(list(), (std::vector<std::string>{"Arial\t10pt", "Symbol\t8pt *"}));
    EXPECT_STREQ(text::CurrentCharFormat().font.lfFaceName, "Symbol");
}

TEST_F(FontsMenuTest, TheEntryOfTheSelectionsFontIsChecked) {
    text::AddFontEntry(font("Arial"), 100);
    text::CharStyle s = texttest::monoStyle();
    std::strcpy(s.font.lfFaceName, "Times New Roman");
    s.font.lfHeight = static_cast<std::int16_t>(text::HeightFromPoints(12));
    // Arial was added on top, which puts Times New Roman 12pt at index 1, id 1401. With true as
    // second argument the same style matches nothing, and at 11 pt the face alone is not enough;
    // both give 0.
    EXPECT_EQ(text::CheckFontEntries(s, false), 1401u);
    EXPECT_EQ(text::CheckFontEntries(s, true), 0u);
    s.font.lfHeight = static_cast<std::int16_t>(text::HeightFromPoints(11));
    EXPECT_EQ(text::CheckFontEntries(s, false), 0u);
}

TEST_F(FontsMenuTest, TheMenuShowsTheList) {
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 1103, "Fon&t...");
    AppendMenu(popup, MF_STRING, 1400, "Times New Roman\t12pt *");
    text::AddFontEntry(font("Arial"), 100);
    text::AddFontEntry(font("Symbol"), 90);
    // The popup starts with one font item while the list has three entries. Syncing rewrites item
    // 1400, adds 1401 and 1402 and checks the id passed in, leaving 1103 in place: four items.
    text::SyncFontMenu(popup, 1401);
    auto itemText = [&](UINT id) {
        char buffer[64] = {};
        GetMenuString(popup, id, buffer, sizeof buffer, MF_BYCOMMAND);
        return std::string(buffer);
    };
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(itemText(1400), "Symbol\t9pt");
    EXPECT_EQ(itemText(1401), "Arial\t10pt");
    EXPECT_EQ(itemText(1402), "Times New Roman\t12pt *");
    EXPECT_TRUE(GetMenuState(popup, 1401, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(popup, 1400, MF_BYCOMMAND) & MF_CHECKED);
    text::ResetFontEntries();
    // The surplus font items must go again, leaving 1103 and 1400. Passing 0 checks no entry.
    text::SyncFontMenu(popup, 0);
    EXPECT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_EQ(itemText(1400), "Times New Roman\t12pt *");
    DestroyMenu(popup);
}

} // namespace

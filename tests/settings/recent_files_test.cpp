// The recent-files list: order, ids, display form, the settings file and the menu.
#include <gtest/gtest.h>

#include "foundation/recent_files.h"
#include "foundation/settings.h"
#include "platform/harness/harness.h"
#include "platform/user/menu.h"
#include "tests/settings/temporary_config.h"

namespace {

// Exercises the recent-files list through its public calls, then through the settings file and a
// popup menu. Each test builds its own list, adds paths whose order it knows and checks the
// newest-first entries together with their command ids, which start at 1900. The fixture points
// the settings at a fresh folder, so what one test saves cannot reach the next. This helper drops
// the ids so that whole orders can be compared in one expectation.
std::vector<std::string> paths(const RecentFiles& list) {
    std::vector<std::string> out;
    for (const RecentFile& e : list.entries())
        out.push_back(e.path);
    return out;
}

// The number tells when a path was added, so an expected order of 4, 3, 2, 1 reads as newest
// first.
std::string numbered(int n) {
    return "/home/anna/Briefe/Brief" + std::to_string(n) + ".dtp";
}

using RecentFilesTest = TemporaryConfig;

TEST_F(RecentFilesTest, NewPathsGoToTheTopWithTheFirstFreeId) {
    RecentFiles list;
    EXPECT_EQ(list.add(numbered(1)), 1900u);
    EXPECT_EQ(list.add(numbered(2)), 1901u);
    // An empty path yields 0 instead of an id and adds nothing, as the two-entry list below
    // confirms.
    EXPECT_EQ(list.add(""), 0u);
    EXPECT_EQ(paths(list), (std::vector<std::string>{numbered(2), numbered(1)}));
    ASSERT_TRUE(list.remove(1900));
    EXPECT_EQ(list.add(numbered(3)), 1900u) << "a freed id is taken again first";
    EXPECT_FALSE(list.remove(1905));
}

TEST_F(RecentFilesTest, ATwelfthPathDropsTheLastEntryAndTakesItsId) {
    RecentFiles list;
    for (int n = 1; n <= 11; ++n)
        list.add(numbered(n));
    ASSERT_EQ(list.entries().size(), 11u);
    // Copied before the next add, because that add evicts this entry. Brief1 came first into an
    // empty list, so the id is 1900, and ids 1900 to 1910 are all in use.
    UINT oldestId = list.entries().back().id;
    EXPECT_EQ(list.entries().back().path, numbered(1));
    EXPECT_EQ(list.add(numbered(12)), oldestId);
    EXPECT_EQ(list.entries().size(), 11u);
    EXPECT_EQ(list.entries().front().path, numbered(12));
    EXPECT_EQ(list.entries().back().path, numbered(2)) << "position 14 was dropped";
    EXPECT_EQ(list.find(oldestId)->path, numbered(12));
}

TEST_F(RecentFilesTest, TheSameFileMovesUpAndKeepsItsId) {
    RecentFiles list;
    UINT first = list.add(folder + "/a.dtp");
    list.add(folder + "/b.dtp");
    // Neither a.dtp nor x is created in the folder, so the match must work for paths that do not
    // exist on disk.
    EXPECT_EQ(list.add(folder + "/./x/../a.dtp"), first) << "paths compare by canonical form";
    EXPECT_EQ(list.entries().size(), 2u);
    EXPECT_EQ(list.entries().front().id, first);
    list.add(folder + "/A.DTP");
    EXPECT_EQ(list.entries().size(), 3u) << "another case is another file";
}

TEST_F(RecentFilesTest, ChoosingAnEntryMovesItToTheTop) {
    RecentFiles list;
    for (int n = 1; n <= 4; ++n)
        list.add(numbered(n));
    // Four adds give the order 4, 3, 2, 1, which puts Brief2 at index 2.
    UINT id = list.entries()[2].id; // Brief2
    const RecentFile* chosen = list.choose(id);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->path, numbered(2));
    EXPECT_EQ(paths(list),
              (std::vector<std::string>{numbered(2), numbered(4), numbered(3), numbered(1)}));
    EXPECT_EQ(list.choose(1999), nullptr);
}

TEST_F(RecentFilesTest, SavedOldestFirstAndLoadedBackInTheSameOrder) {
    RecentFiles list;
    for (int n = 1; n <= 3; ++n)
        list.add(numbered(n));
    ASSERT_TRUE(list.save());
    // Keys count from 0 at the oldest entry, so the newest has the highest key, the reverse of the
    // order in entries().
    EXPECT_EQ(ReadSettingString(setting::kLast, "0"), numbered(1));
    EXPECT_EQ(ReadSettingString(setting::kLast, "2"), numbered(3));
    EXPECT_EQ(ReadSettingString(setting::kLast, "3", "none"), "none");

    RecentFiles back;
    back.load();
    EXPECT_EQ(paths(back), paths(list));

    // Reading stops at the first missing key; a shorter list leaves no stale keys behind.
    WriteSettingString(setting::kLast, "5", "/verwaist.dtp");
    RecentFiles again;
    again.load();
    EXPECT_EQ(again.entries().size(), 3u);
    // Takes out Brief3, the newest. Two entries need only keys 0 and 1, so saving has to clear key
    // 2 and also the stray key 5 beyond the gap.
    again.remove(again.entries().front().id);
    again.save();
    EXPECT_EQ(ReadSettingString(setting::kLast, "2", "none"), "none");
    EXPECT_EQ(ReadSettingString(setting::kLast, "5", "none"), "none");
}

// Case names different files, so the list keeps the path's own case.
TEST_F(RecentFilesTest, DisplayFormIsOnlyTheMenuText) {
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/home/anna/BRIEFE/Brief.DTP", "/home/anna/BRIEFE/Brief.DTP"},
        {"relative/x.dtp", "relative/x.dtp"},
        {"/a/Mann & Frau.dtp", "/a/Mann & Frau.dtp"},
        {"/a/\xC3\x84RGER.dtp", "/a/\xC3\x84RGER.dtp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecentFiles::displayForm(c.path), c.shown) << c.path;
    // A single ampersand in a menu text marks the next character as the shortcut, so it is doubled
    // to show literally.
    EXPECT_EQ(RecentFiles::menuText("/a/Mann & Frau.dtp"), "/a/Mann && Frau.dtp");
    // The two UTF-8 bytes C3 84 become the single byte C4, the ANSI code of the same letter.
    EXPECT_EQ(RecentFiles::menuText("/a/\xC3\x84RGER.dtp"), "/a/\xC4RGER.dtp");
    RecentFiles list;
    list.add("/home/anna/BRIEFE/Brief.DTP");
    EXPECT_EQ(list.entries().front().path, "/home/anna/BRIEFE/Brief.DTP");
}

TEST_F(RecentFilesTest, MenuShowsTheEntriesFromPositionFour) {
    harness::start();
    HMENU popup = CreatePopupMenu();
    // Four fixed items fill positions 0 to 3, so the recent files start at position 4 and push the
    // closing item from there to 6.
    for (const char* text : {"Neues Fenster", "Nebeneinander", "Untereinander", "Symbole"})
        AppendMenu(popup, MF_STRING, 1930, text);
    AppendMenu(popup, MF_STRING, 1940, "Ende");
    RecentFiles list;
    list.add("/tmp/eins.dtp");
    list.add("/tmp/zwei.dtp");
    ASSERT_TRUE(ShowRecentFiles(popup, list));
    ASSERT_TRUE(ShowRecentFiles(popup, list)) << "shown again, nothing doubles";
    // Four fixed items, two files and the closing item make 7; a second showing that appended
    // again would give 9.
    EXPECT_EQ(GetMenuItemCount(popup), 7);
    EXPECT_EQ(GetMenuItemID(popup, 4), 1901u);
    EXPECT_EQ(GetMenuItemID(popup, 5), 1900u);
    EXPECT_EQ(GetMenuItemID(popup, 6), 1940u);
    char text[64] = {};
    // MF_BYPOSITION makes the 4 an index; without it the call would look for a command id of 4.
    GetMenuString(popup, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "/tmp/zwei.dtp");
    // The popup belongs to no window that would destroy it, so the test does so itself.
    DestroyMenu(popup);
    harness::reset();
}

} // namespace

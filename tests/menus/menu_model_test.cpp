// The menu model: building, finding items by position and by command, changing them.
#include <gtest/gtest.h>

#include <string>

#include "platform/harness/gtest_fixture.h"
#include "platform/user/menu.h"

namespace {

class MenuModel : public harness::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        bar = CreateMenu();
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 101, "\xD6&ffnen...\tStrg O");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING | MF_GRAYED, 102, "&Sichern\tStrg S");
        nested = CreatePopupMenu();
        AppendMenu(nested, MF_STRING | MF_CHECKED, 1500, ".");
        AppendMenu(file, MF_POPUP, nested, "&Liniendicke");
        AppendMenu(bar, MF_POPUP, file, "&Datei");
        AppendMenu(bar, MF_STRING, 1200, "F&arbe");
    }
    void TearDown() override {
        DestroyMenu(bar);
        EXPECT_EQ(platform::liveMenuCount(), 0);
        LayerTest::TearDown();
    }
    std::string text(HMENU menu, UINT item, UINT flags, int size = 100) {
        char buffer[100];
        int n = GetMenuString(menu, item, buffer, size, flags);
        EXPECT_EQ(n, static_cast<int>(std::string(buffer).size()));
        return buffer;
    }
    HMENU bar = 0, file = 0, nested = 0;
};

TEST_F(MenuModel, PositionsIdsAndSubmenus) {
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    EXPECT_EQ(GetSubMenu(bar, 1), 0); // a plain item
    EXPECT_EQ(GetMenuItemID(bar, 1), 1200u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);          // separator
    EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu); // popup
    EXPECT_EQ(GetMenuItemID(file, 9), 0xFFFFFFFFu); // beyond the end
    EXPECT_EQ(GetMenuItemCount(0), -1);
    EXPECT_EQ(text(bar, 0, MF_BYPOSITION), "&Datei");
    // By command the items of popups are found, at any depth.
    EXPECT_EQ(text(bar, 101, MF_BYCOMMAND), "\xD6&ffnen...\tStrg O");
    EXPECT_EQ(text(bar, 1500, MF_BYCOMMAND), ".");
    EXPECT_EQ(text(bar, 101, MF_BYCOMMAND, 4), "\xD6&f"); // size - 1 characters
    EXPECT_EQ(text(bar, 999, MF_BYCOMMAND), "");
}

TEST_F(MenuModel, ChecksAndGraysAnswerThePreviousState) {
    EXPECT_EQ(EnableMenuItem(bar, 102, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 102, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(CheckMenuItem(bar, 1500, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 1500, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(file, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 102, MF_BYCOMMAND), MF_GRAYED);
    // A popup reports its item count in the high byte.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (4u << 8) | MF_POPUP);
    EXPECT_EQ(CheckMenuItem(bar, 4711, MF_BYCOMMAND | MF_CHECKED), kNoMenuItem);
    EXPECT_EQ(EnableMenuItem(bar, 7, MF_BYPOSITION | MF_GRAYED), kNoMenuItem);
    // The plain item of the bar is found by command too.
    EXPECT_EQ(EnableMenuItem(bar, 1200, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), MF_GRAYED);
}

TEST_F(MenuModel, InsertDeleteAndModify) {
    // Entries go in at a position and come out there, as the recent files do.
    ASSERT_TRUE(InsertMenu(file, 1, MF_BYPOSITION | MF_STRING, 1900, "&1 /Briefe/A.dtp"));
    ASSERT_TRUE(InsertMenu(file, 1900, MF_BYCOMMAND | MF_STRING, 1901, "&2 /Briefe/B.dtp"));
    EXPECT_EQ(GetMenuItemID(file, 1), 1901u);
    EXPECT_EQ(GetMenuItemID(file, 2), 1900u);
    ASSERT_TRUE(InsertMenu(file, 0xFFFFFFFFu, MF_BYPOSITION | MF_STRING, 1902, "x"));
    EXPECT_EQ(GetMenuItemID(file, GetMenuItemCount(file) - 1), 1902u);
    EXPECT_TRUE(DeleteMenu(file, 1, MF_BYPOSITION));
    EXPECT_TRUE(DeleteMenu(bar, 1902, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemID(file, 1), 1900u);
    EXPECT_FALSE(DeleteMenu(bar, 1902, MF_BYCOMMAND));

    // A plain item of the bar becomes a popup and keeps the text given.
    HMENU colours = CreatePopupMenu();
    for (UINT i = 0; i < 32; ++i)
        AppendMenu(colours, MF_OWNERDRAW | (i == 16 ? MF_MENUBARBREAK : 0), 1200 + i,
                   MenuItemData(0x010101u * i));
    ASSERT_TRUE(ModifyMenu(bar, 1200, MF_BYCOMMAND | MF_POPUP, colours, "F&arbe"));
    EXPECT_EQ(GetSubMenu(bar, 1), colours);
    EXPECT_EQ(text(bar, 1, MF_BYPOSITION), "F&arbe");
    EXPECT_EQ(GetMenuState(colours, 16, MF_BYPOSITION), MF_OWNERDRAW | MF_MENUBARBREAK);
    EXPECT_EQ(text(colours, 3, MF_BYPOSITION), ""); // owner-drawn items have no text

    // A popup is freed with DeleteMenu, kept by RemoveMenu.
    EXPECT_TRUE(RemoveMenu(file, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(nested));
    AppendMenu(file, MF_POPUP, nested, "&Liniendicke");
    EXPECT_TRUE(DeleteMenu(file, GetMenuItemCount(file) - 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(nested));
    EXPECT_EQ(GetMenuState(bar, 1500, MF_BYCOMMAND), kNoMenuItem);
}

TEST_F(MenuModel, DestroyingAMenuFreesItsPopupsAndStaleHandlesAreRefused) {
    HMENU extra = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    AppendMenu(extra, MF_POPUP, inner, "inner");
    EXPECT_TRUE(DestroyMenu(extra));
    EXPECT_FALSE(IsMenu(inner));
    EXPECT_FALSE(DestroyMenu(extra));
    EXPECT_FALSE(AppendMenu(extra, MF_STRING, 1, "x"));
    EXPECT_FALSE(AppendMenu(bar, MF_POPUP, extra, "stale popup"));
    EXPECT_EQ(GetMenuItemCount(bar), 2); // unchanged
    // Handles are not issued again at once.
    HMENU next = CreatePopupMenu();
    EXPECT_NE(next, extra);
    DestroyMenu(next);
}

} // namespace

// The main menu as the resources give it: titles, places the program relies on, and the texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/codepage.h"
#include "platform/user/menu.h"

namespace {

// Menu texts are ANSI bytes, so they are converted before they are compared with the UTF-8
// literals of the tests. Whether item is a position or a command id depends on flags. The buffer
// has room for 199 characters and the terminator.
std::string utf8(HMENU menu, UINT item, UINT flags) {
    char buffer[200];
    GetMenuString(menu, item, buffer, sizeof buffer, flags);
    return codepage::utf8FromAnsi(buffer);
}

// Goes through the popups depth first and keeps duplicates, which the caller wants to find. Popups
// are followed before an id is asked for, and separators drop out because their id is 0.
void collectIds(HMENU menu, std::vector<UINT>& ids) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            collectIds(sub, ids);
        else if (UINT id = GetMenuItemID(menu, i))
            ids.push_back(id);
    }
}

class MainMenu : public harness::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        menu = LoadMenu(0, "MainMenu");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // loaded menu. TearDown still runs.
        ASSERT_NE(menu, 0);
    }
    void TearDown() override {
        DestroyMenu(menu);
        LayerTest::TearDown();
    }
    HMENU menu = 0;
};

TEST_F(MainMenu, TitlesInOrderWithTheFixedPlaces) {
    const char* const titles[] = {"&Datei",    "&Bearbeiten", "Obje&kte", "&Schrift",
                                  "&Text",     "B&ild",       "F&arbe",   "S&eite",
                                  "&Optionen", "&Fenster",    "&Hilfe"};
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(std::size(titles)));
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        EXPECT_EQ(utf8(menu, static_cast<UINT>(i), MF_BYPOSITION), titles[i]) << i;
    // The mnemonics follow the order of the Alt-letter keys D B K S T I A E O F H.
    std::string letters;
    // Takes the character after the first ampersand, so "Obje&kte" gives k and then K. Every title
    // needs an ampersand, since strchr would return null without one.
    for (const char* t : titles)
        letters +=
            static_cast<char>(std::toupper(static_cast<unsigned char>(std::strchr(t, '&')[1])));
    EXPECT_EQ(letters, "DBKSTIAEOFH");

    // The font list ends the fourth popup.
    HMENU fonts = GetSubMenu(menu, 3);
    int last = GetMenuItemCount(fonts) - 1;
    EXPECT_EQ(GetMenuItemID(fonts, last), 1400u);
    EXPECT_EQ(utf8(fonts, 1400, MF_BYCOMMAND), "Times New Roman\t12pt *");
    // "F&arbe" is a plain item until start-up makes it the colour popup.
    EXPECT_EQ(GetSubMenu(menu, 6), 0);
    EXPECT_EQ(GetMenuItemID(menu, 6), 1200u);
    // The recent files go in from position 4 of the window menu.
    HMENU windows = GetSubMenu(menu, 9);
    EXPECT_EQ(GetMenuItemCount(windows), 4);
    // Id 0 is a separator. It is the last of the four items, at position 3, so entries inserted
    // from position 4 on stand below it.
    EXPECT_EQ(GetMenuItemID(windows, 3), 0u);
}

TEST_F(MainMenu, ItemsHaveTheirGermanTexts) {
    struct Case {
        UINT id;
        const char* text;
    };
    // The lookup by command searches the popups too, so these ids can come from any menu and in
    // any order.
    const Case cases[] = {
        {100, "Neues DT&P-Dokument"},
        {101, "Ö&ffnen...\tStrg O"},
        {106, "Alle sic&hern und schließen"},
        {109, "Schl&ießen\tAlt F4"},
        {113, "Metafile einfügen...\tStrg 3"},
        {200, "&Widerrufen\tAlt BkSp"},
        {414, "Wieder&holen\tAlt C"},
        {220, ">   einrücken\tStrg Leer"},
        {209, "Gruppierung a&uflösen\tAlt U"},
        {252, "Text Umfließ O&bjekt"},
        {1500, "~LineD"},
        {1513, "~LineSt"},
        {1551, "~FillSt"},
        {1520, "."},
        {1111, "F&ett unterstrichen\tStrg Shift U"},
        {1126, "1 ½ zeilig"},
        {130, "Sei&tenränder zeigen"},
        {1304, "&Seitenleiste\tAlt ^S"},
        {1012, "Norma&lgröße\tAlt N"},
        {1000, "400%\tAlt 9"},
        {1932, "Überla&ppend anordnen"},
        {804, "Über &Quill ..."},
        {1827, "&Relief"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(menu, c.id, MF_BYCOMMAND), c.text) << c.id;
}

TEST_F(MainMenu, EveryCommandAppearsOnceAndThePictureMenusKeepTheirOrder) {
    std::vector<UINT> ids;
    collectIds(menu, ids);
    // The set drops repeats, so equal sizes mean that no id occurs twice. With a repeated id, a
    // lookup by command could not tell the two items apart.
    std::set<UINT> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    // The range must be complete except for 1813, which must be absent: 27 ids in all.
    for (UINT id = 1800; id <= 1827; ++id)
        EXPECT_EQ(unique.count(id), id == 1813 ? 0u : 1u) << id;
    HMENU objects = GetSubMenu(menu, 2);
    int n = GetMenuItemCount(objects);
    // Both popups are counted from the end of the menu, so items added above them don't shift this
    // check.
    HMENU kinds = GetSubMenu(objects, n - 2);
    HMENU fills = GetSubMenu(objects, n - 1);
    // Zeros are separators and take up a position of their own: 1515 stands at position 7, not 6.
    const UINT kindOrder[] = {1513, 1514, 1520, 1521, 1522, 1523, 0,
                              1515, 1516, 1517, 0,    1518, 1519};
    const UINT fillOrder[] = {1551, 1559, 1558, 0, 1552, 1553, 1554, 1555, 1556, 1557};
    ASSERT_EQ(GetMenuItemCount(kinds), static_cast<int>(std::size(kindOrder)));
    for (int i = 0; i < GetMenuItemCount(kinds); ++i)
        EXPECT_EQ(GetMenuItemID(kinds, i), kindOrder[i]);
    ASSERT_EQ(GetMenuItemCount(fills), static_cast<int>(std::size(fillOrder)));
    for (int i = 0; i < GetMenuItemCount(fills); ++i)
        EXPECT_EQ(GetMenuItemID(fills, i), fillOrder[i]);
}

} // namespace

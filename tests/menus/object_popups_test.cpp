// The object popups of menu "PO": each handler opens its submenu by position and looks its items
// up by command, so every submenu must hold the named commands at its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/codepage.h"
#include "platform/user/menu.h"

namespace {

struct Item {
    UINT id;
    const char* text; // UTF-8
};

struct Submenu {
    int position;
    const char* owner;
    std::vector<Item> items;
};

// The commands and texts each object type's handler relies on.
const std::vector<Submenu> kSubmenus = {
    {0,
     "bitmap",
     {{225, "Weiß transparent"},
      {232, "Monochrom"},
      {233, "16 Color"},
      {235, "True Color"},
      {240, "16 Color Dithern"},
      {236, "&Normal\tx 1"},
      {237, "Verkleinert\tx ½"},
      {238, "Verkleinert\tx ¼"},
      {241, "Vergrößert\tx 4"},
      {242, "Vergrößert\tx 2"}}},
    {1,
     "field box",
     {{1, "Seitennummer"},
      {2, "Seite -Nr-"},
      {3, "Uhrzeit kurz"},
      {4, "Uhrzeit lang"},
      {5, "Datum kurz"},
      {6, "Datum lang"},
      {7, "Datum laufend"},
      {108, "Schreibschutz"},
      {109, "Selektschutz"}}},
    {2, "embedded object", {{200, "Editieren"}, {201, "Ausführen"}, {202, "Orginalgröße"}}},
    {3,
     "text box",
     {{106, "Textkasten"},
      {110, "Feste Höhe"},
      {102, "Zeilenzahl fest"},
      {108, "Schreibschutz"},
      {109, "Selektschutz"},
      {107, "Text je Seite"},
      {111, "Markiert"}}},
    {4,
     "ruled area",
     {{1, "Schreiblinien"},
      {2, "Rasterlinien"},
      {10, "3  mm"},
      {11, "5  mm"},
      {12, "8  mm"},
      {13, "10 mm"},
      {14, "15 mm"}}},
};

using ObjectPopups = harness::LayerTest;

TEST_F(ObjectPopups, EverySubmenuHoldsItsCommandsAtItsPosition) {
    HMENU po = LoadMenu(0, "PO");
    ASSERT_NE(po, 0);
    EXPECT_EQ(GetMenuItemCount(po), static_cast<int>(kSubmenus.size()));
    for (const Submenu& s : kSubmenus) {
        HMENU sub = GetSubMenu(po, s.position);
        ASSERT_NE(sub, 0) << s.owner;
        // The commands in order, separators left out, and nothing else.
        std::vector<UINT> ids;
        for (int i = 0; i < GetMenuItemCount(sub); ++i)
            if (UINT id = GetMenuItemID(sub, i); id != 0 && id != static_cast<UINT>(-1))
                ids.push_back(id);
        ASSERT_EQ(ids.size(), s.items.size()) << s.owner;
        for (size_t i = 0; i < s.items.size(); ++i) {
            EXPECT_EQ(ids[i], s.items[i].id) << s.owner << " item " << i;
            char text[80] = {};
            GetMenuString(sub, s.items[i].id, text, sizeof text, MF_BYCOMMAND);
            EXPECT_EQ(codepage::utf8FromAnsi(text), s.items[i].text) << s.owner;
        }
    }
    DestroyMenu(po);
}

} // namespace

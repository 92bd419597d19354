// The default colour table, the colour menu built from it and what its items do.
#include "tool_window_fixture.h"

#include "document/document.h"
#include "platform/gdi/dc.h"
#include "platform/harness/harness.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/tool_windows.h"

namespace {

using ColourMenuTest = ToolWindowTest;

// Entries 0 to 7 are greys, with 3 at 96 and 6 at 192. From 8 on come six families of four, at the
// levels 65, 128, 192 and 255, so an entry is 8 + 4 * family + level: 18 = 8 + 4 * 2 + 2 is yellow
// at 192.
TEST_F(ColourMenuTest, DefaultTableHasGreysAndSixFamilies) {
    ASSERT_TRUE(LoadDefaultColours());
    const auto& c = DefaultColours();
    struct Case {
        int entry;
        COLORREF colour;
    } cases[] = {
        {0, RGB(0, 0, 0)},       {3, RGB(96, 96, 96)},   {6, RGB(192, 192, 192)},
        {7, RGB(255, 255, 255)}, {8, RGB(65, 0, 0)},     {11, RGB(255, 0, 0)},
        {13, RGB(0, 128, 0)},    {18, RGB(192, 192, 0)}, {20, RGB(0, 0, 65)},
        {25, RGB(128, 0, 128)},  {30, RGB(0, 192, 192)}, {31, RGB(0, 255, 255)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c[static_cast<std::size_t>(k.entry)], k.colour) << "entry " << k.entry;
}

TEST_F(ColourMenuTest, MenuItemBecomesTwoColumnsOfSwatches) {
    ASSERT_TRUE(LoadDefaultColours());
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 1100, "&Text");
    AppendMenu(bar, MF_STRING, 1200, "F&arbe");
    // The plain item 1200 turns into a popup at the same position with the same caption. Its
    // entries are numbered from 1200 up, so entry i of the table has the command 1200 + i.
    ASSERT_TRUE(BuildColourMenu(bar));
    HMENU popup = GetSubMenu(bar, 1);
    ASSERT_TRUE(popup);
    char text[32] = "";
    GetMenuString(bar, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "F&arbe");
    ASSERT_EQ(GetMenuItemCount(popup), 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(GetMenuItemID(popup, i), 1200u + static_cast<UINT>(i));
        UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
        EXPECT_TRUE(state & MF_OWNERDRAW) << i;
        // Only item 16 carries the break, which splits the 32 swatches into two columns of
        // sixteen.
        EXPECT_EQ((state & MF_MENUBREAK) != 0, i == 16) << i;
    }
    // Destroying the bar destroys the popup attached to it as well.
    DestroyMenu(bar);
}

TEST_F(ColourMenuTest, SwatchesAreMeasuredAndDrawn) {
    MEASUREITEMSTRUCT m{};
    // 1231 is the last colour command, 1200 + 31; the 1400 tried afterwards lies outside the
    // range.
    m.itemID = 1231;
    ASSERT_TRUE(MeasureColourItem(&m));
    EXPECT_EQ(m.itemWidth, 48u);
    EXPECT_EQ(m.itemHeight, 16u);
    m.itemID = 1400;
    EXPECT_FALSE(MeasureColourItem(&m)) << "not a colour item";

    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen because a new memory DC is monochrome until a colour bitmap
    // is selected into it.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 16);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (bool selected : {false, true}) {
        DRAWITEMSTRUCT d{};
        d.itemID = 1211;
        // The swatch is filled from itemData; this test loads no colour table.
        d.itemData = RGB(255, 0, 0);
        d.itemState = selected ? ODS_SELECTED : 0;
        d.hDC = dc;
        d.rcItem = RECT{0, 0, 48, 16};
        ASSERT_TRUE(DrawColourItem(&d));
        EXPECT_EQ(GetPixel(dc, 20, 0), RGB(0, 0, 0)) << "the frame's top line";
        EXPECT_EQ(GetPixel(dc, 24, 10), RGB(255, 0, 0)) << "filled with the colour";
        EXPECT_EQ(GetPixel(dc, 0, 8), RGB(255, 0, 0)) << "the side lines lie outside";
        int marked = 0;
        // A focus rectangle is dotted, so a single pixel could fall into a gap. The whole row is
        // searched for anything but the fill colour.
        for (int x = 2; x < 46; ++x)
            marked += GetPixel(dc, x, 2) != RGB(255, 0, 0);
        EXPECT_EQ(marked > 0, selected) << "the focus rectangle marks the selected swatch";
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(ColourMenuTest, ChoosingAnEntrySetsFirstOrSecondColourAndTellsTheToolbox) {
    ASSERT_TRUE(LoadDefaultColours());
    HWND toolbox = OpenToolbox(owner(), false);
    ASSERT_TRUE(toolbox);
    harness::runUntilIdle();
    DrawingAttributes& a = CurrentDrawingAttributes();

    // The flag picks the colour to set: false the first, true the second.
    ChooseColourEntry(11, false, owner());
    harness::runUntilIdle();
    EXPECT_EQ(a.firstColor, RGB(255, 0, 0));
    EXPECT_EQ(a.secondColor, RGB(255, 255, 255));
    EXPECT_EQ(sentWith(3003), std::vector<LPARAM>{static_cast<LPARAM>(RGB(255, 0, 0))})
        << "the new first colour is applied";
    EXPECT_EQ(harness::clientPixel(toolbox, 14, 391), RGB(255, 0, 0)) << "the disc follows";

    // Emptied so that the check below sees only what choosing the second colour sends.
    sent().clear();
    ChooseColourEntry(23, true, owner());
    harness::runUntilIdle();
    EXPECT_EQ(a.firstColor, RGB(255, 0, 0));
    EXPECT_EQ(a.secondColor, RGB(0, 0, 255));
    EXPECT_TRUE(sentWith(3003).empty()) << "a second colour is not applied to the selection";
    EXPECT_EQ(harness::clientPixel(toolbox, 43, 391), RGB(0, 0, 255));

    // The entries end at 31; an index past them must leave the attributes alone.
    ChooseColourEntry(32, false, owner());
    EXPECT_EQ(a.firstColor, RGB(255, 0, 0)) << "no entry 32";
}

} // namespace

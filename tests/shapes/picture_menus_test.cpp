// The picture submenus: strips of the packed pictures become the items' bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/packed_resource.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/menu.h"
#include "shape_fixture.h"
#include "shapes/picture_menus.h"

namespace {

using PictureMenus = ShapeTest;

// BuildPictureMenus hands each bitmap to a plain function without any context argument, so the
// list has to live outside the tests. It outlasts a single test, which is why each one clears it
// before building.
std::vector<HBITMAP> kept;
void keep(HBITMAP b) {
    kept.push_back(b);
}

// The number of black pixels of a strip bitmap.
int blackPixels(HBITMAP strip) {
    // GetPixel reads from a device context, so the strip is selected into a temporary memory DC.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, strip);
    BITMAP info{};
    GetObject(strip, sizeof info, &info);
    int n = 0;
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x)
            n += (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
    // A bitmap can be selected into only one DC at a time and cannot be deleted while selected, so
    // the strip is released before the DC goes.
    SelectObject(dc, old);
    DeleteDC(dc);
    return n;
}

TEST_F(PictureMenus, PackedPicturesHoldOneStripPerItem) {
    struct Case {
        const char* name;
        int items;
    };
    for (Case c : {Case{"LINED", 13}, Case{"LINEST", 11}, Case{"FILLST", 9}}) {
        HGLOBAL block = LoadPackedResource(0, c.name);
        ASSERT_NE(block, 0) << c.name;
        const auto* dib = static_cast<const BYTE*>(GlobalLock(block));
        // A DIB starts with its header size, 40 for BITMAPINFOHEADER; the signed height follows at
        // offset 8. LINED must therefore be 13 strip heights tall.
        EXPECT_EQ(bytes::getU32(dib), 40u) << c.name << ": unpacked into a DIB";
        EXPECT_EQ(bytes::getI32(dib + 8), c.items * kPictureStripHeight) << c.name;
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

TEST_F(PictureMenus, ItemsBecomeTheirStripsInMenuOrder) {
    HMENU bar = CreateMenu();
    HMENU widths = CreatePopupMenu();
    // The text after the tilde names the picture and this first item takes its first strip; each
    // "." item takes the next. Item 1500 plus 1501 to 1512 makes 13.
    AppendMenu(widths, MF_STRING, 1500, "~LineD");
    for (UINT id = 1501; id <= 1512; ++id) {
        // The separator must not use up a strip, or the items from 1504 on would show the wrong
        // thickness.
        if (id == 1504) AppendMenu(widths, MF_SEPARATOR, 0, nullptr);
        AppendMenu(widths, MF_STRING, id, ".");
    }
    AppendMenu(widths, MF_STRING, 9999, "Text stays text");
    AppendMenu(bar, MF_POPUP, widths, "&Liniendicke");
    kept.clear();
    const int dcs = platform::liveDcCount();
    EXPECT_EQ(BuildPictureMenus(bar, keep), 13);
    EXPECT_EQ(platform::liveDcCount(), dcs) << "no device context left behind";
    ASSERT_EQ(kept.size(), 13u);
    EXPECT_TRUE(GetMenuState(widths, 1500, MF_BYCOMMAND) & MF_BITMAP);
    EXPECT_TRUE(GetMenuState(widths, 1512, MF_BYCOMMAND) & MF_BITMAP);
    EXPECT_FALSE(GetMenuState(widths, 9999, MF_BYCOMMAND) & MF_BITMAP);
    // The strips show lines growing thicker down the menu: 1 pixel first, 15 last.
    EXPECT_LT(blackPixels(kept.front()), blackPixels(kept.back()));
    // The ratio is exact only if both lines are equally long and their strips hold no other black.
    EXPECT_EQ(blackPixels(kept.back()), 15 * blackPixels(kept.front()));
    // DestroyMenu takes the attached popup with it but leaves item bitmaps alone, so the test
    // deletes those itself, once no item refers to them.
    DestroyMenu(bar);
    for (HBITMAP b : kept)
        DeleteObject(b);
}

TEST_F(PictureMenus, MenusWithoutPicturesStayAsTheyAre) {
    HMENU popup = CreatePopupMenu();
    // The name leads to no picture, so this item and the "." item after it must both keep their
    // text.
    AppendMenu(popup, MF_STRING, 1, "~NoSuchPicture");
    AppendMenu(popup, MF_STRING, 2, ".");
    kept.clear();
    EXPECT_EQ(BuildPictureMenus(popup, keep), 0);
    EXPECT_TRUE(kept.empty());
    char text[16] = {};
    GetMenuString(popup, 2, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, ".");
    DestroyMenu(popup);
}

} // namespace

// Where tool windows come back: the saved place round-trips through the settings file, places
// off the screen are brought back, and the "on" values record the open and rolled-up windows.
#include "tool_window_fixture.h"

#include "foundation/settings.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

using ToolWindowPlacement = ToolWindowTest;

// The first window writes its place and caption choice when it closes, and a second one opened
// from those settings must match. Closing it with the choice reversed shows that "h" is rewritten
// as 0 and does not stay at 1.
TEST_F(ToolWindowPlacement, SavedPlaceAndOwnCaptionRoundTrip) {
    HWND toolbox = OpenToolbox(owner(), false);
    ASSERT_TRUE(toolbox);
    SetWindowPos(toolbox, 0, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessage(toolbox, WM_SYSCOMMAND, 20000, 0); // the program's own caption
    SendMessage(toolbox, WM_CLOSE, 0, 0);
    ASSERT_FALSE(IsWindow(toolbox));
    EXPECT_EQ(ReadSettingInt("werk", "x", -99), 300);
    EXPECT_EQ(ReadSettingInt("werk", "y", -99), 200);
    EXPECT_EQ(ReadSettingInt("werk", "h", -99), 1);

    toolbox = OpenToolbox(owner(), false);
    ASSERT_TRUE(toolbox);
    RECT r = windowRect(toolbox);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    // The window property "h" marks the program's own caption on the live window; the setting of
    // the same name carries it to the next one.
    EXPECT_NE(GetProp(toolbox, "h"), 0);
    // Toggled off again, the next save says so.
    SendMessage(toolbox, WM_SYSCOMMAND, 20000, 0);
    SendMessage(toolbox, WM_CLOSE, 0, 0);
    EXPECT_EQ(ReadSettingInt("werk", "h", -99), 0);
}

TEST_F(ToolWindowPlacement, PlacesOffTheScreenAreBroughtBack) {
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // The toolbox's size, to know where the edges are.
    HWND probe = OpenToolbox(owner(), false);
    ASSERT_TRUE(probe);
    // Measured from a real window, because its size includes borders and caption and the expected
    // edges depend on it.
    RECT size = windowRect(probe);
    const int w = size.right - size.left, h = size.bottom - size.top;
    DestroyWindow(probe);

    // x and y are the saved place, left and top where the window must appear. A window may overlap
    // an edge by one pixel: if the screen were 1024 wide and the window 60, far right would give
    // 965, with the right edge at 1025. With the menu in the strip the top limit is 18, without it
    // -1, so a saved y of 0 is left alone.
    struct Case {
        const char* what;
        int x, y;
        bool menuInStrip;
        int left, top;
    } cases[] = {
        {"far right", 5000, 100, false, sw - w + 1, 100},
        {"far left", -300, 100, false, -1, 100},
        {"under the menu", 100, 0, true, 100, 18},
        {"at the top without a menu", 100, 0, false, 100, 0},
        {"above the screen", 100, -40, false, 100, -1},
        {"below the screen", 100, 5000, false, 100, sh - h + 1},
        {"on the screen", 250, 120, true, 250, 120},
    };
    for (const Case& c : cases) {
        WriteSettingInt("werk", "x", c.x);
        WriteSettingInt("werk", "y", c.y);
        // Set before the toolbox opens, since the place is worked out then and the callback
        // installed by the fixture reads this flag.
        gMenuInStrip = c.menuInStrip;
        HWND toolbox = OpenToolbox(owner(), false);
        ASSERT_TRUE(toolbox) << c.what;
        RECT r = windowRect(toolbox);
        EXPECT_EQ(r.left, c.left) << c.what;
        EXPECT_EQ(r.top, c.top) << c.what;
        DestroyWindow(toolbox);
    }
}

TEST_F(ToolWindowPlacement, MovedAboveTheTopLimitComesBackUnderTheMenu) {
    gMenuInStrip = true;
    HWND toolbox = OpenToolbox(owner(), false);
    ASSERT_TRUE(toolbox);
    // The limit holds for a move of an open window too, so the new place is corrected within
    // SetWindowPos and can be read right after it.
    SetWindowPos(toolbox, 0, 200, -60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(windowRect(toolbox).top, 18);
    SetWindowPos(toolbox, 0, 200, 5000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r = windowRect(toolbox);
    RECT client{};
    GetClientRect(toolbox, &client);
    // Window height less client height: the caption together with the borders. Moving down is
    // limited by this height and not by the whole window as on opening, so most of the toolbox may
    // leave the screen at the bottom.
    int caption = (r.bottom - r.top) - client.bottom;
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) - caption + 1) << "the caption stays visible";
}

TEST_F(ToolWindowPlacement, OnValuesRecordOpenAndRolledUpWindows) {
    // With no tool window open, saving still writes a 0, so an older "on" value cannot bring a
    // window back.
    SaveToolWindowStates();
    EXPECT_EQ(ReadSettingInt("werk", "on", -99), 0);
    HWND toolbox = OpenToolbox(owner(), false);
    ASSERT_TRUE(toolbox);
    SaveToolWindowStates();
    EXPECT_EQ(ReadSettingInt("werk", "on", -99), 1);
    for (const char* other : {"mal", "color", "pal", "bru"})
        EXPECT_EQ(ReadSettingInt(other, "on", -99), 0) << other;
    // Rolling up keeps the window open but changes its recorded state from 1 to 2.
    RollToolWindow(toolbox, rollmode::kRollUp);
    SaveToolWindowStates();
    EXPECT_EQ(ReadSettingInt("werk", "on", -99), 2);
    DestroyWindow(toolbox);

    // Opened with lParam 2, as start-up does for a saved 2, the window comes rolled up.
    ASSERT_TRUE(ToggleToolWindow(504, owner(), 2));
    toolbox = ToolboxWindow();
    ASSERT_TRUE(toolbox);
    EXPECT_TRUE(IsRolledUp(toolbox));
    EXPECT_FALSE(GetWindowLong(toolbox, GWL_STYLE) & WS_SYSMENU);
    // The toggle goes by whether the window exists, so a rolled-up toolbox is closed and not
    // unrolled.
    ASSERT_TRUE(ToggleToolWindow(504, owner(), 0));
    EXPECT_EQ(ToolboxWindow(), 0) << "the second command closes it";
    EXPECT_FALSE(ToggleToolWindow(505, owner(), 0)) << "no tool window's command";
}

TEST_F(ToolWindowPlacement, InformationWindowIsCentredOnTopAndShowsItsPicture) {
    HWND info = ShowInformation(owner());
    ASSERT_TRUE(info);
    // A second call returns the window already open instead of making another.
    EXPECT_EQ(ShowInformation(owner()), info) << "one at a time";
    RECT client{};
    GetClientRect(info, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 180);
    RECT r = windowRect(info);
    EXPECT_EQ((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_EQ((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    EXPECT_TRUE(GetWindowLong(info, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // WS_CAPTION consists of two style bits, one of which is WS_BORDER. Comparing with the full
    // mask keeps a plain border from counting as a caption.
    EXPECT_FALSE((GetWindowLong(info, GWL_STYLE) & WS_CAPTION) == WS_CAPTION);
    // Lets the window paint before its pixel is read.
    harness::runUntilIdle();
    // The picture, not an empty buffer: its blue band at the top.
    EXPECT_EQ(harness::clientPixel(info, 100, 2), RGB(0x1F, 0x5F, 0xBF));
    CloseInformation();
    EXPECT_FALSE(IsWindow(info));
    EXPECT_EQ(FindWindow("inf", nullptr), 0);
}

} // namespace

// Menus shown by windows: the bar and its client area, one menu in several windows, the
// messages before a popup opens, owner-drawn items, popups at a point, the system menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace {

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    DWORD data; // item data of owner-draw messages
};
std::vector<Seen> seen;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_COMMAND:
    case WM_SIZE:
    case WM_KEYDOWN:
    case WM_CHAR:
        seen.push_back({hwnd, msg, wParam, 0});
        return 0;
    case WM_MENUSELECT:
        seen.push_back({hwnd, msg, wParam, static_cast<DWORD>(lParam)});
        return 0;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        m->itemWidth = 48;
        m->itemHeight = 16;
        seen.push_back({hwnd, msg, m->itemID, m->itemData});
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HBRUSH b = CreateSolidBrush(d->itemData);
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        seen.push_back({hwnd, msg, d->itemID, d->itemData});
        return TRUE;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

bool saw(HWND hwnd, UINT msg, WPARAM wParam) {
    for (const Seen& s : seen)
        if (s.hwnd == hwnd && s.msg == msg && s.wParam == wParam) return true;
    return false;
}

class MenuView : public harness::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "MenuTest";
        RegisterClass(&wc);
        first = make();
        second = make();
        menu = CreateMenu();
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 101, "\xD6&ffnen...\tStrg O");
        AppendMenu(menu, MF_POPUP, file, "&Datei");
        colours = CreatePopupMenu();
        for (UINT i = 0; i < 4; ++i)
            AppendMenu(colours, MF_OWNERDRAW | (i == 2 ? MF_MENUBARBREAK : 0), 1200 + i,
                       MenuItemData(0x0000FFu << (8 * (i % 3))));
        AppendMenu(menu, MF_POPUP, colours, "F&arbe");
    }
    void TearDown() override {
        DestroyWindow(first);
        DestroyWindow(second);
        DestroyMenu(menu);
        UnregisterClass("MenuTest", 0);
        LayerTest::TearDown();
    }
    HWND make() {
        return CreateWindow("MenuTest", "Fenster", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400,
                            300, 0, 0, 0, nullptr);
    }
    static int clientHeight(HWND hwnd) {
        RECT r{};
        GetClientRect(hwnd, &r);
        return r.bottom - r.top;
    }
    HWND first = 0, second = 0;
    HMENU menu = 0, file = 0, colours = 0;
};

TEST_F(MenuView, OneMenuShownByTwoWindowsTakesTheBarHeight) {
    int before = clientHeight(first);
    seen.clear();
    ASSERT_TRUE(SetMenu(first, menu));
    ASSERT_TRUE(SetMenu(second, menu));
    EXPECT_EQ(GetMenu(first), menu);
    EXPECT_EQ(GetMenu(second), menu);
    int bar = platform::menuBarHeight(first);
    EXPECT_GT(bar, 0);
    EXPECT_EQ(clientHeight(first), before - bar);
    EXPECT_TRUE(saw(first, WM_SIZE, 0));
    // The caption strip above the bar keeps its height: status text drawn there is not hidden.
    RECT strip = platform::captionStripRect(first);
    EXPECT_EQ(strip.bottom - strip.top, GetSystemMetrics(SM_CYCAPTION));
    // The outer size for a client size counts the bar when asked to.
    RECT plain{0, 0, 100, 100}, withBar{0, 0, 100, 100};
    AdjustWindowRect(&plain, WS_OVERLAPPEDWINDOW, FALSE);
    AdjustWindowRect(&withBar, WS_OVERLAPPEDWINDOW, TRUE);
    EXPECT_EQ((withBar.bottom - withBar.top) - (plain.bottom - plain.top), bar);
    // A change to the shared model shows in both; destroying it takes it from both.
    CheckMenuItem(menu, 101, MF_BYCOMMAND | MF_CHECKED);
    ASSERT_TRUE(DestroyMenu(menu));
    menu = 0;
    EXPECT_EQ(GetMenu(first), 0);
    EXPECT_EQ(GetMenu(second), 0);
    EXPECT_EQ(clientHeight(second), before);
    EXPECT_FALSE(SetMenu(first, 0xBEEF)); // no menu
}

TEST_F(MenuView, TheMnemonicOpensThePopupAfterTheInitMessages) {
    SetMenu(first, menu);
    SetMenu(second, menu);
    SetActiveWindow(second);
    harness::runUntilIdle();
    seen.clear();
    // Alt+A as the default handling of the system character gets it.
    SendMessage(second, WM_SYSCHAR, 'a', LPARAM(1) << 29);
    EXPECT_EQ(platform::openMenuBarPopup(second), colours);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(seen[0].wParam, menu);
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(seen[1].wParam, colours);
    for (const Seen& s : seen)
        EXPECT_EQ(s.hwnd, second); // the window that shows the bar gets the messages
    // Every owner-drawn item was measured and drawn with its own data.
    for (UINT i = 0; i < 4; ++i) {
        EXPECT_TRUE(saw(second, WM_MEASUREITEM, 1200 + i)) << i;
        EXPECT_TRUE(saw(second, WM_DRAWITEM, 1200 + i)) << i;
    }
    // Closing the popup is announced with flags 0xFFFF and no menu.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    seen.clear();
    popup->close();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().msg, static_cast<UINT>(WM_MENUSELECT));
    EXPECT_EQ(seen.back().data, 0xFFFFu);
    EXPECT_EQ(platform::openMenuBarPopup(second), 0);
    // A letter no title has opens nothing.
    EXPECT_FALSE(platform::openMenuByMnemonic(first, 'q'));
}

// A key pressed while a menu is open belongs to the menu: a letter that matches no item beeps
// and never reaches the window behind as a key or a character.
TEST_F(MenuView, AKeyWhileTheMenuIsOpenNeverReachesTheWindow) {
    SetMenu(first, menu);
    SetActiveWindow(first);
    harness::runUntilIdle();
    SendMessage(first, WM_SYSCHAR, 'd', LPARAM(1) << 29);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    seen.clear();
    const size_t beepsBefore = harness::beeps().size();
    for (int type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(static_cast<QEvent::Type>(type), Qt::Key_Q, Qt::NoModifier, "q");
        QCoreApplication::sendEvent(popup, &key);
    }
    harness::runUntilIdle();
    EXPECT_FALSE(saw(first, WM_KEYDOWN, 'Q'));
    EXPECT_FALSE(saw(first, WM_CHAR, 'q'));
    EXPECT_GT(harness::beeps().size(), beepsBefore);
    EXPECT_EQ(QApplication::activePopupWidget(), popup) << "the menu stays open";
    popup->close();
    harness::runUntilIdle();
    // With the menu closed the same key is typed again.
    seen.clear();
    harness::qtKeyEvent(first, QEvent::KeyPress, Qt::Key_Q, 0, "q");
    harness::runUntilIdle();
    EXPECT_TRUE(saw(first, WM_CHAR, 'q'));
}

TEST_F(MenuView, APopupAtAPointPostsTheChosenCommandToItsOwner) {
    platform::setPopupChooser([](HMENU, HWND) -> UINT { return 101; });
    seen.clear();
    EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN, 50, 50, 0, first, nullptr));
    EXPECT_TRUE(saw(first, WM_INITMENUPOPUP, file));
    EXPECT_FALSE(saw(first, WM_COMMAND, 101)); // posted, not sent
    harness::runUntilIdle();
    EXPECT_TRUE(saw(first, WM_COMMAND, 101));
    platform::setPopupChooser([](HMENU, HWND) -> UINT { return 0; });
    seen.clear();
    TrackPopupMenu(file, 0, 50, 50, 0, first, nullptr);
    harness::runUntilIdle();
    EXPECT_FALSE(saw(first, WM_COMMAND, 101));
    platform::setPopupChooser(nullptr);
    EXPECT_FALSE(TrackPopupMenu(0xBEEF, 0, 0, 0, 0, first, nullptr));
}

TEST_F(MenuView, TheSystemMenuTakesTheProgramsItems) {
    HMENU sys = GetSystemMenu(first, FALSE);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(GetSystemMenu(first, FALSE), sys);
    int standard = GetMenuItemCount(sys);
    EXPECT_EQ(GetMenuItemID(sys, standard - 1), static_cast<UINT>(SC_CLOSE));
    AppendMenu(sys, MF_STRING, 508,
               "N\xE4"
               "chstes...\tStrg F6");
    EXPECT_EQ(platform::systemMenuItemCount(first), 1);
    EXPECT_EQ(GetSystemMenu(first, TRUE), 0);
    EXPECT_EQ(platform::systemMenuItemCount(first), 0);
    EXPECT_FALSE(IsMenu(sys));
}

} // namespace

// The window tree, Z order, window data, classes, geometry, activation and stale handles.
#include <algorithm>
#include <cstring>
#include <set>

#include "tests/platform/test_windows.h"

using namespace testwin;

namespace {

// Walks from the top window down, so the first entry is the one in front.
std::vector<HWND> topLevelOrder() {
    std::vector<HWND> out;
    for (HWND h = GetTopWindow(0); h; h = GetWindow(h, GW_HWNDNEXT))
        out.push_back(h);
    return out;
}

// The same order for direct children; grandchildren are not visited.
std::vector<HWND> childOrder(HWND parent) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        out.push_back(h);
    return out;
}

// Answers WM_USER with a value of its own and does not log, so a test can tell it from
// recordingProc.
LRESULT CALLBACK otherProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) return 77;
    return DefWindowProc(h, m, w, l);
}

} // namespace

using WindowTree = Fixture;

// Each step starts from the order the last one left. Creating, activating and raising put a window
// in front; the SetWindowPos calls place it without activation.
TEST_F(WindowTree, NewAndActivatedWindowsGoToTheTopOfTheZOrder) {
    HWND a = frame("A");
    HWND b = frame("B");
    HWND c = frame("C");
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{c, b, a}));
    EXPECT_EQ(GetActiveWindow(), c);

    SetActiveWindow(a);
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{a, c, b}));
    BringWindowToTop(b);
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{b, a, c}));
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{a, c, b}));
    // The second argument is the window to go behind: b lands directly below a and pushes c down.
    SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{a, b, c}));
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
}

// The order has two bands. Creating or activating an ordinary window moves it to the top of the
// lower band, below the bar.
TEST_F(WindowTree, TopMostWindowsStayAboveTheOthers) {
    HWND bar = frame("Bar", WS_CAPTION | WS_VISIBLE, 0, 0, 200, 0, "Plain", WS_EX_TOPMOST);
    HWND a = frame("A");
    HWND b = frame("B");
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{bar, b, a}));
    SetActiveWindow(a);
    EXPECT_EQ(topLevelOrder().front(), bar);
    // Made top-most later, a window joins the top-most band; HWND_NOTOPMOST takes it out again.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{b, bar, a}));
    EXPECT_TRUE(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Leaving the band puts b at the head of the ordinary windows, not back where it was before.
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(topLevelOrder(), (std::vector<HWND>{bar, b, a}));
}

TEST_F(WindowTree, OwnedWindowsStayAboveTheirOwnerAndFollowIt) {
    HWND owner = frame("Owner");
    HWND tool = frame("Tool", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 5, 5, 80, 60,
                      "Plain", 0, owner);
    HWND other = frame("Other");
    EXPECT_EQ(GetWindow(tool, GW_OWNER), owner);
    EXPECT_EQ(GetParent(tool), owner) << "a popup's parent is its owner";
    EXPECT_EQ(GetParent(other), 0);

    SetActiveWindow(owner);
    auto order = topLevelOrder();
    // Only the relative place matters: activating the owner must carry the tool window along in
    // front of it.
    EXPECT_LT(std::find(order.begin(), order.end(), tool) - order.begin(),
              std::find(order.begin(), order.end(), owner) - order.begin());

    ShowWindow(owner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(tool)) << "owned windows hide with their owner";
    ShowWindow(owner, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(tool));

    // Ownership can be handed over (as the tool windows are, when a frame closes).
    SetWindowWord(tool, GWW_HWNDPARENT, other);
    EXPECT_EQ(GetWindow(tool, GW_OWNER), other);
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(tool)) << "owned windows are destroyed with their owner";
}

// A new child goes to the front of its siblings, which is why c2 comes before c1 without any
// further call.
TEST_F(WindowTree, ChildrenAreOrderedAndEnumerated) {
    HWND top = frame();
    HWND c1 = child(top, 0, 0, 10, 10, "Plain", 1);
    HWND c2 = child(top, 0, 0, 10, 10, "Plain", 2);
    HWND grand = child(c1, 0, 0, 5, 5, "Plain", 3);
    EXPECT_EQ(childOrder(top), (std::vector<HWND>{c2, c1}));
    EXPECT_EQ(GetParent(grand), c1);
    EXPECT_TRUE(IsChild(top, grand));
    EXPECT_FALSE(IsChild(c2, grand));
    EXPECT_EQ(GetDlgCtrlID(c2), 2);

    // The callback is a plain function pointer, so the vector travels as a pointer in the LPARAM.
    // Returning TRUE keeps the enumeration going.
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // Descendants are included: grand follows its parent c1.
    EXPECT_EQ(seen, (std::vector<HWND>{c2, c1, grand}));

    BringWindowToTop(c1);
    EXPECT_EQ(childOrder(top), (std::vector<HWND>{c1, c2}));
    // A new parent removes the window from the old one's child list, which the last check sees as
    // empty.
    SetParent(grand, c2);
    EXPECT_EQ(GetParent(grand), c2);
    EXPECT_TRUE(childOrder(c1).empty());
}

// Destroying runs down the tree with WM_DESTROY, while the children still exist, and comes back up
// with WM_NCDESTROY, so a parent gets its last message after its children got theirs.
TEST_F(WindowTree, DestroyingSendsDestroyParentFirstAndNcDestroyChildFirst) {
    HWND top = frame();
    HWND c = child(top, 0, 0, 10, 10);
    // Creation messages are dropped; the loop below also filters, as other messages may come in
    // between.
    log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : log())
        if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) order.emplace_back(s.hwnd, s.msg);
    std::vector<std::pair<HWND, UINT>> expected{
        {top, WM_DESTROY}, {c, WM_DESTROY}, {c, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(platform::liveWindowCount(), 0);
}

TEST_F(WindowTree, CreationCanBeRefused) {
    HWND parent = frame();
    // Static so that the procedure, a lambda without captures, can read it.
    static bool refuse = false;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // -1 from WM_CREATE makes CreateWindow return 0. The half-made window must be gone as
        // well, which the unchanged count shows.
        if (m == WM_CREATE && refuse) return -1;
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClass(&wc), 0);
    refuse = true;
    int before = platform::liveWindowCount();
    EXPECT_EQ(CreateWindow("Refusing", "", WS_CHILD, 0, 0, 5, 5, parent, 0, 0, nullptr), 0);
    EXPECT_EQ(platform::liveWindowCount(), before);
    refuse = false;
    // The same class works once it stops refusing, so the failure above came from the answer and
    // not from the registration.
    EXPECT_NE(CreateWindow("Refusing", "", WS_CHILD, 0, 0, 5, 5, parent, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_CHILD, 0, 0, 5, 5, parent, 0, 0, nullptr), 0);
}

using WindowData = Fixture;

// The extra bytes are one row of 8, and words and longs are views into it at byte offsets. The
// setters return the old value, which is 0 for a new window.
TEST_F(WindowData, WordsAndLongsLiveInTheExtraBytes) {
    HWND h = frame();
    EXPECT_EQ(SetWindowWord(h, 0, 0x1234), 0);
    EXPECT_EQ(SetWindowWord(h, 0, 0xFFFF), 0x1234);
    EXPECT_EQ(GetWindowWord(h, 0), 0xFFFF);
    // Offset 1 takes byte 1 (FF) as the low half and the untouched byte 2 (00) as the high half.
    EXPECT_EQ(GetWindowWord(h, 1), 0x00FF) << "words are little-endian bytes";
    SetWindowLong(h, 4, 0x11223344);
    EXPECT_EQ(GetWindowLong(h, 4), 0x11223344);
    // The long is stored as 44 33 22 11, so the word at its start is 0x3344.
    EXPECT_EQ(GetWindowWord(h, 4), 0x3344);
    // Outside the 8 extra bytes nothing is read or written.
    EXPECT_EQ(SetWindowWord(h, 7, 1), 0);
    EXPECT_EQ(GetWindowWord(h, 7), 0);
    EXPECT_EQ(GetWindowLong(h, 6), 0);
    EXPECT_EQ(GetWindowWord(h, 0), 0xFFFF);
}

TEST_F(WindowData, StylesAndProcedures) {
    HWND h = frame("F", 0x02CF0000 | WS_VISIBLE);
    // WS_VISIBLE is masked out because it is checked separately below.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & ~WS_VISIBLE, 0x02CF0000u);
    // Takes away 0x00040000 and 0x00010000, which turns CF into CA.
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~(WS_THICKFRAME | WS_MAXIMIZEBOX));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & ~WS_VISIBLE, 0x02CA0000u);
    EXPECT_TRUE(IsWindowVisible(h)) << "a style change keeps the window's state";

    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(h, GWL_WNDPROC)), &recordingProc);
    // A procedure is a pointer and needs the LongPtr call to keep its full width. The old one is
    // returned, so that a new procedure could pass messages on to it.
    LONG_PTR old = SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&otherProc));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(old), &recordingProc);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 77);
}

// A name in other letter case is the same entry: "Cnt" overwrites "cnt" instead of adding a second
// one, and one RemoveProp is enough. The property "h" must survive all this.
TEST_F(WindowData, PropertiesAreFoundWithoutRegardToCase) {
    HWND h = frame();
    EXPECT_TRUE(SetProp(h, "cnt", 0x4321));
    EXPECT_TRUE(SetProp(h, "h", 1));
    EXPECT_EQ(GetProp(h, "CNT"), 0x4321);
    EXPECT_TRUE(SetProp(h, "Cnt", 7));
    EXPECT_EQ(GetProp(h, "cnt"), 7);
    EXPECT_EQ(RemoveProp(h, "CnT"), 7);
    EXPECT_EQ(GetProp(h, "cnt"), 0);
    EXPECT_EQ(GetProp(h, "h"), 1);
}

TEST_F(WindowData, TextsTravelAsMessages) {
    HWND h = frame("Quillset - (Ohne Namen) 1");
    char buffer[64];
    EXPECT_EQ(GetWindowTextLength(h), 25);
    EXPECT_EQ(GetWindowText(h, buffer, sizeof buffer), 25);
    EXPECT_STREQ(buffer, "Quillset - (Ohne Namen) 1");
    // The size includes the closing zero, so 9 leaves room for the 8 letters of "Quillset", and
    // the return value counts the letters alone.
    EXPECT_EQ(GetWindowText(h, buffer, 9), 8) << "truncated to the buffer";
    EXPECT_STREQ(buffer, "Quillset");
    log().clear();
    SetWindowText(h, "C:\\..\\C\\X.DTP");
    // The title is set by sending WM_SETTEXT to the window's procedure, where a program can see
    // it.
    EXPECT_EQ(count(h, WM_SETTEXT), 1);
    GetWindowText(h, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:\\..\\C\\X.DTP");
    // The class matches without regard to case; a null class, as in the next line, leaves the
    // title as the one condition.
    EXPECT_EQ(FindWindow("plain", "C:\\..\\C\\X.DTP"), h);
    EXPECT_EQ(FindWindow(nullptr, "nothing"), 0);
}

TEST_F(WindowData, ClassesRegisterOnceAndAnswerTheirData) {
    WNDCLASS wc{};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "PLAIN";
    // The fixture has already registered "Plain", so the other spelling collides with it.
    EXPECT_EQ(RegisterClass(&wc), 0) << "already registered (names ignore case)";
    EXPECT_FALSE(UnregisterClass("LC", 0)) << "unknown classes are not an error";
    HWND h = frame("W", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, "White");
    EXPECT_EQ(GetClassWord(h, GCW_HBRBACKGROUND), COLOR_WINDOW + 1);
    EXPECT_EQ(GetClassWord(h, GCW_STYLE), CS_HREDRAW | CS_VREDRAW);
    char name[16];
    EXPECT_EQ(GetClassName(h, name, sizeof name), 5);
    // The name comes back as it was registered, whatever spelling was used to look it up.
    EXPECT_STREQ(name, "White");
    WNDCLASS info{};
    EXPECT_TRUE(GetClassInfo(0, "white", &info));
    EXPECT_EQ(info.cbWndExtra, 8);
}

using Handles = Fixture;

// Program code may keep a handle after its window is gone. Calls with it must fail quietly, and it
// must not soon point to a new window, so 50 rounds of creating and destroying have to give 50
// different handles.
TEST_F(Handles, StaleHandlesAreRejectedAndNotReusedAtOnce) {
    std::set<HWND> issued;
    for (int i = 0; i < 50; ++i) {
        HWND h = frame();
        ASSERT_NE(h, 0);
        // These values have a special meaning as insert-after or broadcast arguments, so a real
        // window must not get them.
        EXPECT_NE(h, HWND_BOTTOM);
        EXPECT_NE(h, HWND_NOTOPMOST);
        EXPECT_NE(h, 0xFFFF);
        EXPECT_TRUE(issued.insert(h).second) << "handle " << h << " issued twice";
        // Stored so that the read after destruction would find 5 if the old data could still be
        // reached.
        SetWindowWord(h, 0, 5);
        DestroyWindow(h);
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(GetWindowWord(h, 0), 0);
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
        EXPECT_FALSE(SetWindowText(h, "x"));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    }
    // The same rule for drawing objects: a deleted brush can be neither selected nor deleted a
    // second time.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(brush));
    HDC dc = GetDC(0);
    EXPECT_EQ(SelectObject(dc, brush), 0);
    EXPECT_FALSE(DeleteObject(brush));
    ReleaseDC(0, dc);
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID) << "a released DC is stale";
}

using Geometry = Fixture;

TEST_F(Geometry, CaptionStripAndClientArea) {
    HWND f = frame("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 300, 200);
    RECT w, c;
    GetWindowRect(f, &w);
    GetClientRect(f, &c);
    int caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(w.left, 40);
    EXPECT_EQ(w.top, 30);
    // The client area is as wide as the window; only the caption's height is taken off, at the
    // top.
    EXPECT_EQ(c.right, 300);
    EXPECT_EQ(c.bottom, 200 - caption);
    RECT strip = platform::captionStripRect(f);
    EXPECT_EQ(strip.bottom - strip.top, caption);
    // The way back: a client area of 200 minus the caption must give the window height of 200
    // again.
    RECT adjusted{0, 0, 300, 200 - caption};
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 200);

    HWND view = child(f, 5, 7, 100, 50);
    POINT p{0, 0};
    ClientToScreen(view, &p);
    // 40 for the window plus 5 for the child; vertically the caption comes in between as well.
    EXPECT_EQ(p.x, 45);
    EXPECT_EQ(p.y, 30 + caption + 7);
    ScreenToClient(view, &p);
    EXPECT_EQ(p.x, 0);
    // This point is (10, 10) in the client area and inside the child, while (41, 31) lies in the
    // caption strip and belongs to the frame itself.
    EXPECT_EQ(WindowFromPoint(POINT{50, 30 + caption + 10}), view);
    EXPECT_EQ(WindowFromPoint(POINT{41, 31}), f);

    // A child with a border has a one-pixel frame around its client area.
    HWND boxed = child(f, 0, 0, 20, 20, "Plain", 9, WS_CHILD | WS_VISIBLE | WS_BORDER);
    GetClientRect(boxed, &c);
    // 20 less one pixel on either side.
    EXPECT_EQ(c.right, 18);
}

// The first call changes place and size together and must send one message for each; the second
// keeps the size and must send no WM_SIZE.
TEST_F(Geometry, MovingAndSizingSendMoveAndSizeAndInvalidate) {
    HWND f = frame("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120);
    HWND v = child(f, 0, 0, 100, 50, "White");
    harness::runUntilIdle();
    log().clear();
    // Both messages carry the new client values, low half first: width 140 and height 50, then x 3
    // and y 4 within the parent.
    MoveWindow(v, 3, 4, 140, 50, TRUE);
    ASSERT_EQ(count(v, WM_SIZE), 1);
    ASSERT_EQ(count(v, WM_MOVE), 1);
    for (const Seen& s : log()) {
        if (s.hwnd == v && s.msg == WM_SIZE) {
            EXPECT_EQ(s.lParam, MAKELPARAM(140, 50));
        }
        if (s.hwnd == v && s.msg == WM_MOVE) {
            EXPECT_EQ(s.lParam, MAKELPARAM(3, 4));
        }
    }
    RECT u;
    ASSERT_TRUE(GetUpdateRect(v, &u, FALSE)) << "CS_HREDRAW repaints the whole client";
    // Grown from 100 to 140: the region starts at 0 and not at the new columns, because the
    // "White" class asks for a full repaint on a change of width.
    EXPECT_EQ(u.right, 140);
    EXPECT_EQ(u.left, 0);

    log().clear();
    SetWindowPos(v, 0, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(count(v, WM_SIZE), 0);
    EXPECT_EQ(count(v, WM_MOVE), 1);
}

TEST_F(Geometry, MaximisingUsesTheMinMaxAnswer) {
    HWND f = frame("F", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100);
    handlers()[f] = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO) return std::nullopt;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        // The window's own answer decides the maximised place: top 20 plus height 748 gives the
        // bottom of 768.
        mmi->ptMaxPosition = POINT{0, 20};
        mmi->ptMaxSize = POINT{1024, 748};
        return 0;
    };
    ShowWindow(f, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(f));
    RECT r;
    GetWindowRect(f, &r);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 768);
    // Restoring has to bring back the rectangle from before, 10 to 210, so it must be remembered
    // while the window is maximised.
    ShowWindow(f, SW_SHOWNORMAL);
    EXPECT_FALSE(IsZoomed(f));
    GetWindowRect(f, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 210);
    ShowWindow(f, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(f));
}

TEST_F(Geometry, TheScreenIsFixedAndTheBarCanBePlaced) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    // Wider than the screen by 2 and with no height at all. The width is kept, 1024 + 2 = 1026,
    // and the height becomes that of the caption, which leaves an empty client area.
    HWND bar = CreateWindowEx(WS_EX_TOPMOST, "Plain", "Quillset", WS_CAPTION, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN) + 2, 0, 0, 0, 0, nullptr);
    ASSERT_TRUE(platform::canPlaceWindows());
    EXPECT_TRUE(platform::makeScreenBar(bar));
    RECT r, c;
    GetWindowRect(bar, &r);
    GetClientRect(bar, &c);
    EXPECT_EQ(r.right - r.left, 1026);
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYCAPTION)) << "the caption only";
    EXPECT_EQ(c.bottom, 0);
}

using Activation = Fixture;

TEST_F(Activation, ActivatingTellsBothWindowsAndMovesTheFocus) {
    HWND a = frame("A");
    // Created hidden, so a stays active until the ShowWindow below, and the log then holds a
    // single change of activation.
    HWND b = frame("B", WS_OVERLAPPEDWINDOW);
    harness::runUntilIdle();
    log().clear();
    ShowWindow(b, SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b) << "the default handling of WM_ACTIVATE focuses the window";
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : log())
        if (s.msg == WM_NCACTIVATE || s.msg == WM_ACTIVATE || s.msg == WM_KILLFOCUS ||
            s.msg == WM_SETFOCUS)
            order.emplace_back(s.hwnd, s.msg);
    // The old window hears first, then the new one. The focus messages come last because the focus
    // is moved by the default handling of WM_ACTIVATE in b.
    std::vector<std::pair<HWND, UINT>> expected{{a, WM_NCACTIVATE}, {a, WM_ACTIVATE},
                                                {b, WM_NCACTIVATE}, {b, WM_ACTIVATE},
                                                {a, WM_KILLFOCUS},  {b, WM_SETFOCUS}};
    EXPECT_EQ(order, expected);
    for (const Seen& s : log()) {
        if (s.hwnd == a && s.msg == WM_ACTIVATE) {
            EXPECT_EQ(s.wParam, WA_INACTIVE);
        }
        if (s.hwnd == b && s.msg == WM_ACTIVATE) {
            // The low word of lParam names the window on the other side of the change, here the
            // one that loses activation.
            EXPECT_EQ(LOWORD(s.lParam), a);
        }
    }

    HWND view = child(b, 0, 0, 10, 10);
    SetFocus(view);
    EXPECT_EQ(GetFocus(), view);
    // The focus was in a child of b, so it has to leave together with the activation.
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a) << "hiding the active window activates the next one";
    EXPECT_EQ(GetFocus(), a);
    // Focusing a window of another top-level window activates that one.
    ShowWindow(b, SW_SHOWNA);
    SetFocus(view);
    EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(Activation, TheProgramIsToldWhenItGainsAndLosesActivation) {
    // Both start hidden, so that creating them activates nothing and the count starts at zero.
    HWND a = frame("A", WS_OVERLAPPEDWINDOW);
    HWND b = frame("B", WS_OVERLAPPEDWINDOW);
    log().clear();
    ShowWindow(a, SW_SHOW);
    ShowWindow(b, SW_SHOW);
    // Showing b moves the activation within the program, which sends no further WM_ACTIVATEAPP.
    EXPECT_EQ(count(a, WM_ACTIVATEAPP), 1) << "only the first activation is news to the program";
    EXPECT_EQ(count(b, WM_ACTIVATEAPP), 1);
    // Without an active window the program as a whole loses activation, and a is told too although
    // b was the active one.
    SetActiveWindow(0);
    EXPECT_EQ(count(a, WM_ACTIVATEAPP), 2);
    EXPECT_EQ(GetActiveWindow(), 0);
}

TEST_F(Activation, DisabledWindowsLoseTheFocusAndCapture) {
    HWND a = frame("A");
    HWND v = child(a, 0, 0, 10, 10);
    SetFocus(v);
    SetCapture(v);
    // The return value is the former state, TRUE if the window was disabled: FALSE here and TRUE
    // for the call that enables it again.
    EXPECT_FALSE(EnableWindow(v, FALSE));
    EXPECT_FALSE(IsWindowEnabled(v));
    // A disabled window can take no input, so focus and capture are both released and not handed
    // to the parent.
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_TRUE(EnableWindow(v, TRUE)) << "reports that it was disabled";
    EXPECT_EQ(count(v, WM_ENABLE), 2);
}

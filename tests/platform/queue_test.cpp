// The message queue: sending and posting, nesting, filters, synthesized paints and timers.
#include "tests/platform/test_windows.h"

using namespace testwin;

namespace {

// Takes and dispatches messages until none is left, without waiting. The result lists the order of
// removal, while log() also holds messages sent from inside a procedure. A window that left its
// update region standing would be offered WM_PAINT again and again, and the loop would not end.
std::vector<UINT> drain(HWND filter = 0) {
    std::vector<UINT> got;
    MSG m;
    while (PeekMessage(&m, filter, 0, 0, PM_REMOVE)) {
        got.push_back(m.message);
        DispatchMessage(&m);
    }
    return got;
}

// Private messages above WM_USER; WM_USER itself serves as a trigger in the nesting test.
constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;
constexpr UINT kThird = WM_USER + 3;

} // namespace

using Queue = Fixture;

// Posted messages stay in the queue until drain(), while SendMessage calls the procedure directly
// and overtakes them.
TEST_F(Queue, SendIsImmediateAndPostWaitsInOrder) {
    HWND h = frame();
    harness::runUntilIdle();
    log().clear();
    PostMessage(h, kFirst, 1, 0);
    PostMessage(h, kSecond, 2, 0);
    EXPECT_EQ(count(h, kFirst), 0);
    handlers()[h] = [](HWND hw, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The returned 33 shows that the sender gets the procedure's own result.
        if (m == kThird) return 33;
        if (m == kFirst) SendMessage(hw, kThird, 0, 0);
        return std::nullopt;
    };
    EXPECT_EQ(SendMessage(h, kThird, 0, 0), 33);
    EXPECT_EQ(messagesTo(h), (std::vector<UINT>{kThird}));
    EXPECT_EQ(drain(), (std::vector<UINT>{kFirst, kSecond}));
    // The first kThird was sent ahead of the queue. The second one is sent from within the
    // handling of kFirst, so it comes before kSecond although kSecond was posted long before.
    EXPECT_EQ(messagesTo(h), (std::vector<UINT>{kThird, kFirst, kThird, kSecond}));
}

// A procedure that runs its own peek loop may take the messages it filters for and must leave the
// others, including those of another window, in their places.
TEST_F(Queue, NestedLoopsInsideASendTakeWhatIsQueued) {
    HWND h = frame();
    HWND other = frame("Other");
    harness::runUntilIdle();
    PostMessage(other, kFirst, 0, 0);
    PostMessage(h, kSecond, 0, 0);
    PostMessage(h, WM_MOUSEMOVE, 0, 0);
    PostMessage(h, kThird, 0, 0);
    std::vector<UINT> nested;
    handlers()[h] = [&nested](HWND hw, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER) return std::nullopt;
        MSG msg;
        // Look without taking, then take only this window's mouse messages.
        EXPECT_TRUE(PeekMessage(&msg, hw, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, kSecond);
        // Window and message range are both limited, so the loop takes the mouse move out from
        // between kSecond and kThird.
        while (PeekMessage(&msg, hw, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            nested.push_back(msg.message);
        return 1;
    };
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(nested, (std::vector<UINT>{WM_MOUSEMOVE}));
    EXPECT_EQ(platform::messageLoopDepth(), 0);
    // Everything else stayed in its order.
    EXPECT_EQ(drain(), (std::vector<UINT>{kFirst, kSecond, kThird}));
}

// WM_PAINT is not queued but made up from the update region once no posted message is left. That
// is why two invalidations with posts in between lead to one paint at the end.
TEST_F(Queue, PaintComesOnlyWhenNothingElseWaitsAndRegionsMerge) {
    HWND h = frame();
    harness::runUntilIdle();
    log().clear();
    RECT r1{10, 10, 20, 20}, r2{40, 5, 50, 15};
    InvalidateRect(h, &r1, FALSE);
    PostMessage(h, kFirst, 0, 0);
    InvalidateRect(h, &r2, FALSE);
    PostMessage(h, kSecond, 0, 0);
    RECT seenPaint{};
    int paints = 0;
    handlers()[h] = [&](HWND hw, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        ++paints;
        PAINTSTRUCT ps;
        BeginPaint(hw, &ps);
        seenPaint = ps.rcPaint;
        EndPaint(hw, &ps);
        return 0;
    };
    EXPECT_EQ(drain(), (std::vector<UINT>{kFirst, kSecond, WM_PAINT}));
    EXPECT_EQ(paints, 1);
    // rcPaint is the box around both rectangles: left 10 and bottom 20 come from r1, top 5 and
    // right 50 from r2.
    EXPECT_EQ(seenPaint.left, 10);
    EXPECT_EQ(seenPaint.top, 5);
    EXPECT_EQ(seenPaint.right, 50);
    EXPECT_EQ(seenPaint.bottom, 20);
    EXPECT_FALSE(platform::hasUpdateRegion(h));

    // A hidden window keeps its update region and is painted when it shows.
    ShowWindow(h, SW_HIDE);
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_TRUE(drain().empty());
    ShowWindow(h, SW_SHOW);
    // Showing does not paint by itself; the second paint comes when the queue is drained.
    EXPECT_EQ(paints, 1);
    drain();
    EXPECT_EQ(paints, 2);
}

TEST_F(Queue, ValidatingRemovesPartsOfTheRegion) {
    HWND h = frame();
    harness::runUntilIdle();
    RECT a{0, 0, 10, 10};
    InvalidateRect(h, &a, TRUE);
    // The validated rectangle is the whole region, so nothing is left to paint.
    ValidateRect(h, &a);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    InvalidateRect(h, nullptr, FALSE);
    // Sends the paint without a message loop; the default handling then validates the window.
    UpdateWindow(h);
    EXPECT_FALSE(platform::hasUpdateRegion(h)) << "UpdateWindow paints at once";
}

TEST_F(Queue, TimersFireFromTheInjectedClockAndCoalesce) {
    HWND h = frame();
    harness::runUntilIdle();
    log().clear();
    EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 1u);
    harness::advanceClock(99);
    EXPECT_TRUE(drain().empty());
    harness::advanceClock(1);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_TIMER}));
    // Many periods pass, one WM_TIMER comes: the classic system never piles them up.
    harness::advanceClock(1000);
    EXPECT_EQ(drain(), (std::vector<UINT>{WM_TIMER}));
    harness::runFor(1000, 10);
    // One tick at 100 ms, one for the long jump, and ten while the loop ran for 1000 ms.
    EXPECT_EQ(count(h, WM_TIMER), 12);
    // Posted messages and paints come before the timer.
    harness::advanceClock(200);
    PostMessage(h, kFirst, 0, 0);
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_EQ(drain(), (std::vector<UINT>{kFirst, WM_PAINT, WM_TIMER}));
    EXPECT_TRUE(KillTimer(h, 1));
    // The first call removed the timer, so the second has nothing to remove.
    EXPECT_FALSE(KillTimer(h, 1));
    harness::advanceClock(500);
    EXPECT_TRUE(drain().empty());
}

TEST_F(Queue, TimersIdentifiedByWindowAndId) {
    HWND a = frame("A");
    HWND b = frame("B");
    harness::runUntilIdle();
    log().clear();
    SetTimer(a, 2, 1000, nullptr);
    SetTimer(b, 2, 500, nullptr);
    // Same window and same id replace the timer of 1000 ms. At 300, 600 and 900 a gets three
    // ticks; b, with the same id but another window, keeps its own two at 500 and 1000.
    SetTimer(a, 2, 300, nullptr); // resets a's timer 2
    harness::runFor(1000, 50);
    EXPECT_EQ(count(a, WM_TIMER), 3);
    EXPECT_EQ(count(b, WM_TIMER), 2);
    for (const Seen& s : log())
        if (s.msg == WM_TIMER) {
            EXPECT_EQ(s.wParam, 2u);
        }
    // A destroyed window's timers go with it.
    DestroyWindow(a);
    // Another 1000 ms bring b from two ticks to four.
    harness::runFor(1000, 50);
    EXPECT_EQ(count(b, WM_TIMER), 4);

    // Static because the callback is a plain function pointer and its lambda cannot capture.
    static int calls = 0;
    // Without a window the system chooses the id, and the returned value is the one KillTimer
    // needs.
    UINT id = SetTimer(0, 0, 100, [](HWND, UINT, UINT, DWORD) { ++calls; });
    EXPECT_NE(id, 0u);
    harness::runFor(300, 100);
    EXPECT_EQ(calls, 3);
    KillTimer(0, id);
}

// The message posted before the quit is still delivered; then GetMessage returns false and the
// exit code is in wParam.
TEST_F(Queue, QuitEndsTheLoopWithItsCode) {
    HWND h = frame();
    harness::runUntilIdle();
    PostMessage(h, kFirst, 0, 0);
    PostQuitMessage(3);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, kFirst);
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Queue, MessagesCarryTheirTimeAndBroadcastsReachEveryTopLevelWindow) {
    HWND a = frame("A");
    HWND b = frame("B");
    harness::runUntilIdle();
    harness::advanceClock(250);
    PostMessage(HWND_BROADCAST, kFirst, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    // The stamp is the injected clock at the time of posting: 1000 at the start plus the 250
    // advanced.
    EXPECT_EQ(m.time, 1250u);
    DispatchMessage(&m);
    EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), 1250u);
    // The peek above took one of the two copies of the broadcast; this takes the other.
    drain();
    EXPECT_EQ(count(a, kFirst), 1);
    EXPECT_EQ(count(b, kFirst), 1);
    SendMessage(HWND_BROADCAST, kSecond, 0, 0);
    EXPECT_EQ(count(a, kSecond), 1);
    EXPECT_EQ(count(b, kSecond), 1);
}

TEST_F(Queue, RegisteredMessagesAreSharedByName) {
    // Registered messages get a number from 0xC000 to 0xFFFF, and the name is looked up without
    // regard to case.
    UINT dco = RegisterWindowMessage("DCO");
    EXPECT_GE(dco, 0xC000u);
    EXPECT_LE(dco, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("dco"), dco);
    EXPECT_NE(RegisterWindowMessage("other"), dco);
}

TEST_F(Queue, TheWindowingSystemsNotificationsAreSentFromTheLoop) {
    HWND h = frame("F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    harness::runUntilIdle();
    log().clear();
    bool inSend = false;
    handlers()[h] = [&inSend](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // InSendMessage is true only while a sent message is handled, which tells a sent WM_SIZE
        // from a posted one.
        if (m == WM_SIZE) inSend = InSendMessage();
        // Answering WM_CLOSE here keeps it from the default procedure, which would destroy the
        // window.
        if (m == WM_CLOSE) return 0; // refuse to close
        return std::nullopt;
    };
    harness::qtResize(h, 320, 240);
    harness::qtClose(h);
    EXPECT_EQ(count(h, WM_SIZE), 0) << "nothing runs inside Qt's event handler";
    harness::runUntilIdle();
    EXPECT_EQ(count(h, WM_SIZE), 1);
    EXPECT_TRUE(inSend);
    EXPECT_FALSE(InSendMessage());
    EXPECT_EQ(count(h, WM_CLOSE), 1);
    EXPECT_TRUE(IsWindow(h)) << "the program refused";
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 320);
    // An empty handler counts as none in recordingProc, so the next close reaches the default
    // procedure.
    handlers()[h] = nullptr;
    harness::qtClose(h);
    harness::runUntilIdle();
    EXPECT_FALSE(IsWindow(h)) << "the default handling destroys";
}

// Seed 1 must give the known numbers of the classic C runtime, because a program may rely on the
// exact sequence. The same seed has to restart it, and the values stay within 0 to kRandMax.
TEST(Random, TheClassicSequence) {
    crt::srand(1);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(crt::rand());
    EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    crt::srand(12345);
    int first = crt::rand();
    crt::srand(12345);
    EXPECT_EQ(crt::rand(), first);
    for (int i = 0; i < 1000; ++i) {
        int r = crt::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, crt::kRandMax);
    }
}

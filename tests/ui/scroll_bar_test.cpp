/*
 * Checks a scroll bar control in two ways: the thumb geometry by direct calls, and the live window
 * through its messages, pixels and mouse input. An owner window stores each notice from the bar in
 * g_notices, which the tests compare with the position read back. A press starts a loop inside the
 * bar that runs until the button is released. For that reason a test installs an idle handler
 * before it presses; while the loop waits, the handler moves the clock or the mouse and at last
 * releases the button. Most expected numbers assume a bar of 200 by 16 pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/scroll_bar.h"

namespace {

using namespace scrollbar;

// Sets the three fields that decide the thumb and leaves the steps and the visible flag as the
// type initialises them.
ScrollBarData dataOf(LONG range, LONG position, LONG page) {
    ScrollBarData d;
    d.range = range;
    d.position = position;
    d.page = page;
    return d;
}

// For a bar of 200 by 16 the two buttons take 32 pixels and L is 200 - 32 + 1 = 169. The thumb is
// L * page / range long, here 169 * 100 / 1000 = 16, and starts 16 + L * position / range from the
// edge. At position 900 that is 16 + 152 = 168. With a minimum length of 16 pixels, the offset is
// scaled over what remains of L, so a tiny page still ends at 184.
TEST(ScrollBarLayout, ThumbLengthAndOffset) {
    struct Case {
        int width, height;
        LONG range, position, page;
        bool thumb;
        LONG start, end; // along the axis
    } cases[] = {
        {200, 16, 1000, 0, 100, true, 16, 32},     // L = 169, g = 16
        {200, 16, 1000, 900, 100, true, 168, 184}, // o = 152
        {200, 16, 1000, 500, 500, true, 16 + 84, 16 + 84 + 84},
        {200, 16, 1000000000, 999999999, 1, true, 168, 184}, // tiny page: 16 px, extra 16
        {200, 16, 1000000000, 0, 1, true, 16, 32},
        {200, 16, 2000000000, 2000000000, 1900000000, true, 16 + 9, 185}, // 64-bit products
        {200, 16, 100, 0, 300, true, 16, 185},                            // longer than the track
        {200, 16, 0, 0, 0, false, 0, 0},                                  // empty range
        {200, 16, -5, 0, 0, false, 0, 0},
        {31, 16, 1000, 0, 100, false, 0, 0},       // no room for a thumb: L = 0
        {16, 200, 1000, 900, 100, true, 168, 184}, // vertical
    };
    for (const Case& c : cases) {
        ScrollBarLayout l =
            ComputeScrollBarLayout(c.width, c.height, dataOf(c.range, c.position, c.page));
        EXPECT_EQ(l.hasThumb, c.thumb) << c.range << " " << c.position;
        // Without a thumb its rectangle has no meaning and is not looked at.
        if (!c.thumb) continue;
        // The cases give positions along the bar, so the axis decides which pair of edges to read.
        const LONG start = l.horizontal ? l.thumb.left : l.thumb.top;
        const LONG end = l.horizontal ? l.thumb.right : l.thumb.bottom;
        EXPECT_EQ(start, c.start) << c.range << " " << c.position << " " << c.page;
        EXPECT_EQ(end, c.end) << c.range << " " << c.position << " " << c.page;
        // One pixel narrower than the track on each side across the axis.
        EXPECT_EQ(l.horizontal ? l.thumb.top : l.thumb.left, 1);
        EXPECT_EQ(l.horizontal ? l.thumb.bottom : l.thumb.right, 15);
    }
    ScrollBarLayout v = ComputeScrollBarLayout(16, 200, dataOf(1000, 0, 100));
    EXPECT_FALSE(v.horizontal);
    // The second button takes the last 16 of 200 pixels, and the track ends where that button
    // begins.
    EXPECT_EQ(v.secondButton.top, 184);
    EXPECT_EQ(v.track.bottom, 184);
}

// One message from the bar to its owner, with the position it carried at that moment.
struct Notice {
    UINT code;
    HWND bar;
    LONG position;
};
// Global because the window procedure has no access to the fixture. The fixture empties it before
// each test, and tests clear it between steps.
std::vector<Notice> g_notices;

// Records the two notices of the bar, whose wParam is the bar and whose lParam points to its
// packed data. The position is taken out while the message is being handled.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kPositionChanged || msg == kScrollEnded) {
        ScrollBarData d = UnpackScrollBarData(reinterpret_cast<const BYTE*>(lParam));
        g_notices.push_back({msg, static_cast<HWND>(wParam), d.position});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives each test an owner window and a bar with id 7, laid out so that the buttons cover x 0 to
// 15 and 184 to 199.
class ScrollBar : public harness::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        g_notices.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "BarOwner";
        RegisterClass(&wc);
        owner = CreateWindow("BarOwner", "Besitzer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400,
                             300, 0, 0, 0, nullptr);
        bar = CreateScrollBar(owner, 7);
        // The drawing and mouse tests rely on this size; the upright test changes it itself.
        MoveWindow(bar, 10, 10, 200, 16, TRUE);
        harness::runUntilIdle();
    }
    void TearDown() override {
        // Some handlers hold references to local variables of the test body, which has ended by
        // now. The handler must go before destroying the window can start any more message
        // handling.
        harness::setIdleHandler(nullptr);
        DestroyWindow(owner);
        // A window class can be unregistered only after its windows are gone, hence the order.
        UnregisterClass("BarOwner", 0);
        LayerTest::TearDown();
    }
    // Starts from the current data, so the steps keep their values. The notices are cleared last,
    // and a test begins with an empty list.
    void set(LONG range, LONG position, LONG page) {
        ScrollBarData d = GetScrollBarData(bar);
        d.range = range;
        d.position = position;
        d.page = page;
        SetScrollBarData(bar, d, false);
        harness::runUntilIdle();
        g_notices.clear();
    }
    LONG position() { return GetScrollBarData(bar).position; }
    POINT at(int x, int y) { return harness::clientToScreen(bar, x, y); }
    int count(UINT code) {
        int n = 0;
        for (const Notice& x : g_notices)
            n += x.code == code;
        return n;
    }
    // While a button loop waits: let the repeat timer fire `steps` times, then release.
    void holdFor(int steps, harness::Button button, POINT releaseAt) {
        // The handler owns a copy of this counter, so each holdFor starts from zero. With 0 steps
        // the button is released the first time the loop waits, and one press makes one step.
        int idle = 0;
        harness::setIdleHandler([=]() mutable {
            // Each call moves the clock by 50 ms, enough for one repeat.
            if (idle++ < steps)
                harness::advanceClock(50);
            else
                harness::mouseUp(button, releaseAt);
            return true;
        });
    }
    HWND owner = 0, bar = 0;
};

TEST_F(ScrollBar, StartsWithItsDefaults) {
    ASSERT_NE(bar, 0);
    ScrollBarData d = GetScrollBarData(bar);
    EXPECT_EQ(d.visible, 1);
    EXPECT_EQ(d.range, 1000);
    EXPECT_EQ(d.position, 0);
    EXPECT_EQ(d.page, 16);
    EXPECT_EQ(d.trackStep, 100);
    EXPECT_EQ(d.arrowStep, 10);
}

TEST_F(ScrollBar, APageAsLargeAsTheRangeHidesTheBarAndResetsThePosition) {
    set(1000, 600, 100);
    EXPECT_TRUE(IsWindowVisible(bar));
    // The range of 500 is raised to the page of 800. The highest position is range - page, now 0,
    // so 600 becomes 0 and the bar hides.
    ScrollBarData corrected = SetScrollBarData(bar, dataOf(500, 600, 800), true);
    EXPECT_EQ(corrected.visible, 0);
    EXPECT_EQ(corrected.range, 800);
    EXPECT_EQ(corrected.position, 0);
    EXPECT_EQ(GetScrollBarData(bar), corrected);
    EXPECT_FALSE(IsWindowVisible(bar));
    // A change made through the data is told as one kScrollEnded, without a kPositionChanged.
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, kScrollEnded);
    EXPECT_EQ(g_notices[0].bar, bar);

    g_notices.clear();
    // The position is limited to 2000 - 100 = 1900. The bar shows itself again because the range
    // now exceeds the page.
    SetScrollBarData(bar, dataOf(2000, 1950, 100), false); // moved, but quietly
    EXPECT_EQ(position(), 1900);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_TRUE(g_notices.empty());
    // The last argument asks for a notice, yet equal data sends none.
    SetScrollBarData(bar, GetScrollBarData(bar), true); // the same data: nothing happens
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(ScrollBar, SingleFieldsGoThroughSetData) {
    set(1000, 950, 50);
    // A larger page lowers the highest position to 1000 - 200 = 800, so the bar moves from 950 and
    // tells the owner once.
    SendMessage(bar, kSetPage, 0, 200);
    EXPECT_EQ(GetScrollBarData(bar).page, 200);
    EXPECT_EQ(position(), 800);
    EXPECT_EQ(count(kScrollEnded), 1);
    SendMessage(bar, kSetRange, 0, 5000);
    SendMessage(bar, kSetTrackStep, 0, 333);
    SendMessage(bar, kSetArrowStep, 0, 7);
    ScrollBarData d = GetScrollBarData(bar);
    EXPECT_EQ(d.range, 5000);
    EXPECT_EQ(d.trackStep, 333);
    EXPECT_EQ(d.arrowStep, 7);
}

// With page 100 the position stays between 0 and 900. The cases run as one chain, each starting
// where the last one ended: 15 - 10 = 5, then 5 - 10 is held at 0, and 895 + 100 is held at 900.
TEST_F(ScrollBar, StepsClampAndTellTheOwner) {
    set(1000, 15, 100);
    struct Case {
        UINT msg;
        LPARAM value;
        LONG expected;
    } cases[] = {{kLineBack, 0, 5},         {kLineBack, 0, 0},      {kLineBack, 0, 0},
                 {kPageForward, 0, 100},    {kLineForward, 0, 110}, {kSetPosition, 895, 895},
                 {kPageForward, 0, 900},    {kLineForward, 0, 900}, {kSetPosition, -40, 0},
                 {kSetPosition, 5000, 900}, {kPageBack, 0, 800}};
    for (const Case& c : cases) {
        g_notices.clear();
        const LONG before = position();
        SendMessage(bar, c.msg, 0, c.value);
        EXPECT_EQ(position(), c.expected) << c.msg << " " << c.value;
        // A step that changes nothing, such as going back from 0, must stay silent.
        if (before != c.expected) {
            ASSERT_EQ(g_notices.size(), 1u);
            EXPECT_EQ(g_notices[0].code, kPositionChanged);
            EXPECT_EQ(g_notices[0].position, c.expected);
        } else {
            EXPECT_TRUE(g_notices.empty());
        }
    }
    g_notices.clear();
    // With kScrollEnded in wParam the message does not step. It just reports the end, and the
    // position keeps the 800 of the last case.
    SendMessage(bar, kLineForward, kScrollEnded, 0);
    EXPECT_EQ(position(), 800);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, kScrollEnded);
}

TEST_F(ScrollBar, PaintsBevelsArrowsAndThumb) {
    set(1000, 0, 100); // thumb 16..32
    InvalidateRect(bar, nullptr, FALSE);
    harness::runUntilIdle();
    auto px = [&](int x, int y) { return harness::clientPixel(bar, x, y); };
    const COLORREF grey = 0xC0C0C0, white = 0xFFFFFF, black = 0x000000;
    // Buttons: raised.
    EXPECT_EQ(px(0, 0), white);
    EXPECT_EQ(px(0, 14), white);
    EXPECT_EQ(px(15, 15), black);
    EXPECT_EQ(px(199, 0), black);
    // Left arrow: point at (4, 7), the 7-px column at x 7, the stem x 8-10 rows 6-8.
    EXPECT_EQ(px(4, 7), black);
    // The grey neighbours matter as much as the black pixels, since they show that the point is
    // one pixel wide and sits in the right row.
    EXPECT_EQ(px(4, 6), grey);
    EXPECT_EQ(px(3, 7), grey);
    for (int y = 4; y <= 10; ++y)
        EXPECT_EQ(px(7, y), black) << y;
    EXPECT_EQ(px(7, 3), grey);
    EXPECT_EQ(px(10, 6), black);
    EXPECT_EQ(px(10, 5), grey);
    EXPECT_EQ(px(11, 7), grey);
    // Right arrow: the same cell in the second button, pointing right: point at x 194.
    EXPECT_EQ(px(194, 7), black);
    // The left arrow is mirrored within the cell: column x returns at 184 + 14 - x. The point goes
    // from 4 to 194, the long column from 7 to 191 and the stem from 8-10 to 188-190.
    EXPECT_EQ(px(194, 6), grey);
    EXPECT_EQ(px(195, 7), grey);
    for (int y = 4; y <= 10; ++y)
        EXPECT_EQ(px(191, y), black) << y;
    EXPECT_EQ(px(189, 6), black);
    // Track: sunken.
    EXPECT_EQ(px(100, 0), black);
    // Black above and white below is the reverse of the raised buttons.
    EXPECT_EQ(px(100, 15), white);
    EXPECT_EQ(px(100, 7), grey);
    // Thumb: raised, inside the track.
    EXPECT_EQ(px(20, 1), white);
    EXPECT_EQ(px(20, 14), black);
    // The end of 32 is exclusive, so the dark right edge lies at x 31.
    EXPECT_EQ(px(31, 7), black);
    EXPECT_EQ(px(24, 7), grey);

    set(0, 0, 0); // no range: no thumb (the bar hides; its buffer shows no thumb either)
    // An empty range hides the bar, so it is shown by hand to have something to read. The points
    // that held the thumb's edges must now have the grey of the track.
    ShowWindow(bar, SW_SHOW);
    InvalidateRect(bar, nullptr, FALSE);
    harness::runUntilIdle();
    EXPECT_EQ(px(20, 1), grey);
    EXPECT_EQ(px(31, 7), grey);
}

TEST_F(ScrollBar, AnUprightBarRunsAlongY) {
    // Exchanging width and height is enough to turn the bar, since the longer side decides the
    // axis.
    MoveWindow(bar, 10, 10, 16, 200, TRUE);
    set(1000, 900, 100); // thumb 168..184 along y
    InvalidateRect(bar, nullptr, FALSE);
    harness::runUntilIdle();
    auto px = [&](int x, int y) { return harness::clientPixel(bar, x, y); };
    // Up arrow: point at (7, 4), the 7-px row at y 7, the stem below it.
    EXPECT_EQ(px(7, 4), 0x000000u);
    EXPECT_EQ(px(6, 4), 0xC0C0C0u);
    for (int x = 4; x <= 10; ++x)
        EXPECT_EQ(px(x, 7), 0x000000u) << x;
    EXPECT_EQ(px(6, 10), 0x000000u);
    EXPECT_EQ(px(5, 10), 0xC0C0C0u);
    EXPECT_EQ(px(7, 194), 0x000000u); // down arrow's point
    EXPECT_EQ(px(1, 170), 0xFFFFFFu); // thumb's raised left edge
    EXPECT_EQ(px(14, 170), 0x000000u);
    EXPECT_EQ(px(1, 100), 0xC0C0C0u);

    // The handler is installed before the press because the loop runs inside runUntilIdle and
    // needs someone to release the button.
    holdFor(0, harness::Button::Left, at(8, 5));
    harness::mouseDown(harness::Button::Left, at(8, 5));
    harness::runUntilIdle();
    EXPECT_EQ(position(), 890);
    holdFor(0, harness::Button::Left, at(8, 50));
    harness::mouseDown(harness::Button::Left, at(8, 50)); // above the thumb
    harness::runUntilIdle();
    // The track step is 100, so 890 becomes 790, whatever the distance from the thumb.
    EXPECT_EQ(position(), 790);
}

TEST_F(ScrollBar, HoldingAnArrowRepeatsUntilRelease) {
    set(1000, 0, 100);
    holdFor(3, harness::Button::Left, at(190, 8));
    harness::mouseDown(harness::Button::Left, at(190, 8));
    harness::runUntilIdle();
    // Four steps of 10 make 40, and each one sends its own notice. The end is reported once, after
    // the release.
    EXPECT_EQ(position(), 40); // the press and three repeats
    EXPECT_EQ(count(kPositionChanged), 4);
    EXPECT_EQ(count(kScrollEnded), 1);
    EXPECT_EQ(g_notices.back().code, kScrollEnded);
    // The button is drawn raised again.
    EXPECT_EQ(harness::clientPixel(bar, 184, 0), 0xFFFFFFu);

    g_notices.clear();
    holdFor(2, harness::Button::Right, at(5, 8));
    harness::mouseDown(harness::Button::Right, at(5, 8));
    harness::runUntilIdle();
    // The right button works the same way: the press and two repeats take 40 back to 10.
    EXPECT_EQ(position(), 10);
    EXPECT_EQ(count(kScrollEnded), 1);
}

TEST_F(ScrollBar, LeavingTheButtonEndsTheRepeatForGood) {
    set(1000, 0, 100);
    int idle = 0;
    // The press gives 10 and the first tick 20. Once the mouse has left the button, the two ticks
    // after its return must add nothing, so the position stays at 20.
    harness::setIdleHandler([&]() {
        switch (idle++) {
        case 0:
            harness::advanceClock(50);
            break;
        case 1:
            harness::mouseMoveTo(at(100, 8));
            break; // out of the button
        case 2:
            harness::mouseMoveTo(at(190, 8));
            break; // back: no more steps
        case 3:
        case 4:
            harness::advanceClock(50);
            break;
        default:
            harness::mouseUp(harness::Button::Left, at(190, 8));
            break;
        }
        return true;
    });
    harness::mouseDown(harness::Button::Left, at(190, 8));
    harness::runUntilIdle();
    EXPECT_EQ(position(), 20);
    EXPECT_EQ(count(kScrollEnded), 1);
}

TEST_F(ScrollBar, ClicksBesideTheThumbMoveByPages) {
    set(1000, 500, 100); // thumb at 16 + 84 ... 116
    holdFor(1, harness::Button::Left, at(150, 8));
    harness::mouseDown(harness::Button::Left, at(150, 8));
    harness::runUntilIdle();
    // The press moves 500 to 600 and the single repeat moves it to 700.
    EXPECT_EQ(position(), 700);
    holdFor(0, harness::Button::Left, at(40, 8));
    harness::mouseDown(harness::Button::Left, at(40, 8));
    harness::runUntilIdle();
    EXPECT_EQ(position(), 600);
    EXPECT_EQ(count(kScrollEnded), 2);
}

TEST_F(ScrollBar, APressAlreadyReleasedIsDropped) {
    set(1000, 0, 100);
    // Press and release are both queued before the bar handles the first. It finds the button
    // already up and neither steps nor sends a notice.
    harness::click(harness::Button::Left, at(190, 8));
    harness::runUntilIdle();
    EXPECT_EQ(position(), 0);
    EXPECT_TRUE(g_notices.empty());
}

TEST_F(ScrollBar, DraggingTheThumbWithEitherButton) {
    set(1000, 0, 100); // L = 169, no extra
    int idle = 0;
    harness::setIdleHandler([&]() {
        if (idle++ == 0)
            harness::mouseMoveTo(at(24 + 76, 20)); // off the bar: still tracked
        else
            harness::mouseUp(harness::Button::Left, at(100, 20));
        return true;
    });
    harness::mouseDown(harness::Button::Left, at(24, 8));
    harness::runUntilIdle();
    // The mouse moved 76 of the 169 pixels that stand for the range of 1000, which gives 449 after
    // truncation.
    EXPECT_EQ(position(), 76 * 1000 / 169);
    ASSERT_EQ(count(kPositionChanged), 1);
    EXPECT_EQ(g_notices.back().code, kScrollEnded);

    // With the right button the same move goes range / page = 10 times less far.
    set(1000, 0, 100);
    // The new handler counts from zero again, so that its first call is the move.
    idle = 0;
    harness::setIdleHandler([&]() {
        if (idle++ == 0)
            harness::mouseMoveTo(at(24 + 76, 8));
        else
            harness::mouseUp(harness::Button::Right, at(100, 8));
        return true;
    });
    harness::mouseDown(harness::Button::Right, at(24, 8));
    harness::runUntilIdle();
    // The move is divided before it is scaled: 76 / 10 = 7 pixels, which gives position 41.
    EXPECT_EQ(position(), 7 * 1000 / 169);
}

TEST_F(ScrollBar, ATinyThumbStillReachesBothEnds) {
    set(1000000000, 0, 10);
    int idle = 0;
    harness::setIdleHandler([&]() {
        switch (idle++) {
        case 0:
            // Far beyond the end of the bar, so the position has to stop at range - page.
            harness::mouseMoveTo(at(400, 8));
            break;
        case 1:
            // Checked in the next idle call, when the loop has handled the move.
            EXPECT_EQ(position(), 1000000000 - 10);
            harness::mouseMoveTo(at(-300, 8));
            break;
        default:
            harness::mouseUp(harness::Button::Left, at(0, 8));
            break;
        }
        return true;
    });
    harness::mouseDown(harness::Button::Left, at(20, 8));
    harness::runUntilIdle();
    // Three calls prove that both moves took place, that the check inside the handler ran and that
    // the release ended the loop.
    EXPECT_EQ(idle, 3);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(count(kScrollEnded), 1);
}

} // namespace

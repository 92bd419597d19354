// The elements of a button-bar window, on a layout made here: how each kind is drawn and what
// the mouse does with it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"

namespace {

// The defaulted comparison lets whole command lists be checked with EXPECT_EQ, covering number,
// order and contents at once.
struct Command {
    UINT id;
    LPARAM lParam;
    bool operator==(const Command&) const = default;
};
// Global because barProc is a plain callback without access to the fixture. SetUp empties it, and
// tests empty it again between steps.
std::vector<Command> gCommands;

// ButtonBarProc gets the first look at every message and returns true when it has dealt with one,
// leaving the answer in result. The WM_COMMAND messages it lets through are recorded; the rest
// take the default handling.
LRESULT CALLBACK barProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ButtonBarProc(hwnd, msg, wParam, lParam, result)) return result;
    if (msg == WM_COMMAND) {
        gCommands.push_back(Command{static_cast<UINT>(wParam), lParam});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The three value words depend on the kind: a colour for buttons, gauges, discs and fields, the
// maximum in the first word for the arrow sliders. Left out, they are 0.
LayoutElement element(WORD kind, WORD command, WORD pressed, RECT area, WORD v0 = 0, WORD v1 = 0,
                      WORD v2 = 0) {
    LayoutElement e;
    e.elementKind = kind;
    e.command = command;
    e.pressed = pressed;
    e.area = area;
    e.value[0] = v0;
    e.value[1] = v1;
    e.value[2] = v2;
    return e;
}

ButtonBarLayout testLayout() {
    ButtonBarLayout l;
    l.title = "Test";
    // One element of each kind, with commands 11 to 18 and no overlapping areas, so a point picks
    // out one element. The third argument is the starting state: a pressed flag for buttons, but
    // the value itself for gauges and sliders, such as 50 for command 12.
    l.elements = {
        element(element::kColourButton, 11, 0, {10, 10, 30, 30}, 10, 20, 30),
        element(element::kGauge, 12, 50, {0, 40, 102, 56}, 0, 0, 255),
        element(element::kSignedGauge, 13, 0, {0, 60, 102, 76}, 0, 128, 0),
        element(element::kArrowSlider, 14, 0, {110, 10, 120, 110}, 100),
        element(element::kNearArrowSlider, 15, 50, {130, 10, 140, 110}, 100),
        element(element::kColourDisc, 16, 0, {150, 10, 170, 30}, 255, 0, 0),
        element(3, 17, 0, {150, 40, 170, 60}),
        element(element::kColourField, 18, 0, {150, 70, 170, 90}, 0, 255, 0),
    };
    return l;
}

class ElementsTest : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        harness::reset();
        gCommands.clear();
        WNDCLASS wc{};
        // With this style a quick second press arrives as a double-click message instead of a
        // second button-down, which is why press() moves the clock on.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = barProc;
        wc.lpszClassName = "BarTest";
        RegisterClass(&wc);
        // The 10 by 10 size is provisional: SetButtonBar fits the client area to the 200 by 120
        // picture, as the first test checks.
        bar_ =
            CreateWindow("BarTest", "", WS_POPUP | WS_CAPTION, 100, 100, 10, 10, 0, 0, 0, nullptr);
        ASSERT_TRUE(bar_);
        // Four bytes of 0xFF per pixel give a plain white picture, so any other colour in the
        // client area was drawn by an element.
        std::vector<BYTE> white(200 * 120 * 4, 0xFF);
        HBITMAP picture = CreateBitmap(200, 120, 1, 32, white.data());
        ASSERT_EQ(SetButtonBar(bar_, picture, testLayout(), 0), 1);
        ShowWindow(bar_, SW_SHOWNORMAL);
        harness::runUntilIdle();
    }
    void TearDown() override {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        DestroyWindow(bar_);
        UnregisterClass("BarTest", 0);
        harness::LayerTest::TearDown();
    }
    HWND bar() const { return bar_; }
    POINT at(int x, int y) const { return harness::clientToScreen(bar_, x, y); }
    void press(int x, int y, harness::Button b = harness::Button::Left) {
        harness::advanceClock(2000);
        harness::mouseDown(b, at(x, y));
        // Running until idle delivers posted commands and pending paints, so a test can check
        // pixels while the button is still held.
        harness::runUntilIdle();
    }
    void moveTo(int x, int y) {
        harness::mouseMoveTo(at(x, y));
        harness::runUntilIdle();
    }
    void release(int x, int y, harness::Button b = harness::Button::Left) {
        harness::mouseUp(b, at(x, y));
        harness::runUntilIdle();
    }
    COLORREF pixel(int x, int y) const { return harness::clientPixel(bar_, x, y); }

private:
    HWND bar_ = 0;
};

TEST_F(ElementsTest, ClientIsThePictureAndEachKindIsDrawn) {
    RECT client{};
    GetClientRect(bar(), &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 120);
    // The signed gauge runs from -100 to 100, so its 0 lies in the middle: x = 20 is filled and x
    // = 92 is not. The ordinary gauge at 50 looks the same for its own range of 0 to 100.
    struct Case {
        const char* what;
        int x, y;
        COLORREF colour;
    } cases[] = {
        {"colour button", 20, 20, RGB(10, 20, 30)},
        {"its frame outside", 9, 9, RGB(0, 0, 0)},
        {"gauge, filled half", 10, 48, RGB(0, 0, 255)},
        {"gauge, the rest", 92, 48, RGB(192, 192, 192)},
        {"signed gauge at 0: half filled", 20, 68, RGB(0, 128, 0)},
        {"signed gauge, the rest", 92, 68, RGB(192, 192, 192)},
        {"colour disc", 161, 21, RGB(255, 0, 0)},
        {"colour field", 160, 80, RGB(0, 255, 0)},
        {"passive: the picture", 160, 50, RGB(255, 255, 255)},
        {"slider arrow at its value", 111, 10, RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.what;
}

TEST_F(ElementsTest, ColourButtonSendsItsColourAndDiscPostsZero) {
    press(20, 20);
    EXPECT_EQ(pixel(10, 10), RGB(128, 128, 128)) << "pushed in while held";
    release(20, 20);
    press(160, 20);
    release(160, 20);
    EXPECT_EQ(gCommands,
              (std::vector<Command>{{11, static_cast<LPARAM>(RGB(10, 20, 30))}, {16, 0}}));
}

TEST_F(ElementsTest, PassiveElementsAndColourFieldsTakeNoClicks) {
    // The points lie on the kind 3 element, on the colour field and on bare picture outside all
    // areas.
    for (POINT p : {POINT{160, 50}, POINT{160, 80}, POINT{190, 115}}) {
        press(p.x, p.y);
        release(p.x, p.y);
    }
    EXPECT_TRUE(gCommands.empty());
}

TEST_F(ElementsTest, GaugeStepsOnAClickAndFollowsADrag) {
    // A press without movement steps by 1, down left of the middle and up right of it. A drag adds
    // the distance to the starting value: from 50, 91 pixels would give 141 and stop at 100. On
    // the signed gauge the left button doubles the distance, so 90 pixels to the left mean -180,
    // limited to -100.
    struct Case {
        const char* what;
        WORD control;
        int pressX, moveX;
        harness::Button button;
        int value;
    } cases[] = {
        {"click in the left half", 12, 20, 20, harness::Button::Left, 49},
        {"click in the right half", 12, 80, 80, harness::Button::Left, 51},
        {"drag by 10", 12, 40, 50, harness::Button::Left, 60},
        {"drag past the end", 12, 10, 101, harness::Button::Left, 100},
        {"signed: twice the drag", 13, 40, 45, harness::Button::Left, 10},
        {"signed with the right button: the drag", 13, 40, 45, harness::Button::Right, 5},
        {"signed: limited", 13, 90, 0, harness::Button::Left, -100},
    };
    for (const Case& c : cases) {
        // Every row starts afresh from the middle of its gauge, so the rows do not depend on each
        // other.
        WORD start = c.control == 12 ? 50 : 0;
        SetElementState(bar(), c.control, start);
        gCommands.clear();
        int y = c.control == 12 ? 48 : 68;
        press(c.pressX, y, c.button);
        // The click rows send no mouse movement at all, which keeps them apart from a drag of
        // distance 0.
        if (c.moveX != c.pressX) moveTo(c.moveX, y);
        release(c.moveX, y, c.button);
        // A negative value is held in 16 bits, where -100 reads as 65436 unsigned; the cast
        // restores the sign before the comparison.
        EXPECT_EQ(static_cast<std::int16_t>(GetElementState(bar(), c.control)), c.value) << c.what;
        ASSERT_GE(gCommands.size(), 2u) << c.what;
        EXPECT_EQ(gCommands[gCommands.size() - 2], (Command{c.control, c.value})) << c.what;
        // The final command adds 0x10000 to the value, so 60 arrives as 65596. For -100 the sum is
        // 65436, which leaves the high word 0; a receiver has to take the value from the low word
        // as a signed number.
        EXPECT_EQ(gCommands.back(), (Command{c.control, c.value + 0x10000})) << c.what;
    }
}

TEST_F(ElementsTest, ArrowSlidersTakeTheValueUnderTheMouse) {
    press(115, 40);
    // The slider's area starts at y = 10 and one pixel is one unit, so y = 40 gives 30. At y = 200
    // the result would be 190, above the maximum of 100 from its first value word.
    EXPECT_EQ(GetElementState(bar(), 14), 30);
    moveTo(115, 200);
    EXPECT_EQ(GetElementState(bar(), 14), 100) << "limited to the maximum";
    release(115, 200);
    // Press and move each send the bare value; the release repeats it with 513 in the high word.
    EXPECT_EQ(gCommands, (std::vector<Command>{{14, 30}, {14, 100}, {14, MAKELPARAM(100, 513)}}));

    gCommands.clear();
    press(135, 20); // 40 pixels from the arrow at 50: too far for this kind
    release(135, 20);
    EXPECT_TRUE(gCommands.empty());
    EXPECT_EQ(GetElementState(bar(), 15), 50);
    // The arrow for 50 stands at y = 60, so this press is 6 pixels away and is accepted; the value
    // becomes 66 - 10 = 56.
    press(135, 66); // next to the arrow
    release(135, 66);
    EXPECT_EQ(GetElementState(bar(), 15), 56);
    EXPECT_EQ(gCommands.back(), (Command{15, MAKELPARAM(56, 513)}));
}

TEST_F(ElementsTest, ElementAccessByCommand) {
    // Replaces the field's three value words, its red, green and blue. The new colour reaches the
    // screen with the next paint, hence the run until idle before the pixel is read.
    const WORD green[3] = {0, 200, 0};
    EXPECT_EQ(SetElementData(bar(), 18, green, 3), 1);
    harness::runUntilIdle();
    EXPECT_EQ(pixel(160, 80), RGB(0, 200, 0));
    ASSERT_NE(GetElementData(bar(), 18), nullptr);
    EXPECT_EQ(GetElementData(bar(), 18)[1], 200);
    EXPECT_EQ(SetElementState(bar(), 18, 1), 1);
    EXPECT_EQ(GetElementState(bar(), 18), 1);
    EXPECT_EQ(SetElementData(bar(), 99, green, 3), 0) << "no such element";
    EXPECT_EQ(SetElementState(bar(), 99, 1), 0);
    EXPECT_EQ(GetElementData(bar(), 99), nullptr);
}

} // namespace

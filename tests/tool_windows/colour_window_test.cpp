// The colour window: gauges for red, green and blue that mix the first colour, or with the
// right button the second.
#include "tool_window_fixture.h"

#include "document/document.h"
#include "foundation/settings.h"
#include "platform/gdi/dc.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/tooltip.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

// Each test starts with the toolbox and the mixer both open, the first colour orange and the
// second white, so a change can be followed from a gauge to the mixer's colour field and on to the
// toolbox's disc.
class ColourWindowTest : public ToolWindowTest {
protected:
    // The colours are set before the mixer opens, because the first test reads them from its
    // gauges without any further command. The recorded commands are emptied last, so whatever
    // opening and moving the windows sent is not counted.
    void SetUp() override {
        ToolWindowTest::SetUp();
        CurrentDrawingAttributes().firstColor = RGB(255, 128, 0);
        CurrentDrawingAttributes().secondColor = RGB(255, 255, 255);
        toolbox_ = OpenToolbox(owner(), false);
        ASSERT_TRUE(ToggleToolWindow(16000, owner(), 0));
        mixer_ = FindWindow("CC", nullptr);
        ASSERT_TRUE(mixer_);
        SetWindowPos(mixer_, 0, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        harness::runUntilIdle();
        sent().clear();
    }
    HWND mixer() const { return mixer_; }
    HWND toolbox() const { return toolbox_; }
    // The x and y values are client coordinates of the mixer. The clock jumps first so the press
    // can't pair with an earlier click as a double click, and the button goes up only after the
    // move, at the same point.
    void drag(int y, int fromX, int toX, harness::Button b) {
        harness::advanceClock(2000);
        harness::mouseDown(b, harness::clientToScreen(mixer_, fromX, y));
        harness::mouseMoveTo(harness::clientToScreen(mixer_, toX, y));
        harness::mouseUp(b, harness::clientToScreen(mixer_, toX, y));
        harness::runUntilIdle();
    }

private:
    HWND toolbox_ = 0;
    HWND mixer_ = 0;
};

// The gauges work in per cent of 255: 255 reads 100, 128 reads 50 and 0 reads 0. On the green
// gauge x = 40 lies in the filled half and x = 120 beyond it, on the grey.
TEST_F(ColourWindowTest, ShowsTheFirstColourInItsGaugesAndBothColours) {
    char title[16] = "";
    GetWindowText(mixer(), title, sizeof title);
    EXPECT_STREQ(title, "Farben");
    EXPECT_EQ(GetElementState(mixer(), 10), 100);
    EXPECT_EQ(GetElementState(mixer(), 11), 50);
    EXPECT_EQ(GetElementState(mixer(), 12), 0);
    EXPECT_EQ(harness::clientPixel(mixer(), 50, 82), RGB(255, 128, 0));
    EXPECT_EQ(harness::clientPixel(mixer(), 116, 82), RGB(255, 255, 255));
    EXPECT_EQ(harness::clientPixel(mixer(), 40, 36), RGB(0, 255, 0)) << "green, half way";
    EXPECT_EQ(harness::clientPixel(mixer(), 120, 36), RGB(192, 192, 192));
}

TEST_F(ColourWindowTest, LeftDragMixesTheFirstColourAndAppliesItWhenLetGo) {
    drag(36, 60, 80, harness::Button::Left); // green 50 % -> 70 %
    DrawingAttributes& a = CurrentDrawingAttributes();
    // Twenty pixels to the right add twenty per cent: 50 becomes 70, and 70 % of 255 is 178.5,
    // rounded up to 179.
    EXPECT_EQ(a.firstColor, RGB(255, 179, 0));
    EXPECT_EQ(a.secondColor, RGB(255, 255, 255));
    EXPECT_EQ(sentWith(3003), std::vector<LPARAM>{static_cast<LPARAM>(RGB(255, 179, 0))})
        << "applied once, at the end";
    EXPECT_EQ(harness::clientPixel(mixer(), 50, 82), RGB(255, 179, 0));
    EXPECT_EQ(harness::clientPixel(toolbox(), 14, 391), RGB(255, 179, 0)) << "the disc follows";
}

TEST_F(ColourWindowTest, RightDragMixesTheSecondColour) {
    drag(14, 100, 50, harness::Button::Right); // red 100 % -> 50 % of the second colour
    DrawingAttributes& a = CurrentDrawingAttributes();
    // Fifty pixels to the left take 100 % down to 50 %, which is 127.5 and rounds to 128. Green
    // and blue stay at the second colour's 255.
    EXPECT_EQ(a.secondColor, RGB(128, 255, 255));
    EXPECT_EQ(a.firstColor, RGB(255, 128, 0));
    EXPECT_TRUE(sentWith(3003).empty()) << "the selection keeps the first colour";
    EXPECT_EQ(GetElementState(mixer(), 10), 100) << "the gauges show the first colour again";
    EXPECT_EQ(harness::clientPixel(mixer(), 116, 82), RGB(128, 255, 255));
    EXPECT_EQ(harness::clientPixel(toolbox(), 43, 391), RGB(128, 255, 255));
}

TEST_F(ColourWindowTest, ItsElementsHaveTheirOwnNamesNotToolNames) {
    // The mixer's commands 1 and 2 are its colour fields, not tools 1 and 2.
    const struct {
        int x, y;
        const char* name;
    } cases[] = {{80, 14, "Rot in Prozent"}, {80, 58, "Blau in Prozent"},
                 {50, 82, "Erste Farbe (linke Maustaste)"}, {116, 82, "Zweite Farbe (rechte Maustaste)"}};
    for (const auto& c : cases) {
        harness::mouseMoveTo(harness::clientToScreen(mixer(), c.x, c.y));
        // A tip appears only after the pointer has rested, so the clock has to run on before the
        // name is read.
        harness::runFor(700);
        EXPECT_EQ(VisibleToolTip(), c.name);
    }
}

TEST_F(ColourWindowTest, TogglesAndKeepsItsPlace) {
    // SetUp left the window open, so this first toggle closes it; the place is then read back from
    // the settings. The default of -99 makes a missing entry fail instead of passing for a real
    // value.
    ASSERT_TRUE(ToggleToolWindow(16000, owner(), 0));
    EXPECT_EQ(FindWindow("CC", nullptr), 0);
    EXPECT_EQ(ReadSettingInt("color", "x", -99), 300);
    EXPECT_EQ(ReadSettingInt("color", "y", -99), 300);
    // With 2 as the last argument the window opens rolled up, and the same 2 is what the saved
    // "on" entry must hold.
    ASSERT_TRUE(ToggleToolWindow(16000, owner(), 2));
    HWND again = FindWindow("CC", nullptr);
    ASSERT_TRUE(again);
    EXPECT_TRUE(IsRolledUp(again));
    SaveToolWindowStates();
    EXPECT_EQ(ReadSettingInt("color", "on", -99), 2);
}

} // namespace

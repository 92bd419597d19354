// Rolling a tool window up by a double click on its caption, opening it for a moment while the
// mouse is over it, and keeping it open by a double click on the caption of that moment.
#include "tool_window_fixture.h"

#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

class RollingTest : public ToolWindowTest {
protected:
    void SetUp() override {
        ToolWindowTest::SetUp();
        toolbox_ = OpenToolbox(owner(), false);
        ASSERT_TRUE(toolbox_);
        SetWindowPos(toolbox_, 0, 600, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        harness::runUntilIdle();
    }
    HWND toolbox() const { return toolbox_; }
    POINT onCaption() const {
        RECT r = windowRect(toolbox_);
        return POINT{r.left + 30, r.top + 5};
    }
    static POINT farAway() { return POINT{50, 700}; }
    void doubleClickCaption() {
        harness::advanceClock(2000);
        harness::click(harness::Button::Left, onCaption());
        harness::click(harness::Button::Left, onCaption());
        harness::runUntilIdle();
    }
    void moveTo(POINT p) {
        harness::mouseMoveTo(p);
        harness::runUntilIdle();
    }
    int clientHeight() const {
        RECT c{};
        GetClientRect(toolbox_, &c);
        return c.bottom;
    }
    bool hasSystemMenu() const { return (GetWindowLong(toolbox_, GWL_STYLE) & WS_SYSMENU) != 0; }

private:
    HWND toolbox_ = 0;
};

TEST_F(RollingTest, DoubleClickOnTheCaptionRollsUpAndOpensAgain) {
    doubleClickCaption();
    EXPECT_LT(clientHeight(), 10);
    EXPECT_TRUE(IsRolledUp(toolbox()));
    EXPECT_FALSE(hasSystemMenu());
    EXPECT_EQ(windowRect(toolbox()).top, 200) << "rolling keeps the place";

    // Still over the caption after rolling up, the window does not open for a moment.
    moveTo(POINT{onCaption().x + 2, onCaption().y});
    EXPECT_TRUE(IsRolledUp(toolbox()));
    EXPECT_LT(clientHeight(), 10);

    doubleClickCaption();
    EXPECT_EQ(clientHeight(), 405);
    EXPECT_TRUE(hasSystemMenu());
    EXPECT_FALSE(IsRolledUp(toolbox()));
}

TEST_F(RollingTest, OpensForAMomentWhileTheMouseIsOverIt) {
    doubleClickCaption();
    moveTo(farAway()); // the mouse leaves the rolled-up window
    ASSERT_LT(clientHeight(), 10);

    moveTo(onCaption());
    EXPECT_EQ(clientHeight(), 405) << "opened for a moment";
    EXPECT_TRUE(IsRolledUp(toolbox())) << "and still counted as rolled up";
    // Inside the picture it stays open and its buttons work.
    RECT r = windowRect(toolbox());
    moveTo(POINT{r.left + 14, r.top + 100});
    EXPECT_EQ(clientHeight(), 405);

    moveTo(farAway());
    EXPECT_LT(clientHeight(), 10) << "rolled up again when the mouse leaves";
    EXPECT_EQ(windowRect(toolbox()).left, 600);
    EXPECT_EQ(windowRect(toolbox()).top, 200);
}

TEST_F(RollingTest, DoubleClickOnTheCaptionOfAMomentKeepsItOpen) {
    doubleClickCaption();
    moveTo(farAway());
    moveTo(onCaption());
    ASSERT_EQ(clientHeight(), 405);
    doubleClickCaption();
    EXPECT_TRUE(hasSystemMenu());
    moveTo(farAway());
    EXPECT_EQ(clientHeight(), 405) << "open for good";
    EXPECT_FALSE(IsRolledUp(toolbox()));
}

TEST_F(RollingTest, AMomentNeedsTheProgramActive) {
    doubleClickCaption();
    moveTo(farAway());
    SetActiveWindow(0);
    if (GetActiveWindow() != 0) GTEST_SKIP() << "the layer keeps a window active";
    moveTo(onCaption());
    EXPECT_LT(clientHeight(), 10);
}

} // namespace

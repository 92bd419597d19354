// The tool windows in the running program: the toolbox of a plain start, tools chosen with it
// reach the document, the colour menu, the hand-over between frames and the states kept for
// the next start.
#include "../shell/shell_fixture.h"

#include "document/document.h"
#include "foundation/settings.h"
#include "platform/harness/harness.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

using ProgramToolWindows = ShellTest;

// Looks the window up afresh on each call, so the tests get no stale handle after a close or a
// restart, and 0 while there is no toolbox.
HWND toolbox() {
    return FindWindow("WC", nullptr);
}

// Takes client coordinates of the toolbox. The clock moves on first so that two clicks in a row
// stay single clicks.
void clickToolboxAt(int x, int y, harness::Button button = harness::Button::Left) {
    harness::advanceClock(2000);
    harness::click(button, harness::clientToScreen(toolbox(), x, y));
}

TEST_F(ProgramToolWindows, PlainStartShowsTheToolboxAndTheColourMenu) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    ASSERT_TRUE(toolbox());
    // After a plain start the strip owns the toolbox, not the document frame.
    EXPECT_EQ(GetWindow(toolbox(), GW_OWNER), Shell().strip);
    EXPECT_EQ(FindWindow("inf", nullptr), 0) << "the information window ends with the start";
    HMENU colours = GetSubMenu(Shell().mainMenu, 6);
    ASSERT_TRUE(colours) << "\"F&arbe\" became a popup";
    EXPECT_EQ(GetMenuItemCount(colours), 32);
}

TEST_F(ProgramToolWindows, ToolChosenInTheToolboxBecomesTheDocumentsTool) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    ASSERT_TRUE(toolbox());
    // Points are centres of cells in the 29-pixel grid: column 1 is at 29 + 14 = 43, and row 8 at
    // 8 * 29 + 14 = 246. The right button chooses a tool to keep, the left one for a single use;
    // the left clicks after the right one show that the flag is cleared again.
    struct Case {
        int x, y;
        harness::Button button;
        WORD tool;
        bool keep;
    } cases[] = {
        {14, 8 * 29 + 14, harness::Button::Left, 406, false}, // rectangle
        {43, 9 * 29 + 14, harness::Button::Right, 408, true}, // polygon, kept
        {14, 14, harness::Button::Left, 401, false},          // selection
        {43, 14, harness::Button::Left, 400, false},          // text
    };
    for (const Case& c : cases) {
        clickToolboxAt(c.x, c.y, c.button);
        runUntilIdle();
        // A click passes from the toolbox through the router to the document, and the router then
        // marks the button, so all three places are compared.
        EXPECT_EQ(Doc().tool, c.tool);
        EXPECT_EQ(Routing().toolChosenByKey, c.keep) << c.tool;
        EXPECT_EQ(GetElementState(toolbox(), c.tool), 1) << "the router told the toolbox";
    }
}

TEST_F(ProgramToolWindows, ColourItemsSetFirstAndWithCtrlSecondColour) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    HWND frame = documentFrames().at(0);
    // Menu commands are 1200 plus the entry number. Without Ctrl the colour goes to the first
    // colour.
    SendMessage(frame, WM_COMMAND, 1211, 0); // entry 11: red
    runUntilIdle();
    EXPECT_EQ(CurrentDrawingAttributes().firstColor, RGB(255, 0, 0));
    harness::keyDown(VK_CONTROL);
    // The key press is processed before the command goes out, and Ctrl is let go only after
    // SendMessage has returned, so it is down during the whole handling.
    runUntilIdle();
    SendMessage(frame, WM_COMMAND, 1223, 0); // entry 23: blue
    harness::keyUp(VK_CONTROL);
    runUntilIdle();
    // The red set before must survive, which shows that Ctrl redirects the colour and does not set
    // both.
    EXPECT_EQ(CurrentDrawingAttributes().firstColor, RGB(255, 0, 0));
    EXPECT_EQ(CurrentDrawingAttributes().secondColor, RGB(0, 0, 255));
    EXPECT_EQ(harness::clientPixel(toolbox(), 43, 391), RGB(0, 0, 255)) << "the disc shows it";
}

TEST_F(ProgramToolWindows, ClosingAFrameHandsTheToolboxToTheNext) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    runUntilIdle();
    ASSERT_TRUE(second);
    ASSERT_EQ(documentFrames().size(), 2u);
    // With two frames open the older one is at index 1; index 0 held it while it was alone.
    HWND first = documentFrames().at(1);
    SendMessage(second, WM_CLOSE, 0, 0);
    runUntilIdle();
    ASSERT_TRUE(toolbox()) << "the toolbox outlives the frame";
    // Windows destroys owned windows along with their owner, so the toolbox can outlive the closed
    // frame only by having another owner in time.
    EXPECT_EQ(GetWindow(toolbox(), GW_OWNER), first);
    // The next tool still reaches the document through the new owner.
    clickToolboxAt(14, 12 * 29 + 14);
    runUntilIdle();
    EXPECT_EQ(Doc().tool, 427);
}

TEST_F(ProgramToolWindows, ActivatingAFrameShowsItsToolInTheToolbox) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    // Taken before the second document opens, because the order of the list changes then.
    HWND first = documentFrames().at(0);
    clickToolboxAt(14, 9 * 29 + 14, harness::Button::Right); // ellipse, kept
    runUntilIdle();
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    runUntilIdle();
    ASSERT_TRUE(second);
    // Row 4, column 1 is command 417. It is chosen while the second document is active, so the
    // first one keeps 412.
    clickToolboxAt(43, 4 * 29 + 14, harness::Button::Right); // polyline, kept
    runUntilIdle();
    ASSERT_EQ(GetElementState(toolbox(), 417), 1);

    // There is one toolbox for all documents, so activation has to press the button of the newly
    // active document and release the other's. Going back and forth checks both directions.
    SetActiveWindow(first);
    runUntilIdle();
    EXPECT_EQ(GetElementState(toolbox(), 412), 1) << "the first document's tool";
    EXPECT_EQ(GetElementState(toolbox(), 417), 0);
    SetActiveWindow(second);
    runUntilIdle();
    EXPECT_EQ(GetElementState(toolbox(), 417), 1);
    EXPECT_EQ(GetElementState(toolbox(), 412), 0);
}

TEST_F(ProgramToolWindows, ToolboxStateComesBackAtTheNextStart) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    ASSERT_TRUE(toolbox());
    // A place well inside the screen, so that the limits on tool windows do not alter it on saving
    // or reopening.
    SetWindowPos(toolbox(), 0, 400, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RollToolWindow(toolbox(), rollmode::kRollUp);
    SendMessage(documentFrames().at(0), WM_CLOSE, 0, 0);
    runUntilIdle();
    // The whole ending is run, last frame first and then ShutDown, before the settings are read.
    // The second start in the same process depends on these values.
    ShutDown();
    EXPECT_EQ(ReadSettingInt("werk", "on", -99), 2);
    EXPECT_EQ(ReadSettingInt("werk", "x", -99), 400);
    EXPECT_EQ(ReadSettingInt("werk", "y", -99), 150);

    ASSERT_TRUE(startProgram());
    runUntilIdle();
    ASSERT_TRUE(toolbox());
    // The toolbox() call finds the new window here; its rolled-up state comes from the saved 2,
    // its place from x and y.
    EXPECT_TRUE(IsRolledUp(toolbox()));
    RECT r{};
    GetWindowRect(toolbox(), &r);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 150);
}

} // namespace

// The page sidebar of a running document window: the shown pages, clicks, dragging the row and
// the strip's right end.
#include <gtest/gtest.h>

#include "document/document.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell_fixture.h"
#include "ui/sidebar/page_sidebar.h"
#include "view/view_layout.h"

namespace {

// Drives the sidebar of a real document window through simulated mouse input. Doc() is read after
// SelectDocument(view), so the helpers select the view again once they have let messages run.
class PageSidebar : public ShellTest {
protected:
    HWND frame = 0;
    HWND view = 0;
    HWND strip = 0;

    // Returns false when the program does not start or the new document has no sidebar strip.
    // ResetSidebar comes first so that nothing from an earlier test's sidebar reaches this one.
    bool open() {
        ResetSidebar();
        if (!startProgram()) return false;
        runUntilIdle();
        frame = TopmostDocumentWindow();
        view = ViewOfFrame(frame);
        SelectDocument(view);
        strip = Doc().sidebarWindow;
        return strip != 0;
    }
    // Sets the count directly in the document, then refits the sidebar and lays out the view so
    // that the strip's window follows. The count is stored in a byte, so it must stay below 256.
    void showBoxes(int count) {
        SelectDocument(view);
        Doc().sidebarPageBoxes = static_cast<BYTE>(count);
        FitSidebar();
        LayoutView(layoutmode::kNormal);
        runUntilIdle();
        SelectDocument(view);
    }
    // Moves one pixel at a time and runs the messages after each step, so the strip sees the whole
    // path. The loop ends after toX itself; with equal ends it makes no move at all.
    void dragRow(int fromX, int toX) {
        harness::mouseDown(harness::Button::Left, harness::clientToScreen(strip, fromX, 14));
        runUntilIdle();
        const int step = fromX < toX ? 1 : -1;
        for (int x = fromX + step; x != toX + step; x += step) {
            harness::mouseMoveTo(harness::clientToScreen(strip, x, 14));
            runUntilIdle();
        }
        harness::mouseUp(harness::Button::Left, harness::clientToScreen(strip, toX, 14));
        runUntilIdle();
        SelectDocument(view);
    }
};

TEST_F(PageSidebar, OpeningShowsTheCurrentPageFirstAndHighlighted) {
    ASSERT_TRUE(open());
    SendMessage(frame, WM_COMMAND, sidebarcmd::kToggle, 0);
    SelectDocument(view);
    EXPECT_EQ(Doc().sidebarWindow, 0);
    EXPECT_EQ(Doc().docFlags & doc::kSidebar, 0);
    Doc().sidebarPageBoxes = 10;
    Doc().currentPage.number = 57;
    SendMessage(frame, WM_COMMAND, sidebarcmd::kToggle, 0);
    runUntilIdle();
    SelectDocument(view);
    // Toggling off destroyed the old strip, so its handle has to be fetched again.
    strip = Doc().sidebarWindow;
    ASSERT_TRUE(strip);
    // firstShown counts from 0: page 57 in the first box gives 56.
    EXPECT_EQ(Sidebar().firstShown, 56);
    RECT r{};
    GetClientRect(strip, &r);
    EXPECT_EQ(r.right, 10 * 20 + 12);
    // The first symbol (page 57) is grey inside, the second light grey.
    EXPECT_EQ(harness::clientPixel(strip, 7 + 3, 24), RGB(128, 128, 128));
    EXPECT_EQ(harness::clientPixel(strip, 27 + 3, 24), RGB(192, 192, 192));
}

TEST_F(PageSidebar, AClickGoesToThePage) {
    ASSERT_TRUE(open());
    showBoxes(6);
    // Boxes are 20 px wide and start at x = 7, so 7 + 2 * 20 + 9 = 56 lies in the middle of the
    // third box.
    const POINT at = harness::clientToScreen(strip, 7 + 2 * 20 + 9, 14);
    harness::mouseDown(harness::Button::Left, at);
    runUntilIdle();
    EXPECT_EQ(Sidebar().markedPage, 3);
    harness::mouseUp(harness::Button::Left, at);
    runUntilIdle();
    EXPECT_EQ(Sidebar().clickedPage, 3);
    SelectDocument(view);
    EXPECT_EQ(Doc().currentPage.number, 3);
    EXPECT_EQ(Sidebar().markedPage, 1); // the click's mark is taken back; the page left is marked
}

TEST_F(PageSidebar, DraggingTheRowScrollsByWholeBoxes) {
    ASSERT_TRUE(open());
    showBoxes(8);
    // Each drag continues from the row the last one left. From 0, -25 px is 1.25 boxes and gives
    // 1; -35 px is 1.75 boxes, rounded to 2, and gives 3; 40 px goes back two to 1; 60 px would
    // reach -2 and stops at 0.
    const struct {
        int by;
        LONG first;
    } cases[] = {{-25, 1}, {-35, 3}, {40, 1}, {60, 0}};
    for (const auto& c : cases) {
        dragRow(100, 100 + c.by);
        EXPECT_EQ(Sidebar().firstShown, c.first) << c.by;
        EXPECT_EQ(Sidebar().pixelShift, 0);
    }
}

TEST_F(PageSidebar, DraggingTheRightEndChangesTheBoxCountWithinLimits) {
    ASSERT_TRUE(open());
    showBoxes(3);
    RECT r{};
    GetClientRect(strip, &r);
    const int endX = r.right - 2;
    harness::mouseDown(harness::Button::Left, harness::clientToScreen(strip, endX, 14));
    runUntilIdle();
    harness::mouseMoveTo(harness::clientToScreen(strip, endX + 50, 14));
    runUntilIdle();
    harness::mouseUp(harness::Button::Left, harness::clientToScreen(strip, endX + 50, 14));
    runUntilIdle();
    SelectDocument(view);
    // 50 px is two and a half boxes, and only the two whole ones are added to the three.
    EXPECT_EQ(Doc().sidebarPageBoxes, 5);
    // Far beyond the window: at most the frame's width - 128.
    GetClientRect(strip, &r);
    harness::mouseDown(harness::Button::Left, harness::clientToScreen(strip, r.right - 2, 14));
    runUntilIdle();
    harness::mouseMoveTo(harness::clientToScreen(strip, r.right + 3000, 14));
    runUntilIdle();
    harness::mouseUp(harness::Button::Left, harness::clientToScreen(strip, r.right + 3000, 14));
    runUntilIdle();
    SelectDocument(view);
    RECT frameClient{};
    GetClientRect(frame, &frameClient);
    EXPECT_LE(Doc().sidebarPageBoxes * 20 + 12, frameClient.right - 128);
    EXPECT_GE(Doc().sidebarPageBoxes, 1);
    EXPECT_LE(Doc().sidebarPageBoxes, 32);
    GetClientRect(strip, &r);
    // The window must have been resized to the limited count, not left at the width the mouse
    // asked for.
    EXPECT_EQ(r.right, Doc().sidebarPageBoxes * 20 + 12);
}

} // namespace

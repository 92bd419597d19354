/*
 * Drives a document window through commands, scroll messages, wheel events and mouse drags, then
 * checks the document's scroll, zoom and margins, the scroll bars, drawn pixels and status texts.
 * Tests that need the window begin with open(), which starts the program and selects its document;
 * after processing events they select it again before reading Doc(), which refers to the selected
 * document. Expected sizes rest on pixels = units * zoom / 10000, with zoom 300 as 100 %. The last
 * test runs the built program as a process of its own and exists only when QUILLSET_PROGRAM is
 * defined.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QImage>

#include "document/document.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell_fixture.h"
#include "ui/scroll_bar.h"
#include "view/margin_drag.h"
#include "view/status.h"
#include "view/view_geometry.h"
#include "view/view_layout.h"

namespace {

// The client rectangle is a snapshot taken in open(); it does not follow a later change of the
// frame's size.
struct Window {
    HWND frame = 0;
    HWND view = 0;
    RECT client{};
};

// Both corners go from screen to frame client coordinates, so the result compares directly with
// Window::client.
RECT childRect(HWND frame, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(frame, &a);
    ScreenToClient(frame, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

class ViewWindow : public ShellTest {
protected:
    Window open() {
        Window w;
        // A failed start leaves the handles 0, which the ASSERT_TRUE(w.view) after each open()
        // turns into a test failure.
        if (!startProgram()) return w;
        runUntilIdle();
        w.frame = TopmostDocumentWindow();
        w.view = ViewOfFrame(w.frame);
        SelectDocument(w.view);
        GetClientRect(w.frame, &w.client);
        return w;
    }
};

TEST_F(ViewWindow, NewDocumentLaysOutViewBarsAndSidebarPlace) {
    Window w = open();
    ASSERT_TRUE(w.view);
    const DocumentRecord& d = Doc();
    EXPECT_EQ(d.zoomX, 300);
    HWND vBar = ViewScrollBar(w.frame, kVerticalBarId);
    HWND hBar = ViewScrollBar(w.frame, kHorizontalBarId);
    ASSERT_TRUE(vBar && hBar);
    // An A4 page at 100 % is higher than the window but narrower.
    EXPECT_TRUE(IsWindowVisible(vBar));
    EXPECT_FALSE(IsWindowVisible(hBar));
    RECT view = childRect(w.frame, w.view);
    EXPECT_EQ(view.right, w.client.right - 16);
    EXPECT_EQ(view.bottom, w.client.bottom - 16); // the sidebar's row
    RECT v = childRect(w.frame, vBar);
    EXPECT_EQ(v.left, w.client.right - 16);
    EXPECT_EQ(v.bottom, view.bottom);
    ScrollBarData data = GetScrollBarData(vBar);
    // The bar's page is 32 px less than the view's height: bottom - 48 against bottom - 16.
    EXPECT_EQ(data.page, w.client.bottom - 48);
    // Rulers' room: the paper starts 26 px below the top; centred across.
    QImage shot = harness::clientImage(w.view);
    ASSERT_FALSE(shot.isNull());
    // The left margin of 2500 units is 75 px at zoom 300; the paper begins that far left of the
    // type area.
    const int paperLeft = -d.originX - 75;
    EXPECT_EQ(qGray(shot.pixel(paperLeft - 1, 200)), 0);            // frame
    EXPECT_EQ(shot.pixel(paperLeft + 2, 26) & 0xFFFFFF, 0xC0C0C0u); // paper of the new document
    EXPECT_EQ(shot.pixel(paperLeft + 2, 24) & 0xFFFFFF, 0x808080u);
    // 21000 units of paper width make 630 px at zoom 300; half of what is left over lies on each
    // side.
    EXPECT_NEAR(paperLeft, (view.right - 630) / 2, 16);
}

TEST_F(ViewWindow, ScrollingThroughTheBarMovesThePicture) {
    Window w = open();
    ASSERT_TRUE(w.view);
    QImage before = harness::clientImage(w.view);
    SendMessage(w.view, kScrollViewVertically, 0, 40);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().scrollY, 40);
    EXPECT_EQ(GetScrollBarData(ViewScrollBar(w.frame, kVerticalBarId)).position, 40);
    QImage after = harness::clientImage(w.view);
    int differing = 0;
    // Row y + 40 of the old picture must have become row y of the new one. The loop ends 40 rows
    // early so that both reads stay inside the images, and the steps of 7 and 5 only sample the
    // pixels.
    for (int y = 0; y + 40 < before.height(); y += 7)
        for (int x = 0; x < before.width(); x += 5)
            differing += before.pixel(x, y + 40) != after.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // Scrolling back past the start stops at 0.
    SendMessage(w.view, kScrollViewVertically, 0, -1000);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().scrollY, 0);
}

// A point near the lower end of a child window, in screen coordinates (the tool windows float
// over the upper right of the document window).
POINT lowerEndOf(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    return POINT{(r.left + r.right) / 2, r.bottom - 4};
}

TEST_F(ViewWindow, TheWheelScrollsFromViewBarAndSidebarAndZoomsWithCtrl) {
    Window w = open();
    ASSERT_TRUE(w.view);
    HWND vBar = ViewScrollBar(w.frame, kVerticalBarId);
    const LONG arrow = GetScrollBarData(vBar).arrowStep;
    // With a step of 0 every position below would be 0 and the test would pass without any
    // scrolling.
    ASSERT_GT(arrow, 0);
    // One notch towards the user scrolls three arrow steps down, through Qt's event.
    harness::qtWheelEvent(w.view, 200, 200, -120);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().scrollY, 3 * arrow);
    EXPECT_EQ(GetScrollBarData(vBar).position, 3 * arrow);
    // Half notches (touchpads) add up; a whole notch away from the user goes back up.
    harness::qtWheelEvent(w.view, 200, 200, 60);
    runUntilIdle();
    SelectDocument(w.view);
    // The first 60 of the 120 that make a notch is only held, so the position has not moved yet.
    EXPECT_EQ(Doc().scrollY, 3 * arrow);
    harness::qtWheelEvent(w.view, 200, 200, 60);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().scrollY, 0);
    // Over the scroll bar and over the page sidebar the view scrolls as well.
    harness::wheel(lowerEndOf(vBar), -2);
    runUntilIdle();
    SelectDocument(w.view);
    // Two notches down from 0 give 2 * 3 = 6 arrow steps; the single notch back over the sidebar
    // then leaves 3.
    EXPECT_EQ(Doc().scrollY, 6 * arrow);
    ASSERT_TRUE(Doc().sidebarWindow);
    harness::wheel(lowerEndOf(Doc().sidebarWindow), 1);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().scrollY, 3 * arrow);

    // Ctrl: the levels of the zoom menu, one a notch: 100 -> 125 -> 150, then down to 75.
    harness::qtWheelEvent(w.view, 200, 200, 120, Qt::ControlModifier);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().zoomX, 375);
    harness::qtWheelEvent(w.view, 200, 200, 120, Qt::ControlModifier);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().zoomX, 450);
    // One event carries three notches, and each must take its own level: 150 -> 125 -> 100 -> 75,
    // which is zoom 225.
    harness::qtWheelEvent(w.view, 200, 200, -360, Qt::ControlModifier);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_EQ(Doc().zoomX, 225);

    // Shift: sideways, on a page wider than the window.
    SendMessage(w.view, WM_COMMAND, zoomcmd::k400, 0);
    SelectDocument(w.view);
    HWND hBar = ViewScrollBar(w.frame, kHorizontalBarId);
    // At 400 % the paper is 21000 * 1200 / 10000 = 2520 px wide. A hidden bar would mean there is
    // no room to scroll sideways.
    ASSERT_TRUE(IsWindowVisible(hBar));
    // The starting points are read after the zoom, so the checks do not depend on where the zoom
    // command leaves the view.
    const LONG x = Doc().scrollX;
    const LONG y = Doc().scrollY;
    harness::qtWheelEvent(w.view, 200, 200, -120, Qt::ShiftModifier);
    runUntilIdle();
    SelectDocument(w.view);
    EXPECT_GT(Doc().scrollX, x);
    EXPECT_EQ(Doc().scrollY, y);
}

// Command numbers fall as the zoom rises, and the result is the nearest level strictly beyond the
// given percentage: from 110 % inwards 1004 (125 %), outwards 1005 (100 %). Percentages outside
// the menu come back to its nearest end, while going further out from an end gives 0.
TEST(WheelZoom, NextLevelOfTheZoomMenu) {
    const struct {
        int percent;
        bool in;
        WORD command; // 1000 = 400 % ... 1008 = 25 %, 0 = none
    } cases[] = {
        {100, true, 1004}, {100, false, 1006}, {110, true, 1004}, {110, false, 1005},
        {400, true, 0},    {25, false, 0},     {10, true, 1008},  {500, false, 1000},
        {300, true, 1000}, {50, false, 1008},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WheelZoomCommand(c.percent, c.in), c.command) << c.percent << (c.in ? " in" : " out");
}

TEST_F(ViewWindow, ZoomCommandsClampBeepAndFit) {
    Window w = open();
    ASSERT_TRUE(w.view);
    SendMessage(w.view, WM_COMMAND, zoomcmd::k400, 0);
    SelectDocument(w.view);
    EXPECT_EQ(Doc().zoomX, 1200);
    EXPECT_EQ(Doc().zoomY, 1200);
    EXPECT_EQ(Doc().scrollX % 8, 0);
    ASSERT_FALSE(harness::statusTexts().empty());
    EXPECT_EQ(harness::statusTexts().back(), "Zoom: 400%");
    // Counted here so that beeps from the start or from the commands above do not matter.
    const size_t beeps = harness::beeps().size();
    SetZoom(10, 10, zoomcmd::kMagnifyIn); // 800 % is clamped to 400 %: no change, a beep
    EXPECT_EQ(Doc().zoomX, 1200);
    ASSERT_EQ(harness::beeps().size(), beeps + 1);
    EXPECT_EQ(harness::beeps().back(), static_cast<UINT>(-1));
    SendMessage(w.view, WM_COMMAND, zoomcmd::kNormalSize, 0);
    SelectDocument(w.view);
    EXPECT_EQ(Doc().zoomX, 300);
    EXPECT_TRUE(IsWindowVisible(ViewScrollBar(w.frame, kVerticalBarId)));

    SendMessage(w.view, WM_COMMAND, zoomcmd::kFitPage, 0);
    SelectDocument(w.view);
    EXPECT_TRUE(Doc().viewFlags & doc::kFitPage);
    const LONG availableHeight = w.client.bottom - 74;
    // The paper's height decides the fit: 600 px available, for example, would give 600 * 10000 /
    // 29700 = 202. The tolerance of 1 allows for rounding to a whole zoom value.
    EXPECT_NEAR(Doc().zoomX, availableHeight * 10000.0 / 29700, 1);
    // The whole page fits: no vertical bar.
    EXPECT_FALSE(IsWindowVisible(ViewScrollBar(w.frame, kVerticalBarId)));
    SendMessage(w.view, WM_COMMAND, 1006, 0); // 75 % leaves the fit mode
    SelectDocument(w.view);
    EXPECT_FALSE(Doc().viewFlags & (doc::kFitPage | doc::kFitWidth));
    EXPECT_EQ(Doc().zoomX, 225);
}

// The count of pixels of exactly this grey serves as the measure of how much progress is drawn;
// the mask drops the alpha byte.
int darkGreyPixels(const QImage& caption) {
    int n = 0;
    for (int y = 0; y < caption.height(); ++y)
        for (int x = 0; x < caption.width(); ++x)
            n += (caption.pixel(x, y) & 0xFFFFFF) == 0x404040;
    return n;
}

TEST_F(ViewWindow, StatusAndProgressInTheCaptionStrip) {
    Window w = open();
    ASSERT_TRUE(w.view);
    ResetStatus();
    const size_t shown = harness::statusTexts().size();
    ShowStatus(kStatusZoom, 150);
    ShowStatus(kStatusZoom, 150); // unchanged: not shown again
    ASSERT_EQ(harness::statusTexts().size(), shown + 1);
    EXPECT_EQ(harness::statusTexts().back(), "Zoom: 150%");
    ShowStatus(0);
    EXPECT_EQ(harness::statusTexts().back(), "");
    Doc().fileFlags |= doc::kNoStatusInTitle;
    ShowStatus(kStatusZoom, 75);
    // The two additions are the 150 % text and the empty one; the 75 % text was held back by the
    // flag.
    EXPECT_EQ(harness::statusTexts().size(), shown + 2);
    Doc().fileFlags &= static_cast<WORD>(~doc::kNoStatusInTitle);
    ShowStatus(110, 123456789L); // "Rand: %ld mm"
    EXPECT_EQ(harness::statusTexts().back(), "Rand: 123456789 mm");

    ReportProgress(5, 0); // no total: nothing
    EXPECT_EQ(darkGreyPixels(harness::captionImage(w.frame)), 0);
    // The figures are large on purpose of range: 30000000 * 100 no longer fits a signed 32-bit
    // number, so a percentage computed that way would come out wrong.
    ReportProgress(30000000, 40000000);
    const int done75 = darkGreyPixels(harness::captionImage(w.frame));
    EXPECT_GT(done75, 0);
    harness::advanceClock(50); // too soon to draw again
    ReportProgress(10000000, 40000000);
    EXPECT_EQ(darkGreyPixels(harness::captionImage(w.frame)), done75);
    harness::advanceClock(101);
    ReportProgress(10000000, 40000000);
    // 50 + 101 = 151 have passed on the clock since the 75 % drawing, so the smaller share is
    // drawn now.
    EXPECT_LT(darkGreyPixels(harness::captionImage(w.frame)), done75);
    // The end asks the frame to redraw its frame and caption.
    harness::advanceClock(101);
    ReportProgress(40000000, 40000000);
    MSG msg{};
    // The message is looked for in the queue before any idle run, which could take it out and
    // dispatch it.
    EXPECT_TRUE(PeekMessage(&msg, w.frame, kProgressDone, kProgressDone, PM_NOREMOVE));
}

// The casts keep the low 16 bits, so a negative coordinate survives: -5 travels as 0xFFFB and
// reads as -5 again when taken as a signed 16-bit value.
LPARAM at(LONG x, LONG y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

TEST_F(ViewWindow, DraggingMarginHandlesMovesTheTypeArea) {
    Window w = open();
    ASSERT_TRUE(w.view);
    PageLayout l = ComputePageLayout(1, false);
    const LONG x = l.marginPx.left;
    const LONG y = l.paperPx.top;
    // A handle sits where the margin line meets the paper's edge and reaches 3 px: 3 px away still
    // hits, 4 px misses.
    EXPECT_EQ(MarginHandleAt(POINT{x + 3, y - 3}), margin::kLeft);
    EXPECT_EQ(MarginHandleAt(POINT{x + 4, y}), margin::kNone);
    EXPECT_EQ(MarginHandleAt(POINT{l.paperPx.right, l.marginPx.bottom}), margin::kBottom);

    // 30 px right at 100 %: 10 mm more margin.
    SendMessage(w.view, WM_LBUTTONDOWN, 0, at(x + 1, y));
    SendMessage(w.view, WM_MOUSEMOVE, 0, at(x + 30, y + 100));
    EXPECT_EQ(harness::statusTexts().back(), "Rand: 35 mm");
    SendMessage(w.view, WM_LBUTTONUP, 0, at(x + 30, y + 100));
    SelectDocument(w.view);
    // 30 px * 10000 / 300 = 1000 units on top of 2500. The press was at x + 1, so the margin goes
    // to the pointer's place; moving it by the 29 px travelled would give about 3467.
    EXPECT_EQ(Doc().marginRect.left, 3500);
    EXPECT_EQ(Doc().marginRect.right, 18500); // the other edges stay

    // The bottom margin is held to a third of the paper's height.
    l = ComputePageLayout(1, false);
    SendMessage(w.view, WM_LBUTTONDOWN, 0, at(l.paperPx.left, l.marginPx.bottom));
    // No move is sent in between: the release alone must apply the pointer's position.
    SendMessage(w.view, WM_LBUTTONUP, 0, at(l.paperPx.left, l.paperPx.top));
    SelectDocument(w.view);
    // One pixel is 33.3 units at zoom 300, so 34 allows an error of one pixel.
    EXPECT_NEAR(Doc().marginRect.bottom, 29700 - 9900, 34);

    // Without margins shown there are no handles.
    Doc().viewFlags &= static_cast<BYTE>(~doc::kShowPageEdges);
    l = ComputePageLayout(1, false);
    EXPECT_EQ(MarginHandleAt(POINT{l.marginPx.left, l.paperPx.top}), margin::kNone);
}

// A zoom of 0 and one of 5000 both return to 300, not to the nearer end of the allowed range.
TEST_F(ViewWindow, ZoomOutOfRangeIsBroughtBackByTheLayout) {
    Window w = open();
    ASSERT_TRUE(w.view);
    Doc().zoomX = Doc().zoomY = 0;
    LayoutView(layoutmode::kRepaint);
    EXPECT_EQ(Doc().zoomX, 300);
    Doc().zoomX = Doc().zoomY = 5000;
    LayoutView(layoutmode::kRepaint);
    EXPECT_EQ(Doc().zoomY, 300);
}

#ifdef QUILLSET_PROGRAM
int runProgram(const std::string& arguments, const std::string& config) {
    std::string command = "env QT_QPA_PLATFORM= QUILLSET_CONFIG_DIR='" + config + "' '" +
                          QUILLSET_PROGRAM + "' " + arguments + " 2>/dev/null";
    int status = std::system(command.c_str());
    // std::system returns a wait status, from which the exit code has to be extracted; -1 matches
    // none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ViewWindow, ExportPngWritesThePagesWithoutADisplay) {
    const std::string out = folder() + "/png";
    std::filesystem::create_directories(out);
    ASSERT_EQ(runProgram("--export-png '" + out + "' --zoom 50", configFolder()), 0);
    QImage page(QString::fromStdString(out + "/page-001.png"));
    ASSERT_FALSE(page.isNull());
    // At 50 % the paper's edges round to -37 ... 277 across and -37 ... 408 down.
    EXPECT_EQ(page.width(), 314 + 23);
    // 408 + 37 = 445 px of paper height, and the same 23 px are added as across.
    EXPECT_EQ(page.height(), 445 + 23);
    // An export must leave no settings file behind in the configuration folder.
    EXPECT_FALSE(std::filesystem::exists(configFolder() + "/quillset.ini"));
    EXPECT_EQ(runProgram("--export-png '" + out + "' --zoom 900", configFolder()), 1);
    // The new document has a single page, so page 2 is an error.
    EXPECT_EQ(runProgram("--export-png '" + out + "' --page 2", configFolder()), 1);
    // A folder that is not there yet is made.
    EXPECT_EQ(runProgram("--export-png '" + folder() + "/missing/below'", configFolder()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder() + "/missing/below/page-001.png"));
    EXPECT_EQ(runProgram("--export-png '" + out + "' '" + folder() + "/none.dtp'", configFolder()),
              1);
    // Exit code 2 stands for an incomplete command line, here a page without an export and then an
    // export without a folder; requests that are complete but cannot be met gave 1.
    EXPECT_EQ(runProgram("--page 1", configFolder()), 2);
    EXPECT_EQ(runProgram("--export-png", configFolder()), 2);
}
#endif

} // namespace

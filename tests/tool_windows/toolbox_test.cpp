// The toolbox: its picture and layout, the tool each button sends, the keep flag, the colour
// discs and the button that shows the current tool.
#include "tool_window_fixture.h"

#include <QEvent>
#include <QImage>

#include "document/document.h"
#include "platform/gdi/dc.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/tooltip.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

// Buttons of 28 pixels at a pitch of 29 leave a gap of one pixel: the left column covers x 0 to
// 27, x = 28 belongs to no button, and the right column starts at 29.
constexpr int kCell = 28;
constexpr int kPitch = 29;

// The tools of the toolbox by row, left column first.
constexpr WORD kTools[13][2] = {
    {401, 400}, {403, 402}, {405, 609}, {431, 421}, {407, 417}, {423, 424}, {418, 410},
    {425, 426}, {406, 411}, {412, 408}, {413, 415}, {414, 416}, {427, 419},
};

// Row 13, one past the end of kTools, is valid here too: it is the row of the colour discs, y 377
// to 404, with centres at (14, 391) and (43, 391).
RECT cellOf(int row, int column) {
    return RECT{column * kPitch, row * kPitch, column * kPitch + kCell, row * kPitch + kCell};
}

class ToolboxTest : public ToolWindowTest {
protected:
    // Commands sent while the toolbox opens are dropped, so a test can expect an exact count from
    // its own clicks.
    void SetUp() override {
        ToolWindowTest::SetUp();
        toolbox_ = OpenToolbox(owner(), false);
        ASSERT_TRUE(toolbox_);
        harness::runUntilIdle();
        sent().clear();
    }
    HWND toolbox() const { return toolbox_; }

    // The clock is not moved here. A caller that clicks the same cell twice in a row must advance
    // it first, or the second click counts as a double click and keeps the tool.
    void clickCell(int row, int column, harness::Button button = harness::Button::Left) {
        harness::click(button, centreOnScreen(toolbox_, cellOf(row, column)));
        harness::runUntilIdle();
    }

private:
    HWND toolbox_ = 0;
};

// The height of 405 is thirteen full pitches and one last button, 13 * 29 + 28; the width of 58 is
// two pitches.
TEST_F(ToolboxTest, ClientAreaIsExactlyThePictureAndTitleComesFromTheLayout) {
    RECT client{};
    GetClientRect(toolbox(), &client);
    EXPECT_EQ(client.right, 58);
    EXPECT_EQ(client.bottom, 405);
    char title[16] = "";
    GetWindowText(toolbox(), title, sizeof title);
    EXPECT_STREQ(title, "W ");
    EXPECT_TRUE(GetWindowLong(toolbox(), GWL_STYLE) & WS_SYSMENU);
    // The gap between two buttons belongs to neither: no command.
    harness::click(harness::Button::Left, harness::clientToScreen(toolbox(), 28, 10));
    harness::runUntilIdle();
    EXPECT_TRUE(sentWith(3005).empty());
}

TEST_F(ToolboxTest, EachButtonSendsItsToolToTheOwner) {
    for (int row = 0; row < 13; ++row)
        for (int column = 0; column < 2; ++column) {
            sent().clear();
            clickCell(row, column);
            std::vector<LPARAM> tools = sentWith(3005);
            // This has to stop the test, since the next lines read tools[0]. Exactly one command
            // also shows that press and release together choose the tool once.
            ASSERT_EQ(tools.size(), 1u) << "row " << row << " column " << column;
            EXPECT_EQ(LOWORD(tools[0]), kTools[row][column]) << "row " << row;
            EXPECT_EQ(HIWORD(tools[0]), 0) << "a plain click does not keep the tool";
        }
}

TEST_F(ToolboxTest, RestingOnAButtonShowsTheToolsName) {
    const struct {
        int row, column;
        const char* name;
    } cases[] = {
        {0, 0, "Auswahl"}, {1, 0, "Lupe"},         {8, 0, "Rechteck"},
        {9, 1, "Polygon"}, {7, 1, "Linierte Fläche"}, {13, 1, "Zweite Farbe (Klick tauscht die Farben)"},
    };
    for (const auto& c : cases) {
        harness::mouseMoveTo(centreOnScreen(toolbox(), cellOf(c.row, c.column)));
        // Handling the pending messages alone lets no resting time pass, so no tip may show yet;
        // the 700 ms run below supplies that time.
        harness::runUntilIdle();
        EXPECT_EQ(VisibleToolTip(), "") << "not before the pointer has rested: " << c.name;
        harness::runFor(700);
        EXPECT_EQ(VisibleToolTip(), c.name);
    }
    // A press ends the tip; the gap between buttons has none.
    harness::mouseDown(harness::Button::Left, centreOnScreen(toolbox(), cellOf(8, 0)));
    harness::runUntilIdle();
    EXPECT_EQ(VisibleToolTip(), "");
    harness::mouseUp(harness::Button::Left, centreOnScreen(toolbox(), cellOf(8, 0)));
    harness::mouseMoveTo(harness::clientToScreen(toolbox(), 28, 10));
    harness::runFor(700);
    EXPECT_EQ(VisibleToolTip(), "");
    // Moving on from a shown tip to another button hides it until the pointer rests again.
    harness::mouseMoveTo(centreOnScreen(toolbox(), cellOf(2, 0)));
    harness::runFor(700);
    EXPECT_EQ(VisibleToolTip(), "Textkasten");
    harness::mouseMoveTo(centreOnScreen(toolbox(), cellOf(4, 0)));
    harness::runUntilIdle();
    EXPECT_EQ(VisibleToolTip(), "");
    harness::runFor(700);
    EXPECT_EQ(VisibleToolTip(), "Linie");
}

TEST_F(ToolboxTest, ReleasingOutsideTheButtonSendsNothing) {
    harness::mouseDown(harness::Button::Left, centreOnScreen(toolbox(), cellOf(4, 0)));
    harness::runUntilIdle();
    // The top left pixel of a button tells its state: dark grey while pushed in, white while
    // raised. Row 4 starts at y = 116.
    EXPECT_EQ(harness::clientPixel(toolbox(), 0, 4 * kPitch), 0x808080u) << "drawn pushed in";
    // The point (14, 300) lies on another button, in row 10 (y 290 to 317), so this also shows
    // that a release over a button that was not pressed chooses nothing.
    POINT away = harness::clientToScreen(toolbox(), 14, 300);
    harness::mouseMoveTo(away);
    harness::mouseUp(harness::Button::Left, away);
    harness::runUntilIdle();
    EXPECT_TRUE(sentWith(3005).empty());
    EXPECT_EQ(harness::clientPixel(toolbox(), 0, 4 * kPitch), 0xFFFFFFu) << "raised again";
}

TEST_F(ToolboxTest, DoubleClickRightButtonAndShiftKeepTheTool) {
    struct Case {
        const char* how;
        void (*press)(POINT);
    } cases[] = {
        {"double click",
         [](POINT p) {
             harness::click(harness::Button::Left, p);
             harness::click(harness::Button::Left, p);
         }},
        {"right button", [](POINT p) { harness::click(harness::Button::Right, p); }},
        {"shift",
         [](POINT p) {
             // Shift stays down until the messages of the click have been handled; the loop lets
             // it go afterwards, which changes nothing for the other two cases.
             harness::keyDown(VK_SHIFT);
             harness::click(harness::Button::Left, p);
         }},
    };
    for (const Case& c : cases) {
        sent().clear();
        harness::advanceClock(2000); // no double click with the case before
        c.press(centreOnScreen(toolbox(), cellOf(8, 0)));
        harness::runUntilIdle();
        harness::keyUp(VK_SHIFT);
        harness::runUntilIdle();
        std::vector<LPARAM> tools = sentWith(3005);
        ASSERT_FALSE(tools.empty()) << c.how;
        // The low word is the tool and the high word the keep flag. Only the last command is
        // compared, because a double click first sends the plain choice from its first click.
        EXPECT_EQ(tools.back(), MAKELPARAM(406, 1)) << c.how;
    }
}

// As Qt 6 reports a double click on X11: the second press comes as the double click alone.
TEST_F(ToolboxTest, DoubleClickReportedByQtKeepsTheTool) {
    // Row 9, column 1 is tool 408, and its centre works out as (43, 275).
    RECT cell = cellOf(9, 1);
    int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
    using harness::Button;
    harness::qtMouseEvent(toolbox(), QEvent::MouseButtonPress, x, y, Button::Left);
    harness::qtMouseEvent(toolbox(), QEvent::MouseButtonRelease, x, y, Button::Left);
    harness::qtMouseEvent(toolbox(), QEvent::MouseButtonDblClick, x, y, Button::Left);
    harness::qtMouseEvent(toolbox(), QEvent::MouseButtonRelease, x, y, Button::Left);
    harness::runUntilIdle();
    // The first release sends the plain choice and the double click then sends the same tool with
    // the keep flag, in that order and with nothing in between.
    EXPECT_EQ(sentWith(3005), (std::vector<LPARAM>{MAKELPARAM(408, 0), MAKELPARAM(408, 1)}));
}

// A line tool sets the line kind and the text tools set the text box mode. Kinds 5 and 6 are arrow
// heads, which a plain line resets to 0, while a dash pattern such as 3 survives; the text tools
// leave the line kind alone.
TEST_F(ToolboxTest, ToolButtonsPrepareLineKindAndTextBoxMode) {
    struct Case {
        int row, column;
        BYTE lineKindBefore;
        BYTE lineKind;
        BYTE textBoxMode;
    } cases[] = {
        {5, 0, 0, 5, 0}, // arrow line
        {5, 1, 0, 6, 0}, // double-arrow line
        {4, 0, 6, 0, 0}, // a line drops arrow heads
        {4, 0, 3, 3, 0}, // and keeps a dash pattern
        {3, 1, 2, 2, 2}, // page number field: fixed height
        {3, 0, 2, 2, 4}, // time field
        {2, 0, 2, 2, 0}, // text box
    };
    for (const Case& c : cases) {
        CurrentDrawingAttributes().style = c.lineKindBefore;
        // No case expects 3, so a button that failed to write the mode would be noticed, even
        // where 0 is the result.
        CurrentToolSettings().textBoxMode = 3;
        // Row 4, column 0 comes twice in succession; without the jump its second click would be a
        // double click.
        harness::advanceClock(2000);
        clickCell(c.row, c.column);
        EXPECT_EQ(CurrentDrawingAttributes().style, c.lineKind) << c.row << "/" << c.column;
        EXPECT_EQ(CurrentToolSettings().textBoxMode, c.textBoxMode) << c.row << "/" << c.column;
    }
}

TEST_F(ToolboxTest, ShowsExactlyTheCurrentToolPressed) {
    EXPECT_EQ(GetElementState(toolbox(), 400), 1) << "the text tool at the start";
    Doc().tool = 412;
    // The command carries no tool in its lParam, so the toolbox has to take 412 from the document.
    SendMessage(toolbox(), WM_COMMAND, 3005, 0);
    harness::runUntilIdle();
    for (int row = 0; row < 13; ++row)
        for (int column = 0; column < 2; ++column) {
            WORD tool = kTools[row][column];
            // The loop covers every tool, so it also shows that the text tool, pressed at the
            // start, has come up again. State and corner pixel are checked separately, as one
            // could change without the other.
            EXPECT_EQ(GetElementState(toolbox(), tool), tool == 412 ? 1 : 0) << tool;
            RECT cell = cellOf(row, column);
            COLORREF corner = harness::clientPixel(toolbox(), cell.left, cell.top);
            EXPECT_EQ(corner, tool == 412 ? 0x808080u : 0xFFFFFFu) << tool;
        }
}

TEST_F(ToolboxTest, ColourDiscsShowAndExchangeTheColours) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    a.firstColor = RGB(200, 0, 0);
    a.secondColor = RGB(0, 0, 255);
    // Changing the attributes directly is followed by this command to the toolbox, so that its
    // discs show the new colours.
    SendMessage(toolbox(), WM_COMMAND, 3003, 0);
    harness::runUntilIdle();
    EXPECT_EQ(harness::clientPixel(toolbox(), 14, 391), RGB(200, 0, 0));
    EXPECT_EQ(harness::clientPixel(toolbox(), 43, 391), RGB(0, 0, 255));

    // The second pass builds on the first: disc 0 turns red and blue into blue and red, and disc 1
    // turns them back. Either disc therefore exchanges the pair, and swapping this order would
    // break the expected colours.
    for (int disc : {0, 1}) {
        sent().clear();
        harness::advanceClock(2000);
        harness::click(harness::Button::Left,
                       harness::clientToScreen(toolbox(), 14 + 29 * disc, 391));
        harness::runUntilIdle();
        std::vector<LPARAM> applied = sentWith(13010);
        ASSERT_EQ(applied.size(), 1u) << "disc " << disc;
        EXPECT_EQ(applied[0], 1);
        EXPECT_TRUE(sentWith(3005).empty());
        COLORREF first = disc == 0 ? RGB(0, 0, 255) : RGB(200, 0, 0);
        COLORREF second = disc == 0 ? RGB(200, 0, 0) : RGB(0, 0, 255);
        EXPECT_EQ(a.firstColor, first);
        EXPECT_EQ(a.secondColor, second);
        EXPECT_EQ(harness::clientPixel(toolbox(), 14, 391), first);
        EXPECT_EQ(harness::clientPixel(toolbox(), 43, 391), second);
    }
}

TEST_F(ToolboxTest, ClosingChoosesTheTextTool) {
    SendMessage(toolbox(), WM_CLOSE, 0, 0);
    harness::runUntilIdle();
    EXPECT_FALSE(IsWindow(toolbox()));
    EXPECT_EQ(ToolboxWindow(), 0);
    // The list must match exactly: one command, with the text tool in the low word and no keep
    // flag.
    EXPECT_EQ(sentWith(3005), std::vector<LPARAM>{400});
}

TEST_F(ToolboxTest, OwnCaptionIsDrawnByTheProgram) {
    auto at = [&](int x, int y) {
        harness::runUntilIdle();
        QImage caption = harness::captionImage(toolbox());
        // The mask drops the alpha byte, so a real pixel never exceeds 0xFFFFFF. The value for a
        // missing image lies above that and can match no expected colour.
        return caption.isNull() ? 0xFFFFFFFFu : (caption.pixel(x, y) & 0xFFFFFFu);
    };
    QImage plain = harness::captionImage(toolbox());
    ASSERT_FALSE(plain.isNull());
    // The height is measured once, before the program draws the caption, and all later points near
    // the middle or bottom are derived from it.
    const int h = plain.height();
    SendMessage(toolbox(), WM_SYSCOMMAND, 20000, 0);
    EXPECT_NE(GetProp(toolbox(), "h"), 0);
    struct Case {
        const char* what;
        int x, y;
        QRgb rgb;
    } open[] = {
        {"light grey corner", 0, 0, 0xC0C0C0},
        {"black corner line", 1, 1, 0x000000},
        {"light grey bar of a tall window", 40, 3, 0xC0C0C0},
        {"black line under the caption", 40, h - 1, 0x000000},
        {"the system-menu box", 6, h / 2, 0x000000},
    };
    for (const Case& c : open)
        EXPECT_EQ(at(c.x, c.y), c.rgb) << c.what;
    // The same two points are read again after rolling up: the bar turns from light to dark grey,
    // and the place of the system-menu box shows only the bar.
    RollToolWindow(toolbox(), rollmode::kRollUp);
    EXPECT_EQ(at(40, 3), 0x808080u) << "a grey bar once rolled up";
    EXPECT_EQ(at(6, h / 2), 0x808080u) << "no system-menu box without WS_SYSMENU";
}

TEST_F(ToolboxTest, TypingGoesToTheOwner) {
    std::vector<WPARAM> chars;
    // A window procedure can't capture, so the lambda reaches the local vector through this static
    // pointer. It is assigned on a line of its own because a static initializer would run only the
    // first time the test is executed.
    static std::vector<WPARAM>* seen = nullptr;
    seen = &chars;
    // The replacement takes over all of the owner's messages, so sent() records nothing from here
    // on. The leading + turns the lambda into the plain function pointer that the cast needs.
    SetWindowLongPtr(owner(), GWL_WNDPROC,
                     reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                         if (m == WM_CHAR) seen->push_back(w);
                         return DefWindowProc(h, m, w, l);
                     }));
    SendMessage(toolbox(), WM_CHAR, 'x', 0);
    EXPECT_EQ(chars, std::vector<WPARAM>{'x'});
}

} // namespace

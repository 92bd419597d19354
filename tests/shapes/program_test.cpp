// The shapes inside the running program: the handlers are registered at start, the attribute
// commands arrive through the command router, and the main menu shows the picture strips.
#include "shell_fixture.h"

#include "document/dispatch.h"
#include "document/document.h"
#include "foundation/blocks.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shapes/shape_handlers.h"
#include "shell/command_router.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"

namespace {

// Runs each test against the started program, with commands sent to the view of the topmost
// document window. Handlers and current attributes are global to the process, so TearDown clears
// both before the shell goes down.
class ShapesInTheProgram : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with a null
        // view.
        ASSERT_TRUE(startProgram());
        view = ViewOfFrame(TopmostDocumentWindow());
        ASSERT_NE(view, 0);
        DocumentOfWindow(TopmostDocumentWindow());
    }
    void TearDown() override {
        for (std::int16_t t = 406; t <= 427; ++t)
            UnregisterObjectHandler(t);
        CurrentDrawingAttributes() = DrawingAttributes{};
        ShellTest::TearDown();
    }
    // SendMessage returns only after the command was handled, so a test can check its effect on
    // the next line. A zero lParam marks it as coming from a menu, not a control.
    LRESULT route(UINT id) { return SendMessage(view, WM_COMMAND, id, 0); }
    HWND view = 0;
};

TEST_F(ShapesInTheProgram, StartRegistersTheHandlers) {
    for (std::int16_t type : {std::int16_t{406}, std::int16_t{407}, std::int16_t{411},
                              std::int16_t{414}, std::int16_t{419}, std::int16_t{426}})
        EXPECT_NE(HandlerForType(type), nullptr) << type;
    EXPECT_EQ(HandlerForType(407), &LineShapeMessage);
    EXPECT_EQ(HandlerForType(999), &RectangleShapeMessage) << "unknown types are rectangles";
}

TEST_F(ShapesInTheProgram, AttributeCommandsReachTheSelection) {
    // Bit 0x01 creates the rectangle selected, which gives the attribute commands below something
    // to act on.
    CreateObject(obj::kFilledRect, RECT{1000, 1000, 3000, 3000}, 0, 0x41);
    route(1510);
    route(1553);
    route(1559);
    BYTE* r = ChainFirst(Doc().currentPage.objects);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(obj::lineWidth(r), 30);
    // The high half of the style byte is the pen kind and the low half the fill pattern: 0x12 is
    // pen kind 1 with pattern 2.
    EXPECT_EQ(obj::style(r), 0x12);
    CurrentDrawingAttributes().firstColor = 0x00FF00;
    route(routecmd::kApplyColour);
    // The record is looked up afresh instead of through r, so the check does not depend on the
    // chain staying in place.
    EXPECT_EQ(obj::color(ChainFirst(Doc().currentPage.objects)), 0x00FF00u);
    EXPECT_EQ(Doc().lastCommand, 1559) << "the colour command is not the one to repeat";
    EXPECT_TRUE(Doc().docFlags & doc::kChanged);
}

TEST_F(ShapesInTheProgram, TheMainMenuShowsThePictureStrips) {
    HMENU menu = Shell().mainMenu;
    ASSERT_TRUE(IsMenu(menu));
    // A lookup by command searches the submenus too, so the main menu's handle is enough.
    for (UINT id : {1500u, 1512u, 1513u, 1519u, 1551u, 1557u})
        EXPECT_TRUE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_BITMAP) << id;
}

} // namespace

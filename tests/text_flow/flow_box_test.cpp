// The chain popup of a text box's corner: its commands, chaining with the chain tool and the
// refusals, cutting the rest, and the flow box drawn after the source.
#include "document/view_units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "tests/text_flow/flow_fixture.h"
#include "text/flow_boxes.h"

namespace flowtest {
namespace {

// The chooser is a plain function without a place for results, so the command ids it sees are kept
// here for the test to read.
std::vector<UINT> g_shownItems;

// Stands in for the user at the popup: it notes the ids in menu order and returns 0, so no command
// is carried out.
UINT chooseNothing(HMENU menu, HWND) {
    g_shownItems.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        g_shownItems.push_back(GetMenuItemID(menu, i));
    return 0;
}

class FlowBoxes : public FlowTest {
protected:
    // The tool and the chain source live outside the fixture. They are set after the base setup so
    // that every test starts with the text tool and no source.
    void SetUp() override {
        FlowTest::SetUp();
        Doc().tool = doc::kTextTool;
        text::SetChainSource(0);
    }
    // The chooser and the source are reset before the base class clears up, so neither reaches
    // into the next test.
    void TearDown() override {
        platform::setPopupChooser(nullptr);
        text::SetChainSource(0);
        FlowTest::TearDown();
    }
    // The view point `inset` pixels up and left of the lower right corner of the box.
    static POINT nearCorner(LONG id, int inset) {
        const RECT v = DocRectToView(obj::bounds(record(id)));
        return POINT{v.right - inset, v.bottom - inset};
    }
};

// The square covers insets 3 to 16, both included; 2 and 17 lie just outside. The growing box is
// probed at 8, well inside that range, and still gives no hit, because it has no such square.
TEST_F(FlowBoxes, TheCornerSquareOfAFixedBoxOpensTheChainCommands) {
    const LONG fixed = makeBox(1000, 3, "", 2);
    const LONG growing = makeBox(8000, 3, "", 0);
    struct Case {
        LONG box;
        int inset;
        bool hit;
    };
    for (const Case& k : {Case{fixed, 3, true}, Case{fixed, 16, true}, Case{fixed, 2, false},
                          Case{fixed, 17, false}, Case{growing, 8, false}}) {
        BYTE* r = text::FlowCornerAt(nearCorner(k.box, k.inset));
        EXPECT_EQ(r ? obj::id(r) : 0, k.hit ? k.box : 0) << k.box << " " << k.inset;
    }
    // The popup needs a window to send its command to.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FlowPopupOwner";
    RegisterClass(&wc);
    Doc().frameWindow =
        CreateWindow("FlowPopupOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, 0, 0, 0, nullptr);
    platform::setPopupChooser(chooseNothing);
    text::ChainPopup(text::kChainShow, text::FlowCornerAt(nearCorner(fixed, 8)));
    EXPECT_EQ(g_shownItems, (std::vector<UINT>{11601, 11600, 11602}));
    // Opening the popup is enough to make the box the chain source, even when nothing is chosen.
    EXPECT_EQ(text::ChainSource(), fixed);
    // The window goes first, since a window class cannot be unregistered while a window of it
    // exists. The frame handle is cleared so that it does not name a destroyed window.
    DestroyWindow(Doc().frameWindow);
    Doc().frameWindow = 0;
    UnregisterClass("FlowPopupOwner", 0);
}

TEST_F(FlowBoxes, TheChainToolLinksTheSourceToTheBoxClicked) {
    const LONG a = makeBox(1000, 2, lines(1, 4));
    const LONG b = makeBox(6000, 2, "");
    text::SetChainSource(a);
    // The command only switches to the chain tool; the link is made by the click that follows,
    // which also brings the text tool back.
    ASSERT_TRUE(text::ChainCommand(text::kCmdChainToText));
    EXPECT_EQ(Doc().tool, text::kChainTool);
    text::ChainPopup(text::kChainClick, record(b));
    EXPECT_EQ(Doc().tool, doc::kTextTool);
    EXPECT_EQ(boxOf(a).nextBox, b);
    EXPECT_EQ(textOf(b), lines(3, 4));
    EXPECT_TRUE(harness::beeps().empty());
}

TEST_F(FlowBoxes, TheChainToolRefusesAnythingButASecondUnchainedBox) {
    const LONG a = makeBox(1000, 2, lines(1, 4));
    const LONG chained = makeBox(6000, 2, "");
    const LONG follower = makeBox(11000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(chained, follower));
    const LONG field = makeBox(16000, 2, "");
    obj::setFlagsA(record(field), obj::flagsA(record(field)) | obj::kField);
    CreateObject(obj::kRectangle, RECT{0, 0, 500, 500}, 0, 0);
    const LONG shape = obj::id(ChainLast(Doc().currentPage.objects));
    // The targets are the source itself, the head and the follower of another chain, a text box
    // marked as a field, a rectangle, and a click on no object at all.
    for (LONG target : {a, chained, follower, field, shape, LONG{0}}) {
        SCOPED_TRACE(target);
        text::SetChainSource(a);
        // Each refusal puts the text tool back, so the chain tool is set again for every target.
        Doc().tool = text::kChainTool;
        harness::answerMessageBoxes({IDOK});
        const std::size_t shown = harness::shownMessageBoxes().size();
        const std::size_t beeped = harness::beeps().size();
        text::ChainPopup(text::kChainClick, target ? record(target) : nullptr);
        ASSERT_EQ(harness::shownMessageBoxes().size(), shown + 1);
        EXPECT_EQ(harness::shownMessageBoxes().back().text,
                  "Zum Verketten muß auf einen zweiten unverketteten Textkasten geklickt werden!");
        // An assertion rather than an expectation, because the next line reads the first new beep
        // by its index.
        ASSERT_GT(harness::beeps().size(), beeped);
        EXPECT_EQ(harness::beeps()[beeped], 1u);
        EXPECT_EQ(Doc().tool, doc::kTextTool);
        EXPECT_EQ(boxOf(a).nextBox, 0);
    }
    EXPECT_EQ(textOf(a), lines(1, 4));
}

TEST_F(FlowBoxes, CuttingTheRestThroughThePopup) {
    const LONG a = makeBox(1000, 2, lines(1, 5));
    text::SetChainSource(a);
    ASSERT_TRUE(text::ChainCommand(text::kCmdCutRest));
    EXPECT_EQ(textOf(a), lines(1, 2));
    // An id that is not one of the chain commands is reported as not handled.
    EXPECT_FALSE(text::ChainCommand(11603));
}

TEST_F(FlowBoxes, TheNextBoxDrawnAfterTheCommandBecomesAFlowBox) {
    const LONG a = makeBox(1000, 2, lines(1, 4));
    text::SetChainSource(a);
    ASSERT_TRUE(text::ChainCommand(text::kCmdDrawFlowBox));
    EXPECT_EQ(Doc().tool, text::kTextBoxTool);
    EXPECT_EQ(CurrentTextBoxDefaults().mode, text::kFlowBoxMode);
    // Stands in for the user drawing a box: it takes the mode the command left in the defaults,
    // which gives it a fixed height. Linking is then a separate call.
    const LONG b = makeBox(6000, 2, "", CurrentTextBoxDefaults().mode);
    EXPECT_TRUE(options(b) & text::kBoxFixedHeight);
    EXPECT_TRUE(text::LinkDrawnFlowBox(record(b)));
    EXPECT_EQ(boxOf(a).nextBox, b);
    EXPECT_EQ(textOf(b), lines(3, 4));
    // Only the one box drawn right after the command is linked.
    const LONG c = makeBox(11000, 2, "");
    // The first linking used up the pending command, so a second box is refused and stays outside
    // the chain.
    EXPECT_FALSE(text::LinkDrawnFlowBox(record(c)));
    EXPECT_EQ(boxOf(c).prevBox, 0);
}

} // namespace
} // namespace flowtest

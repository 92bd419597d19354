// The paragraph ruler: markers for the edited box, tab stops set, dragged, removed and changed
// through the popup, edges that push each other, and what reaches the text.
#include <gtest/gtest.h>

#include <vector>

#include "document/document.h"
#include "document/view_units.h"
#include "platform/harness/harness.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell_fixture.h"
#include "ui/rulers/rulers.h"

namespace {

// A stand-in for the text engine: one edited box, and a log of what the ruler applied.
struct FakeText {
    EditedParagraph box;
    std::vector<WORD> tabs;
    LONG indent = -1;
    int reformats = 0;
    LONG recordLeft = 0, recordRight = 0;
    int edgeChanges = 0;
};
FakeText text;

ParagraphRulerTarget fakeTarget() {
    ParagraphRulerTarget t;
    t.editedParagraph = [](HWND, EditedParagraph* out) {
        *out = text.box;
        return true;
    };
    t.writeTabsAndIndent = [](HWND, const std::vector<WORD>& tabs, LONG indent) {
        text.tabs = tabs;
        text.indent = indent;
        return true;
    };
    t.reformat = [](HWND) { ++text.reformats; };
    t.boxEdges = [](HWND, LONG* l, LONG* r) {
        *l = text.recordLeft;
        *r = text.recordRight;
        return true;
    };
    t.setBoxEdges = [](HWND, LONG l, LONG r) {
        text.recordLeft = l;
        text.recordRight = r;
        ++text.edgeChanges;
    };
    return t;
}

UINT chosen = 0;

class ParagraphRuler : public ShellTest {
protected:
    HWND view = 0;
    HWND ruler = 0;

    bool open() {
        if (!startProgram()) return false;
        runUntilIdle();
        view = ViewOfFrame(TopmostDocumentWindow());
        text = FakeText{};
        text.box.screenBox = RECT{80, 60, 380, 300};
        text.box.firstIndent = 30; // 30 px at 100 %
        text.box.tabs = {tabword::make(150, tabword::kLeft, 0), 0};
        SetParagraphRulerTarget(fakeTarget());
        SendMessage(view, WM_COMMAND, 502, 0); // shows the paragraph ruler and follows the box
        SelectDocument(view);
        RulerSet s;
        if (!ReadRulerSet(view, &s)) return false;
        ruler = s.horzRuler;
        // The record has the box's edges, so tab changes only re-lay out the text.
        const RECT edges = DocFromViewRect(RECT{80, 60, 380, 300});
        text.recordLeft = edges.left;
        text.recordRight = edges.right;
        runUntilIdle();
        return ruler != 0;
    }
    ParagraphRulerData data() {
        SelectDocument(view);
        RulerSet s;
        ReadRulerSet(view, &s);
        return s.paragraph;
    }
    void press(harness::Button b, int x, int y) {
        harness::mouseDown(b, harness::clientToScreen(ruler, x, y));
        runUntilIdle();
    }
    void moveTo(int x, int y) {
        harness::mouseMoveTo(harness::clientToScreen(ruler, x, y));
        runUntilIdle();
    }
    void release(harness::Button b, int x, int y) {
        harness::mouseUp(b, harness::clientToScreen(ruler, x, y));
        runUntilIdle();
    }
    void clickAt(harness::Button b, int x, int y) {
        press(b, x, y);
        release(b, x, y);
    }
    void TearDown() override {
        SetParagraphRulerTarget(ParagraphRulerTarget{});
        platform::setPopupChooser(nullptr);
        ShellTest::TearDown();
    }
};

TEST_F(ParagraphRuler, FollowsTheEditedBox) {
    ASSERT_TRUE(open());
    const ParagraphRulerData d = data();
    EXPECT_EQ(d.leftX, 100);
    EXPECT_EQ(d.rightX, 400);
    EXPECT_EQ(d.indentX, 130);
    EXPECT_EQ(d.defaultTab, 16);
    ASSERT_EQ(d.tabCount, 1);
    EXPECT_EQ(tabword::position(d.rulerTabs[0]), 150);
    // The left edge marker is drawn at L, the tab's stem below its head.
    EXPECT_EQ(harness::clientPixel(ruler, 100, 18), RGB(0, 0, 0));
    EXPECT_EQ(harness::clientPixel(ruler, 250, 24), RGB(0, 0, 0));
    // No box: everything at 0, outside the visible ruler.
    UpdateParagraphRuler(view, nullptr);
    EXPECT_EQ(data().rightX, 0);
    EXPECT_EQ(data().tabCount, 0);
}

TEST_F(ParagraphRuler, ClicksAddLeftAndRightTabsInOrder) {
    ASSERT_TRUE(open());
    clickAt(harness::Button::Right, 300, 24);
    clickAt(harness::Button::Left, 180, 24);
    const ParagraphRulerData d = data();
    ASSERT_EQ(d.tabCount, 3);
    EXPECT_EQ(tabword::position(d.rulerTabs[0]), 80);
    EXPECT_EQ(tabword::align(d.rulerTabs[0]), tabword::kLeft);
    EXPECT_EQ(tabword::position(d.rulerTabs[2]), 200);
    EXPECT_EQ(tabword::align(d.rulerTabs[2]), tabword::kRight);
    // The text got them in text units (100 %: one pixel each) and the indent, then re-laid out.
    ASSERT_EQ(text.tabs.size(), 4u);
    EXPECT_EQ(tabword::position(text.tabs[1]), 150);
    EXPECT_EQ(text.tabs.back(), 0);
    EXPECT_EQ(text.indent, 30);
    EXPECT_GE(text.reformats, 2);
    EXPECT_EQ(text.edgeChanges, 0);
}

TEST_F(ParagraphRuler, TabsDraggedOutOrOntoTheLeftEdgeDisappear) {
    ASSERT_TRUE(open());
    // Out of the band and released there: gone.
    press(harness::Button::Left, 250, 24);
    moveTo(260, 60);
    release(harness::Button::Left, 260, 60);
    EXPECT_EQ(data().tabCount, 0);
    // Onto the left edge (6 px or less from it): gone too.
    clickAt(harness::Button::Left, 200, 24);
    ASSERT_EQ(data().tabCount, 1);
    press(harness::Button::Left, 200, 24);
    moveTo(150, 24);
    moveTo(105, 24);
    release(harness::Button::Left, 105, 24);
    EXPECT_EQ(data().tabCount, 0);
    // Out and back in: it stays where the mouse brought it.
    clickAt(harness::Button::Left, 200, 24);
    press(harness::Button::Left, 200, 24);
    moveTo(220, 60);
    moveTo(240, 24);
    release(harness::Button::Left, 240, 24);
    ASSERT_EQ(data().tabCount, 1);
    EXPECT_EQ(tabword::position(data().rulerTabs[0]), 140);
}

TEST_F(ParagraphRuler, TheTabPopupChangesAlignmentLeaderOrRemovesIt) {
    ASSERT_TRUE(open());
    platform::setPopupChooser([](HMENU, HWND) -> UINT { return chosen; });
    const struct {
        UINT command;
        int align;
        int leader;
    } cases[] = {{18202, tabword::kCentred, 0}, {18206, tabword::kCentred, 2},
                 {18203, tabword::kDecimal, 2}, {18204, tabword::kDecimal, 0}};
    for (const auto& c : cases) {
        chosen = c.command;
        clickAt(harness::Button::Left, 250, 24);
        const ParagraphRulerData d = data();
        ASSERT_EQ(d.tabCount, 1) << c.command;
        EXPECT_EQ(tabword::align(d.rulerTabs[0]), c.align) << c.command;
        EXPECT_EQ(tabword::leader(d.rulerTabs[0]), c.leader) << c.command;
        EXPECT_EQ(tabword::position(d.rulerTabs[0]), 150) << c.command;
    }
    chosen = 18208;
    clickAt(harness::Button::Left, 250, 24);
    EXPECT_EQ(data().tabCount, 0);
}

TEST_F(ParagraphRuler, NoTwentiethTabByClicking) {
    ASSERT_TRUE(open());
    for (int i = 0; i < 25; ++i) clickAt(harness::Button::Left, 112 + 12 * i, 24);
    EXPECT_EQ(data().tabCount, 19);
}

TEST_F(ParagraphRuler, LeftEdgePushesIndentAndRightEdgeAndResizesTheBox) {
    ASSERT_TRUE(open());
    text.box.tabs = {0};
    UpdateParagraphRuler(view, &text.box);
    press(harness::Button::Left, 102, 20);
    moveTo(250, 20);
    moveTo(395, 20);
    release(harness::Button::Left, 395, 20);
    const ParagraphRulerData d = data();
    EXPECT_EQ(d.leftX, 393);  // moved with the mouse, 102 -> 395
    EXPECT_EQ(d.rightX, 405); // kept at least 12 px right of the left edge
    EXPECT_EQ(d.indentX, 393); // moved with the left edge, then limited by the right edge - 12
    EXPECT_EQ(text.edgeChanges, 1);
    EXPECT_NEAR(text.recordLeft, DocFromViewPoint(POINT{373, 0}).x, 1);
    EXPECT_NEAR(text.recordRight, DocFromViewPoint(POINT{385, 0}).x, 1);
}

TEST_F(ParagraphRuler, NormalisingSortsCutsAndTerminates) {
    ParagraphRulerData d;
    d.leftX = 100;
    d.rightX = 300;
    const WORD tabs[] = {tabword::make(150, 0, 0), tabword::make(5, 0, 0), tabword::make(60, 2, 1),
                         tabword::make(195, 0, 0), tabword::make(190, 1, 0)};
    for (int i = 0; i < 5; ++i) d.rulerTabs[i] = tabs[i];
    d.tabCount = 5;
    NormaliseRulerTabs(d);
    ASSERT_EQ(d.tabCount, 3);
    EXPECT_EQ(tabword::position(d.rulerTabs[0]), 60);
    EXPECT_EQ(tabword::leader(d.rulerTabs[0]), 1);
    EXPECT_EQ(tabword::position(d.rulerTabs[2]), 190);
    EXPECT_EQ(d.rulerTabs[3], 0);
}

} // namespace

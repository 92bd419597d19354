// The rulers of a running document window: creation with a new document, the scale on screen,
// the corner box's popup and zero point, moving a ruler and pulling out guide lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/document.h"
#include "platform/dialogs/file_dialog.h"
#include "document/view_units.h"
#include "foundation/blocks.h"
#include "platform/harness/harness.h"
#include "platform/kernel/bytes.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"
#include "ui/rulers/rulers.h"
#include "view/guide_lines.h"

namespace {

class RulerWindow : public ShellTest {
protected:
    HWND view = 0;
    RulerSet set;

    bool open() {
        if (!startProgram()) return false;
        runUntilIdle();
        view = ViewOfFrame(TopmostDocumentWindow());
        SelectDocument(view);
        return view && ReadRulerSet(view, &set);
    }
    void reread() {
        SelectDocument(view);
        ReadRulerSet(view, &set);
    }
    // Screen points taken before the drag: a dragged ruler moves under the mouse.
    void drag(harness::Button button, HWND from, POINT a, HWND to, POINT b) {
        const POINT start = harness::clientToScreen(from, a.x, a.y);
        const POINT end = harness::clientToScreen(to, b.x, b.y);
        harness::mouseDown(button, start);
        runUntilIdle();
        harness::mouseMoveTo(POINT{(start.x + end.x) / 2, (start.y + end.y) / 2});
        runUntilIdle();
        harness::mouseMoveTo(end);
        runUntilIdle();
        harness::mouseUp(button, end);
        runUntilIdle();
        reread();
    }
    void TearDown() override {
        platform::setPopupChooser(nullptr);
        ShellTest::TearDown();
    }
};

bool isBlack(COLORREF c) {
    return c == RGB(0, 0, 0);
}

UINT chosenCommand = 0;
UINT choose(HMENU, HWND) {
    return chosenCommand;
}

TEST_F(RulerWindow, NewDocumentShowsBothRulersWithTheScaleFromTheOrigin) {
    ASSERT_TRUE(open());
    const DocumentRecord& d = Doc();
    EXPECT_EQ(d.rulerWindow, set.corner);
    ASSERT_TRUE(set.horzRuler && set.vertRuler && set.corner);
    EXPECT_TRUE(IsWindowVisible(set.horzRuler));
    EXPECT_STREQ(set.unitText.data(), d.unitAbbrev.data());
    // The zero point is the window position of the document origin.
    const RECT origin = DocRectToView(RECT{0, 0, 0, 0});
    EXPECT_EQ(set.zeroX, origin.left + kRulerOffset);
    EXPECT_EQ(set.zeroY, origin.top + kRulerOffset);
    // The horizontal ruler reaches over the whole view.
    RECT viewClient{}, ruler{};
    GetClientRect(view, &viewClient);
    GetClientRect(set.horzRuler, &ruler);
    EXPECT_EQ(ruler.right, viewClient.right + kRulerOffset);
    // Ticks stand where the scale puts them; between them is the ruler's face.
    const auto ticks = RulerTicks(set.tenthX, set.zeroX, ruler.right, nullptr);
    ASSERT_GT(ticks.size(), 10u);
    for (const RulerTick& t : ticks) {
        if (t.at < 2 || t.at > ruler.right - 3) continue;
        EXPECT_TRUE(isBlack(harness::clientPixel(set.horzRuler, t.at, 14))) << t.at;
    }
    EXPECT_EQ(harness::clientPixel(set.horzRuler, ticks[3].at + 1, 14), RGB(192, 192, 192));
    EXPECT_TRUE(isBlack(harness::clientPixel(set.horzRuler, set.zeroX, 8)));
}

TEST_F(RulerWindow, CornerClickOpensThePopupAndItsCommandsToggleRulers) {
    ASSERT_TRUE(open());
    chosenCommand = 506;
    platform::setPopupChooser(choose);
    // Pressed and released one after the other (a press whose release is already waiting is
    // dropped).
    const POINT at = harness::clientToScreen(set.corner, 8, 8);
    harness::mouseDown(harness::Button::Left, at);
    runUntilIdle();
    harness::mouseUp(harness::Button::Left, at);
    runUntilIdle();
    reread();
    EXPECT_EQ(set.vertRuler, 0);
    EXPECT_EQ(Doc().viewFlags & doc::kVRuler, 0);
    EXPECT_NE(Doc().viewFlags & doc::kHRuler, 0);
    // Both off: the corner box goes and takes the set with it.
    SendMessage(view, WM_COMMAND, 505, 0);
    SelectDocument(view);
    EXPECT_EQ(Doc().rulerWindow, 0);
    EXPECT_FALSE(ReadRulerSet(view, &set));
    SendMessage(view, WM_COMMAND, 502, 0); // the paragraph ruler brings the horizontal one
    reread();
    EXPECT_TRUE(set.horzRuler && set.paragraphShown);
    EXPECT_NE(Doc().docFlags & doc::kTabRuler, 0);
    EXPECT_EQ(SendMessage(Doc().rulerWindow, rulermsg::kShownRulers, 0, 0), 1 + 4);
}

TEST_F(RulerWindow, DraggingOutOfTheCornerMovesTheZeroPointAndZoomKeepsIt) {
    ASSERT_TRUE(open());
    drag(harness::Button::Left, set.corner, POINT{8, 8}, view, POINT{250, 180});
    EXPECT_EQ(set.zeroX, 250 + kRulerOffset);
    EXPECT_EQ(set.zeroY, 180 + kRulerOffset);
    POINT zero{};
    EXPECT_EQ(SendMessage(set.corner, rulermsg::kGetZeroPoint, 0, reinterpret_cast<LPARAM>(&zero)), 1);
    EXPECT_EQ(zero.x, 250);
    const POINT docPoint = DocFromViewPoint(POINT{250, 180});
    SendMessage(view, WM_COMMAND, 1003, 0); // 150 %
    reread();
    const RECT after = DocRectToView(RECT{docPoint.x, docPoint.y, docPoint.x, docPoint.y});
    EXPECT_NEAR(set.zeroX, after.left + kRulerOffset, 1);
    EXPECT_NEAR(set.zeroY, after.top + kRulerOffset, 1);
    EXPECT_NEAR(set.tenthX, 4.5, 0.01); // 45 px per cm at 150 %
}

TEST_F(RulerWindow, ScrollingMovesTheZeroPointWithThePage) {
    ASSERT_TRUE(open());
    const std::int16_t before = set.zeroY;
    SendMessage(set.corner, rulermsg::kScrolled, 0, MAKELPARAM(0, static_cast<WORD>(-40)));
    reread();
    EXPECT_EQ(set.zeroY, before - 40);
    EXPECT_EQ(set.markX, kMarkHidden);
}

TEST_F(RulerWindow, LeftDragMovesARulerInsideTheView) {
    ASSERT_TRUE(open());
    drag(harness::Button::Left, set.horzRuler, POINT{300, 8}, set.horzRuler, POINT{300, 128});
    EXPECT_EQ(set.horzY, 120);
    RECT r{};
    GetWindowRect(set.horzRuler, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(view, &topLeft);
    EXPECT_EQ(topLeft.y, 120);
    // Never out of the view.
    drag(harness::Button::Left, set.vertRuler, POINT{8, 300}, set.vertRuler, POINT{-500, 300});
    EXPECT_EQ(set.vertX, 0);
}

TEST_F(RulerWindow, RightDragPullsOutGuideLinesSnappedToTheGrid) {
    ASSERT_TRUE(open());
    Doc().gridX = Doc().gridY = 500;
    drag(harness::Button::Right, set.horzRuler, POINT{300, 8}, view, POINT{300, 200});
    drag(harness::Button::Right, set.vertRuler, POINT{8, 300}, view, POINT{260, 300});
    SelectDocument(view);
    ASSERT_EQ(ChainCount(Doc().guides), 2);
    BYTE* first = ChainFirst(Doc().guides);
    BYTE* second = ChainNext(first);
    EXPECT_EQ(bytes::getI32(first), kGuideNoCoordinate);
    POINT expected = DocFromViewPoint(POINT{300, 200});
    expected.y = SnapCoordinate(expected.y, 500);
    EXPECT_EQ(bytes::getI32(first + 4), expected.y);
    EXPECT_EQ(bytes::getI32(second + 4), kGuideNoCoordinate);
    EXPECT_EQ(bytes::getI32(second) % 500, 0);
    // Released back over the ruler's own strip outside the view: nothing is added.
    drag(harness::Button::Right, set.horzRuler, POINT{300, 8}, view, POINT{300, -300});
    EXPECT_EQ(ChainCount(Doc().guides), 2);
}

TEST_F(RulerWindow, MouseMarksFollowThePointerInTheView) {
    ASSERT_TRUE(open());
    harness::mouseMoveTo(harness::clientToScreen(view, 200, 150));
    runUntilIdle();
    reread();
    EXPECT_EQ(set.markX, 220);
    EXPECT_EQ(set.markY, 170);
    // The mark is drawn inverted on the face of the ruler.
    EXPECT_NE(harness::clientPixel(set.horzRuler, 220, 4), RGB(192, 192, 192));
}

} // namespace

namespace {

// A saved document opens with both rulers showing their scale.
TEST_F(RulerWindow, ASavedDocumentOpensWithTheVerticalScale) {
    ASSERT_TRUE(open());
    CreateObject(obj::kRectangle, RECT{1000, 1000, 3000, 3000}, 0, 0);
    MarkChanged();
    char folderName[] = "/tmp/quillset-rulers-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string file = std::string(folderName) + "/Lineal.DTP";
    platform::dialogs::setFileDialogHook([file](const platform::dialogs::FileDialogRequest&) {
        return platform::dialogs::FileDialogAnswer{true, file, 1};
    });
    SendMessage(view, WM_COMMAND, 103, 0);
    platform::dialogs::setFileDialogHook(nullptr);
    runUntilIdle();
    SelectDocument(view);
    const HWND saved = Doc().frameWindow;
    HWND other = openThroughStrip(opencmd::kNewDocument, "");
    ASSERT_TRUE(other);
    SendMessage(saved, WM_CLOSE, 0, 0);
    runUntilIdle();
    HWND reopened = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_TRUE(reopened);
    runUntilIdle();
    view = ViewOfFrame(reopened);
    reread();
    ASSERT_TRUE(set.vertRuler);
    EXPECT_TRUE(IsWindowVisible(set.vertRuler));
    RECT ruler{};
    GetClientRect(set.vertRuler, &ruler);
    const auto ticks = RulerTicks(set.tenthY, set.zeroY, ruler.bottom, nullptr);
    ASSERT_GT(ticks.size(), 10u) << "scale " << set.tenthY << " from " << set.zeroY << " over "
                                 << ruler.bottom << ", across " << set.tenthX;
    int black = 0, checked = 0;
    for (const RulerTick& t : ticks) {
        if (t.at < 2 || t.at > ruler.bottom - 3) continue;
        ++checked;
        if (isBlack(harness::clientPixel(set.vertRuler, 14, t.at))) ++black;
    }
    EXPECT_GT(checked, 5);
    EXPECT_EQ(black, checked) << "every tick of the vertical scale is drawn";
    std::filesystem::remove_all(folderName);
}

} // namespace

namespace {

// Going to another page from a scrolled view puts the zero point where the new page's origin
// is shown.
TEST_F(RulerWindow, APageChangeFromAScrolledViewMovesTheZeroPoint) {
    ASSERT_TRUE(open());
    for (int i = 0; i < 8; ++i)
        SendMessage(view, WM_COMMAND, 12007, 0); // Page Down with nothing selected
    runUntilIdle();
    reread();
    ASSERT_GT(Doc().scrollY, 0) << "the view is scrolled";
    SendMessage(view, WM_COMMAND, 1301, 0); // the next page
    runUntilIdle();
    reread();
    const RECT origin = DocRectToView(RECT{0, 0, 0, 0});
    EXPECT_EQ(set.zeroY, origin.top + kRulerOffset) << "scrolled to " << Doc().scrollY;
    EXPECT_EQ(set.zeroX, origin.left + kRulerOffset);
}

} // namespace

// The "Bild" menu's commands in a running program: on the selected bitmap object, with undo, and
// message 45 without a target.
#include "shell_fixture.h"

#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/slots.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"

namespace {

const std::vector<COLORREF> kOriginal = {RGB(10, 20, 30), RGB(100, 100, 100), RGB(200, 150, 50)};

class BitmapMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(startProgram());
        frame = TopmostDocumentWindow();
        view = ViewOfFrame(frame);
        ASSERT_NE(view, 0);
        DocumentOfWindow(frame);
    }
    LRESULT route(UINT id) { return SendMessage(view, WM_COMMAND, id, 0); }

    // A 3 x 1 true-colour picture as a selected bitmap object.
    BYTE* placeSelectedPicture() {
        HGLOBAL dib = DibCreate(3, 1, 24);
        EXPECT_TRUE(DibBind(dib, 3));
        DibSlot& s = Slot(3);
        for (int x = 0; x < 3; ++x) {
            s.SetColour(s, kOriginal[static_cast<std::size_t>(x)]);
            s.PutPixel(s, x, 0);
        }
        EXPECT_NE(PlacePicture(dib, POINT{1000, 1000}), 0);
        BYTE* record = ChainFirst(Doc().currentPage.objects);
        EXPECT_NE(record, nullptr);
        if (record == nullptr) return nullptr;
        record[obj::kFlagsA] |= obj::kSelected;
        RecountSelection();
        return record;
    }
    // The pixels of the (first) bitmap object on the page, read afresh.
    std::vector<COLORREF> pixels() {
        std::vector<COLORREF> out;
        BYTE* record = ChainFirst(Doc().currentPage.objects);
        if (record == nullptr) return out;
        HGLOBAL dib = obj::dataHandle(record);
        int w = 0, h = 0;
        DibSize(dib, &w, &h);
        for (int x = 0; x < w; ++x)
            out.push_back(DibPixelColour(dib, x, 0));
        return out;
    }
    UINT menuState(UINT id) {
        HMENU menu = GetMenu(frame);
        SendMessage(frame, WM_INITMENU, menu, 0);
        return GetMenuState(menu, id, MF_BYCOMMAND);
    }
    HWND frame = 0;
    HWND view = 0;
};

TEST_F(BitmapMenuTest, WithoutATargetMessage45IsShown) {
    EXPECT_TRUE(menuState(1805) & MF_GRAYED);
    harness::answerMessageBox(IDOK);
    route(1805);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "Keine Bitmap selektiert!");
    // A rotated picture is no target either: its pixels are a rendering.
    BYTE* record = placeSelectedPicture();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(menuState(1805) & MF_GRAYED);
    DispatchObjectMessage(record, objmsg::SetRotation, 450, nullptr);
    EXPECT_TRUE(menuState(1801) & MF_GRAYED);
    harness::answerMessageBox(IDOK);
    route(1801);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    EXPECT_EQ(harness::shownMessageBoxes()[1].text, "Keine Bitmap selektiert!");
}

TEST_F(BitmapMenuTest, EachCommandChangesTheSelectedPictureAndUndoRestoresIt) {
    struct Case {
        UINT id;
        std::vector<COLORREF> expected;
    };
    const Case cases[] = {
        {1801, {RGB(200, 150, 50), RGB(100, 100, 100), RGB(10, 20, 30)}},
        // The second colour (100, 100, 100) becomes the first (1, 2, 3).
        {1803, {RGB(10, 20, 30), RGB(1, 2, 3), RGB(200, 150, 50)}},
        {1805, {RGB(245, 235, 225), RGB(155, 155, 155), RGB(55, 105, 205)}},
        // Luma (90 r + 177 g + 33 b) / 300: 5430 / 300 = 18, 100, 46200 / 300 = 154.
        {1806, {RGB(18, 18, 18), RGB(100, 100, 100), RGB(154, 154, 154)}},
        // Two levels: 128 and above become 255.
        {1814, {RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 0)}},
        // Right neighbour - pixel + 128; the last pixel black.
        {1827, {RGB(218, 208, 198), RGB(228, 178, 78), RGB(0, 0, 0)}},
    };
    CurrentDrawingAttributes().firstColor = RGB(1, 2, 3);
    CurrentDrawingAttributes().secondColor = RGB(100, 100, 100);
    ASSERT_NE(placeSelectedPicture(), nullptr);
    EXPECT_FALSE(menuState(1800 + 27) & MF_GRAYED);
    for (const Case& c : cases) {
        Doc().docFlags &= static_cast<BYTE>(~doc::kChanged);
        route(c.id);
        EXPECT_EQ(pixels(), c.expected) << c.id;
        EXPECT_TRUE(Doc().docFlags & doc::kChanged) << c.id;
        route(200); // undo
        EXPECT_EQ(pixels(), kOriginal) << "undo after " << c.id;
        // Undo rebuilt the page: select the picture again for the next command.
        BYTE* record = ChainFirst(Doc().currentPage.objects);
        ASSERT_NE(record, nullptr);
        record[obj::kFlagsA] |= obj::kSelected;
        RecountSelection();
    }
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(BitmapMenuTest, FiltersAreOfferedForTrueColourOnly) {
    HGLOBAL dib = DibCreate(4, 4, 4);
    ASSERT_NE(PlacePicture(dib, POINT{500, 500}), 0);
    BYTE* record = ChainFirst(Doc().currentPage.objects);
    record[obj::kFlagsA] |= obj::kSelected;
    RecountSelection();
    EXPECT_FALSE(menuState(1801) & MF_GRAYED);
    EXPECT_FALSE(menuState(1806) & MF_GRAYED);
    EXPECT_TRUE(menuState(1807) & MF_GRAYED);
    EXPECT_TRUE(menuState(1827) & MF_GRAYED);
}

} // namespace

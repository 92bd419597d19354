// The "Bild" menu's commands in a running program: on the selected bitmap object, with undo, and
// message 45 without a target; and "Objekte zu Bild" (230, 231) with its dialog.
#include "shell_fixture.h"

#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/slots.h"
#include "pictures/tuning/tuning_window.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"

namespace {

// The grey in the middle is what command 1803 replaces further down, and the outer two colours
// differ in each channel, so a mirrored row or a swapped channel changes the result.
const std::vector<COLORREF> kOriginal = {RGB(10, 20, 30), RGB(100, 100, 100), RGB(200, 150, 50)};

// Starts the program and works on the document of its topmost window. Pictures are placed straight
// into that document's object chain, commands go to the view as WM_COMMAND, and results are read
// back from the chain. Tests must not keep a record pointer across a command that rebuilds the
// page.
class BitmapMenuTest : public ShellTest {
protected:
    // The base set-up must run before startProgram. DocumentOfWindow is called for its effect, its
    // result being dropped: the helpers below reach the document through Doc(), which has to mean
    // this frame's document.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(startProgram());
        frame = TopmostDocumentWindow();
        view = ViewOfFrame(frame);
        ASSERT_NE(view, 0);
        DocumentOfWindow(frame);
    }
    // SendMessage returns when the command has finished, including a modal dialog or message box.
    // Answers and dialog scripts therefore have to be registered before this call.
    LRESULT route(UINT id) { return SendMessage(view, WM_COMMAND, id, 0); }

    // A 3 x 1 true-colour picture (100 x 33 units at 1000, 1000) as a selected bitmap object.
    BYTE* placeSelectedPicture(const std::vector<COLORREF>& colours = kOriginal) {
        // The new bitmap is bound to slot 3, and drawing goes through that slot's functions:
        // SetColour sets the colour that the following PutPixel writes. The width is fixed at 3,
        // so the vector passed in needs at least three entries.
        HGLOBAL dib = DibCreate(3, 1, 24);
        EXPECT_TRUE(DibBind(dib, 3));
        DibSlot& s = Slot(3);
        for (int x = 0; x < 3; ++x) {
            s.SetColour(s, colours[static_cast<std::size_t>(x)]);
            s.PutPixel(s, x, 0);
        }
        EXPECT_NE(PlacePicture(dib, POINT{1000, 1000}), 0);
        BYTE* record = nullptr;
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
            record = r; // the new one is last
        EXPECT_NE(record, nullptr);
        if (record == nullptr) return nullptr;
        // The selection bit is set directly in the record, so the document's count of selected
        // objects has to be brought into line by RecountSelection before a command or the menu
        // looks at it.
        record[obj::kFlagsA] |= obj::kSelected;
        RecountSelection();
        return record;
    }
    // The pixels of one row of the (first) bitmap object on the page, read afresh.
    std::vector<COLORREF> pixels(int row = 0) {
        // An empty page gives an empty vector, which then fails the comparison in the test instead
        // of crashing. The length follows the bitmap's real width, so a converted picture may
        // return 7 colours where the placed one had 3. The first object must be a bitmap.
        std::vector<COLORREF> out;
        BYTE* record = ChainFirst(Doc().currentPage.objects);
        if (record == nullptr) return out;
        HGLOBAL dib = obj::dataHandle(record);
        int w = 0, h = 0;
        DibSize(dib, &w, &h);
        for (int x = 0; x < w; ++x)
            out.push_back(DibPixelColour(dib, x, row));
        return out;
    }
    // Unlike pixels(), this has no check for an empty page: the caller must know that a bitmap
    // object is there.
    int pictureHeight() {
        int w = 0, h = 0;
        DibSize(obj::dataHandle(ChainFirst(Doc().currentPage.objects)), &w, &h);
        return h;
    }
    // WM_INITMENU makes the frame set the marks from the present state, as it does before a menu
    // opens. Without it the flags would still be those of the last opening.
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
    // The answer is queued first because the box is modal and route() would otherwise not come
    // back. The list of shown boxes grows through the test, hence size 1 here and size 2 after the
    // second refusal.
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

// Runs a table of commands over one picture. Each round starts from kOriginal, because the undo of
// the round before has been checked to restore it.
TEST_F(BitmapMenuTest, EachCommandChangesTheSelectedPictureAndUndoRestoresIt) {
    struct Case {
        UINT id;
        std::vector<COLORREF> expected;
    };
    // 1801 reverses the row. 1805 takes each channel from 255: 10, 20, 30 become 245, 235, 225.
    // For 1827 the first red value is 100 - 10 + 128 = 218, and the second pixel's blue is 50 -
    // 100 + 128 = 78.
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
        // The changed flag is cleared in each round, so that finding it set afterwards proves this
        // command set it and not an earlier one.
        Doc().docFlags &= static_cast<BYTE>(~doc::kChanged);
        route(c.id);
        EXPECT_EQ(pixels(), c.expected) << c.id;
        EXPECT_TRUE(Doc().docFlags & doc::kChanged) << c.id;
        route(200); // undo
        EXPECT_EQ(pixels(), kOriginal) << "undo after " << c.id;
        // Undo rebuilt the page: select the picture again for the next command.
        BYTE* record = ChainFirst(Doc().currentPage.objects);
        // The record is fetched from the chain again, since a pointer from before the undo may no
        // longer belong to the page.
        ASSERT_NE(record, nullptr);
        record[obj::kFlagsA] |= obj::kSelected;
        RecountSelection();
    }
    // No box at the end means that no command in the table failed to find its target.
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

// The picture has 4 bits per pixel. Mirroring (1801) and grey (1806) stay available at this depth,
// while 1807 and 1827 are grayed. Its pixels are never set, as the menu state alone is examined.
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

// ---- Objekte zu Bild ---------------------------------------------------------------------------

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0);

// The size passed includes the terminating zero, so up to 63 characters come back and longer text
// is cut off.
std::string itemText(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

TEST_F(BitmapMenuTest, ObjectsToBitmapAtTheChosenResolution) {
    ASSERT_NE(placeSelectedPicture({kRed, kWhite, kBlue}), nullptr);
    EXPECT_FALSE(menuState(230) & MF_GRAYED);
    // The script runs inside route(230), while the dialog is open, and must end by closing it.
    // Combo box indexes count from 0, so 2 is the third entry. The preset 75 dpi is zoom 300, four
    // zoom steps per dpi.
    harness::onDialog("OBJBMP", [](HWND dialog) {
        EXPECT_EQ(SendMessage(GetDlgItem(dialog, 436), CB_GETCURSEL, 0, 0), 2); // True Color
        EXPECT_EQ(itemText(dialog, 452), "75");
        SetDlgItemText(dialog, 452, "150");
        harness::clickDialogItem(dialog, IDOK);
    });
    route(230);
    // 150 dpi is zoom 600: 100 x 33 units at 1000, 1000 are pixels 60 .. 66 by 60 .. 62 (7 x 3);
    // the picture's own 6 x 2 device pixels show each of its pixels twice, its white is
    // transparent and stays white.
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    BYTE* made = ChainFirst(Doc().currentPage.objects);
    EXPECT_EQ(obj::type(made), obj::kBitmap);
    EXPECT_EQ(obj::bounds(made).left, 1000);
    EXPECT_EQ(obj::bounds(made).right, 1100);
    // Pixels are units x zoom / 10000: 1000 x 600 / 10000 = 60 and 1100 gives 66, both included,
    // so 7 columns. Three colours doubled fill six of them and the seventh keeps the white
    // background, as does the third row.
    const std::vector<COLORREF> row = {kRed, kRed, kWhite, kWhite, kBlue, kBlue, kWhite};
    EXPECT_EQ(pixels(0), row);
    EXPECT_EQ(pixels(1), row);
    EXPECT_EQ(pixels(2), std::vector<COLORREF>(7, kWhite));
    // Undo brings the picture object back.
    route(200);
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    EXPECT_EQ(pixels(0), (std::vector<COLORREF>{kRed, kWhite, kBlue}));
}

TEST_F(BitmapMenuTest, ObjectsToBitmapDialogRefusesWhatTheZoomCannotHoldAndCancels) {
    ASSERT_NE(placeSelectedPicture(), nullptr);
    harness::onDialog("OBJBMP", [](HWND dialog) {
        SetDlgItemText(dialog, 452, "9000"); // zoom 36000 is beyond the 16-bit zoom field
        harness::clickDialogItem(dialog, IDOK);
        // EXPECT is used here so that the script goes on to IDCANCEL after a failure. An ASSERT
        // would leave the lambda early with the dialog still open.
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays";
        EXPECT_FALSE(harness::beeps().empty());
        harness::clickDialogItem(dialog, IDCANCEL);
    });
    route(230);
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    EXPECT_EQ(pixels(), kOriginal);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(BitmapMenuTest, MaskedObjectsToBitmapKeepsTheLowestOnlyUnderTheOthers) {
    // A red picture below one of black, white (transparent) and black.
    ASSERT_NE(placeSelectedPicture({kRed, kRed, kRed}), nullptr);
    // The second picture is appended to the chain and so lies above the red one. Both cover the
    // same area.
    ASSERT_NE(placeSelectedPicture({kBlack, kWhite, kBlack}), nullptr);
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        r[obj::kFlagsA] |= obj::kSelected;
    RecountSelection();
    route(231);
    // Zoom 300: pixels 30 .. 33 by 30 .. 31. The red remains where the upper picture drew.
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    // Red survives under the two black pixels and disappears under the transparent one, and the
    // black itself is not drawn. The fourth column, 1100 units at zoom 300 = pixel 33, lies
    // outside the 3-pixel pictures.
    EXPECT_EQ(pixels(0), (std::vector<COLORREF>{kRed, kWhite, kRed, kWhite}));
    EXPECT_EQ(pixels(1), std::vector<COLORREF>(4, kWhite));
    EXPECT_EQ(pictureHeight(), 2);
}

TEST_F(BitmapMenuTest, ObjectsToBitmapRendersShapes) {
    CurrentDrawingAttributes().firstColor = kBlack;
    CreateObject(obj::kRectangle, RECT{1000, 1000, 2000, 1500}, 0, 0);
    BYTE* rect = ChainFirst(Doc().currentPage.objects);
    ASSERT_NE(rect, nullptr);
    rect[obj::kFlagsA] |= obj::kSelected;
    RecountSelection();
    // The dialog is confirmed with its preset values, which gives the zoom 300 used in the sizes
    // below.
    harness::onDialog("OBJBMP", [](HWND dialog) { harness::clickDialogItem(dialog, IDOK); });
    route(230);
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    BYTE* made = ChainFirst(Doc().currentPage.objects);
    ASSERT_EQ(obj::type(made), obj::kBitmap);
    // The rectangle's outline: its top left corner is drawn, its inside is not.
    HGLOBAL dib = obj::dataHandle(made);
    int w = 0, h = 0;
    DibSize(dib, &w, &h);
    // 1000 x 500 units at zoom 300 with the line's allowance: pixels 30 .. 60 by 30 .. 45.
    EXPECT_EQ(w, 31);
    // First and last pixel both count: 60 - 30 + 1 = 31 columns and 45 - 30 + 1 = 16 rows.
    EXPECT_EQ(h, 16);
    EXPECT_NE(DibPixelColour(dib, 0, 0), kWhite);
    EXPECT_EQ(DibPixelColour(dib, 15, 7), kWhite);
}

TEST_F(BitmapMenuTest, ObjectsToBitmapTooLargeShowsMessage44AndChangesNothing) {
    BYTE* record = placeSelectedPicture();
    ASSERT_NE(record, nullptr);
    // Enlarging the bounds leaves the stored bitmap at 3 x 1 pixels, so pixels() can still be
    // compared with kOriginal at the end.
    RECT huge{0, 0, 30000, 20000};
    DispatchObjectMessage(record, objmsg::SetBounds, 0, &huge);
    harness::onDialog("OBJBMP", [](HWND dialog) {
        // 8000 x 4 = 32000 still fits a signed 16-bit zoom, so the dialog accepts it and the
        // refusal comes from the conversion itself.
        SetDlgItemText(dialog, 452, "8000"); // zoom 32000: 30000 units are 96000 pixels
        harness::clickDialogItem(dialog, IDOK);
    });
    harness::answerMessageBox(IDOK);
    route(230);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const std::string& text = harness::shownMessageBoxes()[0].text;
    // A search backwards from position 0 can match at the start alone, so this tests the beginning
    // of the text. The sizes in the message are 96000 + 1 and 64000 + 1, counting both edge
    // pixels.
    EXPECT_EQ(text.rfind("Nicht genug freier Hauptspeicher!", 0), 0u) << text;
    EXPECT_NE(text.find("96001 x 64001 Pixel mit 24 Bits"), std::string::npos) << text;
    ASSERT_EQ(ChainCount(Doc().currentPage.objects), 1);
    EXPECT_EQ(pixels(), kOriginal);
}

// ---- the tuning window -------------------------------------------------------------------------

constexpr LPARAM kGaugeLetGo = 0x10000; // a gauge's value when the mouse lets it go

class TuningWindowTest : public BitmapMenuTest {
protected:
    // Looks the window up by class after the command, so the result is 0 when the command was
    // refused.
    HWND openTuning() {
        route(1800);
        return FindWindow(kTuningWindowClass, nullptr);
    }
    // The value is added to the flag, not packed into words: 50 is sent as 65586 and -100 as
    // 65436. Taking kGaugeLetGo off again gives the value back for both signs.
    void gauge(HWND w, WORD id, int value) {
        SendMessage(w, WM_COMMAND, id, static_cast<LPARAM>(value) + kGaugeLetGo);
    }
    void button(HWND w, WORD id) { SendMessage(w, WM_COMMAND, id, 0); }
};

TEST_F(TuningWindowTest, OkWithoutChangesKeepsThePixels) {
    ASSERT_NE(placeSelectedPicture(), nullptr);
    EXPECT_FALSE(menuState(1800) & MF_GRAYED);
    HWND w = openTuning();
    ASSERT_NE(w, 0);
    EXPECT_TRUE(IsWindowVisible(w));
    // A second opening keeps one window.
    HWND again = openTuning();
    ASSERT_NE(again, 0);
    // Holds whether the second command reuses the window or replaces it: two different live
    // windows would fail. The test goes on with the newer handle because the first may be gone.
    EXPECT_FALSE(IsWindow(w) && w != again);
    button(again, tuningcmd::kOk);
    EXPECT_FALSE(IsWindow(again));
    EXPECT_EQ(pixels(), kOriginal);
}

// Three rounds: Apply changes the pixels with the window open and Cancel takes that back; Reset
// before OK drops the gauge's value; OK without Apply still writes the pending setting. The handle
// is fetched anew in each round because Cancel and OK destroy the window.
TEST_F(TuningWindowTest, SaturationDownToGreyAppliedCancelledAndOk) {
    ASSERT_NE(placeSelectedPicture(), nullptr);
    HWND w = openTuning();
    ASSERT_NE(w, 0);
    // -100: every pixel its luma (90 r + 177 g + 33 b) / 300: 18, 100, 154.
    const std::vector<COLORREF> grey = {RGB(18, 18, 18), RGB(100, 100, 100), RGB(154, 154, 154)};
    gauge(w, tuningcmd::kSaturation, -100);
    button(w, tuningcmd::kApply);
    EXPECT_EQ(pixels(), grey);
    EXPECT_TRUE(IsWindow(w));
    button(w, tuningcmd::kCancel); // puts the original back
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(pixels(), kOriginal);
    w = openTuning();
    gauge(w, tuningcmd::kSaturation, -100);
    button(w, tuningcmd::kReset); // back to the identity
    button(w, tuningcmd::kOk);
    EXPECT_EQ(pixels(), kOriginal);
    w = openTuning();
    gauge(w, tuningcmd::kSaturation, -100);
    button(w, tuningcmd::kOk);
    EXPECT_EQ(pixels(), grey);
}

TEST_F(TuningWindowTest, ALineAtTheTopOfTheGraphMakesEveryValue254) {
    ASSERT_NE(placeSelectedPicture(), nullptr);
    HWND w = openTuning();
    ASSERT_NE(w, 0);
    // The right edge of a RECT lies just outside it, so the stroke ends at right - 1. Its height
    // stays at the top from press to release, which makes the curve flat.
    const RECT g = TuningGraphArea();
    SendMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.left, g.top));
    SendMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((g.left + g.right) / 2, g.top));
    SendMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(g.right - 1, g.top));
    button(w, tuningcmd::kOk);
    EXPECT_EQ(pixels(), std::vector<COLORREF>(3, RGB(254, 254, 254)));
}

TEST_F(TuningWindowTest, EndPointsOfOneChannel) {
    ASSERT_NE(placeSelectedPicture(), nullptr);
    HWND w = openTuning();
    ASSERT_NE(w, 0);
    // Red only: its white input point at 50 % (128): inputs from 128 on give 255, below on the
    // line from (0, 0) to (128, 255). Green and blue stay.
    button(w, tuningcmd::kRed);
    // The gauge counts in percent. Red 200 lies above the input point 128 and becomes 255, while
    // red 10 falls on the line at about 20, with a tolerance of 2 for rounding.
    gauge(w, tuningcmd::kX1, 50);
    button(w, tuningcmd::kOk);
    const std::vector<COLORREF> out = pixels();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(GetRValue(out[0]), 20, 2); // 10 × 255 / 128
    EXPECT_EQ(GetGValue(out[0]), 20);
    EXPECT_EQ(GetBValue(out[0]), 30);
    EXPECT_EQ(out[2], RGB(255, 150, 50));
}

// The page is empty here, so there is no picture to tune. The command must end with the message
// and leave no tuning window behind.
TEST_F(TuningWindowTest, WithoutATrueColourTargetMessage45) {
    harness::answerMessageBox(IDOK);
    route(1800);
    EXPECT_EQ(FindWindow(kTuningWindowClass, nullptr), 0);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text, "Keine Bitmap selektiert!");
}

} // namespace

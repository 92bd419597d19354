// A text box's label popup and its corner mark in the running program: the label opens the
// box's own submenu of "PO", fixed height shows the overflow mark, and the mark's popup chains
// the box to a second one, so the text flows on.
#include <gtest/gtest.h>

#include <QImage>
#include <ctime>
#include <string>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "pictures/dib.h"
#include "platform/harness/harness.h"
#include "platform/user/vkeys.h"
#include "platform/dialogs/dialog.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "selection_fixture.h"
#include "text/storage.h"
#include "text/text_state.h"
#include "view/handles.h"

namespace {

std::string shownItems;

class TextBoxPopup : public SelectionTest {
protected:
    void TearDown() override {
        platform::setPopupChooser(nullptr);
        SelectionTest::TearDown();
    }
    // Draws a text box with the text-box tool; its id.
    LONG drawBox(const RECT& r) {
        selectTool(obj::kTextBox);
        drag(at(r.left, r.top), at(r.right, r.bottom));
        return obj::id(ChainLast(Doc().currentPage.objects));
    }
    HGLOBAL stateOf(LONG id) {
        return obj::dataHandle(record(id));
    }
    WORD options(LONG id) {
        return text::GetOptions(stateOf(id));
    }
    std::string textOf(LONG id) {
        text::ActivateText(stateOf(id));
        const text::TextState& t = text::ActiveText();
        return std::string(reinterpret_cast<const char*>(t.charPtr),
                           static_cast<std::size_t>(t.length));
    }
    // Clicks the label of the selected box and answers its popup with `choice`; the commands
    // the popup offered are kept in shownItems.
    void chooseFromLabel(LONG id, UINT choice) {
        RECT label{};
        ASSERT_TRUE(LabelBox(record(id), &label));
        static UINT answer;
        answer = choice;
        platform::setPopupChooser([](HMENU menu, HWND) -> UINT {
            shownItems.clear();
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                shownItems += std::to_string(GetMenuItemID(menu, i)) + " ";
            return answer;
        });
        click(POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2});
        platform::setPopupChooser(nullptr);
    }
};

TEST_F(TextBoxPopup, FixedHeightFromTheLabelThenChainedThroughTheCornerMark) {
    const LONG a = drawBox(RECT{2000, 2000, 12000, 3000});
    const LONG b = drawBox(RECT{2000, 6000, 12000, 7000});
    ASSERT_NE(a, b);
    // The select tool and a click select the first box; its label opens the box's submenu.
    selectTool(401);
    click(at(7000, 2500));
    ASSERT_TRUE(isSelected(a));
    chooseFromLabel(a, 110);
    EXPECT_EQ(shownItems, "106 0 110 102 0 108 109 0 107 111 ");
    EXPECT_TRUE(options(a) & text::kBoxFixedHeight) << "\"Feste Höhe\" reached the box";
    chooseFromLabel(a, 108);
    EXPECT_TRUE(options(a) & text::kBoxWriteProtected);
    chooseFromLabel(a, 108);
    EXPECT_FALSE(options(a) & text::kBoxWriteProtected);
    // Each popup command is an undo step.
    command(200);
    EXPECT_TRUE(options(a) & text::kBoxWriteProtected);
    command(200);
    EXPECT_FALSE(options(a) & text::kBoxWriteProtected);

    // Typing more lines than the box holds shows its overflow mark.
    selectTool(400);
    click(at(3000, 2300));
    for (int i = 1; i <= 6; ++i) {
        for (char c : "Zeile " + std::to_string(i)) harness::typeChar(std::string(1, c));
        harness::typeKey(VK_RETURN, "\r");
    }
    runUntilIdle();
    SelectDocument(view);
    ASSERT_TRUE(options(a) & text::kBoxOverflows);

    // The mark's popup: "Verketten mit Text", then a click on the second box.
    platform::setPopupChooser([](HMENU, HWND) -> UINT { return 11600; });
    const RECT v = DocRectToView(obj::bounds(record(a)));
    click(POINT{v.right - 6, v.bottom - 6});
    platform::setPopupChooser(nullptr);
    EXPECT_EQ(Doc().tool, 16010) << "the chain tool";
    click(at(7000, 6500));
    SelectDocument(view);
    EXPECT_EQ(Doc().tool, 400);
    EXPECT_FALSE(textOf(b).empty()) << "the overflow moved on";
    EXPECT_EQ(textOf(a).substr(0, 7), "Zeile 1");
    EXPECT_NE(textOf(b).find("Zeile 6"), std::string::npos) << "the last line is in the second box";
}

} // namespace

namespace {

std::string labelOf(BYTE* r) {
    char label[40] = {};
    DispatchObjectMessage(r, objmsg::GetLabel, 0, label);
    return label;
}

// A field box's label names its kind, and its popup offers the kinds.
TEST_F(TextBoxPopup, AFieldBoxLabelNamesItsKindAndThePopupChangesIt) {
    selectTool(421); // a field box with the page number between dashes
    drag(at(2000, 2000), at(8000, 3000));
    const LONG id = obj::id(ChainLast(Doc().currentPage.objects));
    EXPECT_EQ(labelOf(record(id)), "Seite");
    selectTool(401);
    click(at(5000, 2500));
    ASSERT_TRUE(isSelected(id));
    chooseFromLabel(id, 5);
    EXPECT_EQ(shownItems, "1 2 3 4 5 6 7 0 108 109 ");
    EXPECT_EQ(obj::style(record(id)), 5);
    EXPECT_EQ(labelOf(record(id)), "Datum");
}

} // namespace

namespace {

// The text-box tools of the "Textkästen" menu draw boxes in their modes.
TEST_F(TextBoxPopup, TheTextBoxToolsOfTheMenuDrawInTheirModes) {
    HMENU main = LoadMenu(0, "MainMenu");
    struct Case {
        UINT tool;
        WORD option; // the box option the mode sets, 0 for the field box
    } cases[] = {{428, text::kBoxHeightFollows}, {429, text::kBoxFixedHeight},
                 {430, text::kBoxOnPath}, {431, 0}};
    LONG top = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        char item[80] = {};
        EXPECT_GT(GetMenuString(main, c.tool, item, sizeof item, MF_BYCOMMAND), 0);
        command(c.tool);
        EXPECT_EQ(Doc().tool, c.tool);
        drag(at(2000, top), at(9000, top + 1500));
        top += 3000;
        BYTE* r = ChainLast(Doc().currentPage.objects);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(obj::type(r), obj::kTextBox);
        if (c.option) {
            EXPECT_TRUE(text::GetOptions(obj::dataHandle(r)) & c.option);
        } else {
            EXPECT_TRUE(obj::flagsA(r) & obj::kField);
            EXPECT_EQ(obj::style(r), 4) << "time with seconds";
        }
        command(3005, 401);
    }
    DestroyMenu(main);
}

} // namespace

namespace {

// A clock field shows the new time every second without anything else being done.
TEST_F(TextBoxPopup, AClockFieldIsRepaintedWhenItsTimeChanges) {
    command(431); // a field box with the time and its seconds
    drag(at(2000, 2000), at(9000, 3000));
    command(3005, 401);
    click(at(15000, 15000)); // nothing selected: no handles in the picture
    runUntilIdle();
    const RECT v = DocRectToView(RECT{2000, 2000, 9000, 3000});
    const QRect area(v.left, v.top, v.right - v.left, v.bottom - v.top);
    const QImage before = harness::clientImage(view).copy(area);
    BYTE* field = ChainLast(Doc().currentPage.objects);
    text::ActivateText(obj::dataHandle(field));
    const std::string shown(reinterpret_cast<const char*>(text::ActiveText().charPtr),
                            static_cast<std::size_t>(text::ActiveText().length));
    std::tm later{};
    later.tm_year = 2024 - 1900;
    later.tm_mday = 1;
    later.tm_hour = 12;
    later.tm_sec = 7;
    later.tm_isdst = -1;
    harness::setWallClock(std::mktime(&later));
    harness::runFor(1000);
    runUntilIdle();
    const QImage after = harness::clientImage(view).copy(area);
    SelectDocument(view);
    field = ChainLast(Doc().currentPage.objects);
    text::ActivateText(obj::dataHandle(field));
    const std::string now(reinterpret_cast<const char*>(text::ActiveText().charPtr),
                          static_cast<std::size_t>(text::ActiveText().length));
    ASSERT_EQ(now.substr(0, 8), "12:00:07") << "the field's text follows the clock";
    EXPECT_NE(before, after) << "the seconds moved on and the box shows them";
}

} // namespace

namespace {

// A popup command that changes what the label says shows the new label at once: a true-colour
// picture dithered to 16 colours is labelled so.
TEST_F(TextBoxPopup, ThePictureLabelFollowsDitheringAtOnce) {
    CreateObject(obj::kBitmap, RECT{2000, 3000, 8000, 7000}, DibCreate(40, 30, 24),
                 obj::kSelected | obj::kFrameHandles);
    BYTE* picture = ChainLast(Doc().currentPage.objects);
    ASSERT_EQ(obj::type(picture), obj::kBitmap);
    const LONG id = obj::id(picture);
    RecountSelection();
    InvalidateRect(view, nullptr, FALSE);
    runUntilIdle();
    EXPECT_EQ(labelOf(record(id)), "Bitmap: 40x30 True Color");
    RECT label{};
    ASSERT_TRUE(LabelBox(record(id), &label));
    const QRect area(label.left, label.top, label.right - label.left, label.bottom - label.top);
    const QImage before = harness::clientImage(view).copy(area);
    chooseFromLabel(id, 240); // "16 Color Dithern"
    runUntilIdle();
    EXPECT_EQ(labelOf(record(id)), "Bitmap: 40x30 16 Color");
    EXPECT_NE(harness::clientImage(view).copy(area), before) << "the label on the screen changed";
}

} // namespace

namespace {

// The paper brightness chosen in the settings dialog shows as soon as the dialog is closed.
TEST_F(TextBoxPopup, ThePaperBrightnessShowsWhenTheSettingsAreClosed) {
    const POINT onPaper = at(12000, 6000);
    runUntilIdle();
    const COLORREF paper = harness::clientPixel(view, onPaper.x, onPaper.y);
    ASSERT_NE(paper, RGB(120, 120, 120));
    ASSERT_NE(paper, 0xFFFFFFFFu) << "a point of the view";
    harness::onDialog("PGDLG", [](HWND dlg) {
        HWND bar = GetDlgItem(dlg, 156); // the brightness bar
        SendMessage(dlg, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(120, bar));
        harness::clickDialogItem(dlg, IDOK);
    });
    command(111);
    runUntilIdle();
    EXPECT_EQ(harness::clientPixel(view, onPaper.x, onPaper.y), RGB(120, 120, 120));
}

} // namespace

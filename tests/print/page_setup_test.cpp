// Page setup in the running program: the dialog's fields following one another, and what OK
// does to the document's page geometry and to the view.
#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <string>

#include "document/document.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "print/page_setup.h"
#include "shell/document_windows.h"
#include "shell/print_commands.h"
#include "shell_fixture.h"
#include "view/view_geometry.h"

namespace {

using namespace papier;

// Yields at most 63 characters, because GetDlgItemText keeps one byte of the buffer for the
// terminator. The zeroed buffer makes a field without text come back as an empty string.
std::string text(HWND dialog, int id) {
    char buffer[64] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

bool on(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

bool enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// CB_SETCURSEL moves the selection without notifying the parent, so CBN_SELCHANGE is sent by hand.
// Without it the dialog would not learn of the new row, and the size fields would keep their old
// values. The control handle travels in the low word and the notification code in the high word.
void chooseFormat(HWND dialog, int row) {
    SendDlgItemMessage(dialog, kFormat, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessage(dialog, WM_COMMAND, kFormat,
                MAKELPARAM(GetDlgItem(dialog, kFormat), CBN_SELCHANGE));
}

class PageSetup : public ShellTest {
protected:
    // Set by open() and used by run(), so open() has to succeed first; the tests guard this with
    // ASSERT_TRUE.
    HWND view = 0;

    // A4 portrait with margins left 20, right 15, top 25, bottom 30 mm.
    bool open() {
        if (!startProgram()) return false;
        runUntilIdle();
        view = ViewOfFrame(TopmostDocumentWindow());
        if (!view) return false;
        SelectDocument(view);
        DocumentRecord& d = Doc();
        d.paperCode = 9;
        // Lengths are hundredths of a millimetre, so 21000 is 210 mm. The margin rectangle holds
        // edge positions, not margin widths: a right margin of 15 mm is stored as 21000 - 1500 =
        // 19500.
        d.pageRect = RECT{0, 0, 21000, 29700};
        d.marginRect = RECT{2000, 2500, 21000 - 1500, 29700 - 3000};
        // The insets differ, 300 at the sides and 400 at top and bottom, so a turned printable
        // area can be told from an unturned one.
        d.printRect = RECT{300, 400, 20700, 29300};
        d.bandLimits = {1, 1};
        d.pageMode = doc::kSinglePages;
        d.firstPageNumber = 0;
        // Page edges start switched on and mirrored margins off, while the other view flags keep
        // their state. A click on the edges box therefore clears the flag.
        d.viewFlags = static_cast<BYTE>((d.viewFlags | doc::kShowPageEdges) & ~doc::kMirrorMargins);
        return true;
    }
    // The script has to be registered before the command is sent, because the dialog opens and
    // runs while SendMessage is still being processed. Each script must end by closing the dialog
    // with OK or Cancel.
    void run(std::function<void(HWND)> script) {
        harness::onDialog("PAPIER", std::move(script));
        SendMessage(view, WM_COMMAND, printcmd::kPageSetup, 0);
        runUntilIdle();
        // Doc() takes no argument and relies on the selected document, so the test's own view is
        // selected again before the caller checks results.
        SelectDocument(view);
    }
};

TEST_F(PageSetup, OpensWithTheDocumentsValues) {
    ASSERT_TRUE(open());
    // Index 0 limits the bands across and index 1 the bands down. A limit of 1 means no banding,
    // so only the first box shows as checked.
    Doc().bandLimits = {3, 1};
    Doc().viewFlags |= doc::kMirrorMargins;
    run([](HWND d) {
        EXPECT_EQ(text(d, kWidth), "210");
        EXPECT_EQ(text(d, kHeight), "297");
        EXPECT_TRUE(on(d, kPortrait));
        EXPECT_FALSE(on(d, kLandscape));
        EXPECT_EQ(text(d, kLeft), "20");
        EXPECT_EQ(text(d, kRight), "15");
        EXPECT_EQ(text(d, kTop), "25");
        EXPECT_EQ(text(d, kBottom), "30");
        EXPECT_EQ(text(d, kFirstPage), "1"); // 0 counts as 1
        EXPECT_EQ(SendDlgItemMessage(d, kFormat, CB_GETCURSEL, 0, 0), 9);
        EXPECT_FALSE(enabled(d, kWidth)); // only "User defined" takes sizes
        EXPECT_TRUE(enabled(d, kDefine));
        EXPECT_TRUE(on(d, kSinglePages));
        EXPECT_TRUE(on(d, kBandsAcross));
        EXPECT_EQ(text(d, kBandsAcrossMax), "3");
        EXPECT_FALSE(enabled(d, kDoublePages)); // banding across excludes facing pages
        EXPECT_FALSE(on(d, kBandsDown));
        EXPECT_FALSE(enabled(d, kBandsDownMax));
        EXPECT_TRUE(on(d, kMirror));
        EXPECT_FALSE(text(d, kPrinter).empty());
        harness::clickDialogItem(d, IDCANCEL);
    });
    EXPECT_EQ(harness::shownDialogs().back(), "PAPIER");
    // A code no row has selects nothing.
    Doc().paperCode = 99;
    run([](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, kFormat, CB_GETCOUNT, 0, 0), 39);
        EXPECT_EQ(SendDlgItemMessage(d, kFormat, CB_GETCURSEL, 0, 0), CB_ERR);
        harness::clickDialogItem(d, IDOK);
    });
    EXPECT_EQ(Doc().paperCode, 99); // no row chosen: the code stays
}

TEST_F(PageSetup, FormatsAreOrientedAndOrientationSwapsFieldsPairwise) {
    ASSERT_TRUE(open());
    run([](HWND d) {
        harness::clickDialogItem(d, kLandscape);
        // Turning swaps size, left with top and right with bottom.
        EXPECT_EQ(text(d, kWidth), "297");
        EXPECT_EQ(text(d, kHeight), "210");
        EXPECT_EQ(text(d, kLeft), "25");
        EXPECT_EQ(text(d, kRight), "30");
        EXPECT_EQ(text(d, kTop), "20");
        EXPECT_EQ(text(d, kBottom), "15");
        // In landscape the larger side becomes the width, so 148 x 210 is shown as 210 x 148.
        chooseFormat(d, 11); // A5 with "Quer"
        EXPECT_EQ(text(d, kWidth), "210");
        EXPECT_EQ(text(d, kHeight), "148");
        harness::clickDialogItem(d, kPortrait);
        // Its stored size is 442 x 286; portrait puts the smaller side first, giving 286 x 442.
        chooseFormat(d, 4); // Ledger is stored wider than high
        EXPECT_EQ(text(d, kWidth), "286");
        EXPECT_EQ(text(d, kHeight), "442");
        chooseFormat(d, 0);
        EXPECT_TRUE(enabled(d, kWidth));
        EXPECT_FALSE(enabled(d, kDefine));
        EXPECT_EQ(text(d, kWidth), "286"); // no size of its own: the fields stay
        harness::clickDialogItem(d, IDCANCEL);
    });
    // Cancelling takes nothing over.
    EXPECT_EQ(Doc().pageRect.right, 21000);
    EXPECT_EQ(Doc().marginRect.left, 2000);
}

TEST_F(PageSetup, SizesAndBandLimitsAreClampedWithABeep) {
    ASSERT_TRUE(open());
    run([](HWND d) {
        harness::clickDialogItem(d, kDefine);
        EXPECT_EQ(SendDlgItemMessage(d, kFormat, CB_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(enabled(d, kHeight));
        const size_t beeps = harness::beeps().size();
        // Setting the text of an edit control raises EN_CHANGE just as typing does, so the
        // corrected value can be read back at once.
        SetDlgItemText(d, kWidth, "2500");
        EXPECT_EQ(text(d, kWidth), "2000");
        EXPECT_GT(harness::beeps().size(), beeps);
        EXPECT_TRUE(on(d, kLandscape)); // 2000 x 297 is wider than high
        SetDlgItemText(d, kHeight, "2000");
        EXPECT_TRUE(on(d, kPortrait)); // a square shows "Hoch" while editing
        SetDlgItemText(d, kWidth, "abc");
        EXPECT_EQ(text(d, kWidth), "abc"); // no number: nothing happens

        // Checking the box fills in 1000 as the limit, and clearing it puts back 1, which also
        // frees facing pages again.
        harness::clickDialogItem(d, kBandsAcross);
        EXPECT_EQ(text(d, kBandsAcrossMax), "1000");
        EXPECT_TRUE(enabled(d, kBandsAcrossMax));
        EXPECT_FALSE(enabled(d, kDoublePages));
        harness::clickDialogItem(d, kBandsAcross);
        EXPECT_EQ(text(d, kBandsAcrossMax), "1");
        EXPECT_TRUE(enabled(d, kDoublePages));
        // Text can be set in a disabled field too, so the box need not be checked first. The value
        // is cut to 9000, and a limit above 1 checks the box by itself.
        SetDlgItemText(d, kBandsDownMax, "12000");
        EXPECT_EQ(text(d, kBandsDownMax), "9000");
        EXPECT_TRUE(on(d, kBandsDown));
        // The exclusion works in both directions, but only for bands across: bands down are still
        // on here and do not prevent facing pages.
        harness::clickDialogItem(d, kDoublePages);
        EXPECT_FALSE(enabled(d, kBandsAcross));
        harness::clickDialogItem(d, IDCANCEL);
    });
}

TEST_F(PageSetup, OkTakesTheValuesOverAndTheViewFollows) {
    ASSERT_TRUE(open());
    const LONG paperWidthBefore = ComputePageLayout(Doc().currentPage.number, false).paperPx.right -
                                  ComputePageLayout(Doc().currentPage.number, false).paperPx.left;
    run([](HWND d) {
        harness::clickDialogItem(d, kLandscape); // A4 across: 297 x 210
        // After the turn the field shows 25, the old top margin. The 0 discards that as well, so
        // the document's stored left edge of 2000 stays rather than becoming 2500.
        SetDlgItemText(d, kLeft, "0");           // keeps the left edge where it was
        SetDlgItemText(d, kFirstPage, "7");
        harness::clickDialogItem(d, kShowEdges);
        harness::clickDialogItem(d, kBandsDown);
        SetDlgItemText(d, kBandsDownMax, "4");
        harness::clickDialogItem(d, IDOK);
    });
    const DocumentRecord& doc = Doc();
    EXPECT_EQ(doc.pageRect.right, 29700);
    EXPECT_EQ(doc.pageRect.bottom, 21000);
    EXPECT_EQ(doc.marginRect.left, 2000); // unchanged by the 0
    EXPECT_EQ(doc.marginRect.top, 2000);
    // The right margin is now the former bottom margin of 30 mm, measured from the new width:
    // 29700 - 3000 = 26700.
    EXPECT_EQ(doc.marginRect.right, 29700 - 3000);
    EXPECT_EQ(doc.marginRect.bottom, 21000 - 1500);
    EXPECT_EQ(doc.paperCode, 9);
    EXPECT_EQ(doc.firstPageNumber, 7);
    EXPECT_EQ(doc.bandLimits[1], 4);
    EXPECT_EQ(doc.viewFlags & doc::kShowPageEdges, 0); // it was on and was clicked off
    // The printable area turned with the page.
    EXPECT_EQ(doc.printRect.left, 400);
    // Each corner exchanges its x and y: (300, 400) to (20700, 29300) becomes (400, 300) to
    // (29300, 20700).
    EXPECT_EQ(doc.printRect.top, 300);
    EXPECT_EQ(doc.printRect.right, 29300);
    EXPECT_EQ(doc.printRect.bottom, 20700);
    EXPECT_TRUE(doc.docFlags & doc::kChanged);
    const PageLayout after = ComputePageLayout(doc.currentPage.number, false);
    EXPECT_EQ(after.paper.right - after.paper.left, 29700);
    EXPECT_GT(after.paperPx.right - after.paperPx.left, paperWidthBefore);
}

TEST_F(PageSetup, MarginsLeavingNoTypeAreaAreRefused) {
    ASSERT_TRUE(open());
    // The answer is queued beforehand because the message box opens inside the click on OK.
    harness::answerMessageBoxes({IDOK});
    run([](HWND d) {
        SetDlgItemText(d, kLeft, "100");
        SetDlgItemText(d, kRight, "110"); // 210 - 100 - 110 leaves nothing
        harness::clickDialogItem(d, IDOK);
        EXPECT_TRUE(IsWindowVisible(d)); // still open, entries kept
        EXPECT_EQ(text(d, kRight), "110");
        harness::clickDialogItem(d, IDCANCEL);
    });
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("1 mm"), std::string::npos);
    EXPECT_EQ(Doc().marginRect.left, 2000);
    EXPECT_FALSE(
        LeavesTypeArea(Doc(), PageSetupValues{.widthMm = 210, .leftMm = 105, .rightMm = 105}));
    // One millimetre of type area is the least accepted: 210 - 105 - 104 = 1 passes, while 210 -
    // 105 - 105 = 0 does not.
    EXPECT_TRUE(
        LeavesTypeArea(Doc(), PageSetupValues{.widthMm = 210, .leftMm = 105, .rightMm = 104}));
}

} // namespace

namespace {

// A number field holding no number or one out of its range is named in a message; the dialog
// stays open with the field selected and takes nothing over.
TEST_F(PageSetup, ABadNumberIsNamedAndTheDialogStaysOpen) {
    ASSERT_TRUE(open());
    struct Case {
        int field;
        const char* typed;
        const char* named;
    } cases[] = {{kLeft, "abc", "\"Links\""},
                 {kBottom, "99999", "\"Unten\""},
                 {kFirstPage, "-3", "\"Erste Seite\""}};
    // All cases share one running program. Each round ends with Cancel, so the next starts from
    // the same margins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t shown = harness::shownMessageBoxes().size();
        // Both start as false, so a script that never runs fails the test. The script may capture
        // them by reference because it finishes before run() returns.
        bool stayed = false, selected = false;
        run([&](HWND d) {
            SetDlgItemText(d, c.field, c.typed);
            harness::answerMessageBox(IDOK);
            harness::clickDialogItem(d, IDOK);
            stayed = IsWindow(d) && GetFocus() == GetDlgItem(d, c.field);
            // EM_GETSEL packs the start into the low word and the end into the high word. For
            // "abc" a full selection is 0 and 3.
            const LRESULT sel = SendDlgItemMessage(d, c.field, EM_GETSEL, 0, 0);
            selected = LOWORD(sel) == 0 && HIWORD(sel) == std::strlen(c.typed);
            harness::clickDialogItem(d, IDCANCEL);
        });
        // The list grows across rounds, so the count must have risen by one before back() can be
        // taken as this round's message.
        ASSERT_EQ(harness::shownMessageBoxes().size(), shown + 1);
        EXPECT_NE(harness::shownMessageBoxes().back().text.find(c.named), std::string::npos)
            << harness::shownMessageBoxes().back().text;
        EXPECT_TRUE(stayed) << "the dialog stays open with the field in focus";
        EXPECT_TRUE(selected);
        EXPECT_EQ(Doc().marginRect.left, 2000) << "nothing was taken over";
        EXPECT_EQ(Doc().marginRect.bottom, 29700 - 3000);
    }
}

} // namespace

// Printing from the running program: the print dialog with the program's choices, the job into
// a PDF file chosen for "PDF-Datei", and the separation block of the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "document/document.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/harness/harness.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "print/print_job_dialog.h"
#include "print/separation.h"
#include "print/separation_dialog.h"
#include "shell/document_windows.h"
#include "shell/page_commands.h"
#include "shell/print_commands.h"
#include "shell_fixture.h"

namespace {

using namespace myprintdl;

// Prints from a running program by script and checks the dialog's fields, the settings in
// PrintState() and Separation(), and the PDF that results. open() must come first: it makes the
// PDF printer the default, answers the file dialog with a path in the test's folder, resets both
// settings and draws a rectangle on page 1. print() then opens the dialog and hands it to a
// script, which ends with OK or Cancel. Sheets are counted with pdfinfo, and those checks are left
// out where the tool is not installed.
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

// Outer height including frame and caption, which is enough to see the dialog grow and shrink.
int height(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.bottom - r.top;
}

// The shell returns a nonzero status when the tool is not found, so a missing pdfinfo reads as
// false.
bool havePdfInfo() {
    return std::system("pdfinfo -v > /dev/null 2>&1") == 0;
}

class PrintCommand : public ShellTest {
protected:
    HWND view = 0;
    // The file dialog hook reads this path when it is called, and pdfPages() reads the same file
    // afterwards.
    std::string pdf;

    bool open() {
        if (!startProgram()) return false;
        runUntilIdle();
        view = ViewOfFrame(TopmostDocumentWindow());
        if (!view) return false;
        // The entry lists device name, driver and port; it makes "PDF-Datei" the default printer
        // that the dialog starts with.
        WriteProfileString("windows", "device", "PDF-Datei,PDF,FILE:");
        pdf = folder() + "/printed.pdf";
        platform::dialogs::setFileDialogHook([this](const platform::dialogs::FileDialogRequest& r) {
            platform::dialogs::FileDialogAnswer a;
            // Only a save request is accepted; a request to open a file is answered as cancelled.
            a.accepted = r.save;
            a.path = pdf;
            return a;
        });
        // Both settings outlive a dialog, even a cancelled one, so without the reset one test's
        // choices would reach the next in the same process.
        PrintState() = PrintSettings{};
        Separation() = SeparationSettings{};
        SelectDocument(view);
        // Page 1 needs an object, because an empty page comes to no sheet.
        CreateObject(obj::kRectangle, RECT{1000, 1000, 3000, 2000}, 0, 0);
        return true;
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and has to go before the fixture does.
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    void print(std::function<void(HWND)> script) {
        harness::onDialog("MYPRINTDL", std::move(script));
        SendMessage(view, WM_COMMAND, printcmd::kPrint, 0);
        runUntilIdle();
        SelectDocument(view);
    }
    // Returns -1 when pdfinfo fails or prints no page line, so a broken PDF cannot pass for one
    // with a valid count. The offset 6 skips "Pages:", and atoi passes over the blanks before the
    // number.
    int pdfPages() {
        const std::string info = folder() + "/info.txt";
        if (std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>/dev/null").c_str()) != 0)
            return -1;
        std::ifstream in(info);
        const std::string all((std::istreambuf_iterator<char>(in)), {});
        const size_t at = all.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(all.c_str() + at + 6);
    }
};

TEST_F(PrintCommand, StartsWithTheCurrentPageAndPrintsItIntoTheChosenFile) {
    ASSERT_TRUE(open());
    print([](HWND d) {
        EXPECT_TRUE(on(d, kCurrentPageBox));
        EXPECT_EQ(text(d, printdlg::kFrom), "1");
        EXPECT_EQ(text(d, printdlg::kTo), "1");
        EXPECT_FALSE(enabled(d, printdlg::kSelection)); // opened without a selection choice
        EXPECT_FALSE(enabled(d, kDuplexBox));           // one page: no halves, no range
        EXPECT_FALSE(enabled(d, printdlg::kFrom));
        EXPECT_FALSE(enabled(d, kOddOnlyBox));
        const LRESULT printers = SendDlgItemMessage(d, printdlg::kPrinter, CB_GETCOUNT, 0, 0);
        ASSERT_GE(printers, 1);
        char last[64] = {};
        // The PDF printer is expected at the end of the list, hence the index count - 1; the check
        // above keeps that index from going negative.
        SendDlgItemMessage(d, printdlg::kPrinter, CB_GETLBTEXT, static_cast<WPARAM>(printers - 1),
                           reinterpret_cast<LPARAM>(last));
        EXPECT_STREQ(last, "PDF-Datei");
        // Percentages are stored in tenths, so the default 300 is shown as 30.0.
        EXPECT_EQ(text(d, sepdlg::kBlackGeneration), "30.0"); // defaults the first time
        harness::clickDialogItem(d, IDOK);
    });
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The flag marks a running job and has to be cleared once the job is over.
    EXPECT_EQ(Doc().docFlags & doc::kPrinting, 0);
    const auto& shown = harness::shownDialogs();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "ABORTDLG"), shown.end());
    EXPECT_EQ(PrintState().range.from, 1);
    if (havePdfInfo()) {
        EXPECT_EQ(pdfPages(), 1);
    }
}

TEST_F(PrintCommand, SeparationGrowsTheDialogAndPrintsOneSheetPerPlate) {
    ASSERT_TRUE(open());
    print([](HWND d) {
        // The collapsed height serves twice: the block must make the dialog taller, and hiding it
        // must bring back exactly this value.
        const int without = height(d);
        harness::clickDialogItem(d, kSeparationBox);
        EXPECT_GT(height(d), without); // the separation block shows
        // The settings change with the click itself, before OK.
        EXPECT_TRUE(PrintState().flags & printflag::kSeparation);
        // The flag has the opposite sense of the box: clearing "Schwarz" sets kSkipBlack.
        harness::clickDialogItem(d, kBlackBox); // "Schwarz" off: no black plate
        EXPECT_FALSE(on(d, kBlackBox));
        EXPECT_TRUE(PrintState().flags & printflag::kSkipBlack);
        harness::clickDialogItem(d, kSeparationBox);
        EXPECT_EQ(height(d), without);
        // Switching separation off and on again keeps the plate choice: the single page still
        // gives 4 - 1 = 3 sheets.
        harness::clickDialogItem(d, kSeparationBox);
        harness::clickDialogItem(d, IDOK);
    });
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (havePdfInfo()) {
        EXPECT_EQ(pdfPages(), 3); // cyan, magenta, yellow
    }
}

TEST_F(PrintCommand, FacingPagesRangeEnablesHalvesAndCancelPrintsNothing) {
    ASSERT_TRUE(open());
    SendMessage(view, WM_COMMAND, pagecmd::kDoublePages, 0);
    SendMessage(view, WM_COMMAND, pagecmd::kGoTo, 2);
    runUntilIdle();
    SelectDocument(view);
    print([](HWND d) {
        EXPECT_EQ(text(d, printdlg::kFrom), "2");
        EXPECT_EQ(text(d, printdlg::kTo), "3"); // the spread
        EXPECT_TRUE(enabled(d, kDuplexBox));
        EXPECT_FALSE(enabled(d, kOddOnlyBox));
        // The range 2 to 3 has more than one page, so printing in halves is offered; odd and even
        // become available only once it is on.
        harness::clickDialogItem(d, kDuplexBox);
        EXPECT_TRUE(enabled(d, kOddOnlyBox));
        EXPECT_TRUE(on(d, kOddOnlyBox)); // halves start with the odd pages
        harness::clickDialogItem(d, kEvenOnlyBox);
        EXPECT_TRUE(on(d, kEvenOnlyBox));
        EXPECT_FALSE(on(d, kOddOnlyBox));
        // Choosing a page range takes the check off the current page box, as the two exclude each
        // other.
        harness::clickDialogItem(d, printdlg::kPages);
        EXPECT_FALSE(on(d, kCurrentPageBox));
        harness::clickDialogItem(d, kReverseBox);
        EXPECT_TRUE(PrintState().reverseOrder);
        harness::clickDialogItem(d, IDCANCEL);
    });
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // Cancel stops the job but not the settings: masking with both bits and comparing with both
    // shows that each of them is still set.
    EXPECT_EQ(PrintState().flags & (printflag::kDuplexHalves | printflag::kEvenOnly),
              printflag::kDuplexHalves | printflag::kEvenOnly);
}

TEST_F(PrintCommand, SeparationFieldsClampWithABeepAndDefaultResets) {
    ASSERT_TRUE(open());
    print([](HWND d) {
        harness::clickDialogItem(d, kSeparationBox);
        const size_t beeps = harness::beeps().size();
        // Above the maximum of 100 %, so the field is rewritten and the setting becomes 1000
        // tenths.
        SetDlgItemText(d, sepdlg::kBlackGeneration, "150");
        EXPECT_EQ(text(d, sepdlg::kBlackGeneration), "100.0");
        EXPECT_EQ(Separation().blackGeneration, 1000);
        EXPECT_GT(harness::beeps().size(), beeps);
        SetDlgItemText(d, sepdlg::kUnderColourRemoval, "-5");
        EXPECT_EQ(Separation().underColourRemoval, 0);
        // A comma works as the decimal separator. The entry is read as 2.5 and raised to the
        // minimum, stored as 2000 tenths.
        SetDlgItemText(d, sepdlg::kTotalInk, "2,5"); // 2.5 % is below 200 %
        EXPECT_EQ(Separation().totalInk, 2000);
        // One decimal is kept: 12.34 degrees is stored as 123 tenths. Text that is no number, as
        // in the next entry, leaves that value alone.
        SetDlgItemText(d, sepdlg::kAngleCyan, "12,34");
        EXPECT_EQ(Separation().screenAngles[0], 123);
        SetDlgItemText(d, sepdlg::kAngleCyan, "abc");
        EXPECT_EQ(Separation().screenAngles[0], 123);
        // The button resets the settings as well as the fields: the black generation, 1000 since
        // the first entry, is 300 again.
        harness::clickDialogItem(d, sepdlg::kDefault);
        EXPECT_EQ(text(d, sepdlg::kAngleCyan), "105.0");
        EXPECT_EQ(text(d, sepdlg::kAngleBlack), "45.0");
        EXPECT_EQ(text(d, sepdlg::kTotalInk), "300.0");
        EXPECT_EQ(text(d, sepdlg::kOverlap), "0.0");
        EXPECT_EQ(Separation().blackGeneration, 300);
        harness::clickDialogItem(d, IDCANCEL);
    });
}

TEST_F(PrintCommand, PrinterSetupAdaptsTheDocumentToTheChosenPaperAndRemembersIt) {
    ASSERT_TRUE(open());
    Doc().paperCode = 9;
    Doc().pageRect = RECT{0, 0, 21000, 29700};
    // Used for both rounds, so that only the answer to the question differs between them.
    auto setUp = [](HWND d) {
        SendDlgItemMessage(d, 1137, CB_SETCURSEL, 2, 0); // A5
        harness::clickDialogItem(d, 1057);               // "Querformat"
        harness::clickDialogItem(d, IDOK);
    };
    // Cancel at the page-size question keeps everything as it was.
    harness::answerMessageBoxes({IDCANCEL});
    harness::onDialog("PRINTSETUP", setUp);
    SendMessage(view, WM_COMMAND, printcmd::kPrinterSetup, 0);
    runUntilIdle();
    SelectDocument(view);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(Doc().paperCode, 9);
    // The default 0 comes back because the cancelled round wrote no paper size for this printer.
    EXPECT_EQ(GetProfileInt("PDF-Datei", "PaperSize", 0), 0u);

    harness::answerMessageBoxes({IDYES});
    harness::onDialog("PRINTSETUP", setUp);
    SendMessage(view, WM_COMMAND, printcmd::kPrinterSetup, 0);
    runUntilIdle();
    SelectDocument(view);
    const DocumentRecord& d = Doc();
    // 11 is the Windows code for A5, the same value as DMPAPER_A5 below; A4 was 9.
    EXPECT_EQ(d.paperCode, 11);
    // The sheet, 210 x 148 mm, and 1 mm more; 25 mm margins all round.
    EXPECT_NEAR(d.pageRect.right, 21100, 5);
    EXPECT_NEAR(d.pageRect.bottom, 14900, 5);
    EXPECT_EQ(d.marginRect.left, 2500);
    EXPECT_EQ(d.marginRect.bottom, d.pageRect.bottom - 2500);
    EXPECT_EQ(d.printRect.left, 0); // the PDF printer reaches the whole sheet
    EXPECT_NEAR(d.printRect.right, 21000, 5);
    EXPECT_EQ(platform::profileString("windows", "device", ""), "PDF-Datei,PDF,FILE:");
    // PD_RETURNDEFAULT fills the structure without showing a dialog, so this reads what the next
    // print dialog would start from.
    PRINTDLG defaults;
    defaults.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlg(&defaults));
    EXPECT_EQ(defaults.devMode.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(defaults.devMode.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(PrintCommand, ClosingTheDocumentWhileItPrintsIsRefused) {
    ASSERT_TRUE(open());
    const HWND frame = Doc().frameWindow;
    harness::answerMessageBoxes({IDOK});
    // This dialog comes up during the job, which makes its script the place to act while printing
    // is under way.
    harness::onDialog("ABORTDLG", [frame](HWND) {
        // Arrives while the job runs: the abort procedure dispatches it between bands.
        PostMessage(frame, WM_COMMAND, 109, 0);
    });
    print([](HWND d) { harness::clickDialogItem(d, IDOK); });
    // Exactly one refusal is shown; afterwards the window still exists and the job has finished
    // its file.
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("wird gerade gedruckt"), std::string::npos);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(PrintCommand, ASpreadPrintsEachPageOnItsOwnSheet) {
    ASSERT_TRUE(open());
    SendMessage(view, WM_COMMAND, pagecmd::kDoublePages, 0);
    SendMessage(view, WM_COMMAND, pagecmd::kGoTo, 2);
    runUntilIdle();
    SelectDocument(view);
    // The horizontal distance from page 2 to its partner. Being positive, it puts page 3 on the
    // right, and an object shifted by it lies on that page.
    const LONG right = PartnerOffset(2);
    ASSERT_GT(right, 0);
    CreateObject(obj::kRectangle, RECT{right + 1000, 1000, right + 3000, 2000}, 0, 0); // page 3
    CreateObject(obj::kRectangle, RECT{1000, 1000, 3000, 2000}, 0, 0);                 // page 2
    SelectDocument(view);
    // Taken before printing, while the objects of both pages are in the chain, for the comparison
    // at the end.
    const size_t shown = ChainCount(Doc().currentPage.objects);
    print([](HWND d) {
        EXPECT_EQ(text(d, printdlg::kTo), "3");
        harness::clickDialogItem(d, IDOK);
    });
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (havePdfInfo()) {
        EXPECT_EQ(pdfPages(), 2); // no band page of page 2 for the partner's object
    }
    SelectDocument(view);
    EXPECT_EQ(Doc().currentPage.number, 2);                  // the spread is shown again
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), shown); // both pages' objects, once each
}

TEST_F(PrintCommand, PagesOfANeverSavedDocumentAllPrint) {
    ASSERT_TRUE(open()); // page 1 holds a rectangle
    // Going to a page and drawing on it is what fills pages 2 and 3; page 1 has its rectangle from
    // open().
    for (LONG page : {2, 3}) {
        SendMessage(view, WM_COMMAND, pagecmd::kGoTo, page);
        runUntilIdle();
        SelectDocument(view);
        CreateObject(obj::kRectangle, RECT{1000, 1000, 3000, 2000}, 0, 0);
    }
    // Back to page 1, so that pages 2 and 3 are not the current page when the job needs their
    // contents.
    SendMessage(view, WM_COMMAND, pagecmd::kGoTo, 1);
    runUntilIdle();
    SelectDocument(view);
    // An empty path means there is no document file from which the pages could be read back.
    ASSERT_EQ(Doc().path[0], '\0');
    print([](HWND d) {
        harness::clickDialogItem(d, printdlg::kPages);
        EXPECT_EQ(text(d, printdlg::kFrom), "1");
        EXPECT_EQ(text(d, printdlg::kTo), "3");
        harness::clickDialogItem(d, IDOK);
    });
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (havePdfInfo()) {
        EXPECT_EQ(pdfPages(), 3);
    }
}

// Jobs that come to no sheet at all: a beep, and no file left behind.
TEST_F(PrintCommand, AJobWithoutASheetBeepsAndLeavesNoFile) {
    ASSERT_TRUE(open()); // page 1 holds a rectangle
    const auto printsNothing = [&](const char* what, std::function<void(HWND)> choose) {
        SCOPED_TRACE(what);
        // Needed for every call: the halves chosen in the first round would otherwise still apply
        // to the second.
        PrintState() = PrintSettings{};
        const size_t beeps = harness::beeps().size();
        print([&choose](HWND d) {
            choose(d);
            harness::clickDialogItem(d, IDOK);
        });
        EXPECT_FALSE(std::filesystem::exists(pdf));
        // Exactly one more beep; the assertion also makes sure there is a last element to look at.
        ASSERT_EQ(harness::beeps().size(), beeps + 1);
        EXPECT_EQ(harness::beeps().back(), 1u);
    };
    // Facing pages: the current page is the spread 1-2, whose even half is the empty page 2.
    SendMessage(view, WM_COMMAND, pagecmd::kDoublePages, 0);
    runUntilIdle();
    SelectDocument(view);
    printsNothing("the even half of a one-page document", [](HWND d) {
        EXPECT_EQ(text(d, printdlg::kTo), "2");
        harness::clickDialogItem(d, kDuplexBox);
        // Turning on halves selects the odd pages first, so the even ones have to be chosen after
        // it.
        harness::clickDialogItem(d, kEvenOnlyBox);
    });
    SendMessage(view, WM_COMMAND, pagecmd::kSinglePages, 0);
    SendMessage(view, WM_COMMAND, pagecmd::kGoTo, 2);
    runUntilIdle();
    SelectDocument(view);
    // Gives the document a second printable page, which the last job counts on.
    CreateObject(obj::kRectangle, RECT{1000, 1000, 3000, 2000}, 0, 0);
    printsNothing("pages after the last one", [](HWND d) {
        // The page range has to be chosen first, since the number fields are disabled while the
        // current page is selected. Pages 4 to 6 all lie beyond page 2.
        harness::clickDialogItem(d, printdlg::kPages);
        SetDlgItemText(d, printdlg::kFrom, "4");
        SetDlgItemText(d, printdlg::kTo, "6");
    });
    // The document's own pages still print.
    PrintState() = PrintSettings{};
    // Pages 1 and 2 each hold a rectangle and give two sheets, which shows that the refused jobs
    // before leave printing usable.
    print([](HWND d) {
        harness::clickDialogItem(d, printdlg::kPages);
        harness::clickDialogItem(d, IDOK);
    });
    EXPECT_TRUE(std::filesystem::exists(pdf));
    if (havePdfInfo()) {
        EXPECT_EQ(pdfPages(), 2);
    }
}

} // namespace

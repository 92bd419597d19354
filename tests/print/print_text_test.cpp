// Printing from the running program into a PDF file: a text box's text arrives as text and the
// shapes as paths, so the sheet holds no picture of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/win_ini.h"
#include "print/print_job_dialog.h"
#include "print/separation.h"
#include "shell/document_windows.h"
#include "shell/print_commands.h"
#include "shell_fixture.h"
#include "text/storage.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool havePoppler() {
    return std::system("pdftotext -v > /dev/null 2>&1") == 0 &&
           std::system("pdfimages -v > /dev/null 2>&1") == 0;
}

BYTE* onlyTextBox() {
    BYTE* found = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) {
            if (found) return nullptr;
            found = item;
        }
    return found;
}

class PrintText : public ShellTest {
protected:
    void TearDown() override {
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    // Prints the current page into `pdf` through the print dialog and the PDF printer.
    void printTo(HWND view, const std::string& pdf) {
        WriteProfileString("windows", "device", "PDF-Datei,PDF,FILE:");
        platform::dialogs::setFileDialogHook([pdf](const platform::dialogs::FileDialogRequest& r) {
            platform::dialogs::FileDialogAnswer a;
            a.accepted = r.save;
            a.path = pdf;
            return a;
        });
        PrintState() = PrintSettings{};
        Separation() = SeparationSettings{};
        harness::onDialog("MYPRINTDL", [](HWND d) { harness::clickDialogItem(d, IDOK); });
        SendMessage(view, WM_COMMAND, printcmd::kPrint, 0);
        runUntilIdle();
        SelectDocument(view);
    }
};

TEST_F(PrintText, ATextBoxPrintsAsTextAndTheShapesAsPaths) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();
    HWND view = ViewOfFrame(TopmostDocumentWindow());
    ASSERT_NE(view, 0);
    SelectDocument(view);
    CreateObject(obj::kTextBox, RECT{2000, 2000, 14000, 8000}, 0, 0);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(obj::dataHandle(box), 0);
    text::ReplaceSelection(obj::dataHandle(box), "Druckprobe im Kasten", 0, text::kReplaceQuiet);
    CreateObject(obj::kEllipse, RECT{2000, 10000, 8000, 14000}, 0, 0);
    CreateObject(obj::kRectangle, RECT{9000, 10000, 15000, 14000}, 0, 0);
    const std::string pdf = folder() + "/text.pdf";
    printTo(view, pdf);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (!havePoppler()) GTEST_SKIP() << "pdftotext and pdfimages (poppler-utils) are not installed";
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + pdf + ".txt'").c_str()), 0);
    // Where pdftotext breaks words depends on how far apart the layout sets the letters; the
    // letters themselves come in their order.
    std::string letters = contents(pdf + ".txt");
    letters.erase(std::remove_if(letters.begin(), letters.end(),
                                 [](unsigned char c) { return std::isspace(c); }),
                  letters.end());
    EXPECT_NE(letters.find("DruckprobeimKasten"), std::string::npos) << letters;
    ASSERT_EQ(std::system(("pdfimages -list '" + pdf + "' > '" + pdf + ".img'").c_str()), 0);
    const std::string list = contents(pdf + ".img");
    // Two header lines and no image.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;
}

} // namespace

// A metafile object saved, opened again and printed into a PDF file: its text arrives as text
// and its figures as paths, so the sheet holds no picture of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "pictures/metafile_object.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/harness/harness.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/win_ini.h"
#include "print/print_document.h"
#include "print/print_job_dialog.h"
#include "print/separation.h"
#include "shell/document_windows.h"
#include "shell/print_commands.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell_fixture.h"

namespace {

namespace fn = metafile::fn;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A frame, a filled ellipse and the words "Vektor Probe" in a window of 1000 x 500 units.
HMETAFILE labelledPicture() {
    metafile::Writer w;
    w.record(fn::kSetMapMode, {MM_ANISOTROPIC});
    w.record(fn::kSetWindowOrg, {0, 0});
    w.record(fn::kSetWindowExt, {500, 1000});
    const int brush = w.createObject(fn::kCreateBrushIndirect, {BS_SOLID, 0x00FF, 0, 0});
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(brush)});
    w.record(fn::kRectangle, {490, 990, 10, 10});
    w.record(fn::kEllipse, {300, 400, 100, 100});
    // CreateFontIndirect: height 80, width 0, escapement, orientation, weight, then the flag
    // bytes and the face name.
    const char face[] = "Liberation Sans";
    std::vector<BYTE> tail(8, 0);
    tail.insert(tail.end(), face, face + sizeof face);
    const int font = w.createObject(fn::kCreateFontIndirect, {-80, 0, 0, 0, 400}, tail.data(),
                                    static_cast<DWORD>(tail.size()));
    w.record(fn::kSelectObject, {static_cast<std::int16_t>(font)});
    w.record(fn::kSetBkMode, {TRANSPARENT});
    const char text[] = "Vektor Probe";
    const DWORD length = sizeof text - 1;
    std::vector<BYTE> textOut(text, text + length);
    textOut.resize((length + 1) / 2 * 2, 0); // padded to whole words
    // TextOut: the length, the text, then y and x.
    std::vector<std::int16_t> head{static_cast<std::int16_t>(length)};
    for (DWORD i = 0; i < textOut.size(); i += 2)
        head.push_back(static_cast<std::int16_t>(textOut[i] | (textOut[i + 1] << 8)));
    head.push_back(400);
    head.push_back(450);
    w.record(fn::kTextOut, head);
    return w.finish();
}

class PrintMetafile : public ShellTest {
protected:
    void TearDown() override {
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    void answerFileDialog(const std::string& path) {
        platform::dialogs::setFileDialogHook([path](const platform::dialogs::FileDialogRequest&) {
            return platform::dialogs::FileDialogAnswer{true, path, 1};
        });
    }
};

TEST_F(PrintMetafile, ASavedMetafilePrintsAsTextAndPaths) {
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    ASSERT_NE(PlaceMetafile(labelledPicture(), POINT{1000, 1000}), 0);
    MarkChanged();
    const std::string file = folder() + "/Vektor.DTP";
    answerFileDialog(file);
    ASSERT_EQ(SaveCommand(view, true), 1);
    HWND first = TopmostDocumentWindow();
    // Another window keeps the program running while the first one closes.
    ASSERT_TRUE(openThroughStrip(opencmd::kNewDocument, ""));
    SendMessage(first, WM_CLOSE, 0, 0);
    runUntilIdle();
    ASSERT_FALSE(IsWindow(first)) << harness::shownMessageBoxes().size();
    ASSERT_TRUE(std::filesystem::exists(file));
    HWND reopened = openThroughStrip(opencmd::kOpenFile, file);
    runUntilIdle();
    ASSERT_TRUE(reopened);
    DocumentOfWindow(reopened);
    const BYTE* record = ChainFirst(Doc().currentPage.objects);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(obj::type(record), obj::kMetafile);
    EXPECT_TRUE(metafile::ValidateBlock(obj::dataHandle(record)));
    // 1000 x 500 units of window: the object is half as high as wide.
    EXPECT_EQ(obj::bounds(record).bottom - obj::bounds(record).top, 2500);

    const std::string pdf = folder() + "/vektor.pdf";
    WriteProfileString("windows", "device", "PDF-Datei,PDF,FILE:");
    answerFileDialog(pdf);
    PrintState() = PrintSettings{};
    Separation() = SeparationSettings{};
    harness::onDialog("MYPRINTDL", [](HWND d) { harness::clickDialogItem(d, IDOK); });
    SendMessage(ViewOfFrame(reopened), WM_COMMAND, printcmd::kPrint, 0);
    runUntilIdle();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (std::system("pdftotext -v > /dev/null 2>&1") != 0 ||
        std::system("pdfimages -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext and pdfimages (poppler-utils) are not installed";
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + pdf + ".txt'").c_str()), 0);
    std::string letters = contents(pdf + ".txt");
    letters.erase(std::remove_if(letters.begin(), letters.end(),
                                 [](unsigned char c) { return std::isspace(c); }),
                  letters.end());
    EXPECT_NE(letters.find("VektorProbe"), std::string::npos) << letters;
    ASSERT_EQ(std::system(("pdfimages -list '" + pdf + "' > '" + pdf + ".img'").c_str()), 0);
    const std::string list = contents(pdf + ".img");
    // Two header lines and no image.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;
}

} // namespace

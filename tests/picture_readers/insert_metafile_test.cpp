// "Metafile einfügen..." in the running shell: Ctrl+3 opens the dialog of string 703, a chosen
// WMF becomes a metafile object, and a file no reader takes shows message 18.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "pictures/bitmap_object.h"
#include "pictures/dib.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/bytes.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/export_selection_command.h"
#include "shell/insert_metafile_command.h"
#include "shell/menu_state.h"
#include "shell/startup.h"
#include "import_command_fixture.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

class InsertMetafile : public ImportCommandTest {
protected:
    // Chooses `path` in the next open dialog, opened by Ctrl+3.
    void insertByKey(const std::string& path) {
        answerNextDialog(path);
        runUntilIdle();
        harness::keyDown(VK_CONTROL);
        harness::typeKey('3', "3");
        harness::keyUp(VK_CONTROL);
        // The program's own loop, with its accelerators, until the queue is empty.
        harness::setIdleHandler([] {
            PostQuitMessage(0);
            return true;
        });
        RunMessageLoop();
        harness::setIdleHandler(nullptr);
        runUntilIdle();
    }
    LONG objects() { return ChainCount(Doc().currentPage.objects); }

};

TEST_F(InsertMetafile, CtrlThreePlacesAWmfAsAMetafileObject) {
    const std::filesystem::path wmf =
        std::filesystem::path(QUILLSET_CORPUS_DIR) / "wmf/libwmf/arrow01.wmf";
    if (!std::filesystem::exists(wmf)) GTEST_SKIP() << "corpus missing: " << wmf;
    EXPECT_TRUE(CommandAvailable(picturecmd::kInsertMetafile));
    const LONG before = objects();
    insertByKey(wmf.string());
    EXPECT_EQ(request.title, "Meta File einfügen");
    ASSERT_GE(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].name, "Meta File");
    EXPECT_EQ(request.filters[0].pattern, "*.wmf;*.clp;*.cgm;*.apm");
    ASSERT_EQ(objects(), before + 1);
    const BYTE* record = ChainLast(Doc().currentPage.objects);
    EXPECT_EQ(obj::type(record), obj::kMetafile);
    EXPECT_EQ(obj::bounds(record).right - obj::bounds(record).left, 5000);
    EXPECT_TRUE(metafile::ValidateBlock(obj::dataHandle(record)));
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(InsertMetafile, AFileNoReaderTakesShowsMessage18) {
    const LONG before = objects();
    harness::answerMessageBox(IDOK);
    const std::string path = makeFile("kaputt.wmf", "not a metafile, but long enough to look");
    insertByKey(path);
    EXPECT_EQ(objects(), before);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Bild " + path + " konnte nicht geladen werden!\n(Unbekanntes Format)");
    // Cancelled: nothing.
    insertByKey("");
    EXPECT_EQ(objects(), before);
}

} // namespace

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExportSelection : public InsertMetafile {
protected:
    // Runs command 415 with the save dialog answering `name`.
    void exportAs(const std::string& name) {
        answerNextDialog(name);
        SendMessage(view, WM_COMMAND, exportcmd::kExportSelection, 0);
        runUntilIdle();
    }
};

TEST_F(ExportSelection, ASelectedMetafileIsWrittenAsWmfAndPlaysAgain) {
    const std::filesystem::path wmf =
        std::filesystem::path(QUILLSET_CORPUS_DIR) / "wmf/libwmf/arrow01.wmf";
    if (!std::filesystem::exists(wmf)) GTEST_SKIP() << "corpus missing: " << wmf;
    insertByKey(wmf.string());
    ASSERT_EQ(SelectionExportKind(), ExportKind::Metafile);
    EXPECT_TRUE(CommandAvailable(exportcmd::kExportSelection));
    exportAs(folder() + "/Pfeil");
    EXPECT_EQ(request.title, "Metafile sichern als");
    EXPECT_TRUE(request.save);
    // The name without an extension gets ".WMF"; the file is the metafile without the
    // placeable header of the file it came from.
    const std::string written = fileBytes(folder() + "/Pfeil.WMF");
    const std::string original = fileBytes(wmf.string());
    ASSERT_GT(original.size(), 22u);
    EXPECT_EQ(written, original.substr(22));
    HMETAFILE again = GetMetaFile((folder() + "/Pfeil.WMF").c_str());
    EXPECT_NE(again, 0);
    DeleteMetaFile(again);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    // A file that cannot be created: message 13 with the name.
    harness::answerMessageBox(IDOK);
    const std::string nowhere = folder() + "/fehlt/Pfeil.wmf";
    exportAs(nowhere);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Die Datei " + nowhere + " kann nicht gesichert werden!");
    EXPECT_EQ(harness::shownMessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

TEST_F(ExportSelection, NothingSelectedExportsNothing) {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        obj::setFlagsA(r, obj::flagsA(r) & ~obj::kSelected);
    EXPECT_EQ(SelectionExportKind(), ExportKind::Nothing);
    bool asked = false;
    platform::dialogs::setFileDialogHook([&asked](const FileDialogRequest&) {
        asked = true;
        return FileDialogAnswer{false, "", 1};
    });
    SendMessage(view, WM_COMMAND, exportcmd::kExportSelection, 0);
    runUntilIdle();
    EXPECT_FALSE(asked);
}

TEST_F(ExportSelection, ATextBoxNotBeingEditedGivesItsWholeTextAndABitmapGetsBmp) {
    const char text[] = "Ganzer Text\r\nim Kasten";
    HGLOBAL block = BlockFromBytes(text, sizeof text);
    CreateObject(obj::kTextBox, RECT{0, 0, 8000, 2000}, block, 0);
    FreeBlock(block);
    ASSERT_EQ(SelectionExportKind(), ExportKind::Text);
    exportAs(folder() + "/kasten");
    EXPECT_EQ(request.title, "Text sichern als");
    // No extension is added for text, and the bytes are written as stored.
    EXPECT_EQ(fileBytes(folder() + "/kasten"), std::string(text));

    ASSERT_NE(PlacePicture(DibCreate(3, 2, 24), POINT{0, 3000}), 0);
    ASSERT_EQ(SelectionExportKind(), ExportKind::Bitmap);
    exportAs(folder() + "/bild");
    EXPECT_EQ(request.title, "Bild sichern als");
    const std::string bmp = fileBytes(folder() + "/bild.BMP");
    // File header "BM" with the file's size, then the 40-byte header of a 3 x 2 picture of 24
    // bits, whose rows of 12 bytes end the file.
    ASSERT_GE(bmp.size(), 14u + 40u + 2u * 12u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bytes::getU32(reinterpret_cast<const BYTE*>(bmp.data()) + 2), bmp.size());
    EXPECT_EQ(bytes::getU16(reinterpret_cast<const BYTE*>(bmp.data()) + 28), 24);
    EXPECT_EQ(static_cast<unsigned char>(bmp[18]), 3);
    EXPECT_EQ(static_cast<unsigned char>(bmp[22]), 2);
}

} // namespace

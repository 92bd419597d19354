// "Metafile einfügen..." in the running shell: Ctrl+3 opens the dialog of string 703, a chosen
// WMF becomes a metafile object, and a file no reader takes shows message 18.
#include <filesystem>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/metafile.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/insert_metafile_command.h"
#include "shell/menu_state.h"
#include "shell/startup.h"
#include "shell_fixture.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

class InsertMetafile : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(startProgram());
        view = ViewOfFrame(TopmostDocumentWindow());
        ASSERT_NE(view, 0);
        DocumentOfWindow(view);
    }
    void TearDown() override {
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    // Chooses `path` in the next open dialog, opened by Ctrl+3.
    void insertByKey(const std::string& path) {
        platform::dialogs::setFileDialogHook([this, path](const FileDialogRequest& r) {
            request = r;
            return FileDialogAnswer{!path.empty(), path, 1};
        });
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

    HWND view = 0;
    FileDialogRequest request;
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

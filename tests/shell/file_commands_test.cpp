/*
 * Drives the shell's file commands as a menu choice would: a test starts the program, scripts the
 * file dialog or message box, sends WM_COMMAND to the strip window and then inspects frames,
 * titles, boxes and the OEM choice. Scripted answers have to be in place before the command goes
 * out, because SendMessage returns after the handler has run. The dialog hook is global state, so
 * the fixture removes it again after each test.
 */
#include <string>

#include "document/document.h"
#include "foundation/recent_files.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/file_commands.h"
#include "shell/menu_state.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

class FileCommands : public ShellTest {
protected:
    // Filled by the hook while a command runs; until a file dialog has been asked for, it holds
    // default values.
    FileDialogRequest lastRequest;
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    void answerOpenDialog(const std::string& path, int filterIndex) {
        // The path and index are captured by value because the hook runs after this function has
        // returned.
        platform::dialogs::setFileDialogHook([this, path, filterIndex](const FileDialogRequest& r) {
            lastRequest = r;
            return FileDialogAnswer{true, path, filterIndex};
        });
    }
    void command(UINT id) {
        SendMessage(Shell().strip, WM_COMMAND, id, 0);
        // Work the handler left queued is finished here, so callers can look at the frames at
        // once.
        runUntilIdle();
    }
};

TEST_F(FileCommands, OpenReplacesAnUntouchedUnnamedDocument) {
    ASSERT_TRUE(startProgram());
    std::string text = makeFile("Brief.txt", std::string(120, 'x'));
    // Filter indexes count from one, while the filters vector counts from zero: 2 picks
    // filters[1], and "OEM Text" at filters[2] is picked by 3.
    answerOpenDialog(text, 2);
    command(filecmd::kOpen);
    EXPECT_EQ(lastRequest.title, "Dokument öffnen");
    ASSERT_EQ(lastRequest.filters.size(), 3u);
    EXPECT_EQ(lastRequest.filters[2].name, "OEM Text");
    std::vector<HWND> frames = documentFrames();
    ASSERT_EQ(frames.size(), 1u) << "the unnamed document made room for the file";
    EXPECT_NE(windowTitle(frames[0]).find("Brief.txt"), std::string::npos) << windowTitle(frames[0]);
    EXPECT_FALSE(OemTextChosen());
}

TEST_F(FileCommands, TheOemFilterAsksForOemText) {
    ASSERT_TRUE(startProgram());
    answerOpenDialog(makeFile("alt.txt", std::string(200, 'a')), 3);
    command(filecmd::kOpen);
    EXPECT_TRUE(OemTextChosen());
}

TEST_F(FileCommands, PicturesAreRefusedWithTheirName) {
    ASSERT_TRUE(startProgram());
    answerOpenDialog(makeFile("Foto.Tif", "II*"), 1);
    harness::answerMessageBox(IDOK);
    command(filecmd::kOpen);
    ASSERT_FALSE(harness::shownMessageBoxes().empty());
    // The message quotes the bare file name, without its folder and in its own case.
    EXPECT_EQ(harness::shownMessageBoxes().back().text, "Foto.Tif ist kein Text oder Quill Dokument!");
    EXPECT_EQ(documentFrames().size(), 1u);
}

TEST_F(FileCommands, RecentFilesAreListedInTheWindowMenuAndReopen) {
    std::string a = makeFile("a.txt", std::string(300, 'a'));
    std::string b = makeFile("b.txt", std::string(300, 'b'));
    ASSERT_TRUE(startProgram(a));
    openThroughStrip(3012, b);
    runUntilIdle();
    HMENU window = GetSubMenu(Shell().mainMenu, mainmenu::kWindowPopup);
    char text[300];
    ASSERT_GT(GetMenuString(window, recent_files::kFirstPosition, text, sizeof text, MF_BYPOSITION), 0);
    EXPECT_NE(std::string(text).find("b.txt"), std::string::npos) << text << ": newest on top";

    // Close b, then reopen it from the list.
    UINT idOfB = GetMenuItemID(window, recent_files::kFirstPosition);
    for (HWND frame : documentFrames())
        if (windowTitle(frame).find("b.txt") != std::string::npos) SendMessage(frame, WM_CLOSE, 0, 0);
    runUntilIdle();
    ASSERT_EQ(documentFrames().size(), 1u);
    EXPECT_EQ(windowTitle(documentFrames()[0]).find("b.txt"), std::string::npos);
    command(idOfB);
    ASSERT_EQ(documentFrames().size(), 2u);
    EXPECT_NE(windowTitle(GetActiveWindow()).find("b.txt"), std::string::npos);
}

} // namespace

namespace {

TEST_F(FileCommands, SettingsAndHelpAreReachedThroughTheRouter) {
    ASSERT_TRUE(startProgram());
    bool shown = false;
    // The handler is registered before the command, since the dialog has to be answered while the
    // command is still running.
    harness::onDialog("PGDLG", [&](HWND dialog) {
        shown = true;
        harness::clickDialogItem(dialog, IDCANCEL);
    });
    command(filecmd::kSettings);
    EXPECT_TRUE(shown);
    command(800); // "&Inhalt..."
    ASSERT_FALSE(harness::helpCalls().empty());
    // The menu id itself arrives as the data of the help call.
    EXPECT_EQ(harness::helpCalls().back().data, 800u);
}

} // namespace

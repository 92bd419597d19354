// Start-up, the strip, unnamed documents, closing windows and the end of the program.
#include "shell_fixture.h"

#include <filesystem>

#include "document/document.h"
#include "foundation/settings.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"
#include "platform/user/instance.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/window_title.h"

namespace {

// The strip is looked up by its window class alone, whatever its title. After the program has
// ended there is none to find, the result is null and IsWindow answers false, so the tests can
// call this before and after the end.
HWND strip() {
    return FindWindow("MaC", nullptr);
}

// Runs the program's own loop until it ends, or until nothing is left to do (then it is ended
// with code 99, which a test that expects the program to end itself reports as a failure).
int runLoopToEnd() {
    harness::setIdleHandler([] {
        PostQuitMessage(99);
        return true;
    });
    int code = RunMessageLoop();
    // The handler is taken out again so that a later loop in the same test is not ended by it.
    harness::setIdleHandler(nullptr);
    return code;
}

} // namespace

TEST_F(ShellTest, StartUpMakesTheStripAndOneNewDocumentWindow) {
    ASSERT_TRUE(startProgram());
    runUntilIdle();

    HWND s = strip();
    ASSERT_TRUE(IsWindow(s));
    EXPECT_EQ(windowTitle(s), "Quillset");
    EXPECT_TRUE(GetWindowLong(s, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT client{};
    GetClientRect(s, &client);
    EXPECT_EQ(client.bottom - client.top, 0) << "the strip is a caption without a client area";
    RECT bar{};
    GetWindowRect(s, &bar);
    // The strip is two pixels wider than the screen: on a screen 1024 wide it measures 1026.
    EXPECT_EQ(bar.right - bar.left, GetSystemMetrics(SM_CXSCREEN) + 2);

    std::vector<HWND> frames = documentFrames();
    ASSERT_EQ(frames.size(), 1u);
    HWND frame = frames[0];
    EXPECT_EQ(windowClass(frame), "DoC");
    EXPECT_EQ(windowTitle(frame), "Quillset - (Ohne Namen) 1");
    EXPECT_TRUE(IsZoomed(frame)) << "a start without a file opens the new document maximised";
    EXPECT_EQ(GetActiveWindow(), frame);

    HWND view = ViewOfFrame(frame);
    ASSERT_TRUE(view);
    EXPECT_EQ(windowClass(view), "DC");
    EXPECT_EQ(GetParent(view), frame);

    // Doc() gives the record of the current document, so the frame's document has to be made
    // current before the record is read. The two handle checks below confirm that the right record
    // was reached.
    DocumentOfWindow(frame);
    const DocumentRecord& d = Doc();
    EXPECT_EQ(d.frameWindow, frame);
    EXPECT_EQ(d.viewWindow, view);
    EXPECT_EQ(d.path[0], '\0');
    // kChanged is in the mask but not in the expected value, so this also requires that a new
    // document is not marked as changed. Flags outside the mask are not compared.
    EXPECT_EQ(d.docFlags & (doc::kOpened | doc::kDocumentFormat | doc::kSidebar | doc::kChanged),
              doc::kOpened | doc::kDocumentFormat | doc::kSidebar);
    // Here the whole value is compared, without a mask, so one additional view flag makes the
    // check fail.
    EXPECT_EQ(d.viewFlags, doc::kHRuler | doc::kVRuler | doc::kShowPageEdges);
    EXPECT_EQ(d.pageMode, doc::kSinglePages);
    EXPECT_EQ(d.zoomX, 300);
    EXPECT_EQ(d.currentPage.number, 1);
    EXPECT_EQ(d.unit, 901);
    EXPECT_EQ(d.bandLimits[0], 1);
    EXPECT_EQ(d.bandLimits[1], 1);
    EXPECT_EQ(d.pageRect.right, 21000);
    EXPECT_EQ(d.pageRect.bottom, 29700);
    // The expected rectangles are insets of the page: 1000 for the printable area, so its bottom
    // is 29700 - 1000 = 28700, and 2500 for the margins, so the right one is 21000 - 2500 = 18500.
    EXPECT_EQ(d.printRect.left, 1000);
    EXPECT_EQ(d.printRect.bottom, 28700);
    EXPECT_EQ(d.marginRect.left, 2500);
    EXPECT_EQ(d.marginRect.right, 18500);
    EXPECT_EQ((RGB(d.paperColor[0], d.paperColor[1], d.paperColor[2])), RGB(192, 192, 192));
    EXPECT_EQ(d.tool, doc::kSelectionTool);
}

TEST_F(ShellTest, UnnamedDocumentsAreNumberedAndNumbersAreNotReused) {
    ASSERT_TRUE(startProgram());
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    ASSERT_TRUE(second);
    EXPECT_EQ(windowTitle(second), "Quillset - (Ohne Namen) 2");
    EXPECT_FALSE(IsZoomed(second)) << "later new documents open normally";

    // SendMessage returns only after the window has handled the close, so the frame can be checked
    // at once without running the loop.
    SendMessage(second, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(second));
    HWND third = openThroughStrip(opencmd::kNewDocument, "");
    // Windows 1 and 3 are open now. A number derived from the count of open windows would give 2
    // again.
    EXPECT_EQ(windowTitle(third), "Quillset - (Ohne Namen) 3");

    // The title is built again from the stored number, not from the counter.
    for (HWND frame : documentFrames()) {
        DocumentOfWindow(frame);
        std::string before = windowTitle(frame);
        // Both the window's text and the title in the record are emptied first, so the old title
        // can come back only by being rebuilt.
        SetWindowText(frame, "");
        Doc().title[0] = '\0';
        SetDocumentTitle();
        EXPECT_EQ(windowTitle(frame), before);
    }
}

TEST_F(ShellTest, ClosingOneOfTwoWindowsKeepsTheProgramAndClosingTheLastEndsIt) {
    ASSERT_TRUE(startProgram());
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    HWND first = documentFrames().back();
    // The frame at the end of the list is taken for the first window. With two frames it is the
    // right one exactly when it is not the new one.
    ASSERT_NE(first, second);

    PostMessage(second, WM_CLOSE, 0, 0);
    runUntilIdle();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(IsWindow(first));
    EXPECT_TRUE(IsWindow(strip())) << "the program keeps running";
    EXPECT_EQ(Shell().documentWindows, 1);

    // The close is posted, not sent, so that it is handled inside the loop started next. The
    // result 0 then tells the program's own end from the 99 of the idle handler.
    PostMessage(first, WM_CLOSE, 0, 0);
    EXPECT_EQ(runLoopToEnd(), 0) << "closing the last window ends the loop with exit code 0";
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(strip()));
    EXPECT_EQ(Shell().documentWindows, 0);
}

TEST_F(ShellTest, CommandsAtTheStripGoToTheTopmostDocumentOrNowhere) {
    ASSERT_TRUE(startProgram());
    HWND first = documentFrames()[0];
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    // The command below is aimed at no particular window, so the new frame must be on top for the
    // checks to name the right one.
    ASSERT_EQ(TopmostDocumentWindow(), second);

    // "Schließen" reaches the topmost frame and closes it.
    SendMessage(strip(), WM_COMMAND, routecmd::kClose, 0);
    runUntilIdle();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(IsWindow(first));

    // A frame that is not the topmost ignores commands.
    HWND third = openThroughStrip(opencmd::kNewDocument, "");
    // A frame that accepts this command answers with its own handle, so the result shows which
    // window handled it. 0 means that the command was ignored.
    EXPECT_EQ(SendMessage(first, WM_COMMAND, routecmd::kNextWindow, routecmd::kWithoutAsking), 0);
    EXPECT_EQ(SendMessage(third, WM_COMMAND, routecmd::kNextWindow, routecmd::kWithoutAsking),
              static_cast<LRESULT>(third));
}

TEST_F(ShellTest, WithoutDocumentWindowsTheStripDropsOtherCommands) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    // Destroying the view's frame directly: the strip stays until its WM_CLOSE is handled.
    DestroyWindow(frame);
    EXPECT_EQ(SendMessage(strip(), WM_COMMAND, routecmd::kNextWindow, 0), 0);
    EXPECT_EQ(SendMessage(strip(), WM_COMMAND, routecmd::kCloseQuestion, 0), 0);
    // The strip's WM_CLOSE is handled in this loop, which is why it ends with 0 and not with 99.
    EXPECT_EQ(runLoopToEnd(), 0);
}

TEST_F(ShellTest, CtrlF6GoesToTheNextWindowThroughTheAccelerators) {
    ASSERT_TRUE(startProgram());
    HWND first = documentFrames()[0];
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    runUntilIdle();
    ASSERT_EQ(GetActiveWindow(), second);

    // Ctrl is held down around F6 so that the two arrive as one combination.
    harness::keyDown(VK_CONTROL);
    harness::typeKey(VK_F6);
    harness::keyUp(VK_CONTROL);
    // The keys must pass through the program's own loop, where accelerators are translated. Both
    // windows stay open, so the idle handler ends the loop and its code is of no interest.
    runLoopToEnd();
    EXPECT_EQ(GetActiveWindow(), first);
}

TEST_F(ShellTest, AltLetterSetsTheRerouteFlagAndTheLoopClearsIt) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    runUntilIdle();

    // Alt+D is "&Datei": the accelerator marks the key for the window that holds the menu.
    harness::keyDown(VK_MENU);
    harness::typeKey('D', "d");
    harness::keyUp(VK_MENU);
    runLoopToEnd();
    EXPECT_FALSE(Shell().reroute);
    EXPECT_EQ(GetActiveWindow(), frame) << "the frame holds the menu and stays active";
    DocumentOfWindow(frame);
    // Opening a menu by key is not what "Wieder&holen" repeats.
    EXPECT_EQ(Doc().lastCommand, 0);
}

TEST_F(ShellTest, ForEachDocumentWindowStopsAtTheFirstAnswerAndKeepsTheCurrentDocument) {
    ASSERT_TRUE(startProgram());
    HWND first = documentFrames()[0];
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    DocumentOfWindow(first);
    HWND current = CurrentDocumentView();

    // 508 with 0xFF answers each frame: the first answer is the topmost, the last the bottom.
    EXPECT_EQ(
        ForEachDocumentWindow(WM_COMMAND, routecmd::kNextWindow, routecmd::kWithoutAsking, false),
        static_cast<LRESULT>(second));
    // With true as the last argument the walk does not stop at the first answer. It goes on to the
    // bottom frame, and the last answer is returned.
    EXPECT_EQ(
        ForEachDocumentWindow(WM_COMMAND, routecmd::kNextWindow, routecmd::kWithoutAsking, true),
        static_cast<LRESULT>(first));
    EXPECT_EQ(CurrentDocumentView(), current);
}

TEST_F(ShellTest, ArrangingPlacesTheFramesOneBelowTheOther) {
    ASSERT_TRUE(startProgram());
    HWND first = documentFrames()[0];
    // The first document opens maximised, so it is set to normal size before the frames are
    // arranged.
    ShowWindow(first, SW_SHOWNORMAL);
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    SendMessage(strip(), WM_COMMAND, 1930, 0);

    // Two frames share the screen height equally: with a height of 768 the first covers 0 to 384
    // and the second starts at 384.
    const int height = GetSystemMetrics(SM_CYSCREEN) / 2;
    RECT bottomOfZ{}, topOfZ{};
    GetWindowRect(first, &bottomOfZ);
    GetWindowRect(second, &topOfZ);
    EXPECT_EQ(bottomOfZ.top, 0) << "the bottom of the Z order is placed first, at the top";
    EXPECT_EQ(bottomOfZ.bottom - bottomOfZ.top, height);
    EXPECT_EQ(topOfZ.top, height);
    EXPECT_EQ(topOfZ.right - topOfZ.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(ShellTest, AFinishedRunLeavesNoWindowsBlocksOrGdiObjectsBehind) {
    // The counts are taken before the start, because blocks and GDI objects may already exist
    // then. The end of the test compares with these values, not with zero.
    const int blocks = kernel::liveGlobalBlocks();
    const int gdiObjects = platform::liveGdiObjectCount();
    const int dcs = platform::liveDcCount();
    ASSERT_TRUE(startProgram());
    openThroughStrip(opencmd::kNewDocument, "");
    openThroughStrip(opencmd::kNewText, "");
    runUntilIdle();
    // Without this check the comparison at the end would also hold if the counter never moved.
    EXPECT_GT(kernel::liveGlobalBlocks(), blocks) << "each document has its record block";

    // true sends the close to every frame, even when one of them gives an answer that would
    // otherwise stop the walk.
    ForEachDocumentWindow(WM_CLOSE, 0, 0, true);
    EXPECT_EQ(runLoopToEnd(), 0);
    ShutDown();
    EXPECT_EQ(platform::liveWindowCount(), 0);
    EXPECT_EQ(kernel::liveGlobalBlocks(), blocks);
    EXPECT_EQ(platform::liveGdiObjectCount(), gdiObjects);
    EXPECT_EQ(platform::liveDcCount(), dcs);
    EXPECT_FALSE(platform::listeningForHandOvers());
}

TEST_F(ShellTest, StartAndEndUseTheSettingsFileAndTheProfile) {
    // The folder and the settings have to be there before startProgram, since the new document
    // takes its colours and design from them.
    std::filesystem::create_directories(configFolder());
    ASSERT_TRUE(WriteSettingInt(setting::kDefs, setting::kPaperRed, 200));
    ASSERT_TRUE(WriteSettingInt(setting::kDefs, setting::kPaperBlue, 100));
    ASSERT_TRUE(WriteSettingInt(setting::kDefs, setting::kHolz, 1));
    ASSERT_TRUE(startProgram());
    DocumentOfWindow(documentFrames()[0]);
    EXPECT_EQ(Doc().paperColor[0], 200);
    // Green was not written, so it keeps the default 192 between the stored 200 and 100.
    EXPECT_EQ(Doc().paperColor[1], 192);
    EXPECT_EQ(Doc().paperColor[2], 100);
    EXPECT_TRUE(Doc().fileFlags & doc::kWoodDesign) << "new documents take the wood design";

    // A plain start tells the program's own WIN.INI which program opens "DTP" files.
    char association[4096] = "";
    GetProfileString("Extensions", "DTP", "", association, sizeof association);
    EXPECT_EQ(std::string(association), kernel::programFile() + " ^.DTP");

    ShutDown();
    // The default -1 would show a missing entry. The test itself never wrote kShell and kDesk, so
    // a 0 here must have been stored by the program.
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kShell, -1), 0);
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kDesk, -1), 0);
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kHolz, -1), 1);
}

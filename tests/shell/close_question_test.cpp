// The close question of a changed document and the end of the session.
#include "shell_fixture.h"

#include "document/document.h"
#include <cstring>
#include <unistd.h>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

namespace {

// Doc() and MarkChanged work on the document that DocumentOfWindow made current, so the frame has
// to be chosen first; otherwise the mark could land on another window's document.
void markChanged(HWND frame) {
    DocumentOfWindow(frame);
    MarkChanged();
}

// The file dialog makes the folder it ended in current; the test's folder goes away after.
struct KeepWorkingFolder {
    char folder[4096] = "/tmp";
    KeepWorkingFolder() {
        if (getcwd(folder, sizeof folder) == nullptr) std::strcpy(folder, "/tmp");
    }
    // A failed return is reported as a test failure, because code that runs later would otherwise
    // start in a folder that may already be deleted.
    ~KeepWorkingFolder() { EXPECT_EQ(chdir(folder), 0); }
};

const char kQuestion[] =
    "Die Datei Quillset - (Ohne Namen) 1 wurde verändert!\nSollen die Änderungen gesichert werden?";

} // namespace

TEST_F(ShellTest, AnUnchangedDocumentClosesWithoutAQuestion) {
    ASSERT_TRUE(startProgram());
    HWND second = openThroughStrip(opencmd::kNewDocument, "");
    SendMessage(second, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(ShellTest, TheAnswerToTheCloseQuestionDecidesWhetherTheWindowStays) {
    struct Case {
        const char* what;
        int answer;
        bool windowStays;
        // Counts message boxes only. The save dialog is answered by the hook and does not appear
        // here, so "Ja" expects 1 box with or without a name.
        std::size_t boxes;
        bool nameGiven; // "Ja" asks for a name: the unnamed document is saved, or not
    };
    // Stands outside the loop, so the old folder comes back once, after the last case or when a
    // failed ASSERT leaves the test early.
    KeepWorkingFolder keepFolder;
    const Case cases[] = {
        {"Abbruch", IDCANCEL, true, 1, false},
        {"Ja, the save dialog is cancelled", IDYES, true, 1, false},
        {"Ja, saved under a name", IDYES, false, 1, true},
        {"Nein", IDNO, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string saved = folder() + "/saved.dtp";
        // The lambda holds c and saved by reference, and both live for one pass of the loop. That
        // is why the hook is taken out again before the pass ends.
        platform::dialogs::setFileDialogHook([&](const platform::dialogs::FileDialogRequest&) {
            // The first field decides the outcome: false is a cancelled dialog even though a path
            // is handed over too. With IDYES, false keeps the window and true writes saved.dtp and
            // lets it close.
            return platform::dialogs::FileDialogAnswer{c.nameGiven, saved, 1};
        });
        ASSERT_TRUE(startProgram());
        // Taken while the program has just its first window, so index 0 is certain to be the one
        // under test; the second window opens afterwards.
        HWND frame = documentFrames()[0];
        HWND keep = openThroughStrip(opencmd::kNewDocument, ""); // so the program keeps running
        SetActiveWindow(frame);
        markChanged(frame);

        if (c.boxes == 2)
            harness::answerMessageBoxes({c.answer, IDOK});
        else
            harness::answerMessageBox(c.answer);
        // The answer must be queued before this call, since SendMessage returns only after the
        // close question has been dealt with.
        SendMessage(frame, WM_CLOSE, 0, 0);
        runUntilIdle();
        EXPECT_EQ(IsWindow(frame) != 0, c.windowStays);
        EXPECT_TRUE(IsWindow(keep));

        const auto& boxes = harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(boxes[0].text, kQuestion);
        EXPECT_EQ(boxes[0].caption, "Quillset");
        EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONQUESTION);
        // The file exists exactly when a name was given. "Nein" also closes the window but must
        // leave nothing on disk.
        EXPECT_EQ(access(saved.c_str(), F_OK) == 0, c.nameGiven);
        unlink(saved.c_str());
        platform::dialogs::setFileDialogHook(nullptr);
        // Only a window that stayed still has a document to look at, so the changed flag is
        // checked just for the cancelled cases.
        if (c.windowStays) {
            DocumentOfWindow(frame);
            EXPECT_TRUE(Doc().docFlags & doc::kChanged) << "the change is still there";
        }
        // Ends the program and clears the harness so that the next case starts afresh and again
        // counts one box. The failure handler is installed anew after the reset, so harness
        // failures keep reaching the test.
        ShutDown();
        harness::reset();
        harness::setFailureHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    }
}

TEST_F(ShellTest, SaveWithoutAskingAndAutomaticSaveSkipTheQuestion) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    markChanged(frame);
    HWND view = ViewOfFrame(frame);

    KeepWorkingFolder keepFolder;
    // 0x00FF (as "Alle si&chern" sends it) saves at once: the unnamed document asks for a name
    // and nothing else; a cancelled dialog keeps the window.
    int dialogs = 0;
    // Captured by reference, so one hook first plays the cancelled dialog and, once this turns
    // true, the confirmed one.
    bool giveName = false;
    const std::string saved = folder() + "/direct.dtp";
    platform::dialogs::setFileDialogHook([&](const platform::dialogs::FileDialogRequest& r) {
        ++dialogs;
        EXPECT_TRUE(r.save);
        return platform::dialogs::FileDialogAnswer{giveName, saved, 1};
    });
    // The result says whether closing is refused: 1 after the cancelled dialog, 0 once the
    // document is saved.
    EXPECT_EQ(SendMessage(view, WM_COMMAND, routecmd::kCloseQuestion, routecmd::kWithoutAsking), 1);
    EXPECT_EQ(dialogs, 1);
    giveName = true;
    EXPECT_EQ(SendMessage(view, WM_COMMAND, routecmd::kCloseQuestion, routecmd::kWithoutAsking), 0);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    EXPECT_EQ(access(saved.c_str(), F_OK), 0);

    DocumentOfWindow(frame);
    Doc().fileFlags |= doc::kAutoSave;
    // Marked again because the document was just saved; without a change there would be nothing
    // for the automatic save to do.
    MarkChanged();
    EXPECT_EQ(SendMessage(view, WM_COMMAND, routecmd::kCloseQuestion, 0), 0);
    EXPECT_EQ(dialogs, 2) << "a named document is saved under its name";
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    platform::dialogs::setFileDialogHook(nullptr);
    unlink(saved.c_str());
}

TEST_F(ShellTest, APrintingDocumentRefusesToClose) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    DocumentOfWindow(frame);
    Doc().docFlags |= doc::kPrinting;
    harness::answerMessageBox(IDOK);
    SendMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this checks the first part
    // of the text and leaves the rest open.
    EXPECT_EQ(harness::shownMessageBoxes()[0].text.rfind("Das Dokument Quillset - (Ohne Namen) 1 "
                                                         "wird gerade gedruckt!",
                                                         0),
              0u);
    // The flag is cleared on this frame's own document, so that the end of the program does not
    // meet a document that still counts as printing.
    DocumentOfWindow(frame);
    Doc().docFlags &= static_cast<BYTE>(~doc::kPrinting);
}

TEST_F(ShellTest, TheSessionEndsOnlyWhenEveryChangedDocumentAgrees) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    EXPECT_EQ(SendMessage(frame, WM_QUERYENDSESSION, 0, 0), 1) << "nothing changed";
    markChanged(frame);
    harness::answerMessageBox(IDCANCEL);
    EXPECT_EQ(SendMessage(frame, WM_QUERYENDSESSION, 0, 0), 0);
    // "Nein" gives up the changes and so agrees to the end of the session, while "Abbruch" before
    // it refused with 0.
    harness::answerMessageBox(IDNO);
    EXPECT_EQ(SendMessage(frame, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_TRUE(IsWindow(frame)) << "asking does not close";
}

TEST_F(ShellTest, SaveAllAndCloseClosesEveryUnchangedWindowAndEndsTheProgram) {
    ASSERT_TRUE(startProgram());
    openThroughStrip(opencmd::kNewDocument, "");
    openThroughStrip(opencmd::kNewText, "");
    ASSERT_EQ(documentFrames().size(), 3u);
    // This command goes to the "MaC" window and not to a document's view, as it concerns the whole
    // program. The closing is checked only after the loop has run idle.
    SendMessage(FindWindow("MaC", nullptr), WM_COMMAND, routecmd::kSaveAllAndClose, 0);
    runUntilIdle();
    EXPECT_TRUE(documentFrames().empty());
    EXPECT_FALSE(IsWindow(FindWindow("MaC", nullptr)));
}

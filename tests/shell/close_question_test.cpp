// The close question of a changed document and the end of the session.
#include "shell_fixture.h"

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/command_router.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

namespace {

void markChanged(HWND frame) {
    DocumentOfWindow(frame);
    MarkChanged();
}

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
        std::size_t boxes; // "Ja" also reports that the document cannot be saved yet
    };
    const Case cases[] = {
        {"Abbruch", IDCANCEL, true, 1},
        {"Ja, saving fails", IDYES, true, 2},
        {"Nein", IDNO, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(startProgram());
        HWND frame = documentFrames()[0];
        HWND keep = openThroughStrip(opencmd::kNewDocument, ""); // so the program keeps running
        SetActiveWindow(frame);
        markChanged(frame);

        if (c.boxes == 2)
            harness::answerMessageBoxes({c.answer, IDOK});
        else
            harness::answerMessageBox(c.answer);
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
        if (c.boxes == 2) {
            EXPECT_EQ(boxes[1].text,
                      "Die Datei Quillset - (Ohne Namen) 1 kann nicht gesichert werden!");
        }
        if (c.windowStays) {
            DocumentOfWindow(frame);
            EXPECT_TRUE(Doc().docFlags & doc::kChanged) << "the change is still there";
        }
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

    // 0x00FF (as "Alle si&chern" sends it) saves at once; saving cannot succeed yet.
    harness::answerMessageBox(IDOK);
    EXPECT_EQ(SendMessage(view, WM_COMMAND, routecmd::kCloseQuestion, routecmd::kWithoutAsking), 1);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("kann nicht gesichert"), std::string::npos);

    DocumentOfWindow(frame);
    Doc().fileFlags |= doc::kAutoSave;
    harness::answerMessageBox(IDOK);
    EXPECT_EQ(SendMessage(view, WM_COMMAND, routecmd::kCloseQuestion, 0), 1);
    EXPECT_EQ(harness::shownMessageBoxes().size(), 2u);
    EXPECT_NE(harness::shownMessageBoxes()[1].text.find("kann nicht gesichert"), std::string::npos);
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
    EXPECT_EQ(harness::shownMessageBoxes()[0].text.rfind("Das Dokument Quillset - (Ohne Namen) 1 "
                                                         "wird gerade gedruckt!",
                                                         0),
              0u);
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
    harness::answerMessageBox(IDNO);
    EXPECT_EQ(SendMessage(frame, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_TRUE(IsWindow(frame)) << "asking does not close";
}

TEST_F(ShellTest, SaveAllAndCloseClosesEveryUnchangedWindowAndEndsTheProgram) {
    ASSERT_TRUE(startProgram());
    openThroughStrip(opencmd::kNewDocument, "");
    openThroughStrip(opencmd::kNewText, "");
    ASSERT_EQ(documentFrames().size(), 3u);
    SendMessage(FindWindow("MaC", nullptr), WM_COMMAND, routecmd::kSaveAllAndClose, 0);
    runUntilIdle();
    EXPECT_TRUE(documentFrames().empty());
    EXPECT_FALSE(IsWindow(FindWindow("MaC", nullptr)));
}

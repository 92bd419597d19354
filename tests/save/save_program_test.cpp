// Saving and opening documents through the running program: the save commands, their
// questions and messages, and the pages read back when a saved document is opened again.
#include "../shell/shell_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document.h"
#include "document/file_format.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/startup.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

// Reads the raw bytes; a file that cannot be opened gives an empty string, not a failure.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A page's stored section, its length word included.
std::string sectionBytes(const std::string& file, const fileformat::IndexEntry& e) {
    // The length word can be negative, and its magnitude is the number of bytes after it: both 120
    // and -120 give 124 bytes with the word itself.
    LONG l = bytes::getI32(reinterpret_cast<const BYTE*>(file.data()) + e.sectionOffset);
    return file.substr(e.sectionOffset, 4 + static_cast<std::size_t>(l < 0 ? -l : l));
}

// Runs the program inside the test process. Commands go in as window messages, a hook stands in
// for the file dialog, and message boxes take answers queued beforehand, so an answer has to be
// given before the command that asks. Doc() means the document last selected with
// DocumentOfWindow, which is why the tests select again before they look at it.
class SaveProgramTest : public ShellTest {
protected:
    // The file dialog makes the folder it ended in current, as the classic one does; the
    // test's folder goes away afterwards.
    void SetUp() override {
        // The base class sets up first; the current folder is then noted before any dialog can
        // change it.
        ShellTest::SetUp();
        char cwd[4096];
        startFolder = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
    }
    void TearDown() override {
        // The hook holds a pointer to this object and both hooks outlive a single test, so they
        // are taken out before anything is torn down.
        platform::dialogs::setFileDialogHook(nullptr);
        SetFileWriteObserver(nullptr);
        ShellTest::TearDown();
        EXPECT_EQ(chdir(startFolder.c_str()), 0);
    }
    // The current folder before the test, restored at the end of TearDown.
    std::string startFolder;
    // The save dialog answers with `name` (or is cancelled when empty).
    void answerSaveDialog(const std::string& name) {
        // The name is captured by value because the hook runs later, when the argument is gone.
        // Each call is counted and its request kept for the test to examine.
        platform::dialogs::setFileDialogHook([this, name](const FileDialogRequest& r) {
            ++dialogsShown;
            lastRequest = r;
            return FileDialogAnswer{!name.empty(), name, 1};
        });
    }
    // The command goes to the view inside the frame, not to the frame itself. SendMessage returns
    // after the command is done, with its result: the tests expect 1 for success and 0 for a save
    // that was refused or failed.
    LRESULT command(HWND frame, UINT id) {
        return SendMessage(ViewOfFrame(frame), WM_COMMAND, id, 0);
    }
    // A rectangle on the current page of the frame's document, as drawing one leaves it.
    void drawRectangle(HWND frame, const RECT& bounds) {
        // Called for its effect: it selects the frame's document, on which CreateObject and
        // MarkChanged then work without being told a window.
        DocumentOfWindow(frame);
        CreateObject(obj::kRectangle, bounds, 0, 0x0041);
        MarkChanged();
    }
    // The texts of the boxes shown so far, oldest first. The list grows during a test, so callers
    // compare against the count they already know.
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : harness::shownMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // How often the save dialog was asked; it stays the same when a named document is saved.
    int dialogsShown = 0;
    // What the program asked the dialog for the last time.
    FileDialogRequest lastRequest;
};

TEST_F(SaveProgramTest, SaveAsWritesTheDocumentAndOpeningItShowsItsPage) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    // The object makes this a document with pages, on which the proposed pattern and the added
    // extension depend.
    drawRectangle(frame, RECT{1000, 2000, 5000, 6000});
    answerSaveDialog(folder() + "/Brief");
    EXPECT_EQ(command(frame, savecmd::kSaveAs), 1);
    EXPECT_EQ(dialogsShown, 1);
    // Status texts are collected over time, so the message is searched for among all of them and
    // not expected to be the last.
    const auto& status = harness::statusTexts();
    EXPECT_NE(std::find(status.begin(), status.end(), "Sichert Seite 1..."), status.end());
    EXPECT_TRUE(lastRequest.save);
    EXPECT_EQ(lastRequest.initialName, "*.DTP");
    const std::string file = folder() + "/Brief.DTP"; // a document with pages gets ".DTP"

    std::vector<fileformat::IndexEntry> index;
    ASSERT_TRUE(ReadPageIndex(file, index));
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].page, 1);
    // Selects the document again before Doc() is used. Saving must have given it the full path
    // with the extension and cleared the changed flag.
    DocumentOfWindow(frame);
    EXPECT_STREQ(Doc().path.data(), file.c_str());
    EXPECT_FALSE(Doc().docFlags & doc::kChanged);
    EXPECT_NE(windowTitle(frame).find("Brief.DTP"), std::string::npos) << windowTitle(frame);

    // Saving again without changes keeps the bytes; opening the file shows the rectangle.
    const std::string first = contents(file);
    EXPECT_EQ(command(frame, savecmd::kSave), 1);
    EXPECT_EQ(dialogsShown, 1) << "a named document is saved without asking";
    EXPECT_EQ(contents(file), first);
    // The window is closed before the file is opened, so the rectangle seen next has to come from
    // the file and not from the document still in memory.
    SendMessage(frame, WM_CLOSE, 0, 0);
    HWND reopened = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_TRUE(reopened);
    DocumentOfWindow(reopened);
    BYTE* record = ChainFirst(Doc().currentPage.objects);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(obj::type(record), obj::kRectangle);
    RECT b = obj::bounds(record);
    EXPECT_EQ(b.left, 1000);
    EXPECT_EQ(b.bottom, 6000);
    EXPECT_EQ(Doc().nextObjectId, 1) << "the object counter comes from the information block";
    // boxTexts()[0] is evaluated only when the expectation fails, that is, when there is at least
    // one box.
    EXPECT_TRUE(harness::shownMessageBoxes().empty()) << boxTexts()[0];
}

TEST_F(SaveProgramTest, SaveAsAsksBeforeReplacingAndRefusesAnOpenDocument) {
    // A second document, shown in its own window, whose name the first one then tries to take.
    const std::string other = makeFile("Anderes.DTP", "");
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    HWND showing = openThroughStrip(opencmd::kNewDocument, other); // an empty *.DTP: new document
    ASSERT_TRUE(showing);
    SetActiveWindow(frame);
    drawRectangle(frame, RECT{0, 0, 100, 100});

    // The save dialog itself asks about replacing a name that was typed in full; the program
    // asks (string 40) when it added the extension.
    struct Case {
        const char* what;
        std::string answer;
        bool dialogAsks;
        int boxAnswer;
        bool saved;
        std::string message;
    };
    const std::string existing = makeFile("Alt.DTP", "alter Inhalt");
    // The order matters. The last case is the one that replaces the existing file; the cases
    // before it check that its old content is still there.
    const Case cases[] = {
        {"shown in another window", other, true, IDOK, false,
         "Das Dokument " + other +
             " ist geöffnet! Schließen Sie es erst wenn es überschrieben werden soll!"},
        {"extension added, not replaced", folder() + "/Alt", false, IDCANCEL, false,
         "Das Dokument " + existing +
             " existiert bereits.\nSoll das Dokument überschrieben "
             "werden ?"},
        {"folder missing", folder() + "/fehlt/Neu.DTP", false, IDOK, false,
         "Das Dokument " + folder() + "/fehlt/Neu.DTP kann nicht gesichert werden!"},
        {"extension added, replaced", folder() + "/Alt", false, IDOK, true,
         "Das Dokument " + existing +
             " existiert bereits.\nSoll das Dokument überschrieben "
             "werden ?"},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerSaveDialog(c.answer);
        // Answers are used in the order they are queued, so the one for the dialog's question has
        // to come before the one for the program's box.
        if (c.dialogAsks) harness::answerMessageBox(IDYES);
        harness::answerMessageBox(c.boxAnswer);
        EXPECT_EQ(command(frame, savecmd::kSaveAs), c.saved ? 1 : 0);
        // `seen` counts the boxes of earlier cases plus the dialog's own question, so it is the
        // index of the program's box. The first case shows two boxes: seen becomes 1, two texts
        // are expected, texts[1] is compared and seen ends at 2. The second shows one: three
        // texts, and texts[2] is compared.
        seen += c.dialogAsks ? 1 : 0;
        std::vector<std::string> texts = boxTexts();
        ASSERT_EQ(texts.size(), seen + 1);
        EXPECT_EQ(texts[seen], c.message);
        ++seen;
        // Holds for both outcomes: the old content is there exactly when nothing was saved.
        EXPECT_EQ(contents(existing) == "alter Inhalt", !c.saved);
    }
    // After the three refused attempts and the accepted one, the document carries the name of the
    // file it replaced.
    DocumentOfWindow(frame);
    EXPECT_STREQ(Doc().path.data(), existing.c_str());
}

TEST_F(SaveProgramTest, ATextFileBecomesADocumentOnlyWhenTheUserAgrees) {
    // Each answer gets a complete run of the program, with the file written anew, so the second
    // round does not see what the first one left.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "converted" : "kept as text");
        const std::string file = makeFile("notiz.txt", "Eine Zeile\r\n");
        ASSERT_TRUE(startProgram());
        HWND frame = openThroughStrip(opencmd::kOpenFile, file);
        ASSERT_TRUE(frame);
        DocumentOfWindow(frame);
        EXPECT_FALSE(Doc().docFlags & doc::kDocumentFormat);
        harness::answerMessageBox(answer);
        // The command reports success for both answers; declining the conversion does not cancel
        // the save.
        EXPECT_EQ(command(frame, savecmd::kSave), 1);
        ASSERT_GE(harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(harness::shownMessageBoxes()[0].text,
                  "Soll die Text-Datei " + file + "\nin ein Quill-Dokument umgewandelt werden?");
        std::string saved = contents(file);
        BYTE block[fileformat::kInfoSize];
        // The information block is what tells the two apart: reading it succeeds for a converted
        // file and fails for plain text.
        EXPECT_EQ(ReadInfoBlock(file.c_str(), block), answer == IDYES);
        if (answer == IDNO) {
            EXPECT_EQ(saved, "Eine Zeile\r\n") << "an unchanged text stays";
            // A changed text is written as exactly its text: no separator, no tail.
            makeFile("notiz.txt", "Eine Zeile\r\nund ein alter, l\xC3\xA4ngerer Rest\r\n");
            // The file on disk is now longer than the text in the window, so writing without
            // shortening it would leave the old rest behind.
            DocumentOfWindow(frame);
            MarkChanged();
            // The document is still a text, so the question comes again and needs another answer.
            harness::answerMessageBox(IDNO);
            EXPECT_EQ(command(frame, savecmd::kSave), 1);
            EXPECT_EQ(contents(file), "Eine Zeile\r\n");
        } else {
            // rfind with position 0 tests whether the file begins with this string: the text
            // unchanged, then the byte 0x1A, then the document's own data.
            EXPECT_EQ(saved.rfind("Eine Zeile\r\n\x1A", 0), 0u) << "the text leads the document";
        }
        // The program is started twice in one test, so the first run is ended here. Resetting the
        // harness empties the list of boxes, on which the index 0 above depends, and the handler
        // that turns harness failures into test failures is installed again.
        ShutDown();
        harness::reset();
        harness::setFailureHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    }
}

// A file system that fails during the save: the user hears why, the document stays changed,
// and the file on disk is the one saved before.
const char* failingStep = nullptr;
// The errno value that failStep returns at the step named by failingStep.
int failingError = 0;
// The writer calls this with the name of each step; 0 lets it go on, another value makes that step
// fail with this error. The observer is a plain function without captures, so the choice is passed
// through the two variables above. With no step named, nothing fails.
int failStep(const char* step) {
    return failingStep && std::strcmp(step, failingStep) == 0 ? failingError : 0;
}

TEST_F(SaveProgramTest, AFailingFileSystemLeavesTheSavedFileAndSaysWhy) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    drawRectangle(frame, RECT{0, 0, 100, 100});
    const std::string file = folder() + "/Fest.DTP";
    answerSaveDialog(file);
    // A first save without interference gives the file that must survive the failures that follow.
    ASSERT_EQ(command(frame, savecmd::kSaveAs), 1);
    const std::string saved = contents(file);

    struct Case {
        const char* step;
        int error;
        std::string message;
    };
    // Each case stops the save at another step and pairs the error with the message for the user.
    // EROFS and EIO lead to the same text, while EACCES names the document and not the drive.
    const Case cases[] = {
        {"section", ENOSPC, "Nicht genug Platz auf Laufwerk " + folder() + " zum sichern!"},
        {"flushed", EROFS, "Das Laufwerk " + folder() + " ist Schreibgeschützt!"},
        {"rename", EIO, "Das Laufwerk " + folder() + " ist Schreibgeschützt!"},
        {"created", EACCES, "Das Dokument " + file + " kann nicht gesichert werden!"},
    };
    SetFileWriteObserver(failStep);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        failingStep = c.step;
        failingError = c.error;
        drawRectangle(frame, RECT{200, 200, 300, 300});
        // Boxes add up over the cases, so exactly one more than before is expected and the newest
        // is compared.
        std::size_t before = harness::shownMessageBoxes().size();
        harness::answerMessageBox(IDOK);
        EXPECT_EQ(command(frame, savecmd::kSave), 0);
        ASSERT_EQ(harness::shownMessageBoxes().size(), before + 1);
        EXPECT_EQ(harness::shownMessageBoxes().back().text, c.message);
        EXPECT_EQ(contents(file), saved);
        DocumentOfWindow(frame);
        EXPECT_TRUE(Doc().docFlags & doc::kChanged);
        // The new content is first written to a file with ".quill-" in its name, in the same
        // folder. Adding up the comparisons counts the files of this kind that remain.
        std::size_t leftovers = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder()))
            leftovers += entry.path().filename().string().find(".quill-") != std::string::npos;
        EXPECT_EQ(leftovers, 0u) << "the unfinished file is removed";
    }
    // With the observer gone the same document is saved normally. The file now differs from the
    // first version because each case added a rectangle.
    SetFileWriteObserver(nullptr);
    failingStep = nullptr;
    EXPECT_EQ(command(frame, savecmd::kSave), 1) << "the next save succeeds";
    EXPECT_NE(contents(file), saved);
}

// Closing an unchanged document writes its view state, but only into the file it opened.
TEST_F(SaveProgramTest, ClosingWritesTheViewStateOnlyIntoTheSameDocument) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    drawRectangle(frame, RECT{0, 0, 100, 100});
    const std::string file = folder() + "/Ansicht.DTP";
    answerSaveDialog(file);
    ASSERT_EQ(command(frame, savecmd::kSaveAs), 1);
    // Another document stays open throughout, so closing the tested window does not close the last
    // one.
    HWND keep = openThroughStrip(opencmd::kNewDocument, "");

    struct Case {
        const char* what;
        bool replacedMeanwhile;
    };
    for (const Case c : {Case{"still ours", false}, Case{"replaced by another program", true}}) {
        SCOPED_TRACE(c.what);
        HWND shown = openThroughStrip(opencmd::kOpenFile, file);
        ASSERT_TRUE(shown);
        DocumentOfWindow(shown);
        // Set directly and without MarkChanged, so the document still counts as unchanged and
        // closing takes the path that writes the view state alone.
        Doc().zoomX = 600;
        std::string before = contents(file);
        if (c.replacedMeanwhile) {
            // The last 20 bytes give way to 17 others, so the words at the end of the file are
            // gone although everything before them is the same. `before` is updated too, because
            // the comparison below is with the foreign file.
            before = before.substr(0, before.size() - 20) + "fremder Inhalt...";
            makeFile("Ansicht.DTP", before);
        }
        SendMessage(shown, WM_CLOSE, 0, 0);
        ASSERT_FALSE(IsWindow(shown));
        std::string after = contents(file);
        // The size must not change in either round: the view state is written over the information
        // block in place.
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after == before, c.replacedMeanwhile);
        BYTE block[fileformat::kInfoSize];
        if (!c.replacedMeanwhile) {
            ASSERT_TRUE(ReadInfoBlock(file.c_str(), block));
            // The zoom is a 16-bit value at offset 46 of the block.
            EXPECT_EQ(bytes::getU16(block + 46), 600) << "the zoom of a page with objects";
        }
    }
    EXPECT_TRUE(IsWindow(keep));
}

TEST_F(SaveProgramTest, ADamagedPageIsRefusedAloneWithAMessage) {
    ASSERT_TRUE(startProgram());
    HWND frame = documentFrames()[0];
    drawRectangle(frame, RECT{0, 0, 100, 100});
    Doc().fileFlags |= doc::kStoreUnpacked; // so that one changed byte breaks the chain itself
    const std::string file = folder() + "/Schaden.DTP";
    answerSaveDialog(file);
    ASSERT_EQ(command(frame, savecmd::kSaveAs), 1);
    // Closed so that the document is read from the damaged file and not taken from memory.
    SendMessage(frame, WM_CLOSE, 0, 0);
    std::vector<fileformat::IndexEntry> index;
    ASSERT_TRUE(ReadPageIndex(file, index));
    std::string bytesNow = contents(file);
    bytesNow[index[0].sectionOffset + 4 + 6] ^= 0x55; // the first item length of the section
    makeFile("Schaden.DTP", bytesNow);

    // Queued before opening, since the box appears while the file is being read.
    harness::answerMessageBox(IDOK);
    HWND opened = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_TRUE(opened) << "the document opens";
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Die Datei " + file + " (Seite 1) kann nicht geöffnet werden!");
    DocumentOfWindow(opened);
    // The page is there but empty: the refused content is not shown in part.
    EXPECT_EQ(ChainCount(Doc().currentPage.objects), 0);
    // The refused page is not written over unless it is changed: its bytes are kept.
    DocumentOfWindow(opened);
    // Marks the document as changed without touching a page. The save therefore runs, but the
    // page's stored section has to be carried over as it is.
    Doc().docFlags |= doc::kChanged;
    EXPECT_EQ(command(opened, savecmd::kSave), 1);
    std::vector<fileformat::IndexEntry> after;
    ASSERT_TRUE(ReadPageIndex(file, after));
    ASSERT_EQ(after.size(), 1u);
    // Compares the section alone, each time at the offset its own index gives, since the rest of
    // the file may be written differently.
    EXPECT_EQ(sectionBytes(contents(file), after[0]), sectionBytes(bytesNow, index[0]));
}

} // namespace

namespace {

// The frame's left, top, width and height from the information block of the file.
std::vector<int> storedPlacement(const std::string& file) {
    const std::string bytesOf = contents(file);
    std::vector<int> out;
    // A file too short to hold the block gives an empty list, which matches no expected placement
    // and so fails the comparison.
    if (bytesOf.size() < 169) return out;
    const auto* info = reinterpret_cast<const BYTE*>(bytesOf.data()) + bytesOf.size() - 169;
    // Four signed 16-bit values at offsets 0, 2, 4 and 6 of the block.
    for (int i = 0; i < 4; ++i)
        out.push_back(bytes::getI16(info + 2 * i));
    return out;
}

// A document opens where its window was when it was saved; an iconic window lets the system
// choose next time.
TEST_F(SaveProgramTest, TheWindowsPlaceIsSavedAndTheDocumentOpensThere) {
    ASSERT_TRUE(startProgram());
    HWND frame = openThroughStrip(opencmd::kNewDocument, "");
    ASSERT_TRUE(frame);
    SetWindowPos(frame, 0, 100, 120, 600, 400, SWP_NOZORDER);
    // Lets the messages caused by the move be handled before the place is saved.
    runUntilIdle();
    drawRectangle(frame, RECT{1000, 2000, 5000, 6000});
    answerSaveDialog(folder() + "/Platz");
    ASSERT_EQ(command(frame, savecmd::kSaveAs), 1);
    const std::string file = folder() + "/Platz.DTP";
    EXPECT_EQ(storedPlacement(file), (std::vector<int>{100, 120, 600, 400}));
    SendMessage(frame, WM_CLOSE, 0, 0);
    runUntilIdle();

    HWND reopened = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_TRUE(reopened);
    RECT r{};
    GetWindowRect(reopened, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    // GetWindowRect gives edges on the screen, while the file stores width and height: 700 - 100
    // is 600.
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 400);
    // Closed while iconic, unchanged: the block says "let the system choose".
    ShowWindow(reopened, SW_MINIMIZE);
    runUntilIdle();
    SendMessage(reopened, WM_CLOSE, 0, 0);
    runUntilIdle();
    // -32768 is 0x8000 read as a signed 16-bit number, the 16-bit value of CW_USEDEFAULT. All four
    // fields carry it, so neither the icon's place nor the earlier 100, 120, 600, 400 remains.
    EXPECT_EQ(storedPlacement(file), (std::vector<int>{-32768, -32768, -32768, -32768}));
}

} // namespace

// Text files opened as documents: their text arrives in ANSI, and saving writes the file back
// in the character set and with the line ends it was read in; a new text document is written
// in ANSI with CR LF.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/file_commands.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"
#include "text/storage.h"

namespace {

// Binary mode keeps CR LF and LF apart, which these tests compare byte by byte. A file that cannot
// be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The helpers work on the current document through Doc(), so a test first calls open() or selects
// a document itself before it uses pageBox(), boxText() or insertAtStart().
class TextDocuments : public ShellTest {
protected:
    // The dialog hook is taken out before the shell goes down, so an answer set by one test or
    // loop pass does not reach the next. Clearing it when none was set does no harm to the other
    // tests.
    void TearDown() override {
        platform::dialogs::setFileDialogHook(nullptr);
        ShellTest::TearDown();
    }
    // Opens the file as the strip opens a chosen file; the document is current.
    void open(const std::string& path) {
        // A failed ASSERT leaves only this helper, not the test that called it; the same holds in
        // save().
        ASSERT_TRUE(startProgram());
        HWND frame = openThroughStrip(opencmd::kOpenFile, path);
        ASSERT_NE(frame, 0);
        runUntilIdle();
        // From here on Doc() means the document in the new frame.
        SelectDocument(ViewOfFrame(frame));
    }
    HGLOBAL pageBox() {
        // Walks the object chain of the current page and stops at the first text box record. The
        // result is 0 when the page has none.
        for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
            if (obj::isRecord(item) && obj::type(item) == obj::kTextBox)
                return obj::dataHandle(item);
        return 0;
    }
    std::string boxText() {
        HGLOBAL chars = 0, runs = 0;
        // ExtractText hands over two blocks, and both are freed here although only the characters
        // are used. The string is copied while the block is still locked.
        text::ExtractText(pageBox(), &chars, &runs);
        std::string s(static_cast<const char*>(GlobalLock(chars)));
        GlobalUnlock(chars);
        FreeBlock(chars);
        FreeBlock(runs);
        return s;
    }
    // Puts ANSI text at the start of the page box, as typing there does.
    void insertAtStart(const std::string& ansi) {
        // An empty selection at position 0 makes the replacement a pure insertion: nothing of the
        // old text is lost.
        text::SetSelection(pageBox(), 0, 0);
        text::ReplaceSelection(pageBox(), ansi.c_str(), 0, text::kReplaceQuiet);
        // The flag is set directly, so the save that follows finds a changed document whatever the
        // quiet replacement did about it.
        Doc().docFlags |= doc::kChanged;
    }
    void save(const std::string& target) {
        ASSERT_EQ(SaveDocument(target, true), 0) << target;
        runUntilIdle();
    }
};

TEST_F(TextDocuments, AUtf8FileIsSavedAsUtf8WithItsLineEnds) {
    // Literals are split after escapes such as \x9F because a hex escape takes every hex digit
    // that follows: the "e" of "enfest" would otherwise become part of the number.
    const struct {
        const char* name;
        std::string bytes;
        std::string shown; // ANSI
    } cases[] = {
        {"lf.txt",
         "Stra\xC3\x9F"
         "enfest\nPreis 5 \xE2\x82\xAC\n",
         "Stra\xDF"
         "enfest\r\nPreis 5 \x80\r\n"},
        {"crlf.txt",
         "Stra\xC3\x9F"
         "enfest\r\nPreis 5 \xE2\x82\xAC\r\n",
         "Stra\xDF"
         "enfest\r\nPreis 5 \x80\r\n"},
        {"bom.txt",
         "\xEF\xBB\xBF"
         "K\xC3\xB6ln\n",
         "K\xF6ln\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = makeFile(c.name, c.bytes);
        open(path);
        // The text in the box has CR LF even where the file had a bare LF, so lf.txt and crlf.txt
        // show the same text.
        EXPECT_EQ(boxText(), c.shown) << c.name;
        // "Ä" and a line typed at the start.
        insertAtStart("\xC4\r");
        save(path);
        // True for lf.txt and bom.txt. It picks the line end expected for the typed line, which
        // must match the rest of the file.
        const bool lf = std::string(c.name) != "crlf.txt";
        const std::string mark = std::string(c.name) == "bom.txt" ? "\xEF\xBB\xBF" : "";
        // The typed text belongs behind the byte-order mark, so the three mark bytes are cut off
        // and put back in front. For bom.txt the file becomes EF BB BF, C3 84, LF, then the old
        // "Köln" line.
        const std::string body = mark.empty() ? c.bytes : c.bytes.substr(3);
        EXPECT_EQ(fileBytes(path), mark + "\xC3\x84" + (lf ? "\n" : "\r\n") + body) << c.name;
        // Each case gets a program of its own. The SetUp after the last case is matched by the
        // TearDown that the framework runs at the end of the test.
        TearDown();
        SetUp();
    }
}

// F6 DF is not valid UTF-8, so the file is taken as ANSI. Its LF ends are not remembered in that
// form: two bare LF come back as CR LF.
TEST_F(TextDocuments, AnAnsiFileIsSavedAsAnsiWithCrLf) {
    const std::string path = makeFile("ansi.txt", "Gr\xF6\xDF"
                                                  "e\nzwei\n");
    open(path);
    EXPECT_EQ(boxText(), "Gr\xF6\xDF"
                         "e\r\nzwei\r\n");
    insertAtStart("\xC4");
    save(path);
    EXPECT_EQ(fileBytes(path), "\xC4"
                               "Gr\xF6\xDF"
                               "e\r\nzwei\r\n");
}

TEST_F(TextDocuments, SavingUnderANewNameKeepsTheForm) {
    const std::string path = makeFile("quelle.txt", "\xC3\xBC"
                                                    "ber\n");
    open(path);
    insertAtStart("x");
    const std::string copy = folder() + "/kopie.txt";
    save(copy);
    EXPECT_EQ(fileBytes(copy), "x\xC3\xBC"
                               "ber\n");
    // Saving under the new name leaves the source file as it was, without the typed "x".
    EXPECT_EQ(fileBytes(path), "\xC3\xBC"
                               "ber\n");
}

// A new text document is a document file whose text, in ANSI with CR LF, comes first.
TEST_F(TextDocuments, ANewTextDocumentIsWrittenInAnsiWithCrLf) {
    ASSERT_TRUE(startProgram());
    HWND frame = openThroughStrip(opencmd::kNewText, std::string());
    ASSERT_NE(frame, 0);
    runUntilIdle();
    SelectDocument(ViewOfFrame(frame));
    insertAtStart("Gr\xFC\xDF"
                  "e \x80\r\nzwei");
    const std::string path = folder() + "/neu.txt";
    save(path);
    // The text ends with the byte 1A and more data follows it, so only the front of the file is
    // compared with the text.
    const std::string bytes = fileBytes(path);
    const std::string text = "Gr\xFC\xDF"
                             "e \x80\r\nzwei\x1A";
    EXPECT_EQ(bytes.substr(0, text.size()), text);
    // Guards the next line: with fewer than 13 bytes the unsigned subtraction would wrap around.
    ASSERT_GE(bytes.size(), 13u);
    // The length 5 is given because a string built from the bare literal would stop before its
    // zero byte.
    EXPECT_EQ(bytes.substr(bytes.size() - 13, 5), std::string("kQd7\0", 5));
}

// Three Greek letters lie outside the code page and become "?", while "ä" has an ANSI code. The
// count is therefore 3, in characters and not in their six bytes.
TEST_F(TextDocuments, TheUserIsToldOnceHowManyCharactersWereReplaced) {
    const std::string path = makeFile("fremd.txt", "\xCE\xB1\xCE\xB2\xCE\xB3 und \xC3\xA4\n");
    // The answer has to be ready before the file is opened, since the box comes up during open().
    harness::answerMessageBoxes({IDOK});
    open(path);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const harness::ShownBox& box = harness::shownMessageBoxes().front();
    EXPECT_NE(box.text.find("enthält 3 Zeichen"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("fremd.txt"), std::string::npos) << box.text;
    EXPECT_EQ(boxText(), "??? und \xE4\r\n");
}

TEST_F(TextDocuments, AFileWithEveryCharacterInTheCodePageSaysNothing) {
    open(makeFile("heimisch.txt", "\xC3\xA4\xC3\xB6\xC3\xBC\n"));
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(TextDocuments, TheOemFilterOfTheOpenDialogReadsOemText) {
    const std::string bytes = "K\x94ln \x84\x81\r\n"; // Köln äü in code page 850
    // The same bytes are opened twice. Filter 3 converts them from OEM; with filter 2 they are no
    // valid UTF-8 and stay as they are, as ANSI.
    for (int filter : {3, 2}) {
        const std::string path = makeFile("dos.txt", bytes);
        ASSERT_TRUE(startProgram());
        // The hook stands in for the user's choice of file and filter, so it must be in place
        // before the command is sent.
        platform::dialogs::setFileDialogHook(
            [path, filter](const platform::dialogs::FileDialogRequest&) {
                return platform::dialogs::FileDialogAnswer{true, path, filter};
            });
        SendMessage(Shell().strip, WM_COMMAND, filecmd::kOpen, 0);
        runUntilIdle();
        ASSERT_FALSE(documentFrames().empty());
        SelectDocument(ViewOfFrame(documentFrames().front()));
        EXPECT_EQ(boxText(), filter == 3 ? "K\xF6ln \xE4\xFC\r\n" : bytes) << filter;
        TearDown();
        SetUp();
    }
}

} // namespace

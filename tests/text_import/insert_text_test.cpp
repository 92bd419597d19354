// "Text einfügen..." (Ctrl+1): the chosen file's text at the caret of the edited box, or in a
// new text box when no box is edited.
#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/vkeys.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/storage.h"
#include "view/undo.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

// Runs the insert command by its Ctrl+1 key against a scripted file dialog. A test writes a file,
// opens a document with one text box, installs the dialog's answer with answerWith and then
// presses the key; the hook must be in place before the key press. The result is read from the
// edited box, or from the page's object chain when the command had to create a box.
class InsertText : public EditingTest {
protected:
    FileDialogRequest lastRequest;
    bool asked = false;
    void TearDown() override {
        // The hook captures this fixture, so it must go before the fixture does.
        platform::dialogs::setFileDialogHook(nullptr);
        EditingTest::TearDown();
    }
    // The filter number counts from 1, so 2 stands for filters[1], the OEM text. An answer stays
    // in force until the next call replaces it, and a cancelled one carries an empty path.
    void answerWith(const std::string& path, int filter, bool chosen = true) {
        platform::dialogs::setFileDialogHook(
            [this, path, filter, chosen](const FileDialogRequest& r) {
                lastRequest = r;
                asked = true;
                return FileDialogAnswer{chosen, chosen ? path : std::string(), filter};
            });
    }
    // Returns the records themselves in chain order, not copies, so a test collects them after the
    // command has run.
    std::vector<BYTE*> textBoxes() {
        std::vector<BYTE*> boxes;
        for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
            if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) boxes.push_back(item);
        return boxes;
    }
    // ExtractText hands over two blocks, and both are freed here although only the characters are
    // used. The string is copied before the block is unlocked.
    std::string textOf(BYTE* record) {
        HGLOBAL chars = 0, runs = 0;
        text::ExtractText(obj::dataHandle(record), &chars, &runs);
        std::string s(static_cast<const char*>(GlobalLock(chars)));
        GlobalUnlock(chars);
        FreeBlock(chars);
        FreeBlock(runs);
        return s;
    }
};

TEST_F(InsertText, CtrlOnePutsTheFileAtTheCaret) {
    // The literal is split before "e" because a hex escape would otherwise swallow that letter as
    // another digit.
    const std::string path = makeFile("gruss.txt", "Gr\xC3\xBC\xC3\x9F"
                                                   "e\naus K\xC3\xB6ln");
    openWithBox("[]");
    clickAt(1);
    answerWith(path, 1);
    press('1', false, true);
    EXPECT_TRUE(asked);
    EXPECT_EQ(lastRequest.title, "Text einfügen");
    ASSERT_EQ(lastRequest.filters.size(), 2u);
    EXPECT_EQ(lastRequest.filters[1].name, "OEM Text");
    EXPECT_EQ(text(), "[Gr\xFC\xDF"
                      "e\r\naus K\xF6ln]");
    // The caret ends up behind the insertion: 1 for the bracket, 5 for the first word, 2 for CR LF
    // and 8 for the second line make 16.
    EXPECT_EQ(selection(), sel(16, 16));
    EXPECT_TRUE(Doc().docFlags & doc::kChanged);
    // The insertion is one undo step.
    ASSERT_TRUE(UndoAvailable());
    command(kUndoCommand);
    EXPECT_EQ(text(), "[]");
}

TEST_F(InsertText, TheOemFilterReadsOemText) {
    const std::string path = makeFile("dos.txt", "K\x94ln");
    openWithBox("");
    clickAt(0);
    answerWith(path, 2);
    press('1', false, true);
    EXPECT_EQ(text(), "K\xF6ln");
    // The caret still stands behind the first insertion, so the second reading of the same file is
    // appended to it.
    answerWith(path, 1);
    press('1', false, true);
    EXPECT_EQ(text(), "K\xF6lnK\x94ln"); // as ANSI the OEM byte stays what it is
}

TEST_F(InsertText, WithoutAnEditedBoxTheTextGetsABoxOfItsOwn) {
    const std::string path = makeFile("neu.txt", "erste Zeile\nzweite Zeile\n");
    openWithBox("alt");
    // No click precedes the key here, so no box is being edited and the command has to make one.
    ASSERT_EQ(text::EditedText(), 0);
    answerWith(path, 1);
    press('1', false, true);
    const std::vector<BYTE*> boxes = textBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(textOf(boxes[0]), "alt");
    EXPECT_EQ(textOf(boxes[1]), "erste Zeile\r\nzweite Zeile\r\n");
    const RECT b = obj::bounds(boxes[1]);
    EXPECT_EQ(b.right - b.left, Doc().marginRect.right - Doc().marginRect.left);
    EXPECT_GT(b.bottom, b.top);
    // The selection marks the new box only, not the one that was there before.
    EXPECT_TRUE(obj::flagsA(boxes[1]) & obj::kSelected);
    EXPECT_FALSE(obj::flagsA(boxes[0]) & obj::kSelected);
}

TEST_F(InsertText, CancellingDoesNothing) {
    openWithBox("ab");
    clickAt(1);
    answerWith("", 1, false);
    press('1', false, true);
    EXPECT_TRUE(asked);
    EXPECT_EQ(text(), "ab");
    // A cancelled dialog is no error: no message appears and the document stays unchanged.
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    EXPECT_FALSE(Doc().docFlags & doc::kChanged);
}

TEST_F(InsertText, CharactersOutsideTheCodePageAreCountedOnce) {
    // Two Greek letters of two bytes each: every letter becomes one "?", and the single message
    // counts 2 characters, not 4 bytes.
    const std::string path = makeFile("griechisch.txt", "\xCE\xB1\xCE\xB2 ok");
    openWithBox("");
    clickAt(0);
    answerWith(path, 1);
    harness::answerMessageBoxes({IDOK});
    press('1', false, true);
    EXPECT_EQ(text(), "?? ok");
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("enthält 2 Zeichen"), std::string::npos);
}

} // namespace

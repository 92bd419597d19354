// Formatting in the running program: the format commands and font entries reach the edited
// box, the menu shows its format, and the formatted text comes back from the saved file.
#include "../shell/shell_fixture.h"

#include <algorithm>
#include <unistd.h>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/font_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/menu_state.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "text/editing.h"
#include "text/fonts_menu.h"
#include "text/storage.h"

namespace {

// Tests formatting through the running program: a text box is drawn with the mouse, filled and
// opened for editing, and commands reach it as WM_COMMAND messages to the document's view. The
// results are read from the character styles, the menu marks, the status line, the font list and a
// saved and reopened file. startProgram() has to come first, then editedBox(), which sets the view
// that command() sends to. Boxes are looked up in the current document, so the right one must be
// selected before the search. The search walks the page's objects and returns null if there is no
// text box.
BYTE* onlyTextBox() {
    BYTE* found = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) found = item;
    return found;
}

// Style lookups work on the active text, so the box is activated first.
text::CharStyle styleAt(HGLOBAL state, LONG p) {
    text::ActivateText(state);
    return text::StyleAt(text::StyleIndexAt(p));
}

// An id without a mark in the list counts as unchecked, so a false result does not show that the
// item was considered.
bool marked(const std::vector<MenuMark>& marks, UINT id) {
    auto m =
        std::find_if(marks.begin(), marks.end(), [id](const MenuMark& k) { return k.id == id; });
    return m != marks.end() && m->checked;
}

class FormatProgramTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        char cwd[4096];
        // The starting folder is remembered here and restored as the last step of TearDown, so
        // that later tests start from the same place.
        startFolder = getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        text::ResetFontEntries();
    }
    void TearDown() override {
        // The hook is global and answers with one test's file name, so it must not survive into
        // the next test.
        platform::dialogs::setFileDialogHook(nullptr);
        text::ResetFontEntries();
        ShellTest::TearDown();
        EXPECT_EQ(chdir(startFolder.c_str()), 0);
    }

    // A new document with one text box holding `chars`, being edited.
    HGLOBAL editedBox(const char* chars) {
        HWND frame = openThroughStrip(opencmd::kNewDocument, std::string());
        EXPECT_NE(frame, 0);
        runUntilIdle();
        view = ViewOfFrame(frame);
        SelectDocument(view);
        // Chooses the tool for text boxes; the drag that follows from 60,60 to 300,160 then draws
        // the box.
        SendMessage(view, WM_COMMAND, 3005, MAKELONG(obj::kTextBox, 0));
        harness::mouseDown(harness::Button::Left, harness::clientToScreen(view, 60, 60));
        harness::mouseMoveTo(harness::clientToScreen(view, 300, 160));
        harness::mouseUp(harness::Button::Left, harness::clientToScreen(view, 300, 160));
        runUntilIdle();
        // The document is selected again after the queue has run, because onlyTextBox() searches
        // whichever one is current.
        SelectDocument(view);
        BYTE* box = onlyTextBox();
        if (!box) return 0;
        HGLOBAL state = obj::dataHandle(box);
        // The text is inserted while the box is not yet being edited. The caller gets the handle
        // of the edited text, the one the commands act on, or 0 if no box was created.
        text::ReplaceSelection(state, chars, 0, text::kReplaceQuiet);
        text::BeginEditingRecord(box);
        return text::EditedText();
    }

    LRESULT command(UINT id) { return SendMessage(view, WM_COMMAND, id, 0); }

    HWND view = 0;
    std::string startFolder;
};

TEST_F(FormatProgramTest, CommandsFormatTheEditedSelectionAndTheMenuShowsIt) {
    ASSERT_TRUE(startProgram());
    HGLOBAL state = editedBox("Ein Wort");
    ASSERT_NE(state, 0);
    text::SelectText(state, 4, 8, 0);
    // Clears the flag after the box has been set up, so that only the commands below can set it
    // again.
    Doc().docFlags &= static_cast<BYTE>(~doc::kChanged);
    // A cancelled font dialog changes nothing.
    harness::onDialog(kFontDialogName, [](HWND d) { harness::clickDialogItem(d, IDCANCEL); });
    command(1103);
    EXPECT_FALSE(Doc().docFlags & doc::kChanged);
    // No script is left waiting, which proves that the dialog did open and was cancelled.
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    command(1101);
    command(1102);
    runUntilIdle();
    SelectDocument(view);
    EXPECT_EQ(styleAt(state, 4).font.lfWeight, FW_BOLD);
    EXPECT_EQ(styleAt(state, 7).font.lfItalic, 1);
    EXPECT_EQ(styleAt(state, 2).font.lfWeight, 0);
    EXPECT_TRUE(Doc().docFlags & doc::kChanged);
    std::vector<MenuMark> marks = DecideMenuState(GatherMenuStateInputs());
    EXPECT_TRUE(marked(marks, 1101));
    EXPECT_TRUE(marked(marks, 1102));
    EXPECT_FALSE(marked(marks, 1108));
    EXPECT_TRUE(marked(marks, 1104)) << "left aligned";
    // Size and width steps report the result in the status line.
    const int height = styleAt(state, 4).font.lfHeight;
    // Adds one height unit, not one point; the status line shows the new height converted to whole
    // points.
    command(1119);
    ASSERT_FALSE(harness::statusTexts().empty());
    EXPECT_EQ(harness::statusTexts().back(),
              "Text: " + std::to_string(static_cast<int>(text::PointsFromHeight(height + 1))) +
                  " Pt");
    command(1133);
    EXPECT_EQ(harness::statusTexts().back(),
              "Breiter: " + std::to_string(static_cast<int>(text::PointsFromHeight(1))) + " Pt")
        << "one unit wider than the average";
    // From one above the average the two steps go to the average and then one below it.
    command(1134);
    command(1134);
    EXPECT_EQ(styleAt(state, 4).font.lfOrientation, text::kWidthModeWidth);
    // Over both words the weight is mixed, so nothing is checked.
    text::SelectText(state, 0, 8, 0);
    marks = DecideMenuState(GatherMenuStateInputs());
    EXPECT_FALSE(marked(marks, 1101));
    // No command here has touched the alignment, but its mark disappears too once the selection is
    // mixed.
    EXPECT_FALSE(marked(marks, 1104));
}

TEST_F(FormatProgramTest, AFontEntryChosenWithShiftBecomesTheDefault) {
    ASSERT_TRUE(startProgram());
    HGLOBAL state = editedBox("Ein Wort");
    ASSERT_NE(state, 0);
    LOGFONT arial{};
    std::strcpy(arial.lfFaceName, "Arial");
    // 240 is 24 pt. Arial goes on top as 1400 and moves Times New Roman to 1401, the id chosen
    // below.
    text::AddFontEntry(arial, 240);
    text::SelectText(state, 0, 3, 0);
    command(1401); // Times New Roman 12pt, without Shift
    EXPECT_EQ(text::FontEntries()[0], "Times New Roman\t12pt *");
    // Choosing Times New Roman moved it to the top, so Arial is added again to make 1400 mean
    // Arial.
    text::AddFontEntry(arial, 240);
    harness::keyDown(VK_SHIFT);
    runUntilIdle(); // the key state follows the messages taken from the queue
    command(1400);
    harness::keyUp(VK_SHIFT);
    EXPECT_EQ(text::FontEntries()[0], "Arial\t24pt *");
    EXPECT_STREQ(text::CurrentCharFormat().font.lfFaceName, "Arial");
    EXPECT_STREQ(styleAt(state, 0).font.lfFaceName, "Arial");
    EXPECT_EQ(styleAt(state, 2).font.lfHeight, text::HeightFromPoints(24));
    // Character 5 lies outside the selection 0 to 3 and keeps the size the box began with.
    EXPECT_EQ(styleAt(state, 5).font.lfHeight, text::HeightFromPoints(12));
    // The menu lists the entries and checks the selection's one.
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 1400, "Times New Roman\t12pt *");
    HMENU bar = CreateMenu();
    // Placeholder items fill the positions before the font popup, so that it sits at the index
    // where UpdateMenuState looks for it.
    for (int i = 0; i < mainmenu::kFontsPopup; ++i)
        AppendMenu(bar, MF_STRING, 9000 + static_cast<UINT>(i), "-");
    AppendMenu(bar, MF_POPUP, popup, "&Schrift");
    UpdateMenuState(bar);
    EXPECT_EQ(GetMenuItemCount(popup), 2);
    EXPECT_TRUE(GetMenuState(popup, 1400, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(popup, 1401, MF_BYCOMMAND) & MF_CHECKED);
    // Destroying the bar also destroys the popup attached to it, so the popup gets no call of its
    // own.
    DestroyMenu(bar);
}

TEST_F(FormatProgramTest, FormattedTextComesBackFromTheSavedFile) {
    ASSERT_TRUE(startProgram());
    HGLOBAL state = editedBox("Ein Wort\r\nzwei");
    ASSERT_NE(state, 0);
    text::SelectText(state, 4, 8, 0);
    command(1101);
    command(1108);
    command(1119);
    // "zwei" occupies characters 10 to 13, so this caret lies in the second paragraph. Command
    // 1106 centres that one and leaves the first left aligned.
    text::SelectText(state, 11, 11, 0);
    command(1106);
    const std::string name = folder() + "/Formate";
    // Answers the save dialog with a name that has no extension. The file is reopened as name.DTP,
    // so saving has to add it.
    platform::dialogs::setFileDialogHook([name](const platform::dialogs::FileDialogRequest&) {
        return platform::dialogs::FileDialogAnswer{true, name, 1};
    });
    ASSERT_EQ(command(savecmd::kSaveAs), 1);
    HWND frame = Doc().frameWindow;
    // The window is closed before reopening, so the styles checked below come from the file and
    // not from the document in memory.
    SendMessage(frame, WM_CLOSE, 0, 0);
    runUntilIdle();
    HWND reopened = openThroughStrip(opencmd::kOpenFile, name + ".DTP");
    ASSERT_NE(reopened, 0);
    DocumentOfWindow(reopened);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    HGLOBAL again = obj::dataHandle(box);
    const text::CharStyle word = styleAt(again, 5);
    EXPECT_EQ(word.font.lfWeight, FW_BOLD);
    EXPECT_EQ(word.decoration, text::kDecorUnderline);
    // The 12 pt starting height plus the single unit added by command 1119.
    EXPECT_EQ(word.font.lfHeight, text::HeightFromPoints(12) + 1);
    EXPECT_EQ(styleAt(again, 1).font.lfWeight, 0);
    EXPECT_EQ(styleAt(again, 1).font.lfHeight, text::HeightFromPoints(12));
    EXPECT_EQ(text::ParagraphAlignment(styleAt(again, 11).paragraph), text::kAlignCentre);
    EXPECT_EQ(text::ParagraphAlignment(styleAt(again, 1).paragraph), text::kAlignLeft);
}

} // namespace

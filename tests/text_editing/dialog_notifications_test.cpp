// Every dialog that reacts to what the user does in its controls, driven through the controls:
// the text is set in the field (the control tells the dialog itself) and OK is clicked, as a
// hand would. A dialog that reads the control's notice from the wrong half of the message never
// enables OK and never does its work.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/harness/harness.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/storage.h"
#include "view/selection.h"

namespace {

class DialogNotifications;

struct DialogCase {
    const char* name;
    const char* dialog;
    UINT command;
    int field;                // the edit field typed into, 0 for none
    const char* typed;        // its new text
    int clicked;              // a control clicked before OK, 0 for none
    std::function<void(DialogNotifications&)> prepare;
    std::function<bool()> done; // the dialog's work after OK
};

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

class DialogNotifications : public EditingTest,
                            public ::testing::WithParamInterface<DialogCase> {
public:
    using EditingTest::command;
    HWND view() const { return view_; }
};

const DialogCase kCases[] = {
    {"go to page", "GOTOPAGE", 1306, 111, "4", 0, [](DialogNotifications&) {},
     [] { return Doc().currentPage.number == 4; }},
    {"go to line", "GOTOZEILE", 409, 118, "3", 0,
     [](DialogNotifications& t) {
         // The text tool (3005 with tool 400), so that the click edits the box.
         SendMessage(t.view(), WM_COMMAND, 3005, 400);
         SelectDocument(t.view());
     },
     [] {
         LONG anchor = 0, end = 0;
         for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
             if (obj::isRecord(r) && obj::type(r) == obj::kTextBox) {
                 text::ActivateText(obj::dataHandle(r));
                 anchor = text::ActiveText().selStart;
                 end = text::ActiveText().selEnd;
             }
         return anchor == 12 && end == 16; // "drei", the third paragraph
     }},
    {"rotate", "ROTDLG", 249, 171, "30", 0,
     [](DialogNotifications& t) {
         SendMessage(t.view(), WM_COMMAND, 3005, 401);
         SelectDocument(t.view());
         CreateObject(obj::kRectangle, RECT{3000, 9000, 6000, 11000}, 0,
                      obj::kSelected | obj::kFrameHandles);
         RecountSelection();
     },
     [] { return obj::rotation(ChainLast(Doc().currentPage.objects)) == 300; }},
    {"settings check box", "PGDLG", 111, 0, "", 139, [](DialogNotifications&) {},
     [] { return (Doc().fileFlags & doc::kBackupOnSave) != 0; }},
};

TEST_P(DialogNotifications, TypingAndClickingInTheControlsDoesTheDialogsWork) {
    {
        const DialogCase& c = GetParam();
        openWithBox("eins\r\nzwei\r\ndrei");
        if (c.command == 409) clickAt(0);
        Doc().pageMode = 1;
        Doc().fileFlags &= static_cast<WORD>(~doc::kBackupOnSave);
        c.prepare(*this);
        bool okEnabled = false, shown = false;
        harness::onDialog(c.dialog, [&](HWND dialog) {
            shown = true;
            if (c.field) SetDlgItemText(dialog, c.field, c.typed);
            if (c.clicked) harness::clickDialogItem(dialog, c.clicked);
            okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
            harness::clickDialogItem(dialog, okEnabled ? IDOK : IDCANCEL);
        });
        command(c.command);
        SelectDocument(view_);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(okEnabled) << "the field's change notice enabled OK";
        EXPECT_TRUE(c.done()) << "the dialog did its work";
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogNotifications, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

} // namespace

namespace {

class ReopenedBox : public EditingTest {};

// A text box saved while it was selected is typed into with the first click of the text tool
// after the document is opened again.
TEST_F(ReopenedBox, ABoxSavedSelectedTakesTheFirstClickOfTheTextTool) {
    openWithBox("Hallo Welt");
    SendMessage(view_, WM_COMMAND, 3005, 401);
    SelectDocument(view_);
    obj::setFlagsA(box(), obj::flagsA(box()) | obj::kSelected);
    RecountSelection();
    char folderName[] = "/tmp/quillset-reopen-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string file = std::string(folderName) + "/Auswahl.DTP";
    platform::dialogs::setFileDialogHook([file](const platform::dialogs::FileDialogRequest&) {
        return platform::dialogs::FileDialogAnswer{true, file, 1};
    });
    SendMessage(view_, WM_COMMAND, 103, 0); // "Sichern &als..."
    platform::dialogs::setFileDialogHook(nullptr);
    runUntilIdle();
    SendMessage(Doc().frameWindow, WM_CLOSE, 0, 0);
    runUntilIdle();

    HWND frame = openThroughStrip(opencmd::kOpenFile, file);
    ASSERT_TRUE(frame);
    runUntilIdle();
    view_ = ViewOfFrame(frame);
    SelectDocument(view_);
    ASSERT_NE(box(), nullptr);
    ASSERT_EQ(Doc().tool, 400) << "documents open with the text tool";
    clickAt(3);
    EXPECT_EQ(text::EditedText(), state()) << "the first click edits the box";
    std::filesystem::remove_all(folderName);
}

} // namespace

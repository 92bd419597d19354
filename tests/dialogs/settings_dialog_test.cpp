// The settings dialog "PGDLG" on a document, driven through the harness.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "document/document.h"
#include "foundation/settings.h"
#include "foundation/settings_dialog.h"
#include "platform/dialogs/dialog.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/update.h"
#include "platform/user/window.h"

namespace {

using namespace settings_dialog;

// Adds nothing to the default handling; the frame and the view only have to exist as real windows.
LRESULT CALLBACK plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Counts calls of the undo hook. SetUp resets it, so each test sees only its own releases.
int releasedUndo = 0;
void countUndoRelease() {
    ++releasedUndo;
}

// Gives each test a frame with a child view, a selected document belonging to that view, and an
// empty settings directory. Tests fill Doc(), script the dialog with harness::onDialog and then
// open it.
class SettingsDialog : public harness::LayerTest {
protected:
    HWND frame = 0, view = 0;
    std::string folder;

    void SetUp() override {
        harness::LayerTest::SetUp();
        // mkdtemp replaces the X's in place, so the string holds the real directory name only
        // after the call.
        std::string pattern = std::filesystem::temp_directory_path() / "quill-pgdlg-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        ::setenv("QUILLSET_CONFIG_DIR", folder.c_str(), 1);
        WNDCLASS wc{};
        wc.lpfnWndProc = plainProc;
        // Room for one word at offset 0 of the window, where the view's handle is stored below.
        wc.cbWndExtra = 2;
        wc.lpszClassName = "PgFrame";
        RegisterClass(&wc);
        wc.lpszClassName = "PgView";
        RegisterClass(&wc);
        frame = CreateWindow("PgFrame", "Dokument", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                             300, 0, 0, 0, nullptr);
        view =
            CreateWindow("PgView", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 0, 0, nullptr);
        // The frame carries the handle of its view in its first extra word.
        SetWindowWord(frame, 0, view);
        // Has to come before the Doc() lines, which fill the record of the selected document.
        SelectDocument(view);
        Doc().frameWindow = frame;
        // An equal grey in all three channels; the brightness bar is expected to start at this
        // 200.
        Doc().paperColor = {200, 200, 200};
        std::strcpy(Doc().title.data(), "Alter Titel");
        releasedUndo = 0;
        // Only the undo release is hooked; the second hook stays null.
        SetSettingsDialogHooks({countUndoRelease, nullptr});
    }
    void TearDown() override {
        // Clears the hooks before the record goes, so none set here remains for later tests.
        SetSettingsDialogHooks({});
        ReleaseDocumentRecord(view);
        harness::LayerTest::TearDown();
        ::unsetenv("QUILLSET_CONFIG_DIR");
        std::filesystem::remove_all(folder);
    }
};

// Opens the dialog on a prepared document, compares each control with the record, and leaves by
// Cancel.
TEST_F(SettingsDialog, OpensWithTheDocumentsStateAndWithoutTheRemovedOptions) {
    std::string path = folder + "/brief.dtp";
    // Ten characters, hence the "10 Byte" expected in the size field.
    std::ofstream(path) << "0123456789";
    std::strcpy(Doc().path.data(), path.c_str());
    // Two of these flags switch something off, so their boxes must appear unchecked: kUndoOff
    // clears kUndo and kNoVScroll clears kVScroll. The packed box is checked because
    // kStoreUnpacked is absent.
    Doc().fileFlags = doc::kBackupOnSave | doc::kUndoOff | doc::kNoVScroll | doc::kAutoSave;
    // The script is registered first and runs once the dialog is up. The modal call below returns
    // only after the script has clicked a closing button.
    harness::onDialog("PGDLG", [&](HWND dlg) {
        for (int id : kRemoved)
            EXPECT_EQ(GetDlgItem(dlg, id), 0) << id;
        char text[300] = {};
        GetDlgItemText(dlg, kFileName, text, sizeof text);
        EXPECT_EQ(std::string(text), path);
        GetDlgItemText(dlg, kFileSize, text, sizeof text);
        EXPECT_STREQ(text, "10 Byte");
        GetDlgItemText(dlg, kFileDate, text, sizeof text);
        // 10 for the date, 2 blanks, 8 for the time and 1 blank make 21; the length is checked
        // because the time itself varies.
        EXPECT_EQ(std::strlen(text), 21u) << "dd.mm.yyyy, two blanks, hh:mm:ss and a blank";
        GetDlgItemText(dlg, kTitle, text, sizeof text);
        EXPECT_STREQ(text, "Alter Titel");
        struct Expect {
            int id;
            UINT checked;
        } boxes[] = {{kBackup, 1},  {kPacked, 1},  {kUndo, 0},      {kInfoInTitle, 1},
                     {kHScroll, 1}, {kVScroll, 0}, {kFixedSize, 0}, {kAutoSave, 1}};
        for (const Expect& b : boxes)
            EXPECT_EQ(IsDlgButtonChecked(dlg, b.id), b.checked) << b.id;
        HWND bar = GetDlgItem(dlg, kBrightness);
        int lo = 0, hi = 0;
        GetScrollRange(bar, SB_CTL, &lo, &hi);
        EXPECT_EQ(lo, 65);
        EXPECT_EQ(hi, 255);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 200);
        EXPECT_TRUE(Doc().fileFlags & doc::kModalOpen) << "menus are suspended meanwhile";
        // OK has to report itself as the default push button, the one the Enter key triggers.
        EXPECT_EQ(SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0), DLGC_DEFPUSHBUTTON);
        harness::clickDialogItem(dlg, IDCANCEL);
    });
    EXPECT_EQ(OpenSettingsDialog(), IDCANCEL);
    EXPECT_FALSE(Doc().fileFlags & doc::kModalOpen);
}

// Opens the dialog once for each box. A click must change the record while the dialog is still
// open, and OK must leave that change in place.
TEST_F(SettingsDialog, CheckBoxesToggleTheirFlagsAtOnceAndOkKeepsThem) {
    // Pairs each box with the bit it controls. For kPacked, kUndo, kInfoInTitle and the two scroll
    // bar boxes the bit means the opposite of the check mark, so setting the bit unchecks the box.
    struct Case {
        int id;
        WORD bit;
    } cases[] = {{kBackup, doc::kBackupOnSave}, {kPacked, doc::kStoreUnpacked},
                 {kUndo, doc::kUndoOff},        {kInfoInTitle, doc::kNoStatusInTitle},
                 {kHScroll, doc::kNoHScroll},   {kVScroll, doc::kNoVScroll},
                 {kFixedSize, doc::kFixedSize}, {kAutoSave, doc::kAutoSave}};
    for (const Case& c : cases) {
        // Starting with only the wood design set makes each click turn its own bit on, and lets
        // the comparison after OK show that no other bit moved.
        Doc().fileFlags = doc::kWoodDesign;
        Doc().docFlags = 0;
        harness::onDialog("PGDLG", [&](HWND dlg) {
            UINT before = IsDlgButtonChecked(dlg, c.id);
            harness::clickDialogItem(dlg, c.id);
            EXPECT_EQ(Doc().fileFlags & c.bit, c.bit) << "toggled at once: " << c.id;
            // Only a change is asked for, not a value, as the direction differs from box to box.
            EXPECT_NE(IsDlgButtonChecked(dlg, c.id), before) << c.id;
            harness::clickDialogItem(dlg, IDOK);
        });
        EXPECT_EQ(OpenSettingsDialog(), IDOK);
        EXPECT_EQ(Doc().fileFlags, doc::kWoodDesign | c.bit) << c.id;
        EXPECT_TRUE(Doc().docFlags & doc::kChanged) << "OK marks the document changed";
    }
    // The counter runs over all eight rounds, so 1 also shows that the other seven boxes release
    // nothing.
    EXPECT_EQ(releasedUndo, 1) << "switching undo off releases the undo copies on OK";
}

// Cancel has to take back the dialog's own bits one by one. Restoring the whole saved word would
// lose the wood design bit that was set while the dialog was open.
TEST_F(SettingsDialog, CancelUndoesTheFlagsButKeepsTheWoodDesignAndSideEffects) {
    Doc().fileFlags = doc::kBackupOnSave;
    Doc().docFlags = 0;
    harness::onDialog("PGDLG", [&](HWND dlg) {
        // Sets kUndoOff at once, but the undo copies may only be dropped on OK, so the counter
        // must still be 0 at the end.
        harness::clickDialogItem(dlg, kUndo);
        harness::clickDialogItem(dlg, kPacked);
        harness::clickDialogItem(dlg, kBackup);
        Doc().fileFlags |= doc::kWoodDesign; // changed elsewhere meanwhile
        SetDlgItemText(dlg, kTitle, "Neu");
        harness::clickDialogItem(dlg, IDCANCEL);
    });
    EXPECT_EQ(OpenSettingsDialog(), IDCANCEL);
    // kBackup was clicked off and comes back, the kUndo and kPacked bits go, and the bit set in
    // between stays.
    EXPECT_EQ(Doc().fileFlags, doc::kBackupOnSave | doc::kWoodDesign);
    EXPECT_EQ(Doc().docFlags & doc::kChanged, 0) << "nothing changed, nothing marked";
    EXPECT_EQ(releasedUndo, 0) << "the undo copies survive a cancelled dialog";
    EXPECT_STREQ(Doc().title.data(), "Alter Titel");
}

// Walks the brightness bar through its scroll codes and checks what OK writes to the document and
// to the settings.
TEST_F(SettingsDialog, OkStoresTitleAndBrightness) {
    harness::onDialog("PGDLG", [&](HWND dlg) {
        // The text is longer than the field allows; the first 24 characters end exactly after
        // "Dokument", which is the title expected below.
        SetDlgItemText(dlg, kTitle, "Ein sehr langer Dokumenttitel mit mehr als 24");
        char text[64] = {};
        GetDlgItemText(dlg, kTitle, text, sizeof text);
        EXPECT_EQ(std::strlen(text), 24u) << "the title field takes 24 characters";
        HWND bar = GetDlgItem(dlg, kBrightness);
        // The two steps together take 11 off the starting 200, giving 189. The bar's handle
        // travels in the high word of lParam and the thumb position in the low word.
        SendMessage(dlg, WM_HSCROLL, SB_PAGEUP, MAKELPARAM(0, bar));
        SendMessage(dlg, WM_HSCROLL, SB_LINEUP, MAKELPARAM(0, bar));
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 189);
        // Forces the pending repaint, otherwise the pixel read next could still show the old
        // shade.
        UpdateWindow(GetDlgItem(dlg, kSample));
        EXPECT_EQ(harness::clientPixel(GetDlgItem(dlg, kSample), 3, 3), RGB(189, 189, 189));
        // A thumb position of 20 lies below the range of 65 to 255 and is raised to 65.
        SendMessage(dlg, WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(20, bar));
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 65) << "never below 65";
        // 120 lies inside the range, so it is taken as it is and becomes the value OK stores.
        SendMessage(dlg, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(120, bar));
        harness::clickDialogItem(dlg, IDOK);
    });
    EXPECT_EQ(OpenSettingsDialog(), IDOK);
    EXPECT_STREQ(Doc().title.data(), "Ein sehr langer Dokument");
    EXPECT_EQ(Doc().paperColor[0], 120);
    EXPECT_EQ(Doc().paperColor[2], 120);
    // The colour also goes into the settings. The fallback of 0 differs from 120, so a missing
    // entry would be noticed.
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kPaperRed, 0), 120);
    EXPECT_EQ(ReadSettingInt(setting::kDefs, setting::kPaperBlue, 0), 120);
}

// Runs the dialog twice: the first click sets the fixed size and strips both sizing styles from
// the frame, the second takes it back and must restore both.
TEST_F(SettingsDialog, FixedSizeChangesTheFramesSizingStyles) {
    Doc().fileFlags = 0;
    harness::onDialog("PGDLG", [](HWND dlg) {
        harness::clickDialogItem(dlg, kFixedSize);
        harness::clickDialogItem(dlg, IDOK);
    });
    ASSERT_EQ(OpenSettingsDialog(), IDOK);
    LONG style = GetWindowLong(frame, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    EXPECT_FALSE(IsIconic(frame)) << "shown normally again";
    // The flag is still set from the first run, so the same click now clears it.
    harness::onDialog("PGDLG", [](HWND dlg) {
        harness::clickDialogItem(dlg, kFixedSize);
        harness::clickDialogItem(dlg, IDOK);
    });
    ASSERT_EQ(OpenSettingsDialog(), IDOK);
    // Compares against both bits together, so that restoring just one of them fails.
    EXPECT_EQ(GetWindowLong(frame, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX),
              LONG(WS_THICKFRAME | WS_MAXIMIZEBOX));
}

} // namespace

// The font dialog: its controls opened on a font, the font it returns, and the check box that
// makes the chosen font the default.
#include "tests/text_format/format_fixture.h"

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/font_dialog.h"
#include "platform/user/controls.h"
#include "platform/user/window.h"
#include "text/fonts_menu.h"

namespace {

using formattest::FormatTest;

// Each test queues a script with harness::onDialog and then opens the dialog; the script runs
// while the dialog is up, reads and sets its controls through text() and select(), and closes it
// with a button. Three tests call ChooseFont directly and compare the LOGFONT and CHOOSEFONT it
// was given. The last goes through the format command instead and reads the outcome from the box's
// character styles, the font entries and the current character format. The script has to be queued
// before the call that opens the dialog, because that call returns only once the dialog is closed.
constexpr const char* kFontDialog = kFontDialogName;
constexpr int kUseAsDefault = 1401;

// The zeroed buffer makes an empty control come back as "". Contents beyond 63 characters are cut,
// so expected values must stay shorter.
std::string text(HWND dialog, int id) {
    char buffer[64] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

// Takes the first entry that matches exactly, including case, and returns its index. Without a
// match it returns -1 and leaves the selection as it was, which is why callers check for >= 0.
// CB_GETLBTEXT is given no buffer size, so an entry has to fit into 64 bytes with its terminator.
int select(HWND dialog, int id, const char* item) {
    const int n = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char buffer[64] = {};
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(buffer));
        if (std::string(buffer) == item) {
            SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return i;
        }
    }
    return -1;
}

class FontDialogTest : public FormatTest {
protected:
    void SetUp() override {
        FormatTest::SetUp();
        // The font entries outlive a single test, and the last test adds to them, so they are
        // reset on both sides of each test.
        text::ResetFontEntries();
    }
    void TearDown() override {
        text::ResetFontEntries();
        FormatTest::TearDown();
    }
};

TEST_F(FontDialogTest, OpensOnTheGivenFontAndReturnsTheChosenOne) {
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "Courier New");
    lf.lfHeight = 32; // 24 pt on the 96 dpi screen
    lf.lfItalic = 1;
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    // CF_INITTOLOGFONTSTRUCT makes the dialog start from lf, and CF_EFFECTS brings in underline
    // and colour, which the script uses.
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    cf.rgbColors = RGB(255, 0, 0);
    harness::onDialog(kFontDialog, [](HWND d) {
        EXPECT_EQ(text(d, fontdlg::kFace), "Courier New");
        EXPECT_EQ(text(d, fontdlg::kStyle), "Kursiv");
        EXPECT_EQ(text(d, fontdlg::kSize), "24");
        EXPECT_EQ(text(d, fontdlg::kColour), "Rot");
        EXPECT_GE(select(d, fontdlg::kFace, "Arial"), 0);
        // "Fett" is bold without a slant, so it replaces the italic the dialog opened with;
        // lfItalic is expected to be 0 afterwards.
        EXPECT_GE(select(d, fontdlg::kStyle, "Fett"), 0);
        SetDlgItemText(d, fontdlg::kSize, "10.5");
        CheckDlgButton(d, fontdlg::kUnderline, 1);
        EXPECT_GE(select(d, fontdlg::kColour, "Blau"), 0);
        harness::clickDialogItem(d, IDOK);
    });
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    // iPointSize counts tenths of a point: the entry "10.5" gives 105.
    EXPECT_EQ(cf.iPointSize, 105);
    EXPECT_EQ(cf.rgbColors, RGB(0, 0, 255));
}

TEST_F(FontDialogTest, CancelLeavesTheFontAlone) {
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "Arial");
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_INITTOLOGFONTSTRUCT;
    harness::onDialog(kFontDialog, [](HWND d) {
        // The face is really changed before the cancel, so a dialog that wrote to lf too early
        // would fail here.
        select(d, fontdlg::kFace, "Courier New");
        harness::clickDialogItem(d, IDCANCEL);
    });
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Arial");
}

TEST_F(FontDialogTest, AnUnusableSizeKeepsTheDialogOpen) {
    LOGFONT lf{};
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    harness::onDialog(kFontDialog, [](HWND d) {
        // One entry is no number and the other lies above 999. The answer is queued before the
        // click because the message box appears while the click is being handled.
        for (const char* bad : {"groß", "99999"}) {
            SetDlgItemText(d, fontdlg::kSize, bad);
            harness::answerMessageBox(IDOK);
            harness::clickDialogItem(d, IDOK);
            EXPECT_TRUE(IsWindow(d)) << "still open after " << bad;
            EXPECT_EQ(GetFocus(), GetDlgItem(d, fontdlg::kSize)) << "the size field is chosen";
        }
        // A valid size lets the same dialog close at last, so ChooseFont can return with 9 pt as
        // 90.
        SetDlgItemText(d, fontdlg::kSize, "9");
        harness::clickDialogItem(d, IDOK);
    });
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_EQ(cf.iPointSize, 90);
    // Each bad size was answered with a message naming the field's range.
    const auto& boxes = harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes)
        EXPECT_NE(box.text.find("1 bis 999"), std::string::npos) << box.text;
}

// The text format's own dialog adds "als Default-Font nutzen"; checked, the size comes back
// negative and the font becomes the default.
TEST_F(FontDialogTest, FontCommandAppliesTheDialogsChoice) {
    // The unchecked case comes first, before the checked one has made Arial the current character
    // format.
    struct {
        bool useAsDefault;
        const char* firstEntry;
    } cases[] = {{false, "Arial\t24pt"}, {true, "Arial\t24pt *"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.useAsDefault);
        text::ResetFontEntries();
        // The codes match the characters one to one, so the italic falls on position 4, the "W"
        // that starts the selection 4 to 8.
        HGLOBAL s = styledBox("ein Wort", "....I...");
        harness::onDialog(kFontDialog, [&](HWND d) {
            EXPECT_EQ(text(d, kUseAsDefault), "als Default-Font nutzen");
            EXPECT_EQ(text(d, fontdlg::kStyle), "Kursiv") << "the style at the selection start";
            select(d, fontdlg::kFace, "Arial");
            select(d, fontdlg::kStyle, "Fett");
            SetDlgItemText(d, fontdlg::kSize, "24");
            if (c.useAsDefault) harness::clickDialogItem(d, kUseAsDefault);
            harness::clickDialogItem(d, IDOK);
        });
        run(s, 4, 8, text::formatcmd::kFontDialog);
        EXPECT_EQ(text::FontEntries().front(), c.firstEntry);
        for (LONG p = 4; p < 8; ++p) {
            const text::CharStyle st = styleAt(s, p);
            EXPECT_STREQ(st.font.lfFaceName, "Arial") << p;
            EXPECT_EQ(st.font.lfHeight, text::HeightFromPoints(24)) << p;
            EXPECT_EQ(st.font.lfWeight, FW_BOLD) << p;
        }
        // Unlike the LOGFONT returned by ChooseFont, the text keeps its italic when "Fett" is
        // applied.
        EXPECT_EQ(styleAt(s, 4).font.lfItalic, 1) << "the dialog only adds a slant";
        // Position 3 is the space just before the selection and must keep its font.
        EXPECT_STREQ(styleAt(s, 3).font.lfFaceName, "Courier New");
        EXPECT_EQ(std::string(text::CurrentCharFormat().font.lfFaceName) == "Arial",
                  c.useAsDefault);
    }
}

} // namespace

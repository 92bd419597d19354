// The dialog manager: templates, the dialog item functions, the standard controls' messages
// and notifications, the keyboard interface and the harness's scripted dialogs.
#include <string>
#include <vector>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/user/controls_internal.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"

namespace {

// CheckRadioButton takes a first and a last id, so kRadioA and kRadioB must be neighbours with no
// other control's id between them.
enum : int {
    kEdit = 101,
    kAutoCheck = 102,
    kManualCheck = 103,
    kRadioA = 104,
    kRadioB = 105,
    kList = 106,
    kCombo = 107,
    kBar = 108,
    kLabel = 109,
};

// Adds the caller's style to WS_CHILD and WS_VISIBLE. The items share the left edge and the size,
// so the y values must lie at least 12 units apart to keep the rows from overlapping.
DialogItemTemplate item(const char* cls, const char* text, int id, DWORD style, int y) {
    DialogItemTemplate i;
    i.className = cls;
    i.text = text;
    i.id = static_cast<WORD>(id);
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = 8;
    i.y = y;
    i.cx = 100;
    i.cy = 12;
    return i;
}

// The tests rely on the order of the items: Tab follows it, and a group runs from one WS_GROUP
// item to the next. So the two radio buttons form a group that the list box ends, and B, without
// WS_TABSTOP, is skipped by Tab. The label stands right before the edit field because its mnemonic
// passes the focus on to the next control. The round-trip test also expects the edit at index 1
// and OK at index 9.
DialogTemplate testTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 180;
    // Split because the f of "fung" is a hex digit and would be read as part of the escape.
    t.caption = "Pr\xFC"
                "fung";
    t.items = {
        item("static", "&Name:", kLabel, SS_LEFT, 2),
        item("edit", "", kEdit, WS_TABSTOP | WS_BORDER | WS_GROUP, 14),
        item("button", "Auto", kAutoCheck, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 28),
        item("button", "Manuell", kManualCheck, BS_CHECKBOX | WS_TABSTOP, 40),
        item("button", "A", kRadioA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 52),
        item("button", "B", kRadioB, BS_AUTORADIOBUTTON, 64),
        item("listbox", "", kList, LBS_NOTIFY | LBS_SORT | WS_GROUP | WS_TABSTOP, 76),
        item("combobox", "", kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, 100),
        item("scrollbar", "", kBar, SBS_HORZ, 116),
        item("button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 140),
        item("button", "Abbruch", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 156),
    };
    return t;
}

// What TestProc saw. A window procedure gets no pointer to the test, so the record is one static
// object reached through log(); SetUp resets it, as otherwise a test would find the entries of the
// one before.
struct Log {
    std::vector<std::pair<int, WORD>> commands;  // id, notification
    std::vector<std::pair<WPARAM, int>> scrolls; // code, position
    // Set by a test around its own SetDlgItemText call; changes counted meanwhile must have
    // arrived before that call returned.
    bool inSetText = false;
    int changesDuringSetText = 0;
    HWND initFocus = 0;
    LPARAM initParam = 0;
};
Log& log() {
    static Log l;
    return l;
}

BOOL CALLBACK TestProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        log().initFocus = static_cast<HWND>(wParam);
        log().initParam = lParam;
        // TRUE lets the dialog manager set the focus to the control named in wParam, here the
        // first tab stop.
        return TRUE;
    case WM_HSCROLL:
        log().scrolls.emplace_back(wParam, static_cast<std::int16_t>(LOWORD(lParam)));
        return TRUE;
    case WM_COMMAND: {
        // Commands are packed the 16-bit way: the id in wParam, the notification code in the high
        // word of lParam.
        int id = LOWORD(static_cast<LPARAM>(wParam));
        WORD code = HIWORD(lParam);
        // Focus notifications are left out, so tests can move the focus and still compare the
        // whole list.
        if (code != EN_SETFOCUS && code != EN_KILLFOCUS) log().commands.emplace_back(id, code);
        if (id == kEdit && code == EN_CHANGE && log().inSetText) ++log().changesDuringSetText;
        // 77 and 88 differ from IDOK and IDCANCEL, so a test can tell a value passed to EndDialog
        // from a button id.
        if (id == IDOK || id == IDCANCEL) EndDialog(dlg, id == IDOK ? 77 : 88);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Serves testTemplate() as the resource "TESTDLG". The table points to entry and entry to the
// encoded bytes, so all three are members that live as long as the table is in use.
class Dialogs : public harness::LayerTest {
protected:
    std::vector<BYTE> bytes;
    CompiledResource entry{};
    CompiledResourceTable table{};

    void SetUp() override {
        harness::LayerTest::SetUp();
        log() = Log{};
        bytes = dialog_template::encode(testTemplate());
        entry = CompiledResource{nullptr, RT_DIALOG,    "TESTDLG",
                                 0,       bytes.data(), static_cast<DWORD>(bytes.size())};
        table = CompiledResourceTable{&entry, 1};
        resources::useTable(&table);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TestOwner";
        RegisterClass(&wc);
    }
    void TearDown() override {
        harness::LayerTest::TearDown();
        resources::useTable(nullptr);
    }
    // Returns at once, without a message loop; the test drives the dialog itself and has to
    // destroy it.
    static HWND modeless() { return CreateDialogParam(0, "TESTDLG", 0, TestProc, 5); }
    // Makes a key message to hand to IsDialogMessage directly, past the queue, so the caller has
    // to name the window it is meant for.
    static MSG key(HWND target, WORD vk) {
        MSG m{};
        m.hwnd = target;
        m.message = WM_KEYDOWN;
        m.wParam = vk;
        return m;
    }
};

TEST_F(Dialogs, TemplateRoundTripsAndRejectsTruncatedBytes) {
    DialogTemplate back;
    ASSERT_TRUE(dialog_template::decode(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.caption, testTemplate().caption);
    ASSERT_EQ(back.items.size(), testTemplate().items.size());
    EXPECT_EQ(back.items[1].className, "edit");
    EXPECT_EQ(back.items[9].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // No bytes, a few, half and one byte short: each must fail, and the preset caption shows that
    // a failed decode leaves its output as it was.
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, bytes.size() / 2, bytes.size() - 1}) {
        DialogTemplate out;
        out.caption = "unchanged";
        EXPECT_FALSE(dialog_template::decode(bytes.data(), cut, out)) << cut;
        EXPECT_EQ(out.caption, "unchanged");
    }
}

TEST_F(Dialogs, ModalDialogRunsTheScriptAndReturnsTheEndDialogValue) {
    // Registered before DialogBoxParam, which does not return until the dialog has ended. The
    // lower-case name also shows that names match without regard to case. The script's last click
    // makes TestProc call EndDialog with 77, the value checked below.
    harness::onDialog("testdlg", [](HWND dlg) {
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit)) << "the first tab stop has the focus";
        char caption[32] = {};
        GetWindowText(dlg, caption, sizeof caption);
        EXPECT_STREQ(caption, "Pr\xFC"
                              "fung");
        harness::clickDialogItem(dlg, kAutoCheck);
        harness::clickDialogItem(dlg, kManualCheck);
        EXPECT_EQ(IsDlgButtonChecked(dlg, kAutoCheck), 1u) << "automatic boxes tick themselves";
        EXPECT_EQ(IsDlgButtonChecked(dlg, kManualCheck), 0u) << "others wait for the program";
        harness::clickDialogItem(dlg, IDOK);
    });
    HWND owner = CreateWindow("TestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, 0, 0, 0, nullptr);
    EXPECT_EQ(DialogBoxParam(0, "TESTDLG", owner, TestProc, 1234), 77);
    EXPECT_EQ(log().initParam, 1234);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again";
    EXPECT_EQ(log().commands,
              (std::vector<std::pair<int, WORD>>{
                  {kAutoCheck, BN_CLICKED}, {kManualCheck, BN_CLICKED}, {IDOK, BN_CLICKED}}));
    EXPECT_EQ(harness::shownDialogs(), std::vector<std::string>{"TESTDLG"});
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    EXPECT_EQ(DialogBox(0, "NOSUCHDLG", owner, TestProc), -1);
    DestroyWindow(owner);
}

TEST_F(Dialogs, AnUnscriptedDialogFailsAndIsCancelled) {
    std::vector<std::string> failures;
    // Collects the expected failure here, so that it does not fail this test.
    harness::setFailureHandler([&](const std::string& r) { failures.push_back(r); });
    // IDCANCEL rather than 88: the value is not the one TestProc gives to EndDialog.
    EXPECT_EQ(DialogBox(0, "TESTDLG", 0, TestProc), IDCANCEL);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("TESTDLG"), std::string::npos);
}

TEST_F(Dialogs, EditLimitsItsTextAndReportsProgramChangesAtOnce) {
    HWND dlg = modeless();
    ASSERT_TRUE(dlg);
    // The limit also holds for text set by the program: of the 11 characters of the word below, 5
    // remain.
    SendDlgItemMessage(dlg, kEdit, EM_LIMITTEXT, 5, 0);
    log().inSetText = true;
    SetDlgItemText(dlg, kEdit,
                   "Hauptstra\xDF"
                   "e");
    log().inSetText = false;
    EXPECT_EQ(log().changesDuringSetText, 1) << "EN_CHANGE arrives before SetDlgItemText returns";
    char text[32] = {};
    EXPECT_EQ(GetDlgItemText(dlg, kEdit, text, sizeof text), 5);
    EXPECT_STREQ(text, "Haupt");
    SetDlgItemText(dlg, kEdit, "\xC4rger");
    // Room for two characters and the terminating zero; the returned length leaves the zero out.
    char small[3] = {};
    EXPECT_EQ(GetDlgItemText(dlg, kEdit, small, sizeof small), 2) << "cut to the buffer";
    EXPECT_STREQ(small, "\xC4r") << "umlauts travel in the ANSI code page";
    DestroyWindow(dlg);
}

TEST_F(Dialogs, NumbersReadFromItems) {
    HWND dlg = modeless();
    // Values are 16 bits wide: unsigned up to 65535, signed up to 32767, so 40000 fails when read
    // as signed. Blanks around the number are accepted, a letter after it is not, and a failure
    // gives 0 with ok FALSE.
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    } cases[] = {
        {"42", FALSE, TRUE, 42},   {"  17 ", FALSE, TRUE, 17},    {"-5", TRUE, TRUE, UINT(-5)},
        {"-5", FALSE, FALSE, 0},   {"65535", FALSE, TRUE, 65535}, {"65536", FALSE, FALSE, 0},
        {"40000", TRUE, FALSE, 0}, {"12a", FALSE, FALSE, 0},      {"", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemText(dlg, kEdit, c.text);
        // Neither TRUE nor FALSE, so a call that left ok unset would be noticed.
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dlg, kEdit, static_cast<UINT>(-300), TRUE);
    char text[16] = {};
    GetDlgItemText(dlg, kEdit, text, sizeof text);
    EXPECT_STREQ(text, "-300");
    DestroyWindow(dlg);
}

TEST_F(Dialogs, AutomaticRadioButtonsClearTheirGroup) {
    HWND dlg = modeless();
    harness::clickDialogItem(dlg, kRadioA);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), 1u);
    harness::clickDialogItem(dlg, kRadioB);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kAutoCheck), 0u) << "another group is left alone";
    // Checks the button of the last argument and clears the others from the first id to the
    // second.
    CheckRadioButton(dlg, kRadioA, kRadioB, kRadioA);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), 0u);
    DestroyWindow(dlg);
}

TEST_F(Dialogs, ListAndComboBoxesKeepStringsAndSelection) {
    HWND dlg = modeless();
    // The list sorts to alpha, Beta, Zeta, hence "alpha" at index 0 and, for the prefix "ze"
    // searched from the top with -1, index 2.
    for (const char* s : {"Zeta", "alpha", "Beta"})
        SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendDlgItemMessage(dlg, kList, LB_GETCOUNT, 0, 0), 3);
    char text[16] = {};
    SendDlgItemMessage(dlg, kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "alpha") << "a sorted list ignores case";
    EXPECT_EQ(SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(
        SendDlgItemMessage(dlg, kList, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("ze")),
        2);
    EXPECT_EQ(SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(dlg, kList, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(text)),
              LB_ERR);

    // The combo box has no CBS_SORT, so the strings keep the order of adding and index 1 is "A5".
    for (const char* s : {"A4", "A5", "Letter"})
        SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendDlgItemMessage(dlg, kCombo, CB_GETCURSEL, 0, 0), 1);
    SendDlgItemMessage(dlg, kCombo, CB_SETITEMDATA, 2, 4711);
    EXPECT_EQ(SendDlgItemMessage(dlg, kCombo, CB_GETITEMDATA, 2, 0), 4711);
    GetDlgItemText(dlg, kCombo, text, sizeof text);
    EXPECT_STREQ(text, "A5");
    SendDlgItemMessage(dlg, kCombo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(dlg, kCombo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_TRUE(log().commands.empty()) << "the program's own changes do not notify";
    DestroyWindow(dlg);
}

TEST_F(Dialogs, ScrollBarControlKeepsRangeAndPosition) {
    HWND dlg = modeless();
    HWND bar = GetDlgItem(dlg, kBar);
    SetScrollRange(bar, SB_CTL, 65, 255, FALSE);
    // No position was set before, so the 65 returned shows that setting the range pulled it up to
    // the lower limit. The new 300 is cut to 255.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 300, TRUE), 65) << "the old position";
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 255) << "limited to the range";
    int lo = 0, hi = 0;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 65);
    EXPECT_EQ(hi, 255);
    EXPECT_EQ(GetScrollPos(dlg, SB_HORZ), 0) << "not a scroll-bar control";
    DestroyWindow(dlg);
}

TEST_F(Dialogs, KeyboardWalksTabStopsAndPressesTheRightButton) {
    HWND dlg = modeless();
    ShowWindow(dlg, SW_SHOW);
    SetFocus(GetDlgItem(dlg, kEdit));
    std::vector<int> order;
    // Eight steps: the seven other tab stops, then back to the edit field. Each key is made for
    // the window that has the focus by then.
    for (int i = 0; i < 8; ++i) {
        MSG m = key(GetFocus(), VK_TAB);
        EXPECT_TRUE(IsDialogMessage(dlg, &m));
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(order, (std::vector<int>{kAutoCheck, kManualCheck, kRadioA, kList, kCombo, IDOK,
                                       IDCANCEL, kEdit}))
        << "template order, statics and unmarked controls skipped, wrapping round";

    MSG down = key(GetFocus(), VK_DOWN);
    SetFocus(GetDlgItem(dlg, kRadioA));
    // The message was built for the previous focus, so its target is updated before it is handed
    // over.
    down.hwnd = GetFocus();
    IsDialogMessage(dlg, &down);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kRadioB)) << "arrows walk the group";
    EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), 1u) << "and choose automatic radio buttons";

    // Drops whatever the arrow key's choice logged, as the whole list is compared next.
    log().commands.clear();
    SetFocus(GetDlgItem(dlg, kEdit));
    MSG enter = key(GetFocus(), VK_RETURN);
    IsDialogMessage(dlg, &enter);
    SetFocus(GetDlgItem(dlg, IDCANCEL));
    enter.hwnd = GetFocus();
    IsDialogMessage(dlg, &enter);
    EXPECT_EQ(log().commands,
              (std::vector<std::pair<int, WORD>>{{IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}))
        << "Return presses the default button, or the push button that has the focus";

    log().commands.clear();
    // With OK disabled Return logs nothing, so the list below holds only the Cancel command of the
    // Escape key.
    EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
    SetFocus(GetDlgItem(dlg, kEdit));
    enter.hwnd = GetFocus();
    IsDialogMessage(dlg, &enter);
    MSG escape = key(GetFocus(), VK_ESCAPE);
    IsDialogMessage(dlg, &escape);
    EXPECT_EQ(log().commands, (std::vector<std::pair<int, WORD>>{{IDCANCEL, BN_CLICKED}}))
        << "a disabled default button is not pressed; Escape cancels";

    MSG other =
        key(CreateWindow("TestOwner", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), VK_TAB);
    EXPECT_FALSE(IsDialogMessage(dlg, &other)) << "messages of other windows are left";
    DestroyWindow(other.hwnd);
    DestroyWindow(dlg);
}

TEST_F(Dialogs, WhatTheUserDoesToTheWidgetsArrivesThroughTheLoop) {
    HWND dlg = modeless();
    ShowWindow(dlg, SW_SHOW);
    QWidget* edit = platform::controls::innerWidget(GetDlgItem(dlg, kEdit));
    ASSERT_NE(edit, nullptr);
    // Sent straight to the Qt widget, past the window messages. The notification waits until
    // runUntilIdle before it reaches TestProc, which is why the log is checked both before and
    // after that call.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("\u00E4"));
    QCoreApplication::sendEvent(edit, &press);
    EXPECT_TRUE(log().commands.empty()) << "nothing runs from inside Qt's handler";
    harness::runUntilIdle();
    EXPECT_EQ(log().commands, (std::vector<std::pair<int, WORD>>{{kEdit, EN_CHANGE}}));
    char text[8] = {};
    GetDlgItemText(dlg, kEdit, text, sizeof text);
    EXPECT_STREQ(text, "\xE4");

    log().commands.clear();
    // The cast gives null for another widget type, so it also checks which Qt class stands behind
    // the control.
    auto* box =
        qobject_cast<QCheckBox*>(platform::controls::innerWidget(GetDlgItem(dlg, kManualCheck)));
    ASSERT_NE(box, nullptr);
    box->click();
    harness::runUntilIdle();
    EXPECT_EQ(log().commands, (std::vector<std::pair<int, WORD>>{{kManualCheck, BN_CLICKED}}));
    EXPECT_EQ(IsDlgButtonChecked(dlg, kManualCheck), 0u)
        << "a plain check box waits for the program";

    HWND barWindow = GetDlgItem(dlg, kBar);
    SetScrollRange(barWindow, SB_CTL, 65, 255, FALSE);
    SetScrollPos(barWindow, SB_CTL, 100, FALSE);
    auto* bar = qobject_cast<QScrollBar*>(platform::controls::innerWidget(barWindow));
    ASSERT_NE(bar, nullptr);
    // TestProc only logs the scroll codes and does not call SetScrollPos, so the position must
    // still be 100 after both actions.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    harness::runUntilIdle();
    ASSERT_GE(log().scrolls.size(), 2u);
    EXPECT_EQ(log().scrolls[0].first, SB_LINEDOWN);
    EXPECT_EQ(log().scrolls[1].first, SB_PAGEUP);
    EXPECT_EQ(GetScrollPos(barWindow, SB_CTL), 100) << "the thumb moves when the program says";
    DestroyWindow(dlg);
}

TEST_F(Dialogs, MnemonicOfALabelFocusesTheNextControl) {
    HWND dlg = modeless();
    ShowWindow(dlg, SW_SHOW);
    // Starts away from the edit field, so that the move can be seen. The character is a lower-case
    // n although the label marks a capital N.
    SetFocus(GetDlgItem(dlg, IDCANCEL));
    MSG alt{};
    alt.hwnd = GetFocus();
    alt.message = WM_SYSCHAR;
    alt.wParam = 'n';
    EXPECT_TRUE(IsDialogMessage(dlg, &alt));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit));
    DestroyWindow(dlg);
}

} // namespace

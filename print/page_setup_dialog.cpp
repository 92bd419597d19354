// The dialog procedure of "PAPIER": its fields follow one another as the user edits them
// (orientation with the size, band-page limits with their check boxes), and OK checks the type
// area before anything is taken over.
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <string>
#include <utility>

#include "document/document.h"
#include "foundation/number_fields.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/win_ini.h"
#include "platform/user/window.h"
#include "print/page_setup.h"
#include "print/paper_table.h"

namespace {

using namespace papier;

constexpr UINT kCaption = 1;
constexpr LONG kMinSize = 1;
constexpr LONG kMaxSize = 2000;
constexpr LONG kMinBands = 1;
constexpr LONG kMaxBands = 9000;
constexpr LONG kBandsWhenChecked = 1000;

// Kept in one global because the dialog procedure is handed no context of its own.
// RunPageSetupDialog sets it up for each run and puts the former state back.
struct DialogState {
    PageSetupValues* accepted = nullptr;
    bool writing = false; // the procedure itself fills fields: their notices are no edits
};
DialogState g_state;

void beep() {
    MessageBeep(static_cast<UINT>(-1));
}

// The edit control sends EN_CHANGE while SetDlgItemText is still running, so the flag needs to be
// set only around that call. Without it a handler that writes a field would be called again by its
// own change.
void setNumber(HWND dialog, int id, LONG value) {
    g_state.writing = true;
    SetDlgItemText(dialog, id, std::to_string(value).c_str());
    g_state.writing = false;
}

std::string fieldText(HWND dialog, int id) {
    // Text beyond 63 characters is cut off.
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A decimal number, with a point or a comma; false for text without one.
bool readDecimal(HWND dialog, int id, double& value) {
    std::string text = fieldText(dialog, id);
    for (char& c : text)
        if (c == ',') c = '.';
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod leaves `end` at the start when it finds no number. Text after a number is ignored, so
    // "12 mm" reads as 12.
    return end != text.c_str();
}

// Whole millimetres; an empty or invalid field counts 0.
LONG wholeField(HWND dialog, int id) {
    BOOL ok = FALSE;
    const UINT v = GetDlgItemInt(dialog, id, &ok, TRUE);
    // The value is narrowed to a signed 16-bit number, the width of most of these settings; the
    // upper limits in kNumberFields (at most 32767) fit into it.
    return ok ? static_cast<LONG>(static_cast<std::int16_t>(v)) : 0;
}

bool checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void enable(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// Exchanges the texts as they stand, so decimals and unreadable entries survive. Both are read
// before either is written. The flag spans both writes: halfway through, 210 by 297 stands as 297
// by 297, and sizeChanged would set the orientation from that.
void swapFields(HWND dialog, int a, int b) {
    const std::string first = fieldText(dialog, a);
    const std::string second = fieldText(dialog, b);
    g_state.writing = true;
    SetDlgItemText(dialog, a, second.c_str());
    SetDlgItemText(dialog, b, first.c_str());
    g_state.writing = false;
}

void setOrientation(HWND dialog, bool landscape) {
    CheckDlgButton(dialog, kPortrait, landscape ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kLandscape, landscape ? BST_CHECKED : BST_UNCHECKED);
}

// The size can be edited only for a user-defined paper; kDefine, which switches to one, is enabled
// only while another format is chosen.
void showUserDefined(HWND dialog, bool userDefined) {
    enable(dialog, kWidth, userDefined);
    enable(dialog, kHeight, userDefined);
    enable(dialog, kDefine, !userDefined);
}

// Reads both fields of a pair, clamps each with a beep and writes a clamped one back; false
// when a field holds no number.
bool clampPair(HWND dialog, int first, int second, LONG low, LONG high, LONG out[2]) {
    const int ids[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        double v = 0;
        // Stops at the first unreadable field. The other may already have been clamped and
        // rewritten, so callers must not use `out` after false.
        if (!readDecimal(dialog, ids[i], v)) return false;
        // Decimals are cut off for the caller, but the range is tested on the full value: 210.7
        // gives 210 and stays in the field, while 2000.5 with a limit of 2000 is written back as
        // 2000.
        LONG n = static_cast<LONG>(v);
        if (v < low || v > high) {
            n = v < low ? low : high;
            beep();
            setNumber(dialog, ids[i], n);
        }
        out[i] = n;
    }
    return true;
}

// Every number goes in through setNumber, so filling the fields does not set off the handlers that
// make them follow one another.
void initialise(HWND dialog) {
    const DocumentRecord& d = Doc();
    const PageSetupValues v = PageSetupValuesOf(d);
    setNumber(dialog, kWidth, v.widthMm);
    setNumber(dialog, kHeight, v.heightMm);
    const bool higher = d.pageRect.bottom - d.pageRect.top > d.pageRect.right - d.pageRect.left;
    setOrientation(dialog, !higher);
    // The order matters: the document's page mode is used as the index into this array.
    const int modeIds[3] = {kNoPages, kSinglePages, kDoublePages};
    for (int id : modeIds)
        CheckDlgButton(dialog, id, BST_UNCHECKED);
    // A mode beyond double pages leaves all three buttons unchecked instead of reading past the
    // array.
    if (v.pageMode <= doc::kDoublePages) CheckDlgButton(dialog, modeIds[v.pageMode], BST_CHECKED);
    // Double pages and band pages across exclude each other, so each choice disables the other. A
    // band limit of 1 means no band pages in that direction.
    enable(dialog, kDoublePages, v.bandLimitX < 2);
    enable(dialog, kBandsAcross, v.pageMode != doc::kDoublePages);
    CheckDlgButton(dialog, kBandsAcross, v.bandLimitX >= 2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kBandsDown, v.bandLimitY >= 2 ? BST_CHECKED : BST_UNCHECKED);
    setNumber(dialog, kBandsAcrossMax, v.bandLimitX);
    setNumber(dialog, kBandsDownMax, v.bandLimitY);
    enable(dialog, kBandsAcrossMax, v.bandLimitX >= 2 && v.pageMode != doc::kDoublePages);
    enable(dialog, kBandsDownMax, v.bandLimitY >= 2);
    CheckDlgButton(dialog, kShowEdges, v.showPageEdges ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kMirror, v.mirrorMargins ? BST_CHECKED : BST_UNCHECKED);
    setNumber(dialog, kFirstPage, v.firstPageNumber);
    setNumber(dialog, kLeft, v.leftMm);
    setNumber(dialog, kTop, v.topMm);
    setNumber(dialog, kRight, v.rightMm);
    setNumber(dialog, kBottom, v.bottomMm);
    char printer[256] = {};
    // The "-" is shown when no default printer is entered.
    GetProfileString("windows", "device", "-", printer, sizeof printer);
    SetDlgItemText(dialog, kPrinter, printer);
    FillPaperCombo(GetDlgItem(dialog, kFormat), static_cast<std::int16_t>(d.paperCode));
    showUserDefined(dialog, d.paperCode == static_cast<WORD>(kUserDefinedPaper));
}

// Runs on each edit of width or height and lets the orientation buttons follow: 297 by 210 selects
// landscape. While a field is empty, as during retyping, the buttons stay as they are.
void sizeChanged(HWND dialog) {
    LONG size[2] = {};
    if (!clampPair(dialog, kWidth, kHeight, kMinSize, kMaxSize, size)) return;
    setOrientation(dialog, size[1] < size[0]);
}

void formatChosen(HWND dialog) {
    const int row = static_cast<int>(SendDlgItemMessage(dialog, kFormat, CB_GETCURSEL, 0, 0));
    // Row 0 is the user-defined format, the same row that kDefine selects.
    showUserDefined(dialog, row == 0);
    std::int16_t w = 0, h = 0;
    if (!PaperSizeOfRow(row, w, h)) return;
    // A row without a size of its own leaves the fields alone and puts the cursor into the width
    // with its text selected, ready for typing.
    if (w == 0 || h == 0) {
        SetFocus(GetDlgItem(dialog, kWidth));
        SendDlgItemMessage(dialog, kWidth, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
        return;
    }
    const bool landscape = checked(dialog, kLandscape);
    LONG width = w, height = h;
    // The chosen orientation wins over the way the table gives the size. With landscape checked,
    // 210 by 297 has height > width, both sides are true and the values swap to 297 by 210; with
    // portrait checked they stay.
    if (landscape == (height > width)) std::swap(width, height);
    setNumber(dialog, kWidth, width);
    setNumber(dialog, kHeight, height);
}

// Turns the sheet with its margins: left trades with top and right with bottom. The swaps raise no
// edit notices, so sizeChanged does not touch the buttons.
void orientationPressed(HWND dialog) {
    swapFields(dialog, kWidth, kHeight);
    swapFields(dialog, kLeft, kTop);
    swapFields(dialog, kRight, kBottom);
}

void bandsAcrossToggled(HWND dialog) {
    const bool on = checked(dialog, kBandsAcross);
    enable(dialog, kDoublePages, !on);
    // Overwrites whatever limit was there: 1000 when switched on, 1 when switched off.
    setNumber(dialog, kBandsAcrossMax, on ? kBandsWhenChecked : 1);
    enable(dialog, kBandsAcrossMax, on);
}

// Unlike the limit across, this one does not depend on the page mode, so no other control is
// enabled or disabled.
void bandsDownToggled(HWND dialog) {
    const bool on = checked(dialog, kBandsDown);
    setNumber(dialog, kBandsDownMax, on ? kBandsWhenChecked : 1);
    enable(dialog, kBandsDownMax, on);
}

void pageModePressed(HWND dialog) {
    const bool acrossAllowed = !checked(dialog, kDoublePages);
    enable(dialog, kBandsAcross, acrossAllowed);
    // The limit can be edited only if its check box is on as well; leaving double pages alone does
    // not open it.
    enable(dialog, kBandsAcrossMax, acrossAllowed && checked(dialog, kBandsAcross));
}

// Only ever sets the check boxes. Typing 12 passes through 1, and clearing the box at that point
// would be wrong for the finished number.
void bandLimitChanged(HWND dialog) {
    LONG limits[2] = {};
    if (!clampPair(dialog, kBandsAcrossMax, kBandsDownMax, kMinBands, kMaxBands, limits)) return;
    if (limits[0] >= 2) CheckDlgButton(dialog, kBandsAcross, BST_CHECKED);
    if (limits[1] >= 2) CheckDlgButton(dialog, kBandsDown, BST_CHECKED);
}

// Reads disabled fields too and checks no ranges; accept has CheckNumberFields run over the fields
// first.
PageSetupValues valuesOfFields(HWND dialog) {
    PageSetupValues v;
    v.bandLimitX = static_cast<std::int16_t>(wholeField(dialog, kBandsAcrossMax));
    v.bandLimitY = static_cast<std::int16_t>(wholeField(dialog, kBandsDownMax));
    v.showPageEdges = checked(dialog, kShowEdges);
    v.mirrorMargins = checked(dialog, kMirror);
    // Without a selection CB_GETCURSEL returns CB_ERR, which is -1, the value that leaves the
    // paper code as it is.
    v.paperRow = static_cast<int>(SendDlgItemMessage(dialog, kFormat, CB_GETCURSEL, 0, 0));
    v.firstPageNumber = static_cast<std::int16_t>(wholeField(dialog, kFirstPage));
    v.widthMm = wholeField(dialog, kWidth);
    v.heightMm = wholeField(dialog, kHeight);
    v.leftMm = wholeField(dialog, kLeft);
    v.rightMm = wholeField(dialog, kRight);
    v.topMm = wholeField(dialog, kTop);
    v.bottomMm = wholeField(dialog, kBottom);
    v.pageMode = checked(dialog, kDoublePages)   ? doc::kDoublePages
                 : checked(dialog, kSinglePages) ? doc::kSinglePages
                                                 : doc::kNoPages;
    return v;
}

// Shows a text from the program's string resources and returns the button pressed. The buffers
// start zeroed, so they hold valid strings from the outset.
int message(UINT id, UINT style) {
    char text[512] = {}, caption[64] = {};
    LoadString(platform::programInstance(), id, text, sizeof text);
    LoadString(platform::programInstance(), kCaption, caption, sizeof caption);
    return MessageBox(GetActiveWindow(), text, caption, style);
}

// The number fields with their names and what they take.
const NumberField kNumberFields[] = {
    {kWidth, "Breite", kMinSize, kMaxSize},
    {kHeight, "H\xF6he", kMinSize, kMaxSize},
    {kFirstPage, "Erste Seite", 0, 32767},
    {kBandsAcrossMax, "max (Bandseiten Horizontal)", kMinBands, kMaxBands},
    {kBandsDownMax, "max (Bandseiten Vertikal)", kMinBands, kMaxBands},
    {kLeft, "Links", 0, kMaxSize},
    {kRight, "Rechts", 0, kMaxSize},
    {kTop, "Oben", 0, kMaxSize},
    {kBottom, "Unten", 0, kMaxSize},
};

// Checks run from the single fields to the type area to the printer. Each early return leaves the
// dialog open for correction, with the caller's values untouched.
void accept(HWND dialog) {
    if (!CheckNumberFields(dialog, kNumberFields, std::size(kNumberFields))) return;
    const PageSetupValues v = valuesOfFields(dialog);
    if (!LeavesTypeArea(Doc(), v)) {
        message(kTypeAreaTooSmallMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The type area is the paper less its margins: 210 wide with 20 left and 15 right leaves 175.
    const LONG typeWidth = v.widthMm - v.leftMm - v.rightMm;
    const LONG typeHeight = v.heightMm - v.topMm - v.bottomMm;
    // The printer's limits are only a warning: OK goes on with the values, anything else returns
    // to the dialog. The message appears only when the check fails.
    if (!CheckPrinterPaper(typeWidth, typeHeight) &&
        message(kPaperNotSupportedMessage, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    if (g_state.accepted) *g_state.accepted = v;
    EndDialog(dialog, IDOK);
}

void command(HWND dialog, int id, WORD code) {
    switch (id) {
    case kWidth:
    case kHeight:
        if (code == EN_CHANGE && !g_state.writing) sizeChanged(dialog);
        return;
    case kBandsAcrossMax:
    case kBandsDownMax:
        if (code == EN_CHANGE && !g_state.writing) bandLimitChanged(dialog);
        return;
    case kFormat:
        if (code == CBN_SELCHANGE) formatChosen(dialog);
        return;
    case kDefine:
        // Selecting a row from the program sends no CBN_SELCHANGE, so the fields are switched over
        // by hand. Width and height keep their numbers as a starting point.
        SendDlgItemMessage(dialog, kFormat, CB_SETCURSEL, 0, 0);
        showUserDefined(dialog, true);
        return;
    case kPortrait:
    case kLandscape:
        if (code == BN_CLICKED) orientationPressed(dialog);
        return;
    case kBandsAcross:
        if (code == BN_CLICKED) bandsAcrossToggled(dialog);
        return;
    case kBandsDown:
        if (code == BN_CLICKED) bandsDownToggled(dialog);
        return;
    case kNoPages:
    case kSinglePages:
    case kDoublePages:
        if (code == BN_CLICKED) pageModePressed(dialog);
        return;
    case IDOK:
        accept(dialog);
        return;
    case IDCANCEL:
        // Nothing has been written to the caller's values by then, so there is nothing to undo.
        EndDialog(dialog, IDCANCEL);
        return;
    default:
        return;
    }
}

BOOL CALLBACK pageSetupProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        initialise(dialog);
        // TRUE lets the dialog manager set the focus to the first control.
        return TRUE;
    case WM_COMMAND:
        command(dialog, LOWORD(wParam), HIWORD(lParam)); // Win16 packing: the code in lParam
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// DialogBox returns only when the dialog has closed, so the pointer to `accepted` stays valid
// throughout. Any result other than IDOK, a dialog that could not be opened included, gives false.
bool RunPageSetupDialog(HWND owner, PageSetupValues& accepted) {
    DialogState saved = g_state;
    g_state = DialogState{&accepted, false};
    const int result = DialogBox(platform::programInstance(), "PAPIER", owner, pageSetupProc);
    g_state = saved;
    return result == IDOK;
}

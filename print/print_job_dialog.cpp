/*
 * Keeps the print dialog's boxes in step with the application-wide print flags and the document's
 * mark bits. The hook offers each command to the separation block first and then passes clicks to
 * command(), which changes the stored bits and lets refresh() repaint the boxes from them. No box
 * state is read back from the dialog, so the stored bits decide what is shown.
 * SetPrintDocumentInfo has to come before the dialog, because WM_INITDIALOG already works with its
 * page numbers.
 */
#include "print/print_job_dialog.h"

#include "document/document.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "print/separation_dialog.h"

namespace {

using namespace myprintdl;
using namespace printflag;

// Stays in place between dialogs, so without a new SetPrintDocumentInfo call the next dialog works
// with the previous document's pages.
PrintDocumentInfo g_info;

// The bit says that the plate is left out, so a box is checked when its bit is clear.
struct PlateBox {
    int id;
    WORD skip;
};
constexpr PlateBox kPlates[] = {{kCyanBox, kSkipCyan},
                                {kMagentaBox, kSkipMagenta},
                                {kYellowBox, kSkipYellow},
                                {kBlackBox, kSkipBlack}};

void check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

void enable(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

void setRange(HWND dialog, LONG from, LONG to) {
    SetDlgItemInt(dialog, printdlg::kFrom, static_cast<UINT>(from), FALSE);
    SetDlgItemInt(dialog, printdlg::kTo, static_cast<UINT>(to), FALSE);
}

// The operands are promoted to int, hence the cast back. Flags 0x0003 with bit 0x0001 switched off
// give 0x0002.
void setBit(WORD& flags, WORD bit, bool on) {
    flags = static_cast<WORD>(on ? flags | bit : flags & ~bit);
}

// The dialog ends just below "Default" of the separation block when separation is on, else
// just below "Farbseperation", with two thirds of a menu bar to spare.
void cutHeight(HWND dialog) {
    const int last = (PrintState().flags & kSeparation) ? sepdlg::kDefault : kSeparationBox;
    HWND control = GetDlgItem(dialog, last);
    if (!control) return;
    RECT box{}, item{};
    GetWindowRect(dialog, &box);
    GetWindowRect(control, &item);
    // Both rectangles are in screen coordinates, so the difference includes the caption. With
    // box.top 100, item.bottom 400 and a menu bar of 18 the height is 300 + 12 + 4 = 316.
    const int height = item.bottom - box.top + GetSystemMetrics(SM_CYMENU) * 2 / 3 + 4;
    SetWindowPos(dialog, 0, 0, 0, box.right - box.left, height, SWP_NOMOVE | SWP_NOZORDER);
}

// Leaves the page numbers, the range buttons and the current page box alone; the code that changes
// the range sets those. CheckDlgButton sends no BN_CLICKED, so repainting does not lead back into
// command().
void refresh(HWND dialog) {
    const PrintSettings& s = PrintState();
    const DocumentRecord& d = Doc();
    const bool several = s.flags & kSeveralPages;
    const bool halves = s.flags & kDuplexHalves;
    check(dialog, kDuplexBox, halves);
    enable(dialog, kDuplexBox, several);
    enable(dialog, printdlg::kFrom, several);
    enable(dialog, printdlg::kTo, several);
    enable(dialog, kOddOnlyBox, halves);
    enable(dialog, kEvenOnlyBox, halves);
    check(dialog, kOddOnlyBox, s.flags & kOddOnly);
    check(dialog, kEvenOnlyBox, s.flags & kEvenOnly);
    check(dialog, kReverseBox, s.reverseOrder);
    check(dialog, kPunchMarksBox, d.docFlags & doc::kPunchMarks);
    check(dialog, kCropMarksBox, d.viewFlags & doc::kCropMarks);
    check(dialog, kSeparationBox, s.flags & kSeparation);
    for (const PlateBox& p : kPlates)
        check(dialog, p.id, !(s.flags & p.skip));
}

void currentPagePressed(HWND dialog) {
    PrintSettings& s = PrintState();
    if (g_info.currentPage < 0) return; // master pages print with "Seiten" only
    s.flags |= kCurrentPage;
    const PrintRange r = CurrentPageRange(g_info.currentPage, g_info.facingPages);
    setRange(dialog, r.from, r.to);
    // A single page has no odd and even halves, while facing pages count as several. Without
    // facing pages, flags 0x0033 become 0x0012: the range bits go, but kOddOnly stays.
    if (!g_info.facingPages) setBit(s.flags, kDuplexHalves, false);
    setBit(s.flags, kSeveralPages, g_info.facingPages);
    check(dialog, kCurrentPageBox, true);
    check(dialog, printdlg::kSelection, false);
    check(dialog, printdlg::kPages, false);
}

// Returns false for an id it does not know, before any repainting, so that the hook reports the
// message as not handled.
bool command(HWND dialog, int id) {
    PrintSettings& s = PrintState();
    DocumentRecord& d = Doc();
    switch (id) {
    case printdlg::kSelection:
        s.flags &= static_cast<WORD>(~(kDuplexHalves | kCurrentPage | kSeveralPages));
        check(dialog, kCurrentPageBox, false);
        break;
    case printdlg::kPages:
        setBit(s.flags, kCurrentPage, false);
        setRange(dialog, g_info.firstPage, g_info.lastPage);
        // A document of one page gets no several-pages bit, which greys the From and To fields in
        // refresh().
        setBit(s.flags, kSeveralPages, g_info.firstPage < g_info.lastPage);
        check(dialog, kCurrentPageBox, false);
        break;
    case kCurrentPageBox:
        currentPagePressed(dialog);
        break;
    case kDuplexBox:
        // Falling through selects the odd pages whichever way the switch goes: flags 0 become
        // 0x0003, and a second click leaves 0x0002. kOddOnly alone therefore does not mean that
        // halves are on.
        s.flags ^= kDuplexHalves;
        [[fallthrough]];
    case kOddOnlyBox:
        setBit(s.flags, kEvenOnly, false);
        s.flags |= kOddOnly;
        break;
    case kEvenOnlyBox:
        setBit(s.flags, kOddOnly, false);
        s.flags |= kEvenOnly;
        break;
    case kReverseBox:
        s.reverseOrder = !s.reverseOrder;
        break;
    case kPunchMarksBox:
        d.docFlags ^= doc::kPunchMarks;
        break;
    case kCropMarksBox:
        d.viewFlags ^= doc::kCropMarks;
        break;
    case kSeparationBox:
        s.flags ^= kSeparation;
        // The height depends on kSeparation, so it is cut after the bit has been toggled.
        cutHeight(dialog);
        break;
    default: {
        bool plate = false;
        for (const PlateBox& p : kPlates)
            if (p.id == id) {
                s.flags ^= p.skip;
                plate = true;
            }
        if (!plate) return false;
    }
    }
    refresh(dialog);
    return true;
}

} // namespace

// One object, created at the first call; the reference stays valid until the program ends, and
// changes made through it are seen by every caller.
PrintSettings& PrintState() {
    static PrintSettings settings;
    return settings;
}

void SetPrintDocumentInfo(const PrintDocumentInfo& info) {
    g_info = info;
}

UINT PrintDialogHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        ShowSeparationFields(dialog);
        currentPagePressed(dialog); // every print starts with the current page
        // Follows currentPagePressed, which can change the bits that decide which boxes are
        // enabled.
        refresh(dialog);
        cutHeight(dialog);
        return TRUE;
    case WM_COMMAND:
        // Goes before the click test because the edit fields report with EN_CHANGE, which that
        // test would turn away. The notification code is taken from the high word of lParam, as
        // 16-bit Windows packs it.
        if (SeparationFieldCommand(dialog, LOWORD(wParam), HIWORD(lParam))) return TRUE;
        if (HIWORD(lParam) != BN_CLICKED) return FALSE;
        return command(dialog, LOWORD(wParam)) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

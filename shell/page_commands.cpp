/*
 * Carries out the page commands of a view: going to pages, inserting and deleting them, linking
 * master pages and switching the page mode. HandlePageCommand picks the action by command ID, and
 * the popup lists come back to it as further IDs. A change of page keeps one order: the old page
 * is left with its own partner offset, the new one is entered, and then the sidebar, selection,
 * layout and repaint follow. The helpers work on Doc(), so the right document has to be selected
 * before they run.
 */
#include "shell/page_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "document/pages.h"
#include "foundation/settings.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/cursors.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/ruler_commands.h"
#include "shell/show_message.h"
#include "shell/subsystem_calls.h"
#include "ui/sidebar/page_sidebar.h"
#include "view/selection.h"
#include "view/undo.h"
#include "view/view_geometry.h"
#include "view/view_layout.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kInsertQuestion = 600;
constexpr UINT kDeleteQuestion = 601;
constexpr UINT kMastersOnlyForPages = 30;
constexpr int kPageField = 111;
constexpr int kMasterCheck = 120;
constexpr int kMaxListedMasters = 32;

void beep() {
    MessageBeep(static_cast<UINT>(-1));
}

void tellSidebar() {
    if (HWND strip = Doc().sidebarWindow) SendMessage(strip, WM_COMMAND, sidebarcmd::kShowCurrent, 0);
}

// The page entered, shown where it was left, the sidebar, selection and view following.
void showEnteredPage() {
    DocumentRecord& d = Doc();
    // The page's own scroll position has to be in the record before the layout and the ruler
    // alignment below, or they would work with that of the page just left.
    d.scrollX = d.currentPage.savedScrollX;
    d.scrollY = d.currentPage.savedScrollY;
    tellSidebar();
    // Under the text tool the records of a page come in unselected, however they were stored.
    if (d.tool == doc::kTextTool) DeselectAll(d.currentPage.objects);
    // Counts after the deselection above, so that records stored as selected do not enter the
    // count under the text tool.
    RecountSelection();
    LayoutView(layoutmode::kRepaint);
    // The rulers' zero point follows the page to where it is shown now.
    AlignRulersWithDocument();
}

// The offset depends on the page number and page mode in force at the call, so this has to run
// before either of them changes.
void leaveCurrent() {
    LeavePage(PartnerOffset(Doc().currentPage.number));
}

// n may be the right-hand page of a spread, so the offset is worked out from the left page of its
// pair.
void enter(LONG n) {
    EnterPage(n, PartnerOffset(LeftPageOf(n)));
}

void refreshView(HWND view) {
    InvalidateRect(view, nullptr, TRUE);
    UpdateWindow(view);
}

// ---- master page lists ----

LONG masterOfChoice(UINT id, UINT first) {
    // Undoes the numbering of showMasterList: ID 13102 in the list starting at 13100 is index 2
    // and gives master page -3.
    return -static_cast<LONG>(id - first + 1);
}

// The choice is not returned here: TrackPopupMenu sends it to the view as a command, and
// HandlePageCommand turns the ID back into a master page. The two ID ranges tell going to a page
// from linking it.
void showMasterList(HWND view, bool linking) {
    std::vector<LONG> masters = MasterPageNumbers();
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    const UINT first = linking ? pagecmd::kLinkMasterFirst : pagecmd::kChooseMasterFirst;
    int listed = 0;
    for (LONG m : masters) {
        // Each list has 32 IDs. Master page -33 would get 13100 + 32 = 13132, past the end of its
        // range, so it is left out.
        if (m < -kMaxListedMasters) continue;
        char text[48];
        std::snprintf(text, sizeof text, "Stammseite %ld", static_cast<long>(-m));
        UINT flags = MF_STRING;
        if (linking && PageLinksMaster(m)) flags |= MF_CHECKED;
        if (!linking && m == Doc().currentPage.number) flags |= MF_CHECKED;
        AppendMenu(popup, flags, first + static_cast<UINT>(-m - 1), text);
        ++listed;
    }
    // Master pages are made by going to one that does not exist yet.
    const LONG fresh = masters.empty() ? -1 : masters.back() - 1;
    // The last list entry is taken as the lowest number: after -1, -2, -3 the new page is -4.
    // After -32 it would be -33, which has no ID, so the entry is dropped. Linking offers existing
    // pages only.
    if (!linking && fresh >= -kMaxListedMasters) {
        if (listed) AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenu(popup, MF_STRING, first + static_cast<UINT>(-fresh - 1), "Neue Stammseite");
        ++listed;
    }
    if (listed == 0) {
        DestroyMenu(popup);
        beep();
        return;
    }
    POINT at{};
    GetCursorPos(&at);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, view, nullptr);
    DestroyMenu(popup);
}

// The undo copy has to be taken before ToggleMasterLink changes the page. It is taken only for a
// master page linked from an ordinary page.
void toggleMaster(HWND view, LONG m) {
    // Linking and unlinking are undone like any other page edit.
    if (m < 0 && m != Doc().currentPage.number && Doc().currentPage.number > 0) StoreUndo(true);
    switch (ToggleMasterLink(m)) {
    case MasterLink::kRefused:
        ShowMessage(kMastersOnlyForPages, kCaption, MB_OK | MB_ICONSTOP);
        return;
    case MasterLink::kUnchanged:
        return;
    default:
        RefreshPageFields(false);
        LayoutView(layoutmode::kRepaint);
        refreshView(view);
    }
}

// ---- inserting and deleting ----

void insertOrDelete(HWND view, bool inserting) {
    const LONG n = Doc().currentPage.number;
    // The question shows the number without its sign, so master page -2 appears as 2.
    if (ShowMessage(inserting ? kInsertQuestion : kDeleteQuestion, kCaption,
                    MB_YESNO | MB_ICONQUESTION, {static_cast<long>(std::labs(n))}) != IDYES)
        return;
    ReleaseUndoCopies();
    // The page is left under its old number before the numbers shift. Entering n afterwards looks
    // the number up anew, so the view stays at the same place in the sequence.
    leaveCurrent();
    if (!inserting) DropCurrentPage();
    RenumberPages(n, inserting);
    ClearPageHistory(); // its numbers no longer name the same pages
    MarkChanged();
    enter(n);
    showEnteredPage();
    refreshView(view);
}

// ---- page modes ----

void setPageMode(HWND view, WORD mode) {
    DocumentRecord& d = Doc();
    if (d.pageMode == mode) return;
    const LONG n = d.currentPage.number;
    // Leaving comes before the new mode is stored and entering after it, because PartnerOffset
    // reads pageMode: the old page needs the old offset, the new one the new offset.
    leaveCurrent();
    Doc().pageMode = mode;
    if (mode != doc::kNoPages) Doc().viewFlags |= doc::kShowPageEdges;
    enter(mode == doc::kDoublePages && n == -1 ? -2 : n);
    tellSidebar();
    RecountSelection();
    LayoutView(layoutmode::kPageMode);
    refreshView(view);
}

// ---- the go-to-page dialog ----

long fieldNumber(HWND dialog, bool* ok) {
    char text[32] = {};
    GetDlgItemText(dialog, kPageField, text, sizeof text);
    char* end = nullptr;
    // strtol stops at the first character that is no digit, so "12a" gives 12, while "abc" or an
    // empty field leaves end at the start and counts as no number.
    const long v = std::strtol(text, &end, 10);
    *ok = end != text;
    return std::labs(v);
}

void enableOk(HWND dialog) {
    bool ok = false;
    const long n = fieldNumber(dialog, &ok);
    EnableWindow(GetDlgItem(dialog, IDOK), ok && n != 0 && n != std::labs(Doc().currentPage.number));
}

// Ends with the page number on OK and with 0 on Cancel. The number is checked again on OK by the
// same test that enables the button.
BOOL CALLBACK goToPageProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const int x = ReadSettingInt(setting::kBox, setting::kX, setting::kDefaultBoxX);
        const int y = ReadSettingInt(setting::kBox, setting::kY, setting::kDefaultBoxY);
        SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (HWND check = GetDlgItem(dialog, kMasterCheck)) DestroyWindow(check);
        char text[24];
        std::snprintf(text, sizeof text, "%ld", std::labs(Doc().currentPage.number));
        SetDlgItemText(dialog, kPageField, text);
        // The field starts with the current page number, so OK is off until another number is
        // typed.
        enableOk(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        // Controls tell their notification in the high word of lParam.
        if (LOWORD(wParam) == kPageField && HIWORD(lParam) == EN_CHANGE) {
            enableOk(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            bool ok = false;
            const long n = fieldNumber(dialog, &ok);
            const bool valid = ok && n != 0 && n != std::labs(Doc().currentPage.number);
            if (LOWORD(wParam) == IDOK && !valid) return TRUE; // OK is off for this number
            RECT r{};
            // The position is kept on Cancel as well as on OK, and WM_INITDIALOG reads it back
            // next time.
            GetWindowRect(dialog, &r);
            WriteSettingInt(setting::kBox, setting::kX, r.left);
            WriteSettingInt(setting::kBox, setting::kY, r.top);
            EndDialog(dialog, LOWORD(wParam) == IDOK ? static_cast<int>(n) : 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void goToPageDialog(HWND view) {
    const int n = DialogBox(platform::programInstance(), "GOTOPAGE", Doc().frameWindow, goToPageProc);
    // Cancel gives 0 and a dialog that could not be made gives -1, so neither moves the page.
    if (n > 0) {
        // The modal dialog runs its own message loop, in which another document may have been
        // selected, and GoToPage works on the selected one.
        SelectDocument(view);
        GoToPage(view, n);
    }
}

} // namespace

LONG PartnerOffset(LONG leftPage) {
    if (Doc().pageMode != doc::kDoublePages) return 0;
    // The right-hand page is one above the left: 4 is paired with 5, and master page -2 with -1.
    // That is why -1 is turned into -2 when double pages are on.
    const PageLayout right = ComputePageLayout(leftPage + 1, true);
    return right.margin.left;
}

void VisitPageQuietly(LONG n) {
    // Either page of the current spread counts as already there, so nothing is stored or loaded.
    if (LeftPageOf(n) == Doc().currentPage.number) return;
    leaveCurrent();
    enter(n);
}

void GoToPage(HWND view, LONG n) {
    DocumentRecord& d = Doc();
    if (d.pageMode == doc::kDoublePages && n == -1) n = -2;
    const LONG current = d.currentPage.number;
    if (LeftPageOf(n) == current) return;
    MarkSidebarPage(current);
    ReleaseUndoCopies();
    // The history takes the number being left, read before enter replaces the current page.
    PushPageHistory(current);
    leaveCurrent();
    enter(n);
    showEnteredPage();
    // The text selection is restored only between two ordinary pages or two master pages, not on a
    // move from one sort to the other.
    const bool bothOrdinary = current > 0 && Doc().currentPage.number > 0;
    const bool bothMasters = current < 0 && Doc().currentPage.number < 0;
    if ((bothOrdinary || bothMasters) && Doc().tool == doc::kTextTool) RestoreTextSelection();
    refreshView(view);
}

bool HandlePageCommand(HWND view, UINT id, LPARAM lParam) {
    switch (id) {
    case pagecmd::kNoPages:
    case pagecmd::kSinglePages:
    case pagecmd::kDoublePages:
        // The distance from the first ID is the mode itself: 122 - 120 gives 2. The page mode
        // constants therefore have to follow the order of the IDs, starting at 0.
        setPageMode(view, static_cast<WORD>(id - pagecmd::kNoPages));
        return true;
    case pagecmd::kGoTo:
        if (lParam == 0)
            showMasterList(view, false);
        else
            GoToPage(view, static_cast<LONG>(lParam));
        return true;
    case pagecmd::kNext:
    case pagecmd::kPrevious: {
        const LONG n = id == pagecmd::kNext ? NextPageNumber() : PreviousPageNumber();
        // 0 is no page number; it stands for having no page in that direction.
        if (n == 0)
            beep();
        else
            GoToPage(view, n);
        return true;
    }
    case pagecmd::kBack: {
        LONG n = 0;
        if (!PopPageHistory(&n)) {
            beep();
            return true;
        }
        GoToPage(view, n);
        LONG pushed = 0;
        PopPageHistory(&pushed); // the move back is no step to come back to
        return true;
    }
    case pagecmd::kMasterLink:
        if (lParam == 0)
            showMasterList(view, true);
        else
            toggleMaster(view, static_cast<LONG>(lParam));
        return true;
    case pagecmd::kGoToDialog:
        goToPageDialog(view);
        return true;
    case pagecmd::kInsert:
    case pagecmd::kDelete:
        insertOrDelete(view, id == pagecmd::kInsert);
        return true;
    default:
        break;
    }
    if (id >= pagecmd::kChooseMasterFirst && id <= pagecmd::kChooseMasterLast) {
        GoToPage(view, masterOfChoice(id, pagecmd::kChooseMasterFirst));
        return true;
    }
    if (id >= pagecmd::kLinkMasterFirst && id <= pagecmd::kLinkMasterLast) {
        toggleMaster(view, masterOfChoice(id, pagecmd::kLinkMasterFirst));
        return true;
    }
    return false;
}

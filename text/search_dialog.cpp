// The dialog "SEARCHDLG" ("&Suchen/Ersetzen...", 400): the search and replacement texts and
// the four options, "Suchen" and "Ersetzen".
#include <string>

#include "document/document.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/instance.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "text/editing.h"
#include "text/search.h"
#include "text/text_messages.h"
#include "view/status.h"
#include "view/undo.h"

namespace text {
namespace {

constexpr int kSearchField = 101;
constexpr int kReplaceField = 108;
constexpr int kCaseBox = 105;
constexpr int kWordBox = 104;
constexpr int kAllPagesBox = 107;
constexpr int kAutomaticBox = 119;
constexpr int kReplaceButton = 106;
constexpr UINT kNotFound = 500;      // "Textstelle [%s] nicht gefunden!"
constexpr UINT kReplacedCount = 502; // "%ld Textstellen ersetzt"
constexpr UINT kBeepHand = 1;

struct OptionBox {
    int control;
    WORD option;
};
// Ties each check box to its option bit. Both the filling of the dialog and the handling of clicks
// run over this table, so a further option needs just an entry here and its control.
constexpr OptionBox kOptionBoxes[] = {{kCaseBox, kSearchCaseSensitive},
                                      {kWordBox, kSearchWholeWords},
                                      {kAllPagesBox, kSearchAllPages},
                                      {kAutomaticBox, kSearchAutomatic}};

std::string fieldText(HWND dialog, int id) {
    // Room for kSearchTextMax characters and the closing zero, matching the limit set on both
    // fields in WM_INITDIALOG.
    char text[kSearchTextMax + 1] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Replacing needs both texts, so with an empty replacement field "Ersetzen" and "Automatisch" are
// disabled while "Suchen" stays available. Runs when the dialog opens and after each change in a
// text field.
void enableButtons(HWND dialog) {
    const bool search = !fieldText(dialog, kSearchField).empty();
    const bool both = search && !fieldText(dialog, kReplaceField).empty();
    EnableWindow(GetDlgItem(dialog, IDOK), search);
    EnableWindow(GetDlgItem(dialog, kReplaceButton), both);
    EnableWindow(GetDlgItem(dialog, kAutomaticBox), both);
}

void notFound(HWND dialog, const std::string& searchText) {
    MessageBeep(kBeepHand);
    ShowStringMessage(dialog, kNotFound, MB_OK | MB_ICONINFORMATION, searchText.c_str());
    SetFocus(GetDlgItem(dialog, kSearchField));
}

// Called when "Suchen" or "Ersetzen" is chosen, so closing the dialog with Cancel keeps the
// earlier texts.
void readTexts(HWND dialog) {
    Searching().searchText = fieldText(dialog, kSearchField);
    Searching().replaceText = fieldText(dialog, kReplaceField);
}

void search(HWND dialog, HWND view) {
    readTexts(dialog);
    const std::string wanted = Searching().searchText;
    if (wanted.empty()) return;
    // With no box being edited, the walk starts at the first box of the page instead of the edited
    // one.
    BeginEditing(0);
    const int found = SearchText(kFindFromStart, false, true);
    if (IsWindow(view)) SelectDocument(view);
    if (found == kSearchFound) {
        EndDialog(dialog, IDOK);
        return;
    }
    if (found == kSearchCancelled) { // Esc: the dialog stays for another try
        SetFocus(GetDlgItem(dialog, kSearchField));
        return;
    }
    notFound(dialog, wanted);
}

void replace(HWND dialog, HWND view) {
    readTexts(dialog);
    // A reference to the settings, so it shows the texts just read from the fields.
    const SearchSettings& s = Searching();
    if (s.searchText.empty() || s.replaceText.empty()) return;
    const std::string wanted = s.searchText;
    BeginEditing(0);
    // The undo state is stored after editing has ended and before the walk makes its first
    // replacement.
    StoreUndo(true);
    const int result = SearchText(kFindFromStart, true, true);
    if (IsWindow(view)) SelectDocument(view);
    // The count is asked for separately because the result does not tell it after a cancel, and
    // two replacements give the same number as kSearchCancelled.
    const int count = LastReplacementCount();
    // Unlike in search(), a cancel closes the dialog here, and the status line shows the count
    // even if it is 0.
    if (count > 0 || result == kSearchCancelled) {
        ShowStatus(kReplacedCount, static_cast<long>(count));
        EndDialog(dialog, kReplaceButton);
        return;
    }
    notFound(dialog, wanted);
}

// Set by SearchCommand before the dialog opens; the dialog procedure passes it on to search() and
// replace().
HWND g_view = 0;

BOOL CALLBACK SEARCHDLG(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const SearchSettings& s = Searching();
        SendDlgItemMessage(dialog, kSearchField, EM_LIMITTEXT, kSearchTextMax, 0);
        SendDlgItemMessage(dialog, kReplaceField, EM_LIMITTEXT, kSearchTextMax, 0);
        SetDlgItemText(dialog, kSearchField, s.searchText.c_str());
        SetDlgItemText(dialog, kReplaceField, s.replaceText.c_str());
        for (const OptionBox& b : kOptionBoxes)
            CheckDlgButton(dialog, b.control, (s.options & b.option) ? 1 : 0);
        // The texts kept from the last search decide which buttons can be used at first.
        enableButtons(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        // Controls tell their notification in the high word of lParam.
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(lParam);
        if ((id == kSearchField || id == kReplaceField) && code == EN_CHANGE) {
            enableButtons(dialog);
            return TRUE;
        }
        for (const OptionBox& b : kOptionBoxes)
            if (id == b.control && code == BN_CLICKED) {
                // The bit is flipped in the shared settings at once and the box is then drawn from
                // it, so a changed option remains even after Cancel. With options 0x01, a click on
                // "Nur Wort" gives 0x03, a second click 0x01 again.
                Searching().options ^= b.option;
                CheckDlgButton(dialog, id, (Searching().options & b.option) ? 1 : 0);
                return TRUE;
            }
        switch (id) {
        case IDOK:
            search(dialog, g_view);
            return TRUE;
        case kReplaceButton:
            replace(dialog, g_view);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

} // namespace

// Returns true for its ids whatever the outcome: a cancelled dialog counts as handled, and so does
// a repeat command while no box is edited, which RepeatSearch ignores.
bool SearchCommand(UINT id) {
    switch (id) {
    case kSearchDialogCommand: {
        g_view = Doc().viewWindow;
        DialogBox(platform::programInstance(), "SEARCHDLG", Doc().frameWindow, SEARCHDLG);
        // DialogBox returns after the dialog has closed, so the view is tested again before it is
        // selected.
        if (IsWindow(g_view)) SelectDocument(g_view);
        return true;
    }
    case kFindDown:
    case kFindUp:
    case kFindFromStart:
    case kFindFromEnd:
        RepeatSearch(id);
        return true;
    default:
        return false;
    }
}

} // namespace text

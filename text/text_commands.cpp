// The editing commands of the edited box: deleting backward and forward, selecting all and
// none, indenting paragraphs, the date, the text start and end, the last position and going
// to a paragraph by its number.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "foundation/date_time.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/instance.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "text/calculator.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/text_clipboard.h"
#include "ui/rulers/rulers.h"

namespace text {
namespace {

constexpr UINT kBeepDefault = 0xFFFFFFFF;
constexpr UINT kBeepAsterisk = 64;
constexpr UINT kBeepHand = 1;

constexpr UINT kBackspace = 8;
constexpr UINT kCut = 201;
constexpr UINT kCopy = 202;
constexpr UINT kPaste = 203;
constexpr UINT kDelete = 204;
constexpr UINT kSelectAll = 207;
constexpr UINT kIndentSpace = 220;
constexpr UINT kIndentTab = 221;
constexpr UINT kOutdent = 222;
constexpr UINT kInsertDate = 223;
constexpr UINT kTextStart = 406;
constexpr UINT kTextEnd = 407;
constexpr UINT kLastPosition = 408;
constexpr UINT kGoToLine = 409;
constexpr UINT kDeselect = 416;
constexpr UINT kFirstCursorKey = 12000;
constexpr UINT kLastCursorKey = 12007;

constexpr int kLineField = 118;

// Makes the edited box the active one and returns its state. Helpers such as ShowCaretPosition
// take no box argument, so this is also called just for its effect before them.
TextState& edited() {
    ActivateText(EditedText());
    return ActiveText();
}

// The test p >= 2 comes first, so that the two bytes read never lie before the text.
bool isCrLfBefore(const TextState& t, LONG p) {
    return p >= 2 && t.charPtr[p - 1] == kLF && t.charPtr[p - 2] == kCR;
}
bool isCrLfAt(const TextState& t, LONG p) {
    return p + 1 < t.length && t.charPtr[p] == kCR && t.charPtr[p + 1] == kLF;
}

void deleteSelection() {
    ReplaceEditedSelection("", 0, kReplaceInteractive);
}

// With an empty selection, selStart is moved back over what is to go, so that one deletion path
// serves both cases. A real selection is deleted as it stands.
void backspace() {
    if (!EditedBoxWritable()) return;
    TextState& t = edited();
    if (t.selStart == t.selEnd) {
        const LONG p = t.selEnd;
        if (p == 0) {
            // At the start of a chained box the previous box takes the editing.
            if (!FollowChain(EditedText(), false, kFollowBackspace)) MessageBeep(kBeepDefault);
            return;
        }
        // A line end goes as a pair, so no lone CR or LF stays behind. In "ab" CR LF with the
        // caret at 4, selStart becomes 2; with the caret at 2 it becomes 1.
        t.selStart = isCrLfBefore(t, p) ? p - 2 : p - 1;
    }
    deleteSelection();
}

void deleteForward() {
    if (!EditedBoxWritable()) return;
    TextState& t = edited();
    if (t.selStart == t.selEnd) {
        const LONG p = t.selEnd;
        // At the end of the text there is nothing to widen over. FollowChain is asked with true
        // here, where backspace passes false, and the beep sounds only when it returns false.
        if (p >= t.length) {
            if (!FollowChain(EditedText(), true, kFollowDelete)) MessageBeep(kBeepAsterisk);
            return;
        }
        t.selEnd = isCrLfAt(t, p) ? p + 2 : p + 1;
    }
    deleteSelection();
}

void caretTo(LONG position) {
    HGLOBAL state = EditedText();
    SelectText(state, position, position, 0);
    ScrollToCaret(0);
    edited();
    ShowCaretPosition();
}

void tellParagraphRuler() {
    const TextState& t = edited();
    EditedParagraph p;
    p.screenBox = t.screenBox;
    p.firstIndent = t.firstIndent;
    for (WORD tab : t.tabs) {
        // The first zero ends the tab list; entries after it are not passed on.
        if (tab == 0) break;
        p.tabs.push_back(tab);
    }
    p.onPathOrRotated = t.angle != 0 || (t.box.options & kBoxOnPath) != 0;
    UpdateParagraphRuler(t.window, &p);
}

// Swaps the caret with lastEdit, so that repeating the command goes back. With the caret at 40 and
// lastEdit 10, the caret goes to 10 and lastEdit becomes 40. Both values are read before caretTo
// moves the selection.
void lastPosition() {
    TextState& t = edited();
    const LONG old = t.selStart;
    const LONG target = t.lastEdit;
    caretTo(target);
    edited().lastEdit = old;
    tellParagraphRuler();
}

// Paragraph starts from the one holding `from` to the one holding `to`.
std::vector<LONG> paragraphStarts(const TextState& t, LONG from, LONG to) {
    // Goes back to just after the previous LF, or to 0. This start is put in the list
    // unconditionally, so the result is never empty and indent may call front() on it.
    LONG p = from;
    while (p > 0 && t.charPtr[p - 1] != kLF)
        --p;
    std::vector<LONG> starts{p};
    // A paragraph that begins exactly at `to` counts as well: in "ab" CR LF "cd", the range 0 to 4
    // gives the starts 0 and 4.
    for (LONG q = p; q < to; ++q)
        if (t.charPtr[q] == kLF && q + 1 <= to && q + 1 <= t.length) starts.push_back(q + 1);
    return starts;
}

// Adds or removes one character at the start of each paragraph the selection touches, working
// quietly through the text and redisplaying once at the end. Without a selection, the caret's
// paragraph is taken.
void indent(UINT id) {
    if (!EditedBoxWritable()) return;
    HGLOBAL state = EditedText();
    SyncTextGeometry(state);
    TextState& t = edited();
    HWND view = t.window;
    const LONG lo = std::min(t.selStart, t.selEnd), hi = std::max(t.selStart, t.selEnd);
    // The highlight is inverted away while the old text and selection still hold; after the edits
    // the same positions would cover other characters.
    HDC dc = lo != hi && view ? GetDC(view) : 0;
    if (dc) {
        InvertSelection(dc, nullptr);
        ReleaseDC(view, dc);
    }
    const std::vector<LONG> starts = paragraphStarts(t, lo, hi);
    // The starts were found before any edit, so `shift` carries the characters added or removed so
    // far. Starts 0, 10 and 20 are edited at 0, 11 and 22 when indenting, and at 0, 9 and 18 when
    // each paragraph loses one. `end` follows the end of the selection in the same way.
    LONG shift = 0, end = hi;
    bool changed = false;
    for (LONG start : starts) {
        const LONG at = start + shift;
        TextState& s = edited();
        if (id == kOutdent) {
            // A paragraph with no leading space or tab is passed over and leaves `shift` alone.
            // The length test comes first, because an empty last paragraph starts at the end of
            // the text.
            if (at >= s.length || (s.charPtr[at] != ' ' && s.charPtr[at] != '\t')) continue;
            SetSelection(state, at, at + 1);
            ReplaceSelection(state, "", 0, kReplaceQuiet);
            --shift;
            --end;
        } else {
            SetSelection(state, at, at);
            ReplaceSelection(state, id == kIndentTab ? "\t" : " ", 0, kReplaceQuiet);
            ++shift;
            ++end;
        }
        changed = true;
    }
    const LONG first = starts.front();
    // Outdenting with the caret at the paragraph start would leave `end` one below `first`; max
    // turns that into an empty selection.
    SetSelection(state, first, std::max(first, end));
    // Only outdenting can get here without a change. The old selection is put back and the
    // document is not marked as changed.
    if (!changed) {
        SetSelection(state, lo, hi);
        MessageBeep(kBeepDefault);
    } else {
        MarkChanged();
    }
    // The height is settled before the caret geometry and the redisplay, which then work on the
    // new layout. Redisplay starts at the first edited paragraph, since nothing before it changed.
    SettleTextHeight(state);
    edited();
    UpdateCaretGeometry();
    RedisplayFrom(first, 1);
    ShowTextCaret();
    RememberEditedBox();
}

void insertDate() {
    if (!EditedBoxWritable()) return;
    char date[80];
    FormatDateTime(date, sizeof date - 1, kLongDate);
    std::string text = date;
    text += ' ';
    ReplaceEditedSelection(text.c_str(), 0, kReplaceInteractive);
}

// ---- "Gehe zu Zeile..."
// --------------------------------------------------------------------------

LONG currentParagraphNumber() {
    TextState& t = edited();
    // Called for what it leaves in paraIndex, which counts from 0, while the dialog counts from 1.
    ParagraphOfPosition(t.selStart);
    return t.paraIndex + 1;
}

// `ok` is set only when the whole field is a number: an empty field and "12a" fail. The sign is
// dropped, so "-5" gives 5.
long fieldNumber(HWND dialog, bool* ok) {
    char text[24] = {};
    GetDlgItemText(dialog, kLineField, text, sizeof text);
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    *ok = end != text && *end == 0;
    return std::labs(n);
}

// The current paragraph's number is refused too, so OK starts disabled, the field being filled
// with just that number.
bool acceptable(HWND dialog) {
    bool ok = false;
    const long n = fieldNumber(dialog, &ok);
    return ok && n != 0 && n != currentParagraphNumber();
}

BOOL CALLBACK goToLineProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        char text[24];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(currentParagraphNumber()));
        SetDlgItemText(dialog, kLineField, text);
        EnableWindow(GetDlgItem(dialog, IDOK), acceptable(dialog));
        return TRUE;
    }
    case WM_COMMAND:
        // Controls tell their notification in the high word of lParam.
        if (LOWORD(wParam) == kLineField && HIWORD(lParam) == EN_CHANGE) {
            EnableWindow(GetDlgItem(dialog, IDOK), acceptable(dialog));
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            if (!acceptable(dialog)) return TRUE;
            bool ok = false;
            // The dialog's result is the paragraph number itself. 0 can stand for Cancel because
            // acceptable never lets 0 through.
            EndDialog(dialog,
                      static_cast<int>(std::min<long>(fieldNumber(dialog, &ok), 0x7FFFFFFF)));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

void selectParagraphNumber(LONG n) {
    HGLOBAL state = EditedText();
    TextState& t = edited();
    LONG start = 0;
    // Passes n - 1 line ends; for n = 1 the start stays 0. When the text runs out first, it beeps
    // and the selection stays as it was.
    for (LONG i = 1; i < n; ++i) {
        while (start < t.length && t.charPtr[start] != kLF)
            ++start;
        if (start >= t.length) {
            MessageBeep(kBeepHand);
            return;
        }
        ++start;
    }
    LONG end = start;
    while (end < t.length && t.charPtr[end] != kCR)
        ++end;
    // Takes the CR LF into the selection, cut off at the text end for a last paragraph without
    // one. In "ab" CR LF "cd", paragraph 1 is 0 to 4 and paragraph 2 is 4 to 6.
    end = std::min<LONG>(t.length, end + 2);
    SelectText(state, start, end, 0);
    ScrollToCaret(1);
    tellParagraphRuler();
}

void goToLine() {
    HWND view = edited().window;
    const int n =
        DialogBox(platform::programInstance(), "GOTOZEILE", Doc().frameWindow, goToLineProc);
    // Cancel gives 0 and a dialog that could not be opened gives -1. The edited box is asked for
    // again, since messages are handled while the dialog is open.
    if (n <= 0 || !EditedText()) return;
    SelectDocument(view);
    selectParagraphNumber(n);
}

} // namespace

// The ids listed here must keep step with the cases of EditCommand. The cursor key range is
// accepted here as well, though EditCommand returns false for it.
bool IsEditingCommand(UINT id) {
    switch (id) {
    case kBackspace:
    case kCut:
    case kCopy:
    case kPaste:
    case kDelete:
    case kSelectAll:
    case kIndentSpace:
    case kIndentTab:
    case kOutdent:
    case kInsertDate:
    case kCalculateCommand:
    case kTextStart:
    case kTextEnd:
    case kLastPosition:
    case kGoToLine:
    case kDeselect:
        return true;
    default:
        return id >= kFirstCursorKey && id <= kLastCursorKey;
    }
}

// True means that the id was handled, not that the text changed: the results of cutting, copying
// and pasting are dropped. Without an edited box it returns false for every id.
bool EditCommand(UINT id) {
    HGLOBAL state = EditedText();
    if (!state) return false;
    SyncTextGeometry(state);
    switch (id) {
    case kBackspace:
        backspace();
        return true;
    case kDelete:
        deleteForward();
        return true;
    case kCut:
        CutText();
        return true;
    case kCopy:
        CopyText();
        return true;
    case kPaste:
        PasteText();
        return true;
    case kSelectAll:
        SelectText(state, 0, edited().length, 0);
        return true;
    case kIndentSpace:
    case kIndentTab:
    case kOutdent:
        indent(id);
        return true;
    case kInsertDate:
        insertDate();
        return true;
    case kCalculateCommand:
        Calculate(state);
        return true;
    case kTextStart:
        caretTo(0);
        return true;
    case kTextEnd:
        caretTo(edited().length);
        return true;
    case kLastPosition:
        lastPosition();
        return true;
    case kGoToLine:
        goToLine();
        return true;
    case kDeselect: {
        // The caret goes to selEnd, which need not be the higher end of the selection; code that
        // needs the order takes min and max, as indent does.
        const LONG end = edited().selEnd;
        SelectText(state, end, end, 0);
        ShowCaretPosition();
        return true;
    }
    default:
        return false;
    }
}

} // namespace text

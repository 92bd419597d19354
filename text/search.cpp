/*
 * Finds a text in the text boxes of the current page or of all pages, and selects the match or
 * replaces it. SearchText drives the walk: for one page after another it lists the boxes, lets
 * searchBox go through them, and moves on until a match or a cancel ends it. FindInText does the
 * comparing on plain characters and knows nothing of boxes. A Walk carries the state of one run,
 * while the texts and options live in Searching() and are shared with the dialog. Boxes changed on
 * the way are noted and laid out at the end by settleChanged.
 */
#include "text/search.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "document/document.h"
#include "document/page_fields.h"
#include "document/page_file.h"
#include "document/pages.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/codepage.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/text_messages.h"
#include "view/status.h"
#include "view/undo.h"

namespace text {
namespace {

constexpr UINT kReplaceQuestion = 501; // "Textstelle ersetzen mit [%s] ?"
constexpr UINT kBeepHand = 1;

// Null until SetSearchPageVisitor is called; visitPage then leaves and enters pages itself.
SearchPageVisitor g_visitor = nullptr;
bool g_running = false;
// Set at the end of a walk, so a search without replacing sets it to 0.
int g_lastCount = 0;

// The cast to BYTE keeps characters above 127 from becoming negative.
BYTE upper(char c) {
    return codepage::ansiUpper(static_cast<BYTE>(c));
}

// Does no bounds check of its own: the caller must make sure that i + needle.size() does not pass
// the end of the text, as FindInText does with its last start position.
bool matchesAt(const char* text, LONG i, std::string_view needle, bool caseSensitive) {
    for (std::size_t k = 0; k < needle.size(); ++k) {
        const char a = text[i + static_cast<LONG>(k)];
        if (caseSensitive ? a != needle[k] : upper(a) != upper(needle[k])) return false;
    }
    return true;
}

bool wordCharacter(char c) {
    return IsCharAlphaNumeric(c) != 0;
}

// With whole words, neither neighbour of the match may be a letter or digit, and both ends of the
// text count as word limits. For "art" in "part art", position 1 fails because of the "p" before
// it; position 5 passes, with a blank before it and the text's end (8) after it.
bool candidate(const char* text, LONG length, LONG i, std::string_view needle, WORD options) {
    if (!matchesAt(text, i, needle, (options & kSearchCaseSensitive) != 0)) return false;
    if (!(options & kSearchWholeWords)) return true;
    const LONG after = i + static_cast<LONG>(needle.size());
    return (i == 0 || !wordCharacter(text[i - 1])) &&
           (after >= length || !wordCharacter(text[after]));
}

// ---- Pages and boxes --------------------------------------------------------------------------

void visitPage(LONG page, bool show) {
    if (g_visitor) {
        g_visitor(page, show);
        return;
    }
    LeavePage(0);
    EnterPage(page, 0);
}

bool searchable(const BYTE* r) {
    if (!obj::isRecord(r) || obj::type(r) != obj::kTextBox) return false;
    const HGLOBAL state = obj::dataHandle(r);
    return state && !(GetOptions(state) & kBoxNotSelectable);
}

// The text boxes of the current page in chain order, then those of its master pages that keep
// a text of their own for each page.
std::vector<HGLOBAL> boxesOfPage() {
    std::vector<HGLOBAL> boxes;
    const DocumentRecord& d = Doc();
    for (BYTE* r = ChainFirst(d.currentPage.objects); r; r = ChainNext(r))
        if (searchable(r)) boxes.push_back(obj::dataHandle(r));
    for (BYTE* link = ChainFirst(d.currentPage.masterLinks); link; link = ChainNext(link)) {
        // A link holds the number of the master page in 4 bytes; a shorter item cannot be read.
        if (ChainItemLength(link) < 4) continue;
        PageRecord master;
        if (FindPage(bytes::getI32(link), master) == 0) continue;
        for (BYTE* r = ChainFirst(master.objects); r; r = ChainNext(r))
            if (searchable(r) && (obj::flagsA(r) & obj::kField) &&
                obj::style(r) == fieldkind::kPageText)
                boxes.push_back(obj::dataHandle(r));
    }
    return boxes;
}

// The lowest and highest page of the kind of the current one (ordinary or master pages).
void pageRange(LONG& lowest, LONG& highest) {
    // The lambda captures nothing, so it can be passed as a plain callback; the range reaches it
    // through the context pointer. With pages -2, -1, 1, 2 and 5, the range is 1 to 5 from page 2,
    // and -2 to -1 from page -1.
    struct Range {
        bool masters;
        LONG lo = std::numeric_limits<LONG>::max(), hi = std::numeric_limits<LONG>::min();
    } range{Doc().currentPage.number < 0};
    ForEachPageRecord(
        [](PageRecord& page, void* context) {
            auto& r = *static_cast<Range*>(context);
            if ((page.number < 0) == r.masters && page.number != 0) {
                r.lo = std::min(r.lo, page.number);
                r.hi = std::max(r.hi, page.number);
            }
            return false;
        },
        &range);
    // Including the current page also replaces the extreme starting values when no record matched.
    const LONG current = Doc().currentPage.number;
    lowest = std::min(range.lo, current);
    highest = std::max(range.hi, current);
}

// Esc pressed while the search walks ends it.
bool escapePressed() {
    MSG m;
    // Peeks without removing, so a key other than Esc stays in the queue.
    if (!PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) || m.wParam != VK_ESCAPE)
        return false;
    PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
    return true;
}

int ask(const std::string& replacement) {
    return ShowStringMessage(Doc().frameWindow, kReplaceQuestion, MB_YESNOCANCEL | MB_ICONQUESTION,
                             replacement.c_str());
}

// ---- One box ----------------------------------------------------------------------------------

struct Walk {
    UINT kind;
    bool up;
    bool replace;
    bool automatic;
    LONG shownPage; // the page the user sees
    int replacements = 0;
    bool cancelled = false;
    // Boxes whose text changed, to be settled once when the walk ends.
    struct Changed {
        LONG page;
        LONG id;
    };
    std::vector<Changed> changed;
    HGLOBAL lastBox = 0;
};

// The current page comes on the screen before a match is selected there.
void showCurrentPage(Walk& w) {
    const LONG page = Doc().currentPage.number;
    if (page == w.shownPage) return;
    // Going back quietly first lets the visible change start from the page the user sees, not from
    // one the walk has just entered.
    visitPage(w.shownPage, false);
    visitPage(page, true);
    w.shownPage = page;
}

// Makes the box the edited one if it is not already, and gives up without selecting if that did
// not succeed. The view is scrolled twice, with the caret at the start of the match and then with
// the whole match selected.
void selectMatch(Walk& w, HGLOBAL state, LONG at, LONG length) {
    showCurrentPage(w);
    if (EditedText() != state) BeginEditingRecord(RecordOfText(state));
    if (EditedText() != state) return;
    SyncTextGeometry(state);
    SelectText(state, at, at, 0);
    ScrollToCaret(1);
    SelectText(state, at, at + length, 0);
    ScrollToCaret(0);
    ActivateText(state);
    ShowCaretPosition();
}

void rememberChanged(Walk& w, HGLOBAL state) {
    BYTE* r = RecordOfText(state);
    if (!r) return;
    const Walk::Changed c{Doc().currentPage.number, obj::id(r)};
    // A box with several replacements is entered once, so it is laid out once.
    for (const Walk::Changed& seen : w.changed)
        if (seen.page == c.page && seen.id == c.id) return;
    w.changed.push_back(c);
}

// Replaces [at, at + n) of the box; the caret ends after the replacement.
void replaceAt(Walk& w, HGLOBAL state, LONG at, LONG n) {
    const std::string& replacement = Searching().replaceText;
    // The edited box is changed through the editing functions, any other box directly in its text
    // state, where the document has to be marked as changed here.
    if (EditedText() == state) {
        SelectText(state, at, at + n, w.automatic ? kSelectQuiet : 0);
        ReplaceEditedSelection(replacement.c_str(), 0, kReplaceQuiet);
    } else {
        SetSelection(state, at, at + n);
        ReplaceSelection(state, replacement.c_str(), 0, kReplaceQuiet);
        MarkChanged();
    }
    // With a question for each match, the user must see the result before the next one. An
    // automatic run skips this and leaves the redraw to settleChanged.
    if (!w.automatic) {
        ActivateText(state);
        RedisplayFrom(at, 1);
    }
    rememberChanged(w, state);
    ++w.replacements;
    w.lastBox = state;
}

// Looks through one box; true when the walk ends here (found, or cancelled).
bool searchBox(Walk& w, HGLOBAL state, bool first, bool takeSelection) {
    ActivateText(state);
    // A repeated search goes on from the selection in the edited box. In other cases the caret is
    // put at the end where the search enters the box: at 0 going down, at the text's length going
    // up.
    const bool keepSelection = first && EditedText() == state && !w.replace;
    if (!keepSelection) {
        const LONG at = w.up ? ActiveText().length : 0;
        SetSelection(state, at, at);
    }
    UINT kind = w.kind;
    for (;;) {
        // The state is activated and read anew in each round, because a replacement changes the
        // text, its length and the selection.
        ActivateText(state);
        const TextState& t = ActiveText();
        LONG a = std::min(t.selStart, t.selEnd), b = std::max(t.selStart, t.selEnd);
        SearchSettings& s = Searching();
        // For the repeat commands, text selected in the first box becomes the new search text, cut
        // to kSearchTextMax characters. It is taken once, before the first comparison.
        if (takeSelection && b > a) {
            s.searchText.assign(t.charPtr + a, t.charPtr + std::min<LONG>(b, a + kSearchTextMax));
            takeSelection = false;
        }
        const LONG n = static_cast<LONG>(s.searchText.size());
        const LONG at = FindInText(reinterpret_cast<const char*>(t.charPtr), t.length, a, b - a,
                                   kind, s.searchText, s.options);
        if (at < 0) return false;
        if (!w.replace) {
            selectMatch(w, state, at, n);
            w.lastBox = state;
            return true;
        }
        // In a write-protected box the matches are stepped over without a question or a change.
        if (!(GetOptions(state) & kBoxWriteProtected)) {
            int answer = IDYES;
            if (!w.automatic) {
                selectMatch(w, state, at, n);
                answer = ask(s.replaceText);
            }
            // Replacements made before the cancel stay and are still settled by SearchText.
            if (answer == IDCANCEL) {
                w.cancelled = true;
                return true;
            }
            if (answer == IDYES) {
                // The search goes on behind the replacement, so inserted text is not searched
                // again. Replacing "a" by "aa" in "aba" first gives "aaba" with the caret at 2,
                // then finds the "a" at 3, gives "aabaa" and ends.
                replaceAt(w, state, at, n);
            } else {
                // Leaving the refused match selected makes FindInText pass over it in the next
                // round.
                SetSelection(state, at, at + n);
            }
        } else {
            SetSelection(state, at, at + n);
        }
        // On after the match (or the replacement), in the same direction.
        kind = w.up ? kFindUp : kFindDown;
        // Upwards the next match must start before this one: after a match at 10, the search goes
        // on at 9. The positions keep falling, so the loop ends.
        if (w.up) {
            SetSelection(state, at, at);
        }
    }
}

// The changed boxes settle once: each flows along its chain and takes its height.
void settleChanged(const Walk& w) {
    for (const Walk::Changed& c : w.changed) {
        LinkedBox box;
        // A box that can no longer be found is skipped.
        if (FindLinkedBox(c.id, true, c.page, box)) FlowOverflow(box.record, box.page);
    }
    if (!w.changed.empty() && IsWindow(Doc().viewWindow))
        InvalidateRect(Doc().viewWindow, nullptr, FALSE);
}

// Where the walk starts on the current page: the edited box, else the first (or last) box.
std::size_t firstIndex(const std::vector<HGLOBAL>& boxes, bool up, bool useEdited) {
    if (useEdited && EditedText()) {
        auto it = std::find(boxes.begin(), boxes.end(), EditedText());
        if (it != boxes.end()) return static_cast<std::size_t>(it - boxes.begin());
    }
    return up ? boxes.size() - 1 : 0;
}

} // namespace

SearchSettings& Searching() {
    static SearchSettings settings;
    return settings;
}

LONG FindInText(const char* text, LONG length, LONG selFirst, LONG selLength, UINT kind,
                std::string_view needle, WORD options) {
    const LONG n = static_cast<LONG>(needle.size());
    // An empty search text matches nothing, and with this test the last start position is never
    // negative.
    if (n == 0 || n > length) return -1;
    const LONG last = length - n; // the last position a match can start at
    const bool up = kind == kFindUp || kind == kFindFromEnd;
    LONG start = 0;
    switch (kind) {
    case kFindDown:
    case kFindUp:
        // Clamping keeps a selection beyond the text from giving a start outside it.
        start = std::clamp<LONG>(selFirst, 0, length);
        break;
    case kFindFromEnd:
        start = last;
        break;
    default:
        start = 0;
        break;
    }
    if (up) {
        // From the end a match ending at the text's end is a candidate; otherwise the search
        // begins before the selection.
        LONG i = kind == kFindFromEnd ? last : std::min(start - 1, last);
        for (; i >= 0; --i)
            if (candidate(text, length, i, needle, options)) return i;
        return -1;
    }
    // A match that is the selection already is passed over, so the next one is found.
    LONG i = start;
    // In "abab" with "ab" selected at 0, the search begins at 1 and finds 2. From the start, this
    // applies just when the selected match lies at 0.
    if (selLength == n && selFirst == start && (kind == kFindDown || start == 0)) ++i;
    for (; i <= last; ++i)
        if (candidate(text, length, i, needle, options)) return i;
    return -1;
}

int SearchText(UINT kind, bool replace, bool fromDialog) {
    SearchSettings& s = Searching();
    Walk w{kind, kind == kFindUp || kind == kFindFromEnd, replace,
           (s.options & kSearchAutomatic) != 0, Doc().currentPage.number};
    g_running = true;
    const LONG startPage = Doc().currentPage.number;
    const bool allPages = (s.options & kSearchAllPages) != 0;
    LONG lowest = startPage, highest = startPage;
    if (allPages) pageRange(lowest, highest);
    if (replace) SetMultiStepTextOperation(true);
    // The dialog begins at the lowest page. A repeat command begins at the current page and stops
    // at the end of the range without wrapping.
    if (allPages && fromDialog && lowest != startPage) {
        BeginEditing(0);
        visitPage(lowest, false);
    }
    // In double page mode the walk moves two pages at a time: a range of 1 to 9 takes (9 - 1) / 2
    // + 1 = 5 steps.
    const LONG step = Doc().pageMode == doc::kDoublePages ? 2 : 1;
    const LONG pages = (highest - lowest) / step + 1;
    LONG visited = 0;
    bool firstBox = true;
    bool done = false;
    for (;;) {
        const std::vector<HGLOBAL> boxes = boxesOfPage();
        if (!boxes.empty()) {
            const std::size_t from = firstIndex(boxes, w.up, firstBox);
            for (std::size_t i = from; i < boxes.size(); w.up ? --i : ++i) {
                if (searchBox(w, boxes[i], firstBox, firstBox && !fromDialog)) {
                    done = true;
                    break;
                }
                firstBox = false;
                // The index is unsigned, so going up must stop here before it is counted below 0.
                if (w.up && i == 0) break;
            }
        }
        // Cleared even if the page had no boxes, so that a box of a later page is not treated as
        // the starting one.
        firstBox = false;
        if (done || !allPages) break;
        const LONG next = Doc().currentPage.number + (w.up ? -step : step);
        if (next < lowest || next > highest || (next == 0)) break;
        // Esc is looked for between pages, not while the boxes of one page are searched.
        if (escapePressed()) {
            w.cancelled = true;
            break;
        }
        ReportProgress(++visited, pages);
        if (EditedText()) BeginEditing(0);
        visitPage(next, false);
    }
    if (visited) ReportProgress(pages, pages);
    g_running = false;
    // Ends the multi-step operation begun above; a return placed between the two calls would leave
    // it open.
    if (replace) SetMultiStepTextOperation(false);
    g_lastCount = w.replacements;
    const bool anything = done || w.replacements > 0;
    if (!anything) {
        if (Doc().currentPage.number != startPage) visitPage(startPage, false);
        // Cancelled here means Esc before anything was replaced; a cancelled question sets done
        // and goes on below.
        return w.cancelled ? kSearchCancelled : kSearchNothing;
    }
    // The page of the last match or replacement stays current, shown as page commands show it.
    if (Doc().currentPage.number != w.shownPage) showCurrentPage(w);
    settleChanged(w);
    // After an automatic run the last changed box need not be the edited one. It is opened for
    // editing, with the caret read beforehand and put back where the last replacement left it.
    if (replace && w.lastBox && EditedText() != w.lastBox) {
        ActivateText(w.lastBox);
        const LONG caret = ActiveText().selEnd;
        if (BYTE* r = RecordOfText(w.lastBox); r && BeginEditingRecord(r))
            SelectText(w.lastBox, caret, caret, 0);
    }
    if (replace) return w.cancelled ? kSearchCancelled : w.replacements;
    return kSearchFound;
}

int LastReplacementCount() {
    return g_lastCount;
}

bool SearchRunning() {
    return g_running;
}

void SetSearchPageVisitor(SearchPageVisitor visitor) {
    g_visitor = visitor;
}

void RepeatSearch(UINT id) {
    if (!EditedText()) return;
    // Passing false for fromDialog lets a selection become the search text. A walk ended by Esc
    // gives no beep.
    if (SearchText(id, false, false) == kSearchNothing) MessageBeep(kBeepHand);
}

} // namespace text

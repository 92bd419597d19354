// The edited box: one at a time, entered and left with its selection shown or taken off the
// screen, the services the page objects and the paragraph ruler reach it through, and the
// document's memory of where editing stopped.
#include "text/editing.h"

#include <algorithm>
#include <cstring>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/update.h"
#include "text/layout.h"
#include "text/storage.h"
#include "ui/rulers/rulers.h"

namespace text {
namespace {

// Set only by BeginEditing and cleared by BeginEditing and ForgetEditedText. While it is not 0,
// that box's selection stands inverted in its view, so a change of the selection or of the box
// must first invert the old range back.
HGLOBAL g_edited = 0;

constexpr LONG kUnlimitedLineWidth = 0x7FFF;

// Three text units make 100 document units: a box 5000 wide gives 150. 5010 (150.3) also rounds to
// 150, so a very small change of the bounds need not count as a new size.
LONG textUnits(LONG documentUnits) {
    return RoundToInt(documentUnits * 0.03);
}

// The division drops the remainder, so zoom 100 gives 33. Zoom 1 or 2 would give 0 and is raised
// to 1, which keeps the scale from ever being zero.
WORD scaleOfZoom(WORD zoom) {
    return static_cast<WORD>(std::max<int>(1, zoom / 3));
}

void withViewDC(HWND view, void (*draw)(HDC)) {
    if (!view) return;
    HDC dc = GetDC(view);
    if (!dc) return;
    draw(dc);
    ReleaseDC(view, dc);
}

// Inverting the same range twice restores the screen, so one call shows a selection and the next
// takes it off. It works on the active text state, which the caller must have activated.
void invertOnScreen() {
    withViewDC(ActiveText().window, [](HDC dc) { InvertSelection(dc, nullptr); });
}

// The tab table ends at its first 0: stops 500, 900, 0, 1200 give the ruler two tabs.
EditedParagraph paragraphOf(const TextState& t) {
    EditedParagraph p;
    p.screenBox = t.screenBox;
    p.firstIndent = t.firstIndent;
    for (WORD tab : t.tabs) {
        if (tab == 0) break;
        p.tabs.push_back(tab);
    }
    p.onPathOrRotated = t.angle != 0 || (t.box.options & kBoxOnPath) != 0;
    return p;
}

// With a state given, that state is left as the active one; a state of 0 tells the ruler that
// there is no paragraph to show.
void tellRuler(HWND view, HGLOBAL state) {
    if (!view) return;
    if (!state) {
        UpdateParagraphRuler(view, nullptr);
        return;
    }
    ActivateText(state);
    const EditedParagraph p = paragraphOf(ActiveText());
    UpdateParagraphRuler(view, &p);
}

// Gate of the ruler callbacks: the edited state if it belongs to this view, else 0. The edited
// text becomes the active one even when the answer is 0 because of another window.
HGLOBAL editedIn(HWND view) {
    if (!g_edited) return 0;
    ActivateText(g_edited);
    return ActiveText().window == view ? g_edited : 0;
}

// ---- The paragraph ruler's target -------------------------------------------------------------

bool rulerParagraph(HWND view, EditedParagraph* out) {
    HGLOBAL state = editedIn(view);
    if (!state) return false;
    SyncTextGeometry(state);
    if (out) *out = paragraphOf(ActiveText());
    return true;
}

bool rulerWriteTabs(HWND view, const std::vector<WORD>& tabs, LONG firstIndent) {
    HGLOBAL state = editedIn(view);
    if (!state) return false;
    // Starts as all zeros, so a list shorter than the table is ended by a 0; stops beyond
    // kTabStops are dropped.
    WORD table[kTabStops] = {};
    for (std::size_t i = 0; i < tabs.size() && i < static_cast<std::size_t>(kTabStops); ++i)
        table[i] = tabs[i];
    SetTabs(state, static_cast<std::int16_t>(firstIndent), table);
    MarkChanged();
    return true;
}

void rulerReformat(HWND view) {
    HGLOBAL state = editedIn(view);
    if (!state) return;
    ActivateText(state);
    // Heights and layout worked out earlier are dropped before TextHeight runs, as otherwise it
    // could measure with old results. The caret geometry comes after, since it depends on the new
    // layout.
    ClearParagraphHeights();
    InvalidateLayoutCache();
    ActiveText().overflowY = kOverflowUnknown;
    TextHeight(state, (GetOptions(state) & kBoxHeightFollows) ? kHeightAdopt : kHeightToBottom);
    UpdateCaretGeometry();
    InvalidateRect(view, nullptr, FALSE);
    ShowTextCaret();
}

bool rulerBoxEdges(HWND view, LONG* left, LONG* right) {
    HGLOBAL state = editedIn(view);
    BYTE* r = state ? RecordOfText(state) : nullptr;
    if (!r) return false;
    const RECT b = obj::bounds(r);
    if (left) *left = b.left;
    if (right) *right = b.right;
    return true;
}

void rulerSetBoxEdges(HWND view, LONG left, LONG right) {
    HGLOBAL state = editedIn(view);
    BYTE* r = state ? RecordOfText(state) : nullptr;
    if (!r || right <= left) return;
    RECT b = obj::bounds(r);
    b.left = left;
    b.right = right;
    // The record takes the new edges first, because SyncTextGeometry reads the bounds back from it
    // to set the line width.
    DispatchObjectMessage(r, objmsg::SetBounds, 0, &b);
    MarkChanged();
    SyncTextGeometry(state);
    UpdateCaretGeometry();
    InvalidateRect(view, nullptr, FALSE);
    ShowTextCaret();
}

// ---- The engine's services for text-box records -----------------------------------------------

POINT pointOf(LONG x, LONG y) {
    return POINT{x, y};
}

int locate(BYTE* record, LONG x, LONG y) {
    HGLOBAL state = obj::dataHandle(record);
    if (!state) return 0;
    // The box may have been moved or zoomed since its state was last used, so the geometry is
    // brought up to date before the point is tested.
    SyncTextGeometry(state);
    return ClickAnswer(state, pointOf(x, y));
}

void startEditing(BYTE* record, LONG x, LONG y, WORD mode) {
    if (!BeginEditingRecord(record)) return;
    TextMouse(obj::dataHandle(record), mode, pointOf(x, y));
}

bool isEditing(const BYTE* record) {
    // A record without a text state has handle 0, which would equal g_edited while nothing is
    // edited; hence the first test.
    return g_edited != 0 && obj::dataHandle(record) == g_edited;
}

void endEditing() {
    BeginEditing(0);
}

} // namespace

HGLOBAL EditedText() {
    return g_edited;
}

namespace {
BYTE* boxIn(HGLOBAL objects, HGLOBAL state) {
    for (BYTE* item = ChainFirst(objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox &&
            obj::dataHandle(item) == state)
            return item;
    return nullptr;
}
} // namespace

// Searches the current page's own objects first, then those of each linked master page, and
// returns null when neither holds the state.
BYTE* RecordOfText(HGLOBAL state) {
    if (!state) return nullptr;
    const DocumentRecord& d = Doc();
    if (BYTE* r = boxIn(d.currentPage.objects, state)) return r;
    // The field boxes of the master pages shown with the page are edited in place too.
    for (BYTE* link = ChainFirst(d.currentPage.masterLinks); link; link = ChainNext(link)) {
        // The page id is read as four bytes, so a shorter link item is passed over.
        if (ChainItemLength(link) < 4) continue;
        PageRecord master;
        if (FindPage(bytes::getI32(link), master) == 0) continue;
        if (BYTE* r = boxIn(master.objects, state)) return r;
    }
    return nullptr;
}

// The record is the authority and the state follows it: scale first, then size or position, then
// angle. A state without a record on the shown pages is left untouched and not activated.
void SyncTextGeometry(HGLOBAL state) {
    BYTE* r = RecordOfText(state);
    if (!r) return;
    ActivateText(state);
    TextState& t = ActiveText();
    const RECT bounds = obj::bounds(r);
    const RECT view = DocRectToView(bounds);
    const WORD sx = scaleOfZoom(Doc().zoomX), sy = scaleOfZoom(Doc().zoomY);
    if (t.scaleX != sx || t.scaleY != sy) SetTextScale(state, sx, sy);
    const bool onPath = obj::extraHandle(r) != 0;
    // Text on a path is not broken at the width of its box, so it gets a line width no box edge
    // limits.
    const LONG width = onPath ? kUnlimitedLineWidth : textUnits(bounds.right - bounds.left);
    const LONG height = textUnits(bounds.bottom - bounds.top);
    // ResizeText is called only when the size in text units differs; after mere scrolling or
    // moving, just the screen position is replaced.
    if (width != t.widthTU || height != t.heightTU)
        ResizeText(state, view, width, height);
    else
        t.screenBox = view;
    if (t.angle != obj::rotation(r)) SetTextAngle(state, obj::rotation(r));
}

void BeginEditing(HGLOBAL state) {
    if (g_edited && g_edited == state) return;
    if (g_edited) {
        HGLOBAL old = g_edited;
        ActivateText(old);
        const HWND view = ActiveText().window;
        // The old selection must come off the screen while its state is still active and its range
        // unchanged.
        invertOnScreen();
        RemoveTextCaret();
        g_edited = 0;
        tellRuler(view, 0);
    }
    // A protected state is refused only after the old box has been left, so asking for one still
    // ends the editing.
    if (!state || (GetOptions(state) & kBoxNotSelectable)) return;
    g_edited = state;
    // Position and scale must be current before the caret is computed and the selection inverted,
    // or both would be drawn in the wrong place.
    SyncTextGeometry(state);
    ActivateText(state);
    UpdateCaretGeometry();
    invertOnScreen();
    ShowTextCaret();
    RememberEditedBox();
    tellRuler(ActiveText().window, state);
}

void ForgetEditedText(HGLOBAL state) {
    if (!state || state != g_edited) return;
    ActivateText(state);
    const HWND view = ActiveText().window;
    RemoveTextCaret();
    g_edited = 0;
    // The window may already be gone when a state is freed, so the ruler is told only if it still
    // exists.
    if (IsWindow(view)) tellRuler(view, 0);
}

// True also when the box was already being edited, since BeginEditing then returns at once and
// leaves g_edited as it is.
bool BeginEditingRecord(BYTE* record) {
    if (!record || obj::type(record) != obj::kTextBox) return false;
    HGLOBAL state = obj::dataHandle(record);
    if (!state || (GetOptions(state) & kBoxNotSelectable)) return false;
    BeginEditing(state);
    return g_edited == state;
}

void RememberEditedBox() {
    if (!g_edited) return;
    BYTE* r = RecordOfText(g_edited);
    // When the box is not on the shown pages, the document keeps what it remembered before.
    if (!r) return;
    ActivateText(g_edited);
    DocumentRecord& d = Doc();
    d.editBoxId = obj::id(r);
    d.editSelStart = ActiveText().selStart;
    d.editSelEnd = ActiveText().selEnd;
}

namespace {
BYTE* boxWithId(HGLOBAL objects, LONG id) {
    for (BYTE* item = ChainFirst(objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox && obj::id(item) == id)
            return item;
    return nullptr;
}

// The box of that id on the current page or on a master page shown with it.
BYTE* shownBoxWithId(LONG id) {
    const DocumentRecord& d = Doc();
    if (BYTE* r = boxWithId(d.currentPage.objects, id)) return r;
    for (BYTE* link = ChainFirst(d.currentPage.masterLinks); link; link = ChainNext(link)) {
        if (ChainItemLength(link) < 4) continue;
        PageRecord master;
        if (FindPage(bytes::getI32(link), master) == 0) continue;
        if (BYTE* r = boxWithId(master.objects, id)) return r;
    }
    return nullptr;
}
} // namespace

void RestoreTextSelection() {
    const DocumentRecord& d = Doc();
    if (d.editBoxId == 0) return;
    BYTE* item = shownBoxWithId(d.editBoxId);
    HGLOBAL state = item ? obj::dataHandle(item) : 0;
    if (!state) return;
    const LONG start = d.editSelStart, end = d.editSelEnd;
    // The remembered range is set quietly while no box is edited, and BeginEditingRecord then
    // inverts it once. A box already being edited keeps its present selection.
    if (state != g_edited) {
        BeginEditing(0);
        SelectText(state, start, end, kSelectQuiet);
    }
    BeginEditingRecord(item);
}

void SelectText(HGLOBAL state, LONG anchor, LONG end, int flags) {
    ActivateText(state);
    if (ActiveHandle() != state) return;
    TextState& t = ActiveText();
    const LONG oldStart = t.selStart, oldEnd = t.selEnd;
    SetSelection(state, anchor, end);
    // Compared after SetSelection, which may adjust the ends, so a request that comes out as the
    // old range counts as unchanged.
    const bool unchanged = t.selStart == oldStart && t.selEnd == oldEnd;
    if (flags & kSelectQuiet) {
        UpdateCaretGeometry();
        return;
    }
    if (unchanged && !(flags & kSelectRedraw)) return;
    const bool shown = state == g_edited;
    const LONG newStart = t.selStart, newEnd = t.selEnd;
    if (shown) {
        // The old range is put back for a moment to be inverted off the screen. Going from 3-7 to
        // 3-9, 3-7 is inverted back first and 3-9 is inverted after the caret geometry is updated;
        // inverting only the new range would leave 3-7 looking unselected.
        t.selStart = oldStart;
        t.selEnd = oldEnd;
        invertOnScreen();
        t.selStart = newStart;
        t.selEnd = newEnd;
    }
    UpdateCaretGeometry();
    if (shown) {
        invertOnScreen();
        ShowTextCaret();
        RememberEditedBox();
    }
}

void InstallTextEditing() {
    ParagraphRulerTarget target;
    target.editedParagraph = rulerParagraph;
    target.writeTabsAndIndent = rulerWriteTabs;
    target.reformat = rulerReformat;
    target.boxEdges = rulerBoxEdges;
    target.setBoxEdges = rulerSetBoxEdges;
    SetParagraphRulerTarget(target);
}

// Fills in just these four services and leaves the engine's other members as they are.
void AddEditingServices(TextBoxEngine& engine) {
    engine.locate = locate;
    engine.startEditing = startEditing;
    engine.isEditing = isEditing;
    engine.endEditing = endEditing;
}

} // namespace text

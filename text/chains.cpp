/*
 * Moves text along chains of linked text boxes, so that what does not fit in one box continues in
 * the next, and makes, repairs and removes the links themselves. A flow pass starts in
 * FlowOverflow, which walks the chain forward. At each box flowStep either pulls the follower's
 * text back or pushes the overflow on, and settleBox then adjusts the box where the walk ended.
 * Boxes refer to each other by id, and FindLinkedBox turns an id into a record by searching page
 * after page. The layout calls work on one active text state shared with the rest of the editor,
 * so a state is activated before it is measured. The caret is carried along as a box id and an
 * offset, and is set last because that may change the page shown.
 */
#include "text/chains.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/pages.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/update.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/run_around.h"
#include "text/storage.h"
#include "view/status.h"

namespace text {
namespace {

constexpr UINT kFlowsToPageString = 117; // "fließt Seite: %ld"
constexpr int kCornerPixels = 18;
constexpr int kResizeMargin = 3;

// Null until SetPageSwitcher is called; until then switchToPage leaves and enters the page itself.
PageSwitcher g_switcher = nullptr;

// 100 document units make 3 text units, so 1000 become 30. The result is rounded, so going there
// and back through documentUnits can differ slightly: 1010 becomes 30, which becomes 1000.
LONG textUnits(LONG documentUnits) {
    return RoundToInt(documentUnits * 0.03);
}
LONG documentUnits(LONG textUnits) {
    return RoundToInt(textUnits * (100.0 / 3.0));
}

// The data handle must be set as well, because the callers go straight on to use it as a text
// state.
bool isTextBox(const BYTE* r) {
    return r && obj::isRecord(r) && obj::type(r) == obj::kTextBox && obj::dataHandle(r) != 0;
}

bool isCurrent(LONG page) {
    return page == Doc().currentPage.number;
}

bool printing() {
    return (Doc().docFlags & doc::kPrinting) != 0;
}

// The data handle is not checked here, so callers pass the result through isTextBox before they
// use its state.
BYTE* boxIn(HGLOBAL objects, LONG id) {
    if (id == 0) return nullptr;
    for (BYTE* r = ChainFirst(objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::type(r) == obj::kTextBox && obj::id(r) == id) return r;
    return nullptr;
}

// The next page in the direction of a link; 0 when there is none (page 0 is never crossed).
LONG stepPage(LONG page, bool forward) {
    // Page numbers move away from 0 going forward and towards it going back: 3 goes on to 4 and -2
    // to -3, while 1 and -1 both step back to 0, which ends a search.
    const LONG step = (page < 0) == forward ? -1 : 1;
    return page + step;
}

// This is a copy: a changed field takes effect when the copy is handed to setBox. An edit of the
// text in between calls for reading it again, or the stale copy would write over what the edit
// changed in the record.
TextBoxRecord boxOf(HGLOBAL state) {
    TextBoxRecord box;
    GetBoxRecord(state, &box);
    return box;
}

void setBox(HGLOBAL state, const TextBoxRecord& box) {
    SetBoxRecord(state, box);
}

bool contains(const std::vector<LONG>& ids, LONG id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The margin is added after the conversion, so it is in view pixels whatever the zoom.
void invalidateDocRect(RECT r, int widen) {
    const HWND view = Doc().viewWindow;
    if (!view) return;
    RECT v = DocRectToView(r);
    v.left -= widen;
    v.top -= widen;
    v.right += widen;
    v.bottom += widen;
    InvalidateRect(view, &v, FALSE);
}

void invalidateCorner(const BYTE* r) {
    const HWND view = Doc().viewWindow;
    if (!view) return;
    const RECT v = DocRectToView(obj::bounds(r));
    // Covers 18 pixels inwards from the bottom right corner and one pixel beyond it, as the right
    // and bottom sides of a RECT are exclusive.
    RECT corner{v.right - kCornerPixels, v.bottom - kCornerPixels, v.right + 1, v.bottom + 1};
    InvalidateRect(view, &corner, FALSE);
}

// The state's geometry in text units follows the record's bounds.
void syncToBounds(const BYTE* r, LONG page) {
    const HGLOBAL state = obj::dataHandle(r);
    ActivateText(state);
    // If the state could not be made active, ActiveText() would be some other box's text and the
    // comparison below would be about the wrong box.
    if (ActiveHandle() != state) return;
    const RECT b = obj::bounds(r);
    const LONG width = textUnits(b.right - b.left);
    const LONG height = textUnits(b.bottom - b.top);
    TextState& t = ActiveText();
    if (t.widthTU == width && t.heightTU == height) return;
    // A box on another page has no place in the view, so it keeps the screen rectangle it had and
    // changes only its size in text units.
    const RECT screen = isCurrent(page) ? DocRectToView(b) : t.screenBox;
    ResizeText(state, screen, width, height);
}

LONG boxHeight(const BYTE* r) {
    const RECT b = obj::bounds(r);
    return textUnits(b.bottom - b.top);
}

// The height the text needs, measured afresh: to the box bottom for a fixed box, all of it
// (adopted by the state) otherwise.
LONG neededHeight(HGLOBAL state, bool fixed) {
    ActivateText(state);
    ActiveText().overflowY = kOverflowUnknown;
    return TextHeight(state, fixed ? kHeightToBottom : kHeightAdopt);
}

std::string charsOf(HGLOBAL block) {
    if (!block) return {};
    // The block's size bounds the search for the terminating zero, so a block without one is still
    // read within its limits.
    const DWORD size = GlobalSize(block);
    const auto* p = static_cast<const char*>(GlobalLock(block));
    std::string s = p ? std::string(p, strnlen(p, size)) : std::string();
    GlobalUnlock(block);
    return s;
}

// Leaves the selection of the state changed, so a caller that needs the old one saves it first.
// The run list still belongs to the caller, who frees it.
void insertAt(HGLOBAL state, LONG position, const std::string& chars, HGLOBAL runs) {
    if (chars.empty()) return;
    SetSelection(state, position, position);
    ReplaceSelection(state, chars.c_str(), runs, kReplaceQuiet);
}

// The break is two characters long; the offsets worked out in flowBack and flowOn count on that.
void insertBreakAt(HGLOBAL state, LONG position) {
    SetSelection(state, position, position);
    ReplaceSelection(state, "\r\n", 0, kReplaceQuiet);
}

// Where the caret goes when the text it stood in flows on.
// The caret of the edited box follows its text from box to box during a pass.
struct CaretMove {
    LONG boxId = 0;
    LONG page = 0;
    LONG offset = -1; // -1: no box of the pass is being edited
    bool moved = false;
};

CaretMove caretOfEditing() {
    CaretMove c;
    const HGLOBAL edited = EditedText();
    // BoxOfState looks on the current page, so an edited text without a box there gives the offset
    // -1, and the pass leaves the caret alone.
    const BYTE* r = edited ? BoxOfState(edited) : nullptr;
    if (!r) return c;
    LONG anchor = 0, end = 0;
    GetSelection(edited, &anchor, &end);
    return CaretMove{obj::id(r), Doc().currentPage.number, end, false};
}

// While a box of a page that is not shown is laid out, run-around uses that page's objects.
class RunAroundPageScope {
public:
    // On the current page nothing is set, since run-around then uses the shown objects already.
    // The destructor sets the page back to 0 rather than to an earlier value, so these scopes must
    // not be nested for two different hidden pages.
    explicit RunAroundPageScope(LONG page) {
        if (isCurrent(page)) return;
        PageRecord p;
        FindPage(page, p);
        SetRunAroundPage(p.objects);
        active_ = p.objects != 0;
    }
    ~RunAroundPageScope() {
        if (active_) SetRunAroundPage(0);
    }
    // A copy would reset the run-around page a second time, possibly while the original still
    // needs it.
    RunAroundPageScope(const RunAroundPageScope&) = delete;
    RunAroundPageScope& operator=(const RunAroundPageScope&) = delete;

private:
    bool active_ = false;
};

bool findCutPosition(LONG h, LONG& cut, LONG& rest);

// Brings the box at the end of a pass into line with its text. A box of fixed height keeps its
// bounds and just gets or loses the overflow flag; for the others the bottom edge is moved.
void settleBox(BYTE* r, LONG page) {
    const RunAroundPageScope scope(page);
    const HGLOBAL state = obj::dataHandle(r);
    syncToBounds(r, page);
    const WORD options = GetOptions(state);
    if (options & kBoxFixedHeight) {
        const bool over = neededHeight(state, true) > boxHeight(r);
        const WORD now = over ? (options | kBoxOverflows) : (options & ~kBoxOverflows);
        if (now != options) {
            SetOptions(state, now);
            if (isCurrent(page)) invalidateCorner(r);
        }
        MarkPageChanged(page);
        return;
    }
    const LONG c = documentUnits(neededHeight(state, false));
    RECT b = obj::bounds(r);
    const LONG height = b.bottom - b.top;
    // Without kBoxHeightFollows a box may grow but does not shrink. If the text needs 60 text
    // units, which is 2000 document units, a box 3000 high stays as it is, as long as 2000 is
    // within kGrowLimit; with the flag set it becomes 2000 high.
    const bool growing = !(options & kBoxHeightFollows);
    if (growing && c <= kGrowLimit && height >= c) {
        syncToBounds(r, page);
        return;
    }
    const RECT old = b;
    // An empty or tiny text still leaves a box one unit high, so that the bounds do not collapse.
    b.bottom = b.top + std::max<LONG>(1, c);
    if (b.bottom == old.bottom) {
        // Nothing to move or repaint: typing that keeps the line count changes no bounds.
        syncToBounds(r, page);
        return;
    }
    obj::setBounds(r, b);
    SetOptions(state, GetOptions(state) & ~kBoxNoRunAround);
    if (isCurrent(page)) {
        InvalidateHeightChange(state, old, b);
        // The bottom edge has moved, so the extent stored for the page may no longer hold.
        Doc().currentPage.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
    }
    // The state was measured with the old bounds; it has to take over the new ones before anything
    // else lays it out.
    syncToBounds(r, page);
    MarkPageChanged(page);
}

// Text of B flows back into A when A has room; B is then empty. True when B had text. A caret
// that was carried into B comes back with its text.
bool flowBack(HGLOBAL a, HGLOBAL b, LONG bId, CaretMove& caret, LONG aId, LONG aPage) {
    if (TextLength(b) == 0) return false;
    HGLOBAL chars = 0, runs = 0;
    ExtractText(b, &chars, &runs);
    const std::string text = charsOf(chars);
    FreeBlock(chars);
    if (!runs && !text.empty()) return false; // out of memory: the text stays where it is
    // The text is taken out of B before it goes into A, and the length is checked afterwards. If B
    // refuses the deletion, A has not been touched yet and the text does not exist twice.
    SetSelection(b, 0, TextLength(b));
    ReplaceSelection(b, "", 0, kReplaceQuiet);
    if (TextLength(b) != 0) {
        FreeBlock(runs);
        return false;
    }
    LONG anchor = 0, end = 0;
    GetSelection(a, &anchor, &end);
    TextBoxRecord box = boxOf(a);
    // The paragraph break between the two texts was removed when they were cut apart and is only
    // remembered in cutAtBreak. It becomes real characters again here, and the note is cleared so
    // that it is not inserted twice.
    if (box.cutAtBreak == kCR) {
        insertBreakAt(a, TextLength(a));
        box = boxOf(a);
        box.cutAtBreak = 0;
        setBox(a, box);
    }
    // Taken after the break went in. If A had 100 characters and owed a break, this is 102, and a
    // caret at offset 5 of B comes to 107 in A.
    const LONG joined = TextLength(a);
    insertAt(a, joined, text, runs);
    FreeBlock(runs);
    // The insertions moved A's selection to its end, so the one saved above is put back.
    SetSelection(a, anchor, end);
    if (caret.offset >= 0 && caret.boxId == bId)
        caret = CaretMove{aId, aPage, joined + caret.offset, true};
    return true;
}

// A's overflow goes to the start of B. True when something was cut.
bool flowOn(HGLOBAL a, HGLOBAL b, LONG height, LONG aId, CaretMove& caret, LONG bId, LONG bPage) {
    // Must be read before CutOverflow, which overwrites the field with the break of the new cut.
    const bool breakBefore = boxOf(a).cutAtBreak == kCR;
    HGLOBAL chars = 0, runs = 0;
    LONG rest = height;
    if (!CutOverflow(a, &rest, &chars, &runs)) return false;
    const std::string text = charsOf(chars);
    FreeBlock(chars);
    const LONG before = TextLength(b);
    // Both insertions go to position 0, so the break is put in first and the overflow then pushes
    // it back. The result is the overflow, the old break and B's former text.
    if (breakBefore) insertBreakAt(b, 0);
    insertAt(b, 0, text, runs);
    FreeBlock(runs);
    // The offset in A's old text where B's share begins. If A was cut at 80 and the break at 78
    // was dropped, A now has 78 characters and this is 80, so a caret at 95 goes to 15 in B. A
    // caret before 80 stays with A.
    const LONG cutStart = TextLength(a) + (boxOf(a).cutAtBreak == kCR ? 2 : 0);
    if (caret.offset < 0) return true;
    if (caret.boxId == aId && caret.offset >= cutStart)
        caret = CaretMove{bId, bPage, caret.offset - cutStart, true};
    else if (caret.boxId == bId)
        caret = CaretMove{bId, bPage, caret.offset + TextLength(b) - before, true};
    return true;
}

// The default value ends the walk; otherwise it names the box to look at next and the page it was
// found on.
struct Step {
    bool goOn = false;
    LONG nextId = 0;
    LONG nextPage = 0;
};

void clearNext(HGLOBAL state, LONG page) {
    TextBoxRecord box = boxOf(state);
    box.nextBox = 0;
    setBox(state, box);
    MarkPageChanged(page);
}

// Steps 2 to 6 of a flow pass for box A.
Step flowStep(BYTE* ra, LONG page, const std::vector<LONG>& visited, CaretMove& caret) {
    const RunAroundPageScope scope(page);
    const HGLOBAL a = obj::dataHandle(ra);
    const LONG next = boxOf(a).nextBox;
    // A box without a follower only settles, which the pass does after the walk.
    if (next == 0) return {};
    syncToBounds(ra, page);
    const bool fixed = (GetOptions(a) & kBoxFixedHeight) != 0;
    const LONG height = boxHeight(ra);
    const LONG needed = neededHeight(a, fixed);
    LinkedBox found;
    // A link to a box already visited would make the pass run in circles. Such a link is cut here
    // like one whose box cannot be found.
    if (contains(visited, next) || !FindLinkedBox(next, true, page, found) ||
        !isTextBox(found.record)) {
        clearNext(a, page);
        return {};
    }
    const HGLOBAL b = obj::dataHandle(found.record);
    syncToBounds(found.record, found.page);
    bool changed = false;
    if (needed <= height) {
        // An empty next box passes the question on, so that text behind it comes forward.
        if (!flowBack(a, b, next, caret, obj::id(ra), page))
            return boxOf(b).nextBox ? Step{true, next, found.page} : Step{};
        changed = true;
    }
    // After flowBack A holds the whole text of B, usually more than fits, and this sends the
    // surplus back. The cut is made at the box height taken before any text was moved.
    if (flowOn(a, b, height, obj::id(ra), caret, next, found.page)) changed = true;
    // The text has changed since the first measurement, so a box without fixed height adopts its
    // new height.
    if (!fixed) neededHeight(a, false);
    // With nothing moved, the pass does not follow the chain onto a page that is not shown.
    if (!changed && !isCurrent(found.page)) return {};
    MarkPageChanged(page);
    MarkPageChanged(found.page);
    if (isCurrent(page)) invalidateDocRect(obj::bounds(ra), 0);
    if (isCurrent(found.page)) {
        invalidateDocRect(obj::bounds(found.record), 0);
    } else {
        ShowStatus(kFlowsToPageString, static_cast<long>(found.page));
    }
    return Step{true, next, found.page};
}

void switchToPage(LONG page) {
    if (isCurrent(page)) return;
    if (g_switcher) {
        g_switcher(page);
        return;
    }
    LeavePage(0);
    EnterPage(page, 0);
}

void moveCaret(const CaretMove& caret) {
    if (caret.offset < 0 || !caret.moved) return;
    switchToPage(caret.page);
    // Changing the page may move the records, so the box is looked up again by its id.
    BYTE* r = boxIn(Doc().currentPage.objects, caret.boxId);
    if (!isTextBox(r)) return;
    const HGLOBAL state = obj::dataHandle(r);
    BeginEditing(state);
    // The offset was worked out during the pass; the limit keeps it inside the text the box
    // finally holds.
    const LONG at = std::min(caret.offset, TextLength(state));
    SelectText(state, at, at, 0);
}

struct Links {
    LinkedBox prev;
    LinkedBox next;
};

// X's neighbours on both sides; links that lead nowhere (or to X itself) are cleared.
Links neighboursOf(BYTE* rx, LONG page) {
    const HGLOBAL x = obj::dataHandle(rx);
    TextBoxRecord box = boxOf(x);
    Links l;
    const LONG self = obj::id(rx);
    if (box.prevBox == self || (box.prevBox && !FindLinkedBox(box.prevBox, false, page, l.prev)))
        box.prevBox = 0;
    if (box.nextBox == self || (box.nextBox && !FindLinkedBox(box.nextBox, true, page, l.next)))
        box.nextBox = 0;
    if (!box.prevBox) l.prev = {};
    if (!box.nextBox) l.next = {};
    if (l.prev.record == rx) l.prev = {};
    if (l.next.record == rx) l.next = {};
    if (l.prev.record && l.prev.record == l.next.record) {
        // A two-box cycle: the box is both neighbours; only the link back is kept.
        l.next = {};
        box.nextBox = 0;
    }
    setBox(x, box);
    return l;
}

void setPrev(const LinkedBox& b, LONG id) {
    if (!b.record) return;
    const HGLOBAL s = obj::dataHandle(b.record);
    TextBoxRecord box = boxOf(s);
    box.prevBox = id;
    setBox(s, box);
    MarkPageChanged(b.page);
}

void setNext(const LinkedBox& b, LONG id) {
    if (!b.record) return;
    const HGLOBAL s = obj::dataHandle(b.record);
    TextBoxRecord box = boxOf(s);
    box.nextBox = id;
    setBox(s, box);
    MarkPageChanged(b.page);
}

void clearLinks(HGLOBAL x) {
    TextBoxRecord box = boxOf(x);
    box.prevBox = 0;
    box.nextBox = 0;
    setBox(x, box);
}

// Every id of the chain through box `id` (both directions), each once.
std::vector<LONG> chainIds(LONG id, LONG page) {
    std::vector<LONG> ids{id};
    // One list serves both directions, so a closed chain ends the walk as soon as an id turns up
    // again.
    for (bool forward : {false, true}) {
        LONG at = id, atPage = page;
        while (true) {
            LinkedBox b;
            if (!FindLinkedBox(at, forward, atPage, b)) break;
            const TextBoxRecord box = boxOf(obj::dataHandle(b.record));
            const LONG n = forward ? box.nextBox : box.prevBox;
            if (n == 0 || contains(ids, n)) break;
            ids.push_back(n);
            at = n;
            atPage = b.page;
        }
    }
    return ids;
}

void unlinkOnPage(BYTE* record, LONG page);

// The position p of the first line whose bottom lies below h, and the height above that line,
// in the active state.
bool findCutPosition(LONG h, LONG& cut, LONG& rest) {
    TextState& t = ActiveText();
    InvalidateLayoutCache();
    GoToParagraph(0);
    while (t.paraTop + t.paraHeight <= h)
        if (!GoToParagraph(t.paraIndex + 1)) return false;
    InvalidateLayoutCache();
    LayoutParagraph();
    const LineSegment* segments = Segments();
    for (int i = 0; i < SegmentCount(); ++i) {
        const LineSegment& s = segments[i];
        if (t.paraTop + s.lineTop + s.lineHeight > h) {
            cut = static_cast<LONG>(s.start);
            rest = t.paraTop + s.lineTop;
            return true;
        }
    }
    return false;
}

} // namespace

void SetPageSwitcher(PageSwitcher switcher) {
    g_switcher = switcher;
}

void MarkPageChanged(LONG number) {
    if (isCurrent(number)) {
        MarkChanged();
        return;
    }
    DocumentRecord& d = Doc();
    // The document counts as changed even if the page is not found in the cache.
    d.docFlags |= doc::kChanged;
    for (BYTE* item = ChainFirst(d.pageCache); item; item = ChainNext(item)) {
        // The length tells page records from other items in the chain; an item of another length
        // must not be unpacked as a page.
        if (ChainItemLength(item) != static_cast<LONG>(page::kSize)) continue;
        PageRecord p = unpackPage(item);
        if (p.number != number) continue;
        // Boxes may have changed their size: the page's extent is computed again.
        p.pageFlags = static_cast<BYTE>((p.pageFlags | page::kChanged) & ~page::kExtentValid);
        packPage(p, item);
        return;
    }
}

// Searches fromPage itself and then up to kLinkSearchPages further pages in the direction of the
// link, stopping at page 0. Backwards from page 2 it looks at 2 and 1. On failure out is empty.
// The record points into the page's objects and should not be kept across a change of page.
bool FindLinkedBox(LONG id, bool forward, LONG fromPage, LinkedBox& out) {
    out = {};
    if (id == 0) return false;
    LONG page = fromPage;
    for (LONG tried = 0; tried <= kLinkSearchPages && page != 0; ++tried) {
        HGLOBAL objects = 0;
        if (isCurrent(page)) {
            objects = Doc().currentPage.objects;
        } else {
            PageRecord p;
            if (FindPage(page, p) != 0) objects = p.objects;
        }
        if (BYTE* r = boxIn(objects, id); isTextBox(r)) {
            out = LinkedBox{r, page};
            return true;
        }
        page = stepPage(page, forward);
        if (page == fromPage) break;
    }
    return false;
}

BYTE* BoxOfState(HGLOBAL state) {
    if (!state) return nullptr;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (isTextBox(r) && obj::dataHandle(r) == state) return r;
    return nullptr;
}

// Removes the text from the first line that does not fit in the height, and hands out its
// characters and runs, which the caller must free. On success the height becomes that of the lines
// kept. On failure the text is unchanged and both handles are 0 or already freed, so they must not
// be used.
bool CutOverflow(HGLOBAL state, LONG* height, HGLOBAL* chars, HGLOBAL* runs) {
    if (chars) *chars = 0;
    if (runs) *runs = 0;
    ActivateText(state);
    if (ActiveHandle() != state || !ActiveText().charPtr) return false;
    const LONG h = height ? *height : 0;
    LONG cut = -1, rest = 0;
    if (!findCutPosition(h, cut, rest)) return false;
    TextState& t = ActiveText();
    if (chars) *chars = BlockFromBytes(t.charPtr + cut, static_cast<DWORD>(t.length - cut) + 1);
    // Characters and runs are copied before the deletion below, which takes them out of the state.
    if (runs) *runs = BuildRunList(cut, ActiveText().length);
    TextState& s = ActiveText();
    LONG from = cut;
    const BYTE oldCut = s.box.cutAtBreak;
    s.box.cutAtBreak = 0;
    // When the cut falls right after a paragraph break, the break goes too, or the box would end
    // in an empty line. With the cut at 80 and the break at 78 the box keeps 78 characters, and
    // cutAtBreak records that a break is owed before the next box's text.
    if (cut > 2 && s.charPtr[cut - 2] == kCR) {
        from = cut - 2;
        s.box.cutAtBreak = kCR;
    }
    if (from >= s.length) {
        // Only an empty last line lies below the height: there is nothing to move.
        s.box.cutAtBreak = oldCut;
        if (chars) FreeBlock(*chars);
        if (runs) FreeBlock(*runs);
        return false;
    }
    const LONG anchor = s.selStart, end = s.selEnd;
    const CaretPoint caretStart = s.caretStart, caretEnd = s.caretEnd;
    SetSelection(state, from, s.length);
    ReplaceSelection(state, "", 0, kReplaceQuiet);
    TextState& after = ActiveText();
    if (after.length != from) {
        // The deletion was refused (a box with a fixed number of lines): nothing moves.
        if (chars) FreeBlock(*chars);
        if (runs) FreeBlock(*runs);
        after.box.cutAtBreak = oldCut;
        return false;
    }
    // The deletion collapsed the selection. The old one returns, limited to the text that is left;
    // flowOn moves the caret itself if its text went to the next box.
    after.selStart = std::min(anchor, after.length);
    after.selEnd = std::min(end, after.length);
    after.caretStart = caretStart;
    after.caretEnd = caretEnd;
    after.overflowY = 0;
    if (height) *height = rest;
    return true;
}

void FlowOverflow(BYTE* record, LONG page) {
    if (!isTextBox(record) || printing()) return;
    // A box with an extra handle and a text on a path take no part in the flow.
    if (obj::extraHandle(record) != 0 || (GetOptions(obj::dataHandle(record)) & kBoxOnPath)) return;
    std::vector<LONG> visited;
    CaretMove caret = caretOfEditing();
    BYTE* r = record;
    BYTE* last = record;
    LONG lastPage = page;
    bool leftPage = false;
    while (r) {
        visited.push_back(obj::id(r));
        last = r;
        lastPage = page;
        const Step step = flowStep(r, page, visited, caret);
        if (!step.goOn) break;
        LinkedBox b;
        if (!FindLinkedBox(step.nextId, true, step.nextPage, b)) break;
        r = b.record;
        page = b.page;
        if (!isCurrent(page)) leftPage = true;
    }
    // Settling waits until the walk is over, because the last box's text is not final before then.
    if (last) settleBox(last, lastPage);
    if (leftPage) ShowStatus(0);
    // Comes last: it may change the page, after which the record pointers above can no longer be
    // relied on.
    moveCaret(caret);
}

void InvalidateHeightChange(HGLOBAL state, const RECT& old, const RECT& now) {
    if (old.bottom == now.bottom) return;
    RECT strip = old;
    strip.top = std::min(old.bottom, now.bottom);
    strip.bottom = std::max(old.bottom, now.bottom);
    ActivateText(state);
    if (now.bottom > old.bottom && ActiveHandle() == state) {
        // A line that reached below the old bottom was left out when the box was painted
        // with its old height; it shows now.
        LONG cut = 0, rest = 0;
        const LONG paraIndex = ActiveText().paraIndex;
        // Old bounds from 0 to 1000 are 30 text units high. If a line runs from 24 to 36, rest is
        // 24, which is 800 document units, so the strip begins at 800 instead of 1000.
        if (findCutPosition(textUnits(old.bottom - old.top), cut, rest))
            strip.top = std::min(strip.top, old.top + documentUnits(rest));
        // The search moved the active paragraph; the caller's one is restored.
        GoToParagraph(paraIndex);
    }
    invalidateDocRect(strip, kResizeMargin);
}

void HandleFlowMessage(HGLOBAL state) {
    if (BYTE* r = BoxOfState(state)) FlowOverflow(r, Doc().currentPage.number);
}

bool LinkBoxes(LONG sourceId, LONG targetId) {
    if (sourceId == 0 || targetId == 0 || sourceId == targetId) return false;
    const LONG current = Doc().currentPage.number;
    LinkedBox a, b;
    if (!FindLinkedBox(sourceId, false, current, a) || !FindLinkedBox(targetId, true, current, b))
        return false;
    // Linking two boxes of the same chain would close it into a ring.
    if (contains(chainIds(sourceId, a.page), targetId)) return false;
    const HGLOBAL sa = obj::dataHandle(a.record);
    const HGLOBAL sb = obj::dataHandle(b.record);
    TextBoxRecord boxA = boxOf(sa);
    TextBoxRecord boxB = boxOf(sb);
    // The target may begin a chain of its own, which then joins this one; it may not already
    // follow a box, nor bring followers where the source's follower would have to go.
    if (boxB.prevBox != 0 || (boxB.nextBox != 0 && boxA.nextBox != 0)) return false;
    if (boxA.nextBox != 0) {
        LinkedBox c;
        // The source already had a follower, so the target is put between them: A to C becomes A
        // to B to C. If C cannot be found, the old link is simply replaced.
        if (FindLinkedBox(boxA.nextBox, true, a.page, c) && c.record != b.record) {
            boxB.nextBox = boxA.nextBox;
            setPrev(c, targetId);
        }
    }
    boxA.nextBox = targetId;
    boxB.prevBox = sourceId;
    // A box with a fixed number of lines can refuse to have text deleted, and then its overflow
    // could not be moved on.
    boxA.options &= static_cast<WORD>(~(kBoxFixedLineCount | kBoxOverflows));
    boxB.options &= static_cast<WORD>(~kBoxFixedLineCount);
    setBox(sa, boxA);
    setBox(sb, boxB);
    MarkPageChanged(b.page);
    FlowOverflow(a.record, a.page);
    // The flow may have moved to another page with the caret; the source is looked up again.
    LinkedBox again;
    if (FindLinkedBox(sourceId, false, Doc().currentPage.number, again) && isCurrent(again.page))
        invalidateCorner(again.record);
    MarkChanged();
    return true;
}

namespace {
// The box keeps its text; just the links go. A neighbour's link is cleared only if it really
// points back to this box, so a link it has to some other box survives.
void unlinkOnPage(BYTE* record, LONG page) {
    if (!isTextBox(record)) return;
    const LONG self = obj::id(record);
    const Links l = neighboursOf(record, page);
    clearLinks(obj::dataHandle(record));
    if (l.prev.record && boxOf(obj::dataHandle(l.prev.record)).nextBox == self) setNext(l.prev, 0);
    if (l.next.record && boxOf(obj::dataHandle(l.next.record)).prevBox == self) setPrev(l.next, 0);
    MarkPageChanged(page);
}
} // namespace

void UnlinkBox(BYTE* record) {
    unlinkOnPage(record, Doc().currentPage.number);
}

// Joins the neighbours to each other and copies the box's text into the chain: to the end of the
// previous box or, if there is none, to the start of the next. The flow pass comes last, since it
// follows the new links.
void RemoveFromChain(BYTE* record) {
    if (!isTextBox(record)) return;
    const LONG page = Doc().currentPage.number;
    const HGLOBAL x = obj::dataHandle(record);
    const Links l = neighboursOf(record, page);
    const bool breakAfter = boxOf(x).cutAtBreak == kCR;
    clearLinks(x);
    if (!l.prev.record && !l.next.record) return;
    HGLOBAL chars = 0, runs = 0;
    ExtractText(x, &chars, &runs);
    const std::string text = charsOf(chars);
    FreeBlock(chars);
    if (l.prev.record) {
        const HGLOBAL p = obj::dataHandle(l.prev.record);
        setNext(l.prev, l.next.record ? obj::id(l.next.record) : 0);
        if (l.next.record) setPrev(l.next, obj::id(l.prev.record));
        TextBoxRecord box = boxOf(p);
        if (box.cutAtBreak == kCR) {
            insertBreakAt(p, TextLength(p));
            box = boxOf(p);
            box.cutAtBreak = 0;
            setBox(p, box);
        }
        insertAt(p, TextLength(p), text, runs);
        // The break that separated X from the next box stays between their texts.
        if (breakAfter && l.next.record) {
            box = boxOf(p);
            box.cutAtBreak = kCR;
            setBox(p, box);
        }
        FreeBlock(runs);
        if (isCurrent(l.prev.page)) invalidateDocRect(obj::bounds(l.prev.record), 0);
        FlowOverflow(l.prev.record, l.prev.page);
        return;
    }
    const HGLOBAL n = obj::dataHandle(l.next.record);
    setPrev(l.next, 0);
    // As in flowOn, the break goes in before the text because both are inserted at position 0.
    if (breakAfter) insertBreakAt(n, 0);
    insertAt(n, 0, text, runs);
    FreeBlock(runs);
    if (isCurrent(l.next.page)) invalidateDocRect(obj::bounds(l.next.record), 0);
    FlowOverflow(l.next.record, l.next.page);
}

// Discards what does not fit instead of passing it on. The closing flow pass can then bring text
// forward from the next box into any room left.
void CutRest(BYTE* record) {
    if (!isTextBox(record)) return;
    const LONG page = Doc().currentPage.number;
    syncToBounds(record, page);
    LONG height = boxHeight(record);
    CutOverflow(obj::dataHandle(record), &height, nullptr, nullptr);
    // What was cut is gone; no paragraph break is owed to the next box for it.
    const HGLOBAL state = obj::dataHandle(record);
    TextBoxRecord box = boxOf(state);
    box.cutAtBreak = 0;
    setBox(state, box);
    invalidateDocRect(obj::bounds(record), 0);
    MarkChanged();
    FlowOverflow(record, page);
}

HGLOBAL FollowChain(HGLOBAL state, bool forward, int reason) {
    BYTE* r = BoxOfState(state);
    if (!r) return 0;
    const LONG page = Doc().currentPage.number;
    TextBoxRecord box = boxOf(state);
    const LONG id = forward ? box.nextBox : box.prevBox;
    if (id == 0) return 0;
    LinkedBox found;
    // A link to the box itself or to a box that cannot be found is removed on the way, so the next
    // attempt ends at once.
    if (id == obj::id(r) || !FindLinkedBox(id, forward, page, found) || found.record == r) {
        (forward ? box.nextBox : box.prevBox) = 0;
        setBox(state, box);
        MarkChanged();
        return 0;
    }
    const HGLOBAL target = obj::dataHandle(found.record);
    // The caret key does not enter an empty following box, so the caret stays where it is.
    if (forward && reason == kFollowCaretKey && TextLength(target) == 0) return 0;
    switchToPage(found.page);
    BeginEditing(target);
    const LONG at = forward ? 0 : TextLength(target);
    SelectText(target, at, at, 0);
    if (!forward && reason == kFollowBackspace) {
        TextBoxRecord prev = boxOf(target);
        // Backspace at the start of a box deletes the break owed between the two texts. With the
        // note cleared, the pass below joins them without a new paragraph.
        prev.cutAtBreak = 0;
        setBox(target, prev);
        if (BYTE* pr = BoxOfState(target)) FlowOverflow(pr, Doc().currentPage.number);
    }
    return target;
}

HGLOBAL EditEndOfTextBefore(HGLOBAL state) {
    BYTE* r = BoxOfState(state);
    // Applies only to an empty box: it looks for the nearest earlier box that has text and puts
    // the caret at its end. Empty boxes on the way are skipped, and the visited list ends the
    // search if the links form a ring.
    if (!r || TextLength(state) != 0) return 0;
    LONG id = boxOf(state).prevBox;
    LONG page = Doc().currentPage.number;
    std::vector<LONG> visited{obj::id(r)};
    while (id != 0 && std::find(visited.begin(), visited.end(), id) == visited.end()) {
        visited.push_back(id);
        LinkedBox found;
        if (!FindLinkedBox(id, false, page, found) || !isTextBox(found.record)) return 0;
        const HGLOBAL before = obj::dataHandle(found.record);
        if (TextLength(before) == 0) {
            id = boxOf(before).prevBox;
            page = found.page;
            continue;
        }
        switchToPage(found.page); // the record may move when the page is entered
        BYTE* target = boxIn(Doc().currentPage.objects, id);
        if (!isTextBox(target)) return 0;
        const HGLOBAL edited = obj::dataHandle(target);
        BeginEditing(edited);
        const LONG end = TextLength(edited);
        SelectText(edited, end, end, 0);
        return edited;
    }
    return 0;
}

} // namespace text

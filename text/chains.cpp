#include "text/chains.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/page_file.h"
#include "document/pages.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/run_around.h"
#include "text/storage.h"
#include "view/status.h"

namespace text {
namespace {

constexpr UINT kFlowsToPageString = 117; // "fließt Seite: %ld"
constexpr UINT kChainCutMessage = 52;
constexpr UINT kCaptionString = 1;
constexpr int kCornerPixels = 18;
constexpr int kResizeMargin = 3;

PageSwitcher g_switcher = nullptr;
int g_passBoxes = 0;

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

// The end of `count` paragraphs of B's text from `from`: the position of the CR that ends the
// last of them (its CR LF stays behind), or the end of the text. `from` is 0 or the CR that
// ended the paragraphs taken before.
LONG paragraphsEnd(HGLOBAL b, LONG from, int count) {
    ActivateText(b);
    const TextState& t = ActiveText();
    LONG p = from == 0 ? 0 : from + 2;
    for (int i = 0; i < count && p < t.length; ++i) {
        const void* cr = std::memchr(t.charPtr + p, kCR, static_cast<std::size_t>(t.length - p));
        if (!cr) return t.length;
        const LONG at = static_cast<LONG>(static_cast<const BYTE*>(cr) - t.charPtr);
        if (i + 1 == count) return at;
        p = at + 2;
    }
    return std::min(p, t.length);
}

// Copies B's text [from, to) with its styles to the end of A. False when memory runs out.
bool appendFrom(HGLOBAL a, HGLOBAL b, LONG from, LONG to) {
    if (to <= from) return true;
    ActivateText(b);
    const std::string chars(reinterpret_cast<const char*>(ActiveText().charPtr) + from,
                            static_cast<std::size_t>(to - from));
    HGLOBAL runs = BuildRunList(from, to);
    if (!runs) return false;
    insertAt(a, TextLength(a), chars, runs);
    FreeBlock(runs);
    return true;
}

enum class Pull { kNothing, kUnchanged, kMoved };

// A has room: the lines at the start of B that fit into A move up, and nothing else. B's
// paragraphs are copied to the end of A, one and then twice as many each round, until A
// overflows or B has no more; what does not fit goes back to the start of B. Each paragraph
// that reaches A is whole, so A's lines come out as they would with all of B's text appended,
// and A ends where it would: only B's first lines cross the boundary. kNothing when B had no
// text; kUnchanged when no line of B fits (B is left untouched).
Pull pullBack(HGLOBAL a, HGLOBAL b, LONG height, LONG aId, LONG aPage, LONG bId, LONG bPage,
              CaretMove& caret) {
    const LONG lengthB = TextLength(b);
    if (lengthB == 0) return Pull::kNothing;
    LONG anchor = 0, end = 0;
    GetSelection(a, &anchor, &end);
    const TextBoxRecord before = boxOf(a);
    const LONG lengthA = TextLength(a);
    if (before.cutAtBreak == kCR) {
        insertBreakAt(a, lengthA);
        TextBoxRecord box = boxOf(a);
        box.cutAtBreak = 0;
        setBox(a, box);
    }
    const LONG joined = TextLength(a);
    if (joined == 0) {
        // An empty box taking text takes the next box's first-line indent and tab stops too.
        ActivateText(b);
        const std::int16_t indent = ActiveText().firstIndent;
        WORD tabs[kTabStops];
        std::copy(std::begin(ActiveText().tabs), std::end(ActiveText().tabs), tabs);
        SetTabs(a, indent, tabs);
    }
    LONG taken = 0;
    bool overflows = false;
    for (int count = 1; !overflows && taken < lengthB; count *= 2) {
        const LONG upTo = paragraphsEnd(b, taken, count);
        if (!appendFrom(a, b, taken, upTo)) {
            // Out of memory: the text stays where it was.
            SetSelection(a, lengthA, TextLength(a));
            ReplaceSelection(a, "", 0, kReplaceQuiet);
            setBox(a, before);
            SetSelection(a, anchor, end);
            return Pull::kUnchanged;
        }
        taken = upTo;
        ActivateText(a);
        LONG cut = 0, rest = 0;
        overflows = findCutPosition(height, cut, rest);
    }
    SetSelection(a, anchor, end);
    HGLOBAL chars = 0, runs = 0;
    LONG rest = height;
    const bool cut = CutOverflow(a, &rest, &chars, &runs);
    if (!cut && taken < lengthB) {
        // A cut that could not be made (a refused deletion): everything stays where it was.
        SetSelection(a, lengthA, TextLength(a));
        ReplaceSelection(a, "", 0, kReplaceQuiet);
        setBox(a, before);
        SetSelection(a, anchor, end);
        return Pull::kUnchanged;
    }
    const LONG cutStart = cut ? TextLength(a) + (boxOf(a).cutAtBreak == kCR ? 2 : 0) : -1;
    const bool moved = !cut || cutStart != joined;
    if (moved) {
        // B's start [0, taken) is now in A; what came back goes in its place.
        SetSelection(b, 0, taken);
        const std::string back = charsOf(chars);
        ReplaceSelection(b, back.c_str(), back.empty() ? 0 : runs, kReplaceQuiet);
    }
    FreeBlock(chars);
    FreeBlock(runs);
    if (caret.offset >= 0 && moved) {
        if (caret.boxId == bId) {
            const LONG inA = joined + caret.offset;
            caret = cut && inA >= cutStart ? CaretMove{bId, bPage, inA - cutStart, true}
                                           : CaretMove{aId, aPage, inA, true};
        } else if (caret.boxId == aId && cut && caret.offset >= cutStart) {
            caret = CaretMove{bId, bPage, caret.offset - cutStart, true};
        }
    }
    return moved ? Pull::kMoved : Pull::kUnchanged;
}

// Text on its way through a run of empty boxes. When a box overflows into an empty box, the
// overflow waits here and every following empty box takes only its own share (whole
// paragraphs until it overflows, the lines that do not fit going back), so a long text poured
// into a chain is laid out about once instead of being handed whole from box to box.
// [taken, length) of `state` has not found its box yet; the box being filled began at
// `boxStart`.
struct Transit {
    HGLOBAL state = 0;
    LONG taken = 0;
    LONG boxStart = 0;
    bool boxSettings = false; // the text carries the first-line indent and tab stops of its box
    LONG lastShare = 0;       // characters the box before took: the next one likely takes as many
    // Filling a box cuts its overflow at once: where the text that goes back begins (-1: not
    // cut), and whether the box owed a paragraph break to the next one before the cut.
    LONG cutStart = -1;
    bool breakBefore = false;
    LONG capacity = 0; // characters the transit's buffers hold without growing
};

void endTransit(Transit& t) {
    if (t.state) DestroyText(t.state);
    t = {};
}

LONG transitRest(const Transit& t) {
    return t.state ? TextLength(t.state) - t.taken : 0;
}

bool startTransit(Transit& t, HGLOBAL chars, HGLOBAL runs) {
    const std::string text = charsOf(chars);
    if (text.empty() || !runs) return false;
    // Inserting into a text walks its paragraph cursor through the paragraphs before the
    // insertion point; a wide transit keeps each paragraph one line for that walk.
    constexpr LONG kTransitWidth = 30000; // text units, 10 m
    const HGLOBAL state = CreateText(0, RECT{0, 0, 1, 1}, kTransitWidth, 1);
    if (!state) return false;
    ReplaceSelection(state, text.c_str(), runs, kReplaceQuiet);
    if (TextLength(state) != static_cast<LONG>(text.size())) {
        DestroyText(state);
        return false;
    }
    t = Transit{};
    t.state = state;
    t.capacity = TextLength(state);
    for (BYTE* item = ChainFirst(runs); item; item = ChainNext(item))
        if (ChainItemLength(item) != kRunItemBytes) t.boxSettings = true;
    return true;
}

// The box settings of a transit's own making are not the text's: only runs go with its text.
void keepRunsOnly(HGLOBAL& runs) {
    for (BYTE* item = ChainFirst(runs); item;) {
        if (ChainItemLength(item) == kRunItemBytes) {
            item = ChainNext(item);
            continue;
        }
        ChainRemove(runs, item);
        item = ChainFirst(runs);
    }
}

// [from, to) of the transit with its styles at `at` in state x. False when memory runs out.
bool copyFromTransit(const Transit& t, LONG from, LONG to, HGLOBAL x, LONG at) {
    if (to <= from) return true;
    ActivateText(t.state);
    const std::string chars(reinterpret_cast<const char*>(ActiveText().charPtr) + from,
                            static_cast<std::size_t>(to - from));
    HGLOBAL runs = BuildRunList(from, to);
    if (!runs) return false;
    if (!t.boxSettings) keepRunsOnly(runs);
    const LONG before = TextLength(x);
    SetSelection(x, at, at);
    ReplaceSelection(x, chars.c_str(), runs, kReplaceQuiet);
    FreeBlock(runs);
    // A refused insertion (out of memory) leaves the text in the transit.
    return TextLength(x) == before + (to - from);
}

// The rest of the transit goes to `at` in x (the start of a box that holds text, or the end
// of the last box); the transit is over.
void flushTransit(Transit& t, HGLOBAL x, LONG at) {
    if (!t.state) return;
    const LONG length = TextLength(t.state);
    if (!copyFromTransit(t, t.taken, length, x, at)) {
        // Out of memory for the styles: the characters at least are kept.
        ActivateText(t.state);
        const std::string chars(reinterpret_cast<const char*>(ActiveText().charPtr) + t.taken,
                                static_cast<std::size_t>(length - t.taken));
        SetSelection(x, at, at);
        ReplaceSelection(x, chars.c_str(), 0, kReplaceQuiet);
    }
    endTransit(t);
}

// The empty box x takes whole paragraphs from the transit, one and then twice as many each
// round, until it overflows (its overflow is cut at once) or the transit is empty (which ends
// it).
void fillFromTransit(Transit& t, HGLOBAL x, LONG height) {
    t.boxStart = t.taken;
    t.cutStart = -1;
    t.breakBefore = boxOf(x).cutAtBreak == kCR;
    const LONG length = TextLength(t.state);
    bool overflows = false;
    // The first round takes the paragraphs that cover a little more than the box before took.
    const LONG guess = std::min(length, t.taken + t.lastShare + t.lastShare / 8);
    for (int count = 1; !overflows && t.taken < length; count *= 2) {
        LONG upTo = paragraphsEnd(t.state, t.taken, count);
        if (count == 1 && upTo < guess) upTo = paragraphsEnd(t.state, guess, 1);
        if (!copyFromTransit(t, t.taken, upTo, x, TextLength(x))) return;
        t.taken = upTo;
        LONG rest = height;
        overflows = CutOverflow(x, &rest, nullptr, nullptr);
        if (overflows) t.cutStart = TextLength(x) + (boxOf(x).cutAtBreak == kCR ? 2 : 0);
    }
    if (!overflows && t.taken >= length) endTransit(t);
}

// More overflow than this (characters) is carried through boxes that hold text too: their
// text joins the end of the transit and they are filled from it like empty boxes, so a long
// text pasted into a full chain is not handed whole from box to box either. Less goes into the
// next box directly, which keeps what is known about the layout of its text.
constexpr LONG kLongOverflow = 16384;

// Makes room for `total` characters in the transit. Text buffers grow to the size asked for;
// the transit grows by doubling instead, so that taking in box after box costs no copy of all
// it holds each time. (A text's buffers never shrink: the room stays after the filler goes.)
void reserveTransit(Transit& t, LONG total) {
    if (total <= t.capacity) return;
    const LONG room = std::max(total, t.capacity * 2);
    const LONG length = TextLength(t.state);
    const std::string filler(static_cast<std::size_t>(room - length), ' ');
    SetSelection(t.state, length, length);
    ReplaceSelection(t.state, filler.c_str(), 0, kReplaceQuiet);
    SetSelection(t.state, length, TextLength(t.state));
    ReplaceSelection(t.state, "", 0, kReplaceQuiet);
    t.capacity = room;
}

// B's text (after the paragraph break A owes it) goes to the end of the transit; B is empty.
// False when memory runs out (nothing changed).
bool absorbNext(Transit& t, HGLOBAL b, bool breakBefore) {
    const LONG length = TextLength(b);
    HGLOBAL runs = 0;
    std::string chars;
    if (length > 0) {
        ActivateText(b);
        chars.assign(reinterpret_cast<const char*>(ActiveText().charPtr),
                     static_cast<std::size_t>(length));
        runs = BuildRunList(0, length);
        if (!runs) return false;
        keepRunsOnly(runs);
    }
    reserveTransit(t, TextLength(t.state) + 2 + length);
    const LONG before = TextLength(t.state);
    if (breakBefore) insertBreakAt(t.state, before);
    insertAt(t.state, TextLength(t.state), chars, runs);
    FreeBlock(runs);
    if (TextLength(t.state) != before + (breakBefore ? 2 : 0) + length) {
        // Out of memory: B keeps its text.
        SetSelection(t.state, before, TextLength(t.state));
        ReplaceSelection(t.state, "", 0, kReplaceQuiet);
        return false;
    }
    SetSelection(b, 0, length);
    ReplaceSelection(b, "", 0, kReplaceQuiet);
    // B keeps its own first-line indent and tab stops, as it would with the text put before
    // its own.
    t.boxSettings = false;
    return true;
}

// A's overflow goes to the start of B. True when something was cut. Into an empty B that is
// owed no paragraph break, or when the overflow is long, the overflow goes by way of the
// transit; B takes its share in its own step. A box filled from the transit gives its overflow
// back to it.
bool flowOn(HGLOBAL a, HGLOBAL b, LONG height, LONG aId, CaretMove& caret, LONG bId, LONG bPage,
            Transit& transit) {
    const bool filled = transit.state && transit.cutStart >= 0;
    const bool breakBefore = filled ? transit.breakBefore : boxOf(a).cutAtBreak == kCR;
    const LONG before = TextLength(b);
    LONG inserted = 0; // characters that now come before B's old text
    LONG cutStart = 0;
    if (transit.state) {
        LONG rest = height;
        const bool cut = filled || CutOverflow(a, &rest, nullptr, nullptr);
        if (cut) {
            cutStart = filled ? transit.cutStart
                              : TextLength(a) + (boxOf(a).cutAtBreak == kCR ? 2 : 0);
            transit.cutStart = -1;
            transit.taken = transit.boxStart + cutStart;
            transit.lastShare = cutStart;
        } else {
            cutStart = TextLength(a);
        }
        inserted = transitRest(transit);
        const bool intoText = before != 0 || breakBefore;
        const bool carried = cut && (!intoText || (inserted >= kLongOverflow &&
                                                   absorbNext(transit, b, breakBefore)));
        if (carried && intoText) inserted += breakBefore ? 2 : 0;
        if (!carried) {
            if (breakBefore) insertBreakAt(b, 0);
            flushTransit(transit, b, 0);
            inserted = TextLength(b) - before;
        }
        if (!cut && inserted == 0) return false;
    } else {
        HGLOBAL chars = 0, runs = 0;
        LONG rest = height;
        if (!CutOverflow(a, &rest, &chars, &runs)) return false;
        cutStart = TextLength(a) + (boxOf(a).cutAtBreak == kCR ? 2 : 0);
        const std::string text = charsOf(chars);
        const bool intoText = before != 0 || breakBefore;
        const bool viaTransit = !intoText || static_cast<LONG>(text.size()) >= kLongOverflow;
        if (viaTransit && startTransit(transit, chars, runs) &&
            (!intoText || absorbNext(transit, b, breakBefore))) {
            inserted = static_cast<LONG>(text.size()) + (breakBefore ? 2 : 0);
            transit.lastShare = cutStart;
        } else {
            endTransit(transit);
            if (breakBefore) insertBreakAt(b, 0);
            insertAt(b, 0, text, runs);
            inserted = TextLength(b) - before;
        }
        FreeBlock(chars);
        FreeBlock(runs);
    }
    if (caret.offset < 0) return true;
    if (caret.boxId == aId && caret.offset >= cutStart)
        caret = CaretMove{bId, bPage, caret.offset - cutStart, true};
    else if (caret.boxId == bId)
        caret = CaretMove{bId, bPage, caret.offset + inserted, true};
    return true;
}

struct Step {
    bool goOn = false;
    LONG nextId = 0;
    LONG nextPage = 0;
    bool linkGone = false; // the next box exists nowhere in the document: the link was cleared
};

void clearNext(HGLOBAL state, LONG page) {
    TextBoxRecord box = boxOf(state);
    box.nextBox = 0;
    setBox(state, box);
    MarkPageChanged(page);
}

// Steps 2 to 6 of a flow pass for box A.
Step flowStep(BYTE* ra, LONG page, const std::vector<LONG>& visited, CaretMove& caret,
              Transit& transit) {
    const RunAroundPageScope scope(page);
    const HGLOBAL a = obj::dataHandle(ra);
    const LONG next = boxOf(a).nextBox;
    // A box without a follower only settles, which the pass does after the walk; it holds
    // whatever text is still on its way.
    if (next == 0) {
        flushTransit(transit, a, TextLength(a));
        return {};
    }
    syncToBounds(ra, page);
    const bool fixed = (GetOptions(a) & kBoxFixedHeight) != 0;
    const LONG height = boxHeight(ra);
    LinkedBox found;
    if (contains(visited, next) || !FindLinkedBox(next, true, page, found) ||
        !isTextBox(found.record)) {
        clearNext(a, page);
        flushTransit(transit, a, TextLength(a));
        Step end;
        end.linkGone = !contains(visited, next);
        return end;
    }
    if (transit.state) fillFromTransit(transit, a, height);
    // A box the transit still has text for was filled until it overflowed.
    const LONG needed = transit.state ? height + 1 : neededHeight(a, fixed);
    const HGLOBAL b = obj::dataHandle(found.record);
    syncToBounds(found.record, found.page);
    bool changed = false;
    if (needed <= height) {
        const Pull pull = pullBack(a, b, height, obj::id(ra), page, next, found.page, caret);
        // An empty next box passes the question on, so that text behind it comes forward.
        if (pull == Pull::kNothing) return boxOf(b).nextBox ? Step{true, next, found.page} : Step{};
        changed = pull == Pull::kMoved;
    } else {
        changed = flowOn(a, b, height, obj::id(ra), caret, next, found.page, transit);
    }
    if (!fixed) neededHeight(a, false);
    // B keeps its text where it began: every box after it holds what it held before.
    if (!changed) return {};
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

bool lookOnPage(LONG id, LONG page, LinkedBox& out) {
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
    return false;
}

// The pages of the document of the same kind as `fromPage` (ordinary or master pages) that
// lie further than the nearest ones searched first: those in the link's direction, nearest
// first, then those on the other side.
std::vector<LONG> farPages(LONG fromPage, bool forward) {
    std::vector<LONG> all;
    ForEachPageRecord(
        [](PageRecord& p, void* context) {
            static_cast<std::vector<LONG>*>(context)->push_back(p.number);
            return false;
        },
        &all);
    const LONG step = stepPage(fromPage, forward) - fromPage;
    std::vector<LONG> ahead, behind;
    for (LONG p : all) {
        if (p == 0 || (p < 0) != (fromPage < 0)) continue;
        const LONG distance = (p - fromPage) * step;
        if (distance > kLinkSearchPages) ahead.push_back(p);
        else if (distance < 0) behind.push_back(p);
    }
    const auto nearest = [fromPage](LONG x, LONG y) {
        return std::abs(x - fromPage) < std::abs(y - fromPage);
    };
    for (std::vector<LONG>* v : {&ahead, &behind}) {
        std::sort(v->begin(), v->end(), nearest);
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    ahead.insert(ahead.end(), behind.begin(), behind.end());
    return ahead;
}

// A link of the pass led to a box that exists nowhere in the document; it was cleared and the
// text stays in the box before the cut, which now ends the chain. The user hears of it once.
void reportCutChain(LONG page) {
    char format[256] = {};
    char caption[64] = {};
    LoadString(0, kChainCutMessage, format, sizeof format);
    LoadString(0, kCaptionString, caption, sizeof caption);
    char message[320] = {};
    std::snprintf(message, sizeof message, format, static_cast<long>(page));
    MessageBox(Doc().viewWindow, message, caption, MB_OK | MB_ICONEXCLAMATION);
}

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

bool FindLinkedBox(LONG id, bool forward, LONG fromPage, LinkedBox& out) {
    out = {};
    if (id == 0) return false;
    LONG page = fromPage;
    for (LONG tried = 0; tried <= kLinkSearchPages && page != 0; ++tried) {
        if (lookOnPage(id, page, out)) return true;
        page = stepPage(page, forward);
        if (page == fromPage) break;
    }
    // Pages may have been inserted between two linked boxes: the rest of the document is
    // searched too, so that a chain never falls apart for the distance between its boxes.
    for (LONG far : farPages(fromPage, forward)) {
        const bool inMemory = isCurrent(far) || PageIsCached(far);
        if (lookOnPage(id, far, out)) return true;
        // A page read only to look for the box leaves memory again.
        if (!inMemory) ReleaseCachedPage(far);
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
    if (obj::extraHandle(record) != 0 || (GetOptions(obj::dataHandle(record)) & kBoxOnPath)) return;
    std::vector<LONG> visited;
    CaretMove caret = caretOfEditing();
    BYTE* r = record;
    BYTE* last = record;
    LONG lastPage = page;
    bool leftPage = false;
    bool linkGone = false;
    Transit transit;
    while (r) {
        visited.push_back(obj::id(r));
        last = r;
        lastPage = page;
        const Step step = flowStep(r, page, visited, caret, transit);
        linkGone = step.linkGone;
        if (!step.goOn) break;
        LinkedBox b;
        if (!FindLinkedBox(step.nextId, true, step.nextPage, b)) break;
        r = b.record;
        page = b.page;
        if (!isCurrent(page)) leftPage = true;
    }
    // Text still on its way stays in the last box the pass reached.
    if (last) flushTransit(transit, obj::dataHandle(last), TextLength(obj::dataHandle(last)));
    if (last) settleBox(last, lastPage);
    if (leftPage) ShowStatus(0);
    moveCaret(caret);
    g_passBoxes = static_cast<int>(visited.size());
    if (linkGone) reportCutChain(lastPage);
}

int LastFlowPassBoxes() {
    return g_passBoxes;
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

// Text states and the one way their characters change.
#include <algorithm>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "foundation/blocks.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/messages.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/storage_internal.h"

namespace text {
namespace {

// Edits text states through a single working copy: ActivateText copies the old active state back
// into its block and loads the requested one here, and the other functions then work on this copy.
// A state's own block is therefore stale while it is active. ReplaceSelection is where characters
// change; it keeps the character buffer and the parallel attribute words in step, then drops
// cached layout and redisplays when the edit is interactive. Functions taking a handle activate it
// first, since whichever state was used last may still be loaded.
TextState g_work;
// Zero means that no block owns g_work, so saveActive writes nothing back.
HGLOBAL g_active = 0;
int g_liveStates = 0;

constexpr UINT kTextOverflowMessage = 1326;
constexpr DWORD kStateSlack = 32;
constexpr LONG kMaxIndentSource = 60;

// ActivateText refuses a block smaller than TextState, so the size never falls below that
// structure plus slack.
DWORD stateBlockSize() {
    return std::max<DWORD>(kTextStateBlockBytes, sizeof(TextState) + kStateSlack);
}

// The buffer addresses are copied too, but ActivateText fetches them afresh through
// LockTextBuffers when the state is loaded again.
void saveActive() {
    if (!g_active) return;
    void* p = GlobalLock(g_active);
    if (p) std::memcpy(p, &g_work, sizeof(TextState));
    GlobalUnlock(g_active);
}

// Turns a zoom into a percentage, where 300 gives 100 and 150 gives 50. Zoom 0 also counts as 100,
// and tiny zooms such as 2 are held at 1 so that the scale never becomes zero.
WORD scaleOf(WORD zoom) {
    return zoom == 0 ? 100 : static_cast<WORD>(std::max(1, zoom / 3));
}

void beep() {
    MessageBeep(static_cast<UINT>(-1));
}

} // namespace

// The reference stays the same object, but activating another state replaces its contents, so
// values read through it must be read again after any call that may activate.
TextState& ActiveText() {
    return g_work;
}

HGLOBAL ActiveHandle() {
    return g_active;
}

int LiveTextStates() {
    return g_liveStates;
}

void LockTextBuffers() {
    TextState& t = g_work;
    t.charPtr = t.chars ? static_cast<BYTE*>(GlobalLock(t.chars)) : nullptr;
    t.attrPtr = t.attrs ? static_cast<WORD*>(GlobalLock(t.attrs)) : nullptr;
    t.stylePtr = t.styles ? static_cast<BYTE*>(GlobalLock(t.styles)) : nullptr;
}

// Returns 1 even when the block cannot be loaded; callers learn of failure by comparing g_active
// with their handle. Re-activating the current state only refreshes the buffer pointers, because
// copying the block in again would overwrite newer edits in g_work.
int ActivateText(HGLOBAL state) {
    if (state != 0 && state == g_active) {
        LockTextBuffers();
        return 1;
    }
    saveActive();
    g_active = 0;
    if (state == 0) return 1;
    const void* p = GlobalLock(state);
    if (p && GlobalSize(state) >= sizeof(TextState)) {
        std::memcpy(&g_work, p, sizeof(TextState));
        g_active = state;
        LockTextBuffers();
    }
    GlobalUnlock(state);
    return 1;
}

// Clears the cached height of the paragraph holding the position by zeroing the word of the next
// CR. The last paragraph has no CR, so nothing is cleared for it.
void ClearParagraphHeightAt(LONG position) {
    TextState& t = g_work;
    for (LONG p = std::max<LONG>(0, position); p < t.length; ++p) {
        if (t.charPtr[p] == kCR) {
            t.attrPtr[p] = 0;
            return;
        }
    }
}

void ForgetLayout() {
    InvalidateLayoutCache();
    g_work.overflowY = kOverflowUnknown;
}

HGLOBAL CreateText(HWND window, const RECT& box, LONG widthTU, LONG heightTU) {
    HGLOBAL block = GlobalAlloc(GHND, stateBlockSize());
    if (!block) return 0;
    saveActive();
    g_work = TextState{};
    // The block becomes active before the first style is added, because the style table belongs to
    // the active state.
    g_active = block;
    TextState& t = g_work;
    t.self = block;
    t.window = window;
    t.chars = GlobalAlloc(GHND, 32);
    t.attrs = GlobalAlloc(GHND, 32);
    if (!t.chars || !t.attrs || FindOrAddStyle(CurrentCharFormat()) < 0) {
        FreeBlock(t.chars);
        FreeBlock(t.attrs);
        FreeBlock(t.styles);
        g_work = TextState{};
        // With no active handle left, a later saveActive cannot write into the block freed on the
        // next line.
        g_active = 0;
        GlobalFree(block);
        return 0;
    }
    LockTextBuffers();
    t.scaleX = scaleOf(Doc().zoomX);
    t.scaleY = scaleOf(Doc().zoomY);
    t.screenBox = box;
    t.widthTU = widthTU;
    t.heightTU = heightTU;
    t.overflowY = kOverflowUnknown;
    int height = CurrentCharFormat().font.lfHeight;
    // The sign of the font height is ignored: a height of -240 at scale 50 gives (240 + 2) * 50 /
    // 100 = 121.
    t.caretStart.height = t.caretEnd.height = (std::abs(height) + 2) * t.scaleY / 100;
    ++g_liveStates;
    ReserveSegments();
    // The new box's height is settled against its (empty) text by the overflow message.
    t.box.options |= kBoxFixedHeight;
    InvalidateLayoutCache();
    GoToParagraph(0);
    if (window) PostMessage(window, kTextOverflowMessage, block, 0);
    // The posted message is handled later, so the option holds only for the layout call above and
    // is already off in the copy saved below.
    t.box.options &= static_cast<WORD>(~kBoxFixedHeight);
    saveActive();
    return block;
}

// Activating first brings the right buffer handles into g_work. The active handle is cleared
// before the block is freed, so the next activation does not save into it. The shared segments go
// with the last live state.
void DestroyText(HGLOBAL state) {
    if (!state) return;
    ActivateText(state);
    if (g_active != state) return;
    DropStyleTable();
    FreeBlock(g_work.chars);
    FreeBlock(g_work.attrs);
    InvalidateLayoutCache();
    g_work = TextState{};
    g_active = 0;
    GlobalFree(state);
    if (--g_liveStates <= 0) {
        g_liveStates = 0;
        FreeSegments();
    }
}

// Needed whenever something that affects every paragraph changes, such as width, scale or tabs.
// Words of other characters are style indexes and must stay.
void ClearParagraphHeights() {
    TextState& t = g_work;
    for (LONG p = 0; p < t.length; ++p)
        if (t.charPtr[p] == kCR) t.attrPtr[p] = 0;
    ForgetLayout();
}

void ResizeText(HGLOBAL state, const RECT& box, LONG widthTU, LONG heightTU) {
    ActivateText(state);
    if (g_active != state) return;
    TextState& t = g_work;
    // Paragraph heights depend on the width and, through run-around, on where the box stands:
    // a box that only grows or shrinks downwards keeps them, so typing into a long box whose
    // height follows its text does not lay it all out again.
    const bool widthChanged =
        t.widthTU != widthTU || t.screenBox.left != box.left || t.screenBox.top != box.top;
    const bool heightChanged = t.heightTU != heightTU;
    t.screenBox = box;
    t.widthTU = widthTU;
    t.heightTU = heightTU;
    // Each resize or move lifts this option, even when the rectangle is unchanged.
    t.box.options &= static_cast<WORD>(~kBoxNoRunAround);
    if (widthChanged) {
        ClearParagraphHeights();
        GoToParagraph(0);
    } else if (heightChanged) {
        // What fits into the box is asked again; the lines themselves stay as they are.
        t.overflowY = kOverflowUnknown;
    }
}

void SetTextScale(HGLOBAL state, WORD scaleX, WORD scaleY) {
    ActivateText(state);
    if (g_active != state) return;
    // An unchanged scale returns early, keeping the fonts and paragraph heights already worked
    // out.
    if (g_work.scaleX == scaleX && g_work.scaleY == scaleY) return;
    g_work.scaleX = scaleX;
    g_work.scaleY = scaleY;
    DeleteStyleFonts();
    ClearParagraphHeights();
}

// Unlike a change of scale, a new angle keeps the cached paragraph heights; only the fonts and the
// layout cache are dropped.
void SetTextAngle(HGLOBAL state, std::int16_t angle) {
    ActivateText(state);
    if (g_active != state || g_work.angle == angle) return;
    g_work.angle = angle;
    DeleteStyleFonts();
    InvalidateLayoutCache();
}

namespace {

// Keeps a CR LF pair whole: in "a", CR, LF, "b", position 2 lies inside the pair and becomes 3.
// Other positions come back unchanged.
LONG pastLf(LONG p) {
    const TextState& t = g_work;
    if (p > 0 && p < t.length && t.charPtr[p] == kLF && t.charPtr[p - 1] == kCR) return p + 1;
    return p;
}

void orderSelection() {
    TextState& t = g_work;
    if (t.selStart > t.selEnd) {
        std::swap(t.selStart, t.selEnd);
        // The caret geometry belongs to its end of the selection and has to change places with it.
        std::swap(t.caretStart, t.caretEnd);
    }
}

bool rangeHasCr(LONG a, LONG b) {
    for (LONG p = a; p < b; ++p)
        if (g_work.charPtr[p] == kCR) return true;
    return false;
}

// The bytes to insert: the source up to its zero or Ctrl-Z, CRs followed by LFs without a run
// list, the automatic indentation in mode 11. False when the fixed line count refuses it.
std::vector<BYTE> insertionOf(const char* source, bool withRuns, int mode) {
    const TextState& t = g_work;
    bool fixedLines = (t.box.options & kBoxFixedLineCount) != 0;
    std::vector<BYTE> out;
    if (!source) return out;
    const BYTE* s = reinterpret_cast<const BYTE*>(source);
    std::size_t n = 0;
    while (s[n] != 0 && s[n] != kCtrlZ)
        ++n;
    for (std::size_t i = 0; i < n; ++i) {
        BYTE c = s[i];
        if (withRuns) {
            out.push_back(c);
            continue;
        }
        // In a box with a fixed line count the insertion stops at the first CR, but the bytes
        // before it are still inserted.
        if (c == kCR && fixedLines) {
            beep();
            break;
        }
        out.push_back(c);
        if (c == kCR) {
            out.push_back(kLF);
            ++i; // the byte after a CR always becomes the LF
        }
    }
    // After a typed return, the blanks that open the current paragraph are repeated. The limit
    // counts the whole insertion, so a plain CR LF can be followed by at most 58 of them. This
    // reads the old text, hence before any removal.
    if (mode == kReplaceReturn && !fixedLines && !out.empty() && out.back() == kLF) {
        LONG p = t.selStart;
        while (p > 0 && t.charPtr[p - 1] != kLF)
            --p;
        while (p < t.length && (t.charPtr[p] == ' ' || t.charPtr[p] == '\t') &&
               static_cast<LONG>(out.size()) < kMaxIndentSource)
            out.push_back(t.charPtr[p++]);
    }
    return out;
}

// Makes both buffers large enough for `finalLength` characters; false leaves them as they were.
bool makeRoom(LONG finalLength) {
    TextState& t = g_work;
    // The margin covers the terminating zero and its word: 100 characters ask for 134 character
    // bytes and 240 attribute bytes.
    DWORD charBytes = static_cast<DWORD>(finalLength) + 34;
    DWORD attrBytes = (static_cast<DWORD>(finalLength) + 20) * 2;
    if (GlobalSize(t.attrs) < attrBytes && !GlobalReAlloc(t.attrs, attrBytes, GMEM_MOVEABLE))
        return false;
    if (GlobalSize(t.chars) < charBytes && !GlobalReAlloc(t.chars, charBytes, GMEM_MOVEABLE))
        return false;
    // Growing a block may move it, so both pointers are fetched again before anyone writes.
    LockTextBuffers();
    return true;
}

// Expects an ordered range within the text. With length 10, removing [2, 5) moves 6 entries,
// terminator included, and leaves length 7.
void removeRange(LONG a, LONG b) {
    TextState& t = g_work;
    LONG n = b - a;
    // The terminating zero and its word move with the tail.
    std::memmove(t.charPtr + a, t.charPtr + b, static_cast<std::size_t>(t.length - b + 1));
    std::memmove(t.attrPtr + a, t.attrPtr + b, static_cast<std::size_t>(t.length - b + 1) * 2);
    t.length -= n;
    t.selEnd = t.selStart;
}

// The style typed text takes, looked up in the text before the insertion: the pending style,
// else that of the character before the insertion point (of the LF when that is a CR). At the
// very start one character takes the old first character's style, more take style 0.
WORD inheritedStyle(LONG at, LONG n) {
    TextState& t = g_work;
    if (PendingStyleValid(t.pendingStyle)) {
        // When the style cannot be added, the text falls back to style 0.
        int s = FindOrAddStyle(t.pendingStyle);
        return static_cast<WORD>(s < 0 ? 0 : s);
    }
    if (at > 0) {
        LONG before = t.charPtr[at - 1] == kCR ? at : at - 1;
        return static_cast<WORD>(StyleIndexAt(before));
    }
    if (n == 1 && t.length > 0) return static_cast<WORD>(StyleIndexAt(0));
    return 0;
}

// The terminator's word repeats the last character's style, so a lookup at the text end finds one.
// After a CR it is 0, since a CR's word holds a height rather than a style.
void finishTail() {
    TextState& t = g_work;
    t.charPtr[t.length] = 0;
    t.attrPtr[t.length] = t.length > 0 ? t.attrPtr[t.length - 1] : 0;
    if (t.length > 0 && t.charPtr[t.length - 1] == kCR) t.attrPtr[t.length] = 0;
}

} // namespace

// Replaces the selection in a fixed order: limits are checked and room is made while the old text
// is intact, then the range is removed, the new bytes go in, and the tail, cached heights and
// layout are brought up to date. A refused edit beeps and leaves the characters alone.
int ReplaceSelection(HGLOBAL state, const char* source, HGLOBAL runList, int mode) {
    ActivateText(state);
    if (g_active != state || !g_work.charPtr) return 1;
    TextState& t = g_work;
    orderSelection();
    t.selStart = std::clamp<LONG>(pastLf(t.selStart), 0, t.length);
    t.selEnd = std::clamp<LONG>(pastLf(t.selEnd), t.selStart, t.length);
    ParagraphOfPosition(t.selStart);
    // Taken before the edit so that RedisplayEdit can be told the paragraph's former height.
    const WORD heightBefore = t.paraHeight;
    LONG start = t.selStart;
    LONG removed = t.selEnd - t.selStart;
    // Deleting a CR would lower the number of lines, which such a box does not allow.
    if (removed > 0 && (t.box.options & kBoxFixedLineCount) && rangeHasCr(start, t.selEnd)) {
        beep();
        return 1;
    }
    std::vector<BYTE> bytes = insertionOf(source, runList != 0, mode);
    LONG n = static_cast<LONG>(bytes.size());
    if (removed == 0 && n == 0) return 1;
    // Room first: a failed insertion must not lose the selected text.
    if (!makeRoom(t.length - removed + n)) {
        beep();
        return 1;
    }
    // Deleting a CR with its LF counts as removing a single character for the incremental path.
    bool pair = removed == 2 && t.charPtr[start] == kCR;
    bool incremental =
        (removed == 0 && n == 1 && bytes[0] != kCR) || (n == 0 && (removed == 1 || pair));
    const bool interactive = mode == kReplaceInteractive || mode == kReplaceReturn;
    // Paragraph breaks that come or go move every line below the change.
    const bool breaksChanged =
        rangeHasCr(start, t.selEnd) || std::find(bytes.begin(), bytes.end(), kCR) != bytes.end();
    // Has to run while the buffers still hold the old text.
    if (incremental || interactive) BeginIncrementalEdit(start, removed, n, incremental);
    if (removed > 0) {
        LONG first = start;
        // A CR's word is a height, so the style is taken from the character after it.
        if (t.charPtr[first] == kCR && first + 1 < t.length) ++first;
        // Text that replaces a selection takes the style of the first removed character, because
        // inheritedStyle looks at the pending style first.
        t.pendingStyle = StyleAt(StyleIndexAt(first));
        removeRange(start, t.selEnd);
    }
    if (n > 0) {
        // Looked up before the tail moves, while the neighbouring characters are still at their
        // old positions.
        WORD style = runList ? 0 : inheritedStyle(start, n);
        std::memmove(t.charPtr + start + n, t.charPtr + start,
                     static_cast<std::size_t>(t.length - start + 1));
        std::memmove(t.attrPtr + start + n, t.attrPtr + start,
                     static_cast<std::size_t>(t.length - start + 1) * 2);
        std::memcpy(t.charPtr + start, bytes.data(), bytes.size());
        std::fill(t.attrPtr + start, t.attrPtr + start + n, WORD{0});
        bool wasEmpty = t.length == 0;
        t.length += n;
        if (runList) {
            // An empty text has no characters that use the old styles, so the table can start
            // afresh with those of the run list.
            if (wasEmpty) {
                DropStyleTable();
                LockTextBuffers();
            }
            ApplyRunList(runList, start, start + n);
            // Makes sure the table has an entry even if the run list added none, as the new
            // characters' words start at index 0.
            if (t.styleMax < 0) FindOrAddStyle(CurrentCharFormat());
        } else {
            for (LONG p = start; p < start + n; ++p)
                t.attrPtr[p] = t.charPtr[p] == kCR ? 0 : style;
        }
        LockTextBuffers();
    }
    t.selStart = t.selEnd = start + n;
    finishTail();
    // Inserted CRs already carry 0; this clears the CR that ends the paragraph after the
    // insertion.
    ClearParagraphHeightAt(start + n);
    ForgetLayout();
    if (incremental) ResumeIncrementalEdit();
    if (interactive) {
        t.lastEdit = start;
        RedisplayEdit(start, heightBefore, breaksChanged);
        // Repainting may have activated the other boxes of the view.
        ActivateText(state);
        if (t.overflowY != 0) {
            TextHeight(state, (t.box.options & kBoxHeightFollows) ? kHeightAdopt : kHeightToBottom);
            if (t.window) PostMessage(t.window, kTextOverflowMessage, state, 0);
        }
    }
    // An emptied text keeps its pending style, since no neighbour is left for the next typed
    // character to inherit from.
    if (t.length > 0) t.pendingStyle.font.lfHeight = 0;
    return 1;
}

// The anchor may lie after the end; the direction is kept here and only ReplaceSelection puts the
// two in order.
void SetSelection(HGLOBAL state, LONG anchor, LONG end) {
    ActivateText(state);
    if (g_active != state) return;
    g_work.selStart = std::clamp<LONG>(pastLf(anchor), 0, g_work.length);
    g_work.selEnd = std::clamp<LONG>(pastLf(end), 0, g_work.length);
}

void GetSelection(HGLOBAL state, LONG* anchor, LONG* end) {
    ActivateText(state);
    if (anchor) *anchor = g_work.selStart;
    if (end) *end = g_work.selEnd;
}

LONG TextLength(HGLOBAL state) {
    ActivateText(state);
    return g_active == state ? g_work.length : 0;
}

HGLOBAL GetBoxRecord(HGLOBAL state, TextBoxRecord* box) {
    ActivateText(state);
    if (box && g_active == state) *box = g_work.box;
    return state;
}

// Only stores the record; cached heights and layout are left as they are.
HGLOBAL SetBoxRecord(HGLOBAL state, const TextBoxRecord& box) {
    ActivateText(state);
    if (g_active == state) g_work.box = box;
    return state;
}

WORD GetOptions(HGLOBAL state) {
    ActivateText(state);
    return g_active == state ? g_work.box.options : 0;
}

void SetOptions(HGLOBAL state, WORD options) {
    ActivateText(state);
    if (g_active == state) g_work.box.options = options;
}

void SetTabs(HGLOBAL state, std::int16_t firstIndent, const WORD tabs[kTabStops]) {
    ActivateText(state);
    if (g_active != state) return;
    g_work.firstIndent = firstIndent;
    // The size comes from the member because the array parameter is really a pointer; the caller
    // must supply a full set of tab stops.
    std::memcpy(g_work.tabs, tabs, sizeof g_work.tabs);
    ClearParagraphHeights();
}

} // namespace text

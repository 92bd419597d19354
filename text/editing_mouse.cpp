// The mouse in the edited box: the character under a point (also in a turned box and on a
// path), what a click means, clicks with and without Shift, drag selection with automatic
// scrolling, double clicks on words and triple clicks (or a click into the left margin) on
// paragraphs, and a click into an empty box of a chain, which edits the end of the text before
// it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "platform/kernel/codepage.h"
#include "platform/user/clock.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/text_path.h"
#include "view/tracking.h"
#include "view/view_layout.h"

namespace text {
namespace {

constexpr DWORD kTripleClickMs = 200;
constexpr LONG kScrollMargin = 16;
constexpr WORD kTextTool = 400;

LONG scaled(LONG units, int scale) {
    return static_cast<LONG>(static_cast<long long>(units) * scale / 100);
}

// A double click on a box: a further press on it within the wait makes a triple click.
struct DoubleClickMemory {
    HGLOBAL state = 0;
    DWORD time = 0;
};
DoubleClickMemory g_doubleClick;

// The point turned back by the box's angle around its centre.
POINT unrotated(const TextState& t, POINT p) {
    if (t.angle == 0) return p;
    const double cx = (static_cast<double>(t.screenBox.left) + t.screenBox.right) / 2;
    const double cy = (static_cast<double>(t.screenBox.top) + t.screenBox.bottom) / 2;
    const double a = t.angle * M_PI / 1800.0;
    const double dx = p.x - cx, dy = p.y - cy;
    return POINT{static_cast<LONG>(std::lround(cx + dx * std::cos(a) - dy * std::sin(a))),
                 static_cast<LONG>(std::lround(cy + dx * std::sin(a) + dy * std::cos(a)))};
}

// Index range [first, last] of the segments of the line that holds y (box pixels).
void lineAt(LONG y, int& first, int& last) {
    const TextState& t = ActiveText();
    const LineSegment* segs = Segments();
    const int n = SegmentCount();
    int chosen = n - 1;
    for (int i = 0; i < n; ++i)
        if (scaled(t.paraTop + segs[i].lineTop + segs[i].lineHeight, t.scaleY) > y) {
            chosen = i;
            break;
        }
    first = last = chosen;
    while (first > 0 && segs[first - 1].lineTop == segs[chosen].lineTop)
        --first;
    while (last + 1 < n && segs[last + 1].lineTop == segs[chosen].lineTop)
        ++last;
}

LONG positionInSegment(const LineSegment& s, LONG x) {
    const TextState& t = ActiveText();
    if (s.count == 0) return s.start;
    const LONG left = scaled(s.x, t.scaleX);
    if (t.charPtr[s.start] == '\t')
        return x > left + scaled(s.width, t.scaleX) / 2 ? s.start + s.count : s.start;
    SelectStyleFont(static_cast<LONG>(s.start));
    const char* chars = reinterpret_cast<const char*>(t.charPtr + s.start);
    LONG before = left;
    LONG found = static_cast<LONG>(s.start + s.count);
    for (int k = 1; k <= s.count; ++k) {
        const LONG after = scaled(s.x + MeasureText(chars, k), t.scaleX);
        if (x < after) {
            found = static_cast<LONG>(s.start) + (x > (before + after) / 2 ? k : k - 1);
            break;
        }
        before = after;
    }
    ReleaseMeasuringFont();
    return found;
}

// The hit position goes into the state with its paragraph, column and caret geometry.
LONG noteHit(LONG position) {
    TextState& t = ActiveText();
    ParagraphOfPosition(position);
    t.hitPos = position;
    t.caretPara = t.paraIndex;
    t.caretColumn = position - t.paraStart;
    t.caretHit = CaretGeometry(position);
    return position;
}

void selectParagraph(HGLOBAL state, LONG position) {
    ParagraphOfPosition(position);
    const TextState& t = ActiveText();
    SelectText(state, t.paraStart, t.paraStart + t.paraLength, 0);
}

void selectWord(HGLOBAL state, LONG position) {
    const TextState& t = ActiveText();
    LONG a = position, b = position;
    while (a > 0 && IsWordCharacter(t.charPtr[a - 1]))
        --a;
    while (b < t.length && IsWordCharacter(t.charPtr[b]))
        ++b;
    SelectText(state, a, b, 0);
}

struct DragSelection {
    HGLOBAL state = 0;
    LONG anchor = 0;
};

LONG scrollBy(HWND view, UINT message, LONG amount) {
    const DocumentRecord& before = Doc();
    const LONG was = message == kScrollViewVertically ? before.scrollY : before.scrollX;
    SendMessage(view, message, 0, static_cast<LPARAM>(amount));
    SelectDocument(view);
    const LONG now = message == kScrollViewVertically ? Doc().scrollY : Doc().scrollX;
    return now - was;
}

// Scrolls towards a pointer outside the client area shrunk by the margin; true when it did.
bool autoScroll(TrackContext& ctx, HGLOBAL state) {
    RECT c{};
    GetClientRect(ctx.view, &c);
    const POINT p = ctx.pointer;
    LONG dy = 0, dx = 0;
    if (p.y < c.top + kScrollMargin)
        dy = scrollBy(ctx.view, kScrollViewVertically, p.y - (c.top + kScrollMargin));
    else if (p.y > c.bottom - kScrollMargin)
        dy = scrollBy(ctx.view, kScrollViewVertically, p.y - (c.bottom - kScrollMargin));
    if (p.x < c.left + kScrollMargin)
        dx = scrollBy(ctx.view, kScrollViewHorizontally, p.x - (c.left + kScrollMargin));
    else if (p.x > c.right - kScrollMargin)
        dx = scrollBy(ctx.view, kScrollViewHorizontally, p.x - (c.right - kScrollMargin));
    if (p.y < c.top)
        SetProgramCursor("curn");
    else if (p.y >= c.bottom)
        SetProgramCursor("curs");
    else if (p.x >= c.right)
        SetProgramCursor("curo");
    else if (p.x < c.left)
        SetProgramCursor("curw");
    if (dx == 0 && dy == 0) return false;
    SyncTextGeometry(state);
    return true;
}

int dragCallback(TrackContext& ctx) {
    auto* drag = static_cast<DragSelection*>(ctx.data);
    switch (ctx.phase) {
    case track::kErase:
    case track::kKeepGoing:
        if (autoScroll(ctx, drag->state)) ctx.phase = track::kKeepGoing;
        return 0;
    case track::kDraw:
    case track::kEnd: {
        const LONG hit = TextHitTest(drag->state, ctx.pointer);
        SelectText(drag->state, drag->anchor, hit, 0);
        return 0;
    }
    default:
        return 0;
    }
}

void trackSelection(HGLOBAL state, POINT start) {
    DragSelection drag{state, ActiveText().selStart};
    TrackContext ctx;
    ctx.data = &drag;
    TrackMouse(ActiveText().window, start, nullptr, dragCallback, ctx);
}

} // namespace

bool IsWordCharacter(BYTE c) {
    return c == '_' || IsCharAlphaNumeric(static_cast<char>(c));
}

LONG TextHitTest(HGLOBAL state, POINT point) {
    ActivateText(state);
    TextState& t = ActiveText();
    if (ActiveHandle() != state || !t.charPtr) return 0;
    if (t.box.options & kBoxOnPath) {
        const LONG onPath = NearestPathPosition(state, point);
        if (onPath >= 0) return noteHit(onPath);
    }
    const POINT p = unrotated(t, point);
    LONG x = p.x;
    if (!(t.box.options & kBoxOnPath)) x = std::min<LONG>(x, t.screenBox.right - 1);
    x -= t.screenBox.left;
    const LONG y = p.y - t.screenBox.top;
    if (y < 0)
        GoToParagraph(0);
    else
        ParagraphAtY(y); // below the text the cursor stays on the last paragraph
    LayoutParagraph();
    int first = 0, last = -1;
    lineAt(y, first, last);
    LONG position = t.paraStart;
    if (last >= 0) {
        const LineSegment* segs = Segments();
        int chosen = last;
        if (x < scaled(segs[first].x, t.scaleX)) chosen = first;
        for (int i = first; i <= last; ++i) {
            const LONG left = scaled(segs[i].x, t.scaleX);
            if (x >= left && x < left + scaled(segs[i].width, t.scaleX)) {
                chosen = i;
                break;
            }
        }
        position = positionInSegment(segs[chosen], x);
    }
    position = std::clamp<LONG>(position, t.paraStart, t.paraStart + t.paraLength);
    return noteHit(position);
}

int ClickAnswer(HGLOBAL state, POINT point) {
    if (Doc().tool != kTextTool || !state) return 0;
    ActivateText(state);
    const TextState& t = ActiveText();
    if (state == EditedText() && t.selStart != t.selEnd) {
        const LONG lo = std::min(t.selStart, t.selEnd), hi = std::max(t.selStart, t.selEnd);
        const LONG hit = TextHitTest(state, point);
        if (hit > lo && hit < hi) return 2;
    }
    if (GetOptions(state) & kBoxNotSelectable) return 0;
    // A path text has no left margin to select paragraphs by.
    if (GetOptions(state) & kBoxOnPath) return 1;
    // The margin lies left of the turned box's own left edge.
    return unrotated(t, point).x >= t.screenBox.left - 2 ? 1 : 4;
}

void TextMouse(HGLOBAL state, UINT message, POINT point) {
    if (!state || state != EditedText()) return;
    if (EditEndOfTextBefore(state)) return;
    SyncTextGeometry(state);
    ActivateText(state);
    const LONG hit = TextHitTest(state, point);
    const bool tripleClick = message == WM_LBUTTONDOWN && g_doubleClick.state == state &&
                             GetTickCount() - g_doubleClick.time <= kTripleClickMs;
    g_doubleClick = {};
    if (message == kParagraphRequest || tripleClick) {
        selectParagraph(state, hit);
    } else if (message == WM_LBUTTONDBLCLK) {
        selectWord(state, hit);
        g_doubleClick = {state, GetTickCount()};
    } else if (ClickAnswer(state, point) == 2 &&
               (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)) {
        DragSelectedText(state, message, point, hit);
        // The text may have gone into another box or document, which is edited now.
        if (EditedText() != state) return;
    } else {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        ActivateText(state);
        SelectText(state, shift ? ActiveText().selStart : hit, hit, 0);
        trackSelection(state, point);
    }
    SyncTextGeometry(state);
    ActivateText(state);
    UpdateCaretGeometry();
    ShowTextCaret();
    if (ActiveText().selStart == ActiveText().selEnd) ScrollToCaret(0);
    ShowCaretPosition();
}

} // namespace text

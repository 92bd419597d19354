// The keyboard in the edited box: typed characters, caret movement with and without Shift and
// Control, and the view messages that editing takes over while a box is being edited.
#include <algorithm>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/text_path.h"
#include "ui/scroll_bar.h"
#include "view/undo.h"
#include "view/view_layout.h"

namespace text {
namespace {

constexpr UINT kBeepDefault = 0xFFFFFFFF;
constexpr UINT kFirstCursorKey = 12000;
constexpr UINT kPageUpKey = 12006;
constexpr UINT kPageDownKey = 12007;
constexpr UINT kToolCommand = 3005;
constexpr WORD kTextTool = 400;

LONG documentUnits(LONG textUnits) {
    return RoundToInt(textUnits * (100.0 / 3.0));
}

bool isCrLfBefore(const TextState& t, LONG p) {
    return p >= 2 && t.charPtr[p - 1] == kLF && t.charPtr[p - 2] == kCR;
}
bool isCrLfAt(const TextState& t, LONG p) {
    return p + 1 < t.length && t.charPtr[p] == kCR && t.charPtr[p + 1] == kLF;
}

LONG stepLeft(const TextState& t, LONG p, bool control) {
    if (p <= 0) return 0;
    if (!control) return isCrLfBefore(t, p) ? p - 2 : p - 1;
    const bool word = IsWordCharacter(t.charPtr[p - 1]);
    while (p > 0 && IsWordCharacter(t.charPtr[p - 1]) == word)
        --p;
    return p;
}

LONG stepRight(const TextState& t, LONG p, bool control) {
    if (p >= t.length) return t.length;
    if (!control) return isCrLfAt(t, p) ? p + 2 : p + 1;
    const bool word = IsWordCharacter(t.charPtr[p]);
    while (p < t.length && IsWordCharacter(t.charPtr[p]) == word)
        ++p;
    return p;
}

// Where a caret at `from` goes for the kind (the box's geometry is current).
LONG targetOf(HGLOBAL state, int kind, LONG from, bool control) {
    const TextState& t = ActiveText();
    switch (kind) {
    case kCaretLeft:
        return stepLeft(t, from, control);
    case kCaretRight:
        return stepRight(t, from, control);
    case kCaretUp:
    case kCaretDown:
    case kCaretLineStart:
    case kCaretLineEnd: {
        const CaretPoint c = CaretGeometry(from);
        const RECT box = ActiveText().screenBox;
        POINT p{box.left + c.x, box.top + c.y + c.height / 2};
        if (kind == kCaretUp) p.y = box.top + c.y - 2;
        if (kind == kCaretDown) p.y = box.top + c.y + c.height + 2;
        if (kind == kCaretLineStart) p.x = box.left;
        if (kind == kCaretLineEnd) p.x = box.right;
        return TextHitTest(state, TurnedWithBox(p));
    }
    case kCaretTextStart:
        return 0;
    case kCaretTextEnd:
        return t.length;
    default:
        return from;
    }
}

// [lo, hi) is exactly one paragraph with its CR LF.
bool wholeParagraph(const TextState& t, LONG lo, LONG hi) {
    if (hi - lo < 2 || (lo > 0 && t.charPtr[lo - 1] != kLF) || !isCrLfBefore(t, hi)) return false;
    for (LONG p = lo; p < hi - 2; ++p)
        if (t.charPtr[p] == kCR) return false;
    return true;
}

// Start of the paragraph before the one starting at `start` (0 stays 0).
LONG previousParagraph(const TextState& t, LONG start) {
    if (start < 2) return 0;
    LONG p = start - 2;
    while (p > 0 && t.charPtr[p - 1] != kLF)
        --p;
    return p;
}

// End of the paragraph starting at `start`, its CR LF included (or the text end).
LONG paragraphEndWithBreak(const TextState& t, LONG start) {
    LONG p = start;
    while (p < t.length && t.charPtr[p] != kCR)
        ++p;
    return std::min<LONG>(t.length, p + 2);
}

// The last paragraph that holds something (an empty last paragraph counts as the one before).
LONG lastParagraphStart(const TextState& t) {
    LONG p = t.length;
    while (p > 0 && t.charPtr[p - 1] != kLF)
        --p;
    if (p == t.length && p > 0) p = previousParagraph(t, p);
    return p;
}

// Up, down, line start and line end with a whole paragraph selected select whole paragraphs.
bool moveParagraphSelection(HGLOBAL state, int kind, LONG lo, LONG hi) {
    const TextState& t = ActiveText();
    LONG start = 0;
    switch (kind) {
    case kCaretUp:
        start = previousParagraph(t, lo);
        break;
    case kCaretDown:
        if (hi >= t.length) return false;
        start = hi;
        break;
    case kCaretLineStart:
        start = 0;
        break;
    case kCaretLineEnd:
        start = lastParagraphStart(t);
        break;
    default:
        return false;
    }
    SelectText(state, start, paragraphEndWithBreak(ActiveText(), start), 0);
    return true;
}

void scrollPage(HWND view, UINT key) {
    HWND bar = ViewScrollBar(Doc().frameWindow, kVerticalBarId);
    if (bar)
        SendMessage(bar, key == kPageUpKey ? scrollbar::kPageBack : scrollbar::kPageForward, 0, 0);
    SelectDocument(view);
    SyncTextGeometry(EditedText());
    ShowTextCaret();
}

bool editedInView(HWND view) {
    HGLOBAL state = EditedText();
    if (!state) return false;
    ActivateText(state);
    if (ActiveText().window != view) return false;
    // Editing ends with the page the box lies on.
    if (!RecordOfText(state)) {
        ForgetEditedText(state);
        return false;
    }
    return true;
}

void cursorKey(HWND view, UINT id) {
    if (id == kPageUpKey || id == kPageDownKey) {
        scrollPage(view, id);
        return;
    }
    static constexpr int kKinds[] = {kCaretLeft, kCaretRight,     kCaretUp,
                                     kCaretDown, kCaretLineStart, kCaretLineEnd};
    MoveCaret(kKinds[id - kFirstCursorKey], GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
}

bool viewCommand(HWND view, UINT id, LPARAM lParam) {
    if (id == kToolCommand) {
        // Leaving the text tool ends editing; the document remembers where it stopped.
        if (LOWORD(lParam) != kTextTool) {
            RememberEditedBox();
            BeginEditing(0);
        }
        return false;
    }
    if (!editedInView(view) || !IsEditingCommand(id)) return false;
    if (id >= kFirstCursorKey && id <= kPageDownKey) {
        cursorKey(view, id);
        return true;
    }
    return EditCommand(id);
}

} // namespace

bool EditedBoxWritable() {
    HGLOBAL state = EditedText();
    if (!state) return false;
    if (GetOptions(state) & kBoxWriteProtected) {
        MessageBeep(kBeepDefault);
        return false;
    }
    return true;
}

void SettleTextHeight(HGLOBAL state) {
    BYTE* r = RecordOfText(state);
    if (!r || !(GetOptions(state) & kBoxHeightFollows) || obj::extraHandle(r)) return;
    ActivateText(state);
    // Boxes of a chain settle when the flow takes its notice of the change.
    if (ActiveText().box.prevBox != 0 || ActiveText().box.nextBox != 0) return;
    const LONG height = TextHeight(state, kHeightAdopt);
    RECT b = obj::bounds(r);
    const LONG bottom = b.top + documentUnits(std::max<LONG>(1, height));
    if (bottom == b.bottom) return;
    const RECT old = b;
    b.bottom = bottom;
    obj::setBounds(r, b);
    // The changed lines are repainted already; only the strip the box gained or lost is left.
    InvalidateHeightChange(state, old, b);
    SyncTextGeometry(state);
}

namespace {

// The letters of a turned box or of a path text do not lie in the rectangles of their lines,
// which is all an edit repaints: the whole turned box (or the path with a line's height around
// it) is painted again.
void repaintTurnedText(HGLOBAL state) {
    ActivateText(state);
    const TextState& t = ActiveText();
    const bool onPath = (t.box.options & kBoxOnPath) != 0;
    if (!t.window || (t.angle == 0 && !onPath)) return;
    const LONG reach = std::max<LONG>(4, 2 * CaretGeometry(t.selStart).height);
    RECT r = t.screenBox;
    auto include = [&r](LONG x, LONG y) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x);
        r.bottom = std::max(r.bottom, y);
    };
    if (onPath) {
        for (const PathPiece& p : PathOfText(state)) {
            include(static_cast<LONG>(p.from.x), static_cast<LONG>(p.from.y));
            include(static_cast<LONG>(p.to.x), static_cast<LONG>(p.to.y));
        }
    } else {
        const RECT b = t.screenBox;
        for (const POINT corner : {POINT{b.left, b.top}, POINT{b.right, b.top},
                                   POINT{b.right, b.bottom}, POINT{b.left, b.bottom}}) {
            const POINT q = TurnedWithBox(corner);
            include(q.x, q.y);
        }
    }
    r = RECT{r.left - reach, r.top - reach, r.right + reach, r.bottom + reach};
    InvalidateRect(t.window, &r, FALSE);
    UpdateWindow(t.window);
}

} // namespace

bool ReplaceEditedSelection(const char* source, HGLOBAL runList, int mode) {
    HGLOBAL state = EditedText();
    if (!state) return false;
    SyncTextGeometry(state);
    ActivateText(state);
    HWND view = ActiveText().window;
    const bool selected = ActiveText().selStart != ActiveText().selEnd;
    if (selected && view) {
        HDC dc = GetDC(view);
        InvertSelection(dc, nullptr);
        ReleaseDC(view, dc);
    }
    ReplaceSelection(state, source, runList, mode);
    if (mode != kReplaceQuiet) repaintTurnedText(state);
    MarkChanged();
    SettleTextHeight(state);
    ActivateText(state);
    UpdateCaretGeometry();
    if (ActiveText().selStart != ActiveText().selEnd && view) {
        // Refused: the selection is still there and goes back on the screen.
        HDC dc = GetDC(view);
        InvertSelection(dc, nullptr);
        ReleaseDC(view, dc);
    }
    ShowTextCaret();
    ScrollToCaret(0);
    RememberEditedBox();
    return true;
}

void TypeCharacter(BYTE c) {
    if (!EditedText()) return;
    if (!EditedBoxWritable()) return;
    // Typing is no step the page snapshot could take back.
    DiscardUndo();
    if (c == 8) {
        EditCommand(8);
    } else if (c == kCR) {
        ReplaceEditedSelection("\r\n", 0, kReplaceReturn);
    } else if (c == '\t' || c >= 32) {
        const char one[2] = {static_cast<char>(c), 0};
        ReplaceEditedSelection(one, 0, kReplaceInteractive);
    }
}

void MoveCaret(int kind, bool shift, bool control) {
    HGLOBAL state = EditedText();
    if (!state) return;
    SyncTextGeometry(state);
    ActivateText(state);
    const TextState& t = ActiveText();
    if ((t.box.options & kBoxOnPath) && kind != kCaretLeft && kind != kCaretRight) {
        MessageBeep(kBeepDefault);
        return;
    }
    const LONG anchor = t.selStart, end = t.selEnd;
    bool moved = true;
    if (anchor == end || shift) {
        const LONG to = targetOf(state, kind, end, control);
        moved = to != end;
        SelectText(state, shift ? anchor : to, to, 0);
    } else {
        const LONG lo = std::min(anchor, end), hi = std::max(anchor, end);
        if (!(wholeParagraph(t, lo, hi) && moveParagraphSelection(state, kind, lo, hi))) {
            const bool toFirst = kind == kCaretLeft || kind == kCaretUp || kind == kCaretLineStart;
            SelectText(state, toFirst ? lo : hi, toFirst ? lo : hi, 0);
        }
    }
    ScrollToCaret(0);
    ActivateText(state);
    ShowCaretPosition();
    if (moved) return;
    // At either end of a chained box the caret goes on into the neighbouring box.
    const bool forward = kind == kCaretRight || kind == kCaretDown;
    const bool backward = kind == kCaretLeft || kind == kCaretUp;
    if (!shift && (forward || backward) && FollowChain(state, forward, kFollowCaretKey)) return;
    MessageBeep(kBeepDefault);
}

bool TextViewMessage(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CHAR:
        if (!editedInView(view)) return false;
        TypeCharacter(static_cast<BYTE>(wParam));
        return true;
    case WM_KEYDOWN:
        // Tab types a tab into the box rather than choosing the next object.
        return wParam == VK_TAB && editedInView(view);
    case WM_COMMAND:
        return viewCommand(view, static_cast<UINT>(wParam), lParam);
    case WM_SETFOCUS:
        if (Doc().tool == kTextTool) {
            if (!editedInView(view)) RestoreTextSelection();
            ShowTextCaret();
        }
        return false;
    case WM_KILLFOCUS:
        if (editedInView(view)) {
            RememberEditedBox();
            RemoveTextCaret();
        }
        return false;
    case WM_PAINT:
        // The view may have scrolled or zoomed since the caret was placed.
        if (editedInView(view)) MoveTextCaret();
        return false;
    default:
        return false;
    }
}

} // namespace text

// Dragging the selected text with the mouse: to another place of its box, into another box of
// the page, or into a box of another document's window (or onto a free place there, where it
// becomes a new box). The text keeps its character attributes; a move takes it out of its box
// only after it arrived, so a refused drop loses nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/caret.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "text/editing.h"
#include "text/storage.h"
#include "text/text_box_clipboard.h"
#include "text/text_clipboard.h"
#include "view/selection.h"
#include "view/tracking.h"

namespace text {
namespace {

constexpr UINT kBeepDefault = 0xFFFFFFFF;
constexpr UINT kToolCommand = 3005;
constexpr WORD kTextTool = 400;
constexpr LONG kFallbackBoxWidth = 5000;

// Where the dragged text would go: a box (`state`, position `at`) or, in another document's
// window, the free place `docPoint` where a new box takes it.
struct DropPlace {
    HWND view = 0;
    HGLOBAL state = 0;
    LONG at = 0;
    bool newBox = false;
    POINT docPoint{};
};

struct TextDrag {
    HWND sourceView = 0;
    HGLOBAL source = 0;
    LONG first = 0, end = 0; // the dragged selection
    POINT start{};
    bool moved = false;
    DropPlace drop;
};

// The dragged characters with their "DcoA" attributes.
struct DraggedText {
    std::string chars;
    std::vector<BYTE> attributes;
};

bool insideDragged(const TextDrag& d) {
    return d.drop.state == d.source && d.drop.at >= d.first && d.drop.at <= d.end;
}

bool canDrop(const TextDrag& d) {
    return (d.drop.state || d.drop.newBox) && !insideDragged(d);
}

// The view of the document window under the screen point (0 for none); the current document is
// left as it was.
HWND documentViewAt(POINT screen) {
    const HWND current = CurrentDocumentView();
    HWND found = 0;
    if (HWND under = WindowFromPoint(screen); under && DocumentOfWindow(under) != under) {
        const HWND view = Doc().viewWindow;
        POINT client = screen;
        ScreenToClient(view, &client);
        RECT area{};
        GetClientRect(view, &area);
        if (client.x >= area.left && client.x < area.right && client.y >= area.top &&
            client.y < area.bottom)
            found = view;
    }
    if (current) SelectDocument(current);
    return found;
}

// The writable box under a point of the current document's view, or 0.
HGLOBAL writableBoxAt(POINT viewPoint) {
    const ViewHit h = HitTestView(viewPoint);
    if (!h.record || obj::type(h.record) != obj::kTextBox || !obj::dataHandle(h.record)) return 0;
    HGLOBAL state = obj::dataHandle(h.record);
    if (GetOptions(state) & (kBoxWriteProtected | kBoxNotSelectable)) return 0;
    return state;
}

// Finds the drop place under the pointer; in another document's window a free place takes a
// new box. Selects the document of the place found (the caller goes back to the source).
DropPlace dropPlaceAt(const TextDrag& d, POINT screen) {
    DropPlace place;
    place.view = documentViewAt(screen);
    if (!place.view) return place;
    POINT viewPoint = screen;
    ScreenToClient(place.view, &viewPoint);
    SelectDocument(place.view);
    place.state = writableBoxAt(viewPoint);
    if (place.state) {
        SyncTextGeometry(place.state);
        place.at = TextHitTest(place.state, viewPoint);
    } else if (place.view != d.sourceView && !HitTestView(viewPoint).record) {
        place.newBox = true;
        place.docPoint = DocFromViewPoint(viewPoint);
    }
    return place;
}

// The caret at the drop position while the drop is possible; the cursor says whether it is.
void showDropFeedback(const TextDrag& d) {
    RemoveTextCaret();
    if (!canDrop(d)) {
        SetCursor(LoadCursor(0, IDC_IBEAM));
        return;
    }
    SetProgramCursor("icuri");
    if (!d.drop.state) return;
    SelectDocument(d.drop.view);
    ActivateText(d.drop.state);
    const TextState& t = ActiveText();
    const CaretPoint c = CaretGeometry(d.drop.at);
    if (CreateCaret(t.window, 0, 2, c.height)) {
        SetCaretPos(t.screenBox.left + c.x, t.screenBox.top + c.y);
        ShowCaret(t.window);
    }
}

int textDragCallback(TrackContext& ctx) {
    auto* d = static_cast<TextDrag*>(ctx.data);
    if (ctx.phase != track::kDraw && ctx.phase != track::kEnd) return 0;
    if (ctx.pointer.x != d->start.x || ctx.pointer.y != d->start.y) d->moved = true;
    if (!d->moved) return 0;
    POINT screen{};
    GetCursorPos(&screen);
    d->drop = dropPlaceAt(*d, screen);
    showDropFeedback(*d);
    SelectDocument(d->sourceView);
    return 0;
}

DraggedText takeDragged(HGLOBAL source, LONG first, LONG end) {
    DraggedText out;
    ActivateText(source);
    const TextState& t = ActiveText();
    out.chars.assign(reinterpret_cast<const char*>(t.charPtr) + first,
                     static_cast<std::size_t>(end - first));
    if (HGLOBAL runs = TextAttributesBlock(first, end)) {
        const auto* p = static_cast<const BYTE*>(GlobalLock(runs));
        if (p) out.attributes.assign(p, p + GlobalSize(runs));
        GlobalUnlock(runs);
        FreeBlock(runs);
    }
    return out;
}

// The target's document with the text tool, so that its boxes are typed into.
void useTextTool(HWND view) {
    SelectDocument(view);
    if (Doc().tool != kTextTool) {
        SendMessage(view, WM_COMMAND, kToolCommand, kTextTool);
        SelectDocument(view);
    }
}

// Inserts the text at the drop position of the box; the inserted length, 0 when refused.
LONG insertIntoBox(const DropPlace& place, const DraggedText& text) {
    BeginEditing(place.state);
    if (EditedText() != place.state || !EditedBoxWritable()) return 0;
    if ((GetOptions(place.state) & kBoxFixedLineCount) &&
        text.chars.find('\r') != std::string::npos) {
        MessageBeep(kBeepDefault);
        return 0;
    }
    SelectText(place.state, place.at, place.at, 0);
    const LONG before = TextLength(place.state);
    HGLOBAL runs =
        text.attributes.empty()
            ? 0
            : CheckedRunList(text.attributes.data(), static_cast<DWORD>(text.attributes.size()),
                             static_cast<LONG>(text.chars.size()));
    ReplaceEditedSelection(text.chars.c_str(), runs, kReplaceInteractive);
    FreeBlock(runs);
    return TextLength(place.state) - before;
}

// A new box at the free place, as wide as the type area, holding the text.
HGLOBAL insertAsNewBox(const DropPlace& place, const DraggedText& text) {
    const RECT& area = Doc().marginRect;
    const LONG width = area.right - area.left > 0 ? area.right - area.left : kFallbackBoxWidth;
    if (!PasteTextAsBox(text.chars.c_str(),
                        text.attributes.empty() ? nullptr : text.attributes.data(),
                        static_cast<DWORD>(text.attributes.size()), place.docPoint, width))
        return 0;
    MarkChanged();
    // A new record goes on top of the page.
    BYTE* r = ChainLast(Doc().currentPage.objects);
    if (!r || !obj::isRecord(r) || obj::type(r) != obj::kTextBox) return 0;
    InvalidateObject(r);
    return obj::dataHandle(r);
}

// Takes the moved text out of its box (positions already shifted by an insertion before it).
void removeFromSource(const TextDrag& d, LONG first, LONG end) {
    SelectDocument(d.sourceView);
    BeginEditing(d.source);
    SelectText(d.source, first, end, 0);
    ReplaceEditedSelection("", 0, kReplaceInteractive);
}

// Inserts the dragged text at the drop place and, for a move, then takes it out of the source;
// the inserted text ends up selected in the box that took it.
void dropText(TextDrag& d, bool copy) {
    ActivateText(d.source);
    if (!copy && (GetOptions(d.source) & kBoxWriteProtected)) {
        MessageBeep(kBeepDefault);
        return;
    }
    const DraggedText text = takeDragged(d.source, d.first, d.end);
    CopyText(); // the dragged text is on the clipboard too, as after a cut or copy
    const bool otherWindow = d.drop.view != d.sourceView;
    if (otherWindow) {
        SetFocus(d.drop.view);
        useTextTool(d.drop.view);
    }
    SelectDocument(d.drop.view);
    HGLOBAL target = d.drop.state;
    LONG at = d.drop.at, length = 0;
    if (target) {
        length = insertIntoBox(d.drop, text);
    } else if ((target = insertAsNewBox(d.drop, text)) != 0) {
        at = 0;
        length = TextLength(target);
    }
    if (!target || length <= 0) {
        SelectDocument(d.sourceView);
        BeginEditing(d.source);
        return;
    }
    if (!copy) {
        const bool before = target == d.source && at <= d.first;
        removeFromSource(d, before ? d.first + length : d.first, before ? d.end + length : d.end);
        if (target == d.source && at > d.first) at -= d.end - d.first;
    }
    SelectDocument(d.drop.view);
    BeginEditing(target);
    if (EditedText() == target) SelectText(target, at, at + length, 0);
}

} // namespace

void DragSelectedText(HGLOBAL state, UINT message, POINT point, LONG hit) {
    ActivateText(state);
    const TextState& t = ActiveText();
    TextDrag d;
    d.sourceView = t.window;
    d.source = state;
    d.first = std::min(t.selStart, t.selEnd);
    d.end = std::max(t.selStart, t.selEnd);
    d.start = point;
    TrackContext ctx;
    ctx.data = &d;
    TrackMouse(t.window, point, nullptr, textDragCallback, ctx);
    SelectDocument(d.sourceView);
    if (!d.moved) {
        SelectText(state, hit, hit, 0);
        return;
    }
    if (canDrop(d)) {
        dropText(d, message == WM_RBUTTONDOWN || GetKeyState(VK_CONTROL) < 0);
    } else {
        ShowTextCaret();
    }
}

} // namespace text

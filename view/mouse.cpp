#include "view/mouse.h"

#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/object_types.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/timers.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "view/handles.h"
#include "view/selection.h"
#include "view/tracking.h"
#include "view/undo.h"
#include "view/view_layout.h"

namespace {

constexpr UINT kDoubleClickWaitMs = 200;
constexpr UINT kPopupClosed = 17200;
constexpr UINT kColourCommand = 3003;

ViewMouseHooks& hooks() {
    static ViewMouseHooks h;
    return h;
}

// A click on a selected record waits for a second click before it selects only that record.
struct PendingClick {
    HWND view = 0;
    POINT at{};
    LONG recordId = 0;
};
PendingClick& pending() {
    static PendingClick p;
    return p;
}

POINT pointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

ScreenPoint screenPoint(POINT p) {
    return ScreenPoint{ClampToScreen(p.x), ClampToScreen(p.y)};
}

BYTE* recordById(LONG id) {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == id) return r;
    return nullptr;
}

void resolvePendingClick(bool doubleClick) {
    PendingClick p = pending();
    pending() = PendingClick{};
    if (!p.view || !IsWindow(p.view)) return;
    KillTimer(p.view, kClickTimer);
    SelectDocument(p.view);
    if (doubleClick) {
        ScreenPoint sp = screenPoint(p.at);
        if (BYTE* r = recordById(p.recordId)) DispatchObjectMessage(r, objmsg::DoubleClick, 1, &sp);
        return;
    }
    // The pressed record stays the one selected, also where an unselected record lies above it.
    if (BYTE* r = recordById(p.recordId)) SelectOnly(r);
}

// The next mouse message, whichever window it was queued for (the view holds the capture).
bool nextMouse(MSG& m) {
    if (PeekMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) return true;
    if (GetMessage(&m, 0, WM_MOUSEFIRST, WM_MOUSELAST)) return true;
    PostQuitMessage(static_cast<int>(m.wParam));
    return false;
}

// A press on the body of a selected record: a release waits for a double click, the second
// mouse move starts a drag. True when a drag is to start.
bool pressOnSelectedBody(HWND view, BYTE* record, POINT at) {
    SetCapture(view);
    int moves = 0;
    MSG m;
    while (nextMouse(m)) {
        if (m.message == WM_LBUTTONUP) {
            ReleaseCapture();
            pending() = PendingClick{view, at, obj::id(record)};
            SetTimer(view, kClickTimer, kDoubleClickWaitMs, nullptr);
            return false;
        }
        if (m.message == WM_MOUSEMOVE && ++moves >= 2) return true;
    }
    ReleaseCapture();
    return false;
}

// Clears every mark, then marks the pressed record (and with `withSelection` every selected
// one) and the members of marked groups.
void markForDrag(BYTE* pressed, bool withSelection) {
    HGLOBAL chain = Doc().currentPage.objects;
    std::vector<BYTE*> all;
    for (BYTE* r = ChainFirst(chain); r; r = ChainNext(r)) {
        if (!obj::isRecord(r)) continue;
        all.push_back(r);
        BYTE a = static_cast<BYTE>(obj::flagsA(r) & ~obj::kMarked);
        if (r == pressed || (withSelection && (a & obj::kSelected))) a |= obj::kMarked;
        obj::setFlagsA(r, a);
    }
    for (BYTE* r : all) {
        if (obj::type(r) != obj::kGroup || !(obj::flagsA(r) & obj::kMarked)) continue;
        for (LONG index : GroupMembers(chain, obj::id(r))) {
            BYTE* member = all[static_cast<size_t>(index)];
            obj::setFlagsA(member, obj::flagsA(member) | obj::kMarked);
        }
    }
}

void openLabelPopup(HWND view, BYTE* record) {
    MSG m;
    SetCapture(view);
    while (nextMouse(m))
        if (m.message == WM_LBUTTONUP) break;
    ReleaseCapture();
    HMENU menu = 0;
    const LONG index = DispatchObjectMessage(record, objmsg::GetPopup, 0, &menu);
    // Answer 0 with a menu handed out: the menu is itself the popup (bitmap objects, "PO" 0).
    HMENU popup = !menu ? 0 : index > 0 ? GetSubMenu(menu, static_cast<int>(index)) : menu;
    if (!popup) {
        if (menu) DestroyMenu(menu);
        return;
    }
    const RECT r = RecordViewRect(record);
    POINT corner{r.left, r.top};
    ClientToScreen(view, &corner);
    HWND frame = Doc().frameWindow;
    if (hooks().setPopupObject) hooks().setPopupObject(ChainIndexOf(record) + 1);
    TrackPopupMenu(popup, 0, corner.x, corner.y, 0, frame, nullptr);
    DestroyMenu(menu);
    PostMessage(frame, WM_COMMAND, kPopupClosed, 0);
}

// The data of message 19: the view point asked about and the colour found there.
struct ColourQuery {
    ScreenPoint point;
    COLORREF colour = 0;
};

void pickColour(BYTE* record, POINT at, bool right) {
    ColourQuery q{screenPoint(at), 0};
    const COLORREF c =
        DispatchObjectMessage(record, objmsg::ColorAt, 0, &q) ? q.colour : obj::color(record);
    DrawingAttributes& a = CurrentDrawingAttributes();
    if (right)
        a.secondColor = c;
    else
        a.firstColor = c;
    for (const char* cls : {"WC", "MC", "CC", "PA"})
        if (HWND w = FindWindow(cls, nullptr)) SendMessage(w, WM_COMMAND, kColourCommand, c);
}

void rubberBand(HWND view, UINT msg, WPARAM keys, POINT at) {
    if (hooks().endTextEditing) hooks().endTextEditing();
    RemoveCrosshair();
    TrackContext ctx;
    ctx.autoScroll = true; // the grid stays off: a band selects, it does not place
    RECT band = TrackMouse(view, at, nullptr, StandardTrackCallback, ctx);
    SelectDocument(view);
    const bool toggle = (keys & MK_SHIFT) || msg == WM_RBUTTONDOWN;
    SelectAt(toggle, band);
}

// A press on a selected record with the select or rotate tool.
void pressOnSelected(HWND view, UINT msg, WPARAM keys, POINT at, ViewHit h) {
    const WORD current = Doc().tool;
    if (h.code == hit::kBody && msg == WM_LBUTTONDOWN) {
        if (!pressOnSelectedBody(view, h.record, at)) return;
        SelectDocument(view);
    } else if (current == tool::kRotate && h.code != hit::kBody) {
        RotateRecord(view, h.record, at);
        return;
    }
    markForDrag(h.record, (keys & MK_SHIFT) && h.code == hit::kBody);
    RECT u{};
    if (!MarkedUnion(&u)) return;
    if (h.code == hit::kBody) {
        if (current != tool::kRotate || (obj::flagsB(h.record) & obj::kRotatable))
            MoveSelection(view, at, u);
    } else if (h.code < 0) {
        ResizeSelection(view, h.record, h.code);
    } else {
        // Corner radii, pie angles and line points change the record: undo returns to it.
        StoreUndo(false);
        HandleDrag drag{msg, ClampToScreen(at.x), ClampToScreen(at.y)};
        DispatchObjectMessage(h.record, objmsg::EditHandle, static_cast<WORD>(h.code), &drag);
    }
}

bool isPress(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
           msg == WM_RBUTTONDBLCLK;
}

// The rulers follow the pointer through the view window itself.
void mouseMoved(POINT at) {
    UpdateCursor(at);
    if (Doc().fileFlags & doc::kCrosshair) MoveCrosshair(&at);
}

} // namespace

void SetViewMouseHooks(const ViewMouseHooks& h) {
    hooks() = h;
}

bool ViewToolKept() {
    return hooks().toolKept && hooks().toolKept();
}

void NotifyObjectMoved(const BYTE* record, const RECT& before) {
    if (hooks().objectMoved) hooks().objectMoved(record, before);
}

void NotifyTextBoxDrawn(BYTE* record, bool edit) {
    if (hooks().textBoxDrawn) hooks().textBoxDrawn(record, edit);
}

bool HandleViewMouse(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kClickTimer) {
        if (pending().view == view) resolvePendingClick(false);
        KillTimer(view, kClickTimer);
        return true;
    }
    if (msg == WM_SETCURSOR) return static_cast<std::int16_t>(LOWORD(lParam)) == HTCLIENT;
    if (msg == WM_MOUSEMOVE) {
        if (pending().view == view) resolvePendingClick(false);
        mouseMoved(pointOf(lParam));
        return true;
    }
    if (!isPress(msg)) return false;
    if (pending().view == view) {
        resolvePendingClick(msg == WM_LBUTTONDBLCLK);
        if (msg == WM_LBUTTONDBLCLK) return true;
    }
    const POINT at = pointOf(lParam);
    const WORD current = Doc().tool;
    if (current == tool::kMagnifier) {
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
            SetZoom(at.x, at.y, msg == WM_LBUTTONDOWN ? zoomcmd::kMagnifyIn : zoomcmd::kMagnifyOut);
        return true;
    }
    if ((msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) && PressOnGuide(view, msg, at))
        return true;
    HandleMouseDown(view, msg, wParam, at);
    return true;
}

void HandleMouseDown(HWND view, UINT msg, WPARAM keys, POINT at) {
    const WORD current = Doc().tool;
    const ViewHit h = HitTestView(at);
    if (hooks().pressOnPage && hooks().pressOnPage(view, msg, at, h.record)) return;
    if (current == tool::kLinking) return; // linking boxes belongs to the flow-box tools
    const bool left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
    if (h.code == hit::kLabel) {
        if (msg == WM_LBUTTONDOWN) openLabelPopup(view, h.record);
        return;
    }
    if (h.code == hit::kBody || h.code == hit::kMasterObject) {
        ScreenPoint sp = screenPoint(at);
        if (msg == WM_LBUTTONDBLCLK) {
            DispatchObjectMessage(h.record, objmsg::DoubleClick, 2, &sp);
            return;
        }
        if (msg == WM_RBUTTONDBLCLK) {
            DispatchObjectMessage(h.record, objmsg::RightDoubleClick, 0, &sp);
            return;
        }
        if (tool::isGradient(current) && !(obj::flagsA(h.record) & obj::kLocked))
            return; // the gradient tools take clicks on objects
        if (DispatchObjectMessage(h.record, objmsg::ClickText, static_cast<WORD>(msg), &sp)) return;
    }
    if (current == tool::kText) {
        // A press beside every text box ends the editing; the document forgets the box, so
        // that the focus coming back does not resume it.
        if (hooks().endTextEditing) hooks().endTextEditing();
        Doc().editBoxId = 0;
        return;
    }
    if (current == tool::kColourPicker && h.record) {
        pickColour(h.record, at, !left);
        return;
    }
    // A left double click on a type handle reaches the type as one (a polygon inserts a vertex).
    const bool handleDoubleClick =
        msg == WM_LBUTTONDBLCLK && h.code >= 1 && h.code < hit::kTextBoxCorner;
    if ((msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK) && !handleDoubleClick)
        msg = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    const bool selectTools = current == tool::kSelect || current == tool::kRotate;
    const bool onSelected = h.record && h.code != hit::kNothing && h.code != hit::kMasterObject &&
                            (obj::flagsA(h.record) & obj::kSelected) && (left || h.code >= 1);
    if (selectTools && onSelected) {
        pressOnSelected(view, msg, keys, at, h);
        return;
    }
    if (selectTools) {
        rubberBand(view, msg, keys, at);
        return;
    }
    if (tool::isCreation(current)) CreateWithMouse(view, msg, at);
}

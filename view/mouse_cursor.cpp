// The cursor over the page view and the crosshair ("Fadenkreuz").
#include <cstdlib>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/cursors.h"
#include "platform/user/window.h"
#include "view/margin_drag.h"
#include "view/mouse.h"
#include "view/selection.h"
#include "view/status.h"
#include "view/tracking.h"

namespace {

// Both lines start at view coordinate 0 and run this many pixels right or down. The length is not
// measured from the pointer.
constexpr int kCrosshairLength = 1024;
constexpr UINT kStatusColour = 102; // "RGB: (%i,%i,%i)%%"

// The cursors that type handlers answer by number (message 14).
const char* const kNumberedCursors[] = {
    nullptr, nullptr, "zeige", nullptr, "stift", "giess",  "spray", "pinsel",
    "kreuz", "foto",  "curn",  "curs",  "curo",  "curw",   "handm", "icuri",
    "lupe",  "rot",   "black", "pip",   "wisch", "backar", nullptr, "sprue",
};

void setStandard(WORD id) {
    SetCursor(LoadCursor(0, id));
}

// Four numbers stand for system cursors, and the others index kNumberedCursors: 17 gives "rot".
// Number 24 lies just past the table's last index, 23, so it must be caught in the switch. A
// negative number, one beyond the table or an empty entry such as 22 leaves the cursor as it is.
void setNumbered(LONG number) {
    switch (number) {
    case 0:
        setStandard(IDC_ARROW);
        return;
    case 1:
        setStandard(IDC_IBEAM);
        return;
    case 3:
        setStandard(IDC_SIZEWE);
        return;
    case 24:
        setStandard(IDC_SIZENS);
        return;
    default:
        break;
    }
    if (number > 0 && number < static_cast<LONG>(std::size(kNumberedCursors)) &&
        kNumberedCursors[number])
        SetProgramCursor(kNumberedCursors[number]);
}

void showColourUnder(POINT at) {
    HWND view = Doc().viewWindow;
    HDC dc = GetDC(view);
    const COLORREF c = GetPixel(dc, at.x, at.y);
    ReleaseDC(view, dc);
    // GetPixel answers CLR_INVALID for a point outside the clipping region. Without this test its
    // bytes would be shown as 100, 100, 100, which is white.
    if (c == CLR_INVALID) return;
    // Each channel becomes a whole percentage, cut off rather than rounded: 128 * 100 / 255 gives
    // 50.
    ShowStatus(kStatusColour, GetRValue(c) * 100 / 255, GetGValue(c) * 100 / 255,
               GetBValue(c) * 100 / 255);
}

// The crosshair is removed by inverting the same pixels again, so the window and point it was
// drawn with are kept here until then.
struct Crosshair {
    HWND view = 0;
    POINT at{-1, -1};
    bool shown = false;
};
Crosshair& crosshair() {
    static Crosshair c;
    return c;
}

// Drawing and erasing are the same operation, and a second call with the same arguments restores
// the view. The pixel where the lines cross is inverted twice, so it keeps its colour. The window
// may have been destroyed since the lines were drawn, hence the IsWindow test.
void invertCrosshair(HWND view, POINT at) {
    if (!view || !IsWindow(view)) return;
    HDC dc = GetDC(view);
    PatBlt(dc, at.x, 0, 1, kCrosshairLength, DSTINVERT);
    PatBlt(dc, 0, at.y, kCrosshairLength, 1, DSTINVERT);
    ReleaseDC(view, dc);
}

} // namespace

// The first test that applies decides the cursor. Guides and margin handles therefore win over
// records, and the record's type is asked last.
void UpdateCursor(POINT at) {
    const DocumentRecord& d = Doc();
    const WORD current = d.tool;
    if (const int guide = GuideAt(at, nullptr)) {
        setStandard(guide == 1 ? IDC_SIZENS : IDC_SIZEWE);
        return;
    }
    if (MarginHandleAt(at) != margin::kNone || tool::isCreation(current)) {
        SetProgramCursor("kreuz");
        return;
    }
    if (current == tool::kMagnifier) {
        SetProgramCursor("lupe");
        return;
    }
    const ViewHit h = HitTestView(at);
    if (h.code == hit::kLabel || h.code == hit::kTextBoxCorner) {
        SetProgramCursor("zeige");
        return;
    }
    if (h.code == hit::kMasterObject && current != tool::kText) {
        setStandard(IDC_ARROW);
        return;
    }
    if (current == tool::kColourPicker) {
        SetProgramCursor("pip");
        showColourUnder(at);
        return;
    }
    if (!h.record) {
        setStandard(IDC_ARROW);
        return;
    }
    if (tool::isGradient(current) && !(obj::flagsA(h.record) & obj::kLocked)) {
        SetProgramCursor("kreuz");
        return;
    }
    // With the text tool or a bitmap tool even a selected record gets its cursor from its type
    // handler.
    const bool own = current != tool::kText && !tool::isBitmapTool(current);
    if (own && (obj::flagsA(h.record) & obj::kSelected)) {
        if (current == tool::kRotate)
            SetProgramCursor("rot");
        else
            SetProgramCursor(h.code == hit::kBody ? "black" : "kreuz");
        return;
    }
    ScreenPoint sp{ClampToScreen(at.x), ClampToScreen(at.y)};
    setNumbered(DispatchObjectMessage(h.record, objmsg::QueryCursor, 0, &sp));
}

void MoveCrosshair(const POINT* at) {
    const DocumentRecord& d = Doc();
    Crosshair& c = crosshair();
    const bool wanted = at && (d.fileFlags & doc::kCrosshair) && d.tool != tool::kText;
    const POINT next = wanted ? *at : POINT{-1, -1};
    // An unmoved pointer must not redraw, or the lines would flicker.
    if (c.view == d.viewWindow && c.at.x == next.x && c.at.y == next.y) return;
    // The old lines have to go before the state is overwritten, since afterwards their position is
    // lost.
    RemoveCrosshair();
    if (!wanted) return;
    c.view = d.viewWindow;
    c.at = next;
    c.shown = true;
    invertCrosshair(c.view, c.at);
}

void RemoveCrosshair() {
    Crosshair& c = crosshair();
    if (c.shown) invertCrosshair(c.view, c.at);
    // Clearing the state makes a second call harmless. Inverting again would bring the lines back.
    c = Crosshair{};
}

/*
 * Drags one margin line of page 1 and writes the result into the document's marginRect on release.
 * A single Drag is shared by all steps: the press sets its edge, moves and the release act only
 * while an edge is set, and finish clears it. The line is drawn by inverting pixels, so position
 * and lineShown must match what is on the screen for it to be erased again.
 */
#include "view/margin_drag.h"

#include <algorithm>

#include "document/document.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "view/status.h"
#include "view/view_geometry.h"
#include "view/view_layout.h"

namespace {

struct Drag {
    margin::Edge edge = margin::kNone;
    LONG position = 0; // of the inverted line, along the dragged axis
    bool lineShown = false;
};

// One drag at a time; an edge of kNone means that none is running.
Drag drag;

bool horizontalEdge(margin::Edge e) {
    return e == margin::kTop || e == margin::kBottom;
}

bool hasHandles() {
    const DocumentRecord& d = Doc();
    return d.pageMode != doc::kNoPages && (d.viewFlags & doc::kShowPageEdges) &&
           d.currentPage.number == 1;
}

// The range the line may take: on the paper, at most a third of it from its own edge.
void limits(const PageLayout& l, margin::Edge e, LONG& lo, LONG& hi) {
    const RECT& p = l.paperPx;
    // For paper from 20 to 320 a third is 100: the left line may go from 20 to 120, the right one
    // from 220 to 320, and the middle stays free.
    const LONG third = horizontalEdge(e) ? (p.bottom - p.top) / 3 : (p.right - p.left) / 3;
    switch (e) {
    case margin::kLeft:
        lo = p.left, hi = p.left + third;
        break;
    case margin::kRight:
        lo = p.right - third, hi = p.right;
        break;
    case margin::kTop:
        lo = p.top, hi = p.top + third;
        break;
    default:
        lo = p.bottom - third, hi = p.bottom;
        break;
    }
}

// The margin's width in document units for a line position.
LONG marginUnits(const PageLayout& l, margin::Edge e, LONG position) {
    const RECT& p = l.paperPx;
    switch (e) {
    case margin::kLeft:
        return DocFromPixelX(position - p.left);
    case margin::kRight:
        return DocFromPixelX(p.right - position);
    case margin::kTop:
        return DocFromPixelY(position - p.top);
    default:
        return DocFromPixelY(p.bottom - position);
    }
}

void invertLine(HWND view, const PageLayout& l) {
    HDC hdc = GetDC(view);
    const RECT& p = l.paperPx;
    if (horizontalEdge(drag.edge))
        PatBlt(hdc, p.left, drag.position, p.right - p.left, 1, DSTINVERT);
    else
        PatBlt(hdc, drag.position, p.top, 1, p.bottom - p.top, DSTINVERT);
    ReleaseDC(view, hdc);
    drag.lineShown = !drag.lineShown;
}

void follow(HWND view, POINT at) {
    PageLayout l = ComputePageLayout(1, false);
    LONG lo = 0, hi = 0;
    limits(l, drag.edge, lo, hi);
    LONG position = std::clamp<LONG>(horizontalEdge(drag.edge) ? at.y : at.x, lo, hi);
    // Redrawing at the same place would only erase the line.
    if (drag.lineShown && position == drag.position) return;
    // The old line must go while drag.position still holds its place.
    if (drag.lineShown) invertLine(view, l);
    drag.position = position;
    invertLine(view, l);
    // Dividing by 100 turns document units into whole millimetres and drops the rest: 1550 shows
    // as 15.
    ShowStatus(kStatusMargin, static_cast<long>(marginUnits(l, drag.edge, position) / 100));
}

void finish(HWND view) {
    PageLayout l = ComputePageLayout(1, false);
    if (drag.lineShown) invertLine(view, l);
    // Taken from the clamped line position, not from the mouse, so the limits hold for the stored
    // margin too.
    const LONG units = marginUnits(l, drag.edge, drag.position);
    RECT& m = Doc().marginRect;
    const RECT& paper = Doc().pageRect;
    switch (drag.edge) {
    case margin::kLeft:
        m.left = paper.left + units;
        break;
    case margin::kRight:
        // marginRect holds coordinates, not widths: a paper edge at 21000 and a margin of 2000
        // give 19000.
        m.right = paper.right - units;
        break;
    case margin::kTop:
        m.top = paper.top + units;
        break;
    default:
        m.bottom = paper.bottom - units;
        break;
    }
    // Cleared before the capture is released, so that a message arriving from then on finds no
    // drag running.
    drag = Drag{};
    ReleaseCapture();
    MarkChanged();
    LayoutView(layoutmode::kRepaint);
}

POINT pointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

// Each margin has two handles, where its line meets the paper's edges. The first match wins: if
// the left and top margins are both zero, their handles coincide in the corner and the left one is
// taken.
margin::Edge MarginHandleAt(POINT view) {
    if (!hasHandles()) return margin::kNone;
    PageLayout l = ComputePageLayout(1, false);
    const RECT& p = l.paperPx;
    const RECT& m = l.marginPx;
    struct Handle {
        POINT at;
        margin::Edge edge;
    } handles[] = {{{m.left, p.top}, margin::kLeft},      {{m.left, p.bottom}, margin::kLeft},
                   {{m.right, p.top}, margin::kRight},    {{m.right, p.bottom}, margin::kRight},
                   {{p.left, m.top}, margin::kTop},       {{p.right, m.top}, margin::kTop},
                   {{p.left, m.bottom}, margin::kBottom}, {{p.right, m.bottom}, margin::kBottom}};
    for (const Handle& h : handles)
        if (NearPoint(view, h.at)) return h.edge;
    return margin::kNone;
}

bool HandleMarginDrag(HWND view, UINT msg, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN: {
        margin::Edge edge = MarginHandleAt(pointOf(lParam));
        if (edge == margin::kNone) return false;
        drag = Drag{edge, 0, false};
        SetCapture(view);
        // Shows the line at once, moved into its limits if the press lies outside them.
        follow(view, pointOf(lParam));
        return true;
    }
    case WM_MOUSEMOVE:
        if (drag.edge == margin::kNone) return false;
        follow(view, pointOf(lParam));
        return true;
    case WM_LBUTTONUP:
        if (drag.edge == margin::kNone) return false;
        // The release point counts even if no mouse move reported it before.
        follow(view, pointOf(lParam));
        finish(view);
        return true;
    default:
        return false;
    }
}

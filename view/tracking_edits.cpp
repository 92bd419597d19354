// Moving, resizing and rotating the selection with the mouse, with the magnetic stops at the
// type area's edges and the guide lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/cursors.h"
#include "platform/user/window.h"
#include "view/clipboard.h"
#include "view/handles.h"
#include "view/mouse.h"
#include "view/selection.h"
#include "view/status.h"
#include "view/undo.h"
#include "view/tracking.h"
#include "view/view_geometry.h"
#include "view/view_layout.h"

namespace {

constexpr int kTypeAreaReach = 46; // pixels an edge is held on a type-area edge
constexpr int kGuideReach = 24;    // ... on a guide line
// A guide item holds an x and a y; the one equal to this marker is unused, and the other is the
// position of the line.
constexpr LONG kGuideMarker = 0x7FFFFFFF;
// Minimum sizes are in document units, unlike the pixel reaches above.
constexpr LONG kMinGroupSize = 500;
constexpr LONG kMinFramedSize = 10;

// ---- magnetic lines --------------------------------------------------------------------------

struct Line {
    // Position and reach are both in document units.
    LONG at;
    LONG reach;
};
struct Magnets {
    std::vector<Line> vertical;   // x positions
    std::vector<Line> horizontal; // y positions
};

Magnets collectMagnets(const RECT& selection) {
    Magnets m;
    const DocumentRecord& d = Doc();
    const LONG reachX = DocFromPixelX(kTypeAreaReach), reachY = DocFromPixelY(kTypeAreaReach);
    if (d.pageMode != doc::kNoPages) {
        // The type area's own top left is the origin, so its edges lie at 0 and at its width and
        // height. With double pages, a selection starting at or beyond the right page's left
        // margin uses that page's edges instead. The choice is made once, before the drag.
        LONG ox = 0, oy = 0;
        if (d.pageMode == doc::kDoublePages) {
            const PageLayout right = ComputePageLayout(d.currentPage.number + 1, true);
            if (selection.left >= right.margin.left) ox = right.margin.left, oy = right.margin.top;
        }
        const LONG w = d.marginRect.right - d.marginRect.left;
        const LONG h = d.marginRect.bottom - d.marginRect.top;
        m.vertical = {{ox, reachX}, {ox + w, reachX}};
        m.horizontal = {{oy, reachY}, {oy + h, reachY}};
    }
    const LONG guideX = DocFromPixelX(kGuideReach), guideY = DocFromPixelY(kGuideReach);
    for (BYTE* item = ChainFirst(d.guides); item; item = ChainNext(item)) {
        // A shorter item cannot hold the two 32-bit coordinates.
        if (ChainItemLength(item) < 8) continue;
        const LONG x = bytes::getI32(item), y = bytes::getI32(item + 4);
        if (x == kGuideMarker)
            m.horizontal.push_back({y, guideY});
        else if (y == kGuideMarker)
            m.vertical.push_back({x, guideX});
    }
    return m;
}

// An edge moving from `before` to `now` that crosses a line in its direction of motion by less
// than the line's reach is held on the line. `towardsPositive` is the side the edge faces (right
// and bottom edges stop when moving on, left and top edges when moving back).
bool holdEdge(LONG before, LONG now, bool towardsPositive, const std::vector<Line>& lines,
              LONG* held) {
    // With a line at 1000 and reach 30, a right edge going from 990 to 1010 is held at 1000. The
    // caller passes that held position as the next `before`, so 1025 is still held, and at 1030
    // the edge comes free. The first matching line in the list wins, which puts the type area
    // ahead of the guides.
    for (const Line& l : lines) {
        const bool crossing = towardsPositive
                                  ? (before <= l.at && now >= l.at && now - l.at < l.reach)
                                  : (before >= l.at && now <= l.at && l.at - now < l.reach);
        if (crossing) {
            *held = l.at;
            return true;
        }
    }
    return false;
}

// The shift along one axis that holds a moving rectangle's edges (low, high) on the lines.
LONG holdShift(LONG lowBefore, LONG highBefore, LONG lowNow, LONG highNow,
               const std::vector<Line>& lines) {
    // Both edges get the same shift, so the size is kept. The high edge is tried first; the low
    // edge counts only when the high one is not held.
    LONG held = 0;
    if (holdEdge(highBefore, highNow, true, lines, &held)) return held - highNow;
    if (holdEdge(lowBefore, lowNow, false, lines, &held)) return held - lowNow;
    return 0;
}

RECT offsetRect(const RECT& r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool marked(const BYTE* r) {
    return (obj::flagsA(r) & obj::kMarked) != 0;
}

void setBounds(BYTE* record, const RECT& b) {
    // Read before the message changes them, since the notification needs the old bounds.
    const RECT before = obj::bounds(record);
    // The message takes a writable pointer, so it gets a copy and the caller's rectangle stays as
    // it is.
    RECT copy = b;
    DispatchObjectMessage(record, objmsg::SetBounds, 0, &copy);
    NotifyObjectMoved(record, before);
}

// The page's content changed: the extent is recomputed, the view laid out and repainted.
void pageEdited() {
    MarkChanged();
    // Cleared before the layout, so that the extent computed for the old bounds is not used again.
    Doc().currentPage.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
    LayoutView(layoutmode::kNormal);
    RecountSelection();
}

// Moving, resizing and rotating with the mouse keep the snapshot of a multi-step operation.
void storeUndoState() {
    StoreUndo(false);
}

// ---- moving ----------------------------------------------------------------------------------

struct MoveData {
    // The union at the start of the drag; each delta is measured from it.
    RECT unionBounds{};
    // The union as last placed, holds included. holdEdge needs it to tell a crossing from an edge
    // already beyond the line.
    RECT previous{};
    Magnets magnets;
    LONG dx = 0, dy = 0; // document units
    // The offset in pixels of the outlines now on screen. It may change only while they are
    // erased.
    LONG drawnDx = 0, drawnDy = 0;
    bool drawn = false;
};

void drawMovedOutlines(HDC dc, LONG dxPixels, LONG dyPixels) {
    const int oldRop = SetROP2(dc, R2_NOT);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    LONG offset[2] = {dxPixels, dyPixels};
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        // A group gives one outline and its members none of their own, whereas moveMarked does
        // shift the members, because each record has its own bounds.
        if (!obj::isRecord(r) || !marked(r) || (obj::flagsA(r) & obj::kGroupMember)) continue;
        DispatchObjectMessage(r, objmsg::DrawOutline, dc, offset);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetROP2(dc, oldRop);
}

// Drawing twice at the same offset restores the screen, so this one function both shows and
// removes the outlines.
void toggleMoveOutlines(TrackContext& ctx, MoveData& m) {
    drawMovedOutlines(ctx.dc, m.drawnDx, m.drawnDy);
    m.drawn = !m.drawn;
}

// The delta for the pointer: snapped to the grid by the union's top-left corner, then held by
// the magnetic lines.
void computeDelta(const TrackContext& ctx, MoveData& m) {
    const DocumentRecord& d = Doc();
    // The whole travel since the start is converted each time, so rounding does not add up from
    // step to step.
    LONG dx = DocFromPixelX(ctx.point.x - ctx.start.x);
    LONG dy = DocFromPixelY(ctx.point.y - ctx.start.y);
    const RECT& u = m.unionBounds;
    // The edge is snapped, not the travel: with the left edge at 130 and a snapped position of
    // 150, dx becomes 20.
    if (d.gridX != 0) dx = SnapCoordinate(u.left + dx, d.gridX) - u.left;
    if (d.gridY != 0) dy = SnapCoordinate(u.top + dy, d.gridY) - u.top;
    RECT n = offsetRect(u, dx, dy);
    const RECT& p = m.previous;
    // The hold comes after the grid, so a magnetic line wins over a grid position. `p` refers to
    // m.previous and must be used before that is replaced below.
    const LONG sx = holdShift(p.left, p.right, n.left, n.right, m.magnets.vertical);
    const LONG sy = holdShift(p.top, p.bottom, n.top, n.bottom, m.magnets.horizontal);
    m.previous = offsetRect(n, sx, sy);
    m.dx = dx + sx;
    m.dy = dy + sy;
}

int moveCallback(TrackContext& ctx) {
    MoveData& m = *static_cast<MoveData*>(ctx.data);
    switch (ctx.phase) {
    case track::kBegin:
        m.drawnDx = m.drawnDy = 0;
        toggleMoveOutlines(ctx, m);
        break;
    case track::kErase:
        if (m.drawn) toggleMoveOutlines(ctx, m);
        break;
    case track::kDraw:
        computeDelta(ctx, m);
        m.drawnDx = DocToPixelX(m.dx);
        m.drawnDy = DocToPixelY(m.dy);
        toggleMoveOutlines(ctx, m);
        ShowDeltaStatus(m.dx, m.dy);
        break;
    case track::kEnd:
        // Erased with the old offset first; then the delta is computed for the release point.
        // Repeating the computation for an unchanged pointer gives the same delta, since a held
        // edge stays held.
        if (m.drawn) toggleMoveOutlines(ctx, m);
        computeDelta(ctx, m);
        break;
    default:
        break;
    }
    return 0;
}

void moveMarked(LONG dx, LONG dy) {
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || !marked(r)) continue;
        // Invalidated before and after the change, so that both the old and the new place are
        // repainted.
        InvalidateObject(r);
        // The stored bounds, not message 6: that one widens rotated shapes and arrows, and
        // each move would make them grow.
        setBounds(r, offsetRect(obj::bounds(r), dx, dy));
        InvalidateObject(r);
    }
}

// ---- resizing --------------------------------------------------------------------------------

struct ResizeData {
    BYTE* record = nullptr;
    // In tenths of a degree, as everywhere in the rotation code here.
    int rotation = 0;
    POINT centre{};      // of the record's unrotated view rectangle
    POINT anchorFrame{}; // the fixed corner in the record's own (unrotated) frame
    POINT startFrame{};  // the dragged corner in that frame
    // Set for the axis that a middle handle leaves alone.
    bool lockX = false, lockY = false;
    bool movesLeft = false, movesTop = false, movesRight = false, movesBottom = false;
    Magnets magnets;
    LONG previousX = 0, previousY = 0; // dragged edges at the last step, document units
};

// Which edges a frame handle drags: index 0..7 for codes -2..-9.
struct HandleEdges {
    bool left, top, right, bottom;
};
constexpr HandleEdges kHandleEdges[8] = {
    {true, true, false, false},  {false, true, false, false}, {false, true, true, false},
    {false, false, true, false}, {false, false, true, true},  {false, false, false, true},
    {true, false, false, true},  {true, false, false, false},
};

// The rectangle in the record's own frame for a pointer position.
RECT frameRect(const ResizeData& r, POINT pointer) {
    // Turning the pointer back by the record's rotation makes the dragged edges parallel to the
    // axes, so resizing works as for an unturned record. The result is unsorted when the pointer
    // has passed the anchor.
    POINT p = RotatePoint(pointer, r.centre, -r.rotation);
    if (r.lockX) p.x = r.startFrame.x;
    if (r.lockY) p.y = r.startFrame.y;
    return RECT{r.anchorFrame.x, r.anchorFrame.y, p.x, p.y};
}

// The same rectangle placed so that its turned shape keeps the anchor corner where it is.
RECT placedRect(const ResizeData& r, RECT frame) {
    // A record turns about its own centre, which moves as the size changes. If a frame of 200 by
    // 100 centred on (100,50) is widened to 300, its middle becomes (150,50). At a quarter turn
    // that middle belongs 50 pixels straight above or below the old centre, and the whole
    // rectangle is shifted there.
    if (frame.left > frame.right) std::swap(frame.left, frame.right);
    if (frame.top > frame.bottom) std::swap(frame.top, frame.bottom);
    const POINT mid{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    const POINT moved = RotatePoint(mid, r.centre, r.rotation);
    return offsetRect(frame, moved.x - mid.x, moved.y - mid.y);
}

void rotatedFeedback(TrackContext& ctx, HDC dc) {
    const ResizeData& r = *static_cast<ResizeData*>(ctx.data);
    // Uses drawnPoint rather than the current point, so that the erasing call repeats the same
    // outline.
    const RECT placed = placedRect(r, frameRect(r, ctx.drawnPoint));
    const POINT c{(placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2};
    const auto corners = RotatedCorners(placed, c, r.rotation);
    // Polyline leaves a figure open, so the first corner is repeated to close it.
    POINT ring[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    const int oldRop = SetROP2(dc, R2_NOT);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polyline(dc, ring, 5);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
}

// The dragged edges of an unrotated record stop on the magnetic lines.
void holdDraggedEdges(TrackContext& ctx, ResizeData& r) {
    const POINT at = DocFromViewPoint(ctx.point);
    LONG held = 0;
    if (r.movesLeft || r.movesRight) {
        LONG x = at.x;
        // movesRight doubles as the facing side: false means that the left edge is the one
        // dragged.
        if (holdEdge(r.previousX, at.x, r.movesRight, r.magnets.vertical, &held)) x = held;
        r.previousX = x;
        // Written back only when held; otherwise the point keeps its exact pixel instead of going
        // through a conversion to units and back.
        if (x != at.x) ctx.point.x = DocRectToView(RECT{x, 0, x, 0}).left;
    }
    if (r.movesTop || r.movesBottom) {
        LONG y = at.y;
        if (holdEdge(r.previousY, at.y, r.movesBottom, r.magnets.horizontal, &held)) y = held;
        r.previousY = y;
        if (y != at.y) ctx.point.y = DocRectToView(RECT{0, y, 0, y}).top;
    }
}

int resizeCallback(TrackContext& ctx) {
    ResizeData& r = *static_cast<ResizeData*>(ctx.data);
    // Must come before the standard callback, which draws and measures with ctx.point. A turned
    // record has no edges parallel to the lines and is left out.
    if (ctx.phase == track::kDraw && r.rotation == 0) holdDraggedEdges(ctx, r);
    const int answer = StandardTrackCallback(ctx);
    // A turned record shows the size of its own, unturned rectangle.
    if (r.rotation != 0 && (ctx.phase == track::kBegin || ctx.phase == track::kDraw)) {
        const RECT f = frameRect(r, ctx.point);
        ShowSizeStatus(DocFromPixelX(std::abs(f.right - f.left)),
                       DocFromPixelY(std::abs(f.bottom - f.top)));
    }
    // ctx.showSize is off for turned records, so the standard callback does not clear their
    // read-out.
    if (r.rotation != 0 && ctx.phase == track::kEnd) ShowStatus(0);
    return answer;
}

// Linear mapping from one range to another: 200 in 100..300 mapped to 100..500 gives 100 + 100 *
// 400 / 200 = 300. Multiplying first keeps the precision, and 64 bits hold the product. An empty
// source range maps to toLow.
LONG mapCoordinate(LONG v, LONG fromLow, LONG fromHigh, LONG toLow, LONG toHigh) {
    const std::int64_t span = static_cast<std::int64_t>(fromHigh) - fromLow;
    if (span == 0) return toLow;
    return static_cast<LONG>(toLow + (static_cast<std::int64_t>(v) - fromLow) *
                                         (static_cast<std::int64_t>(toHigh) - toLow) / span);
}

// Edges are mapped one by one, so records sharing an edge still share it afterwards, and the order
// of reversed bounds is carried over.
RECT mapRect(const RECT& b, const RECT& from, const RECT& to) {
    return RECT{mapCoordinate(b.left, from.left, from.right, to.left, to.right),
                mapCoordinate(b.top, from.top, from.bottom, to.top, to.bottom),
                mapCoordinate(b.right, from.left, from.right, to.left, to.right),
                mapCoordinate(b.bottom, from.top, from.bottom, to.top, to.bottom)};
}

RECT normalised(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Widens a rectangle to a minimum size from its fixed side.
RECT atLeast(RECT r, LONG minimum, bool leftMoves, bool topMoves) {
    // Expects sorted edges. With minimum 500, right fixed at 1000 and left dragged to 980, left
    // goes back to 500.
    if (r.right - r.left < minimum) {
        if (leftMoves)
            r.left = r.right - minimum;
        else
            r.right = r.left + minimum;
    }
    if (r.bottom - r.top < minimum) {
        if (topMoves)
            r.top = r.bottom - minimum;
        else
            r.bottom = r.top + minimum;
    }
    return r;
}

LONG minimumSize(const BYTE* pressed) {
    // Tested first, so a group gets the larger minimum whether or not it has frame handles.
    if (obj::type(pressed) == obj::kGroup) return kMinGroupSize;
    if (obj::flagsA(pressed) & obj::kFrameHandles) return kMinFramedSize;
    return 0;
}

// The new union of an unrotated resize: the dragged edges move by the pointer's travel and
// snap to the grid.
RECT resizedUnion(const ResizeData& r, const RECT& oldUnion, POINT start, POINT end) {
    const DocumentRecord& d = Doc();
    const LONG dx = DocFromPixelX(end.x - start.x);
    const LONG dy = DocFromPixelY(end.y - start.y);
    RECT n = oldUnion;
    // Applied to the new edge position, so a dragged edge lands on the grid even if it began
    // beside it; edges not dragged are not snapped.
    auto snapX = [&](LONG v) { return d.gridX ? SnapCoordinate(v, d.gridX) : v; };
    auto snapY = [&](LONG v) { return d.gridY ? SnapCoordinate(v, d.gridY) : v; };
    if (r.movesLeft) n.left = snapX(n.left + dx);
    if (r.movesRight) n.right = snapX(n.right + dx);
    if (r.movesTop) n.top = snapY(n.top + dy);
    if (r.movesBottom) n.bottom = snapY(n.bottom + dy);
    return n;
}

// Scales the marked records from one rectangle to the other. A record with given pressedBounds
// takes exactly those, free of the rounding in mapRect; null means that the pressed record is
// scaled like the rest.
void refitMarked(BYTE* pressed, const RECT& from, const RECT& to, const RECT* pressedBounds) {
    for (BYTE* rec = ChainFirst(Doc().currentPage.objects); rec; rec = ChainNext(rec)) {
        if (!obj::isRecord(rec) || !marked(rec)) continue;
        InvalidateObject(rec);
        if (rec == pressed && pressedBounds)
            setBounds(rec, *pressedBounds);
        else
            setBounds(rec, mapRect(obj::bounds(rec), from, to));
        InvalidateObject(rec);
    }
}

// ---- rotating --------------------------------------------------------------------------------

struct RotateData {
    // View pixels, kept for the whole drag; this drag does not scroll automatically.
    RECT rect{}; // the record's unrotated view rectangle
    POINT centre{};
    int original = 0;
    int angle = 0;
    int drawnAngle = 0;
    bool drawn = false;
};

double screenAngle(POINT from, POINT to) {
    // View y grows downwards, so it is negated to make angles grow anticlockwise.
    return std::atan2(-(static_cast<double>(to.y) - from.y), static_cast<double>(to.x) - from.x);
}

int rotationFor(const RotateData& r, POINT start, POINT now, bool shift) {
    // The turn is the difference of two directions from the centre, so the press need not lie
    // exactly on a corner. A jump of a full turn, where atan2 changes sign, vanishes in the modulo
    // below.
    const double turn = (screenAngle(r.centre, now) - screenAngle(r.centre, start)) * 1800.0 / M_PI;
    const int step = shift ? 450 : 10;
    // The resulting angle is cut to a step, not the turn: from 0, a turn of 127 gives 120, or 12
    // degrees, and with Shift a turn of 800 gives 450. From 300, a turn of -450 gives -150, which
    // becomes 3450.
    long angle = std::lround(std::trunc((r.original + turn) / step)) * step;
    angle %= 3600;
    if (angle < 0) angle += 3600;
    return static_cast<int>(angle);
}

void toggleRotatedOutline(TrackContext& ctx, RotateData& r) {
    const auto corners = RotatedCorners(r.rect, r.centre, r.drawnAngle);
    POINT ring[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    const int oldRop = SetROP2(ctx.dc, R2_NOT);
    HGDIOBJ oldPen = SelectObject(ctx.dc, GetStockObject(BLACK_PEN));
    Polyline(ctx.dc, ring, 5);
    SelectObject(ctx.dc, oldPen);
    SetROP2(ctx.dc, oldRop);
    r.drawn = !r.drawn;
}

int rotateCallback(TrackContext& ctx) {
    RotateData& r = *static_cast<RotateData*>(ctx.data);
    switch (ctx.phase) {
    case track::kBegin:
        r.drawnAngle = r.angle = r.original;
        toggleRotatedOutline(ctx, r);
        break;
    case track::kErase:
        if (r.drawn) toggleRotatedOutline(ctx, r);
        break;
    case track::kDraw: {
        r.angle = rotationFor(r, ctx.start, ctx.point, ctx.shift);
        r.drawnAngle = r.angle;
        toggleRotatedOutline(ctx, r);
        // Shown as -179 to 180 degrees: 3450 appears as -15.
        const int degrees = r.angle > 1800 ? (r.angle - 3600) / 10 : r.angle / 10;
        ShowStatus(kStatusAngle, degrees);
        break;
    }
    case track::kEnd:
        if (r.drawn) toggleRotatedOutline(ctx, r);
        r.angle = rotationFor(r, ctx.start, ctx.point, ctx.shift);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

// Works on the marks, so MarkSelection must have run for the current selection. `out` stays
// untouched when nothing is marked.
bool MarkedUnion(RECT* out) {
    bool any = false;
    RECT u{};
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || !marked(r)) continue;
        // Sorted first, because reversed bounds would give wrong minima and maxima.
        const RECT b = normalised(obj::bounds(r));
        u = any ? RECT{std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right),
                       std::max(u.bottom, b.bottom)}
                : b;
        any = true;
    }
    if (any && out) *out = u;
    return any;
}

namespace {

// The view of the document window under the mouse, 0 when there is none. The current document
// is left as it was.
HWND documentViewAtCursor() {
    const HWND current = CurrentDocumentView();
    POINT screen{};
    GetCursorPos(&screen);
    HWND under = WindowFromPoint(screen);
    HWND found = 0;
    // Doc() is read right after DocumentOfWindow, for the document found there; the former one is
    // selected again before returning.
    if (under && DocumentOfWindow(under) != under) found = Doc().viewWindow;
    if (current) SelectDocument(current);
    return found;
}

} // namespace

void MoveSelection(HWND view, POINT start, const RECT& unionBounds) {
    SetProgramCursor("handm");
    MoveData m;
    m.unionBounds = unionBounds;
    m.previous = unionBounds;
    m.magnets = collectMagnets(unionBounds);
    TrackContext ctx;
    ctx.data = &m;
    TrackMouse(view, start, nullptr, moveCallback, ctx);
    SelectDocument(view);
    // Dropped over another document's view: the records go over there, keeping their place
    // relative to the mouse.
    if (HWND target = documentViewAtCursor(); target && target != view) {
        POINT drop{};
        GetCursorPos(&drop);
        ScreenToClient(target, &drop);
        SelectDocument(view);
        // The offset runs from the press in the source view to the drop in the target view. If the
        // transfer is refused, the move is carried out in the source document.
        if (DragMarkedToDocument(target, drop.x - start.x, drop.y - start.y)) return;
        SelectDocument(view);
    }
    // A drag without effect stores no undo state and does not mark the document as changed.
    if (m.dx == 0 && m.dy == 0) return;
    // Stored before the first record is altered, so that the state holds the old bounds.
    storeUndoState();
    moveMarked(m.dx, m.dy);
    pageEdited();
}

void ResizeSelection(HWND view, BYTE* record, int code) {
    if (!hit::isFrameHandle(code)) return;
    RECT oldUnion;
    if (!MarkedUnion(&oldUnion)) return;
    // Read before the drag, as the record pointer may not be used after it.
    const LONG pressedId = obj::id(record);
    ResizeData r;
    r.record = record;
    r.rotation = obj::rotation(record);
    const RECT vr = RecordViewRect(record);
    r.centre = POINT{(vr.left + vr.right) / 2, (vr.top + vr.bottom) / 2};
    // The codes run downwards: the right handle, -5, gives index 3, the entry that drags only the
    // right edge.
    const HandleEdges e = kHandleEdges[hit::kTopLeft - code];
    r.movesLeft = e.left, r.movesTop = e.top, r.movesRight = e.right, r.movesBottom = e.bottom;
    r.lockX = !e.left && !e.right;
    r.lockY = !e.top && !e.bottom;
    // On an axis the handle does not drag, start and anchor take opposite sides, so the frame
    // keeps its full extent there. For the top handle the start is (right, top) and the anchor
    // (left, bottom).
    r.startFrame = POINT{e.left ? vr.left : vr.right, e.top ? vr.top : vr.bottom};
    r.anchorFrame = POINT{e.left ? vr.right : vr.left, e.top ? vr.bottom : vr.top};
    const RECT b = normalised(obj::bounds(record));
    r.previousX = e.left ? b.left : b.right;
    r.previousY = e.top ? b.top : b.bottom;
    r.magnets = collectMagnets(oldUnion);

    TrackContext ctx;
    ctx.data = &r;
    ctx.showSize = true;
    ctx.autoScroll = true;
    // The drag starts from the exact handle position on screen, not from the place pressed.
    // Without rotation both points stay as they are in the frame.
    const POINT start = RotatePoint(r.startFrame, r.centre, r.rotation);
    const POINT anchor = RotatePoint(r.anchorFrame, r.centre, r.rotation);
    ResizeFeedback drawing = nullptr;
    if (r.rotation == 0) {
        // Grid and axis locks follow the page's axes, so they are set only for unturned records;
        // frameRect applies the locks in a turned frame.
        ctx.snap = true;
        ctx.lockX = r.lockX;
        ctx.lockY = r.lockY;
        // If the type gives no drawing of its own, the pointer stays null and an inverted
        // rectangle is shown.
        DispatchObjectMessage(record, objmsg::GetTracker, 0, &drawing);
        ctx.drawing = drawing;
        ctx.record = record;
    } else {
        ctx.feedback = rotatedFeedback;
        ctx.showSize = false; // shown by the resize callback in the record's own frame
    }
    const RECT tracked = TrackMouse(view, start, &anchor, resizeCallback, ctx);
    SelectDocument(view);
    // The pressed record is found again by its id: nothing may keep a chain address over a drag.
    BYTE* pressed = nullptr;
    for (BYTE* rec = ChainFirst(Doc().currentPage.objects); rec; rec = ChainNext(rec))
        if (obj::isRecord(rec) && obj::id(rec) == pressedId) pressed = rec;
    if (!pressed) return;
    const POINT end{tracked.right, tracked.bottom};
    const LONG minimum = minimumSize(pressed);
    storeUndoState();
    if (r.rotation == 0) {
        // Taken against ctx.start, which automatic scrolling has shifted, so the travel includes
        // the scrolled distance: a start at y 500 scrolled by 40 becomes 460, and an end at 590
        // counts as 130 pixels.
        const POINT snapped = SnapViewPoint(end);
        RECT n = normalised(resizedUnion(r, oldUnion, ctx.start, snapped));
        n = atLeast(n, minimum, r.movesLeft, r.movesTop);
        if (n.left == oldUnion.left && n.top == oldUnion.top && n.right == oldUnion.right &&
            n.bottom == oldUnion.bottom)
            return;
        refitMarked(pressed, oldUnion, n, nullptr);
    } else {
        const RECT placed = placedRect(r, frameRect(r, end));
        RECT units = atLeast(normalised(DocFromViewRect(placed)), minimum, false, false);
        // Here the pressed record's own bounds are the reference, not the union: the other marked
        // records are scaled and shifted in the same proportion as it is.
        const RECT from = normalised(obj::bounds(pressed));
        refitMarked(pressed, from, units, &units);
    }
    pageEdited();
}

void RotateRecord(HWND view, BYTE* record, POINT start) {
    // Identifies the record after the drag, when its address may have changed.
    const LONG id = obj::id(record);
    RotateData r;
    r.rect = RecordViewRect(record);
    r.centre = POINT{(r.rect.left + r.rect.right) / 2, (r.rect.top + r.rect.bottom) / 2};
    r.original = obj::rotation(record);
    SetProgramCursor("rot");
    TrackContext ctx;
    ctx.data = &r;
    TrackMouse(view, start, nullptr, rotateCallback, ctx);
    SelectDocument(view);
    for (BYTE* rec = ChainFirst(Doc().currentPage.objects); rec; rec = ChainNext(rec)) {
        if (!obj::isRecord(rec) || obj::id(rec) != id) continue;
        if (r.angle == r.original) return;
        storeUndoState();
        InvalidateObject(rec);
        // The page counts as edited only if the record accepts the angle, which is 0 to 3599 and
        // so fits the WORD.
        if (DispatchObjectMessage(rec, objmsg::SetRotation, static_cast<WORD>(r.angle), nullptr)) {
            InvalidateObject(rec);
            pageEdited();
        }
        return;
    }
}

// Polygons (408), filled polygons (416) and polylines (417): a chain of vertices in document
// units, drawn through at most 1024 of them, edited vertex by vertex through the extra handles
// and turned by turning the vertices.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/geometry.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shapes/curve_trace.h"
#include "shapes/line_geometry.h"
#include "shapes/pens_brushes.h"
#include "shapes/point_chain.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"
#include "view/tracking.h"
#include "view/undo.h"

namespace {

using namespace shape;

// Any type other than the polyline counts as closed. paint, drawOutline and the drag feedback
// follow this answer, while hitTest and PolygonOutline join the ends for polylines as well.
bool closedType(const BYTE* record) {
    return obj::type(record) != obj::kPolyline;
}

// Reads at most kMaxDrawnPoints vertices, for painting, handles, hit testing and the moving
// outline. Editing, resizing, rotating and the bounds read the whole chain instead, so vertices
// past the limit are kept when the points are written back.
std::vector<POINT> drawnVertices(const BYTE* record) {
    return ReadPoints(obj::dataHandle(record), kMaxDrawnPoints);
}

// Keeps the fractions of the view position. dx and dy are view pixels, added after the conversion
// from document units, so an offset does not depend on the zoom.
std::vector<PointF> viewVertices(const std::vector<POINT>& vertices, LONG dx = 0, LONG dy = 0) {
    std::vector<PointF> out;
    out.reserve(vertices.size());
    for (const POINT& p : vertices) {
        const PointF v = ToView(p);
        out.push_back(PointF{v.x + dx, v.y + dy});
    }
    return out;
}

// Rounds first and clamps last, so what reaches the integer drawing calls is already within the
// clamp. The one spare place reserved is for the closing point that hitTest and drawOutline
// append.
std::vector<POINT> clamped(const std::vector<PointF>& points) {
    std::vector<POINT> out;
    out.reserve(points.size() + 1);
    for (const PointF& p : points)
        out.push_back(ClampPoint(RoundPoint(p)));
    return out;
}

void paint(const BYTE* record) {
    const std::vector<POINT> vertices = drawnVertices(record);
    // Leaves before any tools are made, so each MakeShapeTools below is matched by one
    // ReleaseShapeTools.
    if (vertices.empty()) return;
    const bool filled = obj::type(record) == obj::kFilledPolygon;
    ShapeTools tools = MakeShapeTools(record, filled);
    const std::vector<PointF> view = viewVertices(vertices);
    // Closed figures go to DrawPolygonF with their fractional positions. A polyline is rounded and
    // clamped here, and its ends stay unjoined.
    if (closedType(record)) {
        DrawPolygonF(tools.dc, view.data(), static_cast<int>(view.size()), PenPixels(record) + 2);
    } else {
        const std::vector<POINT> line = clamped(view);
        Polyline(tools.dc, line.data(), static_cast<int>(line.size()));
    }
    ReleaseShapeTools(tools);
}

// Without data only the count is answered; with data the caller's buffer must have room for that
// many points. Point i of the buffer belongs to handle number i + 1 in editVertex.
LONG handlePoints(const BYTE* record, void* data) {
    const std::vector<POINT> vertices = drawnVertices(record);
    if (data) {
        auto* out = static_cast<ScreenPoint*>(data);
        for (std::size_t i = 0; i < vertices.size(); ++i)
            out[i] = DocPointToScreen(vertices[i]);
    }
    return static_cast<LONG>(vertices.size());
}

// Inside the polygon of the window vertices, for polylines too (closed for the test).
LONG hitTest(const BYTE* record, const ScreenPoint& p) {
    std::vector<POINT> vertices = clamped(viewVertices(drawnVertices(record)));
    if (vertices.empty()) return 0;
    // The count is taken before the closing point is added: for a triangle n is 3 while the array
    // holds 4 points, the last equal to the first.
    const int n = static_cast<int>(vertices.size());
    vertices.push_back(vertices[0]);
    return PointInPolygon(vertices.data(), n, POINT{p.x, p.y});
}

// The offset is an x, y pair in view pixels, and null means no shift. Answers 1 when something was
// drawn and 0 for an empty chain.
LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    const std::vector<POINT> vertices = drawnVertices(record);
    if (vertices.empty()) return 0;
    std::vector<POINT> line =
        clamped(viewVertices(vertices, offset ? offset[0] : 0, offset ? offset[1] : 0));
    // Polyline does not join its ends, so a closed figure needs its first point again at the end.
    if (closedType(record)) line.push_back(line[0]);
    Polyline(dc, line.data(), static_cast<int>(line.size()));
    return 1;
}

} // namespace

namespace shape {

// Must run after each change of the vertices or the pen width, because the stored box is derived
// from both. An empty chain leaves the stored box as it was.
void RecomputePolygonBounds(BYTE* record) {
    const std::vector<POINT> vertices = ReadPoints(obj::dataHandle(record));
    if (vertices.empty()) return;
    RECT box{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (const POINT& p : vertices) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // Half the pen lies outside the line through the vertices. The halves are whole document
    // units: a pen that converts to 5 units widens each side by 2, so a box from 10 to 50 becomes
    // 8 to 52.
    if (obj::type(record) != obj::kFilledPolygon) {
        const LONG halfX = DocFromPixelX(PenPixels(record)) / 2;
        const LONG halfY = DocFromPixelY(PenPixels(record)) / 2;
        box = RECT{box.left - halfX, box.top - halfY, box.right + halfX, box.bottom + halfY};
    }
    obj::setBounds(record, box);
}

// Passes closed as true whatever the shape's type, so a polyline's last vertex is joined to its
// first here too.
LONG PolygonOutline(const std::vector<POINT>& vertices, OutlineBand& band) {
    std::vector<PointF> outline;
    outline.reserve(vertices.size());
    for (const POINT& p : vertices)
        outline.push_back(PointF{static_cast<double>(p.x), static_cast<double>(p.y)});
    return OutlineExtent(outline, true, band);
}

} // namespace shape

namespace {

// The vertices as the record had them before an edit go into the undo snapshot; the edited ones
// come back afterwards.
void storeUndoBefore(BYTE* record, const std::vector<POINT>& before) {
    HGLOBAL edited = obj::dataHandle(record);
    HGLOBAL old = NewPointChain(before);
    if (!old) return;
    // StoreUndo must run while the record points at the old vertices. The temporary chain may be
    // freed only after the record has its own handle back, or the record would be left with a
    // freed one.
    obj::setDataHandle(record, old);
    StoreUndo(true);
    obj::setDataHandle(record, edited);
    FreeBlock(old);
}

// Repaints twice: first while the record still has its old bounds, then with the new ones, so both
// areas are covered. If the new points cannot be stored, it stops before the bounds change and the
// document is marked.
void commitVertices(BYTE* record, const std::vector<POINT>& before,
                    const std::vector<POINT>& after) {
    HGLOBAL chain = obj::dataHandle(record);
    RepaintRecord(record);
    storeUndoBefore(record, before);
    if (!StorePoints(chain, after)) return;
    // StorePoints may have replaced the chain, as it does when a vertex was added or removed, so
    // the handle has to be written back.
    obj::setDataHandle(record, chain);
    RecomputePolygonBounds(record);
    RepaintRecord(record);
    MarkChanged();
}

// Handed from dragVertex to vertexFeedback through ctx.data. It lives on dragVertex's stack, so
// the pointer is good only while TrackMouse runs.
struct VertexDrag {
    std::vector<POINT> view; // the vertices in view pixels
    int index = 0;
    bool closed = true;
};

POINT viewPoint(const POINT& doc) {
    return RoundPoint(ToView(doc));
}

// Rubber lines from the neighbours of the dragged vertex to the pointer.
void vertexFeedback(TrackContext& ctx, HDC dc) {
    const VertexDrag& d = *static_cast<const VertexDrag*>(ctx.data);
    const int n = static_cast<int>(d.view.size());
    // R2_NOT inverts the pixels under the line, so drawing the same lines a second time removes
    // them.
    const int oldRop = SetROP2(dc, R2_NOT);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const POINT p = ClampPoint(ctx.drawnPoint);
    auto lineFrom = [&](int i) {
        const POINT q = ClampPoint(d.view[static_cast<std::size_t>(i)]);
        MoveTo(dc, q.x, q.y);
        LineTo(dc, p.x, p.y);
    };
    // A closed figure's neighbours wrap round its ends; an open one's end has one neighbour.
    const int previous = d.index > 0 ? d.index - 1 : (d.closed ? n - 1 : -1);
    // With four vertices and index 3, a closed figure gets previous 2 and next 0; a polyline gets
    // next -1 and only one line.
    const int next = d.index < n - 1 ? d.index + 1 : (d.closed ? 0 : -1);
    if (previous >= 0 && previous != d.index) lineFrom(previous);
    // In a closed figure of two vertices both neighbours are the same one. Drawing that line twice
    // would invert it back to nothing.
    if (next >= 0 && next != d.index && next != previous) lineFrom(next);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
}

// Works on its own copy of the vertices, which may already hold an inserted one; index refers to
// this copy. `before` is the state the undo snapshot gets.
void dragVertex(BYTE* record, std::vector<POINT> vertices, int index,
                const std::vector<POINT>& before) {
    HWND view = Doc().viewWindow;
    if (!IsWindow(view) || index < 0 || index >= static_cast<int>(vertices.size())) return;
    VertexDrag d;
    for (const POINT& p : vertices)
        d.view.push_back(viewPoint(p));
    d.index = index;
    d.closed = closedType(record);
    TrackContext ctx;
    ctx.snap = true;
    ctx.autoScroll = true;
    ctx.feedback = vertexFeedback;
    ctx.data = &d;
    const POINT start = d.view[static_cast<std::size_t>(index)];
    const RECT tracked = TrackMouse(view, start, nullptr, StandardTrackCallback, ctx);
    SelectDocument(view);
    const POINT end{tracked.right, tracked.bottom};
    // Without movement the vertex keeps its exact document position; converting it back from
    // pixels and snapping it could shift it.
    if (end.x != start.x || end.y != start.y) {
        POINT placed = DocFromViewPoint(end);
        SnapToGrid(&placed, 1, kSnapX | kSnapY);
        vertices[static_cast<std::size_t>(index)] = placed;
    }
    // A plain click ends here without an undo step or a changed document. A double click arrives
    // with one vertex more than `before`.
    if (!SamePoints(vertices, before)) commitVertices(record, before, vertices);
}

// The message of the press picks the action: the right button removes the vertex, a double click
// inserts a copy and drags it, anything else drags the vertex itself. Numbers count from 1.
void editVertex(BYTE* record, int number, const HandleDrag& press) {
    const std::vector<POINT> before = ReadPoints(obj::dataHandle(record));
    const int count = static_cast<int>(before.size());
    if (number < 1 || number > count) return;
    const int index = number - 1;
    if (press.message == WM_RBUTTONDOWN) {
        // Removing needs at least three vertices, so two are always left.
        if (count < 3) return;
        std::vector<POINT> after = before;
        after.erase(after.begin() + index);
        commitVertices(record, before, after);
        return;
    }
    std::vector<POINT> vertices = before;
    if (press.message == WM_LBUTTONDBLCLK) {
        if (count > kMaxVerticesToInsert) return;
        // The copy goes right behind its original and is the one dragged: for index 2 it lands at
        // index 3, and the original stays in place.
        vertices.insert(vertices.begin() + index + 1, vertices[static_cast<std::size_t>(index)]);
        dragVertex(record, vertices, index + 1, before);
        return;
    }
    dragVertex(record, vertices, index, before);
}

// The record keeps the given handle itself, not a copy, and the Free message releases it later.
LONG created(BYTE* record, HGLOBAL chain) {
    if (!chain) {
        // Made without points: the corners of its rectangle.
        const RECT b = obj::bounds(record);
        chain = NewPointChain({POINT{b.left, b.top}, POINT{b.right, b.top},
                               POINT{b.right, b.bottom}, POINT{b.left, b.bottom}});
    }
    obj::setDataHandle(record, chain);
    if (obj::type(record) == obj::kFilledPolygon) {
        obj::setLineWidth(record, 0);
        obj::setStyle(record, CurrentDrawingAttributes().fillStyle);
    }
    obj::setFlagsB(record, obj::flagsB(record) | obj::kRotatable);
    RecomputePolygonBounds(record);
    return 0;
}

// Maps the vertices from the old box to the new one, then derives the stored box from them again,
// so it can differ from `to`. Only a shape without vertices takes `to` as it is.
void setBounds(BYTE* record, const RECT& to) {
    HGLOBAL chain = obj::dataHandle(record);
    std::vector<POINT> points = ReadPoints(chain);
    if (points.empty()) {
        obj::setBounds(record, to);
        return;
    }
    const RECT from = obj::bounds(record);
    for (POINT& p : points)
        p = MapProportional(p, from, to);
    if (StorePoints(chain, points)) obj::setDataHandle(record, chain);
    RecomputePolygonBounds(record);
}

// The turn goes into the vertices and no angle is stored, so each call adds to the last: 900 sent
// twice turns the shape by 180 degrees.
LONG setRotation(BYTE* record, WORD angle) {
    HGLOBAL chain = obj::dataHandle(record);
    std::vector<POINT> points = ReadPoints(chain);
    if (points.empty()) return 1;
    RotatePointsOnScreen(points, static_cast<std::int16_t>(angle), obj::bounds(record));
    if (StorePoints(chain, points)) obj::setDataHandle(record, chain);
    RecomputePolygonBounds(record);
    return 1;
}

} // namespace

// The meaning of arg and data depends on the message: arg carries a chain handle, a device
// context, a vertex number or an angle.
LONG PolygonShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint:
        paint(record);
        return 0;
    case objmsg::GetHandlePoints:
        return handlePoints(record, data);
    case objmsg::Created:
        return created(record, static_cast<HGLOBAL>(arg));
    case objmsg::SetBounds:
        if (data) setBounds(record, RectFrom(data));
        return 0;
    case objmsg::HitTest:
        return data ? hitTest(record, *static_cast<const ScreenPoint*>(data)) : 0;
    case objmsg::GetBounds:
        if (data) RectTo(data, obj::bounds(record));
        return 0;
    case objmsg::DrawOutline:
        return drawOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
    case objmsg::Free: {
        HGLOBAL chain = obj::dataHandle(record);
        FreeBlock(chain);
        // Clears the handle so that the record does not keep naming a freed block.
        obj::setDataHandle(record, 0);
        return 0;
    }
    case objmsg::ApplyAttribute:
        // A changed attribute may be the pen width, which is part of the bounds.
        RecomputePolygonBounds(record);
        return 0;
    case objmsg::EditHandle:
        if (data) editVertex(record, arg, *static_cast<const HandleDrag*>(data));
        return 0;
    case objmsg::GetOutlinePolygon:
        if (!data) return 0;
        return PolygonOutline(ReadPoints(obj::dataHandle(record), kMaxDrawnPoints),
                              *static_cast<OutlineBand*>(data));
    case objmsg::SetRotation:
        return setRotation(record, arg);
    default:
        return 0;
    }
}

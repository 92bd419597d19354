// Lines (407): solid, dashed, with an arrowhead at the end or at both ends. The payload is a
// chain of two 8-byte points (start, end) in document units; `style` is the line kind.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "document/view_units.h"
#include "foundation/blocks.h"
#include "foundation/geometry.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "shapes/line_geometry.h"
#include "shapes/pens_brushes.h"
#include "shapes/point_chain.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"

namespace {

using namespace shape;

// While this tool is current a line offers no handle points.
constexpr WORD kRotateTool = 402;
constexpr LONG kArrowBoundsMargin = 3; // document units

// Draws with the brush and pen that paint has already selected into `dc`; `width` is the line's
// width in pixels.
struct Painter {
    HDC dc = 0;
    LONG width = 0;
    // One dash, or the whole solid line: the band, or a one-pixel line for thin pens.
    void band(PointF a, PointF b) const {
        // This branch needs a visible pen. paint selects the one-pixel pen under the same test,
        // width < 2, and the null pen otherwise.
        if (width < 2) {
            const POINT p = ClampPoint(RoundPoint(a));
            const POINT q = ClampPoint(RoundPoint(b));
            MoveTo(dc, p.x, p.y);
            LineTo(dc, q.x, q.y);
            return;
        }
        Quad q = BandOf(a, b, static_cast<double>(width));
        polygon(q.data(), 4);
    }
    void polygon(const PointF* points, int n) const { DrawPolygonF(dc, points, n, width + 2); }
};

// The state carried from one LineDDA callback to the next: `from` is where the current entry of
// `pattern` began and `entry` is its index, even for a dash and odd for a gap. The pattern must
// not be empty.
struct DashWalk {
    const Painter* painter = nullptr;
    std::vector<double> pattern;
    std::size_t entry = 0;
    PointF from;
};

// Runs for each pixel LineDDA visits. The distance is measured straight from the start of the
// current entry, which ends at the first pixel that reaches its length. With entries of 10 and 5
// pixels on a level line from x = 0, a dash is drawn from 0 to 10, the gap ends at 15 and the next
// dash starts there.
void dashStep(int x, int y, LPARAM data) {
    auto* walk = reinterpret_cast<DashWalk*>(data);
    const PointF here{static_cast<double>(x), static_cast<double>(y)};
    const double dx = here.x - walk->from.x, dy = here.y - walk->from.y;
    if (std::sqrt(dx * dx + dy * dy) < walk->pattern[walk->entry]) return;
    if (walk->entry % 2 == 0) walk->painter->band(walk->from, here);
    walk->from = here;
    walk->entry = (walk->entry + 1) % walk->pattern.size();
}

void paintDashed(const Painter& painter, PointF p1, PointF p2, const std::vector<LONG>& units) {
    DashWalk walk;
    walk.painter = &painter;
    // A length that shrinks to nothing at a small zoom counts as one pixel, so no entry ends at
    // the pixel where it began.
    for (LONG u : units)
        walk.pattern.push_back(std::max<double>(static_cast<double>(DocToPixelX(u)), 1.0));
    walk.from = p1;
    const POINT a = ClampPoint(RoundPoint(p1));
    const POINT b = ClampPoint(RoundPoint(p2));
    // LineDDA makes its callbacks before it returns, so passing the address of the local `walk` is
    // sound.
    LineDDA(a.x, a.y, b.x, b.y, dashStep, reinterpret_cast<LPARAM>(&walk));
    // The walk usually stops partway through an entry. A dash cut short is drawn here up to the
    // exact end point; a gap needs nothing.
    if (walk.entry % 2 == 0) painter.band(walk.from, p2);
}

// Fills the line's shapes with a solid brush in its colour; the pen serves only the thin cases.
void paint(const BYTE* record) {
    LinePoints pts;
    if (!ReadLinePoints(record, pts)) return;
    const PointF p1 = ToView(pts.start), p2 = ToView(pts.end);
    const COLORREF colour = ShapeColour(obj::color(record));
    Painter painter;
    painter.dc = PageDC();
    painter.width = PenPixels(record);
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN thin = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(painter.dc, brush);
    HGDIOBJ oldPen = SelectObject(painter.dc, painter.width < 2 ? static_cast<HGDIOBJ>(thin)
                                                                : GetStockObject(NULL_PEN));
    const BYTE kind = obj::style(record);
    if (IsArrowKind(kind)) {
        const ArrowGeometry g = ArrowOf(p1, p2, obj::lineWidth(record), kind == 6);
        // The null pen keeps the heads and the wide shaft to their filled area, without an outline
        // around them.
        SelectObject(painter.dc, GetStockObject(NULL_PEN));
        painter.polygon(g.endHead.data(), g.valid ? 3 : 0);
        if (g.valid && g.bothEnds) painter.polygon(g.startHead.data(), 3);
        if (g.valid && g.wideShaft) painter.polygon(g.shaft.data(), 4);
        if (g.valid && !g.wideShaft) {
            HPEN shaftPen = CreatePen(PS_SOLID, static_cast<int>(g.shaftPen), colour);
            SelectObject(painter.dc, shaftPen);
            const POINT a = ClampPoint(RoundPoint(g.shaftFrom));
            const POINT b = ClampPoint(RoundPoint(g.shaftTo));
            MoveTo(painter.dc, a.x, a.y);
            LineTo(painter.dc, b.x, b.y);
            // The shaft pen has to leave the DC before it is deleted, since GDI objects must not
            // be deleted while selected.
            SelectObject(painter.dc, GetStockObject(NULL_PEN));
            DeleteObject(shaftPen);
        }
    } else if (const std::vector<LONG>& dashes = DashPattern(kind); !dashes.empty()) {
        paintDashed(painter, p1, p2, dashes);
    } else {
        painter.band(p1, p2);
    }
    // The previous pen and brush go back first, for the same reason, and only then are this
    // paint's own tools deleted.
    SelectObject(painter.dc, oldPen);
    SelectObject(painter.dc, oldBrush);
    DeleteObject(thin);
    DeleteObject(brush);
}

// Answers the number of handles, also when `data` is null. Otherwise `data` must have room for two
// points; start and end are stored in the order of the handle numbers 1 and 2 used by editPoint.
LONG handlePoints(const BYTE* record, void* data) {
    if (Doc().tool == kRotateTool) return 0;
    LinePoints pts;
    if (!ReadLinePoints(record, pts)) return 0;
    if (data) {
        auto* out = static_cast<ScreenPoint*>(data);
        out[0] = DocPointToScreen(pts.start);
        out[1] = DocPointToScreen(pts.end);
    }
    return 2;
}

// Tests the band on the same side as it is painted but at least 5 pixels wide: a one-pixel line
// from (0,10) to (50,10) is tested over y 10 to 15.
LONG hitTest(const BYTE* record, const ScreenPoint& p) {
    LinePoints pts;
    if (!ReadLinePoints(record, pts)) return 0;
    const PointF a = ToView(pts.start), b = ToView(pts.end);
    // Equal end points would collapse the band to a single point, so closeness to that point
    // decides instead.
    if (a.x == b.x && a.y == b.y) return NearPoint(POINT{p.x, p.y}, RoundPoint(a));
    const Quad q = BandOf(a, b, static_cast<double>(std::max<LONG>(PenPixels(record), 5)));
    POINT vertices[5];
    for (int i = 0; i < 4; ++i)
        vertices[i] = RoundPoint(q[static_cast<std::size_t>(i)]);
    return PointInPolygon(vertices, 4, POINT{p.x, p.y});
}

// The band outline (a plain line for thin pens) of two view points, with the DC's pen.
void outlineBand(HDC dc, PointF a, PointF b, LONG width) {
    if (width < 2) {
        POINT line[2] = {ClampPoint(RoundPoint(a)), ClampPoint(RoundPoint(b))};
        Polyline(dc, line, 2);
        return;
    }
    const Quad q = BandOf(a, b, static_cast<double>(width));
    POINT closed[5];
    for (int i = 0; i < 4; ++i)
        closed[i] = ClampPoint(RoundPoint(q[static_cast<std::size_t>(i)]));
    // Polyline does not close a figure, so the first corner is repeated.
    closed[4] = closed[0];
    Polyline(dc, closed, 5);
}

// The offset is added after the conversion to view pixels, so it is in pixels and not in document
// units.
LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    LinePoints pts;
    if (!ReadLinePoints(record, pts)) return 0;
    PointF a = ToView(pts.start), b = ToView(pts.end);
    if (offset) {
        a = PointF{a.x + offset[0], a.y + offset[1]};
        b = PointF{b.x + offset[0], b.y + offset[1]};
    }
    outlineBand(dc, a, b, PenPixels(record));
    return 1;
}

// Drags one end while the other stays fixed. The record is not changed until the drag is over.
void editPoint(BYTE* record, WORD handle, const HandleDrag* drag) {
    LinePoints pts;
    if (!ReadLinePoints(record, pts)) return;
    const LONG width = PenPixels(record);
    const PointF other = ToView(handle == 1 ? pts.end : pts.start);
    PointF pointer{static_cast<double>(drag->x), static_cast<double>(drag->y)};
    bool moved = false;
    POINT last{};
    {
        // Drawing an outline a second time takes it off the screen again. Each outline must
        // therefore be redrawn with exactly the `pointer` it was drawn with before that value
        // changes, and once more after tracking ends.
        InvertedDrawing inverted(Doc().viewWindow);
        outlineBand(inverted.dc, other, pointer, width);
        last = TrackHandle(
            POINT{drag->x, drag->y},
            [&](POINT p) {
                outlineBand(inverted.dc, other, pointer, width);
                pointer = PointF{static_cast<double>(p.x), static_cast<double>(p.y)};
                outlineBand(inverted.dc, other, pointer, width);
            },
            &moved);
        outlineBand(inverted.dc, other, pointer, width);
    }
    // A press without movement ends here, so it neither snaps the point to the grid nor marks the
    // document as changed.
    if (!moved) return;
    POINT placed = DocFromViewPoint(last);
    SnapToGrid(&placed, 1, kSnapX | kSnapY);
    // Repainted once while the record still has its old bounds and again after they are
    // recomputed, so that both the place left and the place taken are covered.
    RepaintRecord(record);
    (handle == 1 ? pts.start : pts.end) = placed;
    WriteLinePoints(record, pts);
    RecomputeLineBounds(record);
    RepaintRecord(record);
    MarkChanged();
}

// Stores the chain in the record, which holds it until the Free message. The style is set before
// the bounds are computed because the kind decides whether arrowheads count.
LONG created(BYTE* record, HGLOBAL chain) {
    if (!chain) {
        // Made without a payload: the two points are the corners of `bounds`, in drawing order.
        const RECT b = obj::bounds(record);
        chain = NewLineChain(POINT{b.left, b.top}, POINT{b.right, b.bottom});
    }
    obj::setDataHandle(record, chain);
    obj::setStyle(record, CurrentDrawingAttributes().style);
    RecomputeLineBounds(record);
    return 0;
}

// Moves the points in proportion from the old bounds to `to`, then derives the bounds afresh. The
// stored box can differ from `to`, because the band and heads keep their own pixel size. Without
// readable points the rectangle is stored as given.
void setBounds(BYTE* record, const RECT& to) {
    LinePoints pts;
    if (ReadLinePoints(record, pts)) {
        const RECT from = obj::bounds(record);
        pts.start = MapProportional(pts.start, from, to);
        pts.end = MapProportional(pts.end, from, to);
        WriteLinePoints(record, pts);
        RecomputeLineBounds(record);
        return;
    }
    obj::setBounds(record, to);
}

// Arrow kinds answer a box 3 units larger on each side, so 10 to 50 is reported as 7 to 53. The
// stored bounds, which setBounds maps from, do not include this margin.
LONG getBounds(const BYTE* record, void* data) {
    RECT b = obj::bounds(record);
    if (IsArrowKind(obj::style(record)))
        b = RECT{b.left - kArrowBoundsMargin, b.top - kArrowBoundsMargin,
                 b.right + kArrowBoundsMargin, b.bottom + kArrowBoundsMargin};
    RectTo(data, b);
    return 0;
}

} // namespace

// The meaning of `arg` depends on the message: the chain for Created, the DC for DrawOutline, the
// attribute number for ApplyAttribute and the handle number for EditHandle.
LONG LineShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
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
        return data ? getBounds(record, data) : 0;
    case objmsg::DrawOutline:
        return drawOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
    case objmsg::Free: {
        HGLOBAL chain = obj::dataHandle(record);
        FreeBlock(chain);
        // Once the handle is cleared, ReadLinePoints fails, so later messages treat the record as
        // having no points.
        obj::setDataHandle(record, 0);
        return 0;
    }
    case objmsg::ApplyAttribute:
        if (arg == 1) obj::setStyle(record, CurrentDrawingAttributes().style);
        // Recomputed for every attribute, not just the kind, because the line width counts towards
        // the bounds as well.
        RecomputeLineBounds(record);
        return 1;
    case objmsg::EditHandle:
        // editPoint takes any number other than 1 for the end point, so other handles have to be
        // stopped here.
        if ((arg == 1 || arg == 2) && data)
            editPoint(record, arg, static_cast<const HandleDrag*>(data));
        return 0;
    // Hands over the bare segment in document units; the line's width plays no part in it.
    case objmsg::GetOutlinePolygon: {
        LinePoints pts;
        if (!data || !ReadLinePoints(record, pts)) return 0;
        return PolygonOutline({pts.start, pts.end}, *static_cast<OutlineBand*>(data));
    }
    default:
        return 0;
    }
}

// Smooth curves (410) and single curve segments (418): pairs of anchor and handle in a point
// chain, drawn as cubic segments flattened to a one-pixel tolerance. Text boxes with a contour
// curve (405) are served too; they keep the curve in extraHandle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/window.h"
#include "shapes/curve_trace.h"
#include "shapes/curve_trace_edit.h"
#include "shapes/line_geometry.h"
#include "shapes/pens_brushes.h"
#include "shapes/point_chain.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"
#include "view/point_creation.h"
#include "view/undo.h"

namespace {

using namespace shape;
using curve::PointD;

// In view pixels, the unit of the flattened pieces that hitTest walks.
constexpr double kCurveHitTolerance = 3;
constexpr LONG kTangentArmPixels = 10;

bool isTextBox(const BYTE* record) {
    return obj::type(record) == obj::kTextBox;
}

// Code that handles both kinds of record reads the chain here and writes it with setChain; for a
// text box, dataHandle is not where the contour lives.
HGLOBAL chainOf(const BYTE* record) {
    return isTextBox(record) ? obj::extraHandle(record) : obj::dataHandle(record);
}

void setChain(BYTE* record, HGLOBAL chain) {
    if (isTextBox(record))
        obj::setExtraHandle(record, chain);
    else
        obj::setDataHandle(record, chain);
}

// The points in view pixels, unrounded, moved by the offset.
std::vector<PointD> viewPoints(HGLOBAL chain, double dx = 0, double dy = 0) {
    // Staying in floating point lets the flattening work on exact positions; rounding happens
    // once, when the pieces are collected for drawing.
    std::vector<PointD> out;
    for (const POINT& p : ReadPoints(chain, kMaxDrawnPoints)) {
        const PointF v = ToView(p);
        out.push_back(PointD{v.x + dx, v.y + dy});
    }
    return out;
}

// The coordinates are cut to plus or minus 1e9 before rounding, because the result of std::lround
// is unspecified for a value that does not fit in a long, which may have only 32 bits.
POINT rounded(const PointD& p) {
    return ClampPoint(POINT{SaturatedLong(std::lround(std::clamp(p.x, -1e9, 1e9))),
                            SaturatedLong(std::lround(std::clamp(p.y, -1e9, 1e9)))});
}

// The pieces of a curve as one run of points: each piece starts where the last one ended.
struct Run {
    std::vector<POINT> points;
};

// Only the first piece adds its start, since each later one begins where the run already ends:
// pieces A-B and B-C give the three points A, B, C.
bool collectPiece(const PointD& from, const PointD& to, void* data) {
    auto& run = static_cast<Run*>(data)->points;
    if (run.empty()) run.push_back(rounded(from));
    run.push_back(rounded(to));
    return true;
}

// The count of -1 takes the segments up to the last one. A chain with a single anchor has no
// segment and yields an empty run, so callers check for two points before drawing.
Run flattened(const std::vector<PointD>& points) {
    Run run;
    curve::FlattenCurve(points.data(), static_cast<int>(points.size()), 0, -1, collectPiece, &run);
    return run;
}

void drawRun(HDC dc, const Run& run) {
    if (run.points.size() < 2) return;
    MoveTo(dc, run.points[0].x, run.points[0].y);
    for (std::size_t i = 1; i < run.points.size(); ++i)
        LineTo(dc, run.points[i].x, run.points[i].y);
}

void paint(const BYTE* record) {
    const std::vector<PointD> points = viewPoints(chainOf(record));
    // Four items are two anchor and handle pairs, the least that makes one segment.
    if (points.size() < 4) return;
    HDC dc = PageDC();
    HPEN pen =
        CreatePen(PS_SOLID, static_cast<int>(PenPixels(record)), ShapeColour(obj::color(record)));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // One call for the whole run: the same pixels as a LineTo for every piece.
    const Run run = flattened(points);
    if (run.points.size() >= 2)
        Polyline(dc, run.points.data(), static_cast<int>(run.points.size()));
    // The pen must leave the DC before it is deleted, as GDI does not delete an object that is
    // still selected.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Returns the number of points, anchors and handles alike. With null data it only counts, so a
// caller can size its array first; otherwise data must have room for that many ScreenPoint items.
LONG handlePoints(const BYTE* record, void* data) {
    const std::vector<POINT> points = ReadPoints(chainOf(record), kMaxDrawnPoints);
    if (data) {
        auto* out = static_cast<ScreenPoint*>(data);
        for (std::size_t i = 0; i < points.size(); ++i)
            out[i] = DocPointToScreen(points[i]);
    }
    return static_cast<LONG>(points.size());
}

struct HitProbe {
    PointD p;
    bool hit = false;
};

// Near the piece's box: the box of its end points grown by the tolerance.
bool probePiece(const PointD& from, const PointD& to, void* data) {
    auto* probe = static_cast<HitProbe*>(data);
    const double t = kCurveHitTolerance;
    if (probe->p.x >= std::min(from.x, to.x) - t && probe->p.x <= std::max(from.x, to.x) + t &&
        probe->p.y >= std::min(from.y, to.y) - t && probe->p.y <= std::max(from.y, to.y) + t) {
        // One hit settles the question, so returning false ends the walk early. A piece from (10,
        // 10) to (20, 10) is hit for x from 7 to 23 and y from 7 to 13.
        probe->hit = true;
        return false;
    }
    return true;
}

// The curve is flattened in view pixels, so the tolerance does not change with the scale of the
// view. The answer comes from the probe; FlattenCurve's own result only tells whether the walk was
// stopped.
LONG hitTest(const BYTE* record, const ScreenPoint& p) {
    const std::vector<PointD> points = viewPoints(chainOf(record));
    HitProbe probe{PointD{static_cast<double>(p.x), static_cast<double>(p.y)}};
    curve::FlattenCurve(points.data(), static_cast<int>(points.size()), 0, -1, probePiece, &probe);
    return probe.hit ? 1 : 0;
}

// Draws with the pen and raster mode already selected in the caller's DC. The optional offset is
// two LONGs, x then y, in view pixels; null draws the curve in place. Returns 0 when there is no
// segment to draw.
LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    const std::vector<PointD> points =
        viewPoints(chainOf(record), offset ? static_cast<double>(offset[0]) : 0.0,
                   offset ? static_cast<double>(offset[1]) : 0.0);
    if (points.size() < 4) return 0;
    drawRun(dc, flattened(points));
    return 1;
}

struct Box {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    // The first point sets all four sides; without the flag the zero defaults would pull the
    // origin into the box.
    void add(const PointD& p) {
        left = any ? std::min(left, p.x) : p.x;
        right = any ? std::max(right, p.x) : p.x;
        top = any ? std::min(top, p.y) : p.y;
        bottom = any ? std::max(bottom, p.y) : p.y;
        any = true;
    }
};

bool boxPiece(const PointD& from, const PointD& to, void* data) {
    static_cast<Box*>(data)->add(from);
    static_cast<Box*>(data)->add(to);
    return true;
}

// The text box keeps its own rectangle; its contour only follows it.
void recomputeBounds(BYTE* record) {
    if (isTextBox(record)) return;
    const std::vector<PointD> points = viewPoints(chainOf(record));
    Box box;
    // The box is taken from the flattened pieces and not from the chain's points, because handles
    // usually lie off the curve and would distort it.
    curve::FlattenCurve(points.data(), static_cast<int>(points.size()), 0, -1, boxPiece, &box);
    // A single anchor gives no pieces, so its own position becomes the box. With no points at all
    // the old bounds stay.
    if (!box.any && !points.empty()) box.add(points[0]);
    if (!box.any) return;
    const double half = PenPixels(record) / 2.0;
    // Half the pen width is added and the result rounded outwards so the stroke lies inside the
    // bounds: with a 3 pixel pen, a curve from x = 10 to 20 gives 8.5 and 21.5, hence 8 and 22.
    const POINT tl = DocFromViewPoint(POINT{SaturatedLong(std::floor(box.left - half)),
                                            SaturatedLong(std::floor(box.top - half))});
    const POINT br = DocFromViewPoint(POINT{SaturatedLong(std::ceil(box.right + half)),
                                            SaturatedLong(std::ceil(box.bottom + half))});
    obj::setBounds(record, RECT{tl.x, tl.y, br.x, br.y});
}

// The record takes over the chain, which the Free message later releases. The bounds are computed
// after the chain is attached, since recomputeBounds reads it through the record.
LONG created(BYTE* record, HGLOBAL chain) {
    if (!chain) {
        // Made without points: one straight segment across its rectangle.
        const RECT b = obj::bounds(record);
        const POINT a{b.left, b.top}, z{b.right, b.bottom};
        // Each handle sits on its anchor, so both tangents are zero and the segment runs straight
        // from the top left to the bottom right corner.
        chain = NewPointChain({a, a, z, z});
    }
    setChain(record, chain);
    recomputeBounds(record);
    obj::setFlagsB(record, obj::flagsB(record) | obj::kRotatable);
    return 0;
}

// Maps the points from the current bounds to the new ones, so the old rectangle is read before
// anything is stored. A curve then measures its bounds again from the mapped points, and they can
// differ slightly from the requested rectangle; a text box or a record without points takes the
// rectangle as given.
void setBounds(BYTE* record, const RECT& to) {
    HGLOBAL chain = chainOf(record);
    std::vector<POINT> points = ReadPoints(chain);
    const RECT from = obj::bounds(record);
    if (!points.empty()) {
        for (POINT& p : points)
            p = MapProportional(p, from, to);
        if (StorePoints(chain, points)) setChain(record, chain);
    }
    if (isTextBox(record) || points.empty())
        obj::setBounds(record, to);
    else
        recomputeBounds(record);
}

// Turns the stored points themselves, relative to the record's present bounds. The WORD is read as
// a signed angle, so 0xFFF6 means -10. A text box keeps its rectangle, because recomputeBounds
// skips it.
LONG setRotation(BYTE* record, WORD angle) {
    HGLOBAL chain = chainOf(record);
    std::vector<POINT> points = ReadPoints(chain);
    if (points.empty()) return 1;
    RotatePointsOnScreen(points, static_cast<std::int16_t>(angle), obj::bounds(record));
    if (StorePoints(chain, points)) setChain(record, chain);
    recomputeBounds(record);
    return 1;
}

// The undo snapshot holds the points as they were before the edit.
void editPoint(BYTE* record, int number, const HandleDrag& press) {
    HWND view = Doc().viewWindow;
    HGLOBAL chain = chainOf(record);
    if (!chain || !IsWindow(view)) return;
    const std::vector<POINT> before = ReadPoints(chain);
    // A single curve segment lets its points be moved, but pairs cannot be inserted or deleted, so
    // it stays one segment.
    const bool editable = obj::type(record) == obj::kSmoothCurve || isTextBox(record);
    if (!curve::EditPoint(view, chain, number, press, editable)) return;
    const std::vector<POINT> after = ReadPoints(chain);
    if (SamePoints(after, before)) return;
    // The bounds are still those from before the edit, so this repaints the area the old curve
    // covered; the second repaint, after recomputeBounds, covers the new one.
    RepaintRecord(record);
    // EditPoint has already changed the chain, so a temporary chain with the earlier points stands
    // in while the snapshot is stored. The edited chain must be put back afterwards, as the
    // temporary one is freed here.
    if (HGLOBAL old = NewPointChain(before)) {
        setChain(record, old);
        StoreUndo(true);
        FreeBlock(old);
    }
    setChain(record, chain);
    recomputeBounds(record);
    RepaintRecord(record);
    MarkChanged();
}

// Handed to ClickPoints as its added callback. It places the handles of the whole chain again,
// because a new anchor turns the previous end into an inner anchor whose tangent depends on both
// neighbours. The arm is converted from pixels to document units, the unit of the chain.
void placeHandles(HGLOBAL chain) {
    std::vector<POINT> points = ReadPoints(chain);
    curve::PlaceHandles(points.data(), static_cast<int>(points.size()),
                        DocFromPixelX(kTangentArmPixels));
    curve::WriteChainPoints(chain, points.data(), static_cast<int>(points.size()));
}

// The sample record supplies only its type; the new record is made by CreateFromPoints from the
// clicked chain. The 4 passed there equals two pairs, one full segment.
LONG drawInteractive(const BYTE* sample, const ScreenPoint* press) {
    HWND view = Doc().viewWindow;
    if (!press || !IsWindow(view)) return 0;
    PointClicks clicks;
    clicks.tool = static_cast<WORD>(obj::type(sample));
    clicks.pairs = true;
    clicks.lastPoint = obj::type(sample) == obj::kCurveSegment ? 2 : 0;
    clicks.added = placeHandles;
    HGLOBAL chain = ClickPoints(view, POINT{press->x, press->y}, clicks);
    return CreateFromPoints(obj::type(sample), chain, 4,
                            CurrentDrawingAttributes().drawingWithRightButton)
               ? 1
               : 0;
}

} // namespace

// The meaning of arg depends on the message: a chain handle for Created, a DC for DrawOutline, a
// point number counted from 1 for EditHandle and an angle for SetRotation. Messages not listed
// return 0.
LONG CurveShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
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
        HGLOBAL chain = chainOf(record);
        FreeBlock(chain);
        // Clearing the handle keeps the record from referring to the freed block.
        setChain(record, 0);
        return 0;
    }
    // A new line width changes how far the stroke reaches, so the bounds are measured again.
    case objmsg::ApplyAttribute:
        recomputeBounds(record);
        return 0;
    case objmsg::EditHandle:
        if (data) editPoint(record, arg, *static_cast<const HandleDrag*>(data));
        return 0;
    case objmsg::DrawInteractive:
        return drawInteractive(record, static_cast<const ScreenPoint*>(data));
    case objmsg::SetRotation:
        return setRotation(record, arg);
    default:
        return 0;
    }
}

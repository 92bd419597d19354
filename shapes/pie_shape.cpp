// Pies (419) and filled pies (427), with their angle block: start and end angle in tenths of a
// degree counter-clockwise from 12 o'clock (any value, taken modulo 3600).
#include <algorithm>
#include <cstdlib>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "shapes/ellipse_plotter.h"
#include "shapes/pens_brushes.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"
#include "view/status.h"

namespace {

using namespace shape;

// A new pie starts 45 degrees clockwise of 12 o'clock and ends at 12. Pie draws counter-clockwise
// by default, so this is a slice of one eighth.
constexpr std::int16_t kNewStart = -450;
constexpr std::int16_t kNewEnd = 0;
constexpr UINT kPieStatus = 105;

// The point for angle `tenths` on the rectangle's vertical half-axis turned about the centre,
// clamped into the rectangle.
POINT radialPoint(const RECT& r, std::int16_t tenths) {
    const PointF c = CentreOf(r);
    const PointF top{c.x, c.y - (r.bottom - r.top) / 2.0};
    POINT p = RoundPoint(Rotate(top, c, RotationFor(tenths)));
    // In a tall rectangle the turned half-axis reaches past the sides: with 100 by 200 pixels at
    // the origin, 900 tenths lead to (-50,100), which becomes (0,100). The min and max are there
    // because std::clamp needs its limits in order, and the edges of `r` may be swapped.
    p.x = std::clamp(p.x, std::min(r.left, r.right), std::max(r.left, r.right));
    p.y = std::clamp(p.y, std::min(r.top, r.bottom), std::max(r.top, r.bottom));
    return p;
}

// The pie of the angles in `r`, or the whole ellipse for a pie without angles.
void drawPie(HDC dc, const RECT& r, const BYTE* record) {
    std::int16_t start = 0, end = 0;
    // A null record is accepted too and gives the ellipse.
    if (!record || !ReadPair(obj::dataHandle(record), start, end)) {
        PlotEllipse(dc, r, 0, false);
        return;
    }
    const RECT s = ClampRect(r);
    // The two points are taken from `r` rather than from the clamped rectangle, so cutting a very
    // large pie down to the coordinate range does not shift its centre and angles. Pie uses them
    // only as directions from the centre, so they need not lie on the ellipse.
    const POINT a = ClampPoint(radialPoint(r, start));
    const POINT b = ClampPoint(radialPoint(r, end));
    Pie(dc, s.left, s.top, s.right, s.bottom, a.x, a.y, b.x, b.y);
}

void paint(const BYTE* record) {
    const bool filled = obj::type(record) == obj::kFilledPie;
    ShapeTools tools = MakeShapeTools(record, filled);
    drawPie(tools.dc, InsetByPen(ScreenRectOf(record), PenPixels(record)), record);
    ReleaseShapeTools(tools);
}

// Has the signature of ResizeFeedback and is handed out by GetTracker, so that a resize shows the
// pie with its angles rather than a bare frame.
void feedback(HDC dc, const RECT& r, const BYTE* record) {
    drawPie(dc, r, record);
}

LONG handlePoints(const BYTE* record, void* data) {
    std::int16_t start = 0, end = 0;
    // A pie without an angle block has no handles.
    if (!ReadPair(obj::dataHandle(record), start, end)) return 0;
    if (data) {
        const RECT r = ScreenRectOf(record);
        auto* out = static_cast<ScreenPoint*>(data);
        const POINT a = ClampPoint(radialPoint(r, start));
        const POINT b = ClampPoint(radialPoint(r, end));
        out[0] = ScreenPoint{static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y)};
        out[1] = ScreenPoint{static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y)};
    }
    return 2;
}

void showAngles(std::int16_t start, std::int16_t end) {
    ShowStatus(kPieStatus, 360 - start / 10, 360 - end / 10, 100 - std::abs(start - end) / 36);
}

// Unlike a line, the pie is changed while the drag goes on: drawPie reads the angles from the
// record's block, so each move writes them there. The order in the callback is therefore fixed.
// The old outline has to be drawn again, and so removed, before WritePair replaces the angles it
// was drawn with.
void editAngle(BYTE* record, WORD handle, const HandleDrag* drag) {
    HGLOBAL block = obj::dataHandle(record);
    std::int16_t start = 0, end = 0;
    if (!ReadPair(block, start, end)) return;
    const RECT r = ScreenRectOf(record);
    const PointF c = CentreOf(r);
    InvertedDrawing inverted(Doc().viewWindow);
    drawPie(inverted.dc, r, record);
    showAngles(start, end);
    bool moved = false;
    TrackHandle(
        POINT{drag->x, drag->y},
        [&](POINT p) {
            drawPie(inverted.dc, r, record);
            const auto angle = static_cast<std::int16_t>(ScreenAngleFromNoon(p.x - c.x, p.y - c.y));
            (handle == 1 ? start : end) = angle;
            WritePair(block, start, end);
            drawPie(inverted.dc, r, record);
            showAngles(start, end);
        },
        &moved);
    // Removes the last outline, whether or not the pointer moved.
    drawPie(inverted.dc, r, record);
    if (!moved) return;
    // One repaint is enough, since changing an angle leaves the bounds as they were.
    RepaintRecord(record);
    MarkChanged();
}

// Turning a pie turns its angles; the record itself stays unrotated.
LONG rotate(BYTE* record, std::int16_t angle) {
    HGLOBAL block = obj::dataHandle(record);
    std::int16_t start = 0, end = 0;
    // The sums are formed as int, so they cannot overflow before the remainder is taken, and the
    // result always fits 16 bits. The sign is kept: -450 turned by -3400 gives -3850 and is stored
    // as -250.
    if (ReadPair(block, start, end))
        WritePair(block, static_cast<std::int16_t>((start + angle) % 3600),
                  static_cast<std::int16_t>((end + angle) % 3600));
    return 1;
}

LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    RECT r = ScreenRectOf(record);
    if (offset)
        r = RECT{r.left + offset[0], r.top + offset[1], r.right + offset[0], r.bottom + offset[1]};
    drawPie(dc, r, record);
    return 1;
}

} // namespace

LONG PieShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint:
        paint(record);
        return 0;
    case objmsg::GetHandlePoints:
        return handlePoints(record, data);
    case objmsg::Created:
        StartNewShape(record, true, true); // every pie takes the fill style
        // Without memory for the angle block the pie draws as an ellipse outline.
        obj::setDataHandle(record, arg ? static_cast<HGLOBAL>(arg) : NewPair(kNewStart, kNewEnd));
        return 0;
    case objmsg::SetBounds:
        // The angles are left alone, since radialPoint applies them to whatever rectangle the
        // record has.
        if (data) obj::setBounds(record, RectFrom(data));
        return 0;
    case objmsg::HitTest:
        return data ? EllipseHit(record, *static_cast<const ScreenPoint*>(data), false) : 0;
    case objmsg::GetBounds:
        if (data) RectTo(data, obj::bounds(record));
        return 0;
    case objmsg::DrawOutline:
        return drawOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
    case objmsg::Free: {
        HGLOBAL block = obj::dataHandle(record);
        FreeBlock(block);
        // With the handle cleared, the record no longer points to the freed block.
        obj::setDataHandle(record, 0);
        return 0;
    }
    case objmsg::GetTracker:
        if (data) *static_cast<ResizeFeedback*>(data) = feedback;
        return 0;
    case objmsg::ApplyAttribute:
        // Only the fill style (arg 2) applies to pies; for other attributes 0 reports that nothing
        // changed.
        if (arg != 2) return 0;
        obj::setStyle(record, CurrentDrawingAttributes().fillStyle);
        return 1;
    case objmsg::EditHandle:
        if ((arg == 1 || arg == 2) && data)
            editAngle(record, arg, static_cast<const HandleDrag*>(data));
        return 0;
    case objmsg::SetRotation:
        // The angle arrives in an unsigned word and is read as signed: 64636 stands for -900, a
        // quarter turn clockwise.
        return rotate(record, static_cast<std::int16_t>(arg));
    default:
        return 0;
    }
}

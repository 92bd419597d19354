/*
 * Carries out one mouse edit of a curve's anchor or handle: deleting a pair, inserting one, or
 * dragging a point. EditPoint copies the chain's points into an Edit, which the tracking loop
 * hands back to the feedback callback through the context. The feedback works on a copy for each
 * drawing, and the chain receives the moved point only after tracking ends. Points are kept in
 * document units and converted to view pixels for tracking and drawing.
 */
#include "shapes/curve_trace_edit.h"

#include <cmath>
#include <vector>

#include "document/document.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "shapes/curve_trace.h"
#include "view/tracking.h"

namespace curve {
namespace {

// Leaves room for the longest chain after an insertion: InsertPairAfter accepts up to 1021 items
// and adds two, giving 1023.
constexpr int kMaxPoints = 1024;

struct Edit {
    std::vector<POINT> points; // document units
    int pointNumber = 0;
};

// The point travels as a rectangle of zero size, of which one corner is taken back.
POINT viewOf(POINT p) {
    const RECT v = DocRectToView(RECT{p.x, p.y, p.x, p.y});
    return POINT{v.left, v.top};
}

struct Drawer {
    HDC dc;
};

bool drawPiece(const PointD& from, const PointD& to, void* data) {
    HDC dc = static_cast<Drawer*>(data)->dc;
    MoveTo(dc, static_cast<int>(std::lround(from.x)), static_cast<int>(std::lround(from.y)));
    LineTo(dc, static_cast<int>(std::lround(to.x)), static_cast<int>(std::lround(to.y)));
    return true;
}

// The segments on both sides of the point and its anchor's handle line, with the point at
// the drawn position; drawn twice it disappears.
void feedback(TrackContext& ctx, HDC dc) {
    const Edit& e = *static_cast<const Edit*>(ctx.data);
    // Starts from the untouched points each time, so moves do not add up between drawings.
    std::vector<POINT> moved = e.points;
    MovePoint(moved.data(), static_cast<int>(moved.size()), e.pointNumber,
              DocFromViewPoint(ctx.drawnPoint));
    std::vector<PointD> view(moved.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
        const POINT v = viewOf(moved[i]);
        view[i] = PointD{static_cast<double>(v.x), static_cast<double>(v.y)};
    }
    // Both numbers of a pair give the same index counted from 0: points 5 and 6 give anchor 2,
    // whose segments are 1 and 2. Anchor 0 has only the segment after it.
    const int anchor = (e.pointNumber - 1) / 2;
    // R2_NOT inverts the screen, which is why a second identical drawing restores it.
    const int oldRop = SetROP2(dc, R2_NOT);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Drawer d{dc};
    FlattenCurve(view.data(), static_cast<int>(view.size()), std::max(0, anchor - 1),
                 anchor == 0 ? 1 : 2, drawPiece, &d);
    const std::size_t a = static_cast<std::size_t>(2 * anchor);
    if (a + 1 < view.size()) drawPiece(view[a], view[a + 1], &d);
    SelectObject(dc, oldPen);
    SetROP2(dc, oldRop);
}

} // namespace

// Returns true when the chain was changed. The handle is passed by reference to the insert and
// delete calls, so the caller must go on with the value it holds afterwards.
bool EditPoint(HWND view, HGLOBAL& chain, int pointNumber, const HandleDrag& press, bool editable) {
    const LONG items = ChainCount(chain);
    if (pointNumber < 1 || pointNumber > items) return false;
    const bool anchor = IsAnchor(pointNumber);
    if (editable && anchor && press.message == WM_RBUTTONDOWN)
        return DeletePair(chain, pointNumber);
    bool changed = false;
    if (editable && anchor && press.message == WM_LBUTTONDBLCLK) {
        const int inserted = InsertPairAfter(chain, pointNumber);
        if (inserted == 0) return false;
        pointNumber = inserted;
        // The new pair already counts as a change, even if the drag that follows moves nothing.
        changed = true;
    }
    Edit e;
    e.points.resize(kMaxPoints);
    e.points.resize(static_cast<std::size_t>(ReadChainPoints(chain, e.points.data(), kMaxPoints)));
    e.pointNumber = pointNumber;
    if (pointNumber > static_cast<int>(e.points.size())) return changed;
    const POINT start = viewOf(e.points[static_cast<std::size_t>(pointNumber - 1)]);
    TrackContext ctx;
    ctx.snap = IsAnchor(pointNumber); // handles follow the pointer exactly
    ctx.autoScroll = true;
    ctx.feedback = feedback;
    ctx.data = &e;
    const RECT tracked = TrackMouse(view, start, nullptr, StandardTrackCallback, ctx);
    SelectDocument(view);
    const POINT end{tracked.right, tracked.bottom};
    // Without movement nothing is written, so a plain click cannot shift the point through
    // rounding between view and document units.
    if (end.x == start.x && end.y == start.y) return changed;
    MovePoint(e.points.data(), static_cast<int>(e.points.size()), pointNumber,
              DocFromViewPoint(end));
    WriteChainPoints(chain, e.points.data(), static_cast<int>(e.points.size()));
    return true;
}

} // namespace curve

// Rounded rectangles (411) and filled rounded rectangles (415), with their corner block: the
// corner-ellipse width and height in tenths of a millimetre, 0..400.
#include <algorithm>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "shapes/pens_brushes.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"

namespace {

using namespace shape;

// In tenths of a millimetre: a new shape starts with corner ellipses 10 mm wide and high, and
// dragging cannot take either size past 40 mm.
constexpr std::int16_t kNewCorner = 100;
constexpr std::int16_t kMaxCorner = 400;

struct Corner {
    LONG width = 0; // pixels
    LONG height = 0;
};

// Scales the stored sizes by the current zoom, dropping fractions: a width of 100 at a zoomX of
// 378 gives 37 pixels. A missing or short block leaves both sizes at 0.
Corner cornerPixels(const BYTE* record) {
    std::int16_t w = 0, h = 0;
    if (!ReadPair(obj::dataHandle(record), w, h)) return {};
    const DocumentRecord& d = Doc();
    // A block from a damaged file may hold negative sizes: those draw square corners.
    return Corner{std::max<LONG>(w, 0) * d.zoomX / 1000, std::max<LONG>(h, 0) * d.zoomY / 1000};
}

void drawRound(HDC dc, const RECT& r, const Corner& c) {
    const RECT s = ClampRect(r);
    RoundRect(dc, s.left, s.top, s.right, s.bottom, static_cast<int>(c.width),
              static_cast<int>(c.height));
}

void paint(const BYTE* record) {
    ShapeTools tools = MakeShapeTools(record, obj::type(record) == obj::kFilledRoundRect);
    drawRound(tools.dc, InsetByPen(ScreenRectOf(record), PenPixels(record)), cornerPixels(record));
    ReleaseShapeTools(tools);
}

// Puts the handle a third of the corner size in from the bottom right: with the right edge at 300
// and a corner 90 pixels wide, x is 270. cornerFromPixels undoes this third, so both must change
// together.
POINT handlePoint(const BYTE* record) {
    const RECT r = ScreenRectOf(record);
    const Corner c = cornerPixels(record);
    return ClampPoint(POINT{r.right - c.width / 3, r.bottom - c.height / 3});
}

// Turns the pointer's distance from the edge back into a stored size; 3000 combines the handle's
// factor of 3 with the zoom's 1000. At zoom 1000, 30 pixels give 90. A pointer beyond the edge
// gives a negative distance, which becomes 0.
std::int16_t cornerFromPixels(LONG pixels, WORD zoom) {
    if (zoom == 0) return 0;
    return static_cast<std::int16_t>(std::clamp<LONG>(pixels * 3000 / zoom, 0, kMaxCorner));
}

// Changes the payload block live during the drag. Each step draws the old outline again to erase
// it, writes the new sizes, then draws the new outline; writing first would leave the old one on
// the screen.
void editCorner(BYTE* record, const HandleDrag* drag) {
    HGLOBAL block = obj::dataHandle(record);
    std::int16_t w = 0, h = 0;
    if (!ReadPair(block, w, h)) return;
    const RECT r = ScreenRectOf(record);
    const LONG id = obj::id(record);
    InvertedDrawing inverted(Doc().viewWindow);
    drawRound(inverted.dc, r, cornerPixels(record));
    bool moved = false;
    TrackHandle(
        POINT{drag->x, drag->y},
        [&](POINT p) {
            drawRound(inverted.dc, r, cornerPixels(record));
            WritePair(block, cornerFromPixels(r.right - p.x, Doc().zoomX),
                      cornerFromPixels(r.bottom - p.y, Doc().zoomY));
            drawRound(inverted.dc, r, cornerPixels(record));
        },
        &moved);
    // Removes the last inverted outline, also when the pointer never moved.
    drawRound(inverted.dc, r, cornerPixels(record));
    // TrackHandle dispatches other messages while it runs, so the id is compared again before the
    // record is repainted.
    if (!moved || obj::id(record) != id) return;
    RepaintRecord(record);
    MarkChanged();
}

LONG handlePoints(const BYTE* record, void* data) {
    // Null data asks only for the number of handles; otherwise data must have room for one
    // ScreenPoint.
    if (data) {
        const POINT p = handlePoint(record);
        auto* out = static_cast<ScreenPoint*>(data);
        out[0] = ScreenPoint{static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)};
    }
    return 1;
}

LONG drawOutline(const BYTE* record, HDC dc, const LONG* offset) {
    RECT r = ScreenRectOf(record);
    if (offset)
        r = RECT{r.left + offset[0], r.top + offset[1], r.right + offset[0], r.bottom + offset[1]};
    drawRound(dc, r, cornerPixels(record));
    return 1;
}

} // namespace

LONG RoundRectShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint:
        paint(record);
        return 0;
    case objmsg::GetHandlePoints:
        return handlePoints(record, data);
    case objmsg::Created:
        StartNewShape(record, false, obj::type(record) == obj::kFilledRoundRect);
        // Without memory for the corner block the shape draws with square corners.
        obj::setDataHandle(record,
                           arg ? static_cast<HGLOBAL>(arg) : NewPair(kNewCorner, kNewCorner));
        return 0;
    case objmsg::SetBounds:
        if (data) obj::setBounds(record, RectFrom(data));
        return 0;
    case objmsg::HitTest:
        return 1;
    case objmsg::GetBounds:
        if (data) RectTo(data, obj::bounds(record));
        return 0;
    case objmsg::DrawOutline:
        return drawOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
    case objmsg::Free: {
        HGLOBAL block = obj::dataHandle(record);
        FreeBlock(block);
        // With the handle cleared, ReadPair fails early instead of locking a freed block.
        obj::setDataHandle(record, 0);
        return 0;
    }
    case objmsg::ApplyAttribute:
        if (arg == 2 && obj::type(record) == obj::kFilledRoundRect) {
            obj::setStyle(record, CurrentDrawingAttributes().fillStyle);
            return 1;
        }
        return 0;
    case objmsg::EditHandle:
        if (arg == 1 && data) editCorner(record, static_cast<const HandleDrag*>(data));
        return 0;
    default:
        return 0;
    }
}

/*
 * Builds the GDI pen and brush for one shape, selects them into the page DC and later puts the DC
 * back as it was. Each MakeShapeTools needs a ReleaseShapeTools on the same ShapeTools, which
 * carries the saved DC state between the two. Colours pass through one mapping shared by all
 * shapes, which stays in force until it is set again.
 */
#include "shapes/pens_brushes.h"

#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/units.h"
#include "platform/gdi/dc.h"
#include "shapes/shape_geometry.h"

namespace shape {
namespace {

ColourMapping& mapping() {
    static ColourMapping m = nullptr;
    return m;
}

// Pattern 0 and 6 are solid; 1..5 the hatches as the user sees them.
int hatchOf(BYTE pattern) {
    switch (pattern) {
    case 1:
        return HS_CROSS;
    case 2:
        return HS_DIAGCROSS;
    case 3:
        return HS_VERTICAL;
    case 4:
        return HS_BDIAGONAL; // rises to the left
    case 5:
        return HS_FDIAGONAL; // rises to the right
    // Also takes 7 to 15, the rest of the low nibble, so an unknown pattern fills solid.
    default:
        return -1;
    }
}

} // namespace

void SetShapeColourMapping(ColourMapping m) {
    mapping() = m;
}

COLORREF ShapeColour(COLORREF colour) {
    return mapping() ? mapping()(colour) : colour;
}

ShapeTools MakeShapeTools(const BYTE* record, bool filled) {
    ShapeTools t;
    t.dc = PageDC();
    const COLORREF colour = ShapeColour(obj::color(record));
    const int width = static_cast<int>(PenPixels(record));
    t.oldBkMode = GetBkMode(t.dc);
    t.oldBrushOrg = GetBrushOrg(t.dc);
    if (!filled) {
        t.pen = CreatePen(PS_SOLID, width, colour);
        // `brush` stays 0 here, so the release deletes only the pen.
        t.oldBrush = SelectObject(t.dc, GetStockObject(NULL_BRUSH));
        t.oldPen = SelectObject(t.dc, t.pen);
        return t;
    }
    const BYTE style = obj::style(record);
    const int hatch = hatchOf(style & kPatternMask);
    if (hatch < 0) {
        t.brush = CreateSolidBrush(colour);
        SetBkMode(t.dc, TRANSPARENT);
    } else {
        t.brush = CreateHatchBrush(hatch, colour);
        // In OPAQUE mode the gaps between hatch lines are filled with the background colour.
        SetBkMode(t.dc, OPAQUE);
        // The hatch moves with the shape.
        const RECT r = ScreenRectOf(record);
        // The remainder of a negative number is negative in C++, hence the added 8: -3 gives 5, as
        // 13 does.
        SetBrushOrg(t.dc, static_cast<int>(((r.left % 8) + 8) % 8),
                    static_cast<int>(((r.top % 8) + 8) % 8));
    }
    switch (style & kPenKindMask) {
    case kBlackOutline:
        t.pen = CreatePen(PS_SOLID, width, ShapeColour(0x000000));
        break;
    case kColourOutline:
        t.pen = CreatePen(PS_SOLID, width, colour);
        break;
    default:
        t.pen = 0;
        break;
    }
    t.oldBrush = SelectObject(t.dc, t.brush);
    t.oldPen = SelectObject(t.dc, t.pen ? static_cast<HGDIOBJ>(t.pen) : GetStockObject(NULL_PEN));
    return t;
}

void ReleaseShapeTools(ShapeTools& t) {
    if (!t.dc) return;
    // The old objects go back first, because GDI does not delete selected ones. The reset at the
    // end turns a second call into a no-op.
    SelectObject(t.dc, t.oldPen);
    SelectObject(t.dc, t.oldBrush);
    SetBkMode(t.dc, t.oldBkMode);
    SetBrushOrg(t.dc, LOWORD(t.oldBrushOrg), HIWORD(t.oldBrushOrg));
    if (t.pen) DeleteObject(t.pen);
    if (t.brush) DeleteObject(t.brush);
    t = ShapeTools{};
}

} // namespace shape

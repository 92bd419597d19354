// Ruled areas (426): writing lines ("Schreiblinien"), grid lines ("Rasterlinien"), a full grid
// and staves. `style` bits 0-1 hold the kind, bits 2-5 the spacing.
#include <algorithm>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/object_types.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "platform/gdi/dc.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "shapes/pens_brushes.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"

namespace {

using namespace shape;

constexpr BYTE kKindMask = 0x03;
constexpr BYTE kSpacingMask = 0xFC;
constexpr BYTE kWritingLines = 0;
constexpr BYTE kGridLines = 1;
constexpr BYTE kFullGrid = 2;
constexpr BYTE kStaves = 3;
constexpr UINT kLabelString = 1001;
constexpr int kPopupSubmenu = 4;

struct Spacing {
    BYTE bits;
    LONG units;
    UINT command;
};
constexpr Spacing kSpacings[] = {
    {0x00, 300, 10}, {0x04, 500, 11}, {0x08, 800, 12}, {0x10, 1000, 13}, {0x20, 1500, 14}};

LONG spacingUnits(BYTE style) {
    for (const Spacing& s : kSpacings)
        if ((style & kSpacingMask) == s.bits) return s.units;
    return kSpacings[0].units;
}

struct Ruling {
    HDC dc = 0;
    HBRUSH brush = 0;
    RECT r{};
    LONG strip = 1; // line thickness in pixels
    LONG sx = 1;    // spacing across and down, never below one pixel
    LONG sy = 1;

    void fill(LONG left, LONG top, LONG right, LONG bottom) const {
        const RECT s = ClampRect(RECT{left, top, right, bottom});
        FillRect(dc, &s, brush);
    }
    void horizontal(LONG y) const { fill(r.left, y, r.right, y + strip); }
};

// Horizontal strips from `first` (0: the top edge itself) while they stay inside; calls
// `extra` with each strip's top.
template <typename Extra> void rows(const Ruling& g, LONG first, const Extra& extra) {
    for (LONG k = first;; ++k) {
        const LONG y = g.r.top + k * g.sy;
        if (y + g.strip > g.r.bottom) break;
        g.horizontal(y);
        extra(y);
    }
}

void paintGrid(Ruling& g, BYTE kind) {
    // Whole cells only.
    g.r.right = g.r.left + (g.r.right - g.r.left) / g.sx * g.sx;
    g.r.bottom = g.r.top + (g.r.bottom - g.r.top) / g.sy * g.sy;
    if (kind == kGridLines) {
        const LONG tick = g.strip + 1;
        rows(g, 1, [&](LONG y) {
            for (LONG x = g.r.left; x <= g.r.right; x += g.sx)
                g.fill(x, y - tick, x + tick, y);
        });
        return;
    }
    rows(g, 0, [](LONG) {});
    for (LONG x = g.r.left; x + g.strip <= g.r.right; x += g.sx)
        g.fill(x, g.r.top, x + g.strip, g.r.bottom);
}

void paintStaves(const Ruling& g) {
    for (LONG i = 0;; ++i) {
        const LONG y = g.r.top + i * g.sy + (i / 5) * 2 * g.sy;
        if (y + g.strip > g.r.bottom) break;
        g.horizontal(y);
    }
}

void paint(const BYTE* record) {
    Ruling g;
    g.dc = PageDC();
    g.brush = CreateSolidBrush(ShapeColour(obj::color(record)));
    g.r = ScreenRectOf(record);
    g.strip = PenPixels(record) + 1;
    const LONG units = spacingUnits(obj::style(record));
    // A spacing that rounds to nothing at this zoom would never end the walk.
    g.sx = std::max<LONG>(DocToPixelX(units), 1);
    g.sy = std::max<LONG>(DocToPixelY(units), 1);
    switch (obj::style(record) & kKindMask) {
    case kWritingLines:
        rows(g, 1, [](LONG) {});
        break;
    case kGridLines:
    case kFullGrid:
        paintGrid(g, obj::style(record) & kKindMask);
        break;
    case kStaves:
        paintStaves(g);
        break;
    }
    DeleteObject(g.brush);
}

UINT checkedIf(bool on) {
    return MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED);
}

LONG getPopup(const BYTE* record, void* data) {
    HMENU menu = LoadMenu(0, "PO");
    if (!menu) return 0;
    HMENU sub = GetSubMenu(menu, kPopupSubmenu);
    if (!sub) {
        DestroyMenu(menu);
        return 0;
    }
    const BYTE style = obj::style(record);
    CheckMenuItem(sub, 1, checkedIf((style & kKindMask) == kWritingLines));
    CheckMenuItem(sub, 2, checkedIf((style & kKindMask) == kGridLines));
    for (const Spacing& s : kSpacings)
        CheckMenuItem(sub, s.command, checkedIf(spacingUnits(style) == s.units));
    if (data)
        *static_cast<HMENU*>(data) = menu;
    else
        DestroyMenu(menu);
    return kPopupSubmenu;
}

void popupCommand(BYTE* record, WORD command) {
    BYTE style = obj::style(record);
    if (command >= 1 && command <= 4) {
        style = static_cast<BYTE>((style & ~kKindMask) | (command - 1));
    } else {
        const auto found =
            std::find_if(std::begin(kSpacings), std::end(kSpacings),
                         [command](const Spacing& s) { return s.command == command; });
        if (found == std::end(kSpacings)) return;
        style = static_cast<BYTE>((style & ~kSpacingMask) | found->bits);
    }
    obj::setStyle(record, style);
    MarkChanged();
    RepaintRecord(record);
}

} // namespace

LONG RuledAreaShapeMessage(BYTE* record, WORD message, WORD arg, void* data) {
    switch (message) {
    case objmsg::Paint:
        paint(record);
        return 0;
    case objmsg::Created:
        obj::setFlagsA(record, obj::flagsA(record) | obj::kFrameHandles);
        obj::setFlagsB(
            record, static_cast<BYTE>((obj::flagsB(record) & ~obj::kRotatable) | obj::kLabelled));
        obj::setStyle(record, 0);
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
        DrawInvertedBoundsOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
        return 1;
    case objmsg::GetLabel:
        if (!data) return 0;
        return LoadString(0, kLabelString, static_cast<char*>(data), 32);
    case objmsg::GetPopup:
        return getPopup(record, data);
    case objmsg::PopupCommand:
        popupCommand(record, arg);
        return 0;
    default:
        return 0;
    }
}

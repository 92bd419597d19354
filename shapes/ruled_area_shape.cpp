// Ruled areas (426): writing lines ("Schreiblinien"), grid lines ("Rasterlinien"), a full grid
// and staves. `style` bits 0-1 hold the kind, bits 2-5 the spacing.
#include <algorithm>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/object_types.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "document/view_units.h"
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/user/menu.h"
#include "platform/user/resources.h"
#include "shapes/pens_brushes.h"
#include "shapes/shape_common.h"
#include "shapes/shape_geometry.h"
#include "shapes/shape_handlers.h"
#include "view/undo.h"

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
    RECT visible{}; // what can be drawn on: lines outside it are skipped, not walked

    void fill(LONG left, LONG top, LONG right, LONG bottom) const {
        const RECT s = ClampRect(RECT{left, top, right, bottom});
        FillRect(dc, &s, brush);
    }
    void horizontal(LONG y) const { fill(r.left, y, r.right, y + strip); }
};

// Calls draw(at) for at = origin + k * step, k = first, first + 1 ..., while at + length stays
// within `limit`; positions before `from` (where nothing would show) are skipped without
// walking them, and the walk stops past `to`, so a huge area at a fine spacing costs only what
// is visible. In 64 bits: the positions of a huge area do not fit 32.
template <typename Draw>
void walk(LONG origin, LONG step, LONG first, LONG length, LONG limit, LONG from, LONG to,
          const Draw& draw) {
    long long k = first;
    const long long skip = (static_cast<long long>(from) - length - origin) / step;
    if (skip > k) k = skip;
    for (;; ++k) {
        const long long at = origin + k * static_cast<long long>(step);
        if (at + length > limit || at > to) break;
        if (at + length >= from) draw(static_cast<LONG>(at));
    }
}

// Horizontal strips from `first` (0: the top edge itself) while they stay inside; calls
// `extra` with each strip's top.
template <typename Extra> void rows(const Ruling& g, LONG first, const Extra& extra) {
    walk(g.r.top, g.sy, first, g.strip, g.r.bottom, g.visible.top, g.visible.bottom, [&](LONG y) {
        g.horizontal(y);
        extra(y);
    });
}

void paintGrid(Ruling& g, BYTE kind) {
    // Whole cells only.
    g.r.right = g.r.left + (g.r.right - g.r.left) / g.sx * g.sx;
    g.r.bottom = g.r.top + (g.r.bottom - g.r.top) / g.sy * g.sy;
    if (kind == kGridLines) {
        const LONG tick = g.strip + 1;
        rows(g, 1, [&](LONG y) {
            walk(g.r.left, g.sx, 0, 0, g.r.right, g.visible.left - tick, g.visible.right,
                 [&](LONG x) { g.fill(x, y - tick, x + tick, y); });
        });
        return;
    }
    rows(g, 0, [](LONG) {});
    walk(g.r.left, g.sx, 0, g.strip, g.r.right, g.visible.left, g.visible.right,
         [&](LONG x) { g.fill(x, g.r.top, x + g.strip, g.r.bottom); });
}

// Groups of five lines, two spacings apart: line i lies at i s + (i div 5) 2 s.
void paintStaves(const Ruling& g) {
    const LONG group = 7 * g.sy;
    walk(g.r.top, group, 0, 4 * g.sy + g.strip, LONG{0x7FFFFFFF}, g.visible.top, g.visible.bottom,
         [&](LONG top) {
             for (LONG i = 0; i < 5; ++i) {
                 const long long y = top + static_cast<long long>(i) * g.sy;
                 if (y + g.strip > g.r.bottom) return;
                 g.horizontal(static_cast<LONG>(y));
             }
         });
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
    RECT clip{};
    if (GetClipBox(g.dc, &clip) == ERROR)
        clip = RECT{-ScreenClamp(), -ScreenClamp(), ScreenClamp(), ScreenClamp()};
    g.visible = RECT{std::max(clip.left, -ScreenClamp()), std::max(clip.top, -ScreenClamp()),
                     std::min(clip.right, ScreenClamp()), std::min(clip.bottom, ScreenClamp())};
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
    const bool known = (command >= 1 && command <= 4) || (command >= 10 && command <= 14);
    if (!known) return;
    // The snapshot copies the page's records and may move the chain: find this one again.
    const LONG id = obj::id(record);
    StoreUndo(true);
    record = nullptr;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == id) record = r;
    if (!record) return;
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

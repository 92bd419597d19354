// The unit transforms of the current document: its zoom, scroll, origin, grid and unit.
#include "document/view_units.h"

#include <cstring>

#include "document/document.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

LONG DocToPixelX(LONG units) {
    return UnitsToPixelsAt(units, Doc().zoomX);
}

LONG DocToPixelY(LONG units) {
    return UnitsToPixelsAt(units, Doc().zoomY);
}

LONG DocFromPixelX(LONG pixels) {
    return PixelsToUnitsAt(pixels, Doc().zoomX);
}

LONG DocFromPixelY(LONG pixels) {
    return PixelsToUnitsAt(pixels, Doc().zoomY);
}

// Origin and scroll are view pixels and are therefore subtracted after scaling. An x that scales
// to 500 pixels, with origin -20 and scroll 120, ends at 500 + 20 - 120 = 400. The sum is formed
// in 64 bits and then limited, so far away edges do not wrap to the other side.
RECT DocRectToView(const RECT& r) {
    const DocumentRecord& d = Doc();
    auto vx = [&](LONG x) {
        return SaturateToLong(static_cast<long long>(UnitsToPixelsAt(x, d.zoomX)) - d.originX - d.scrollX);
    };
    auto vy = [&](LONG y) {
        return SaturateToLong(static_cast<long long>(UnitsToPixelsAt(y, d.zoomY)) - d.originY - d.scrollY);
    };
    return RECT{vx(r.left), vy(r.top), vx(r.right), vy(r.bottom)};
}

ScreenRect DocRectToScreen(const RECT& r) {
    return ClampRectToScreen(DocRectToView(r));
}

// Goes through a rectangle of no size, so points and rectangles share one transform.
ScreenPoint DocPointToScreen(const POINT& p) {
    RECT v = DocRectToView(RECT{p.x, p.y, p.x, p.y});
    return ScreenPoint{ClampToScreen(v.left), ClampToScreen(v.top)};
}

// Reverses DocRectToView: scroll and origin are added back before the zoom is divided out. Adding
// in double keeps large values from overflowing.
RECT DocFromViewRect(const RECT& view) {
    const DocumentRecord& d = Doc();
    auto ux = [&](LONG x) {
        return PixelsToUnitsAt(static_cast<double>(x) + d.scrollX + d.originX, d.zoomX);
    };
    auto uy = [&](LONG y) {
        return PixelsToUnitsAt(static_cast<double>(y) + d.scrollY + d.originY, d.zoomY);
    };
    return RECT{ux(view.left), uy(view.top), ux(view.right), uy(view.bottom)};
}

POINT DocFromViewPoint(const POINT& view) {
    RECT r = DocFromViewRect(RECT{view.x, view.y, view.x, view.y});
    return POINT{r.left, r.top};
}

// A zoom of 300 stands for 100 %, so at 600 a length of 50 becomes 100.
LONG ScaleByZoom(LONG len) {
    return RoundToInt(static_cast<double>(len) * Doc().zoomX / 300.0);
}

LONG UnscaleByZoom(LONG len) {
    return RoundToInt(300.0 * len / ZoomDivisor(Doc().zoomX));
}

LONG LineWidthPixels(BYTE width) {
    // The division drops the fraction: at zoom 300 a width of 5 gives 1500 / 1000 = 1, but a width
    // of 3 gives 0.
    return (static_cast<LONG>(width) * Doc().zoomX) / 1000;
}

void SnapToGrid(POINT* points, int count, int axes) {
    const LONG gx = Doc().gridX;
    const LONG gy = Doc().gridY;
    // A grid step of 0 means no snapping on that axis.
    if ((gx == 0 && gy == 0) || !points) return;
    for (int i = 0; i < count; ++i) {
        if ((axes & kSnapX) && gx != 0) points[i].x = SnapCoordinate(points[i].x, gx);
        if ((axes & kSnapY) && gy != 0) points[i].y = SnapCoordinate(points[i].y, gy);
    }
}

// Snaps in document units and converts back, so the result follows the grid at the current zoom
// and scroll.
POINT SnapViewPoint(const POINT& view) {
    POINT units = DocFromViewPoint(view);
    SnapToGrid(&units, 1, kSnapX | kSnapY);
    RECT back = DocRectToView(RECT{units.x, units.y, units.x, units.y});
    return POINT{back.left, back.top};
}

double CurrentUnitFactor() {
    return UnitFactor(Doc().unit);
}

void SetUnit(WORD unitCommand) {
    DocumentRecord& d = Doc();
    d.unit = unitCommand;
    // A unit without an abbreviation is stored all the same, and the previous abbreviation stays.
    if (const char* abbrev = UnitAbbreviation(unitCommand)) {
        d.unitAbbrev.fill(0);
        // The buffer was zeroed and its last byte is left out, so the text ends in a zero even
        // when cut.
        std::strncpy(d.unitAbbrev.data(), abbrev, d.unitAbbrev.size() - 1);
    }
    if (!d.rulerWindow) return;
    const double factor = UnitFactor(unitCommand);
    double scaleX = RulerScale(factor, d.zoomX);
    double scaleY = RulerScale(factor, d.zoomY);
    // The ruler may select documents itself; hand it copies, not working-copy addresses.
    char abbrev[sizeof d.unitAbbrev];
    std::memcpy(abbrev, d.unitAbbrev.data(), sizeof abbrev);
    HWND ruler = d.rulerWindow;
    // SendMessage returns only after the ruler has dealt with the message, so pointers to these
    // locals are valid for as long as they are needed.
    SendMessage(ruler, kRulerSetUnitText, 0, reinterpret_cast<LPARAM>(abbrev));
    SendMessage(ruler, kRulerSetScaleX, 0, reinterpret_cast<LPARAM>(&scaleX));
    SendMessage(ruler, kRulerSetScaleY, 0, reinterpret_cast<LPARAM>(&scaleY));
}

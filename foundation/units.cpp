/*
 * Converts between document units and pixels in double arithmetic, with RoundToInt as the common
 * rounding rule of the transforms and saturation in place of 32-bit overflow. Points go through
 * the rectangle code as rectangles without extent, so both follow the same path. Results depend on
 * the document selected at the time of the call, and the screen clamp also on g_clamp, which is
 * shared by the whole program. Snapping, the unit table and the dialog numbers build on these
 * helpers.
 */
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "document/document.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/messages.h"

namespace {

LONG saturate(long long v) {
    if (v > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (v < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(v);
}

// A zoom of 0 would divide by zero in the inverse transforms; it stands for 100 % there.
double divisorZoom(WORD zoom) {
    return zoom == 0 ? kDefaultZoom : zoom;
}

// The factor 0.0001 turns the zoom into pixels per unit: at 300, 1000 units (10 mm) give 1000 *
// 300 * 0.0001 = 30 pixels. Working in double keeps the product from overflowing.
LONG toPixels(LONG units, WORD zoom) {
    return RoundToInt(static_cast<double>(units) * zoom * 0.0001);
}
// Takes a double so that callers can add scroll and origin without 32-bit overflow. 30 pixels at
// zoom 300 give 30 / 300 * 10000 = 1000 units.
LONG fromPixels(double pixels, WORD zoom) {
    return RoundToInt(pixels / divisorZoom(zoom) * 10000.0);
}

struct UnitEntry {
    WORD command;
    const char* abbreviation;
    double factor;
};
// The factors are kept as the program has always used them (an inch is 0.00039).
constexpr UnitEntry kUnits[] = {
    {900, "mm", 0.01},    {901, "cm", 0.001},  {902, "dm", 0.0001},    {903, "m", 0.00001},
    {904, "\"", 0.00039}, {905, "Pt", 0.0284}, {906, "inch", 0.00039}, {907, "pica", 0.0024},
};
constexpr double kOtherUnitFactor = 0.1;

const UnitEntry* findUnit(WORD command) {
    for (const UnitEntry& e : kUnits)
        if (e.command == command) return &e;
    return nullptr;
}

double rulerScale(double factor, WORD zoom) {
    double perThousand = std::trunc(1000.0 / factor);
    return RoundToInt(perThousand * zoom * 0.0001) * 0.001;
}

// Set while GetDialogNumber writes a limited value back, so that the change notification of
// the control does not run the check again.
bool g_rewritingDialogNumber = false;

} // namespace

LONG RoundToInt(double x) {
    // NaN and values out of range are dealt with before the cast, because converting them to an
    // integer is undefined.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<LONG>::max();
    if (x <= -2147483648.0) return std::numeric_limits<LONG>::min();
    double t = std::trunc(x);
    auto result = static_cast<long long>(t);
    // Comparing absolute values makes the rule symmetric: -2.5 stays -2 and -2.51 becomes -3.
    if (std::fabs(x) - std::fabs(t) > 0.5) result += x > 0 ? 1 : -1;
    return saturate(result);
}

namespace {
LONG g_clamp = kScreenClamp;
}

LONG ScreenClamp() {
    return g_clamp;
}

// The limit holds until the next call, so whoever switches it on for a page must switch it off
// again, or screen drawing keeps the wide limit.
void SetPrinterClamp(bool printing) {
    g_clamp = printing ? kPrinterClamp : kScreenClamp;
}

// Both limits fit into 16 bits, so the casts lose nothing. 20,000 becomes 12,000 on the screen and
// stays 20,000 while printing.
std::int16_t ClampToScreen(LONG v) {
    if (v > g_clamp) return static_cast<std::int16_t>(g_clamp);
    if (v < -g_clamp) return static_cast<std::int16_t>(-g_clamp);
    return static_cast<std::int16_t>(v);
}

// A value out of range becomes the default, not the nearest bound: 3000 gives 300, not 2400. The
// test comes before the narrowing, which could wrap a bad value into the valid range.
WORD LimitStoredZoom(LONG zoom) {
    if (zoom < kMinStoredZoom || zoom > kMaxStoredZoom) return kDefaultZoom;
    return static_cast<WORD>(zoom);
}

LONG DocToPixelX(LONG units) {
    return toPixels(units, Doc().zoomX);
}
LONG DocToPixelY(LONG units) {
    return toPixels(units, Doc().zoomY);
}
LONG DocFromPixelX(LONG pixels) {
    return fromPixels(pixels, Doc().zoomX);
}
LONG DocFromPixelY(LONG pixels) {
    return fromPixels(pixels, Doc().zoomY);
}

// Scales first, then subtracts origin and scroll, which are in pixels. Each edge is rounded by
// itself, so rectangles sharing an edge also share its pixel, but a width may differ by a pixel
// from the converted length.
RECT DocRectToView(const RECT& r) {
    const DocumentRecord& d = Doc();
    auto vx = [&](LONG x) {
        return saturate(static_cast<long long>(toPixels(x, d.zoomX)) - d.originX - d.scrollX);
    };
    auto vy = [&](LONG y) {
        return saturate(static_cast<long long>(toPixels(y, d.zoomY)) - d.originY - d.scrollY);
    };
    return RECT{vx(r.left), vy(r.top), vx(r.right), vy(r.bottom)};
}

ScreenRect DocRectToScreen(const RECT& r) {
    return ClampRectToScreen(DocRectToView(r));
}

ScreenPoint DocPointToScreen(const POINT& p) {
    RECT v = DocRectToView(RECT{p.x, p.y, p.x, p.y});
    return ScreenPoint{ClampToScreen(v.left), ClampToScreen(v.top)};
}

// Undoes DocRectToView in reverse order: scroll and origin are added before dividing by the zoom.
// The round trip is not exact, since a pixel at zoom 300 covers about 33 units: 1010 becomes pixel
// 30 and returns as 1000.
RECT DocFromViewRect(const RECT& view) {
    const DocumentRecord& d = Doc();
    auto ux = [&](LONG x) {
        return fromPixels(static_cast<double>(x) + d.scrollX + d.originX, d.zoomX);
    };
    auto uy = [&](LONG y) {
        return fromPixels(static_cast<double>(y) + d.scrollY + d.originY, d.zoomY);
    };
    return RECT{ux(view.left), uy(view.top), ux(view.right), uy(view.bottom)};
}

POINT DocFromViewPoint(const POINT& view) {
    RECT r = DocFromViewRect(RECT{view.x, view.y, view.x, view.y});
    return POINT{r.left, r.top};
}

ScreenRect ClampRectToScreen(const RECT& r) {
    return ScreenRect{ClampToScreen(r.left), ClampToScreen(r.top), ClampToScreen(r.right),
                      ClampToScreen(r.bottom)};
}

DWORD PackPoint(LONG x, LONG y) {
    // The cast to WORD must come before widening; a negative x would otherwise be sign-extended
    // and fill the half that belongs to y. -5 is packed as 0xFFFB, which WidenPoints turns back
    // into -5.
    return static_cast<DWORD>(static_cast<WORD>(ClampToScreen(x))) |
           (static_cast<DWORD>(static_cast<WORD>(ClampToScreen(y))) << 16);
}

RECT WidenPoints(DWORD topLeft, DWORD bottomRight) {
    return RECT{GET_X_LPARAM(topLeft), GET_Y_LPARAM(topLeft), GET_X_LPARAM(bottomRight),
                GET_Y_LPARAM(bottomRight)};
}

LONG UnitsToPixels100(LONG units) {
    return RoundToInt(units * 0.03);
}
LONG PixelsToUnits100(LONG pixels) {
    return RoundToInt(pixels * (100.0 / 3.0));
}

LONG ScaleByZoom(LONG len) {
    return RoundToInt(static_cast<double>(len) * Doc().zoomX / 300.0);
}
LONG UnscaleByZoom(LONG len) {
    return RoundToInt(300.0 * len / divisorZoom(Doc().zoomX));
}

LONG LineWidthPixels(BYTE width) {
    // Integer division drops the fraction: at zoom 300 a width of 10 gives 3 pixels, and a width
    // of 3 gives 0.
    return (static_cast<LONG>(width) * Doc().zoomX) / 1000;
}

int NearPoint(const POINT& p, const POINT& c) {
    long long dx = static_cast<long long>(p.x) - c.x;
    long long dy = static_cast<long long>(p.y) - c.y;
    // The differences are 64-bit because two distant 32-bit values could overflow. The hit area is
    // a square of 7 by 7 pixels, not a circle.
    return (dx >= -3 && dx <= 3 && dy >= -3 && dy <= 3) ? 1 : 0;
}

LONG SnapCoordinate(LONG v, LONG g) {
    if (g == 0) return v;
    long long half = g / 2;
    // Division truncates toward zero, so half a step is added away from zero first. With g = 10,
    // 14 becomes 19 and gives 10, while -5 becomes -10 and stays there.
    long long shifted = static_cast<long long>(v) + (v < 0 ? -half : half);
    return saturate(shifted / g * g);
}

void SnapToGrid(POINT* points, int count, int axes) {
    const LONG gx = Doc().gridX;
    const LONG gy = Doc().gridY;
    // A spacing of 0 switches snapping off for its axis; with both 0 the points stay untouched.
    if ((gx == 0 && gy == 0) || !points) return;
    for (int i = 0; i < count; ++i) {
        if ((axes & kSnapX) && gx != 0) points[i].x = SnapCoordinate(points[i].x, gx);
        if ((axes & kSnapY) && gy != 0) points[i].y = SnapCoordinate(points[i].y, gy);
    }
}

// The grid lies in document units, so the point goes there and back. At zoom 300 without scroll or
// origin and with a grid of 500, pixel 20 becomes 667 units, snaps to 500 and returns as pixel 15.
POINT SnapViewPoint(const POINT& view) {
    POINT units = DocFromViewPoint(view);
    SnapToGrid(&units, 1, kSnapX | kSnapY);
    RECT back = DocRectToView(RECT{units.x, units.y, units.x, units.y});
    return POINT{back.left, back.top};
}

double UnitFactor(WORD unitCommand) {
    const UnitEntry* e = findUnit(unitCommand);
    return e ? e->factor : kOtherUnitFactor;
}

const char* UnitAbbreviation(WORD unitCommand) {
    const UnitEntry* e = findUnit(unitCommand);
    return e ? e->abbreviation : nullptr;
}

double CurrentUnitFactor() {
    return UnitFactor(Doc().unit);
}

void SetUnit(WORD unitCommand) {
    DocumentRecord& d = Doc();
    d.unit = unitCommand;
    // An id outside the table is still stored as the unit, but the old abbreviation stays.
    if (const char* abbrev = UnitAbbreviation(unitCommand)) {
        d.unitAbbrev.fill(0);
        std::strncpy(d.unitAbbrev.data(), abbrev, d.unitAbbrev.size() - 1);
    }
    if (!d.rulerWindow) return;
    const double factor = UnitFactor(unitCommand);
    // Both scales and the window handle are taken before the first message, since `d` may describe
    // another document once the ruler has selected one.
    double scaleX = rulerScale(factor, d.zoomX);
    double scaleY = rulerScale(factor, d.zoomY);
    // The ruler may select documents itself; hand it copies, not working-copy addresses.
    char abbrev[sizeof d.unitAbbrev];
    std::memcpy(abbrev, d.unitAbbrev.data(), sizeof abbrev);
    HWND ruler = d.rulerWindow;
    // SendMessage returns only after the ruler has handled the message, so addresses of local
    // variables can be passed; a posted message would outlive them.
    SendMessage(ruler, kRulerSetUnitText, 0, reinterpret_cast<LPARAM>(abbrev));
    SendMessage(ruler, kRulerSetScaleX, 0, reinterpret_cast<LPARAM>(&scaleX));
    SendMessage(ruler, kRulerSetScaleY, 0, reinterpret_cast<LPARAM>(&scaleY));
}

void SetDialogNumber(HWND dialog, int control, double divisor, LONG value) {
    char text[64];
    // A divisor of 0 shows 0.0 instead of dividing. A value of 254 with divisor 10 shows 25.4.
    std::snprintf(text, sizeof text, "%0.1f", divisor != 0 ? value / divisor : 0.0);
    SetDlgItemText(dialog, control, text);
}

bool ParseDialogNumber(const char* text, double* out) {
    if (!text) return false;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isSeparator = [](char c) { return c == '.' || c == ','; };
    bool negative = false;
    const char* p = text;
    // A separator counts as the start only when a digit follows, so "-,5" gives -0.5 while the
    // full stop in "No. 7" is skipped.
    while (*p && !isDigit(*p) && !(isSeparator(*p) && isDigit(p[1]))) {
        if (*p == '-') negative = true;
        ++p;
    }
    if (!*p) return false;
    double value = 0;
    while (isDigit(*p))
        value = value * 10 + (*p++ - '0');
    // Only one separator is accepted; a second one ends the number, so "1.234,5" reads as 1.234.
    if (isSeparator(*p)) {
        ++p;
        double scale = 0.1;
        while (isDigit(*p)) {
            value += (*p++ - '0') * scale;
            scale *= 0.1;
        }
    }
    *out = negative ? -value : value;
    return true;
}

bool GetDialogNumber(HWND dialog, int control, LONG multiplier, LONG* out, LONG lo, LONG hi) {
    char text[32] = {};
    GetDlgItemText(dialog, control, text, sizeof text);
    double value = 0;
    if (!ParseDialogNumber(text, &value)) return false;
    // The product is limited before the cast because a double beyond 64 bits cannot be converted;
    // saturate then brings it to 32 bits. "2,57" with multiplier 10 gives 25.
    LONG d = saturate(
        static_cast<long long>(std::trunc(std::clamp(value * multiplier, -9.0e18, 9.0e18))));
    if (lo != 0 || hi != 0) {
        LONG limited = d < lo ? lo : (d > hi ? hi : d);
        // Writing the text notifies the dialog at once, and its handler may call this function
        // again. The flag stops that inner call from beeping and writing, though it still limits
        // its own result.
        if (limited != d && !g_rewritingDialogNumber) {
            MessageBeep(0);
            g_rewritingDialogNumber = true;
            // The multiplier serves as the divisor here: a limit of 500 with multiplier 10 is
            // shown as 50.0.
            SetDialogNumber(dialog, control, multiplier, limited);
            g_rewritingDialogNumber = false;
        }
        d = limited;
    }
    if (out) *out = d;
    return true;
}

/*
 * Converts between document units and pixels, keeps coordinates inside a 16-bit range, snaps to a
 * grid and moves numbers between dialog controls and the program. Scaling in both directions ends
 * in RoundToInt, so it shares one rounding rule and saturates instead of wrapping. The clamping
 * functions share one limit that SetPrinterClamp switches, so their results depend on the mode set
 * last. Dialog input runs from the control's text through ParseDialogNumber to a truncated,
 * optionally limited integer, which may go back through SetDialogNumber.
 */
#include "foundation/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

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

// A zoom of 300 makes 0.03 pixels per unit, so 1000 units give 30 pixels, and fromPixels turns 30
// back into 1000.
LONG toPixels(LONG units, WORD zoom) {
    return RoundToInt(static_cast<double>(units) * zoom * 0.0001);
}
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

// Rounds the pixels of a thousand measuring units, then divides, which keeps three decimals: an
// inch (0.00039) at zoom 300 gives 2564102, then 76923, then 76.923.
double rulerScale(double factor, WORD zoom) {
    double perThousand = std::trunc(1000.0 / factor);
    return RoundToInt(perThousand * zoom * 0.0001) * 0.001;
}

// Set while GetDialogNumber writes a limited value back, so that the change notification of
// the control does not run the check again.
bool g_rewritingDialogNumber = false;

} // namespace

LONG UnitsToPixelsAt(LONG units, WORD zoom) {
    return toPixels(units, zoom);
}
LONG PixelsToUnitsAt(double pixels, WORD zoom) {
    return fromPixels(pixels, zoom);
}
LONG SaturateToLong(long long v) {
    return saturate(v);
}
double ZoomDivisor(WORD zoom) {
    return divisorZoom(zoom);
}
double RulerScale(double factor, WORD zoom) {
    return rulerScale(factor, zoom);
}

LONG RoundToInt(double x) {
    if (std::isnan(x)) return 0;
    // The range is tested before the cast below, because converting a double that does not fit is
    // undefined; infinities end here too.
    if (x >= 2147483647.0) return std::numeric_limits<LONG>::max();
    if (x <= -2147483648.0) return std::numeric_limits<LONG>::min();
    double t = std::trunc(x);
    auto result = static_cast<long long>(t);
    // Comparing magnitudes treats both signs alike: -2.5 stays -2, -2.51 becomes -3.
    if (std::fabs(x) - std::fabs(t) > 0.5) result += x > 0 ? 1 : -1;
    return saturate(result);
}

namespace {
LONG g_clamp = kScreenClamp;
}

LONG ScreenClamp() {
    return g_clamp;
}

// The limit holds until the next call, so whoever passes true must pass false after printing, or
// screen drawing keeps the wider range.
void SetPrinterClamp(bool printing) {
    g_clamp = printing ? kPrinterClamp : kScreenClamp;
}

std::int16_t ClampToScreen(LONG v) {
    if (v > g_clamp) return static_cast<std::int16_t>(g_clamp);
    if (v < -g_clamp) return static_cast<std::int16_t>(-g_clamp);
    return static_cast<std::int16_t>(v);
}

// An outlier falls back to the default, not to the nearest limit: 2401 gives 300.
WORD LimitStoredZoom(LONG zoom) {
    if (zoom < kMinStoredZoom || zoom > kMaxStoredZoom) return kDefaultZoom;
    return static_cast<WORD>(zoom);
}

ScreenRect ClampRectToScreen(const RECT& r) {
    return ScreenRect{ClampToScreen(r.left), ClampToScreen(r.top), ClampToScreen(r.right),
                      ClampToScreen(r.bottom)};
}

DWORD PackPoint(LONG x, LONG y) {
    // The cast to WORD stops a negative x from sign-extending over y: -1 must become 0xFFFF, not
    // 0xFFFFFFFF.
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

int NearPoint(const POINT& p, const POINT& c) {
    // Widened first, since the difference of two distant LONGs can overflow.
    long long dx = static_cast<long long>(p.x) - c.x;
    long long dy = static_cast<long long>(p.y) - c.y;
    return (dx >= -3 && dx <= 3 && dy >= -3 && dy <= 3) ? 1 : 0;
}

LONG SnapCoordinate(LONG v, LONG g) {
    if (g == 0) return v;
    long long half = g / 2;
    // Half a step is added away from zero because the division truncates toward it: with g = 100,
    // 149 gives 100, 150 gives 200 and -150 gives -200.
    long long shifted = static_cast<long long>(v) + (v < 0 ? -half : half);
    return saturate(shifted / g * g);
}

double UnitFactor(WORD unitCommand) {
    const UnitEntry* e = findUnit(unitCommand);
    return e ? e->factor : kOtherUnitFactor;
}

const char* UnitAbbreviation(WORD unitCommand) {
    const UnitEntry* e = findUnit(unitCommand);
    return e ? e->abbreviation : nullptr;
}

void SetDialogNumber(HWND dialog, int control, double divisor, LONG value) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f", divisor != 0 ? value / divisor : 0.0);
    SetDlgItemText(dialog, control, text);
}

bool ParseDialogNumber(const char* text, double* out) {
    if (!text) return false;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isSeparator = [](char c) { return c == '.' || c == ','; };
    bool negative = false;
    const char* p = text;
    // A separator starts the number only when a digit follows, so "ca. -,5" skips the full stop,
    // notes the minus and yields -0.5.
    while (*p && !isDigit(*p) && !(isSeparator(*p) && isDigit(p[1]))) {
        if (*p == '-') negative = true;
        ++p;
    }
    if (!*p) return false;
    double value = 0;
    while (isDigit(*p))
        value = value * 10 + (*p++ - '0');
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
    // Clamped as a double so that the cast to 64 bits is defined, then saturated to LONG; "12,5"
    // times 100 gives 1250.
    LONG d = saturate(
        static_cast<long long>(std::trunc(std::clamp(value * multiplier, -9.0e18, 9.0e18))));
    if (lo != 0 || hi != 0) {
        LONG limited = d < lo ? lo : (d > hi ? hi : d);
        if (limited != d && !g_rewritingDialogNumber) {
            MessageBeep(0);
            g_rewritingDialogNumber = true;
            SetDialogNumber(dialog, control, multiplier, limited);
            g_rewritingDialogNumber = false;
        }
        // The exact limit is returned even though the control shows one decimal: a limit of 1234
        // with multiplier 100 appears as 12.3.
        d = limited;
    }
    if (out) *out = d;
    return true;
}

// Document units (1/100 mm) and the arithmetic between units and pixels at a zoom, the clamp
// that keeps screen coordinates inside a safe 16-bit range, grid snapping, the measuring units
// shown in dialogs and rulers, and dialog numbers. The transforms that read the current
// document's zoom, scroll, origin, grid and unit are in document/view_units.h, above the
// document records.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"

// Four 16-bit values as the drawing calls take them.
struct ScreenRect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};
struct ScreenPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// Every value sent to a drawing call stays inside ±ScreenClamp() so that objects far outside the
// view never overflow 16-bit coordinates: 12,000 on the screen. A printer's sheet is larger in
// pixels (an A4 page at 1200 dpi is 14,031 rows), so while a page prints the limit widens to
// what 16 bits can hold, or objects in the lower part of the sheet would be pushed up.
constexpr LONG kScreenClamp = 12000;
constexpr LONG kPrinterClamp = 32000;
LONG ScreenClamp();
void SetPrinterClamp(bool printing);
// 100 % zoom: three pixels per millimetre.
constexpr WORD kDefaultZoom = 300;
constexpr WORD kMinStoredZoom = 75;
constexpr WORD kMaxStoredZoom = 2400;

// Truncates toward zero and moves one step away from zero only when the dropped fraction is
// greater than a half: 2.5 gives 2, 2.51 gives 3. NaN gives 0; values beyond 32 bits saturate.
LONG RoundToInt(double x);
std::int16_t ClampToScreen(LONG v);

// A zoom read from a file or the clipboard, brought back into range (75...2400, else 100 %).
WORD LimitStoredZoom(LONG zoom);

ScreenRect ClampRectToScreen(const RECT& r);
inline RECT WidenScreenRect(const ScreenRect& s) {
    return RECT{s.left, s.top, s.right, s.bottom};
}
// x in the low word, y in the high word, both clamped.
DWORD PackPoint(LONG x, LONG y);
// Two packed points (top-left, bottom-right) as a rectangle of sign-extended values.
RECT WidenPoints(DWORD topLeft, DWORD bottomRight);

// At 100 % zoom (text-box sizes).
LONG UnitsToPixels100(LONG units);
LONG PixelsToUnits100(LONG pixels);

// Units <-> pixels at a zoom (thirds of a percent; 0 counts as 100 %), saturating; the ruler's
// scale of a unit at a zoom.
LONG UnitsToPixelsAt(LONG units, WORD zoom);
LONG PixelsToUnitsAt(double pixels, WORD zoom);
LONG SaturateToLong(long long v);
double ZoomDivisor(WORD zoom);
double RulerScale(double factor, WORD zoom);

// 1 when p lies within 3 pixels of the handle centre c in both axes.
int NearPoint(const POINT& p, const POINT& c);

constexpr int kSnapX = 1;
constexpr int kSnapY = 2;
// Snaps a coordinate to a spacing g (g != 0): halves round away from zero.
LONG SnapCoordinate(LONG v, LONG g);

// ---- measuring units -----------------------------------------------------------------------
constexpr WORD kFirstUnit = 900;
constexpr WORD kLastUnit = 907;
// Value in the unit per document unit (0.1 for an id outside the table).
double UnitFactor(WORD unitCommand);
// The abbreviation of a unit, null for an id outside the table.
const char* UnitAbbreviation(WORD unitCommand);

// Messages to the ruler that follow a change of unit.
constexpr UINT kRulerSetUnitText = 1124;
constexpr UINT kRulerSetScaleX = 1126;
constexpr UINT kRulerSetScaleY = 1127;

// ---- dialog numbers ------------------------------------------------------------------------
// Shows value / divisor with one decimal.
void SetDialogNumber(HWND dialog, int control, double divisor, LONG value);
// Reads the first number of a text: a minus anywhere before the digits, '.' or ',' as the
// separator, may begin with the separator. False when there are no digits.
bool ParseDialogNumber(const char* text, double* out);
// Reads the control's number times the multiplier (truncated). Unless lo and hi are both 0 the
// value is limited to [lo, hi]; a limited value beeps and is written back into the control.
// False, with nothing stored, when the text holds no number.
bool GetDialogNumber(HWND dialog, int control, LONG multiplier, LONG* out, LONG lo, LONG hi);

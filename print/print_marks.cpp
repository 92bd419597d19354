/*
 * Paints the surroundings of a type area straight onto the printer, in device pixels. The white
 * mask comes first and the marks follow, since the mask would otherwise cover them. The returned
 * rectangle tells the caller how far the crop marks have pushed the edge outwards.
 */
#include "print/print_marks.h"

#include <algorithm>

#include "platform/gdi/dc.h"

namespace {

// LineTo leaves out its end point, so the pixel at c stays unpainted.
void line(HDC dc, POINT a, POINT b, POINT c) {
    MoveTo(dc, a.x, a.y);
    LineTo(dc, b.x, b.y);
    LineTo(dc, c.x, c.y);
}

// The four areas outside the type area, white; they reach over the whole printable area,
// however large the sheet.
void maskOutside(HDC dc, const RECT& r) {
    const LONG far =
        std::max<LONG>({32767, GetDeviceCaps(dc, HORZRES) + 1, GetDeviceCaps(dc, VERTRES) + 1});
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const RECT areas[] = {
        {0, 0, far, r.top}, {0, 0, r.left, far}, {r.right, 0, far, far}, {0, r.bottom, far, far}};
    // A type area touching the sheet's edge leaves an empty strip, which is skipped: r.top 0 gives
    // no top area.
    for (const RECT& a : areas)
        if (a.right > a.left && a.bottom > a.top) FillRect(dc, &a, white);
}

void cropMarks(HDC dc, const RECT& r) {
    // One more than the length, because the corner lies a pixel outside the type area. With r.left
    // and r.top 100 the upright runs from y 35 to 99, 64 pixels.
    constexpr int n = kCropMarkLength + 1;
    line(dc, {r.left - 1, r.top - n}, {r.left - 1, r.top - 1}, {r.left - n, r.top - 1});
    line(dc, {r.right + 1, r.top - n}, {r.right + 1, r.top - 1}, {r.right + n, r.top - 1});
    line(dc, {r.left - n, r.bottom + 1}, {r.left - 1, r.bottom + 1}, {r.left - 1, r.bottom + n});
    line(dc, {r.right + n, r.bottom + 1}, {r.right + 1, r.bottom + 1}, {r.right + 1, r.bottom + n});
}

} // namespace

RECT DrawPrintSurround(HDC printer, const RECT& typeArea, const SurroundSettings& s) {
    RECT r = typeArea;
    if (!s.separation) maskOutside(printer, r);
    // Marks in a thin black pen, whatever the last object left selected.
    HGDIOBJ oldPen = SelectObject(printer, GetStockObject(BLACK_PEN));
    if (s.cropMarks) {
        cropMarks(printer, r);
        r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    }
    // The punch mark is drawn at the left edge only, so with mirrored margins page 4 gets none and
    // page 5 does.
    const bool mirroredEvenPage = s.mirroredMargins && s.pageNumber % 2 == 0;
    if (s.punchMark && !mirroredEvenPage) {
        const int y = static_cast<int>((r.top + r.bottom) / 2);
        MoveTo(printer, 0, y);
        LineTo(printer, static_cast<int>(r.left / 2), y);
    }
    SelectObject(printer, oldPen);
    return r;
}

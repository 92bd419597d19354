/*
 * Draws the marks of a separated sheet around the type area of the band page being printed.
 * DrawSeparationMarks turns the surround's device rectangle back into document units, takes its
 * centre, and sets the font, pen, alignment and background mode that the helpers below draw with.
 * The helpers take positions in document units and convert them to pixels through the current
 * view, so the view must already be set for that band page. Patch and wedge colours pass through
 * MapColourToPlate, so the same marks come out in different greys from plate to plate.
 */
#include "print/separation_marks.h"

#include <algorithm>

#include "foundation/date_time.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "print/separation.h"

namespace {

// Distances and sizes are in document units. Above the type area they fit together: the
// information line starts at -1300 and is 300 high, so it ends at -1000, where the 500-unit
// squares begin.
constexpr LONG kMarkDistance = 750;
constexpr LONG kOuterRadius = 200;
constexpr LONG kInnerRadius = 100;
constexpr LONG kBarReach = 300;
constexpr LONG kBarWidth = 15;
constexpr LONG kSquare = 500;
constexpr LONG kFontHeight = 300;
constexpr LONG kInfoTop = -1300;
constexpr LONG kNamesBelow = 1000;
constexpr LONG kNameSpacing = 2500;
// The plate number is added to this base, so black (1) loads string 901 and yellow (4) loads 904.
constexpr UINT kPlateNameBase = 900;
constexpr UINT kInfoPrefix = 905;

struct Patch {
    const char* label;
    COLORREF colour;
};
// Two-letter labels are overprints of two inks: CM is cyan with magenta, hence blue.
constexpr Patch kPatches[] = {
    {"C", RGB(0, 255, 255)}, {"M", RGB(255, 0, 255)}, {"Y", RGB(255, 255, 0)},
    {"CM", RGB(0, 0, 255)},  {"MY", RGB(255, 0, 0)},  {"CY", RGB(0, 255, 0)},
    {"CMY", RGB(0, 0, 0)},   {"K", RGB(0, 0, 0)},
};

// A rectangle of zero size carries the point through the rectangle conversion.
POINT px(LONG x, LONG y) {
    const RECT r = DocRectToView(RECT{x, y, x, y});
    return POINT{r.left, r.top};
}

// The zeroed buffer makes a string that fails to load come back empty; longer ones are cut to 127
// characters.
std::string loaded(UINT id) {
    char text[128] = {};
    LoadString(platform::programInstance(), id, text, sizeof text);
    return text;
}

void registrationMark(HDC dc, LONG x, LONG y) {
    const POINT outerA = px(x - kOuterRadius, y - kOuterRadius);
    const POINT outerB = px(x + kOuterRadius, y + kOuterRadius);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, outerA.x, outerA.y, outerB.x, outerB.y);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    const POINT innerA = px(x - kInnerRadius, y - kInnerRadius);
    const POINT innerB = px(x + kInnerRadius, y + kInnerRadius);
    Ellipse(dc, innerA.x, innerA.y, innerB.x, innerB.y);
    SelectObject(dc, oldBrush);
    const POINT a = px(x - kBarReach, y - kBarReach);
    const POINT b = px(x + kBarReach, y + kBarReach);
    const POINT c = px(x, y);
    // The horizontal bar's thickness is a vertical measure and so uses the Y scale, the other bar
    // the X scale. At least one pixel is kept so that a coarse resolution cannot lose the bars.
    const int thickX = std::max<int>(1, DocToPixelY(kBarWidth));
    const int thickY = std::max<int>(1, DocToPixelX(kBarWidth));
    // Inverting keeps the cross visible over the solid disc, where it turns white, while it is
    // black on white paper. The centre, covered by both bars, is inverted twice and returns to
    // black.
    PatBlt(dc, a.x, c.y - thickX / 2, b.x - a.x, thickX, DSTINVERT);
    PatBlt(dc, c.x - thickY / 2, a.y, thickY, b.y - a.y, DSTINVERT);
}

// A square of the wedge or the patches, filled with the plate's grey of `colour` and framed.
RECT square(HDC dc, RECT r, COLORREF colour, int plate) {
    HBRUSH fill = CreateSolidBrush(MapColourToPlate(colour, plate));
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return r;
}

RECT squareAt(LONG left, LONG top) {
    const POINT a = px(left, top);
    const POINT b = px(left + kSquare, top + kSquare);
    return RECT{a.x, a.y, b.x, b.y};
}

void wedge(HDC dc, LONG cx, int plate) {
    // The first square spans cx-1000 to cx-500, clear of the registration mark, which reaches only
    // 300 from cx. Later squares are shifted in pixels rather than converted again, so rounding
    // cannot make their widths differ.
    RECT r = squareAt(cx - 2 * kSquare, -2 * kSquare);
    for (int k = 0; k < 12; ++k) {
        const BYTE g = WedgeGrey(k);
        square(dc, r, RGB(g, g, g), plate);
        const LONG step = r.right - r.left - 1; // overlapping by one pixel column
        r.left -= step;
        r.right -= step;
    }
}

// Mirrors the wedge: starts at cx+500 and runs to the right.
void patches(HDC dc, LONG cx, int plate) {
    RECT r = squareAt(cx + kSquare, -2 * kSquare);
    for (const Patch& p : kPatches) {
        square(dc, r, p.colour, plate);
        RECT label = r;
        DrawText(dc, p.label, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        const LONG step = r.right - r.left - 1;
        r.left += step;
        r.right += step;
    }
}

void textAt(HDC dc, LONG x, LONG y, const std::string& text) {
    const POINT p = px(x, y);
    TextOut(dc, p.x, p.y, text.c_str(), static_cast<int>(text.size()));
}

void informationLine(HDC dc, const SeparationMarkText& t) {
    char date[96] = {}, time[48] = {};
    FormatDateTime(date, sizeof date, 1);
    FormatDateTime(time, sizeof time, 3);
    const std::string line = loaded(kInfoPrefix) + t.documentName +
                             " Page: " + std::to_string(t.pageNumber) + " " + date + " " + time +
                             " " + loaded(kPlateNameBase + static_cast<UINT>(t.plate));
    textAt(dc, 0, kInfoTop, line);
}

void plateNames(HDC dc, LONG bottom, int plate) {
    struct Name {
        UINT id;
        COLORREF colour;
        bool mapped;
    };
    const Name names[] = {{902, RGB(0, 255, 255), true},
                          {903, RGB(255, 0, 255), true},
                          {904, RGB(255, 255, 0), true},
                          {901, RGB(0, 0, 0), false}};
    const COLORREF old = GetTextColor(dc);
    LONG x = 0;
    // The three coloured names fade or darken with the plate's share of their ink; the black name
    // skips the mapping and is drawn black on every plate.
    for (const Name& n : names) {
        SetTextColor(dc, n.mapped ? MapColourToPlate(n.colour, plate) : n.colour);
        textAt(dc, x, bottom + kNamesBelow, loaded(n.id));
        x += kNameSpacing;
    }
    SetTextColor(dc, old);
}

} // namespace

BYTE WedgeGrey(int k) {
    // Multiplying before the integer division keeps the steps even: k = 1 gives 23, k = 5 gives
    // 115, k = 11 gives 255. Values outside 0..11 are clamped to the ends.
    return static_cast<BYTE>(255 * std::clamp(k, 0, 11) / 11);
}

void DrawSeparationMarks(HDC printer, const RECT& around, const SeparationMarkText& text) {
    const POINT lt = DocFromViewPoint(POINT{around.left, around.top});
    const POINT rb = DocFromViewPoint(POINT{around.right, around.bottom});
    const LONG cx = (lt.x + rb.x) / 2, cy = (lt.y + rb.y) / 2;
    HFONT font = CreateFont(static_cast<int>(DocToPixelY(kFontHeight)), 0, 0, 0, 400, 0, 0, 0, 0, 0,
                            0, 0, 0, "Times New Roman");
    HGDIOBJ oldFont = SelectObject(printer, font);
    const UINT oldAlign = SetTextAlign(printer, TA_LEFT | TA_TOP);
    // Transparent text keeps the patch fill visible behind its label.
    const int oldMode = SetBkMode(printer, TRANSPARENT);
    HGDIOBJ oldPen = SelectObject(printer, GetStockObject(BLACK_PEN));
    registrationMark(printer, cx, -kMarkDistance);
    registrationMark(printer, cx, rb.y + kMarkDistance);
    registrationMark(printer, -kMarkDistance, cy);
    registrationMark(printer, rb.x + kMarkDistance, cy);
    wedge(printer, cx, text.plate);
    patches(printer, cx, text.plate);
    informationLine(printer, text);
    plateNames(printer, rb.y, text.plate);
    SelectObject(printer, oldPen);
    SetBkMode(printer, oldMode);
    SetTextAlign(printer, oldAlign);
    // The font must be deselected before it can be deleted.
    SelectObject(printer, oldFont);
    DeleteObject(font);
}

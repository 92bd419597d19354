// The scales of the two rulers, their mouse marks, and the painting of rulers and corner box.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/rulers/ruler_internal.h"
#include "ui/rulers/rulers.h"

// Computes where the ticks and labels of a ruler fall and paints rulers, mouse marks and the
// corner box. PaintRuler reads the view's set, draws the bevel, has paintScale draw what
// RulerTicks returns, and puts the mark back on top. MoveRulerMarks works outside painting by
// inverting pixels, so the stored mark positions must always agree with what is on the screen.
std::string RulerLabel(float value) {
    if (value == std::floor(value)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
        return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // 2.5 is printed as "2.50" and becomes "2.5"; 3.001 is printed as "3.00", loses its zeros and
    // then its point, and becomes "3".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// tenth is the pixel distance of a tenth of a unit, zero the ruler coordinate of the zero point.
// Ticks come back in rising order of place.
std::vector<RulerTick> RulerTicks(double tenth, int zero, int length, const char* unit) {
    std::vector<RulerTick> ticks;
    // Written as a negated test so that NaN fails too. Zero or infinity would keep the scaling
    // loops below from ending.
    if (!(tenth > 0) || !std::isfinite(tenth) || length <= 0) return ticks;
    double s = tenth;
    double c = 1.0;
    // Brings the tick distance s to between 2 and 20 pixels, with c recording the change in value.
    // A tenth of 37.8 gives s 3.78 and c 0.1, so tick 10 lies at 38 and reads 0.1; a tenth of 0.5
    // gives s 5 and c 10, so tick 10 lies at 50 and reads 10.
    while (s > 20) {
        s *= 0.1;
        c *= 0.1;
    }
    while (s < 2) {
        s *= 10;
        c *= 10;
    }
    // Every tick whose place lies on the ruler, on both sides of the zero point.
    const long first = static_cast<long>(std::floor((0 - zero) / s)) - 1;
    // One spare tick at each end allows for rounding. With zero 50, length 200 and s 5 the loop
    // runs from -11 to 31, and the places -5, 200 and 205 are skipped.
    const long last = static_cast<long>(std::ceil((length - zero) / s)) + 1;
    for (long i = first; i <= last; ++i) {
        // Each place is worked out from the zero point, so rounding errors don't add up along the
        // ruler.
        const int at = zero + static_cast<int>(std::lround(static_cast<double>(i) * s));
        if (at < 0 || at >= length) continue;
        RulerTick t;
        t.at = at;
        t.length = (i % 10 == 0) ? 7 : (i % 5 == 0) ? 4 : 2;
        if (i % 10 == 0) {
            // Narrowing to float drops the tiny errors of the repeated scaling, so whole values
            // pass RulerLabel's test.
            const float value = static_cast<float>(0.1 * static_cast<double>(i) * c);
            t.label = RulerLabel(value);
            if (i == 0 && unit) t.label += std::string(" ") + unit;
        }
        ticks.push_back(std::move(t));
    }
    return ticks;
}

void PaintBevel(HDC hdc, const RECT& r, bool pressed) {
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(hdc, &r, face);
    DeleteObject(face);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // A pressed box swaps the two edge colours, which makes it look sunken.
    const DWORD light = pressed ? BLACKNESS : WHITENESS;
    const DWORD dark = pressed ? WHITENESS : BLACKNESS;
    PatBlt(hdc, r.left, r.top, w, 1, light);
    PatBlt(hdc, r.left, r.top, 1, h, light);
    PatBlt(hdc, r.left, r.bottom - 1, w, 1, dark);
    PatBlt(hdc, r.right - 1, r.top, 1, h, dark);
}

namespace {

// Covers pixels 1 to 14 across the ruler, leaving out the outer edge at 0 and the base line at 15.
// A second call at the same place removes the mark.
void invertMark(HWND ruler, bool horizontal, int at) {
    if (!ruler || at == kMarkHidden) return;
    HDC hdc = GetDC(ruler);
    if (horizontal)
        PatBlt(hdc, at, 1, 1, 14, DSTINVERT);
    else
        PatBlt(hdc, 1, at, 14, 1, DSTINVERT);
    ReleaseDC(ruler, hdc);
}

void drawLabel(HDC hdc, int x, int y, const std::string& text) {
    TextOut(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void paintScale(HDC hdc, const RulerSet& s, bool horizontal, int length) {
    const std::vector<RulerTick> ticks =
        horizontal ? RulerTicks(s.tenthX, s.zeroX, length, s.unitText.data())
                   : RulerTicks(s.tenthY, s.zeroY, length, nullptr);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    if (horizontal)
        PatBlt(hdc, 0, 15, length, 1, BLACKNESS);
    else
        PatBlt(hdc, 15, 0, 1, length, BLACKNESS);
    for (const RulerTick& t : ticks) {
        // Ticks end at the base line: a length of 7 covers rows 8 to 14.
        if (horizontal)
            PatBlt(hdc, t.at, 15 - t.length, 1, t.length, BLACKNESS);
        else
            PatBlt(hdc, 15 - t.length, t.at, t.length, 1, BLACKNESS);
        if (t.label.empty()) continue;
        if (horizontal)
            drawLabel(hdc, t.at + 1, 0, t.label);
        else
            drawLabel(hdc, 1, t.at, t.label);
    }
    // The old font goes back before the DC is released; the stock font needs no deleting.
    SelectObject(hdc, oldFont);
}

} // namespace

// The set should be freshly read, because its old mark positions are inverted to remove the marks
// and the whole set is then stored. kMarkHidden as a coordinate hides that mark.
void MoveRulerMarks(RulerSet& s, int x, int y) {
    if (x != s.markX) {
        invertMark(s.horzRuler, true, s.markX);
        s.markX = static_cast<std::int16_t>(x);
        invertMark(s.horzRuler, true, s.markX);
    }
    if (y != s.markY) {
        invertMark(s.vertRuler, false, s.markY);
        s.markY = static_cast<std::int16_t>(y);
        invertMark(s.vertRuler, false, s.markY);
    }
    StoreRulerSet(s);
}

void HideRulerMarks(RulerSet& s) {
    MoveRulerMarks(s, kMarkHidden, kMarkHidden);
}

void PaintRuler(HWND ruler, bool horizontal) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(ruler, &ps);
    RulerSet s;
    if (RulerSetOf(ruler, &s)) {
        RECT client{};
        GetClientRect(ruler, &client);
        RECT scale = client;
        if (horizontal) scale.bottom = kRulerThickness;
        // An update that lies wholly in the paragraph band leaves the scale as it is.
        if (!horizontal || ps.rcPaint.top < kRulerThickness) {
            PaintBevel(hdc, scale, false);
            paintScale(hdc, s, horizontal, horizontal ? client.right : client.bottom);
            const int mark = horizontal ? s.markX : s.markY;
            // The new face has wiped the mark. Without drawing it again, the next move would
            // invert the old place and leave a false mark there.
            if (mark != kMarkHidden) {
                if (horizontal)
                    PatBlt(hdc, mark, 1, 1, 14, DSTINVERT);
                else
                    PatBlt(hdc, 1, mark, 14, 1, DSTINVERT);
            }
        }
        if (horizontal && s.paragraphShown) {
            RECT lower{0, kRulerThickness, client.right, client.bottom};
            PaintBevel(hdc, lower, false);
            PaintParagraphRuler(hdc, s.paragraph, client.right);
        }
    }
    EndPaint(ruler, &ps);
}

void DrawCornerBox(HDC hdc, bool pressed) {
    // The cross drawn here and the outside test in HandleCornerMouse both rely on this size of 16.
    RECT r{0, 0, 16, 16};
    PaintBevel(hdc, r, pressed);
    PatBlt(hdc, 3, 8, 10, 1, BLACKNESS);
    PatBlt(hdc, 8, 3, 1, 10, BLACKNESS);
}

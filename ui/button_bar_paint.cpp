// Painting of button-bar windows: the picture, the elements over it, the program's own caption
// and the cursor over elements.
#include <algorithm>
#include <cstdio>

#include "platform/gdi/dc.h"
#include "platform/user/cursors.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/button_bar_internal.h"

namespace {

// Paints a button-bar window in layers: PaintButtonBar copies the damaged part of the picture from
// BarState and then lets DrawElement put each touched element over it. Elements draw only what
// differs from the picture, so the picture must come first; a raised button, for instance, draws
// nothing. DrawOwnCaption works apart from this, on the window's non-client area, and SetBarCursor
// uses the same hit test as the mouse code. GDI objects made here are deselected before they are
// deleted.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kDarkGrey = 0x808080;
constexpr COLORREF kLightGrey = 0xC0C0C0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kGreyCaptionBelow = 33; // windows lower than this get a darker caption bar
// Depth of the arrow and half its base. It has to stay below kSliderGrace in the mouse code, which
// repaints only that far beyond a slider's ends.
constexpr int kArrowSize = 5;

COLORREF colourOf(const LayoutElement& e) {
    return RGB(static_cast<BYTE>(e.value[0]), static_cast<BYTE>(e.value[1]),
               static_cast<BYTE>(e.value[2]));
}

void fill(HDC hdc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

// LineTo leaves out the end point, so callers pass an end one pixel past the last one they want
// painted.
void line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF c) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(hdc, pen);
    MoveTo(hdc, x1, y1);
    LineTo(hdc, x2, y2);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

// Two pixels of shadow at the top and left, light at the bottom and right: pushed in.
void sunkenBevel(HDC hdc, const RECT& r) {
    // The order settles the corners: the light lines come last and take the bottom left and top
    // right pixels from the shadow.
    line(hdc, r.left, r.bottom - 1, r.left, r.top, kDarkGrey);
    line(hdc, r.left, r.top, r.right, r.top, kDarkGrey);
    line(hdc, r.left + 1, r.bottom - 2, r.left + 1, r.top + 1, kBlack);
    line(hdc, r.left + 1, r.top + 1, r.right - 1, r.top + 1, kBlack);
    line(hdc, r.left, r.bottom - 1, r.right, r.bottom - 1, kWhite);
    line(hdc, r.right - 1, r.top, r.right - 1, r.bottom, kWhite);
    line(hdc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, kLightGrey);
    line(hdc, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1, kLightGrey);
}

void gauge(HDC hdc, const LayoutElement& e, bool signedRange) {
    RECT r{e.area.left + 1, e.area.top + 1, e.area.right - 1, e.area.bottom - 1};
    // The state is a WORD, and only the signed reading gives back the negative values of a signed
    // gauge.
    int value = static_cast<std::int16_t>(e.pressed);
    int width = r.right - r.left;
    // A signed gauge is half full at 0: with a width of 200, -50 fills (-50 + 100) * 200 / 200 =
    // 50 pixels. A plain gauge 80 wide fills 20 at 25. The clamp keeps a value outside the range
    // from painting past the frame.
    int filled = signedRange ? (value + 100) * width / 200 : value * width / 100;
    filled = std::clamp(filled, 0, width);
    fill(hdc, RECT{r.left, r.top, r.left + filled, r.bottom}, colourOf(e));
    fill(hdc, RECT{r.left + filled, r.top, r.right, r.bottom}, kLightGrey);
    char text[16];
    std::snprintf(text, sizeof text, "%i%%", value);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    DrawText(hdc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
}

// The small black triangle of the scroll bars' arrows, pointing right (vertical sliders) or up
// (horizontal ones), with its tip on the slider's value.
void arrow(HDC hdc, const LayoutElement& e, bool vertical) {
    int maximum = std::max<int>(1, e.value[0]);
    // Keeps the arrow on the scale when the state is above the maximum. With the top at 10, a
    // height of 80 and 25 of 100, the tip is at y = 10 + 25 * 80 / 100 = 30; sliderPosition in the
    // mouse code uses the same proportion and has to change with it.
    int value = std::min<int>(e.pressed, maximum);
    POINT p[3];
    if (vertical) {
        int y = e.area.top + value * (e.area.bottom - e.area.top) / maximum;
        int x = e.area.left;
        p[0] = {x, y - kArrowSize};
        p[1] = {x + kArrowSize, y};
        p[2] = {x, y + kArrowSize};
    } else {
        int x = e.area.left + value * (e.area.right - e.area.left) / maximum;
        int y = e.area.top;
        p[0] = {x - kArrowSize, y + kArrowSize};
        p[1] = {x, y};
        p[2] = {x + kArrowSize, y + kArrowSize};
    }
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    Polygon(hdc, p, 3);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
}

void disc(HDC hdc, const LayoutElement& e) {
    HBRUSH b = CreateSolidBrush(colourOf(e));
    HGDIOBJ oldBrush = SelectObject(hdc, b);
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    // A null pen leaves the right and bottom edge of the rectangle out; one more pixel covers it.
    Ellipse(hdc, e.area.left + 2, e.area.top + 2, e.area.right + 1, e.area.bottom + 1);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(b);
}

// Rectangles that merely touch count as meeting, because a colour button's frame lies one pixel
// outside its area and may need painting when the area itself does not.
bool meets(const RECT& a, const RECT& b) {
    return a.left < b.right + 1 && b.left - 1 < a.right && a.top < b.bottom + 1 &&
           b.top - 1 < a.bottom;
}

} // namespace

void DrawElement(HDC hdc, const LayoutElement& e, bool sunken) {
    switch (e.elementKind) {
    case element::kButton:
    case element::kPlainButton:
        if (sunken) sunkenBevel(hdc, e.area);
        break;
    case element::kColourButton: {
        fill(hdc, e.area, colourOf(e));
        RECT frame{e.area.left - 1, e.area.top - 1, e.area.right + 1, e.area.bottom + 1};
        // Pushed in, the button loses its outer frame and the picture painted beneath shows there
        // instead.
        if (sunken)
            sunkenBevel(hdc, e.area);
        else
            FrameRect(hdc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        break;
    }
    case element::kColourField:
        fill(hdc, e.area, colourOf(e));
        if (sunken) sunkenBevel(hdc, e.area);
        break;
    case element::kColourDisc:
        disc(hdc, e);
        break;
    case element::kGauge:
    case element::kSignedGauge:
        gauge(hdc, e, e.elementKind == element::kSignedGauge);
        break;
    case element::kArrowSlider:
    case element::kNearArrowSlider:
        arrow(hdc, e, true);
        break;
    case element::kHorizontalSlider:
        arrow(hdc, e, false);
        break;
    default:
        break; // passive kinds draw nothing of their own
    }
}

void PaintButtonBar(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    BarState* s = FindBar(hwnd);
    // Without state or picture nothing is drawn, but BeginPaint and EndPaint still run; otherwise
    // the update region would stay and WM_PAINT would keep coming.
    if (s && s->picture) {
        HDC memory = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(memory, s->picture);
        const RECT& u = ps.rcPaint;
        BitBlt(hdc, u.left, u.top, u.right - u.left, u.bottom - u.top, memory, u.left, u.top,
               SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        const auto& elements = s->layout.elements;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const LayoutElement& e = elements[i];
            if (!meets(e.area, ps.rcPaint)) continue;
            bool held = static_cast<int>(i) == s->pressedElement;
            // While held, a push button follows the mouse and rises when it slides off; at rest
            // the stored state decides, so a button that is switched on stays sunken.
            bool sunken = held ? s->inside : e.pressed != 0;
            DrawElement(hdc, e, sunken);
        }
    }
    EndPaint(hwnd, &ps);
}

bool DrawOwnCaption(HWND hwnd) {
    HDC screen = GetDC(0);
    // Colour depth is bits times planes: a 16-colour screen with 1 bit in 4 planes gives 4, and
    // the function returns false with nothing drawn.
    int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(0, screen);
    RECT cap = platform::captionStripRect(hwnd);
    if (depth < 8 || cap.bottom <= cap.top) return false;
    RECT window{};
    GetWindowRect(hwnd, &window);
    int width = cap.right - cap.left;
    HDC hdc = GetWindowDC(hwnd);
    fill(hdc, cap, window.bottom - window.top < kGreyCaptionBelow ? kDarkGrey : kLightGrey);
    FrameRect(hdc, &cap, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A window DC counts from the window's upper left corner. This line and the corner pixels
    // start at x = 0, so the strip is taken to begin at the left edge.
    line(hdc, 0, cap.bottom - 1, width, cap.bottom - 1, kBlack);
    RECT text = cap;
    if (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_SYSMENU) {
        int box = GetSystemMetrics(SM_CXSIZE);
        RECT b{1, 1, box, cap.bottom - 1};
        fill(hdc, b, kLightGrey);
        line(hdc, box, 1, box, cap.bottom - 1, kBlack);
        int mid = (cap.top + cap.bottom) / 2;
        // With a box of 18 and a strip from 0 to 20, the bar covers x 4 to 14 in rows 9 and 10,
        // and the title then starts at 19.
        fill(hdc, RECT{4, mid - 1, box - 3, mid + 1}, kBlack);
        text.left = box + 1;
    }
    // The rounded upper corners, over the system-menu box.
    SetPixel(hdc, 0, 0, kLightGrey);
    SetPixel(hdc, width - 1, 0, kLightGrey);
    SetPixel(hdc, 1, 1, kBlack);
    SetPixel(hdc, width - 2, 1, kBlack);
    char title[128];
    // Longer titles are cut to 127 characters. DT_NOPREFIX below shows an ampersand as it is
    // instead of underlining the next letter.
    GetWindowText(hwnd, title, sizeof title);
    SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
    SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    DrawText(hdc, title, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
    return true;
}

// Gauges show the sideways arrow, colour fields and empty places the plain one, all other kinds
// the program's own cursor. TRUE tells Windows that the cursor is set, so it does not put the
// class cursor back.
LRESULT SetBarCursor(HWND hwnd) {
    BarState* s = FindBar(hwnd);
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    int index = s ? ElementAt(s->layout, p) : -1;
    HCURSOR cursor = LoadCursor(0, IDC_ARROW);
    if (index >= 0) {
        WORD kind = s->layout.elements[static_cast<std::size_t>(index)].elementKind;
        if (kind == element::kGauge || kind == element::kSignedGauge)
            cursor = LoadCursor(0, IDC_SIZEWE);
        else if (kind != element::kColourField)
            cursor = LoadCursor(platform::programInstance(), "zeige");
    }
    SetCursor(cursor);
    return TRUE;
}

void CheckMenuItemOfSystemMenu(HWND hwnd, UINT id, bool checked) {
    // FALSE asks for the window's own copy of the system menu, so the check mark does not show in
    // other windows; a window without one is skipped.
    if (HMENU menu = GetSystemMenu(hwnd, FALSE))
        CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

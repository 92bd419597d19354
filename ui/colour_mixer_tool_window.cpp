// The colour window "Farben": a mixer of three gauges (red, green, blue in per cent) that set
// the first colour, or with the right button the second, and shows both colours.
#include "document/document.h"
#include "foundation/settings.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "ui/button_bar.h"
#include "ui/tool_windows.h"

namespace {

constexpr const char* kClass = "CC";
constexpr WORD kFirstField = 1;
constexpr WORD kSecondField = 2;
constexpr WORD kRed = 10; // then green and blue
constexpr WORD kBlue = 12;
constexpr LPARAM kFinal = 1; // the high word of a gauge's last value
constexpr UINT kMixerNames = 21000; // + the element's command: its tooltip

int percentOf(BYTE component) {
    return (component * 100 + 127) / 255;
}
BYTE componentOf(int percent) {
    return static_cast<BYTE>((percent * 255 + 50) / 100);
}

void showColour(HWND hwnd, WORD field, COLORREF c) {
    const WORD rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    SetElementData(hwnd, field, rgb, 3);
}

// The gauges show the first colour.
void refresh(HWND hwnd) {
    const DrawingAttributes& a = CurrentDrawingAttributes();
    const BYTE parts[3] = {GetRValue(a.firstColor), GetGValue(a.firstColor),
                           GetBValue(a.firstColor)};
    for (WORD i = 0; i < 3; ++i)
        SetElementState(hwnd, static_cast<WORD>(kRed + i), static_cast<WORD>(percentOf(parts[i])));
    showColour(hwnd, kFirstField, a.firstColor);
    showColour(hwnd, kSecondField, a.secondColor);
}

COLORREF withComponent(COLORREF c, int which, BYTE value) {
    BYTE parts[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    parts[which] = value;
    return RGB(parts[0], parts[1], parts[2]);
}

void gaugeMoved(HWND hwnd, WORD gauge, LPARAM lParam) {
    bool second = PressedWithRightButton(hwnd);
    DrawingAttributes& a = CurrentDrawingAttributes();
    COLORREF& colour = second ? a.secondColor : a.firstColor;
    colour =
        withComponent(colour, gauge - kRed, componentOf(static_cast<std::int16_t>(LOWORD(lParam))));
    showColour(hwnd, second ? kSecondField : kFirstField, colour);
    // The discs of the toolbox and the paint tools follow at once; the selection takes the
    // first colour once the gauge is let go.
    for (const char* name : {"WC", "MC"})
        if (HWND w = FindWindow(name, nullptr))
            SendMessage(w, WM_COMMAND, toolcmd::kColourChanged, 0);
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (HIWORD(lParam) == kFinal && !second && owner)
        SendMessage(owner, WM_COMMAND, toolcmd::kColourChanged, static_cast<LPARAM>(colour));
    if (HIWORD(lParam) == kFinal && second) refresh(hwnd);
}

LRESULT CALLBACK CCPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) SaveToolWindowPlace(hwnd, setting::kColor);
    LRESULT result = 0;
    if (ButtonBarProc(hwnd, msg, wParam, lParam, result)) return result;
    if (msg == WM_COMMAND) {
        WORD id = LOWORD(static_cast<LPARAM>(wParam));
        if (id == toolcmd::kRefresh || id == toolcmd::kColourChanged) refresh(hwnd);
        if (id >= kRed && id <= kBlue) gaugeMoved(hwnd, id, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

HWND OpenColourWindow(HWND owner, bool rolledUp) {
    HWND hwnd = CreateToolWindow(owner, kClass, CCPROC, "ColorBmp", "ColorCnt",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                 rolledUp ? barflag::kRolledUp : 0, setting::kColor);
    if (hwnd) {
        SetButtonBarTipBase(hwnd, kMixerNames);
        refresh(hwnd);
    }
    return hwnd;
}

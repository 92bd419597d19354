// The button-bar windows: small captioned pop-up windows whose whole client area is one
// interface picture (a packed "PAC" resource holding a device-independent bitmap) with clickable
// elements laid over it, listed by a "CNT" layout resource. The toolbox, the information window
// and every later palette window are built on this engine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "platform/user/window.h"

// Element kinds of a layout.
namespace element {
constexpr WORD kButton = 1;
constexpr WORD kGauge = 7; // 0 ... 100
constexpr WORD kColourButton = 8;
constexpr WORD kArrowSlider = 9; // vertical
constexpr WORD kColourDisc = 10;
constexpr WORD kSignedGauge = 11;     // -100 ... 100
constexpr WORD kNearArrowSlider = 12; // vertical, takes presses near its arrow only
constexpr WORD kHorizontalSlider = 13;
constexpr WORD kColourField = 14;
constexpr WORD kPlainButton = 15;
// Kinds 7 to 15 carry three value words.
constexpr bool hasValue(WORD kind) {
    return kind >= 7 && kind <= 15;
}
} // namespace element

// One element record of a layout, as stored.
struct LayoutElement {
    WORD elementKind = 0;
    WORD command = 0;
    WORD pressed = 0; // shown pressed; for sliders and gauges the current value
    RECT area{};      // client pixels
    WORD value[3]{};  // colour red, green, blue; for arrow sliders value[0] is the maximum
};

// A layout resource: the window title and the elements in order.
struct ButtonBarLayout {
    std::string title;
    std::vector<LayoutElement> elements;
};
// Reads the stored form; nothing for damaged data (a missing terminator, a cut record).
std::optional<ButtonBarLayout> ParseLayout(std::span<const BYTE> data);

// Flags of CreateToolWindow and LoadButtonBar.
namespace barflag {
constexpr WORD kRolledUp = 0x01;
constexpr WORD kCentred = 0x10;
constexpr WORD kTopmost = 0x20;
} // namespace barflag

// Registers the class (once) and creates the tool window, owned by `owner`, from the picture and
// layout of those names. `section` names the settings section whose "x", "y" and "h" place the
// window (null: no saved place). 0 when the window or its resources cannot be made.
HWND CreateToolWindow(HWND owner, const char* className, WNDPROC proc, const char* picture,
                      const char* layout, DWORD style, WORD flags, const char* section);
// Loads picture and layout into the window and sizes it to the picture. 1 on success, 0 when a
// resource is missing or damaged (the window keeps what it had).
int LoadButtonBar(HWND hwnd, const char* picture, const char* layout, WORD flags);
// The same with a picture (a device bitmap the window takes over) and a layout at hand.
int SetButtonBar(HWND hwnd, HBITMAP picture, ButtonBarLayout layout, WORD flags);

// Element access by command id; the set calls repaint the element.
int SetElementData(HWND hwnd, WORD command, const WORD* data, int length);
int SetElementState(HWND hwnd, WORD command, WORD state);
WORD GetElementState(HWND hwnd, WORD command);
// The element's value words, valid until the layout changes; null when there is none.
WORD* GetElementData(HWND hwnd, WORD command);
// Whether the element last pressed was pressed with the right button.
bool PressedWithRightButton(HWND hwnd);
// The layout the window holds (null before LoadButtonBar).
const ButtonBarLayout* WindowLayout(HWND hwnd);

// Rolling: open, rolled up to the caption, or opened for a moment while rolled up.
namespace rollmode {
constexpr int kOpen = 0;
constexpr int kRollUp = 1;
constexpr int kOpenForMoment = 2;
constexpr int kEndMoment = 3;
} // namespace rollmode
void RollToolWindow(HWND hwnd, int mode);
// A window whose client area is below 10 pixels high counts as rolled up.
bool IsRolledUp(HWND hwnd);
// Moves the window to (x, y) limited so that it stays on the screen (or its caption, with
// `captionOnly`).
void KeepOnScreen(HWND hwnd, int x, int y, bool captionOnly);

// The common procedure every tool window hands each message to first. Returns true when it
// took the message; `result` is then the answer.
bool ButtonBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Where the engine learns about its surroundings: whether the strip window shows the menu (the
// top limit of tool windows then lies below it).
void SetMenuInStripQuery(bool (*menuInStrip)());
int ToolWindowTopLimit();

// Tooltips: resting on an element shows the string `base` + the element's command as its name
// (nothing where the string table has none). Every window starts with kToolNameStrings, which
// names the tools by their tool numbers; windows whose commands are not tools (colours,
// brushes) set a base of their own, or 0 for no tips.
constexpr UINT kToolNameStrings = 20000;
void SetButtonBarTipBase(HWND hwnd, UINT base);

// Writes the window's position and its "h" property to its settings section.
void SaveToolWindowPlace(HWND hwnd, const char* section);

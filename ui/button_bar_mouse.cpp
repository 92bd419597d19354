// The mouse on the elements of a button-bar window: push buttons, colour discs, gauges and
// arrow sliders. Every element held down captures the mouse until the button is released.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/button_bar_internal.h"

namespace {

// Turns mouse messages on a button-bar window into changes of its elements and into WM_COMMAND
// messages to that same window. PressElement finds the element and records it in BarState,
// TrackElement follows the captured mouse, and ReleaseElement ends the hold and reports the
// result. The last two index the layout with BarState::pressedElement unchecked, so they may run
// only while it is 0 or more. Gauges and sliders report while they move and again on release, push
// buttons only on release.
constexpr int kSliderGrace = 6; // arrow sliders take presses this far beyond their ends
constexpr int kNearArrow = 8;   // kinds 12 and 13 take presses this close to the arrow only
// Added to a gauge's last value so that the receiver can tell it from the moves before: 40 arrives
// as 0x28 during the drag and as 0x10028 on release.
constexpr LPARAM kFinalValue = 0x10000;

bool isPush(WORD kind) {
    return kind == element::kButton || kind == element::kColourButton ||
           kind == element::kPlainButton;
}
bool isGauge(WORD kind) {
    return kind == element::kGauge || kind == element::kSignedGauge;
}
bool isSlider(WORD kind) {
    return kind == element::kArrowSlider || kind == element::kNearArrowSlider ||
           kind == element::kHorizontalSlider;
}
bool vertical(WORD kind) {
    return kind != element::kHorizontalSlider;
}

bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Only sliders grow, and only along their axis, because the arrow sticks out past the area at both
// ends of the range.
RECT hitArea(const LayoutElement& e) {
    RECT r = e.area;
    if (!isSlider(e.elementKind)) return r;
    if (vertical(e.elementKind)) {
        r.top -= kSliderGrace;
        r.bottom += kSliderGrace;
    } else {
        r.left -= kSliderGrace;
        r.right += kSliderGrace;
    }
    return r;
}

POINT pointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// The extra pixel takes in the black frame DrawElement puts around a colour button, the grace
// takes in a slider's arrow at its ends. UpdateWindow paints before the command goes out.
void repaint(HWND hwnd, const LayoutElement& e) {
    RECT around{e.area.left - 1, e.area.top - 1, e.area.right + 1, e.area.bottom + 1};
    if (isSlider(e.elementKind))
        around = RECT{around.left - kSliderGrace, around.top - kSliderGrace,
                      around.right + kSliderGrace, around.bottom + kSliderGrace};
    InvalidateRect(hwnd, &around, FALSE);
    UpdateWindow(hwnd);
}

// With a height of 100, a maximum of 50 and the mouse 30 pixels down, the value is 30 * 50 / 100 =
// 15. Points in the grace clamp to 0 or the maximum, and a maximum of 0 counts as 1.
int sliderValue(const LayoutElement& e, POINT p) {
    int maximum = std::max<int>(1, e.value[0]);
    bool v = vertical(e.elementKind);
    int length = v ? e.area.bottom - e.area.top : e.area.right - e.area.left;
    int offset = v ? p.y - e.area.top : p.x - e.area.left;
    if (length <= 0) return 0;
    // value = offset / scale with scale = length / maximum
    return std::clamp(offset * maximum / length, 0, maximum);
}

int sliderPosition(const LayoutElement& e) {
    int maximum = std::max<int>(1, e.value[0]);
    bool v = vertical(e.elementKind);
    int length = v ? e.area.bottom - e.area.top : e.area.right - e.area.left;
    return (v ? e.area.top : e.area.left) + e.pressed * length / maximum;
}

// Negative gauge values wrap in the WORD, so gauges must read the state back through int16_t.
void storeValue(HWND hwnd, LayoutElement& e, int value) {
    e.pressed = static_cast<WORD>(static_cast<std::int16_t>(value));
    repaint(hwnd, e);
    SendMessage(hwnd, WM_COMMAND, e.command, static_cast<LPARAM>(value));
}

LayoutElement& held(BarState& s) {
    return s.layout.elements[static_cast<std::size_t>(s.pressedElement)];
}

void endHold(HWND hwnd, BarState& s) {
    s.pressedElement = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
    // A window opened for a moment keeps watching for the mouse to leave.
    if (s.moment) SetCapture(hwnd);
}

} // namespace

// The first match in layout order wins where areas overlap, and kinds that take no press are found
// too.
int ElementAt(const ButtonBarLayout& layout, POINT p) {
    for (std::size_t i = 0; i < layout.elements.size(); ++i)
        if (contains(hitArea(layout.elements[i]), p)) return static_cast<int>(i);
    return -1;
}

void PressElement(HWND hwnd, BarState& s, UINT msg, LPARAM lParam) {
    if (s.pressedElement >= 0) return;
    POINT p = pointOf(lParam);
    int index = ElementAt(s.layout, p);
    if (index < 0) return;
    LayoutElement& e = s.layout.elements[static_cast<std::size_t>(index)];
    s.rightButton = msg == WM_RBUTTONDOWN;
    s.startMessage = msg;
    WORD kind = e.elementKind;
    if (kind == element::kColourDisc) {
        PostMessage(hwnd, WM_COMMAND, e.command, 0);
        return;
    }
    if (isPush(kind)) {
        s.pressedElement = index;
        s.inside = true;
        SetCapture(hwnd);
        repaint(hwnd, e);
    } else if (isGauge(kind)) {
        s.pressedElement = index;
        s.moved = false;
        s.startX = p.x;
        s.pressX = p.x;
        SetCapture(hwnd);
    } else if (isSlider(kind)) {
        // kArrowSlider jumps to a press anywhere on it; the other two must be caught near the
        // arrow.
        bool near = kind == element::kArrowSlider ||
                    std::abs((vertical(kind) ? p.y : p.x) - sliderPosition(e)) <= kNearArrow;
        if (!near) return;
        s.pressedElement = index;
        SetCapture(hwnd);
        int value = sliderValue(e, p);
        if (value != e.pressed) storeValue(hwnd, e, value);
    }
}

void TrackElement(HWND hwnd, BarState& s, LPARAM lParam) {
    LayoutElement& e = held(s);
    POINT p = pointOf(lParam);
    WORD kind = e.elementKind;
    if (isPush(kind)) {
        bool inside = contains(e.area, p);
        if (inside == s.inside) return;
        s.inside = inside;
        repaint(hwnd, e);
    } else if (isGauge(kind)) {
        int dx = p.x - s.startX;
        if (dx == 0) return;
        s.moved = true;
        // The start moves on even when the value is clamped: a plain gauge dragged 20 pixels past
        // 100 drops to 95 as soon as the mouse comes back 5.
        s.startX = p.x;
        bool signedRange = kind == element::kSignedGauge;
        int step = signedRange && !s.rightButton ? 2 * dx : dx;
        int value =
            std::clamp(static_cast<std::int16_t>(e.pressed) + step, signedRange ? -100 : 0, 100);
        if (value != static_cast<std::int16_t>(e.pressed)) storeValue(hwnd, e, value);
    } else if (isSlider(kind)) {
        int value = sliderValue(e, p);
        if (value != e.pressed) storeValue(hwnd, e, value);
    }
}

void ReleaseElement(HWND hwnd, BarState& s, LPARAM lParam) {
    // Taken before endHold, which sets pressedElement to -1.
    LayoutElement& e = held(s);
    WORD kind = e.elementKind;
    if (isPush(kind)) {
        bool inside = contains(e.area, pointOf(lParam));
        s.inside = false;
        endHold(hwnd, s);
        repaint(hwnd, e);
        if (!inside) return;
        LPARAM what = kind == element::kColourButton
                          ? static_cast<LPARAM>(RGB(static_cast<BYTE>(e.value[0]),
                                                    static_cast<BYTE>(e.value[1]),
                                                    static_cast<BYTE>(e.value[2])))
                          : static_cast<LPARAM>(s.startMessage);
        PostMessage(hwnd, WM_COMMAND, e.command, what);
    } else if (isGauge(kind)) {
        LayoutElement& g = e;
        endHold(hwnd, s);
        int value = static_cast<std::int16_t>(g.pressed);
        // A click without movement steps by one: from 50, a press in the left half gives 49, in
        // the right half 51.
        if (!s.moved) {
            bool leftHalf = s.pressX < (g.area.left + g.area.right) / 2;
            int low = kind == element::kSignedGauge ? -100 : 0;
            value = std::clamp(value + (leftHalf ? -1 : 1), low, 100);
            storeValue(hwnd, g, value);
        }
        SendMessage(hwnd, WM_COMMAND, g.command, static_cast<LPARAM>(value) + kFinalValue);
    } else {
        LayoutElement& slider = e;
        endHold(hwnd, s);
        // The press message in the high word marks the final report; storeValue's slider messages
        // have 0 there.
        SendMessage(hwnd, WM_COMMAND, slider.command,
                    MAKELPARAM(slider.pressed, static_cast<WORD>(s.startMessage)));
    }
}

// What the button-bar engine keeps per window, shared by its files (creation and rolling,
// painting, the mouse).
#pragma once

#include "ui/button_bar.h"

struct BarState {
    HBITMAP picture = 0;
    SIZE pictureSize{};
    ButtonBarLayout layout;
    bool creating = false; // moves are not corrected while the window is made
    // Rolling.
    bool moment = false;     // opened for a moment while rolled up
    bool justRolled = false; // rolled up with the mouse still over it
    POINT placeBeforeMoment{};
    // The caption is held down: a drag moves the window, a second click rolls it.
    bool captionHeld = false;
    POINT captionPressAt{}; // screen
    // The element held down with the mouse, or -1.
    int pressedElement = -1;
    UINT startMessage = 0; // the press that started it: 513, 515 or 516
    bool inside = false;   // a push button: the mouse is over it
    bool moved = false;    // a gauge: the mouse moved while held
    int startX = 0;        // a gauge: where the last move ended
    int pressX = 0;        // a gauge: where the press was
    bool rightButton = false;
    // Tooltips: the element the pointer rests on (-1: none) and the names' string base.
    int tipElement = -1;
    UINT tipBase = kToolNameStrings;
};

BarState* FindBar(HWND hwnd);

// Painting.
void PaintButtonBar(HWND hwnd);
void DrawElement(HDC hdc, const LayoutElement& e, bool sunken);
bool DrawOwnCaption(HWND hwnd);
LRESULT SetBarCursor(HWND hwnd);
void CheckMenuItemOfSystemMenu(HWND hwnd, UINT id, bool checked);

// The mouse on elements.
void PressElement(HWND hwnd, BarState& s, UINT msg, LPARAM lParam);
void TrackElement(HWND hwnd, BarState& s, LPARAM lParam);
void ReleaseElement(HWND hwnd, BarState& s, LPARAM lParam);
// The element the press at this client point acts on, or -1.
int ElementAt(const ButtonBarLayout& layout, POINT p);

// Tooltips: the pointer moving without a button held, the tip's timer, and anything that ends
// the rest (a press, the window going away).
void FollowPointerForTip(HWND hwnd, BarState& s, LPARAM lParam);
bool TipTimer(HWND hwnd, BarState& s, WPARAM timerId);
void DropTip(HWND hwnd, BarState& s);

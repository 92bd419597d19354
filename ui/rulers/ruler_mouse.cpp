// Mouse input of the rulers: the corner box (popup or moving the zero point), moving a ruler
// inside the view, pulling guide lines out of a ruler, and the mouse marks.
#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/user/cursors.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/rulers/ruler_internal.h"
#include "ui/rulers/rulers.h"

namespace {

// Turns mouse messages on the corner box and the two rulers into zero point changes, popup
// requests, ruler moves and new guide lines. A press fills one of two file-wide records, corner or
// drag, and captures the mouse; moves act on that record, and the release clears it and gives the
// capture up. Window procedures enter through rulerProc or HandleCornerMouse. Positions are kept
// in the view's stored ruler set, which is read afresh for each step, while guides and marks are
// drawn by inverting pixels.
POINT pointOf(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
}

// Goes by way of screen coordinates, so the result stays right wherever the ruler or box stands in
// the view.
POINT toView(HWND from, POINT p) {
    HWND view = GetParent(from);
    ClientToScreen(from, &p);
    ScreenToClient(view, &p);
    return p;
}

// ---- corner box ----

struct CornerPress {
    // Zero means no press is in progress; the handlers compare it with their own window.
    HWND corner = 0;
    UINT button = 0; // the press message
    // Stays true once the mouse has been outside the box, even if it comes back before the
    // release.
    bool left = false;
};
CornerPress corner;

void drawCorner(HWND hwnd, bool pressed) {
    HDC hdc = GetDC(hwnd);
    DrawCornerBox(hdc, pressed);
    ReleaseDC(hwnd, hdc);
}

// ---- moving a ruler, pulling a guide ----

enum class Drag { kNone, kMoveRuler, kGuide };
// One record serves both rulers, so handlers check drag.ruler before they act on it.
struct RulerDrag {
    Drag kind = Drag::kNone;
    HWND ruler = 0;
    bool horizontal = true;
    // Screen position of the last mouse message used; moveRuler measures its step from here.
    POINT lastScreen{};
    bool lineShown = false;
    LONG linePos = 0; // view coordinate of the inverted guide line
};
RulerDrag drag;

// Inverting twice restores the pixels, so the same call shows and removes the line. lineShown
// flips each time and must match the screen, or a line would be left behind.
void invertGuide(HWND view) {
    RECT client{};
    GetClientRect(view, &client);
    HDC hdc = GetDC(view);
    if (drag.horizontal)
        PatBlt(hdc, 0, drag.linePos, client.right, 1, DSTINVERT);
    else
        PatBlt(hdc, drag.linePos, 0, 1, client.bottom, DSTINVERT);
    ReleaseDC(view, hdc);
    drag.lineShown = !drag.lineShown;
}

void followGuide(HWND view, POINT at) {
    const LONG pos = drag.horizontal ? at.y : at.x;
    if (drag.lineShown && pos == drag.linePos) return;
    // The old line has to go while linePos still holds its place; only then may linePos change.
    if (drag.lineShown) invertGuide(view);
    drag.linePos = pos;
    invertGuide(view);
    RulerSet s;
    // Ruler windows begin kRulerOffset before the view's edge, so view coordinates need that much
    // added to become ruler coordinates.
    if (ReadRulerSet(view, &s)) MoveRulerMarks(s, at.x + kRulerOffset, at.y + kRulerOffset);
}

void startDrag(HWND ruler, bool horizontal, Drag kind, POINT at) {
    drag = RulerDrag{};
    drag.kind = kind;
    drag.ruler = ruler;
    drag.horizontal = horizontal;
    drag.lastScreen = at;
    ClientToScreen(ruler, &drag.lastScreen);
    SetCapture(ruler);
    if (kind == Drag::kGuide) {
        SetCursor(LoadCursor(0, horizontal ? IDC_SIZENS : IDC_SIZEWE));
        followGuide(GetParent(ruler), toView(ruler, at));
    }
}

void moveRuler(POINT at) {
    // The ruler moves under the mouse, so its client coordinates shift with it. Screen coordinates
    // give the true step: from y 100 to y 107 adds 7 to horzY.
    POINT screen = at;
    ClientToScreen(drag.ruler, &screen);
    HWND view = GetParent(drag.ruler);
    RulerSet s;
    if (!ReadRulerSet(view, &s)) return;
    if (drag.horizontal)
        s.horzY = static_cast<std::int16_t>(s.horzY + (screen.y - drag.lastScreen.y));
    else
        s.vertX = static_cast<std::int16_t>(s.vertX + (screen.x - drag.lastScreen.x));
    drag.lastScreen = screen;
    // LayoutRulers reads the set again and clamps the position, so the new value must be stored
    // first.
    StoreRulerSet(s);
    LayoutRulers(view, true);
}

void endDrag(POINT at) {
    HWND view = GetParent(drag.ruler);
    if (drag.kind == Drag::kGuide) {
        // The inverted line is removed before the view hears of the guide, so the view draws on
        // unmarked pixels.
        if (drag.lineShown) invertGuide(view);
        POINT screen = at;
        ClientToScreen(drag.ruler, &screen);
        HWND under = WindowFromPoint(screen);
        // A release outside the view drops the guide. The rulers are children of the view, so a
        // release over one of them still adds it.
        if (under == view || (under && IsChild(view, under))) {
            POINT v = screen;
            ScreenToClient(view, &v);
            PostMessage(view, rulermsg::kAddGuide, drag.horizontal ? 1 : 0,
                        MAKELPARAM(static_cast<WORD>(v.x), static_cast<WORD>(v.y)));
        }
    }
    drag = RulerDrag{};
    ReleaseCapture();
}

} // namespace

bool ReleaseQueued(HWND hwnd, UINT downMessage) {
    // Any message other than WM_LBUTTONDOWN is taken as a right press.
    const UINT up = downMessage == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP;
    MSG m;
    // PM_NOREMOVE leaves the release in the queue; it arrives later and finds no press recorded.
    return PeekMessage(&m, hwnd, up, up, PM_NOREMOVE) != 0;
}

// A quick second click works as a click.
UINT PressOfClick(UINT msg) {
    // The window classes have CS_DBLCLKS, so the second press of a fast pair comes as a double
    // click and would otherwise miss the press cases.
    if (msg == WM_LBUTTONDBLCLK) return WM_LBUTTONDOWN;
    if (msg == WM_RBUTTONDBLCLK) return WM_RBUTTONDOWN;
    return msg;
}

bool HandleCornerMouse(HWND hwnd, UINT msg, LPARAM lParam) {
    const POINT at = pointOf(lParam);
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (ReleaseQueued(hwnd, msg)) return true;
        corner = CornerPress{hwnd, msg, false};
        // With the capture, moves and the release still arrive here after the mouse has left the
        // box.
        SetCapture(hwnd);
        drawCorner(hwnd, true);
        SetCursor(LoadCursor(platform::programInstance(), "kreuz"));
        return true;
    case WM_MOUSEMOVE: {
        // Without a press in this box the mouse is just passing over, and the marks are hidden
        // since it is no longer over the view.
        if (corner.corner != hwnd) {
            RulerSet s;
            if (RulerSetOf(hwnd, &s)) HideRulerMarks(s);
            return true;
        }
        // Coordinates 0 to 15 are inside the 16 pixel box; -1 and 16 are outside.
        const bool outside = at.x < 0 || at.y < 0 || at.x >= 16 || at.y >= 16;
        if (outside) corner.left = true;
        // Leaving the box with the left button moves the zero point with the mouse.
        if (corner.left && corner.button == WM_LBUTTONDOWN) {
            const POINT v = toView(hwnd, at);
            // The message goes back to this same window, where SKMPROC hands the view coordinates
            // to setZeroPoint.
            SendMessage(hwnd, rulermsg::kSetZeroPoint, 0,
                        MAKELPARAM(static_cast<WORD>(v.x), static_cast<WORD>(v.y)));
        }
        return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (corner.corner != hwnd) return true;
        // The copy keeps the button and the left flag for the steps below, after the shared record
        // has been cleared.
        const CornerPress press = corner;
        corner = CornerPress{};
        ReleaseCapture();
        drawCorner(hwnd, false);
        // After leaving the box there is no popup, whichever button was used. The rulers are
        // painted at once to show the last zero point.
        if (press.left) {
            RulerSet s;
            if (RulerSetOf(hwnd, &s)) {
                for (HWND w : {s.horzRuler, s.vertRuler})
                    if (w) UpdateWindow(w);
            }
            return true;
        }
        POINT topLeft{0, 0};
        ClientToScreen(hwnd, &topLeft);
        // The view gets the press message as wParam, which tells left from right, and the box's
        // top left corner in screen coordinates.
        SendMessage(GetParent(hwnd), rulermsg::kPopup, press.button,
                    MAKELPARAM(static_cast<WORD>(topLeft.x), static_cast<WORD>(topLeft.y)));
        return true;
    }
    default:
        return false;
    }
}

bool HandleRulerMouse(HWND ruler, bool horizontal, UINT msg, LPARAM lParam) {
    const POINT at = pointOf(lParam);
    // The vertical ruler is all scale. On the horizontal one, rows below kRulerThickness belong to
    // the paragraph ruler, while the row at kRulerThickness itself still counts as scale.
    const bool onScale = !horizontal || at.y < kRulerThickness + 1;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (!onScale) return HandleParagraphMouse(ruler, msg, lParam);
        if (ReleaseQueued(ruler, msg)) return true;
        // The left button moves the ruler, the right one pulls a guide out of it.
        startDrag(ruler, horizontal, msg == WM_LBUTTONDOWN ? Drag::kMoveRuler : Drag::kGuide, at);
        return true;
    case WM_MOUSEMOVE:
        // A running drag comes first, so the paragraph ruler gets no moves that belong to it.
        if (drag.ruler == ruler && drag.kind == Drag::kMoveRuler) {
            moveRuler(at);
            return true;
        }
        if (drag.ruler == ruler && drag.kind == Drag::kGuide) {
            followGuide(GetParent(ruler), toView(ruler, at));
            return true;
        }
        if (HandleParagraphMouse(ruler, msg, lParam)) return true;
        {
            RulerSet s;
            if (!RulerSetOf(ruler, &s)) return true;
            if (horizontal && !onScale)
                MoveRulerMarks(s, at.x, kMarkHidden); // over the paragraph ruler
            else
                HideRulerMarks(s);
        }
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // Either button's release ends the drag.
        if (drag.ruler == ruler && drag.kind != Drag::kNone) {
            endDrag(at);
            return true;
        }
        return HandleParagraphMouse(ruler, msg, lParam);
    default:
        return false;
    }
}

namespace {

LRESULT rulerProc(HWND hwnd, bool horizontal, UINT msg, WPARAM wParam, LPARAM lParam) {
    msg = PressOfClick(msg);
    switch (msg) {
    case WM_PAINT:
        PaintRuler(hwnd, horizontal);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since PaintRuler fills its own face; erasing first
        // would flicker.
        return 1;
    case WM_SETCURSOR:
        return TRUE; // the mouse messages choose the cursor
    case WM_COMMAND:
        // These command numbers go to the paragraph ruler, with the number passed in lParam. Other
        // commands lay out and repaint the whole set.
        if (horizontal && wParam >= 18200 && wParam <= 18208) {
            HandleParagraphMouse(hwnd, WM_COMMAND, static_cast<LPARAM>(wParam));
            return 0;
        }
        LayoutRulers(GetParent(hwnd), true);
        return 0;
    default:
        if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && HandleRulerMouse(hwnd, horizontal, msg, lParam))
            return 0;
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

LRESULT CALLBACK SKHPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return rulerProc(hwnd, true, msg, wParam, lParam);
}

LRESULT CALLBACK SKVPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return rulerProc(hwnd, false, msg, wParam, lParam);
}

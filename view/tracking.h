// The mouse tracking loop of the page view: one drag from a press to the release, with a
// callback that draws and erases the feedback, the Ctrl and Shift constraints, grid snapping,
// automatic scrolling at the window edges, and the size read-out in the status line.
#pragma once

#include <string>

#include "document/dispatch.h"
#include "platform/kernel/wintypes.h"

namespace track {
constexpr int kBegin = 1;
constexpr int kErase = 2;
constexpr int kDraw = 3;
constexpr int kEnd = 4;
constexpr int kKeepGoing = 10; // keep stepping without waiting for input (automatic scrolling)
} // namespace track

// Status strings of the read-outs.
constexpr UINT kStatusAngle = 101; // "Winkel: %i°"
constexpr UINT kStatusSize = 108;  // "%.2f x %.2f  %s"
constexpr UINT kStatusDelta = 109; // "Delta: %.2f %.2f  %s"

struct TrackContext;
// Called in every phase; a non-zero answer ends the drag at once.
using TrackCallback = int (*)(TrackContext& ctx);

struct TrackContext {
    HWND view = 0;
    HWND window = 0; // the window under the pointer
    HDC dc = 0;
    int phase = 0;
    POINT anchor{};  // the fixed corner
    POINT point{};   // the current point, snapped and constrained
    POINT start{};   // where the drag started
    POINT pointer{}; // the pointer as it is, before snapping and constraints
    RECT client{};   // the view's client rectangle inset by one pixel
    TrackCallback callback = nullptr;

    // Options set by the caller.
    bool snap = false;  // snap the point to the grid
    bool lockX = false; // the point keeps the start's x
    bool lockY = false; // the point keeps the start's y
    bool autoScroll = false;
    bool showSize = false; // the size of (anchor, point) in the status line
    bool ctrl = false;     // the keys as the drag sees them
    bool shift = false;

    // The feedback of the standard callback: the type's own drawing when set, else an inverted
    // rectangle; `feedback` replaces both (rotated outlines).
    ResizeFeedback drawing = nullptr;
    const BYTE* record = nullptr;
    void (*feedback)(TrackContext& ctx, HDC dc) = nullptr;
    bool drawn = false;
    POINT drawnAnchor{};
    POINT drawnPoint{};
    void* data = nullptr; // for the callback's own use
};

// Runs a drag: captures the mouse, calls the callback in phase 1, then erase/draw for every
// mouse move and Ctrl/Shift change, and phase 4 at the release. `anchor` null: the start point.
// Returns (anchor, end point).
RECT TrackMouse(HWND view, POINT start, const POINT* anchor, TrackCallback callback,
                TrackContext& ctx);

// Rubber band and size feedback (the type's drawing or an inverted rectangle), automatic
// scrolling and the size read-out.
int StandardTrackCallback(TrackContext& ctx);

// Ctrl: onto the horizontal, vertical or diagonal through the anchor; Shift: keeps the
// aspect of the start vector. Ctrl first when both are held.
POINT ConstrainPoint(POINT p, POINT anchor, POINT start, bool ctrl, bool shift);

// A real number with two decimals and a point as separator, whatever the locale.
std::string FormatReal(double value);
// Formats a status string with %.2f (each taking the next value), %s (the text) and %%.
std::string FormatRealStatus(const char* format, const double* values, int count, const char* text);
// Status 108 / 109 with lengths in document units shown in the current measuring unit.
void ShowSizeStatus(LONG widthUnits, LONG heightUnits);
void ShowDeltaStatus(LONG dxUnits, LONG dyUnits);

// The cursor of automatic scrolling or of tracking ("curn", "curs", "curw", "curo", "kreuz").
void SetProgramCursor(const char* name);

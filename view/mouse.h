// The mouse side of the page view: presses on records and handles, the edits they start
// (moving, resizing, rotating, creating), the cursor shapes and the crosshair.
#pragma once

#include "platform/kernel/wintypes.h"

// What the view's mouse handling needs from the shell above it.
struct ViewMouseHooks {
    // The current tool stays after an object has been drawn.
    bool (*toolKept)() = nullptr;
    // An object's popup menu opens (chain position + 1) or closes (0).
    void (*setPopupObject)(LONG positionPlusOne) = nullptr;
    // Ends editing of a text box before a rubber band.
    void (*endTextEditing)() = nullptr;
    // A button press on the page before the tools see it (the chain tool, a text box's corner
    // square); true when it was taken. `record` is the object hit, if any.
    bool (*pressOnPage)(HWND view, UINT msg, POINT at, BYTE* record) = nullptr;
    // An object was moved or resized (text flowing around it is laid out again).
    void (*objectMoved)(const BYTE* record, const RECT& before) = nullptr;
    // A text box has just been drawn with one of the text-box tools; `edit` when the text tool
    // has taken over, so that the box can be typed into.
    void (*textBoxDrawn)(BYTE* record, bool edit) = nullptr;
};
void SetViewMouseHooks(const ViewMouseHooks& hooks);
// Whether the current tool stays after drawing (false without a hook).
bool ViewToolKept();
// Tells the objectMoved hook that `record` now has new bounds.
void NotifyObjectMoved(const BYTE* record, const RECT& before);
void NotifyTextBoxDrawn(BYTE* record, bool edit);

// The view's mouse messages (buttons, double clicks, moves) and the timer of a pending click;
// true when the message was taken.
bool HandleViewMouse(HWND view, UINT msg, WPARAM wParam, LPARAM lParam);
// The view timer that ends the wait for a double click after a click on a selected record.
constexpr UINT kClickTimer = 3;

// A press of a button (513 left, 516 right, 515 / 518 double clicks) at a view point.
void HandleMouseDown(HWND view, UINT msg, WPARAM keys, POINT at);

// Sets the cursor for the view point (called on every mouse move).
void UpdateCursor(POINT at);

// The crosshair: two inverted lines through the point, or none (null).
void MoveCrosshair(const POINT* at);
// Takes the crosshair off the view before it is painted over or scrolled.
void RemoveCrosshair();

// The guide line within a pixel of the view point (text and select tool, guides not fixed):
// 1 horizontal, 2 vertical, 0 none; `item` receives its chain item.
int GuideAt(POINT at, BYTE** item);
// A press on a guide line takes it away; with the left button a new one is dragged to the
// release point. False when no guide is there.
bool PressOnGuide(HWND view, UINT msg, POINT at);

// ---- Edits started by a press (tracking_edits.cpp, mouse_create.cpp) -----------------------
// Moves the marked records; `unionBounds` is the union of their bounds in document units.
void MoveSelection(HWND view, POINT start, const RECT& unionBounds);
// Resizes the marked records by a frame handle of `record`.
void ResizeSelection(HWND view, BYTE* record, int code);
// Turns a record with the rotate tool.
void RotateRecord(HWND view, BYTE* record, POINT start);
// Creates a record of the current creation tool by a drag from the press point.
void CreateWithMouse(HWND view, UINT buttonMessage, POINT press);

// The union of the bounds of the marked records (document units); false when none is marked.
bool MarkedUnion(RECT* out);

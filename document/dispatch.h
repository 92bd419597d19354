// Everything that depends on an object's type goes through DispatchObjectMessage, which hands a
// numbered message to the handler of the record's type. Groups, page text records, dotted
// frames and text boxes are served here; OLE objects (1), metafiles (3) and the shapes and
// pictures (406-427) by the handlers their subsystems register. Every other type code, and a
// routable type whose handler is not registered, is treated as a rectangle.
#pragma once

#include "platform/kernel/wintypes.h"

namespace objmsg {
enum : WORD {
    Paint = 1,
    GetHandlePoints = 2,
    Created = 3,
    SetBounds = 4,
    HitTest = 5,
    GetBounds = 6,
    DrawOutline = 7,
    Free = 8,
    GetTracker = 9,
    ApplyAttribute = 10,
    EditHandle = 11,
    DrawInteractive = 12,
    ClickText = 13,
    QueryCursor = 14,
    DoubleClick = 15,
    RightDoubleClick = 16,
    GetOutlinePolygon = 17,
    SetRotation = 18,
    ColorAt = 19,
    GetLabel = 20,
    GetPopup = 21,
    PopupCommand = 22,
    ColorChanged = 23,
    RefreshFields = 24,
    RefreshClock = 25,
};
constexpr WORD kFirst = Paint;
constexpr WORD kLast = RefreshClock;
} // namespace objmsg

// Arguments of some messages.
namespace objmsg {
constexpr WORD kFreeByUser = 7;    // Free: the user deletes the object
constexpr WORD kShowOnOwnPage = 0; // RefreshFields / RefreshClock
constexpr WORD kShowFromMaster = 1;
constexpr WORD kShowFromPartnerMaster = 2;
} // namespace objmsg

// `data` of the messages that take a screen point (HitTest, ClickText, QueryCursor, DoubleClick,
// RightDoubleClick) is the address of a ScreenPoint (two 16-bit view pixels, foundation/units.h);
// DrawOutline takes two 32-bit offsets dx, dy and the device context as arg; SetBounds and
// GetBounds a 16-byte rectangle of four 32-bit document units.
using ObjectHandler = LONG (*)(BYTE* record, WORD message, WORD arg, void* data);

// EditHandle: `data` is the address of a HandleDrag, the mouse message that started the drag
// (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN) and its point in view pixels. The handler
// runs its own loop until the button is released.
struct HandleDrag {
    UINT message = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};
// GetTracker: `data` is the address of a ResizeFeedback variable that receives the type's own
// feedback drawing for creating and resizing: it draws the figure of `record` as it would fit
// the view rectangle `r` into dc with the pen, brush and raster operation the caller selected.
using ResizeFeedback = void (*)(HDC dc, const RECT& r, const BYTE* record);
// GetOutlinePolygon: `data` is the address of an OutlineBand, the horizontal band of a text line
// in document units, `inside` when the line must lie inside the outline (fill) rather than clear
// of it (avoid). An object that answers non-zero has set left and right to its outline's
// horizontal extent within the band: the narrowest extent for `inside`, the widest otherwise.
struct OutlineBand {
    LONG top = 0;
    LONG bottom = 0;
    bool inside = false;
    LONG left = 0;
    LONG right = 0;
};

// Registers the handler of a routable type code (1, 3, 406-427 except the dotted frame 425),
// replacing an earlier one; one handler may serve several codes. Returns false, registering
// nothing, for the codes served by the dispatch itself and for codes that are never routed.
bool RegisterObjectHandler(std::int16_t type, ObjectHandler handler);
// Removes a registration (tests; a subsystem that is shut down).
void UnregisterObjectHandler(std::int16_t type);
// The handler that serves a type code: the built-in one, the registered one, else the rectangle
// handler; null when the rectangle handler is needed but not registered.
ObjectHandler HandlerForType(std::int16_t type);
// Routes the message unchanged and returns the handler's answer unchanged. Never fails: a null
// record, a message outside 1-25 or a missing handler yields 0.
LONG DispatchObjectMessage(BYTE* record, WORD message, WORD arg, void* data);

// Everything that depends on an object's type goes through DispatchObjectMessage, which hands a
// numbered message to the handler registered for the record's type. Types without a handler of
// their own are treated as rectangles.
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
} // namespace objmsg

using ObjectHandler = LONG (*)(BYTE* record, WORD message, WORD arg, void* data);

// Registers the handler of one type code (replacing an earlier one).
void RegisterObjectHandler(std::int16_t type, ObjectHandler handler);
// The handler that serves a type code: its own, else the rectangle handler; null when neither
// is registered.
ObjectHandler HandlerForType(std::int16_t type);
// 0 when no handler takes the message.
LONG DispatchObjectMessage(BYTE* record, WORD message, WORD arg, void* data);

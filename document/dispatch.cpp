/*
 * Finds the function that serves an object's type code and passes it the message. Four codes are
 * answered by a fixed switch, the routable ones by a table that is filled through registration at
 * run time. What neither serves falls back to the rectangle's slot, so the rectangle's
 * registration decides whether such records get any answer.
 */
#include "document/dispatch.h"

#include <array>

#include "document/object_types.h"
#include "document/records.h"
#include "document/text_box_object.h"

namespace {

constexpr std::int16_t kFirstShape = obj::kRectangle; // 406
constexpr std::int16_t kLastShape = obj::kFilledPie;  // 427

// Slot 0 is the OLE handler, 1 the metafile handler, then one slot per code 406-427.
constexpr size_t kSlots = 2 + (kLastShape - kFirstShape + 1);

// As a local static the table is built on first use, so a handler can be registered even while
// other files' static objects are still being initialised.
std::array<ObjectHandler, kSlots>& registered() {
    static std::array<ObjectHandler, kSlots> table{};
    return table;
}

// The slot of a code that is routed to a registered handler; -1 for every other code.
int slotOf(std::int16_t type) {
    if (type == obj::kOle) return 0;
    if (type == obj::kMetafile) return 1;
    // 406 maps to slot 2 and 427 to slot 23, the last of 24. The dotted frame, 425, is left out
    // because builtIn serves it; its slot 21 stays empty.
    if (type >= kFirstShape && type <= kLastShape && type != obj::kDottedFrame)
        return 2 + (type - kFirstShape);
    return -1;
}

ObjectHandler builtIn(std::int16_t type) {
    switch (type) {
    case obj::kGroup:
        return GroupObjectMessage;
    case obj::kPageText:
        return PageTextObjectMessage;
    case obj::kDottedFrame:
        return DottedFrameObjectMessage;
    case obj::kTextBox:
        return TextBoxObjectMessage;
    default:
        return nullptr;
    }
}

} // namespace

bool RegisterObjectHandler(std::int16_t type, ObjectHandler handler) {
    const int slot = slotOf(type);
    if (slot < 0) return false;
    registered()[static_cast<size_t>(slot)] = handler;
    return true;
}

void UnregisterObjectHandler(std::int16_t type) {
    const int slot = slotOf(type);
    if (slot >= 0) registered()[static_cast<size_t>(slot)] = nullptr;
}

ObjectHandler HandlerForType(std::int16_t type) {
    if (ObjectHandler own = builtIn(type)) return own;
    const int slot = slotOf(type);
    if (slot >= 0 && registered()[static_cast<size_t>(slot)])
        return registered()[static_cast<size_t>(slot)];
    return registered()[static_cast<size_t>(slotOf(obj::kRectangle))];
}

LONG DispatchObjectMessage(BYTE* record, WORD message, WORD arg, void* data) {
    if (!record || message < objmsg::kFirst || message > objmsg::kLast) return 0;
    ObjectHandler handler = HandlerForType(obj::type(record));
    return handler ? handler(record, message, arg, data) : 0;
}

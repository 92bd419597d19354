#include "document/dispatch.h"

#include <map>

#include "document/records.h"

namespace {
std::map<std::int16_t, ObjectHandler>& handlers() {
    static std::map<std::int16_t, ObjectHandler> table;
    return table;
}
} // namespace

void RegisterObjectHandler(std::int16_t type, ObjectHandler handler) { handlers()[type] = handler; }

ObjectHandler HandlerForType(std::int16_t type) {
    auto& table = handlers();
    auto it = table.find(type);
    if (it == table.end()) it = table.find(obj::kRectangle);
    return it == table.end() ? nullptr : it->second;
}

LONG DispatchObjectMessage(BYTE* record, WORD message, WORD arg, void* data) {
    if (!record) return 0;
    ObjectHandler handler = HandlerForType(obj::type(record));
    return handler ? handler(record, message, arg, data) : 0;
}

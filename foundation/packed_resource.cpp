#include "foundation/packed_resource.h"

#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/resources.h"

HGLOBAL LoadPackedResource(HINSTANCE module, const char* name) {
    HRSRC found = FindResource(module, name, "PAC");
    if (!found) return 0;
    HGLOBAL resource = LoadResource(module, found);
    if (!resource) return 0;
    DWORD size = SizeofResource(module, found);
    HGLOBAL copy = BlockFromBytes(LockResource(resource), size);
    FreeResource(resource);
    if (!copy) return 0;
    // A copy that cannot be unpacked is handed back as it is.
    BlockUnpack(copy, size);
    return copy;
}

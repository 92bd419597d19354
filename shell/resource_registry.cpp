/*
 * Packs each handle with its kind letter into a chain held in the shell state; at release it walks
 * that chain, picks the destroying call by the letter and then frees the chain.
 */
#include "shell/resource_registry.h"

#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "shell/shell_state.h"

namespace {

constexpr LONG kItemSize = 3;

// The layer has no icon or menu handles yet; once it has, these release them.
void destroyRegisteredIcon(HANDLE16) {}
void destroyRegisteredMenu(HANDLE16) {}

void release(HANDLE16 handle, char kind) {
    switch (kind) {
    case 'I':
        destroyRegisteredIcon(handle);
        break;
    case 'M':
        destroyRegisteredMenu(handle);
        break;
    default:
        DeleteObject(handle);
        break;
    }
}

} // namespace

// Duplicates are not looked for: a handle registered twice would be released twice.
bool RegisterResource(HANDLE16 handle, char kind) {
    if (handle == 0) return false;
    BYTE item[kItemSize];
    bytes::putU16(item, handle);
    item[2] = static_cast<BYTE>(kind);
    return ChainAppend(Shell().resourceRegistry, item, kItemSize);
}

void ReleaseRegisteredResources() {
    HGLOBAL& registry = Shell().resourceRegistry;
    for (BYTE* item = ChainFirst(registry); item; item = ChainNext(item)) {
        // An item of another length cannot be read as handle plus letter.
        if (ChainItemLength(item) != kItemSize) continue;
        release(bytes::getU16(item), static_cast<char>(item[2]));
    }
    // Freed last, because the walk reads its items from this block.
    FreeBlock(registry);
}

int RegisteredResourceCount() {
    return ChainCount(Shell().resourceRegistry);
}

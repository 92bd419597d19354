#include "platform/kernel/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/kernel/handle_table.h"

namespace {

struct Block {
    std::uint8_t* data = nullptr;
    DWORD size = 0;     // size last asked for
    DWORD capacity = 0; // bytes actually allocated (>= size, zero beyond size)
    UINT flags = 0;
    int locks = 0;
    ~Block() { std::free(data); }
};

struct Table {
    platform::HandleTable<Block> blocks;
    std::map<std::uintptr_t, HGLOBAL> byAddress; // start address -> handle
    int failAfter = -1;
};

// Never destroyed: blocks may still be freed by other objects' destructors at exit.
Table& table() {
    static auto* t = new Table;
    return *t;
}

bool allocationAllowed() {
    Table& t = table();
    if (t.failAfter < 0) return true;
    if (t.failAfter == 0) return false;
    --t.failAfter;
    return true;
}

// Room is at least one byte so that every block has a distinct address.
DWORD roomFor(DWORD bytes) { return bytes == 0 ? 1 : bytes; }

} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (!allocationAllowed()) return 0;
    DWORD room = roomFor(bytes);
    auto block = std::make_unique<Block>();
    block->data = static_cast<std::uint8_t*>(std::calloc(room, 1));
    if (!block->data) return 0;
    block->size = bytes;
    block->capacity = room;
    block->flags = flags;
    auto address = reinterpret_cast<std::uintptr_t>(block->data);
    Table& t = table();
    HGLOBAL h = t.blocks.add(std::move(block));
    if (h) t.byAddress[address] = h;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags) {
    (void)flags;
    Block* b = table().blocks.find(h);
    if (!b) return 0;
    if (bytes <= b->capacity) {
        // Shrinking or growing inside the allocation: clear what lies beyond the new size so
        // that no stale bytes come back when the block grows again.
        if (bytes < b->size) std::memset(b->data + bytes, 0, b->size - bytes);
        b->size = bytes;
        return h;
    }
    if (!allocationAllowed()) return 0;
    DWORD room = roomFor(bytes);
    auto* data = static_cast<std::uint8_t*>(std::realloc(b->data, room));
    if (!data) return 0;
    std::memset(data + b->size, 0, room - b->size);
    Table& t = table();
    t.byAddress.erase(reinterpret_cast<std::uintptr_t>(b->data));
    t.byAddress[reinterpret_cast<std::uintptr_t>(data)] = h;
    b->data = data;
    b->size = bytes;
    b->capacity = room;
    return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    Table& t = table();
    std::unique_ptr<Block> b = t.blocks.remove(h);
    if (!b) return h;
    t.byAddress.erase(reinterpret_cast<std::uintptr_t>(b->data));
    return 0;
}

void* GlobalLock(HGLOBAL h) {
    Block* b = table().blocks.find(h);
    if (!b) return nullptr;
    ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
    Block* b = table().blocks.find(h);
    if (!b || b->locks == 0) return FALSE;
    --b->locks;
    return b->locks > 0;
}

DWORD GlobalSize(HGLOBAL h) {
    Block* b = table().blocks.find(h);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h) {
    Block* b = table().blocks.find(h);
    return b ? (b->flags & ~0xFFu) | static_cast<UINT>(b->locks & 0xFF) : 0;
}

HGLOBAL GlobalHandle(const void* address) {
    if (!address) return 0;
    Table& t = table();
    auto a = reinterpret_cast<std::uintptr_t>(address);
    auto it = t.byAddress.upper_bound(a);
    if (it == t.byAddress.begin()) return 0;
    --it;
    const Block* b = t.blocks.find(it->second);
    // One past the last byte still belongs to the block (an empty item walk ends there).
    if (!b || a - it->first > b->capacity) return 0;
    return it->second;
}

namespace kernel {
int liveGlobalBlocks() { return table().blocks.live(); }
void failAllocationsAfter(int successes) { table().failAfter = successes; }
} // namespace kernel

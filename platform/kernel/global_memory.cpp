#include "platform/kernel/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct Block {
    std::uint8_t* data = nullptr;
    DWORD size = 0;     // size last asked for
    DWORD capacity = 0; // bytes actually allocated (>= size, zero beyond size)
    UINT flags = 0;
    int locks = 0;
    bool live = false;
};

struct Table {
    std::vector<Block> blocks = std::vector<Block>(0x10000);
    std::map<std::uintptr_t, HGLOBAL> byAddress; // start address -> handle
    HGLOBAL next = 1;
    int live = 0;
    int failAfter = -1;
};

Table& table() {
    static Table t;
    return t;
}

bool allocationAllowed() {
    Table& t = table();
    if (t.failAfter < 0) return true;
    if (t.failAfter == 0) return false;
    --t.failAfter;
    return true;
}

// Tokens are handed out round-robin so that a freed handle is not issued again at once and a
// stale handle shows up as invalid.
HGLOBAL issueHandle() {
    Table& t = table();
    for (int tries = 0; tries < 0xFFFE; ++tries) {
        HGLOBAL h = t.next;
        t.next = static_cast<HGLOBAL>(t.next + 1);
        if (t.next == 0xFFFF || t.next == 0) t.next = 1;
        if (!t.blocks[h].live) return h;
    }
    return 0;
}

Block* find(HGLOBAL h) {
    if (h == 0 || h == 0xFFFF) return nullptr;
    Block& b = table().blocks[h];
    return b.live ? &b : nullptr;
}

// Room is at least one byte so that every block has a distinct address.
DWORD roomFor(DWORD bytes) { return bytes == 0 ? 1 : bytes; }

} // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (!allocationAllowed()) return 0;
    HGLOBAL h = issueHandle();
    if (h == 0) return 0;
    DWORD room = roomFor(bytes);
    auto* data = static_cast<std::uint8_t*>(std::calloc(room, 1));
    if (!data) return 0;
    Table& t = table();
    Block& b = t.blocks[h];
    b = Block{data, bytes, room, flags, 0, true};
    t.byAddress[reinterpret_cast<std::uintptr_t>(data)] = h;
    ++t.live;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags) {
    Block* b = find(h);
    if (!b) return 0;
    if (bytes <= b->capacity) {
        // Shrinking or growing inside the allocation: clear what lies beyond the new size so
        // that no stale bytes come back when the block grows again.
        if (bytes < b->size) std::memset(b->data + bytes, 0, b->size - bytes);
        b->size = bytes;
        (void)flags;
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
    Block* b = find(h);
    if (!b) return h;
    Table& t = table();
    t.byAddress.erase(reinterpret_cast<std::uintptr_t>(b->data));
    std::free(b->data);
    *b = Block{};
    --t.live;
    return 0;
}

void* GlobalLock(HGLOBAL h) {
    Block* b = find(h);
    if (!b) return nullptr;
    ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
    Block* b = find(h);
    if (!b || b->locks == 0) return FALSE;
    --b->locks;
    return b->locks > 0;
}

DWORD GlobalSize(HGLOBAL h) {
    Block* b = find(h);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h) {
    Block* b = find(h);
    return b ? (b->flags & ~0xFFu) | static_cast<UINT>(b->locks & 0xFF) : 0;
}

HGLOBAL GlobalHandle(const void* address) {
    if (!address) return 0;
    Table& t = table();
    auto a = reinterpret_cast<std::uintptr_t>(address);
    auto it = t.byAddress.upper_bound(a);
    if (it == t.byAddress.begin()) return 0;
    --it;
    const Block& b = t.blocks[it->second];
    if (a - it->first >= roomFor(b.size) && a - it->first > b.size) return 0;
    return it->second;
}

namespace kernel {
int liveGlobalBlocks() { return table().live; }
void failAllocationsAfter(int successes) { table().failAfter = successes; }
} // namespace kernel

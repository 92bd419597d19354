/*
 * Serves resources from a table compiled into the program, found by type and name. FindResource
 * turns a match into a handle, and the other functions turn that handle back into a table entry.
 * Loaded blocks and accelerator tables are remembered per handle in one registry, so repeated
 * loads share a result. The decoders for menus, cursors and icons stand apart from the registry:
 * they take raw bytes, check them against the given size and write their result on success alone.
 */
#include "platform/user/resources.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/kernel/bytes.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/handle_table.h"

namespace {

// A memory block shared by all loads of one resource, with the number of loads not yet matched by
// FreeResource.
struct LoadedResource {
    HGLOBAL block = 0;
    int loads = 0;
};

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

// Both maps are keyed by resource handle, which has meaning just for the current table; useTable
// therefore clears them. The accelerator tables themselves live in the handle table and survive
// that.
struct Registry {
    const CompiledResourceTable* table = nullptr; // null: the program's own
    std::map<HRSRC, LoadedResource> loaded;
    std::map<HRSRC, HACCEL> acceleratorsByResource;
    platform::HandleTable<AcceleratorTable> accelerators;
};

Registry& registry() {
    static Registry r;
    return r;
}

const CompiledResourceTable& currentTable() {
    const Registry& r = registry();
    return r.table ? *r.table : programResourceTable();
}

// Resource handles are positions in the table plus one, so they stay below 0xFFFF.
const CompiledResource* entryFor(HRSRC resource) {
    const CompiledResourceTable& t = currentTable();
    // Handle 1 is entries[0]. Zero and anything beyond the table give null, which callers treat as
    // not found.
    if (resource == 0 || resource > t.count) return nullptr;
    return &t.entries[resource - 1];
}

// "#123" names the number 123.
bool numberFromText(const char* text, WORD& id) {
    // A lone "#" or one followed by anything but digits is not a number, and the caller then
    // compares it as an ordinary name.
    if (text[0] != '#' || text[1] == 0) return false;
    unsigned value = 0;
    for (const char* p = text + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        // Checked after every digit, so value cannot overflow however long the text is. "#65535"
        // is accepted, "#65536" is not.
        if (value > 0xFFFF) return false;
    }
    id = static_cast<WORD>(value);
    return true;
}

bool sameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (codepage::ansiUpper(static_cast<BYTE>(*a)) !=
            codepage::ansiUpper(static_cast<BYTE>(*b)))
            return false;
    }
    // At least one text has ended here, so equality means that both have. "ab" against "abc"
    // compares the zero with 'c' and fails.
    return *a == *b;
}

// An entry has either a text or a number, and the two kinds never match each other. The wanted
// text "#5" counts as the number 5 and finds a numbered entry, not one whose text is "#5".
bool matches(ResName wanted, const char* text, WORD id) {
    if (wanted.text) {
        WORD number = 0;
        if (numberFromText(wanted.text, number)) return !text && id == number;
        return text && sameText(wanted.text, text);
    }
    return !text && id == wanted.id;
}

HRSRC find(ResName name, ResName type) {
    // Number 0 without a text is no name or type. Refusing it keeps a null pointer passed as a
    // name from matching an entry numbered 0.
    if ((name.text == nullptr && name.id == 0) || (type.text == nullptr && type.id == 0)) return 0;
    const CompiledResourceTable& t = currentTable();
    // The first match wins when entries repeat. The limit makes 0xFFFE the highest handle issued.
    for (std::size_t i = 0; i < t.count && i < 0xFFFE; ++i) {
        const CompiledResource& e = t.entries[i];
        if (matches(type, e.typeName, e.typeId) && matches(name, e.name, e.nameId)) {
            return static_cast<HRSRC>(i + 1);
        }
    }
    return 0;
}

// Null once the table has been destroyed, which is how LoadAccelerators notices that a remembered
// handle is stale.
AcceleratorTable* liveAccelerators(HACCEL table) { return registry().accelerators.find(table); }

HACCEL issueAccelerators(std::vector<ACCEL> entries) {
    return registry().accelerators.add(std::make_unique<AcceleratorTable>(AcceleratorTable{std::move(entries)}));
}

constexpr BYTE kLastAccelerator = 0x80;
// The packed size in the resource bytes. ACCEL can contain padding, so entries are read field by
// field and not copied as a whole.
constexpr std::size_t kAcceleratorEntrySize = 5;

// Succeeds when the entry marked as last is reached; bytes after it are ignored. Without a mark,
// 12 bytes yield the entries at 0 and 5, then the loop stops because 10 + 5 exceeds 12, and the
// result is false.
bool decodeAccelerators(const CompiledResource& e, std::vector<ACCEL>& entries) {
    for (std::size_t at = 0; at + kAcceleratorEntrySize <= e.size; at += kAcceleratorEntrySize) {
        const BYTE* p = e.data + at;
        entries.push_back(ACCEL{static_cast<BYTE>(p[0] & ~kLastAccelerator), bytes::getU16(p + 1),
                                bytes::getU16(p + 3)});
        if (p[0] & kLastAccelerator) return true;
    }
    return false;
}

// Reads a zero-terminated text at `at`; false when it runs past the end.
bool readText(const BYTE* data, DWORD size, DWORD& at, std::string& text) {
    // The caller must keep `at` no greater than size, or the subtraction would wrap. With `at`
    // equal to size the search covers no bytes and fails.
    const void* zero = std::memchr(data + at, 0, size - at);
    if (!zero) return false;
    auto length = static_cast<DWORD>(static_cast<const BYTE*>(zero) - (data + at));
    text.assign(reinterpret_cast<const char*>(data + at), length);
    at += length + 1;
    return true;
}

// Decodes the items of one menu level (and the popups inside it) starting at `at`.
bool decodeMenuLevel(const BYTE* data, DWORD size, DWORD& at, int depth,
                     std::vector<MenuTemplateItem>& items) {
    using namespace menu_template;
    if (depth > 16) return false; // deeper nesting is a damaged template
    for (;;) {
        if (at + 2 > size) return false;
        MenuTemplateItem item;
        item.depth = depth;
        WORD flags = bytes::getU16(data + at);
        at += 2;
        // The end mark describes the layout of the bytes and not the item, so it is left out of
        // the stored flags.
        item.flags = static_cast<WORD>(flags & ~kEnd);
        // Popups have no id in the template, so theirs stays 0.
        if (!(flags & kPopup)) {
            if (at + 2 > size) return false;
            item.id = bytes::getU16(data + at);
            at += 2;
        }
        if (!readText(data, size, at, item.text)) return false;
        items.push_back(std::move(item));
        // The popup is stored before its items, giving parent-first order. `at` is shared by
        // reference, so this level resumes right after the popup's last item.
        if ((flags & kPopup) && !decodeMenuLevel(data, size, at, depth + 1, items)) return false;
        // Tested after the popup's own items are read. Flags 0x0090 mean a popup that is last on
        // its level: it is stored as 0x0010, its items follow, and then this level ends.
        if (flags & kEnd) return true;
    }
}

} // namespace

HRSRC FindResource(HINSTANCE, ResName name, ResName type) {
    return find(name, type);
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
    const CompiledResource* e = entryFor(resource);
    if (!e) return 0;
    Registry& r = registry();
    auto it = r.loaded.find(resource);
    // The remembered block is reused while its size still equals the compiled size; otherwise a
    // fresh copy takes its place with a count of 1. Since the block is shared, changes made by one
    // caller are seen by the next one to load it.
    if (it != r.loaded.end() && GlobalSize(it->second.block) == e->size && e->size != 0) {
        ++it->second.loads;
        return it->second.block;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, e->size);
    if (!block) return 0;
    if (e->size) {
        std::memcpy(GlobalLock(block), e->data, e->size);
        GlobalUnlock(block);
    }
    r.loaded[resource] = LoadedResource{block, 1};
    return block;
}

void* LockResource(HGLOBAL resource) {
    return GlobalLock(resource);
}
BOOL UnlockResource(HGLOBAL resource) {
    return GlobalUnlock(resource);
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
    const CompiledResource* e = entryFor(resource);
    return e ? e->size : 0;
}

BOOL FreeResource(HGLOBAL resource) {
    Registry& r = registry();
    // The map is keyed by resource and the caller has the block, hence the search. After two loads
    // the first call lowers the count to 1 and keeps the block, and the second frees it.
    for (auto it = r.loaded.begin(); it != r.loaded.end(); ++it) {
        if (it->second.block != resource) continue;
        if (--it->second.loads == 0) {
            GlobalFree(resource);
            r.loaded.erase(it);
        }
        return FALSE;
    }
    return TRUE;
}

int LoadString(HINSTANCE, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (id > 0xFFFF) return 0;
    // Id 37 lies in block 37 / 16 + 1 = 3 as entry 37 % 16 = 5, so five entries are skipped below.
    HRSRC block = find(ResName(static_cast<WORD>(id / 16 + 1)), ResName(RT_STRING));
    const CompiledResource* e = entryFor(block);
    if (!e) return 0;
    DWORD at = 0;
    for (UINT index = 0; index < id % 16; ++index) {
        if (at >= e->size) return 0;
        // Each step passes the length byte and its characters. An absent string is a single zero
        // byte and still takes up its position.
        at += 1 + e->data[at];
    }
    if (at >= e->size) return 0;
    DWORD length = e->data[at];
    // An entry that claims more characters than the block holds is treated as missing, and the
    // buffer stays empty.
    if (at + 1 + length > e->size) return 0;
    // Leaves room for the zero. A size of 5 copies at most 4 characters, and a size of 1 gives an
    // empty string.
    int copied = static_cast<int>(length) < size - 1 ? static_cast<int>(length) : size - 1;
    std::memcpy(buffer, e->data + at + 1, static_cast<std::size_t>(copied));
    buffer[copied] = 0;
    return copied;
}

HACCEL LoadAccelerators(HINSTANCE, ResName name) {
    HRSRC resource = find(name, ResName(RT_ACCELERATOR));
    const CompiledResource* e = entryFor(resource);
    if (!e) return 0;
    Registry& r = registry();
    auto known = r.acceleratorsByResource.find(resource);
    // A remembered handle counts while its table is alive; after DestroyAcceleratorTable the
    // resource is decoded anew.
    if (known != r.acceleratorsByResource.end() && liveAccelerators(known->second)) {
        return known->second;
    }
    std::vector<ACCEL> entries;
    if (!decodeAccelerators(*e, entries)) return 0;
    HACCEL table = issueAccelerators(std::move(entries));
    if (table) r.acceleratorsByResource[resource] = table;
    return table;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
    const AcceleratorTable* t = liveAccelerators(table);
    if (!t) return 0;
    int total = static_cast<int>(t->entries.size());
    if (!entries) return total;
    // A negative count copies nothing and returns 0.
    int copied = count < total ? count : total;
    for (int i = 0; i < copied; ++i)
        entries[i] = t->entries[static_cast<std::size_t>(i)];
    return copied > 0 ? copied : 0;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return 0;
    return issueAccelerators(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    Registry& r = registry();
    if (!r.accelerators.remove(table)) return FALSE;
    // The remembered handle must go too, so that it cannot be mistaken for another table if its
    // value is issued again. A loaded table is remembered under one resource, so the search stops
    // at the first hit.
    for (auto it = r.acceleratorsByResource.begin(); it != r.acceleratorsByResource.end(); ++it) {
        if (it->second == table) {
            r.acceleratorsByResource.erase(it);
            break;
        }
    }
    return TRUE;
}

bool DecodeMenuTemplate(const void* data, DWORD size, std::vector<MenuTemplateItem>& items) {
    const auto* p = static_cast<const BYTE*>(data);
    if (!p || size < 4 || bytes::getU16(p) != 0) return false;
    // The second word gives the number of extra header bytes, so the items start at 4 plus that
    // number.
    DWORD at = 4 + bytes::getU16(p + 2);
    if (at > size) return false;
    // Decoded into a local list, because a failure halfway through would otherwise leave the
    // caller's items partly filled.
    std::vector<MenuTemplateItem> decoded;
    if (!decodeMenuLevel(p, size, at, 0, decoded)) return false;
    items = std::move(decoded);
    return true;
}

bool ReadCursorPicture(const void* data, DWORD size, CursorPicture& cursor) {
    const auto* p = static_cast<const BYTE*>(data);
    if (!p || size < 8) return false;
    CursorPicture c;
    c.width = bytes::getU16(p);
    c.height = bytes::getU16(p + 2);
    c.hotX = bytes::getU16(p + 4);
    c.hotY = bytes::getU16(p + 6);
    // Each mask row is made of whole bytes, so the width must be a multiple of 8.
    if (c.width == 0 || c.width % 8 != 0 || c.height == 0) return false;
    if (c.hotX >= c.width || c.hotY >= c.height) return false;
    DWORD mask = static_cast<DWORD>(c.width / 8 * c.height);
    // The size must match exactly. A 32 by 32 cursor has masks of 32 / 8 * 32 = 128 bytes, so 8 +
    // 2 * 128 = 264 bytes in all.
    if (size != 8 + 2 * mask) return false;
    // The masks are not copied, so the resource bytes must outlive the picture.
    c.andMask = p + 8;
    c.xorMask = p + 8 + mask;
    cursor = c;
    return true;
}

bool ReadIconPicture(const void* data, DWORD size, IconPicture& icon) {
    const auto* p = static_cast<const BYTE*>(data);
    if (!p || size < 4) return false;
    IconPicture i;
    i.width = bytes::getU16(p);
    i.height = bytes::getU16(p + 2);
    if (i.width == 0 || i.height == 0) return false;
    // Four bytes per pixel after a 4-byte header: a 32 by 32 icon takes 4 + 4096 = 4100 bytes. The
    // pixels are pointed to and not copied, so the data must stay in place while the icon is used.
    if (size != 4 + 4 * static_cast<DWORD>(i.width) * static_cast<DWORD>(i.height)) return false;
    i.pixels = p + 4;
    icon = i;
    return true;
}

namespace resources {

// Keeps the pointer without copying, so the table must exist until another one is set. Resource
// handles found earlier have to be looked up again.
void useTable(const CompiledResourceTable* table) {
    Registry& r = registry();
    r.table = table;
    // Handles of the previous table mean other entries now; blocks already loaded stay with
    // their owners.
    r.loaded.clear();
    r.acceleratorsByResource.clear();
}

} // namespace resources

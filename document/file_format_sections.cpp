// Page section chains: serialising a page into tag/item pairs and rebuilding it, and packing
// sections for storage.
#include <climits>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "document/dispatch.h"
#include "document/file_format.h"
#include "document/payload_rules.h"
#include "foundation/blocks.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/global_memory.h"

using namespace fileformat;

namespace {

struct ObjectFormat {
    std::int16_t type;
    ObjectWriter writer;
    ObjectReader reader;
};
std::vector<ObjectFormat>& formats() {
    static std::vector<ObjectFormat> table;
    return table;
}
const ObjectFormat* formatOf(std::int16_t type) {
    for (const ObjectFormat& f : formats())
        if (f.type == type) return &f;
    return nullptr;
}

// Types whose stored form needs a hook; without one they cannot be written or read. An embedded
// object without its hook is carried as a record and its stream bytes, unchanged, so that no
// save drops it.
bool needsHook(const BYTE* record) {
    std::int16_t type = obj::type(record);
    if (type == obj::kTextBox) return true;
    if (type == obj::kOle) return formatOf(type) != nullptr && formatOf(type)->writer != nullptr;
    return type == obj::kBitmap && formatOf(type) != nullptr && formatOf(type)->writer != nullptr;
}

bool readByHook(std::int16_t type) {
    if (type == obj::kTextBox) return true;
    return type == obj::kOle && formatOf(type) != nullptr && formatOf(type)->reader != nullptr;
}

bool appendTag(HGLOBAL& section, WORD tag) {
    BYTE word[2];
    bytes::putU16(word, tag);
    return ChainAppend(section, word, 2);
}

// Appends a whole block (its full allocated size) as one item.
bool appendBlock(HGLOBAL& section, HGLOBAL block) {
    DWORD size = GlobalSize(block);
    const void* data = GlobalLock(block);
    bool ok = data != nullptr && size > 0 && size <= INT_MAX &&
              ChainAppend(section, data, static_cast<LONG>(size));
    GlobalUnlock(block);
    return ok;
}

bool appendTagged(HGLOBAL& section, WORD tag, HGLOBAL block) {
    return appendTag(section, tag) && appendBlock(section, block);
}

bool appendPlainObject(const BYTE* record, HGLOBAL& section) {
    BYTE copy[obj::kSize];
    std::memcpy(copy, record, obj::kSize);
    obj::setExtraHandle(copy, 0);
    obj::setDataHandle(copy, 0);
    if (!appendTag(section, kTagRecord) || !ChainAppend(section, copy, obj::kSize)) return false;
    HGLOBAL data = obj::dataHandle(record);
    if (data != 0 && !appendTagged(section, kTagPayload, data)) return false;
    // A bitmap's second picture follows its payload; bytes 34-35 keep the old handle, which the
    // reader clears.
    HGLOBAL second = obj::type(record) == obj::kBitmap ? obj::secondPicture(record) : 0;
    return second == 0 || data == 0 || appendTagged(section, kTagSecondPicture, second);
}

bool appendObject(const BYTE* record, HGLOBAL& section, HGLOBAL& pageText) {
    if (!needsHook(record)) return appendPlainObject(record, section);
    const ObjectFormat* f = formatOf(obj::type(record));
    if (f == nullptr || f->writer == nullptr) return true; // left out of the file
    BYTE copy[obj::kSize];
    std::memcpy(copy, record, obj::kSize);
    obj::setExtraHandle(copy, 0);
    obj::setDataHandle(copy, 0);
    if (!appendTag(section, kTagRecord) || !ChainAppend(section, copy, obj::kSize)) return false;
    return f->writer(record, section, pageText);
}

WORD tagOf(const BYTE* item) {
    return ChainItemLength(item) == 2 ? bytes::getU16(item) : 0;
}

// Blocks are written with their full allocated size, so a block read back is made exactly as
// large as its item: payloads the program does not interpret come back byte for byte, however
// often the page is saved and loaded.
HGLOBAL blockOfItem(const BYTE* item) {
    DWORD length = static_cast<DWORD>(ChainItemLength(item));
    HGLOBAL block = GlobalAlloc(GHND, length);
    void* p = GlobalLock(block);
    if (p == nullptr) {
        FreeBlock(block);
        return 0;
    }
    std::memcpy(p, item, length);
    GlobalUnlock(block);
    return block;
}

void freeObject(BYTE* record) {
    // A text box's payload is a text state the engine may hold as its active one: only the
    // box's own handler releases it so that the engine lets go of it too.
    if (obj::type(record) == obj::kTextBox) {
        DispatchObjectMessage(record, objmsg::Free, 0, nullptr);
        return;
    }
    HGLOBAL data = obj::dataHandle(record);
    HGLOBAL extra = obj::extraHandle(record);
    FreeBlock(data);
    FreeBlock(extra);
    if (obj::type(record) == obj::kBitmap) {
        HGLOBAL second = obj::secondPicture(record);
        FreeBlock(second);
    }
}

} // namespace

void SetObjectFormat(std::int16_t type, ObjectWriter writer, ObjectReader reader) {
    for (ObjectFormat& f : formats()) {
        if (f.type == type) {
            f.writer = writer;
            f.reader = reader;
            return;
        }
    }
    formats().push_back(ObjectFormat{type, writer, reader});
}

bool SerialisePage(const PageRecord& p, HGLOBAL guides, HGLOBAL& pageText, HGLOBAL& section) {
    pageText = 0;
    section = 0;
    bool ok = true;
    if (p.masterLinks != 0 && ChainCount(p.masterLinks) > 0)
        ok = appendTagged(section, kTagMasterLinks, p.masterLinks);
    if (ok && guides != 0 && ChainCount(guides) > 0) ok = appendTagged(section, kTagGuides, guides);
    for (BYTE* r = ChainFirst(p.objects); ok && r != nullptr; r = ChainNext(r)) {
        if (ChainItemLength(r) != obj::kSize) continue;
        ok = appendObject(r, section, pageText);
    }
    // An empty page still gets a valid (empty) chain.
    if (ok && section == 0) {
        section = GlobalAlloc(GHND, chain::kFirstItemData);
        ok = section != 0;
    }
    if (!ok) {
        FreeBlock(section);
        FreeBlock(pageText);
    }
    return ok;
}

void FreePageContents(PageRecord& p) {
    for (BYTE* r = ChainFirst(p.objects); r != nullptr; r = ChainNext(r))
        if (ChainItemLength(r) == obj::kSize) freeObject(r);
    FreeBlock(p.objects);
    FreeBlock(p.masterLinks);
}

namespace {

PageReadReport* activeReport = nullptr;

// A chain whose every item has the same length (master links: 4 bytes, guide lines: 8).
bool uniformChain(const BYTE* item, DWORD itemLength) {
    auto length = static_cast<DWORD>(ChainItemLength(item));
    if (!ChainValidateBytes(item, length)) return false;
    std::uint64_t end = chain::kHeaderSize + std::uint64_t{bytes::getU32(item + 2)};
    for (std::uint64_t at = chain::kHeaderSize; at < end; at += 4 + itemLength)
        if (static_cast<DWORD>(bytes::getI32(item + at)) != itemLength) return false;
    return true;
}

bool itemPayloadSound(std::int16_t type, const BYTE* item) {
    return PayloadFault(type, item, static_cast<std::size_t>(ChainItemLength(item))) == nullptr;
}

// The object being rebuilt: its payloads are checked as they come, and an object whose payload
// cannot be used is taken out again with everything it holds.
struct Rebuild {
    PageRecord& page;
    const BYTE* text;
    DWORD textLength;
    HGLOBAL guides = 0;
    BYTE* last = nullptr;      // the last plain object appended (no hook)
    bool lastDropped = false;  // the items after a dropped record are passed over
};

void dropLast(Rebuild& r) {
    BYTE* last = ChainLast(r.page.objects);
    if (last == nullptr) return;
    if (activeReport) activeReport->droppedObjects.push_back(obj::id(last));
    freeObject(last);
    ChainRemove(r.page.objects, last);
    r.last = nullptr;
    r.lastDropped = true;
}

// Reads one tag/item pair into the page; `item` points at the tag and is left on the last item
// consumed. False only when the section's structure is broken.
bool rebuildItem(Rebuild& r, const BYTE*& item) {
    WORD tag = tagOf(item);
    const BYTE* next = ChainNext(item);
    if (next == nullptr) return false;
    item = next;
    switch (tag) {
    case kTagMasterLinks: {
        if (r.page.masterLinks != 0) return false;
        if (!uniformChain(next, 4)) {
            if (activeReport) activeReport->droppedLinks = true;
            return true;
        }
        r.page.masterLinks = blockOfItem(next);
        return r.page.masterLinks != 0;
    }
    case kTagGuides: {
        if (!uniformChain(next, 8)) {
            if (activeReport) activeReport->droppedGuides = true;
            return true;
        }
        HGLOBAL fresh = blockOfItem(next);
        if (fresh == 0) return false;
        FreeBlock(r.guides); // a later copy wins; `guides` holds only what this section read
        r.guides = fresh;
        return true;
    }
    case kTagRecord: {
        if (ChainItemLength(next) != obj::kSize) return false;
        BYTE record[obj::kSize];
        std::memcpy(record, next, obj::kSize);
        obj::setExtraHandle(record, 0);
        obj::setDataHandle(record, 0);
        if (obj::type(record) == obj::kBitmap) obj::setSecondPicture(record, 0);
        const ObjectFormat* f = formatOf(obj::type(record));
        bool hooked = readByHook(obj::type(record));
        if (hooked && (f == nullptr || f->reader == nullptr)) return false;
        if (hooked && !f->reader(record, item, r.text, r.textLength)) return false;
        BYTE* appended = ChainAppendItem(r.page.objects, record, obj::kSize);
        if (!appended) {
            freeObject(record);
            return false;
        }
        r.last = hooked ? nullptr : appended;
        r.lastDropped = false;
        return true;
    }
    case kTagPayload: {
        if (r.lastDropped) return true;
        if (r.last == nullptr || obj::dataHandle(r.last) != 0) return false;
        if (!itemPayloadSound(obj::type(r.last), next)) {
            dropLast(r);
            return true;
        }
        HGLOBAL data = blockOfItem(next);
        // A metafile is played record by record, so a damaged one refuses the page.
        if (data != 0 && obj::type(r.last) == obj::kMetafile && !metafile::ValidateBlock(data)) {
            FreeBlock(data);
            return false;
        }
        obj::setDataHandle(r.last, data);
        return data != 0;
    }
    case kTagSecondPicture: {
        if (r.lastDropped) return true;
        if (r.last == nullptr || obj::type(r.last) != obj::kBitmap ||
            obj::secondPicture(r.last) != 0)
            return false;
        if (!itemPayloadSound(obj::kBitmap, next)) {
            dropLast(r);
            return true;
        }
        HGLOBAL second = blockOfItem(next);
        obj::setSecondPicture(r.last, second);
        return second != 0;
    }
    default:
        return false;
    }
}

} // namespace

void NoteObjectPartlyRead(const BYTE* record) {
    if (activeReport && record) activeReport->partlyReadObjects.push_back(obj::id(record));
}

bool PageReadReport::complete() const {
    return droppedObjects.empty() && partlyReadObjects.empty() && !droppedLinks &&
           !droppedGuides;
}

bool RebuildPage(PageRecord& p, HGLOBAL pageText, HGLOBAL section, HGLOBAL& guides,
                 PageReadReport* report) {
    FreePageContents(p);
    if (!ChainValidate(section)) return false;
    PageReadReport local;
    PageReadReport* outer = activeReport;
    activeReport = report ? report : &local;
    const BYTE* text = pageText ? static_cast<const BYTE*>(GlobalLock(pageText)) : nullptr;
    DWORD textLength = text ? GlobalSize(pageText) : 0;
    Rebuild r{p, text, textLength};
    bool ok = true;
    for (const BYTE* item = ChainFirst(section); ok && item != nullptr; item = ChainNext(item)) {
        // `last` is valid until the object chain grows again, which only the next record does.
        ok = rebuildItem(r, item);
    }
    if (pageText) GlobalUnlock(pageText);
    activeReport = outer;
    if (!ok) {
        FreePageContents(p);
        FreeBlock(r.guides);
        return false;
    }
    if (r.guides != 0) {
        FreeBlock(guides);
        guides = r.guides;
    }
    return true;
}

LONG PackSection(HGLOBAL& section, bool noPacking) {
    DWORD size = GlobalSize(section);
    if (size == 0 || size > INT_MAX) return 0;
    if (noPacking) return static_cast<LONG>(size);
    HGLOBAL packed = BlockDuplicate(section);
    if (packed == 0) return static_cast<LONG>(size);
    LONG length = BlockPack(packed, size);
    if (length <= 0 || static_cast<DWORD>(length) >= size) {
        FreeBlock(packed);
        return static_cast<LONG>(size);
    }
    FreeBlock(section);
    section = packed;
    return -length;
}

HGLOBAL ReadSection(int fd, DWORD offset, DWORD limit) {
    BYTE word[4];
    if (std::uint64_t{offset} + 4 > limit || pread(fd, word, 4, offset) != 4) return 0;
    LONG l = bytes::getI32(word);
    if (l == INT_MIN || (l < 0 && l > -3)) return 0;
    // A chain without items needs no block, so a length of 0 is a valid empty page.
    if (l == 0) return GlobalAlloc(GHND, chain::kFirstItemData);
    DWORD length = static_cast<DWORD>(l < 0 ? -l : l);
    if (std::uint64_t{offset} + 4 + length > limit) return 0;
    std::vector<BYTE> raw(length);
    if (pread(fd, raw.data(), length, offset + 4) != static_cast<ssize_t>(length)) return 0;
    // The chain is checked against the bytes that were actually stored (or unpacked), before
    // any zero slack of the block could make a cut chain look complete.
    if (l > 0 && !ChainValidateBytes(raw.data(), length)) return 0;
    HGLOBAL block = BlockFromBytes(raw.data(), length);
    if (block == 0 || l > 0) return block;
    DWORD unpacked = BlockUnpack(block, length);
    const BYTE* p = unpacked ? static_cast<const BYTE*>(GlobalLock(block)) : nullptr;
    bool sound = p != nullptr && unpacked <= GlobalSize(block) && ChainValidateBytes(p, unpacked);
    if (p) GlobalUnlock(block);
    if (!sound) FreeBlock(block);
    return block;
}

/*
 * Keeps lists of items of varying length in single global memory blocks, called chains, and offers
 * the temporary buffers, block copies, large moves and packing that go with them. A chain holds
 * its used byte count in the header, then the items, each behind a 32-bit length, and a zero
 * length at the end. Adding an item goes through growForItem, which may move the block, so item
 * addresses fetched earlier must be fetched again. Functions that take the handle by reference may
 * create, replace or free the block and update the caller's variable.
 */
#include "foundation/blocks.h"

#include <cstring>
#include <limits>

#include "platform/compression/pkware.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

// Zeroed memory makes a new block a valid empty chain at once: nothing used and an end mark of 0.
constexpr UINT kChainFlags = GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT;
constexpr DWORD kNewChainSize = 38;
constexpr DWORD kBlockSlack = 32;
constexpr DWORD kHugePiece = 32000;
constexpr DWORD kWorkAreaSize = 35256;

// Blocks never move between resizes, so the address of a block is stable for as long as the
// callers' item addresses are.
BYTE* base(HGLOBAL h) {
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    if (p) GlobalUnlock(h);
    return p;
}

DWORD usedOf(const BYTE* block) { return bytes::getU32(block + 2); }
void setUsed(BYTE* block, DWORD used) { bytes::putU32(block + 2, used); }

// a + b + c without wrapping past 32 bits; false when it would.
bool addSizes(DWORD a, DWORD b, DWORD c, DWORD& sum) {
    std::uint64_t s = std::uint64_t{a} + b + c;
    if (s > std::numeric_limits<DWORD>::max()) return false;
    sum = static_cast<DWORD>(s);
    return true;
}

// Makes room for an item of `length` bytes; the chain is untouched on failure. A new chain
// block is created for handle 0. `source` may lie inside the chain itself: it is re-based after
// the block grows.
bool growForItem(HGLOBAL& field, const void*& source, LONG length, BYTE*& block) {
    bool created = false;
    if (field == 0) {
        field = GlobalAlloc(kChainFlags, kNewChainSize);
        if (field == 0) return false;
        created = true;
    }
    BYTE* old = base(field);
    DWORD oldSize = GlobalSize(field);
    auto src = reinterpret_cast<std::uintptr_t>(source);
    auto from = reinterpret_cast<std::uintptr_t>(old);
    // The source is remembered as an offset when it points into the block. With the block at 1000
    // and the source at 1050 the offset is 50; if the block moves to 5000, the source is found at
    // 5050.
    bool inside = src >= from && src < from + oldSize;
    DWORD sourceOffset = inside ? static_cast<DWORD>(src - from) : 0;

    DWORD newSize = 0;
    // The slack has to cover at least 8 bytes, the length word of the new item and the end mark,
    // which the callers write after this returns.
    if (!addSizes(chain::kHeaderSize + usedOf(old), static_cast<DWORD>(length), chain::kAppendSlack,
                  newSize) ||
        GlobalReAlloc(field, newSize, GMEM_MOVEABLE) == 0) {
        // Only a block made by this call is released, which also sets the handle back to 0; an
        // existing chain stays with its owner.
        if (created) FreeBlock(field);
        return false;
    }
    block = base(field);
    if (inside) source = block + sourceOffset;
    return true;
}

} // namespace

DWORD ChainUsed(HGLOBAL h) {
    BYTE* b = base(h);
    return b ? usedOf(b) : 0;
}

DWORD ChainEndOffset(HGLOBAL h) {
    BYTE* b = base(h);
    return b ? chain::kHeaderSize + usedOf(b) : 0;
}

// Refuses empty or negative lengths, since a length of 0 is the end mark.
bool ChainAppend(HGLOBAL& field, const void* source, LONG length) {
    if (length <= 0 || source == nullptr) return false;
    BYTE* block = nullptr;
    if (!growForItem(field, source, length, block)) return false;
    // The new length word overwrites the old end mark and a new mark is written behind the data.
    // For the first item with 10 bytes the used count goes from 0 to 14, and the mark then lies 14
    // bytes behind the header.
    DWORD end = chain::kHeaderSize + usedOf(block);
    bytes::putI32(block + end, length);
    HugeMove(source, block + end + 4, static_cast<DWORD>(length));
    bytes::putI32(block + end + 4 + length, 0);
    setUsed(block, usedOf(block) + static_cast<DWORD>(length) + 4);
    return true;
}

BYTE* ChainAppendItem(HGLOBAL& field, const void* source, LONG length) {
    if (!ChainAppend(field, source, length)) return nullptr;
    BYTE* block = base(field);
    const DWORD end = chain::kHeaderSize + usedOf(block);
    // The new item is the last one, so its data are the final `length` bytes before the end mark.
    // The address holds until the chain is resized.
    return block + end - static_cast<DWORD>(length);
}

bool ChainInsertAt(HGLOBAL& field, const void* source, LONG length, LONG index) {
    if (length <= 0 || source == nullptr) return false;
    // An index that is negative or past the last item appends instead of failing.
    if (ChainAt(field, index) == nullptr) return ChainAppend(field, source, length);
    // Kept as an offset, because growing may move the block; the 4 bytes taken off lead from the
    // item's data to its length word.
    DWORD itemOffset = static_cast<DWORD>(ChainAt(field, index) - base(field)) - 4;
    BYTE* block = nullptr;
    if (!growForItem(field, source, length, block)) return false;
    DWORD end = chain::kHeaderSize + usedOf(block);
    DWORD gap = static_cast<DWORD>(length) + 4;
    // A source inside the part that moves up is found `gap` bytes further on afterwards.
    auto src = reinterpret_cast<const BYTE*>(source);
    if (src >= block + itemOffset && src < block + end + 4) src += gap;
    // The 4 extra bytes carry the end mark along, so none has to be written afterwards.
    HugeMove(block + itemOffset, block + itemOffset + gap, end + 4 - itemOffset);
    bytes::putI32(block + itemOffset, length);
    HugeMove(src, block + itemOffset + 4, static_cast<DWORD>(length));
    setUsed(block, usedOf(block) + gap);
    return true;
}

// Returns the item that followed, which now lies at the same address, or null when the last one
// was removed. With items of 10 and 6 bytes the used count is 24; removing the first moves the
// second down by 14 and leaves 10. An emptied chain is freed and its handle set to 0, so a loop
// has to stop on null. `item` must belong to this chain.
BYTE* ChainRemove(HGLOBAL& field, BYTE* item) {
    BYTE* block = base(field);
    if (!block || !item) return nullptr;
    LONG length = ChainItemLength(item);
    DWORD end = chain::kHeaderSize + usedOf(block);
    DWORD prefix = static_cast<DWORD>(item - block) - 4;
    DWORD removed = static_cast<DWORD>(length) + 4;
    HugeMove(block + prefix + removed, block + prefix, end + 4 - (prefix + removed));
    // The freed tail is cleared so that deleted data never reaches a file or the clipboard.
    HugeFill(block + end + 4 - removed, 0, removed);
    setUsed(block, usedOf(block) - removed);
    if (usedOf(block) == 0) {
        FreeBlock(field);
        return nullptr;
    }
    return bytes::getI32(item - 4) != 0 ? item : nullptr;
}

BYTE* ChainFirst(HGLOBAL h) {
    BYTE* b = base(h);
    // An empty chain and a missing one look the same to the caller.
    if (!b || usedOf(b) == 0) return nullptr;
    return b + chain::kFirstItemData;
}

// Follows the length words without any bound of its own, so the chain must be well formed;
// ChainValidateBytes tests this for bytes from elsewhere.
BYTE* ChainNext(const BYTE* item) {
    if (!item) return nullptr;
    const BYTE* prefix = item + ChainItemLength(item);
    if (bytes::getI32(prefix) == 0) return nullptr;
    return const_cast<BYTE*>(prefix + 4);
}

// Items hold no link backwards, so the chain is walked from its start; the first item has no
// predecessor and gives null.
BYTE* ChainPrev(const BYTE* item) {
    HGLOBAL h = GlobalHandle(item);
    BYTE* prev = nullptr;
    for (BYTE* p = ChainFirst(h); p; p = ChainNext(p)) {
        if (p == item) return prev;
        prev = p;
    }
    return nullptr;
}

BYTE* ChainLast(HGLOBAL h) {
    BYTE* last = nullptr;
    for (BYTE* p = ChainFirst(h); p; p = ChainNext(p)) last = p;
    return last;
}

// Counts from 0 and walks the chain, so calling it in a loop over the indexes costs quadratic
// time.
BYTE* ChainAt(HGLOBAL h, LONG index) {
    if (index < 0) return nullptr;
    BYTE* p = ChainFirst(h);
    for (LONG i = 0; p && i < index; ++i) p = ChainNext(p);
    return p;
}

LONG ChainIndexOf(const BYTE* item) {
    if (!item) return -1;
    LONG index = 0;
    for (BYTE* p = ChainFirst(GlobalHandle(item)); p; p = ChainNext(p), ++index)
        if (p == item) return index;
    return -1;
}

LONG ChainCount(HGLOBAL h) {
    LONG n = 0;
    for (BYTE* p = ChainFirst(h); p; p = ChainNext(p)) ++n;
    return n;
}

LONG ChainItemLength(const BYTE* item) { return item ? bytes::getI32(item - 4) : 0; }

bool ChainValidateBytes(const BYTE* data, DWORD size) {
    if (!data || size < chain::kFirstItemData) return false;
    if (bytes::getU16(data) != 0) return false;
    // Held in 64 bits so that a used count close to 4 GiB cannot wrap and pass the size test.
    std::uint64_t used = usedOf(data);
    std::uint64_t end = chain::kHeaderSize + used;
    // Must precede the loop: with room for the end mark assured, reading a length word at an
    // offset below `end` stays inside the data. Bytes behind the mark are allowed, as blocks carry
    // slack.
    if (end + 4 > size) return false;
    std::uint64_t offset = chain::kHeaderSize;
    while (offset < end) {
        LONG length = bytes::getI32(data + offset);
        // Lengths must be positive, which makes each step advance and the loop end, and an item
        // may not reach past the used part.
        if (length <= 0 || offset + 4 + static_cast<std::uint64_t>(length) > end) return false;
        offset += 4 + static_cast<std::uint64_t>(length);
    }
    return bytes::getI32(data + end) == 0;
}

bool ChainValidate(HGLOBAL h) {
    BYTE* b = base(h);
    return b && ChainValidateBytes(b, GlobalSize(h));
}

// The cleared handle makes a second call do nothing.
void FreeBlock(HGLOBAL& field) {
    if (field != 0) GlobalFree(field);
    field = 0;
}

// Only the address is handed out; TempResize and TempFree find the handle from it, so they need
// this very address. The contents are not cleared.
void* TempAlloc(DWORD size) {
    DWORD total = 0;
    if (!addSizes(size, kBlockSlack, 0, total)) return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, total);
    return h ? base(h) : nullptr;
}

bool TempResize(void*& address, DWORD size) {
    HGLOBAL h = GlobalHandle(address);
    DWORD total = 0;
    if (!address || !h || !addSizes(size, kBlockSlack, 0, total)) return false;
    // On failure the old buffer and its address remain usable and still have to be freed.
    if (GlobalReAlloc(h, total, GMEM_MOVEABLE) == 0) return false;
    address = base(h);
    return true;
}

void TempFree(void*& address) {
    HGLOBAL h = GlobalHandle(address);
    if (h) GlobalFree(h);
    address = nullptr;
}

namespace {
// A new shareable block holding a copy of `length` bytes followed by `slack` zero bytes.
HGLOBAL copyIntoNewBlock(const void* source, DWORD length, DWORD slack) {
    DWORD total = 0;
    if ((!source && length) || !addSizes(length, slack, 0, total)) return 0;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, total);
    if (h && length) HugeMove(source, base(h), length);
    return h;
}
} // namespace

HGLOBAL BlockDuplicate(HGLOBAL h) {
    BYTE* src = base(h);
    // The whole block is copied with its own slack and more is added, so a copy of a copy keeps
    // growing: 100 bytes ask for 132, then 164.
    return src ? copyIntoNewBlock(src, GlobalSize(h), kBlockSlack) : 0;
}

HGLOBAL BlockFromBytes(const void* source, DWORD length) {
    return copyIntoNewBlock(source, length, kBlockSlack);
}

// One byte more than other copies, so the range always ends in a zero byte.
HGLOBAL BlockFromRange(HGLOBAL h, DWORD start, DWORD end) {
    BYTE* src = base(h);
    // `end` is exclusive; equal bounds are accepted and give a block without copied bytes.
    if (!src || start > end || end > GlobalSize(h)) return 0;
    return copyIntoNewBlock(src + start, end - start, kBlockSlack + 1);
}

// Takes the source first, the other way round from memmove. A move down runs from the front for
// the same reason that a move up runs from the back: 70000 bytes going up are copied from offset
// 38000, then 6000, then 0.
void HugeMove(const void* source, void* destination, DWORD count) {
    auto* src = static_cast<const BYTE*>(source);
    auto* dst = static_cast<BYTE*>(destination);
    if (count == 0 || src == dst) return;
    if (dst > src) {
        // Copy from the end backwards so that an overlapping move up is safe.
        while (count > 0) {
            DWORD piece = count < kHugePiece ? count : kHugePiece;
            count -= piece;
            std::memmove(dst + count, src + count, piece);
        }
    } else {
        for (DWORD done = 0; done < count;) {
            DWORD piece = count - done < kHugePiece ? count - done : kHugePiece;
            std::memmove(dst + done, src + done, piece);
            done += piece;
        }
    }
}

void HugeFill(void* destination, BYTE value, DWORD count) {
    auto* dst = static_cast<BYTE*>(destination);
    for (DWORD done = 0; done < count;) {
        DWORD piece = count - done < kHugePiece ? count - done : kHugePiece;
        std::memset(dst + done, value, piece);
        done += piece;
    }
}

DWORD HugeStrLength(const void* address) {
    return address ? static_cast<DWORD>(std::strlen(static_cast<const char*>(address))) : 0;
}

// ---- packing ---------------------------------------------------------------------------------

namespace {

// Progress of one pack or unpack call, handed to the library's read and write routines.
struct PackState {
    const BYTE* input = nullptr;
    DWORD inputLength = 0;
    DWORD inputPos = 0;
    BYTE* output = nullptr;
    DWORD outputLimit = 0; // bytes the output may hold
    DWORD outputPos = 0;
    // Once set, further output is dropped. The write routine has no result to stop the library
    // with, so the callers look at this flag afterwards.
    bool overflow = false;
};

// Returns 0 when the input is used up, which tells the library that it has ended.
unsigned readPiece(char* buf, unsigned* size, void* param) {
    auto* s = static_cast<PackState*>(param);
    DWORD left = s->inputLength - s->inputPos;
    unsigned n = *size < left ? *size : left;
    std::memcpy(buf, s->input + s->inputPos, n);
    s->inputPos += n;
    return n;
}

void writePiece(char* buf, unsigned* size, void* param) {
    auto* s = static_cast<PackState*>(param);
    if (s->overflow) return;
    if (*size > s->outputLimit - s->outputPos) {
        s->overflow = true;
        return;
    }
    std::memcpy(s->output + s->outputPos, buf, *size);
    s->outputPos += *size;
}

} // namespace

// Returns the packed length including the 3 length bytes, 0 on an error, or -1 when the data are
// better left unpacked. The block is replaced only on success.
LONG BlockPack(HGLOBAL& field, DWORD inputLength) {
    BYTE* input = base(field);
    if (!input || inputLength > GlobalSize(field)) return 0;
    // The unpacked length is stored in 24 bits: longer input stays unpacked.
    if (inputLength > kMaxPackInput) return -1;

    HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, GlobalSize(field) + 64);
    void* work = TempAlloc(kWorkAreaSize);
    if (!out || !work) {
        FreeBlock(out);
        TempFree(work);
        return 0;
    }
    BYTE* output = base(out);
    // Output starts behind the 3 length bytes and may not exceed the input's length; a stream that
    // grows beyond it sets the overflow flag and ends in -1.
    PackState state{input, inputLength, 0, output + 3, inputLength, 0, false};
    unsigned type = pkware::kBinary;
    unsigned dictSize = 4096;
    unsigned status = pkware::implode(readPiece, writePiece, static_cast<char*>(work), &state, &type,
                                      &dictSize);
    TempFree(work);
    if (status != pkware::kOk || state.overflow) {
        FreeBlock(out);
        return status != pkware::kOk ? 0 : -1;
    }
    bytes::putU24(output, inputLength);
    FreeBlock(field);
    // Trims the block to the stream, its 3 length bytes and 32 bytes of slack: 997 stream bytes
    // give a block of 1032 and a result of 1000. The result is not tested, as the larger block
    // would serve as well.
    GlobalReAlloc(out, state.outputPos + 35, GMEM_MOVEABLE);
    field = out;
    return static_cast<LONG>(state.outputPos + 3);
}

// Leaves the packed block in place on failure and returns 0, so an unpacked length of 0 counts as
// a failure too.
DWORD BlockUnpack(HGLOBAL& field, DWORD packedLength) {
    BYTE* input = base(field);
    if (!input || packedLength < 3 || packedLength > GlobalSize(field)) return 0;
    DWORD unpacked = bytes::getU24(input);
    HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, unpacked + kBlockSlack);
    void* work = TempAlloc(kWorkAreaSize);
    if (!out || !work) {
        FreeBlock(out);
        TempFree(work);
        return 0;
    }
    // The stored length is the output limit. If it says 500, a stream giving 501 bytes overflows
    // and one giving 480 fails the comparison below.
    PackState state{input + 3, packedLength - 3, 0, base(out), unpacked, 0, false};
    unsigned status = pkware::explode(readPiece, writePiece, static_cast<char*>(work), &state);
    TempFree(work);
    // Only a stream that yields exactly the stored length is whole.
    if (status != pkware::kOk || state.overflow || state.outputPos != unpacked || unpacked == 0) {
        FreeBlock(out);
        return 0;
    }
    FreeBlock(field);
    field = out;
    return unpacked;
}

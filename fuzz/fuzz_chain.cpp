// Chains arrive from files and the clipboard: any bytes either fail validation or form a chain
// that every operation walks, changes and frees without leaving its block.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// The invariants every operation must keep.
void checkChain(HGLOBAL h) {
    if (h == 0) return;
    require(ChainValidate(h));
    DWORD sum = 0;
    LONG count = 0;
    for (BYTE* p = ChainFirst(h); p; p = ChainNext(p), ++count) {
        require(ChainIndexOf(p) == count);
        sum += 4 + static_cast<DWORD>(ChainItemLength(p));
    }
    require(sum == ChainUsed(h));
    require(count == ChainCount(h));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    HGLOBAL h = BlockFromBytes(data, static_cast<DWORD>(size));
    if (h == 0) return 0;
    // The slack BlockFromBytes adds is not part of what arrived.
    auto* bytes = static_cast<BYTE*>(GlobalLock(h));
    GlobalUnlock(h);
    if (!ChainValidateBytes(bytes, static_cast<DWORD>(size))) {
        FreeBlock(h);
        return 0;
    }
    checkChain(h);
    LONG count = ChainCount(h);
    if (count > 0) {
        BYTE* last = ChainLast(h);
        require(ChainPrev(last) == (count > 1 ? ChainAt(h, count - 2) : nullptr));
        // Copy an item of the chain into itself, then take items out again.
        BYTE* middle = ChainAt(h, count / 2);
        require(ChainInsertAt(h, middle, ChainItemLength(middle), 0));
        checkChain(h);
        require(ChainAppend(h, "x", 1));
        checkChain(h);
        while (h != 0 && ChainCount(h) > count / 2) {
            ChainRemove(h, ChainFirst(h));
            checkChain(h);
        }
    }
    FreeBlock(h);
    return 0;
}

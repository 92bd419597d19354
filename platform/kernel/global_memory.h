// Movable global memory blocks named by 16-bit handles.
//
// Blocks never actually move while locked or unlocked; an address stays valid until the block
// is resized or freed. GlobalSize reports the size last asked for (not a rounded allocation),
// so whatever is written from it is deterministic. Bytes the caller has not written are zero.
#pragma once

#include "platform/kernel/wintypes.h"

// Allocation flags with their customary values; GMEM_ZEROINIT is implied, since every byte of
// a block starts as zero here.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GMEM_SHARE = GMEM_DDESHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Resizing keeps the contents up to the smaller size and zeroes any new bytes. Returns the
// handle (unchanged) on success, 0 on failure with the block left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL block); // 0 on success, the handle on failure
void* GlobalLock(HGLOBAL block);   // null for an invalid handle
BOOL GlobalUnlock(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);   // 0 for an invalid handle
UINT GlobalFlags(HGLOBAL block);
// The block that holds an address; the address may lie anywhere inside the block.
HGLOBAL GlobalHandle(const void* address);

namespace kernel {
// Number of live global blocks (for leak checks in tests).
int liveGlobalBlocks();
// Makes the next allocations fail (tests of out-of-memory paths): after `successes` more
// successful allocations or resizes, every further one fails until reset with -1.
void failAllocationsAfter(int successes);
} // namespace kernel

// Chains: the program's one container. A chain is a single global block holding a sequence of
// variable-length items, each prefixed by its 32-bit length, behind a 6-byte header (a reserved
// zero word and the 32-bit count of used bytes) and ended by a zero length. The layout is stored
// byte for byte in document files and on the clipboard.
//
// Item addresses stay valid only until the next operation that grows, inserts into, removes
// from, packs or frees the chain.
#pragma once

#include "platform/kernel/wintypes.h"

namespace chain {
constexpr DWORD kHeaderSize = 6;     // reserved word + used
constexpr DWORD kFirstItemData = 10; // header + first length prefix
constexpr DWORD kAppendSlack = 40;
} // namespace chain

// Chain operations. `field` is the owner's handle field, updated in place.
bool ChainAppend(HGLOBAL& field, const void* source, LONG length);
// ChainAppend that gives the appended item (null when it failed) without walking the chain.
BYTE* ChainAppendItem(HGLOBAL& field, const void* source, LONG length);
bool ChainInsertAt(HGLOBAL& field, const void* source, LONG length, LONG index);
BYTE* ChainRemove(HGLOBAL& field, BYTE* item);
BYTE* ChainFirst(HGLOBAL block);
BYTE* ChainNext(const BYTE* item);
BYTE* ChainPrev(const BYTE* item);
BYTE* ChainLast(HGLOBAL block);
BYTE* ChainAt(HGLOBAL block, LONG index);
LONG ChainIndexOf(const BYTE* item);
LONG ChainCount(HGLOBAL block);
LONG ChainItemLength(const BYTE* item);
DWORD ChainEndOffset(HGLOBAL block);
DWORD ChainUsed(HGLOBAL block);

// Checks a chain that came from outside data (a file, the clipboard) before anything walks it:
// reserved word 0, `used` inside the block, every item length positive and inside `used`, and
// the terminator in place. Returns false for handle 0.
bool ChainValidate(HGLOBAL block);
// The same check on bytes that are not (yet) in a block.
bool ChainValidateBytes(const BYTE* data, DWORD size);

void FreeBlock(HGLOBAL& field);

// Temporary work blocks, named by their address.
void* TempAlloc(DWORD size);
bool TempResize(void*& address, DWORD size);
void TempFree(void*& address);

HGLOBAL BlockDuplicate(HGLOBAL block);
HGLOBAL BlockFromBytes(const void* source, DWORD length);
HGLOBAL BlockFromRange(HGLOBAL block, DWORD start, DWORD end);

void HugeMove(const void* source, void* destination, DWORD count);
void HugeFill(void* destination, BYTE value, DWORD count);
DWORD HugeStrLength(const void* address);

// Packing with implode (binary coding, 4096-byte dictionary). The packed block holds the
// unpacked length as 3 bytes little-endian, then the stream.
// BlockPack: packed length (> 0), 0 on failure, -1 when packing would not make the data
// smaller or the input is too long for the 24-bit length (the caller then stores it unpacked).
LONG BlockPack(HGLOBAL& field, DWORD inputLength);
// BlockUnpack: unpacked length, or 0 on failure (the input block is kept).
DWORD BlockUnpack(HGLOBAL& field, DWORD packedLength);
constexpr DWORD kMaxPackInput = 0xFFFFFF; // largest length the 24-bit field can hold

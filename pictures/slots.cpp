// Slot binding and the per-depth pixel operations with colour matching.
#include "pictures/slots.h"

#include "pictures/dib.h"
#include "platform/kernel/global_memory.h"

namespace {

// A function-local static, so the table is built on first use and shared by all callers. Nothing
// here locks it.
std::array<DibSlot, kDibSlots>& slots() {
    static std::array<DibSlot, kDibSlots> table;
    return table;
}

// Rows are stored bottom up: with height 100, row 0 starts at 99 x rowBytes and row 99 at 0. `y`
// must be inside the picture.
inline DWORD rowStart(const DibSlot& s, int y) {
    return static_cast<DWORD>(s.height - 1 - y) * s.rowBytes;
}
inline bool inside(const DibSlot& s, int x, int y) {
    return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

// ---- 24 bits ----------------------------------------------------------------------------------
void seek24(DibSlot& s, int x, int y) {
    s.cursor = rowStart(s, y) + 3u * static_cast<DWORD>(x);
}
void read24(DibSlot& s) {
    // Bytes lie blue, green, red, while a colour reference has red lowest, hence the reversed
    // order.
    const BYTE* p = s.bits + s.cursor;
    s.current = RGB(p[2], p[1], p[0]);
}
void write24(DibSlot& s) {
    BYTE* p = s.bits + s.cursor;
    p[0] = GetBValue(s.current);
    p[1] = GetGValue(s.current);
    p[2] = GetRValue(s.current);
}
// The step functions move along one row and know nothing of its end or padding; a caller changes
// rows with Seek.
void next24(DibSlot& s) {
    s.cursor += 3;
}
void prev24(DibSlot& s) {
    s.cursor -= 3;
}
void setColour24(DibSlot& s, COLORREF c) {
    s.current = c & 0x00FFFFFF;
}
COLORREF getColour24(const DibSlot& s) {
    return s.current & 0x00FFFFFF;
}

// ---- 8 bits -----------------------------------------------------------------------------------
void seek8(DibSlot& s, int x, int y) {
    s.cursor = rowStart(s, y) + static_cast<DWORD>(x);
}
void read8(DibSlot& s) {
    s.current = s.bits[s.cursor];
}
void write8(DibSlot& s) {
    s.bits[s.cursor] = static_cast<BYTE>(s.current);
}
void next8(DibSlot& s) {
    ++s.cursor;
}
void prev8(DibSlot& s) {
    --s.cursor;
}

// ---- 4 bits -----------------------------------------------------------------------------------
void seek4(DibSlot& s, int x, int y) {
    s.cursor = rowStart(s, y) + static_cast<DWORD>(x) / 2;
    s.bitIndex = static_cast<BYTE>(x & 1);
}
void read4(DibSlot& s) {
    BYTE b = s.bits[s.cursor];
    BYTE index = s.bitIndex ? (b & 0x0F) : (b >> 4);
    // Spreads the index over 0..255 while keeping it in the low nibble: 5 becomes 85 (0x55), and
    // write4 gets 5 back with & 0x0F.
    s.current = index * 17u;
}
void write4(DibSlot& s) {
    BYTE& b = s.bits[s.cursor];
    BYTE index = static_cast<BYTE>(s.current & 0x0F);
    // Two pixels share the byte, so the neighbour's nibble is kept.
    b = s.bitIndex ? static_cast<BYTE>((b & 0xF0) | index)
                   : static_cast<BYTE>((b & 0x0F) | (index << 4));
}
void next4(DibSlot& s) {
    if (s.bitIndex) {
        s.bitIndex = 0;
        ++s.cursor;
    } else {
        s.bitIndex = 1;
    }
}
void prev4(DibSlot& s) {
    if (s.bitIndex) {
        s.bitIndex = 0;
    } else {
        s.bitIndex = 1;
        --s.cursor;
    }
}

// ---- 1 bit ------------------------------------------------------------------------------------
void seek1(DibSlot& s, int x, int y) {
    s.cursor = rowStart(s, y) + static_cast<DWORD>(x) / 8;
    s.bitIndex = static_cast<BYTE>(x & 7);
}
void read1(DibSlot& s) {
    // The leftmost pixel is the top bit, so bitIndex 0 shifts by 7.
    s.current = ((s.bits[s.cursor] >> (7 - s.bitIndex)) & 1) ? 255u : 0u;
}
void write1(DibSlot& s) {
    BYTE mask = static_cast<BYTE>(0x80 >> s.bitIndex);
    if (s.current)
        s.bits[s.cursor] |= mask;
    else
        s.bits[s.cursor] &= static_cast<BYTE>(~mask);
}
void next1(DibSlot& s) {
    if (++s.bitIndex == 8) {
        s.bitIndex = 0;
        ++s.cursor;
    }
}
void prev1(DibSlot& s) {
    // The test sees the value before the decrement. From 0 the byte wraps to 255 and is then set
    // to 7, the last pixel of the previous byte.
    if (s.bitIndex-- == 0) {
        s.bitIndex = 7;
        --s.cursor;
    }
}
void setColour1(DibSlot& s, COLORREF c) {
    // Weighted brightness decides the bit: pure green gives 150 and becomes 255, pure red gives 76
    // and becomes 0.
    int grey = (30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c)) / 100;
    s.current = grey >= 128 ? 255u : 0u;
}
COLORREF getColour1(const DibSlot& s) {
    return SlotTableColour(s, s.current ? 1 : 0);
}

// ---- colour matching for the palette depths ---------------------------------------------------
int indexOfCurrent(const DibSlot& s) {
    return s.depth == 4 ? static_cast<int>(s.current & 0x0F) : static_cast<int>(s.current & 0xFF);
}
COLORREF getColourIndexed(const DibSlot& s) {
    return SlotTableColour(s, indexOfCurrent(s));
}

// Marks the indices found in the picture's pixels, leaving row padding out. It visits every pixel,
// which is why isFreeEntry puts it off until a candidate entry turns up.
void scanUsage(DibSlot& s) {
    s.indexUsed.fill(false);
    for (int y = 0; y < s.height; ++y) {
        const BYTE* row = s.bits + rowStart(s, y);
        if (s.depth == 8) {
            for (int x = 0; x < s.width; ++x)
                s.indexUsed[row[x]] = true;
        } else {
            for (int x = 0; x < s.width; ++x)
                s.indexUsed[(x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)] = true;
        }
    }
    s.usageKnown = true;
}

// A table entry at an index above 0 whose four bytes are all 0 and that no pixel uses.
bool isFreeEntry(DibSlot& s, int i) {
    const BYTE* e = s.colours + 4 * i;
    // The cheap tests come first, so a table with no all-zero entry above index 0 never causes a
    // scan.
    if (i == 0 || e[0] || e[1] || e[2] || e[3]) return false;
    if (!s.usageKnown) scanUsage(s);
    return !s.indexUsed[static_cast<std::size_t>(i)];
}

// Walks the table once and stops at the first entry that equals the colour or is free; a free
// entry is filled with the colour, which changes the bound block. Otherwise the nearest entry by
// squared distance is returned, or 0 for an empty table.
BYTE matchIndex(DibSlot& s, COLORREF c) {
    BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < s.colourCount; ++i) {
        BYTE* e = s.colours + 4 * i;
        // Tested before the free-entry check, so black settles on an all-zero entry as an exact
        // match.
        if (e[2] == r && e[1] == g && e[0] == b) {
            if (s.usageKnown) s.indexUsed[static_cast<std::size_t>(i)] = true;
            return static_cast<BYTE>(i);
        }
        if (isFreeEntry(s, i)) {
            e[0] = b;
            e[1] = g;
            e[2] = r;
            // Claimed at once, before a pixel is written, so that the next new colour cannot take
            // the same entry.
            s.indexUsed[static_cast<std::size_t>(i)] = true;
            return static_cast<BYTE>(i);
        }
        long dr = e[2] - r, dg = e[1] - g, db = e[0] - b;
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index among equally near entries; -1 means none
        // has been measured yet.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<BYTE>(best);
}

void setColourIndexed(DibSlot& s, COLORREF c) {
    c &= 0x00FFFFFF;
    // Repeated colours skip the table search. The mask above clears the top byte, so the initial
    // lastColour of 0xFF000000 cannot match and the first call does search.
    if (c != s.lastColour) {
        s.lastColour = c;
        s.lastIndex = matchIndex(s, c);
    }
    s.current = s.depth == 4 ? s.lastIndex * 17u : s.lastIndex;
}

// The operations are template arguments, so a call through PutPixel makes one indirect call, with
// seek and write bound at compile time. Points outside are ignored.
template <DibPixelOp SeekOp, DibCursorOp Write> void putPixel(DibSlot& s, int x, int y) {
    if (!inside(s, x, y)) return;
    SeekOp(s, x, y);
    Write(s);
}
template <DibPixelOp SeekOp, DibCursorOp Read> void getPixel(DibSlot& s, int x, int y) {
    // Outside the picture `current` and the cursor keep their old values, so the caller cannot
    // tell a miss from a read.
    if (!inside(s, x, y)) return;
    SeekOp(s, x, y);
    Read(s);
}

template <DibPixelOp SeekOp, DibCursorOp Read, DibCursorOp Write, DibCursorOp Next,
          DibCursorOp Prev>
void install(DibSlot& s, DibSetColourOp set, DibGetColourOp get) {
    s.PutPixel = putPixel<SeekOp, Write>;
    s.GetPixel = getPixel<SeekOp, Read>;
    s.WriteCurrent = Write;
    s.ReadCurrent = Read;
    s.Seek = SeekOp;
    s.Next = Next;
    s.Prev = Prev;
    s.SetColour = set;
    s.GetColour = get;
}

} // namespace

DibSlot& Slot(int number) {
    // The mask wraps the number instead of refusing it: 5 gives slot 1. DibBind and DibUnbind do
    // check the range.
    return slots()[static_cast<std::size_t>(number & 3)];
}

void DibUnbind(int slot) {
    if (slot >= 0 && slot < kDibSlots) slots()[static_cast<std::size_t>(slot)] = DibSlot{};
}

COLORREF SlotTableColour(const DibSlot& s, int index) {
    if (index < 0 || index >= s.colourCount) return 0;
    const BYTE* e = s.colours + 4 * index;
    return RGB(e[2], e[1], e[0]);
}

bool DibBind(HGLOBAL block, int slot) {
    if (slot < 0 || slot >= kDibSlots) return false;
    DibSlot& s = slots()[static_cast<std::size_t>(slot)];
    // Cleared before validation, so a failed bind leaves no pointers to the previous block. It
    // also resets the colour cache and usage marks, which belong to the old picture.
    s = DibSlot{};
    dib::Layout l;
    if (!DibLayout(block, &l)) return false;
    // Blocks keep their address until resized or freed, so the slot may hold it unlocked.
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (p == nullptr) return false;
    GlobalUnlock(block);
    s.handle = block;
    s.header = p;
    s.colours = p + l.coloursOffset;
    s.bits = p + l.bitsOffset;
    s.width = static_cast<WORD>(l.width);
    s.height = static_cast<WORD>(l.height);
    s.rowBytes = l.rowBytes;
    s.depth = static_cast<BYTE>(l.depth);
    s.colourCount = static_cast<WORD>(l.colourCount);
    // Pixel functions and colour functions must agree on what `current` means, so they are
    // installed together. A depth without its own case is handled as 1 bit.
    switch (l.depth) {
    case 24:
        install<seek24, read24, write24, next24, prev24>(s, setColour24, getColour24);
        break;
    case 8:
        install<seek8, read8, write8, next8, prev8>(s, setColourIndexed, getColourIndexed);
        break;
    case 4:
        install<seek4, read4, write4, next4, prev4>(s, setColourIndexed, getColourIndexed);
        break;
    default:
        install<seek1, read1, write1, next1, prev1>(s, setColour1, getColour1);
        break;
    }
    return true;
}

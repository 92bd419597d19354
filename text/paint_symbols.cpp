// The show-all symbols: the "SZ" bitmap, loaded once, four 8 x 8 marks side by side.
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/resources.h"
#include "text/paint_internal.h"

namespace text::paint {
namespace {

constexpr int kSymbols = 4;
constexpr int kInfoHeaderBytes = 40;

// One bitmap serves every call until ReleaseSymbols. g_tried is kept apart from the handle so that
// a failed load is remembered too and the resource is not searched for again at each symbol.
HBITMAP g_symbols = 0;
bool g_tried = false;

// The colour of a DIB palette entry as white (true) or black.
bool whiteEntry(const BYTE* palette, int entries, int index) {
    // An index past the palette falls back to 0 as black and anything else as white, and keeps the
    // read below inside the table.
    if (index >= entries) return index != 0;
    const BYTE* e = palette + 4 * index;
    return e[0] + e[1] + e[2] >= 3 * 128;
}

// A monochrome bitmap from a 1- or 24-bit device-independent bitmap; 0 for anything else.
HBITMAP bitmapFromDib(const BYTE* dib, DWORD size) {
    // The fixed header fields are read at offsets up to 35, so the size must be known to cover
    // them first.
    if (size < kInfoHeaderBytes) return 0;
    const DWORD header = bytes::getU32(dib);
    const LONG width = bytes::getI32(dib + 4);
    const LONG rawHeight = bytes::getI32(dib + 8);
    const int bitCount = bytes::getU16(dib + 14);
    const DWORD compression = bytes::getU32(dib + 16);
    DWORD colours = bytes::getU32(dib + 32);
    // A negative height marks rows stored from the top down; the sign is used again when the
    // source row is picked.
    const LONG height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (header < kInfoHeaderBytes || header > size || compression != 0 || width <= 0 ||
        height <= 0 || width > 1024 || height > 1024 || (bitCount != 1 && bitCount != 24))
        return 0;
    // A count of 0 in a 1-bit bitmap means the full palette of two entries.
    if (bitCount == 1 && colours == 0) colours = 2;
    if (bitCount == 24) colours = 0;
    const DWORD stride = ((static_cast<DWORD>(width) * bitCount + 31) / 32) * 4;
    const DWORD bitsAt = header + 4 * colours;
    // The pixels must end within the resource. A 32 x 8 bitmap at 1 bit has a stride of 4 and,
    // after a 40-byte header and two palette entries, starts at 48, so it needs 80 bytes. The
    // colour count is tested first, so a huge one is refused even if bitsAt has wrapped.
    if (colours > 256 || bitsAt + stride * static_cast<DWORD>(height) > size) return 0;
    const BYTE* palette = dib + header;
    // CreateBitmap expects rows padded to 16 bits, while the source rows are padded to 32, hence
    // the separate stride.
    const int outStride = static_cast<int>(((width + 15) / 16) * 2);
    std::vector<BYTE> out(static_cast<std::size_t>(outStride * height), 0);
    for (LONG y = 0; y < height; ++y) {
        const LONG sourceRow = rawHeight < 0 ? y : height - 1 - y;
        const BYTE* row = dib + bitsAt + stride * static_cast<DWORD>(sourceRow);
        for (LONG x = 0; x < width; ++x) {
            bool white;
            if (bitCount == 1) {
                const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
                white = whiteEntry(palette, static_cast<int>(colours), bit);
            } else {
                const BYTE* p = row + 3 * x;
                white = p[0] + p[1] + p[2] >= 3 * 128;
            }
            // The leftmost pixel is the high bit. Set bits are white; the buffer starts as zeros,
            // so black needs no write.
            if (white) out[static_cast<std::size_t>(y * outStride + x / 8)] |= 0x80 >> (x % 8);
        }
    }
    return CreateBitmap(static_cast<int>(width), static_cast<int>(height), 1, 1, out.data());
}

HBITMAP symbols() {
    if (g_tried) return g_symbols;
    g_tried = true;
    HRSRC found = FindResource(0, "SZ", MAKEINTRESOURCE(RT_BITMAP));
    if (!found) return 0;
    HGLOBAL loaded = LoadResource(0, found);
    const auto* dib = static_cast<const BYTE*>(LockResource(loaded));
    if (dib) g_symbols = bitmapFromDib(dib, SizeofResource(0, found));
    UnlockResource(loaded);
    FreeResource(loaded);
    return g_symbols;
}

} // namespace

void DrawSymbol(HDC dc, Symbol symbol, LONG x, LONG top) {
    HBITMAP picture = symbols();
    if (!picture || !dc) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, picture);
    // Black marks on white: ANDed with the page they darken it only where they are drawn.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    // A blit from a monochrome bitmap gives 0 bits the text colour and 1 bits the background
    // colour, so both must be set here and put back afterwards.
    const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    const int index = static_cast<int>(symbol);
    if (index >= 0 && index < kSymbols)
        BitBlt(dc, static_cast<int>(x), static_cast<int>(top), kSymbolSize, kSymbolSize, memory,
               index * kSymbolSize, 0, SRCAND);
    SetBkColor(dc, back);
    SetTextColor(dc, text);
    // The shared bitmap has to leave the memory context before that goes, since the next call
    // selects it again and ReleaseSymbols deletes it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void ReleaseSymbols() {
    if (g_symbols) DeleteObject(g_symbols);
    g_symbols = 0;
    // Clearing the flag as well lets the next symbol load the bitmap anew.
    g_tried = false;
}

} // namespace text::paint

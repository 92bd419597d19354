// The program's logical palettes and the tables of the display reduction.
#include <cmath>
#include <vector>

#include "pictures/display.h"
#include "platform/gdi/dc.h"

namespace {

HPALETTE makePalette(const std::vector<PALETTEENTRY>& entries) {
    // LOGPALETTE already contains one entry, so the buffer has room for one more than is used.
    std::vector<BYTE> raw(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(raw.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        lp->palPalEntry[i] = entries[i];
    return CreatePalette(lp);
}

// Palettes are made once, and again should the GDI tables have been reset (tests).
bool alive(HPALETTE palette, UINT entries) {
    // Asked for no entries, GDI returns the palette's size, or 0 for a bad handle; a handle with a
    // different size is not accepted either.
    return palette != 0 && GetPaletteEntries(palette, 0, 0, nullptr) == entries;
}

} // namespace

// The handle is shared between calls, so callers should not delete it.
HPALETTE SixteenColourPalette() {
    static HPALETTE palette = 0;
    if (alive(palette, 16)) return palette;
    std::vector<PALETTEENTRY> e(16);
    e[0] = PALETTEENTRY{0, 0, 0, 0};
    // With PC_EXPLICIT the first field is a hardware palette index, not a red value.
    for (BYTE i = 1; i < 16; ++i)
        e[i] = PALETTEENTRY{i, 0, 0, PC_EXPLICIT};
    palette = makePalette(e);
    return palette;
}

// Seven red, seven green and five blue levels make 245 entries, with blue changing fastest. Entry
// 100 has levels 2, 6 and 0, giving (85, 255, 0); entry 244 is white.
HPALETTE ColourCubePalette() {
    static HPALETTE palette = 0;
    if (alive(palette, 245)) return palette;
    std::vector<PALETTEENTRY> e(245);
    e[0] = PALETTEENTRY{0, 0, 0, 0};
    auto level = [](double step, int l) { return static_cast<BYTE>(std::floor(0.5 + step * l)); };
    for (int i = 1; i < 245; ++i)
        e[static_cast<std::size_t>(i)] = PALETTEENTRY{
            level(42.5, i / 35), level(42.5, (i % 35) / 5), level(63.75, i % 5), PC_NOCOLLAPSE};
    palette = makePalette(e);
    return palette;
}

HPALETTE CurrentProgramPalette() {
    switch (platform::emulatedScreenDepth()) {
    case 4:
        return SixteenColourPalette();
    case 8:
        return ColourCubePalette();
    default:
        return 0;
    }
}

void SelectProgramPalette(HDC hdc) {
    HPALETTE p = CurrentProgramPalette();
    // At other screen depths there is no program palette and the device context is left alone.
    if (p == 0 || hdc == 0) return;
    SelectPalette(hdc, p, FALSE);
    RealizePalette(hdc);
}

// A one-to-one reordering of 0 to 15. For 1 to 6 it swaps the bits 4 and 1, so 4 becomes 1 and 6
// becomes 3; the mask wraps larger values.
int DisplayIndexOf(int k) {
    static constexpr int kTable[16] = {0, 4, 2, 6, 1, 5, 3, 8, 12, 10, 14, 9, 13, 11, 15, 7};
    return kTable[k & 15];
}

// The thresholds 1 to 16 each occur once in a 4 x 4 tile that repeats by the masks: (5, 2) reads
// row 2, column 1, which is 11.
int DitherThreshold(int x, int y) {
    static constexpr int kMatrix[4][4] = {
        {1, 9, 3, 12}, {13, 5, 16, 8}, {4, 11, 2, 10}, {15, 7, 14, 6}};
    return kMatrix[y & 3][x & 3];
}

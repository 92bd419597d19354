// The display reduction of true-colour pictures: nearest-pixel resampling to the destination
// and ordered dithering into the 16-colour palette or the colour cube, drawn with palette-index
// colour tables.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/dib.h"
#include "pictures/display.h"
#include "pictures/engine.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"

namespace {

// Draws a 24-bit picture at any size by building, in memory, a second bitmap that holds just the
// visible part at one bitmap pixel per logical unit, then sending it to the DC in one call. Each
// output pixel takes the nearest source pixel; for 16 and 256 colours a position-dependent
// threshold then picks a palette index. The index tables refer to the palette selected in the DC,
// so the program palette must be selected there beforehand.
struct Levels {
    BYTE level[256];
    BYTE fraction[256]; // sixteenths of a level step above `level`
};

// Level and fraction come from one scaled value in sixteenths: with 6 steps, 100 gives 37, so
// level 2 and fraction 5. 255 gives exactly level 6, fraction 0, so rounding up never passes the
// top level.
Levels levelsFor(int steps) {
    Levels t{};
    for (int v = 0; v < 256; ++v) {
        int scaled = v * steps * 16 / 255;
        t.level[v] = static_cast<BYTE>(scaled / 16);
        t.fraction[v] = static_cast<BYTE>(scaled % 16);
    }
    return t;
}

// Two exact greys bypass the threshold and stay solid. Otherwise each channel is rounded to 0..16,
// so 0 is never on and 255 is on at all thresholds 1..16; pure red gives 4 + 7 = 11.
BYTE sixteenPixel(const BYTE* bgr, int m) {
    BYTE b = bgr[0], g = bgr[1], r = bgr[2];
    if (r == 192 && g == 192 && b == 192) return 15;
    if (r == 128 && g == 128 && b == 128) return 7;
    bool rOn = ((r + 8) >> 4) >= m, gOn = ((g + 8) >> 4) >= m, bOn = ((b + 8) >> 4) >= m;
    int index = 4 * rOn + 2 * gOn + bOn;
    return static_cast<BYTE>(index ? index + 7 : 0);
}

} // namespace

void DitherForDisplay(HDC hdc, const RECT& destination, const RECT& area, HGLOBAL dib, int mode) {
    dib::Layout l;
    if (!DibLayout(dib, &l) || l.depth != 24) return;
    LONG dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    RECT v{std::max(destination.left, area.left), std::max(destination.top, area.top),
           std::min(destination.right, area.right), std::min(destination.bottom, area.bottom)};
    if (dw <= 0 || dh <= 0 || v.left >= v.right || v.top >= v.bottom) return;
    const int w = v.right - v.left, h = v.bottom - v.top;
    const int depth = mode == 2 ? 4 : mode == 3 ? 8 : 24;
    const std::size_t rowBytes =
        static_cast<std::size_t>(dib::RowBytes(static_cast<DWORD>(w), depth));
    const int tableEntries = depth == 4 ? 16 : depth == 8 ? 245 : 0;
    const std::size_t tableBytes = depth == 24 ? 0 : 2 * static_cast<std::size_t>(tableEntries);
    // Must start zeroed: 4-bit pixels are ORed into their bytes.
    std::vector<BYTE> out(40 + tableBytes + rowBytes * static_cast<std::size_t>(h), 0);
    BITMAPINFOHEADER header{40,     w, h, 1, static_cast<WORD>(depth),
                            BI_RGB, 0, 0, 0, static_cast<DWORD>(tableEntries),
                            0};
    std::memcpy(out.data(), &header, 40);
    for (int k = 0; k < tableEntries; ++k) {
        WORD index = static_cast<WORD>(depth == 4 ? DisplayIndexOf(k) : k);
        std::memcpy(out.data() + 40 + 2 * k, &index, 2);
    }
    BYTE* bits = out.data() + 40 + tableBytes;

    const auto* picture = static_cast<const BYTE*>(GlobalLock(dib));
    if (picture == nullptr) return;
    if (dw + dh > 300) ReportPictureProgress(0, 1);
    const BYTE* pictureBits = picture + l.bitsOffset;
    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i) {
        long long ox = v.left + i - destination.left;
        // Samples at pixel centres, relative to the whole destination, so separately drawn strips
        // line up. Width 4 stretched to 8 maps columns 0, 3 and 7 to 0, 1 and 3; the result stays
        // below the picture width.
        columns[static_cast<std::size_t>(i)] =
            static_cast<int>((2 * ox + 1) * l.width / (2LL * dw));
    }
    const Levels six = levelsFor(6), four = levelsFor(4);
    for (int j = 0; j < h; ++j) {
        long long oy = v.top + j - destination.top;
        int sy = static_cast<int>((2 * oy + 1) * l.height / (2LL * dh));
        const BYTE* src = pictureBits + static_cast<std::size_t>(l.height - 1 - sy) * l.rowBytes;
        // Both bitmaps store the bottom row first, hence the mirrored row numbers.
        BYTE* row = bits + static_cast<std::size_t>(h - 1 - j) * rowBytes;
        const int ly = v.top + j;
        for (int i = 0; i < w; ++i) {
            const BYTE* p =
                src + 3 * static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]);
            const int m = DitherThreshold(v.left + i, ly);
            if (depth == 4) {
                BYTE index = sixteenPixel(p, m);
                row[i / 2] |= static_cast<BYTE>((i & 1) ? index : index << 4);
            } else if (depth == 8) {
                int r = six.level[p[2]] + (six.fraction[p[2]] >= m);
                int g = six.level[p[1]] + (six.fraction[p[1]] >= m);
                int b = four.level[p[0]] + (four.fraction[p[0]] >= m);
                // The largest index is 210 + 30 + 4 = 244, the last of the 245 table entries.
                row[i] = static_cast<BYTE>(35 * r + 5 * g + b);
            } else {
                std::memcpy(row + 3 * i, p, 3);
            }
        }
    }
    GlobalUnlock(dib);
    SetDIBitsToDevice(hdc, v.left, v.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), bits, reinterpret_cast<const BITMAPINFO*>(out.data()),
                      depth == 24 ? DIB_RGB_COLORS : DIB_PAL_COLORS);
}

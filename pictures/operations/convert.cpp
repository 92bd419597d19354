// Colour-depth conversions and error-diffusion dithering to the 16-colour table.
#include <vector>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

namespace {

// The 16-colour index of a colour without dithering: components above 64 are on; the bright
// variant when the on components average above 191.
BYTE sixteenIndex(COLORREF c) {
    // Red sets bit 4, green bit 2 and blue bit 1, so on components give 1 to 7. The bright variant
    // adds 7, giving 8 to 14; index 15 is not produced. Pure red (255, 0, 0) gives 4 + 7 = 11, mid
    // grey (128, 128, 128) stays at 7.
    int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    int index = 0, on = 0, sum = 0;
    for (int k = 0; k < 3; ++k) {
        if (v[k] > 64) {
            index |= 4 >> k;
            ++on;
            sum += v[k];
        }
    }
    // Testing `on` first keeps black from dividing by zero.
    if (on > 0 && sum / on > 191) index += 7;
    return static_cast<BYTE>(index);
}

// Packs a colour as three bits of red, three of green and two of blue. RGB(255, 128, 64) gives
// 0xE0 | (4 << 2) | 1 = 241.
BYTE cubeIndex(COLORREF c) {
    return static_cast<BYTE>((GetRValue(c) & 0xE0) | ((GetGValue(c) >> 5) << 2) |
                             (GetBValue(c) >> 6));
}

// Walks every pixel of the source (slot 0) and writes the value `pixel` computes into the
// result (slot 1): an index for the palette depths, a colour reference at 24 bits.
template <typename PixelFn> HGLOBAL convertEach(HGLOBAL block, HGLOBAL result, PixelFn pixel) {
    // Takes ownership of `result`: it comes back filled, or is freed when a bind fails. Passing 0
    // through lets a caller hand over an unchecked DibCreate.
    if (result == 0) return 0;
    if (!DibBind(block, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    for (int y = 0; y < src.height; ++y) {
        src.Seek(src, 0, y);
        dst.Seek(dst, 0, y);
        for (int x = 0; x < src.width; ++x) {
            src.ReadCurrent(src);
            // The source pixel is turned into a colour first, so `pixel` works the same for each
            // source depth.
            dst.current = pixel(src.GetColour(src));
            dst.WriteCurrent(dst);
            src.Next(src);
            dst.Next(dst);
        }
        ReportPictureProgress(y, 20);
    }
    return result;
}

bool sizeOf(HGLOBAL block, int* w, int* h) {
    dib::Layout l;
    if (!DibLayout(block, &l)) return false;
    *w = l.width;
    *h = l.height;
    return true;
}

} // namespace

// Tables are set before the pixels are written, and the values stored must match them: the lambda
// for each depth yields an index into the table made just above it.
HGLOBAL ConvertToGrey(HGLOBAL block, int depth) {
    int w = 0, h = 0;
    if (!sizeOf(block, &w, &h)) return 0;
    HGLOBAL result = DibCreate(w, h, depth);
    if (result == 0) return 0;
    switch (depth) {
    case 1:
        // Luma 127 becomes 0 and 128 becomes 255, which has the lowest bit set like index 1.
        return convertEach(block, result, [](COLORREF c) { return Luma(c) >= 128 ? 255u : 0u; });
    case 4:
        for (int k = 0; k < 16; ++k)
            DibSetColourEntry(result, k, RGB(16 * k, 16 * k, 16 * k));
        // Multiplying by 17 repeats the index in both halves of the byte: luma 200 gives 12,
        // stored as 204 (0xCC), and entry 12 shows as grey 192.
        return convertEach(block, result,
                           [](COLORREF c) { return static_cast<DWORD>(Luma(c) >> 4) * 17u; });
    case 8:
        for (int k = 0; k < 256; ++k)
            DibSetColourEntry(result, k, RGB(k, k, k));
        // Entry k is grey k, so the luma is itself the index.
        return convertEach(block, result, [](COLORREF c) { return static_cast<DWORD>(Luma(c)); });
    default: {
        return convertEach(block, result, [](COLORREF c) {
            BYTE l = static_cast<BYTE>(Luma(c));
            return RGB(l, l, l);
        });
    }
    }
}

HGLOBAL ConvertDepth(HGLOBAL block, int depth) {
    if (depth == 1) return ConvertToGrey(block, 1);
    int w = 0, h = 0;
    if (!sizeOf(block, &w, &h)) return 0;
    // The result is not tested here: convertEach returns 0 for a zero handle, and the default
    // branch frees only a real one.
    HGLOBAL result = DibCreate(w, h, depth);
    switch (depth) {
    case 4:
        // No colours are set for depths 4 and 8, so the indices rely on the table DibCreate
        // supplies.
        return convertEach(block, result, [](COLORREF c) { return sixteenIndex(c) * 17u; });
    case 8:
        return convertEach(block, result,
                           [](COLORREF c) { return static_cast<DWORD>(cubeIndex(c)); });
    case 24:
        return convertEach(block, result, [](COLORREF c) { return c; });
    default:
        if (result) GlobalFree(result);
        return 0;
    }
}

HGLOBAL Dither16(HGLOBAL block) {
    int w = 0, h = 0;
    if (!sizeOf(block, &w, &h)) return 0;
    HGLOBAL result = DibCreate(w, h, 4);
    if (result == 0) return 0;
    if (!DibBind(block, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    // Per row: the error carried into the same row of the next column (3 channels).
    std::vector<int> entry(static_cast<std::size_t>(h + 1) * 3, 0);
    // Columns run from right to left and each is walked from the bottom up. This is against the
    // direction of Next, hence GetPixel and PutPixel with explicit coordinates.
    for (int x = w - 1; x >= 0; --x) {
        int run[3] = {0, 0, 0};
        for (int y = h - 1; y >= 0; --y) {
            src.GetPixel(src, x, y);
            COLORREF c = src.GetColour(src);
            int v[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
            int index = 0, on = 0, sum = 0;
            for (int k = 0; k < 3; ++k) {
                // `run` already holds the error passed up from the pixel below and from the column
                // to the right; adding the component gives the value to be matched.
                run[k] += v[k];
                if (run[k] > 63) {
                    index |= 4 >> k;
                    ++on;
                    sum += run[k];
                }
            }
            // Brightness is decided once for the pixel from the average of its on components. With
            // (255, 70, 0) the average is 162, so both take the dark level 128.
            bool bright = on > 0 && sum / on >= 192;
            if (bright) index += 7;
            dst.current = static_cast<DWORD>(index) * 17u;
            dst.PutPixel(dst, x, y);
            // Rows go from the bottom (error row y) towards the top (row y - 1 in picture terms).
            std::size_t at = static_cast<std::size_t>(h - 1 - y) * 3;
            for (int k = 0; k < 3; ++k) {
                // The error is measured against the level shown: 0, 128 or 255. A first pixel of
                // grey 100 shows as 128 and leaves -28 in each channel.
                int q = run[k] > 63 ? (bright ? 255 : 128) : 0;
                int e = run[k] - q;
                // Three eighths go to this row in the next column. For -28 that is -10, with -7
                // for the diagonal and -11 for the next pixel up.
                entry[at + static_cast<std::size_t>(k)] += 3 * e / 8;
                // Must be read before the slot is overwritten below, as it holds the previous
                // column's share for the next row. At y = 0 this reaches row h, the reason for the
                // extra row in `entry`.
                int carried = entry[at + 3 + static_cast<std::size_t>(k)];
                // The share is what remains after the other two, so integer division loses none of
                // the error.
                run[k] = carried + (e - 3 * e / 8 - e / 4);
                entry[at + 3 + static_cast<std::size_t>(k)] = e / 4;
            }
        }
    }
    return result;
}

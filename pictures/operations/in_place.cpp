// Operations that change a picture in place: mirroring, colour replacement, inversion and
// posterizing. None of them allocates a second picture; mirroring holds two rows at most.
#include <algorithm>
#include <utility>
#include <vector>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"

namespace {

// Reads the pixel values of one row of a bound slot.
void readRow(DibSlot& s, int y, std::vector<DWORD>& row) {
    s.Seek(s, 0, y);
    for (int x = 0; x < s.width; ++x) {
        s.ReadCurrent(s);
        row[static_cast<std::size_t>(x)] = s.current;
        s.Next(s);
    }
}

// Writes pixel values into one row, from the right end when `reversed`. Only the pixels' own
// bits are touched, so the padding of 1- and 4-bit rows stays as it was.
void writeRow(DibSlot& s, int y, const std::vector<DWORD>& row, bool reversed) {
    s.Seek(s, 0, y);
    const int w = s.width;
    for (int x = 0; x < w; ++x) {
        s.current = row[static_cast<std::size_t>(reversed ? w - 1 - x : x)];
        s.WriteCurrent(s);
        s.Next(s);
    }
}

BYTE* rowBytesAt(const DibSlot& s, int y) {
    return s.bits + static_cast<DWORD>(s.height - 1 - y) * s.rowBytes;
}

// The bytes of a row that hold pixels (24 and 8 bits: whole pixels, no padding).
DWORD pixelBytes(const DibSlot& s) {
    return s.depth == 24 ? 3u * s.width : s.width;
}

void mirrorLeftRight(DibSlot& s) {
    if (s.depth == 24 || s.depth == 8) {
        const int step = s.depth / 8;
        for (int y = 0; y < s.height; ++y) {
            BYTE* p = rowBytesAt(s, y);
            for (int a = 0, b = s.width - 1; a < b; ++a, --b)
                std::swap_ranges(p + step * a, p + step * a + step, p + step * b);
            ReportPictureProgress(y, 50);
        }
        return;
    }
    std::vector<DWORD> row(s.width);
    for (int y = 0; y < s.height; ++y) {
        readRow(s, y, row);
        writeRow(s, y, row, true);
        ReportPictureProgress(y, 50);
    }
}

void mirrorTopBottom(DibSlot& s) {
    if (s.depth == 24 || s.depth == 8) {
        const DWORD n = pixelBytes(s);
        for (int a = 0, b = s.height - 1; a < b; ++a, --b) {
            std::swap_ranges(rowBytesAt(s, a), rowBytesAt(s, a) + n, rowBytesAt(s, b));
            ReportPictureProgress(a, 50);
        }
        return;
    }
    std::vector<DWORD> upper(s.width), lower(s.width);
    for (int a = 0, b = s.height - 1; a < b; ++a, --b) {
        readRow(s, a, upper);
        readRow(s, b, lower);
        writeRow(s, a, lower, false);
        writeRow(s, b, upper, false);
        ReportPictureProgress(a, 50);
    }
}

} // namespace

bool Mirror(HGLOBAL block, bool vertical) {
    if (!DibBind(block, 1)) return false;
    DibSlot& s = Slot(1);
    if (vertical)
        mirrorTopBottom(s);
    else
        mirrorLeftRight(s);
    return true;
}

bool ReplaceColour(HGLOBAL block, COLORREF find, COLORREF replacement, int mode) {
    if (!DibBind(block, 1)) return false;
    DibSlot& s = Slot(1);
    find &= 0xFFFFFF;
    const int fr = GetRValue(find), fg = GetGValue(find), fb = GetBValue(find);
    bool replacementMatched = false;
    DWORD replacementValue = 0;
    for (int y = 0; y < s.height; ++y) {
        s.Seek(s, 0, y);
        for (int x = 0; x < s.width; ++x) {
            s.ReadCurrent(s);
            const COLORREF c = s.GetColour(s);
            const bool hit = mode == kReplaceExact
                                 ? c == find
                                 : GetRValue(c) >= fr && GetGValue(c) >= fg && GetBValue(c) >= fb;
            if (hit) {
                // Matching once keeps the colour table from being searched for every pixel.
                if (!replacementMatched) {
                    s.SetColour(s, replacement);
                    replacementValue = s.current;
                    replacementMatched = true;
                }
                s.current = replacementValue;
                s.WriteCurrent(s);
            }
            s.Next(s);
        }
        ReportPictureProgress(y, 50);
    }
    return true;
}

bool Invert(HGLOBAL block) {
    dib::Layout l;
    if (!DibLayout(block, &l) || l.depth == 8) return false;
    if (!DibBind(block, 1)) return false;
    DibSlot& s = Slot(1);
    if (l.depth == 4) {
        for (int i = 0; i < s.colourCount; ++i)
            for (int k = 0; k < 3; ++k)
                s.colours[4 * i + k] = static_cast<BYTE>(~s.colours[4 * i + k]);
        return true;
    }
    for (int y = 0; y < s.height; ++y) {
        BYTE* p = rowBytesAt(s, y);
        for (DWORD i = 0; i < s.rowBytes; ++i)
            p[i] = static_cast<BYTE>(~p[i]);
        ReportPictureProgress(y, 80);
    }
    return true;
}

bool Posterize(HGLOBAL block, int levels) {
    if (levels < 2 || levels > 256 || DibDepth(block) != 24) return false;
    if (!DibBind(block, 1)) return false;
    DibSlot& s = Slot(1);
    const int e = levels - 1;
    BYTE table[256];
    for (int v = 0; v < 256; ++v) {
        const int f = e * ((255 / e) / 2) + v * e;
        table[v] = static_cast<BYTE>((f / 255) * 255 / e);
    }
    for (int y = 0; y < s.height; ++y) {
        BYTE* p = rowBytesAt(s, y);
        for (DWORD i = 0; i < s.rowBytes; ++i)
            p[i] = table[p[i]];
        ReportPictureProgress(y, 80);
    }
    return true;
}

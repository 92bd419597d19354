// Pictures on the printer: stretched whole, or, when white is transparent, as runs of non-white
// pixels so that no mask operation is needed.
#include <cmath>

#include "pictures/dib.h"
#include "pictures/display.h"
#include "pictures/engine.h"
#include "pictures/slots.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"

void PrintBitmap(HDC hdc, HGLOBAL dib, const RECT& dest, bool transparent) {
    dib::Layout l;
    // The lock is held until the last StretchDIBits, as `info` and `bits` point into the block;
    // each exit after this one unlocks it.
    const auto* p = static_cast<const BYTE*>(GlobalLock(dib));
    if (!p) return;
    if (!dib::ReadLayout(p, GlobalSize(dib), &l)) {
        GlobalUnlock(dib);
        return;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
    const BYTE* bits = p + l.bitsOffset;
    const LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (!transparent) {
        StretchDIBits(hdc, dest.left, dest.top, dw, dh, 0, 0, l.width, l.height, bits, info,
                      DIB_RGB_COLORS, SRCCOPY);
        GlobalUnlock(dib);
        return;
    }
    const double scaleX = static_cast<double>(dw) / l.width;
    const double scaleY = static_cast<double>(dh) / l.height;
    // One unit more than the scaled height closes the gaps left by rounding. At a scale of 2.5 the
    // rows start at 0, 2, 5 and 7, and a height of 3 reaches the next start each time.
    const int rowHeight = static_cast<int>(std::floor(scaleY)) + 1;
    if (DibBind(dib, 0)) {
        DibSlot& s = Slot(0);
        for (int y = 0; y < l.height; ++y) {
            ReportPictureProgress(y, 10);
            const int top = dest.top + static_cast<int>(std::floor(y * scaleY));
            int x = 0;
            while (x < l.width) {
                // Seeking again for each pixel tested here puts the slot at `x`, wherever the last
                // run left it.
                s.Seek(s, x, y);
                s.ReadCurrent(s);
                if (s.GetColour(s) == 0xFFFFFF) {
                    ++x;
                    continue;
                }
                int start = x;
                // `x` ends one past the run, on a white pixel or at the width. Leaving before Next
                // keeps the slot from stepping beyond the row.
                do {
                    ++x;
                    if (x >= l.width) break;
                    s.Next(s);
                    s.ReadCurrent(s);
                } while (s.GetColour(s) != 0xFFFFFF);
                // At a scale of 2.5 a run over pixels 2 to 4 starts at 5 and is 7 wide.
                const int left = dest.left + static_cast<int>(std::floor(start * scaleX));
                const int width = static_cast<int>(std::floor((x - start) * scaleX));
                // Runs that shrink to nothing are not drawn. The source row is counted from the
                // bottom of the DIB, hence height - 1 - y.
                if (width > 0)
                    StretchDIBits(hdc, left, top, width, rowHeight, start, l.height - 1 - y,
                                  x - start, 1, bits, info, DIB_RGB_COLORS, SRCCOPY);
            }
        }
    }
    GlobalUnlock(dib);
}

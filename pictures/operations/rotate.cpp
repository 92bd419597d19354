// Rotation of true-colour pictures: quarter turns by exact pixel copies, the remainder by the
// inverse rotation with bilinear interpolation in 1/256 steps. Positive angles turn
// counter-clockwise as seen on the screen.
#include <cmath>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

namespace {

// Quarter turns (0..3) of a 24-bit picture, with `margin` background pixels on every side.
HGLOBAL quarterTurns(HGLOBAL block, int quarters, int margin, COLORREF background) {
    dib::Layout l;
    if (!DibLayout(block, &l)) return 0;
    // An odd number of quarter turns exchanges width and height; the margin is added afterwards on
    // both sides.
    bool swap = quarters & 1;
    int w = (swap ? l.height : l.width) + 2 * margin;
    int h = (swap ? l.width : l.height) + 2 * margin;
    HGLOBAL result = DibCreate(w, h, 24);
    if (result == 0) return 0;
    if (!DibBind(block, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    // Without a margin the copy below covers the whole result, so no fill is needed.
    if (margin > 0) {
        dst.current = background & 0xFFFFFF;
        for (int y = 0; y < h; ++y) {
            dst.Seek(dst, 0, y);
            for (int x = 0; x < w; ++x) {
                dst.WriteCurrent(dst);
                dst.Next(dst);
            }
        }
    }
    // The source is read in order while the target jumps about, so only the target needs PutPixel.
    // In a 3 x 2 picture one quarter turn sends the top right pixel (2, 0) to (0, 0) and the top
    // left to (0, 2).
    for (int y = 0; y < l.height; ++y) {
        src.Seek(src, 0, y);
        for (int x = 0; x < l.width; ++x) {
            src.ReadCurrent(src);
            int dx = x, dy = y;
            switch (quarters) {
            case 1:
                dx = y;
                dy = l.width - 1 - x;
                break;
            case 2:
                dx = l.width - 1 - x;
                dy = l.height - 1 - y;
                break;
            case 3:
                dx = l.height - 1 - y;
                dy = x;
                break;
            default:
                break;
            }
            dst.current = src.current;
            dst.PutPixel(dst, dx + margin, dy + margin);
            src.Next(src);
        }
    }
    return result;
}

// Blends a and b (upper row) and c and d (lower row) by fx and fy in 1/256 steps. The weights add
// up to 65536, so adding 32768 rounds before the shift: 100 and 200 at fx = 128, fy = 0 give 150.
BYTE mix(int a, int b, int c, int d, int fx, int fy) {
    int top = a * (256 - fx) + b * fx;
    int bottom = c * (256 - fx) + d * fx;
    return static_cast<BYTE>((top * (256 - fy) + bottom * fy + 32768) >> 16);
}

// The picture after its quarter turns with a margin of two background pixels, read in place
// from the source: no turned copy is made, so a rotation holds only the source and the result.
struct TurnedView {
    const BYTE* bits = nullptr;
    DWORD rowBytes = 0;
    int width = 0, height = 0; // of the source
    int quarters = 0;
    int turnedWidth = 0, turnedHeight = 0; // with the margin
    BYTE background[3]{};                  // blue, green, red

    // The three bytes (blue, green, red) at (u, v) of the turned picture with its margin.
    const BYTE* at(long u, long v) const {
        u -= 2;
        v -= 2;
        const long tw = turnedWidth - 4, th = turnedHeight - 4;
        if (u < 0 || v < 0 || u >= tw || v >= th) return background;
        long x = u, y = v;
        switch (quarters) {
        case 1: // counter-clockwise: (x, y) went to (y, width - 1 - x)
            x = width - 1 - v;
            y = u;
            break;
        case 2:
            x = width - 1 - u;
            y = height - 1 - v;
            break;
        case 3: // (x, y) went to (height - 1 - y, x)
            x = v;
            y = height - 1 - u;
            break;
        default:
            break;
        }
        return bits + static_cast<DWORD>(height - 1 - y) * rowBytes + 3 * static_cast<DWORD>(x);
    }
};

} // namespace

HGLOBAL RotateSmooth(HGLOBAL block, int angle, COLORREF background) {
    if (DibDepth(block) != 24) return 0;
    angle %= 3600;
    if (angle < 0) angle += 3600;
    const int quarters = angle / 900, rest = angle % 900;
    if (rest == 0) return quarterTurns(block, quarters, 0, background);

    dib::Layout l;
    if (!DibLayout(block, &l)) return 0;
    TurnedView src;
    src.width = l.width;
    src.height = l.height;
    src.quarters = quarters;
    src.turnedWidth = ((quarters & 1) ? l.height : l.width) + 4;
    src.turnedHeight = ((quarters & 1) ? l.width : l.height) + 4;
    src.background[0] = GetBValue(background);
    src.background[1] = GetGValue(background);
    src.background[2] = GetRValue(background);
    const double theta = rest * M_PI / 1800.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const double wide = std::ceil(src.turnedWidth * c + src.turnedHeight * s);
    const double high = std::ceil(src.turnedWidth * s + src.turnedHeight * c);
    if (wide > dib::kMaxSide || high > dib::kMaxSide) return 0;
    const int w = static_cast<int>(wide), h = static_cast<int>(high);
    HGLOBAL result = DibCreate(w, h, 24);
    if (result == 0) return 0;
    if (!DibBind(block, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    src.bits = Slot(0).bits;
    src.rowBytes = Slot(0).rowBytes;
    DibSlot& dst = Slot(1);
    const int cosF = static_cast<int>(std::lround(c * 256)),
              sinF = static_cast<int>(std::lround(s * 256));
    // Centres in 1/256 pixel: the result is turned about its middle onto the source's middle.
    const long scx = src.turnedWidth * 128L, scy = src.turnedHeight * 128L, dcx = w * 128L,
               dcy = h * 128L;
    for (int y = 0; y < h; ++y) {
        dst.Seek(dst, 0, y);
        for (int x = 0; x < w; ++x) {
            long rx = x * 256L + 128 - dcx, ry = y * 256L + 128 - dcy;
            // Inverse of a counter-clockwise turn on a y-down screen.
            long sx = ((rx * cosF - ry * sinF) >> 8) + scx - 128;
            long sy = ((rx * sinF + ry * cosF) >> 8) + scy - 128;
            long ix = sx >> 8, iy = sy >> 8;
            COLORREF out = background & 0xFFFFFF;
            if (ix >= 0 && iy >= 0 && ix + 1 < src.turnedWidth && iy + 1 < src.turnedHeight) {
                int fx = static_cast<int>(sx & 255), fy = static_cast<int>(sy & 255);
                const BYTE* p00 = src.at(ix, iy);
                const BYTE* p10 = src.at(ix + 1, iy);
                const BYTE* p01 = src.at(ix, iy + 1); // one row further down the picture
                const BYTE* p11 = src.at(ix + 1, iy + 1);
                BYTE ch[3];
                for (int k = 0; k < 3; ++k)
                    ch[k] = mix(p00[k], p10[k], p01[k], p11[k], fx, fy);
                out = RGB(ch[2], ch[1], ch[0]);
            }
            dst.current = out;
            dst.WriteCurrent(dst);
            dst.Next(dst);
        }
        ReportPictureProgress(y, 40);
    }
    return result;
}

// Rotation of true-colour pictures: quarter turns by exact pixel copies, the remainder by the
// inverse rotation with bilinear interpolation in 1/256 steps. Positive angles turn
// counter-clockwise as seen on the screen.
#include <cmath>

#include "pictures/dib.h"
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

} // namespace

HGLOBAL RotateSmooth(HGLOBAL block, int angle, COLORREF background) {
    if (DibDepth(block) != 24) return 0;
    angle %= 3600;
    // The remainder keeps the sign of the angle: -450 becomes 3150, which is three quarter turns
    // and a rest of 450.
    if (angle < 0) angle += 3600;
    int quarters = angle / 900, rest = angle % 900;
    // The margin of two lets the interpolation blend the picture's edges into the background
    // instead of cutting them off.
    HGLOBAL turned = quarterTurns(block, quarters, rest ? 2 : 0, background);
    if (turned == 0 || rest == 0) return turned;

    dib::Layout l;
    DibLayout(turned, &l);
    // `rest` is between 1 and 899 here, so sine and cosine are both positive and the box sizes
    // below need no absolute values. A 100 x 100 picture is 104 x 104 with its margin and needs
    // 148 x 148 at 45 degrees.
    double theta = rest * M_PI / 1800.0;
    double c = std::cos(theta), s = std::sin(theta);
    int w = static_cast<int>(std::ceil(l.width * c + l.height * s));
    int h = static_cast<int>(std::ceil(l.width * s + l.height * c));
    HGLOBAL result = DibCreate(w, h, 24);
    // `turned` belongs to this function, so it is freed on failure as well as at the end.
    if (result == 0 || !DibBind(turned, 0) || !DibBind(result, 1)) {
        if (result) GlobalFree(result);
        GlobalFree(turned);
        return 0;
    }
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    const int cosF = static_cast<int>(std::lround(c * 256)),
              sinF = static_cast<int>(std::lround(s * 256));
    // Centres in 1/256 pixel: the result is turned about its middle onto the source's middle.
    const long scx = l.width * 128L, scy = l.height * 128L, dcx = w * 128L, dcy = h * 128L;
    for (int y = 0; y < h; ++y) {
        dst.Seek(dst, 0, y);
        for (int x = 0; x < w; ++x) {
            // Adding 128 takes the pixel's centre; the 128 subtracted below turns the source
            // centre back into a position whose whole part is a pixel index.
            long rx = x * 256L + 128 - dcx, ry = y * 256L + 128 - dcy;
            // Inverse of a counter-clockwise turn on a y-down screen.
            long sx = ((rx * cosF - ry * sinF) >> 8) + scx - 128;
            long sy = ((rx * sinF + ry * cosF) >> 8) + scy - 128;
            // The shift rounds down, so a point just left of or above the picture gives -1 and
            // fails the range test.
            long ix = sx >> 8, iy = sy >> 8;
            COLORREF out = background & 0xFFFFFF;
            // All four neighbours must exist, since the blend reads column ix + 1 and row iy + 1.
            if (ix >= 0 && iy >= 0 && ix + 1 < l.width && iy + 1 < l.height) {
                int fx = static_cast<int>(sx & 255), fy = static_cast<int>(sy & 255);
                // Rows are stored bottom first, so picture row iy lies at stored row height - 1 -
                // iy.
                const BYTE* p00 =
                    src.bits + static_cast<DWORD>(l.height - 1 - iy) * src.rowBytes + 3 * ix;
                const BYTE* p01 = p00 - src.rowBytes; // one row further down the picture
                BYTE ch[3];
                for (int k = 0; k < 3; ++k)
                    ch[k] = mix(p00[k], p00[k + 3], p01[k], p01[k + 3], fx, fy);
                // The bytes in memory run blue, green, red.
                out = RGB(ch[2], ch[1], ch[0]);
            }
            dst.current = out;
            dst.WriteCurrent(dst);
            dst.Next(dst);
        }
    }
    // Freed only after the loop, which reads its bits through `src`.
    GlobalFree(turned);
    return result;
}

// Rotation of pictures of any depth by three shears (horizontal by tan(θ/2), vertical by sin θ,
// horizontal again), copying each source pixel to its sheared place: no interpolation, so
// indexed pictures keep their colours. Quarter turns come from the order of visiting the source.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

namespace {

// The offsets ⌊k × factor⌋ for k = first .. first + count - 1.
struct ShearTable {
    int first = 0;
    std::vector<int> offset;
    ShearTable(int from, int count, double factor) : first(from) {
        offset.resize(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k)
            offset[static_cast<std::size_t>(k)] =
                static_cast<int>(std::floor(static_cast<double>(from + k) * factor));
    }
    int at(int k) const { return offset[static_cast<std::size_t>(k - first)]; }
};

// The place of pixel (x, y) of the source after `quarters` clockwise quarter turns.
inline void turn(int quarters, int w, int h, int x, int y, int* u, int* v) {
    switch (quarters) {
    case 1:
        *u = h - 1 - y;
        *v = x;
        break;
    case 2:
        *u = w - 1 - x;
        *v = h - 1 - y;
        break;
    case 3:
        *u = y;
        *v = w - 1 - x;
        break;
    default:
        *u = x;
        *v = y;
        break;
    }
}

} // namespace

HGLOBAL RotateShear(HGLOBAL block, int angle, COLORREF background) {
    dib::Layout l;
    if (!DibLayout(block, &l)) return 0;
    angle %= 3600;
    if (angle < 0) angle += 3600;
    const int quarters = angle / 900;
    const double theta = (angle % 900) * M_PI / 1800.0;
    const int w = (quarters & 1) ? l.height : l.width; // after the quarter turns
    const int h = (quarters & 1) ? l.width : l.height;
    // Clockwise on a y-down screen: x' = x - y tan(θ/2), y' = y + x sin θ, x'' = x' - y' tan(θ/2).
    const double t = -std::tan(theta / 2), s = std::sin(theta);
    const ShearTable first(0, h, t);
    const int x1Low = std::min(first.at(0), first.at(h - 1));
    const int x1High = std::max(first.at(0), first.at(h - 1)) + w - 1;
    const ShearTable second(x1Low, x1High - x1Low + 1, s);
    const int y2Low = std::min(second.at(x1Low), second.at(x1High));
    const int y2High = std::max(second.at(x1Low), second.at(x1High)) + h - 1;
    const ShearTable third(y2Low, y2High - y2Low + 1, t);
    // The exact extent of the sheared pixels (the tables' ranges only bound it).
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x1 = x + first.at(y);
            const int y2 = y + second.at(x1);
            const int x3 = x1 + third.at(y2);
            left = std::min(left, x3);
            right = std::max(right, x3);
            top = std::min(top, y2);
            bottom = std::max(bottom, y2);
        }
    }
    const long long width = static_cast<long long>(right) - left + 1;
    const long long height = static_cast<long long>(bottom) - top + 1;
    if (width > dib::kMaxSide || height > dib::kMaxSide) return 0;
    HGLOBAL result = DibCreate(static_cast<int>(width), static_cast<int>(height), l.depth);
    if (result == 0) return 0;
    if (l.depth <= 8) DibCopyColours(result, block);
    if (!DibBind(block, 0) || !DibBind(result, 1)) {
        GlobalFree(result);
        return 0;
    }
    DibFillRect(1, 0, 0, static_cast<int>(width), static_cast<int>(height), background);
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    for (int y = 0; y < l.height; ++y) {
        src.Seek(src, 0, y);
        for (int x = 0; x < l.width; ++x) {
            src.ReadCurrent(src);
            int u = 0, v = 0;
            turn(quarters, l.width, l.height, x, y, &u, &v);
            const int x1 = u + first.at(v);
            const int y2 = v + second.at(x1);
            const int x3 = x1 + third.at(y2);
            dst.current = src.current;
            dst.PutPixel(dst, x3 - left, y2 - top);
            src.Next(src);
        }
        ReportPictureProgress(y, 40);
    }
    return result;
}

// Mesh distortion: each cell of the undistorted grid over the source is sampled and its pixels
// are carried forward onto the quadrilateral of the displaced mesh points.
#include <algorithm>
#include <cmath>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

namespace {

// Positions are kept as doubles because blend weights them with fractions; u runs within each pair
// of points, v from the first pair to the second.
struct Corners {
    double x[4];
    double y[4]; // (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1)
};

// Bilinear position inside the quadrilateral for u, v in 0..1.
inline void blend(const Corners& q, double u, double v, double* x, double* y) {
    *x = (q.x[0] * (1 - u) + q.x[1] * u) * (1 - v) + (q.x[2] * (1 - u) + q.x[3] * u) * v;
    *y = (q.y[0] * (1 - u) + q.y[1] * u) * (1 - v) + (q.y[2] * (1 - u) + q.y[3] * u) * v;
}

// Walks u and v over 0..1 inclusive and uses the same pair twice: linearly inside the source
// rectangle, and through blend inside q. Both borders are sampled, so neighbouring cells meet on
// their shared edge, and where cells overlap the one drawn later wins.
void drawCell(DibSlot& src, DibSlot& dst, const Corners& q, double sx0, double sy0, double sx1,
              double sy1) {
    const double left = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    const double right = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    const double top = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    const double bottom = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    // 1.2 samples per destination pixel along each axis, and at least both ends of the cell.
    const int nu = std::max(1, static_cast<int>(std::ceil((right - left + 1) * 1.2)));
    // Corners from y = 0 to y = 9 give ceil(10 × 1.2) = 12 steps, 0.75 of a pixel apart.
    const int nv = std::max(1, static_cast<int>(std::ceil((bottom - top + 1) * 1.2)));
    for (int b = 0; b <= nv; ++b) {
        const double v = static_cast<double>(b) / nv;
        const int sy = static_cast<int>(std::lround(sy0 + v * (sy1 - sy0)));
        for (int a = 0; a <= nu; ++a) {
            const double u = static_cast<double>(a) / nu;
            const int sx = static_cast<int>(std::lround(sx0 + u * (sx1 - sx0)));
            double dx = 0, dy = 0;
            blend(q, u, v, &dx, &dy);
            const long px = std::lround(dx), py = std::lround(dy);
            // Displaced points may lie outside the destination; such samples are dropped rather
            // than clamped, which would smear them along the border.
            if (px < 0 || py < 0 || px >= dst.width || py >= dst.height) continue;
            src.GetPixel(src, sx, sy);
            dst.current = src.current;
            dst.PutPixel(dst, static_cast<int>(px), static_cast<int>(py));
        }
    }
}

} // namespace

// Returns the given destination itself, drawn over, or a new white picture of the source's size
// when it is 0; pixels that no cell reaches keep what they held.
HGLOBAL Warp(HGLOBAL source, HGLOBAL destination, const WarpMesh& mesh, const WarpCells& cells) {
    dib::Layout l;
    if (!DibLayout(source, &l) || l.depth != 24) return 0;
    if (mesh.columns < 2 || mesh.rows < 2 || mesh.points == nullptr) return 0;
    if (destination != 0 && DibDepth(destination) != 24) return 0;
    HGLOBAL result = destination;
    if (result == 0) {
        result = DibCreate(l.width, l.height, 24);
        if (result == 0) return 0;
        DibFill(result, RGB(255, 255, 255));
    }
    if (!DibBind(source, 0) || !DibBind(result, 1)) {
        // Only a block created here is freed; a destination passed in stays with the caller.
        if (result != destination) GlobalFree(result);
        return 0;
    }
    DibSlot& src = Slot(0);
    DibSlot& dst = Slot(1);
    // n points make n - 1 cells, so the exclusive end indices are cut to that; an empty range
    // draws nothing.
    const int c0 = std::max(0, cells.firstColumn), c1 = std::min(mesh.columns - 1, cells.endColumn);
    const int r0 = std::max(0, cells.firstRow), r1 = std::min(mesh.rows - 1, cells.endRow);
    // The outer grid points fall on the first and last pixels: 101 pixels and 5 columns give cells
    // 25 wide, the last ending at pixel 100.
    const double cellW = static_cast<double>(l.width - 1) / (mesh.columns - 1);
    const double cellH = static_cast<double>(l.height - 1) / (mesh.rows - 1);
    auto point = [&](int i, int j) { return mesh.points[j * mesh.columns + i]; };
    for (int j = r0; j < r1; ++j) {
        for (int i = c0; i < c1; ++i) {
            const POINT p[4] = {point(i, j), point(i + 1, j), point(i, j + 1), point(i + 1, j + 1)};
            Corners q{};
            for (int k = 0; k < 4; ++k) {
                q.x[k] = p[k].x;
                q.y[k] = p[k].y;
            }
            drawCell(src, dst, q, i * cellW, j * cellH, (i + 1) * cellW, (j + 1) * cellH);
        }
        ReportPictureProgress(j, 1);
    }
    return result;
}

// Filters of true-colour pictures: sharpen, smooth, box blur, contour and relief. Each reads the
// source's rows and writes a new 24-bit picture of the same size, working directly over the
// bytes of the rows; tables are built once per call, and at most a few rows are buffered.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pictures/dib.h"
#include "pictures/engine.h"
#include "pictures/operations/operations.h"
#include "pictures/slots.h"
#include "platform/kernel/global_memory.h"

namespace {

// The source bound to slot 0 and a new picture of its size bound to slot 1.
struct FilterPair {
    HGLOBAL result = 0;
    int width = 0;
    int height = 0;
    const BYTE* sourceRow(int y) const {
        const DibSlot& s = Slot(0);
        return s.bits + static_cast<DWORD>(s.height - 1 - y) * s.rowBytes;
    }
    BYTE* resultRow(int y) const {
        const DibSlot& s = Slot(1);
        return s.bits + static_cast<DWORD>(s.height - 1 - y) * s.rowBytes;
    }
};

bool startFilter(HGLOBAL block, FilterPair& pair) {
    dib::Layout l;
    if (!DibLayout(block, &l) || l.depth != 24) return false;
    pair.result = DibCreate(l.width, l.height, 24);
    if (pair.result == 0) return false;
    if (!DibBind(block, 0) || !DibBind(pair.result, 1)) {
        GlobalFree(pair.result);
        pair.result = 0;
        return false;
    }
    pair.width = l.width;
    pair.height = l.height;
    return true;
}

inline BYTE clampByte(int v) {
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

} // namespace

HGLOBAL Sharpen(HGLOBAL block, float factor) {
    FilterPair p;
    if (!startFilter(block, p)) return 0;
    // The correction for a second difference d is table[d + 512]; single-precision products,
    // truncated, so that the menu's factors give the same steps everywhere.
    std::vector<int> table(1024);
    for (int k = 0; k < 1024; ++k)
        table[static_cast<std::size_t>(k)] =
            std::clamp(static_cast<int>(factor * static_cast<float>(k - 512)), -255, 255);
    const int w = p.width, h = p.height, n = 3 * w;
    // Horizontal pass into the result.
    for (int y = 0; y < h; ++y) {
        const BYTE* s = p.sourceRow(y);
        BYTE* d = p.resultRow(y);
        std::memcpy(d, s, static_cast<std::size_t>(n));
        for (int i = 3; i < n - 3; ++i) {
            const int v = s[i];
            d[i] = clampByte(v + table[static_cast<std::size_t>(s[i - 3] + s[i + 3] - 2 * v + 512)]);
        }
        ReportPictureProgress(y, 40);
    }
    // Vertical pass over the result; two row buffers keep the first pass's values of the rows
    // above and at the current one.
    std::vector<BYTE> above(static_cast<std::size_t>(n)), here(static_cast<std::size_t>(n));
    if (h > 2) std::memcpy(above.data(), p.resultRow(0), static_cast<std::size_t>(n));
    for (int y = 1; y < h - 1; ++y) {
        BYTE* d = p.resultRow(y);
        const BYTE* below = p.resultRow(y + 1);
        std::memcpy(here.data(), d, static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int v = here[static_cast<std::size_t>(i)];
            d[i] = clampByte(
                v + table[static_cast<std::size_t>(above[static_cast<std::size_t>(i)] + below[i] -
                                                   2 * v + 512)]);
        }
        above.swap(here);
        ReportPictureProgress(y, 40);
    }
    return p.result;
}

HGLOBAL Smooth(HGLOBAL block, float factor) {
    FilterPair p;
    if (!startFilter(block, p)) return 0;
    // neighbour[v] = floor(x v); centre[k][v] = floor((1 - k x) v) for k neighbours inside.
    int neighbour[256];
    int centre[5][256];
    for (int v = 0; v < 256; ++v) {
        neighbour[v] = static_cast<int>(std::floor(factor * static_cast<float>(v)));
        for (int k = 0; k <= 4; ++k) {
            const float weight = 1.0f - static_cast<float>(k) * factor;
            centre[k][v] = static_cast<int>(std::floor(weight * static_cast<float>(v)));
        }
    }
    const int w = p.width, h = p.height;
    for (int y = 0; y < h; ++y) {
        const BYTE* s = p.sourceRow(y);
        const BYTE* up = y > 0 ? p.sourceRow(y - 1) : nullptr;
        const BYTE* down = y + 1 < h ? p.sourceRow(y + 1) : nullptr;
        BYTE* d = p.resultRow(y);
        for (int x = 0; x < w; ++x) {
            const int k = (x > 0) + (x + 1 < w) + (up != nullptr) + (down != nullptr);
            for (int c = 0; c < 3; ++c) {
                const int i = 3 * x + c;
                int sum = centre[k][s[i]];
                if (x > 0) sum += neighbour[s[i - 3]];
                if (x + 1 < w) sum += neighbour[s[i + 3]];
                if (up) sum += neighbour[up[i]];
                if (down) sum += neighbour[down[i]];
                d[i] = clampByte(sum);
            }
        }
        ReportPictureProgress(y, 40);
    }
    return p.result;
}

HGLOBAL BoxBlur(HGLOBAL block, int window) {
    if (window < 1) return 0;
    FilterPair p;
    if (!startFilter(block, p)) return 0;
    const int w = p.width, h = p.height, n = 3 * w;
    const int before = window / 2, after = (window - 1) / 2;
    // Per column and channel the sum over the window's rows, and its running sum along the row.
    std::vector<std::uint32_t> columns(static_cast<std::size_t>(n), 0);
    std::vector<std::uint64_t> prefix(static_cast<std::size_t>(n) + 3, 0);
    auto addRow = [&](int y, bool add) {
        const BYTE* s = p.sourceRow(y);
        for (int i = 0; i < n; ++i)
            columns[static_cast<std::size_t>(i)] += add ? s[i] : -static_cast<std::uint32_t>(s[i]);
    };
    for (int y = 0; y <= std::min(after, h - 1); ++y)
        addRow(y, true);
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            if (y + after < h) addRow(y + after, true);
            if (y - 1 - before >= 0) addRow(y - 1 - before, false);
        }
        const int top = std::max(0, y - before), bottom = std::min(h - 1, y + after);
        const std::uint64_t rowsInside = static_cast<std::uint64_t>(bottom - top + 1);
        for (int i = 0; i < n; ++i)
            prefix[static_cast<std::size_t>(i) + 3] =
                prefix[static_cast<std::size_t>(i)] + columns[static_cast<std::size_t>(i)];
        BYTE* d = p.resultRow(y);
        for (int x = 0; x < w; ++x) {
            const int left = std::max(0, x - before), right = std::min(w - 1, x + after);
            const std::uint64_t count = rowsInside * static_cast<std::uint64_t>(right - left + 1);
            for (int c = 0; c < 3; ++c) {
                const std::uint64_t sum = prefix[static_cast<std::size_t>(3 * right + c + 3)] -
                                          prefix[static_cast<std::size_t>(3 * left + c)];
                d[3 * x + c] = static_cast<BYTE>(sum / count);
            }
        }
        ReportPictureProgress(y, 40);
    }
    return p.result;
}

HGLOBAL Contour(HGLOBAL block, int threshold, bool eightNeighbours) {
    FilterPair p;
    if (!startFilter(block, p)) return 0;
    const int w = p.width, h = p.height;
    // Per pixel three bits: which channels lie below the threshold; rows above, at and below,
    // with a zero pixel on each side so that neighbours outside the picture do not count.
    std::vector<BYTE> rows[3];
    for (auto& r : rows)
        r.assign(static_cast<std::size_t>(w) + 2, 0);
    auto below = [&](int y, std::vector<BYTE>& out) {
        std::fill(out.begin(), out.end(), 0);
        if (y < 0 || y >= h) return;
        const BYTE* s = p.sourceRow(y);
        for (int x = 0; x < w; ++x) {
            BYTE bits = 0;
            for (int c = 0; c < 3; ++c)
                if (s[3 * x + c] < threshold) bits |= static_cast<BYTE>(1 << c);
            out[static_cast<std::size_t>(x) + 1] = bits;
        }
    };
    below(-1, rows[0]);
    below(0, rows[1]);
    for (int y = 0; y < h; ++y) {
        below(y + 1, rows[2]);
        const BYTE* a = rows[0].data() + 1;
        const BYTE* m = rows[1].data() + 1;
        const BYTE* b = rows[2].data() + 1;
        BYTE* d = p.resultRow(y);
        for (int x = 0; x < w; ++x) {
            BYTE near = static_cast<BYTE>(m[x - 1] | m[x + 1] | a[x] | b[x]);
            if (eightNeighbours) near |= static_cast<BYTE>(a[x - 1] | a[x + 1] | b[x - 1] | b[x + 1]);
            const BYTE edge = static_cast<BYTE>(near & ~m[x]);
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = (edge >> c) & 1 ? 255 : 0;
        }
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
        ReportPictureProgress(y, 40);
    }
    return p.result;
}

HGLOBAL Relief(HGLOBAL block) {
    FilterPair p;
    if (!startFilter(block, p)) return 0;
    const int n = 3 * p.width;
    for (int y = 0; y < p.height; ++y) {
        const BYTE* s = p.sourceRow(y);
        BYTE* d = p.resultRow(y);
        for (int i = 0; i < n - 3; ++i)
            d[i] = clampByte(s[i + 3] - s[i] + 128);
        d[n - 3] = d[n - 2] = d[n - 1] = 0;
        ReportPictureProgress(y, 40);
    }
    return p.result;
}

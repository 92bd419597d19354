/*
 * Works out which pages, band pages and plates a job covers, without drawing anything. The lists
 * come back in printing order: for each page printPage walks the band pages and, within each copy,
 * the plates, so an empty list at either step yields no sheet.
 */
#include "print/print_job.h"

#include <algorithm>
#include <utility>

#include "view/view_geometry.h"

PrintRange CurrentPageRange(LONG current, bool facingPages) {
    return PrintRange{current, facingPages ? current + 1 : current};
}

// The ends may come in either order. The odd and even bits count only together with kDuplexHalves:
// 5 to 2 with the odd half gives 3, 5, or 5, 3 when reversed. Both bits at once leave no page.
std::vector<LONG> PrintOrder(PrintRange range, WORD flags, bool reverseOrder) {
    if (range.from > range.to) std::swap(range.from, range.to);
    std::vector<LONG> pages;
    const bool halves = (flags & printflag::kDuplexHalves) != 0;
    for (LONG w = range.from; w <= range.to; ++w) {
        const bool even = w % 2 == 0;
        if (halves && (flags & printflag::kOddOnly) && even) continue;
        if (halves && (flags & printflag::kEvenOnly) && !even) continue;
        pages.push_back(w);
    }
    if (reverseOrder) std::reverse(pages.begin(), pages.end());
    return pages;
}

std::vector<BandPage> BandPagesToPrint(const RECT& extent, LONG typeWidth, LONG typeHeight,
                                       std::int16_t limitAcross, std::int16_t limitDown,
                                       const std::vector<RECT>& records) {
    const int across = BandCount(extent.right, typeWidth, limitAcross);
    const int down = BandCount(extent.bottom, typeHeight, limitDown);
    std::vector<BandPage> bands;
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            // Pieces are laid out from 0 in steps of the type area: at a width of 1800, column 1
            // spans 1800 to 3600. A record reaching over several pieces makes each of them print.
            const RECT piece{static_cast<LONG>(i) * typeWidth, static_cast<LONG>(j) * typeHeight,
                             static_cast<LONG>(i + 1) * typeWidth,
                             static_cast<LONG>(j + 1) * typeHeight};
            const bool used = std::any_of(records.begin(), records.end(),
                                          [&](const RECT& r) { return RectsOverlap(piece, r); });
            if (used) bands.push_back(BandPage{i, j});
        }
    return bands;
}

std::vector<int> PlatesToPrint(WORD flags) {
    // One kNone entry lets the plate loop run once for an ordinary print.
    if (!(flags & printflag::kSeparation)) return {plate::kNone};
    std::vector<int> plates;
    if (!(flags & printflag::kSkipCyan)) plates.push_back(plate::kCyan);
    if (!(flags & printflag::kSkipMagenta)) plates.push_back(plate::kMagenta);
    if (!(flags & printflag::kSkipYellow)) plates.push_back(plate::kYellow);
    if (!(flags & printflag::kSkipBlack)) plates.push_back(plate::kBlack);
    return plates;
}

// The print job's rules: which pages print in which order, which band pages of a page hold
// something, and which plates each band page prints on.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/wintypes.h"

namespace printflag {
constexpr WORD kDuplexHalves = 0x0001; // only odd or only even pages
constexpr WORD kOddOnly = 0x0002;
constexpr WORD kEvenOnly = 0x0004;
constexpr WORD kCurrentPage = 0x0010;
constexpr WORD kSeveralPages = 0x0020;
constexpr WORD kSeparation = 0x0040;
constexpr WORD kSkipCyan = 0x0080;
constexpr WORD kSkipYellow = 0x0100;
constexpr WORD kSkipMagenta = 0x0200;
constexpr WORD kSkipBlack = 0x0400;
} // namespace printflag

// Plates: 0 without separation, else black 1, cyan 2, magenta 3, yellow 4.
namespace plate {
constexpr int kNone = 0;
constexpr int kBlack = 1;
constexpr int kCyan = 2;
constexpr int kMagenta = 3;
constexpr int kYellow = 4;
} // namespace plate

struct PrintRange {
    LONG from = 1;
    LONG to = 1;
};

// "Aktuelle Seite": the current page, with its partner in facing-pages mode.
PrintRange CurrentPageRange(LONG current, bool facingPages);
// The pages in print order: From and To swapped when reversed, from the last one down with
// reverse order, odd or even pages only when duplex halves are on.
std::vector<LONG> PrintOrder(PrintRange range, WORD flags, bool reverseOrder);

// A band page: column i and row j of type-area-sized pieces of the page.
struct BandPage {
    int column = 0;
    int row = 0;
    bool operator==(const BandPage&) const = default;
};
// The band pages of a page, left to right within top to bottom, that meet at least one of the
// records (document units, the type area's top-left at 0,0). The counts come from the extent's
// right and bottom edges, capped by the limits; an empty type area gives one band page.
std::vector<BandPage> BandPagesToPrint(const RECT& extent, LONG typeWidth, LONG typeHeight,
                                       std::int16_t limitAcross, std::int16_t limitDown,
                                       const std::vector<RECT>& records);
// The plates one band page prints on, in order: cyan, magenta, yellow, black with separation
// (each unless skipped), else the single composite print.
std::vector<int> PlatesToPrint(WORD flags);

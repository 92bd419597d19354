// The print job's rules: page order over ranges, halves and reverse order; band pages; plates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print/print_job.h"

namespace {

using namespace printflag;

// The range is given as typed, so its first number may be larger than its second. An empty page
// list is a valid expected result.
struct OrderCase {
    const char* what;
    PrintRange range;
    WORD flags;
    bool reverse;
    std::vector<LONG> pages;
};

TEST(PrintOrder, FollowsRangeHalvesAndReverseOrder) {
    // The halves filter works on page numbers and the order is turned afterwards: pages 1 to 5
    // with the odd half leave 1, 3, 5, which reversed print as 5, 3, 1. A spread starting at page
    // 4 is 4 and 5, so its odd half keeps only 5.
    const OrderCase cases[] = {
        {"From 3 To 1 is swapped", {3, 1}, 0, false, {1, 2, 3}},
        {"reversed", {3, 1}, 0, true, {3, 2, 1}},
        {"even half", {1, 5}, kDuplexHalves | kEvenOnly, false, {2, 4}},
        {"odd half reversed", {1, 5}, kDuplexHalves | kOddOnly, true, {5, 3, 1}},
        {"odd/even ignored without halves", {1, 5}, kEvenOnly, false, {1, 2, 3, 4, 5}},
        {"one page of the wrong half", {3, 3}, kDuplexHalves | kEvenOnly, false, {}},
        {"current page", CurrentPageRange(4, false), kCurrentPage, false, {4}},
        {"current spread", CurrentPageRange(4, true), kCurrentPage | kSeveralPages, false, {4, 5}},
        {"current spread, odd half",
         CurrentPageRange(4, true),
         kDuplexHalves | kOddOnly,
         false,
         {5}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PrintOrder(c.range, c.flags, c.reverse), c.pages);
    }
}

struct BandCase {
    const char* what;
    RECT extent;
    std::int16_t limitAcross, limitDown;
    std::vector<RECT> records;
    std::vector<BandPage> bands;
};

TEST(BandPages, OnlyPiecesHoldingRecordsPrint) {
    // W and H are the size of one piece, and each expected band is a zero-based pair, across then
    // down. The poster is 60000 high, so its third row runs from 48000 to 60000 and is only half
    // filled. A record starting at W + 10 leaves piece 0 empty, and that piece drops out. One
    // reaching just 99 past W adds no second piece.
    constexpr LONG W = 16000, H = 24000;
    const BandCase cases[] = {
        {"a poster 2.5 type areas down prints three rows",
         {0, 0, W, H * 5 / 2},
         1,
         100,
         {{1000, 1000, 15000, H * 5 / 2}},
         {{0, 0}, {0, 1}, {0, 2}}},
        {"records in the second piece across only",
         {0, 0, 2 * W, H},
         100,
         100,
         {{W + 10, 10, W + 500, 500}},
         {{1, 0}}},
        {"left to right within top to bottom",
         {0, 0, 2 * W, 2 * H},
         100,
         100,
         {{10, 10, 2 * W - 10, 20}, {10, H + 10, 20, H + 20}},
         {{0, 0}, {1, 0}, {0, 1}}},
        {"the limits cap the counts",
         {0, 0, 5 * W, 5 * H},
         2,
         1,
         {{0, 0, 5 * W, 5 * H}},
         {{0, 0}, {1, 0}}},
        {"a page without records prints nothing", {0, 0, W, H}, 1, 1, {}, {}},
        {"an edge just over the piece is slack",
         {0, 0, W + 99, H},
         100,
         100,
         {{0, 0, W + 99, 100}},
         {{0, 0}}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BandPagesToPrint(c.extent, W, H, c.limitAcross, c.limitDown, c.records), c.bands);
    }
}

TEST(Plates, CompositeOrSeparatedInPrintingOrder) {
    // The skip flags count only together with kSeparation; without it the single composite pass
    // remains, even with kSkipBlack. Skipping removes plates but keeps the order of the rest.
    EXPECT_EQ(PlatesToPrint(0), std::vector<int>{plate::kNone});
    EXPECT_EQ(PlatesToPrint(kSkipBlack), std::vector<int>{plate::kNone});
    EXPECT_EQ(PlatesToPrint(kSeparation),
              (std::vector<int>{plate::kCyan, plate::kMagenta, plate::kYellow, plate::kBlack}));
    EXPECT_EQ(PlatesToPrint(kSeparation | kSkipBlack),
              (std::vector<int>{plate::kCyan, plate::kMagenta, plate::kYellow}));
    EXPECT_EQ(PlatesToPrint(kSeparation | kSkipMagenta | kSkipCyan),
              (std::vector<int>{plate::kYellow, plate::kBlack}));
}

} // namespace

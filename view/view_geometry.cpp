/*
 * Works in hundredths of a millimetre and turns the results into view pixels. ComputePageLayout
 * places a page's paper, print and type areas, and ViewExtent joins those papers with the page's
 * content. BandCount, ComputeFitZoom and ComputeOrigin then derive numbers from an extent the
 * caller passes in. No state is kept between calls, so a result holds only until the document
 * changes.
 */
#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/document.h"
#include "document/view_units.h"

namespace {

constexpr LONG kFacingGap = 1000; // 10 mm between the papers of a facing pair
constexpr LONG kBandSlack = 100;  // an extent 1 mm into the next band does not open it

// Bounds come from files and may lie anywhere in the 32-bit range: moved, they stay at its ends.
LONG movedCoordinate(LONG v, LONG by) {
    // The sum is made in 64 bits because signed overflow in LONG is undefined: INT32_MAX moved by
    // 1000 stays INT32_MAX.
    const std::int64_t sum = std::int64_t{v} + by;
    return static_cast<LONG>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

RECT offsetRect(const RECT& r, LONG dx, LONG dy) {
    return RECT{movedCoordinate(r.left, dx), movedCoordinate(r.top, dy),
                movedCoordinate(r.right, dx), movedCoordinate(r.bottom, dy)};
}

// The denominator must not be zero; ComputeFitZoom tests both of its divisors first.
LONG roundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    return RoundToInt(static_cast<double>(numerator) / static_cast<double>(denominator));
}

} // namespace

bool RectIsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Strict comparisons: [0, 10) and [10, 20) share only an edge and do not overlap.
bool RectsOverlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An empty rectangle adds nothing; otherwise (0,0,0,0) would pull the union to the origin.
RECT UniteRects(const RECT& a, const RECT& b) {
    if (RectIsEmpty(a)) return b;
    if (RectIsEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool IsLeftHandPage(LONG number, WORD pageMode) {
    bool even = number % 2 == 0;
    // With facing pages, -1 is a left-hand page and -2 a right-hand one.
    if (pageMode == doc::kDoublePages && number < 0) return !even;
    return even;
}

PageLayout ComputePageLayout(LONG number, bool rightPage) {
    const DocumentRecord& d = Doc();
    PageLayout l;
    l.number = number;
    l.paper = d.pageRect;
    l.print = d.printRect;
    l.margin = d.marginRect;
    // Mirrors the type area within the paper, keeping its width: on paper 0..21000, margins
    // 2000..20000 become 1000..19000.
    if ((d.viewFlags & doc::kMirrorMargins) && IsLeftHandPage(number, d.pageMode)) {
        LONG width = l.margin.right - l.margin.left;
        l.margin.left = l.paper.left + l.paper.right - l.margin.right;
        l.margin.right = l.margin.left + width;
    }
    LONG dx = -l.margin.left;
    LONG dy = -l.margin.top;
    if (rightPage) {
        // The right page's paper starts 10 mm right of the left page's paper.
        PageLayout left = ComputePageLayout(number - 1, false);
        // Paper 0..21000 with a left margin of 2000 puts the left paper at -2000..19000, so dx is
        // 20000 and the right paper starts there.
        dx = left.paper.right + kFacingGap - l.paper.left;
        dy = left.paper.top - l.paper.top;
    }
    l.paper = offsetRect(l.paper, dx, dy);
    l.print = offsetRect(l.print, dx, dy);
    l.margin = offsetRect(l.margin, dx, dy);
    l.paperPx = DocRectToView(l.paper);
    l.printPx = DocRectToView(l.print);
    l.marginPx = DocRectToView(l.margin);
    return l;
}

RECT ViewExtent() {
    DocumentRecord& d = Doc();
    RECT extent = PageExtent(d.currentPage);
    if (d.pageMode == doc::kNoPages) return extent;
    LONG n = d.currentPage.number;
    extent = UniteRects(extent, ComputePageLayout(n, false).paper);
    if (d.pageMode == doc::kDoublePages)
        extent = UniteRects(extent, ComputePageLayout(n + 1, true).paper);
    return extent;
}

// With a type area of 18000, an edge at 18050 gives one band and one at 18100 gives two. A limit
// below 1 means no limit.
std::int16_t BandCount(LONG extentEdge, LONG typeAreaLength, std::int16_t limit) {
    std::int64_t count = 1;
    if (typeAreaLength > 0) {
        std::int64_t q = (static_cast<std::int64_t>(extentEdge) - kBandSlack) / typeAreaLength;
        count = (q < 0 || q >= 32767) ? 1 : q + 1;
    }
    if (limit >= 1) count = std::min<std::int64_t>(count, limit);
    return static_cast<std::int16_t>(count);
}

WORD ComputeFitZoom(const FitRequest& r) {
    if (r.extentWidth <= 0) return 0;
    int availableWidth = r.clientWidth - 36 - ((r.viewFlags & doc::kVRuler) ? 16 : 0);
    int availableHeight = r.clientHeight - 58 - ((r.viewFlags & doc::kHRuler) ? 16 : 0) -
                          ((r.docFlags & doc::kTabRuler) ? 16 : 0);
    // 800 free pixels for an extent of 21000 give 381, which is 127 percent.
    LONG zoom = roundedQuotient(std::int64_t{availableWidth} * 10000, r.extentWidth);
    if ((r.viewFlags & doc::kFitPage) && r.pageHeight > 0)
        zoom = std::min(zoom, roundedQuotient(std::int64_t{availableHeight} * 10000, r.pageHeight));
    // Clamped before the cast, since a tiny window makes the value negative and a WORD would wrap.
    return static_cast<WORD>(std::clamp<LONG>(zoom, kMinFitZoom, kMaxFitZoom));
}

POINT ComputeOrigin(const RECT& extent, int viewWidth, int viewHeight, Centred* centred) {
    const DocumentRecord& d = Doc();
    const LONG gapLeft = (d.viewFlags & doc::kVRuler) ? 26 : 10;
    LONG gapTop = (d.viewFlags & doc::kHRuler) ? 26 : 10;
    if (d.docFlags & doc::kTabRuler) gapTop += 16;
    POINT origin{-gapLeft, -gapTop};
    if (d.pageMode == doc::kNoPages) return origin;
    origin.x -= DocToPixelX(d.marginRect.left);
    origin.y -= DocToPixelY(d.marginRect.top);
    // The picture keeps its gap on both sides when it is centred.
    LONG dx = DocToPixelX(extent.right - extent.left) - (viewWidth - gapLeft - 10);
    LONG dy = DocToPixelY(extent.bottom - extent.top) - (viewHeight - gapTop - 10);
    // dx is negative when there is room to spare: at -400 the origin drops by 200 and the picture
    // starts 200 pixels further right.
    if (dx < 0) origin.x += dx / 2;
    if (dy < 0) origin.y += dy / 2;
    if (centred) *centred = Centred{dx < 0, dy < 0};
    return origin;
}

RECT ObjectScreenRect(const BYTE* record) {
    RECT r = DocRectToView(obj::bounds(record));
    if (obj::rotation(record) != 0) {
        double w = r.right - r.left;
        double h = r.bottom - r.top;
        // Half the diagonal reaches the corners at any angle: a 30 by 40 box gets radius 25.
        LONG radius = static_cast<LONG>(std::ceil(std::sqrt(w * w + h * h) / 2));
        LONG cx = (r.left + r.right) / 2;
        LONG cy = (r.top + r.bottom) / 2;
        r = RECT{cx - radius, cy - radius, cx + radius, cy + radius};
    }
    // Pens of wide lines reach beyond the bounds.
    LONG pen = LineWidthPixels(obj::lineWidth(record)) / 2 + 1;
    return RECT{r.left - pen, r.top - pen, r.right + pen, r.bottom + pen};
}

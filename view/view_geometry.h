// The geometry of the page view: where a page lies in document units and on screen, the extent
// the view has to show, band page counts, the fit zoom and the origin. Everything here reads
// the current document (Doc()) and changes nothing but what its result says.
#pragma once

#include "platform/kernel/wintypes.h"

// One page placed in document coordinates (the type area's top-left corner of the left page is
// (0, 0)) and the same rectangles in view pixels.
struct PageLayout {
    LONG number = 0;
    RECT paper{};
    RECT print{};
    RECT margin{};
    RECT paperPx{};
    RECT printPx{};
    RECT marginPx{};
};

// Even pages are left-hand pages; with facing pages negative (master) numbers reverse it.
bool IsLeftHandPage(LONG number, WORD pageMode);
PageLayout ComputePageLayout(LONG number, bool rightPage);

// The content extent of the current page, widened by the paper (both papers with facing pages)
// in page modes. (0,0,0,0) for an empty page without pages.
RECT ViewExtent();

// The band counts across and down for an extent: 1 when the type area is empty or the
// quotient is out of range, at most `limit`.
std::int16_t BandCount(LONG extentEdge, LONG typeAreaLength, std::int16_t limit);

// The view's zoom (thirds of a percent) for a fit mode, from the client size of the document
// window; 0 when nothing can be fitted (empty extent or paper).
struct FitRequest {
    int clientWidth = 0;
    int clientHeight = 0;
    BYTE viewFlags = 0;
    BYTE docFlags = 0;
    LONG extentWidth = 0;
    LONG pageHeight = 0;
};
WORD ComputeFitZoom(const FitRequest& r);

constexpr WORD kMinFitZoom = 75;
constexpr WORD kMaxFitZoom = 1200;

// originX/originY for the current document and a view client size, centring an extent
// narrower (lower) than the view in page modes; `centred` tells in which directions it did
// (there is nothing to scroll there).
struct Centred {
    bool x = false;
    bool y = false;
};
POINT ComputeOrigin(const RECT& extent, int viewWidth, int viewHeight, Centred* centred = nullptr);

// Rectangles: [left, right) x [top, bottom).
bool RectsOverlap(const RECT& a, const RECT& b);
bool RectIsEmpty(const RECT& r);
RECT UniteRects(const RECT& a, const RECT& b);

// The screen rectangle of an object record, rotation included (the bounding square of the
// rotated box when the record is rotated).
RECT ObjectScreenRect(const BYTE* record);

// Smooth curves through anchor points: the cubic segments between anchors, their flattening
// into straight pieces, the automatic tangents and the editing of anchors and handles.
//
// A curve's points come in pairs (anchor A_k, handle H_k). The tangent at A_k is H_k - A_k
// turned by 90 degrees, R(dx, dy) = (dy, -dx) with y growing downwards, so the segment from A_k
// to A_k+1 has the control points A_k, A_k + R(H_k - A_k), A_k+1 - R(H_k+1 - A_k+1), A_k+1 and
// the curve is smooth at every anchor; a handle on its anchor makes a corner.
#pragma once

#include "platform/kernel/wintypes.h"

namespace curve {

struct PointD {
    double x = 0;
    double y = 0;
};

struct Bezier {
    PointD p[4];
};

// The most chain items creation and insertion allow, and the fewest deletion leaves.
constexpr int kMaxItems = 1021;
constexpr int kMinItemsToDelete = 6;

// Receives each straight piece in order; returning false stops the walk.
using PieceSink = bool (*)(const PointD& from, const PointD& to, void* data);

Bezier SegmentControls(const PointD& a0, const PointD& h0, const PointD& a1, const PointD& h1);

// True when the segment is drawn as its chord at a one-pixel tolerance: both inner control
// points within one pixel of the chord and projecting between its ends (for a chord shorter
// than a pixel: both within a pixel of the start).
bool IsFlat(const Bezier& b);

// Splits at t = 1/2 (de Casteljau).
void SplitHalf(const Bezier& b, Bezier& left, Bezier& right);

// Flattens one segment (coordinates in pixels). Returns false when the sink stopped the walk.
bool FlattenSegment(const Bezier& b, PieceSink sink, void* data);

// Flattens the segments [first, first + count) of a curve whose `points` (anchor, handle, ...)
// are already in pixels; count < 0 means up to the last segment. A curve of one anchor has no
// segment. Returns false when the sink stopped the walk.
bool FlattenCurve(const PointD* points, int pointCount, int first, int count, PieceSink sink,
                  void* data);

// Places the handles of every inner anchor so that its tangent runs along the line between its
// neighbours with an arm of `arm` units; the end anchors get no tangent (H = A).
void PlaceHandles(POINT* points, int pointCount, LONG arm);

// Point numbers count anchors and handles from 1, so odd numbers are anchors.
inline bool IsAnchor(int pointNumber) {
    return (pointNumber & 1) == 1;
}

// Moves point n to `to`. An anchor takes its handle along by the same distance; a handle
// moves alone. False for a number outside the points.
bool MovePoint(POINT* points, int pointCount, int pointNumber, POINT to);

// Inserts a corner pair equal to the anchor n after that anchor's pair (at most kMaxItems
// items before the insertion). Returns the point number of the new anchor, 0 when refused.
int InsertPairAfter(HGLOBAL& chain, int pointNumber);
// Deletes the pair of anchor n (only while the curve has at least kMinItemsToDelete items).
bool DeletePair(HGLOBAL& chain, int pointNumber);

// Maps every point from the old rectangle to the new one: new.left + round((p.x - old.left)
// * new width / old width), likewise for y, with the factor 1 for an old extent of 0.
void MapProportionally(POINT* points, int pointCount, const RECT& from, const RECT& to);

// Rotates the points by `angle` tenths of a degree (counter-clockwise as seen on the screen)
// about the centre of `bounds`, computed in pixels through the two conversions (document
// lengths to pixels and back) so that the result matches what the screen showed.
void RotatePoints(POINT* points, int pointCount, int angle, const RECT& bounds,
                  LONG (*toPixels)(LONG), LONG (*fromPixels)(LONG));

// The points of a chain of 8-byte items (two signed 32-bit values each), copied out and back.
int ReadChainPoints(HGLOBAL chain, POINT* out, int capacity);
void WriteChainPoints(HGLOBAL chain, const POINT* points, int pointCount);

} // namespace curve

// Pixel sets as horizontal bands of spans (inside the layer): regions, clip areas and the
// covered pixels of filled shapes. A band is a run of rows with the same spans; spans are
// half-open [left, right), sorted and disjoint, and neighbouring bands always differ, so two
// equal pixel sets have equal records.
#pragma once

#include <QRect>
#include <vector>

#include "platform/gdi/dc.h"

namespace platform::gdi {

struct Span {
    int left = 0;
    int right = 0; // exclusive
    bool operator==(const Span&) const = default;
};

struct Band {
    int top = 0;
    int bottom = 0; // exclusive
    std::vector<Span> spans;
};

enum class RegionOp { And, Or, Xor, Diff };

struct PixelSet {
    std::vector<Band> bands;

    static PixelSet rect(int left, int top, int right, int bottom);
    static PixelSet fromQRect(const QRect& r);
    bool empty() const { return bands.empty(); }
    bool contains(int x, int y) const;
    // The spans of row y, or null when the row is empty.
    const std::vector<Span>* row(int y) const;
    QRect bounds() const;
    int spanCount() const;
    void offset(int dx, int dy);
    bool operator==(const PixelSet& other) const;
};

PixelSet combine(const PixelSet& a, const PixelSet& b, RegionOp op);

// Builds a set row by row, from the top down; rows may be skipped (they stay empty).
class PixelSetBuilder {
public:
    // Spans of one row in any order; overlapping spans are merged.
    void addRow(int y, std::vector<Span> spans);
    PixelSet take();

private:
    PixelSet set_;
};

// Rows of the ellipse inscribed in [left, right) x [top, bottom) (what Ellipse fills).
PixelSet ellipseSet(int left, int top, int right, int bottom);
// A rectangle whose corners are quarters of a w x h ellipse.
PixelSet roundRectSet(int left, int top, int right, int bottom, int w, int h);

// The pixels whose centres lie inside the polygons (several closed outlines); the outlines'
// right and bottom edges stay out, as GDI's fills do.
PixelSet polygonSet(const POINT* points, const int* counts, int polygons, int fillMode);

// The pixels of a filled shape that touch its outside (4-neighbourhood), and the rest.
PixelSet boundaryOf(const PixelSet& shape);

} // namespace platform::gdi

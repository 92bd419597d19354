/*
 * Builds, combines and queries pixel sets, held as bands of rows that share one list of half-open
 * spans. Bands run from top to bottom and spans from left to right, without overlap or empty
 * entries; the searches and combine rely on this. Shapes are worked out row by row and mostly fed
 * to PixelSetBuilder, which tidies each row and merges equal neighbours into one band. boundaryOf
 * finds a shape's edge pixels through combine, except for shapes with one span per row, which have
 * a direct path.
 */
#include "platform/gdi/region.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gdi/raster.h"

namespace platform::gdi {
namespace {

// Sorted and merged in place: rows are made by the million while figures are drawn.
std::vector<Span> normalised(std::vector<Span> spans) {
    auto byLeft = [](const Span& a, const Span& b) { return a.left < b.left; };
    if (!std::is_sorted(spans.begin(), spans.end(), byLeft))
        std::sort(spans.begin(), spans.end(), byLeft);
    // n counts the spans kept and never overtakes the one being read, so writing in place is
    // possible. Touching spans join too: [0, 5), [5, 8), [7, 10) become [0, 10), which lets equal
    // rows compare equal.
    std::size_t n = 0;
    for (const Span& s : spans) {
        if (s.left >= s.right) continue;
        if (n > 0 && s.left <= spans[n - 1].right)
            spans[n - 1].right = std::max(spans[n - 1].right, s.right);
        else
            spans[n++] = s;
    }
    spans.resize(n);
    return spans;
}

bool keeps(RegionOp op, bool inA, bool inB) {
    switch (op) {
    case RegionOp::And:
        return inA && inB;
    case RegionOp::Or:
        return inA || inB;
    case RegionOp::Xor:
        return inA != inB;
    case RegionOp::Diff:
        return inA && !inB;
    }
    return false;
}

// One row of two sets, walked together from left to right: between consecutive span ends the
// membership in each set is fixed, and the kept stretches are joined where they touch.
std::vector<Span> combineRow(const std::vector<Span>* a, const std::vector<Span>* b, RegionOp op) {
    static const std::vector<Span> none;
    const std::vector<Span>& sa = a ? *a : none;
    const std::vector<Span>& sb = b ? *b : none;
    // Stands for a set with no edges left, so span ends must stay below the largest int.
    constexpr int kEnd = std::numeric_limits<int>::max();
    std::vector<Span> out;
    std::size_t i = 0, j = 0;
    bool inA = false, inB = false, started = false;
    int x = 0;
    while (true) {
        const int na = i < sa.size() ? (inA ? sa[i].right : sa[i].left) : kEnd;
        const int nb = j < sb.size() ? (inB ? sb[j].right : sb[j].left) : kEnd;
        const int next = std::min(na, nb);
        if (next == kEnd) break;
        // A = [0, 10) and B = [4, 6) under Diff stop at 0, 4, 6 and 10 and keep [0, 4) and [6,
        // 10).
        if (started && x < next && keeps(op, inA, inB)) {
            if (!out.empty() && out.back().right == x)
                out.back().right = next;
            else
                out.push_back(Span{x, next});
        }
        if (na == next) {
            if (inA) ++i;
            inA = !inA;
        }
        if (nb == next) {
            if (inB) ++j;
            inB = !inB;
        }
        x = next;
        started = true;
    }
    return out;
}

// Half-open interval of x covered by a row of ellipse spans, relative to its box.
std::pair<int, int> ellipseRow(const Spans& e, int row) {
    return e.rows[static_cast<std::size_t>(row)];
}

} // namespace

PixelSet PixelSet::rect(int left, int top, int right, int bottom) {
    PixelSet s;
    if (left < right && top < bottom) s.bands.push_back(Band{top, bottom, {Span{left, right}}});
    return s;
}

PixelSet PixelSet::fromQRect(const QRect& r) {
    if (r.isEmpty()) return PixelSet{};
    return rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

const std::vector<Span>* PixelSet::row(int y) const {
    // Finds the first band whose bottom is past y; y may still fall in a gap above it, which the
    // top test catches. The returned pointer refers into this set and lasts until its bands
    // change.
    auto it = std::upper_bound(bands.begin(), bands.end(), y,
                               [](int value, const Band& b) { return value < b.bottom; });
    if (it == bands.end() || y < it->top) return nullptr;
    return &it->spans;
}

bool PixelSet::contains(int x, int y) const {
    const std::vector<Span>* spans = row(y);
    if (!spans) return false;
    auto it = std::upper_bound(spans->begin(), spans->end(), x,
                               [](int value, const Span& s) { return value < s.right; });
    return it != spans->end() && x >= it->left;
}

QRect PixelSet::bounds() const {
    if (bands.empty()) return QRect();
    int left = bands.front().spans.front().left, right = bands.front().spans.back().right;
    for (const Band& b : bands) {
        left = std::min(left, b.spans.front().left);
        right = std::max(right, b.spans.back().right);
    }
    return QRect(left, bands.front().top, right - left, bands.back().bottom - bands.front().top);
}

int PixelSet::spanCount() const {
    int n = 0;
    for (const Band& b : bands)
        n += static_cast<int>(b.spans.size());
    return n;
}

void PixelSet::offset(int dx, int dy) {
    for (Band& b : bands) {
        b.top += dy;
        b.bottom += dy;
        for (Span& s : b.spans) {
            s.left += dx;
            s.right += dx;
        }
    }
}

bool PixelSet::operator==(const PixelSet& other) const {
    // Compares the stored form, so sets with the same pixels are equal just when both are merged
    // alike; combine joins equal adjoining bands, and so does the builder.
    if (bands.size() != other.bands.size()) return false;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band &a = bands[i], &b = other.bands[i];
        if (a.top != b.top || a.bottom != b.bottom || a.spans != b.spans) return false;
    }
    return true;
}

PixelSet combine(const PixelSet& a, const PixelSet& b, RegionOp op) {
    // Band edges of both sets become cuts; between two neighbouring cuts the rows stay the same,
    // so one combineRow serves the strip. Rows 0 to 10 and 5 to 15 give cuts 0, 5, 10, 15 and
    // three strips.
    std::vector<int> ys;
    for (const PixelSet* set : {&a, &b})
        for (const Band& band : set->bands) {
            ys.push_back(band.top);
            ys.push_back(band.bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    PixelSet out;
    // The rows are visited top to bottom, so each set's band is found by walking on.
    auto ia = a.bands.begin(), ib = b.bands.begin();
    auto rowOf = [](std::vector<Band>::const_iterator& it, const std::vector<Band>& bands,
                    int y) -> const std::vector<Span>* {
        while (it != bands.end() && it->bottom <= y)
            ++it;
        return it == bands.end() || y < it->top ? nullptr : &it->spans;
    };
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        std::vector<Span> spans =
            combineRow(rowOf(ia, a.bands, ys[i]), rowOf(ib, b.bands, ys[i]), op);
        if (spans.empty()) continue;
        if (!out.bands.empty() && out.bands.back().bottom == ys[i] &&
            out.bands.back().spans == spans)
            out.bands.back().bottom = ys[i + 1];
        else
            out.bands.push_back(Band{ys[i], ys[i + 1], std::move(spans)});
    }
    return out;
}

// Rows must come in ascending y, each y once, since a row is compared with the last band alone and
// bands are not sorted here.
void PixelSetBuilder::addRow(int y, std::vector<Span> spans) {
    spans = normalised(std::move(spans));
    if (spans.empty()) return;
    std::vector<Band>& bands = set_.bands;
    if (!bands.empty() && bands.back().bottom == y && bands.back().spans == spans)
        ++bands.back().bottom;
    else
        bands.push_back(Band{y, y + 1, std::move(spans)});
}

PixelSet PixelSetBuilder::take() {
    return std::move(set_);
}

PixelSet ellipseSet(int left, int top, int right, int bottom) {
    Spans e = ellipseSpans(left, top, right, bottom);
    PixelSetBuilder b;
    for (std::size_t i = 0; i < e.rows.size(); ++i)
        b.addRow(top + static_cast<int>(i), {Span{e.rows[i].first, e.rows[i].second}});
    return b.take();
}

PixelSet roundRectSet(int left, int top, int right, int bottom, int w, int h) {
    // std::clamp needs its lower limit not above the upper, so right must not be less than left,
    // nor bottom less than top.
    w = std::clamp(w, 0, right - left);
    h = std::clamp(h, 0, bottom - top);
    if (w < 2 || h < 2) return PixelSet::rect(left, top, right, bottom);
    Spans corner = ellipseSpans(left, top, left + w, top + h);
    PixelSetBuilder b;
    for (int y = top; y < bottom; ++y) {
        int fromTop = y - top, fromBottom = bottom - 1 - y;
        int insetLeft = 0, insetRight = 0;
        int row = -1;
        // With h = 10, the first five rows use ellipse rows 0 to 4 and the last five use 5 to 9;
        // rows between keep row = -1 and their full width.
        if (fromTop < h / 2)
            row = fromTop;
        else if (fromBottom < h / 2)
            row = h - 1 - fromBottom;
        if (row >= 0) {
            auto [a, c] = ellipseRow(corner, row);
            insetLeft = a - left;
            insetRight = left + w - c;
        }
        b.addRow(y, {Span{left + insetLeft, right - insetRight}});
    }
    return b.take();
}

PixelSet polygonSet(const POINT* points, const int* counts, int polygons, int fillMode) {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    int minY = 0, maxY = 0;
    bool first = true;
    const POINT* p = points;
    for (int k = 0; k < polygons; ++k) {
        int n = counts[k];
        for (int i = 0; i < n; ++i) {
            POINT a = p[i], b = p[(i + 1) % n];
            if (first) {
                minY = maxY = a.y;
                first = false;
            }
            minY = std::min<int>(minY, a.y);
            maxY = std::max<int>(maxY, a.y);
            // A horizontal edge never crosses a row centre, and skipping it also avoids a division
            // by zero below.
            if (a.y == b.y) continue;
            edges.push_back(
                Edge{double(a.x), double(a.y), double(b.x), double(b.y), b.y > a.y ? 1 : -1});
        }
        p += n;
    }
    PixelSetBuilder builder;
    std::vector<std::pair<double, int>> crossings;
    for (int y = minY; y < maxY; ++y) {
        // Points are integers, so a row centre never meets a vertex and each edge is clearly
        // crossed or not.
        double yc = y + 0.5;
        crossings.clear();
        for (const Edge& e : edges) {
            double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
            if (yc < lo || yc >= hi) continue;
            double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            crossings.emplace_back(x, e.dir);
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<Span> spans;
        auto addSpan = [&](double xa, double xb) {
            // A pixel counts when its centre lies in [xa, xb): 1.5 to 3.5 gives pixels 1 and 2. A
            // run ending at some x and one starting there share no pixel.
            int l = static_cast<int>(std::ceil(xa - 0.5));
            int r = static_cast<int>(std::ceil(xb - 0.5));
            if (l < r) spans.push_back(Span{l, r});
        };
        if (fillMode == WINDING) {
            int winding = 0;
            double start = 0;
            // Directions +1, +1, -1, -1 count 1, 2, 1, 0 and give one span from first to last,
            // while +1, -1, +1, -1 gives two with a hole between.
            for (const auto& [x, dir] : crossings) {
                int before = winding;
                winding += dir;
                if (before == 0 && winding != 0) start = x;
                if (before != 0 && winding == 0) addSpan(start, x);
            }
        } else {
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                addSpan(crossings[i].first, crossings[i + 1].first);
        }
        builder.addRow(y, std::move(spans));
    }
    return builder.take();
}

namespace {

// The boundary of a set whose rows are single spans (ellipses, rounded rectangles), worked out
// row by row: a pixel is inside when its row neighbours and the rows above and below have it.
PixelSet boundaryOfSingleSpans(const PixelSet& shape) {
    // The shape must have bands, without gaps between them, as boundaryOf checks before calling.
    const int top = shape.bands.front().top, bottom = shape.bands.back().bottom;
    std::vector<Span> rows(static_cast<std::size_t>(bottom - top), Span{0, 0});
    for (const Band& b : shape.bands)
        for (int y = b.top; y < b.bottom; ++y)
            rows[static_cast<std::size_t>(y - top)] = b.spans.front();
    PixelSet out;
    for (int y = top; y < bottom; ++y) {
        const Span& here = rows[static_cast<std::size_t>(y - top)];
        if (here.left >= here.right) continue;
        // [a, b) starts as the pixels with both side neighbours in the row and is then cut down to
        // what the rows above and below also cover.
        int a = here.left + 1, b = here.right - 1;
        for (int n : {y - 1, y + 1}) {
            if (n < top || n >= bottom) {
                b = a;
                break;
            }
            const Span& other = rows[static_cast<std::size_t>(n - top)];
            a = std::max(a, other.left);
            b = std::min(b, other.right);
        }
        std::vector<Span> spans;
        // In a rectangle 5 wide and 3 high, the middle row has interior [1, 4) and leaves [0, 1)
        // and [4, 5); the outer rows are kept whole.
        if (a < b) {
            if (here.left < a) spans.push_back(Span{here.left, a});
            if (b < here.right) spans.push_back(Span{b, here.right});
        } else {
            spans.push_back(here);
        }
        if (!out.bands.empty() && out.bands.back().bottom == y && out.bands.back().spans == spans)
            ++out.bands.back().bottom;
        else
            out.bands.push_back(Band{y, y + 1, std::move(spans)});
    }
    return out;
}

} // namespace

PixelSet boundaryOf(const PixelSet& shape) {
    // An empty shape takes the general path, because the direct one reads the first and last band.
    bool singleSpans = !shape.bands.empty();
    for (std::size_t i = 0; singleSpans && i < shape.bands.size(); ++i)
        singleSpans = shape.bands[i].spans.size() == 1 &&
                      (i == 0 || shape.bands[i - 1].bottom == shape.bands[i].top);
    if (singleSpans) return boundaryOfSingleSpans(shape);
    PixelSet narrowed;
    for (const Band& b : shape.bands) {
        Band n{b.top, b.bottom, {}};
        // Spans of one or two pixels have no pixel with neighbours on both sides, so they leave
        // nothing.
        for (const Span& s : b.spans)
            if (s.right - s.left > 2) n.spans.push_back(Span{s.left + 1, s.right - 1});
        if (!n.spans.empty()) narrowed.bands.push_back(std::move(n));
    }
    // A pixel is in up when the one below it is in the shape, and in down when the one above is;
    // inside both and narrowed, it has all four neighbours.
    PixelSet up = shape, down = shape;
    up.offset(0, -1);
    down.offset(0, 1);
    PixelSet interior = combine(combine(narrowed, up, RegionOp::And), down, RegionOp::And);
    return combine(shape, interior, RegionOp::Diff);
}

} // namespace platform::gdi

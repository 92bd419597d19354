// Pen drawing and closed figures: lines, polylines, polygons, rectangles, ellipses and their
// parts. Every figure is worked out as pixel sets first (outline, interior), so that each pixel
// is combined once and the inverting modes stay invertible.
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/tools.h"
#include "platform/gdi/vector_band.h"
#include "platform/user/window.h"

namespace platform::gdi {

// Draws lines and closed shapes by computing which pixels they cover and combining those with the
// surface under the current drawing mode. A call opens a Drawing, maps logical points to image
// coordinates, reads the pen, and offers a vector form for a printer page. Then the pixels are
// laid down: closed shapes become a Figure with outline and interior, while lines become a Stroke
// of dashes and gaps. Both end as PixelSets, and the touched area is reported to the Drawing. The
// colour, coordinate and brush helpers at the top also serve the bitmap code.
QRgb drawColour(const DeviceContext& dc, COLORREF color) {
    return pixelOf(resolveColor(dc.state.palette, color));
}

QPoint imagePoint(const Surface& s, POINT device) {
    return QPoint(device.x + s.origin.x(), device.y + s.origin.y());
}

QPoint imagePointOf(const Drawing& d, POINT logical) {
    return imagePoint(d.surface, toDevice(d.dc->state, logical));
}

// The logical rectangle as image coordinates, left/top inclusive, right/bottom exclusive.
QRect imageRect(const Drawing& d, int left, int top, int right, int bottom) {
    // Both corners are mapped before sorting, since a mapping may flip an axis and swap left with
    // right or top with bottom.
    QPoint a = imagePointOf(d, POINT{left, top}), b = imagePointOf(d, POINT{right, bottom});
    int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    // QRect stores inclusive edges, hence the - 1: corners 4 and 10 cover pixels 4 to 9, and equal
    // corners give an empty rectangle.
    return QRect(QPoint(l, t), QPoint(r - 1, bt - 1));
}

// Resolves a brush handle to a solid colour or an 8 by 8 cell. It returns false for a hollow or
// unknown brush and then leaves *out untouched, which callers use to keep their own default.
bool brushFill(const DeviceContext& dc, const Surface& s, HBRUSH brush, Fill* out) {
    // Small handle values are not objects but system colour numbers plus one, so brush 1 is system
    // colour 0. They must be handled before the object lookup.
    if (brush >= 1 && brush <= COLOR_BTNHIGHLIGHT + 1) {
        *out = Fill::of(pixelOf(GetSysColor(brush - 1)));
        return true;
    }
    GdiObject* o = findObject(brush, ObjectKind::Brush);
    if (!o || o->brush.style == BS_NULL) return false;
    const BrushData& b = o->brush;
    if (b.style == BS_SOLID) {
        *out = Fill::of(drawColour(dc, b.color));
        return true;
    }
    Fill f;
    f.solid = false;
    // The cell is anchored to the DC's brush origin and not to the figure, so neighbouring fills
    // continue one pattern.
    f.originX = dc.state.brushOrg.x + s.origin.x();
    f.originY = dc.state.brushOrg.y + s.origin.y();
    QRgb text = drawColour(dc, dc.state.textColor), back = drawColour(dc, dc.state.bkColor);
    if (b.style == BS_HATCHED) {
        BYTE rows[8];
        hatchCell(b.hatch, rows);
        QRgb line = drawColour(dc, b.color);
        bool opaque = dc.state.bkMode == OPAQUE;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                f.cells[y][x] = ((rows[y] >> x) & 1) ? line : back;
            // The mask says which pixels are painted at all. In OPAQUE mode the gaps get the
            // background colour; otherwise they are masked out and the surface shows through.
            f.mask[y] = opaque ? 0xFF : rows[y];
        }
    } else {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                QRgb p = b.pattern[y][x];
                // A two-colour pattern takes its colours from the DC at drawing time: black cells
                // become the text colour and the others the background colour.
                f.cells[y][x] = b.monoPattern ? ((p & 0x00FFFFFF) ? back : text) : p;
            }
    }
    *out = f;
    return true;
}

namespace {

// A default Pen is invisible, and callers pass Pen{} to drawFigure to get the interior alone. Dash
// styles take effect up to width 1; a wider pen is drawn solid.
struct Pen {
    bool visible = false;
    int width = 1;
    int style = PS_SOLID;
    QRgb color = 0;
    bool styled() const { return width <= 1 && style >= PS_DASH && style <= PS_DASHDOTDOT; }
};

Pen penOf(const DeviceContext& dc) {
    Pen p;
    GdiObject* o = findObject(dc.state.pen, ObjectKind::Pen);
    // A missing pen object behaves like PS_NULL: nothing is outlined.
    if (!o || o->pen.style == PS_NULL) return p;
    p.visible = true;
    // Even a pen of width 0, or one that scales down to nothing, draws one pixel wide.
    p.width = std::max(1, widthToDevice(dc.state, o->pen.width));
    p.style = o->pen.style;
    p.color = drawColour(dc, o->pen.color);
    return p;
}

// Whether pixel number `step` of a styled line is drawn (the dash pattern repeats).
bool dashOn(int style, int step) {
    // Run lengths in pixels, alternately drawn and skipped, starting with a drawn one.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    const std::vector<int>& runs = style == PS_DASH      ? dash
                                   : style == PS_DOT     ? dot
                                   : style == PS_DASHDOT ? dashDot
                                                         : dashDotDot;
    int period = 0;
    for (int r : runs)
        period += r;
    // For PS_DASH the period is 24. Step 20 lies 2 pixels into the second run and is a gap; step
    // 30 wraps to 6 and is drawn.
    int at = step % period;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (at < runs[i]) return i % 2 == 0;
        at -= runs[i];
    }
    return true;
}

// The pixels a pen lays down, and for styled pens the gaps between the dashes.
struct RowSpan {
    int y;
    Span span;
};
struct Stroke {
    std::vector<QPoint> on;
    std::vector<QPoint> gaps;
    std::vector<RowSpan> wide; // what wide pens sweep, row by row
    // The image area pixels can land in (the surface's clip); nothing outside is kept, so a
    // line far off the surface or a pen wider than the picture costs no more than the picture.
    QRect limit{QPoint(INT_MIN / 4, INT_MIN / 4), QPoint(INT_MAX / 4, INT_MAX / 4)};
};

// Far beyond this margin around the limit a segment is cut to it before it is walked; within
// it the walk is the exact one, so lines that stay near the surface are not changed at all.
constexpr int kStrokeMargin = 4096;

// Cuts the segment to `box` (parametric clipping), rounding the new ends; false when the
// segment misses the box.
bool cutSegment(QPoint& from, QPoint& to, const QRect& box) {
    double t0 = 0, t1 = 1;
    const double x0 = from.x(), y0 = from.y(), dx = to.x() - x0, dy = to.y() - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.left(), box.right() - x0, y0 - box.top(), box.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const QPoint a(static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy)));
    const QPoint b(static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy)));
    from = a;
    to = b;
    return true;
}

void strokeLine(Stroke& out, QPoint from, QPoint to, const Pen& pen, int* step) {
    const QRect& limit = out.limit;
    const int reach = kStrokeMargin + std::max(pen.width, 1);
    const QRect near = limit.adjusted(-reach, -reach, reach, reach);
    if (!near.contains(from) || !near.contains(to)) {
        if (!cutSegment(from, to, near)) return;
    }
    std::vector<QPoint> pixels = linePixels(from.x(), from.y(), to.x(), to.y());
    if (pen.width <= 1) {
        for (const QPoint& p : pixels) {
            bool on = !pen.styled() || dashOn(pen.style, (*step)++);
            if (limit.contains(p)) (on ? out.on : out.gaps).push_back(p);
        }
        return;
    }
    // Wide pens sweep a square centred on the path. Neighbouring path pixels differ by at most
    // one in each direction, so what the squares cover of a row is one stretch; only the rows
    // and columns inside the limit are kept.
    int before = (pen.width - 1) / 2;
    int after = pen.width - 1 - before;
    if (pixels.empty()) return;
    int top = pixels.front().y(), bottom = top;
    for (const QPoint& p : pixels) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    top = std::max(top - before, limit.top());
    bottom = std::min(bottom + after, limit.bottom());
    if (top > bottom) return;
    const std::size_t rows = static_cast<std::size_t>(bottom - top + 1);
    std::vector<int> lo(rows, std::numeric_limits<int>::max());
    std::vector<int> hi(rows, std::numeric_limits<int>::min());
    for (const QPoint& p : pixels)
        for (int y = std::max(p.y() - before, top); y <= std::min(p.y() + after, bottom); ++y) {
            const std::size_t r = static_cast<std::size_t>(y - top);
            lo[r] = std::min(lo[r], p.x() - before);
            hi[r] = std::max(hi[r], p.x() + after + 1);
        }
    for (std::size_t r = 0; r < rows; ++r) {
        const int left = std::max(lo[r], limit.left());
        const int right = std::min(hi[r], limit.right() + 1);
        if (left < right) out.wide.push_back(RowSpan{top + static_cast<int>(r), Span{left, right}});
    }
}

// Points sorted by row, then column, as one 64-bit key each (faster than comparing pairs).
PixelSet setOf(const std::vector<QPoint>& points) {
    std::vector<std::uint64_t> keys;
    keys.reserve(points.size());
    for (const QPoint& p : points)
        keys.push_back(
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y()) ^ 0x80000000u) << 32) |
            (static_cast<std::uint32_t>(p.x()) ^ 0x80000000u));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    auto yOf = [](std::uint64_t k) {
        return static_cast<int>(static_cast<std::uint32_t>(k >> 32) ^ 0x80000000u);
    };
    auto xOf = [](std::uint64_t k) {
        return static_cast<int>(static_cast<std::uint32_t>(k) ^ 0x80000000u);
    };
    PixelSetBuilder builder;
    std::vector<Span> row;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int x = xOf(keys[i]);
        if (!row.empty() && row.back().right == x)
            ++row.back().right;
        else
            row.push_back(Span{x, x + 1});
        if (i + 1 == keys.size() || yOf(keys[i + 1]) != yOf(keys[i])) {
            builder.addRow(yOf(keys[i]), std::move(row));
            row.clear();
        }
    }
    return builder.take();
}

// The pixels of a stroke: its single pixels and the rows its wide pens swept.
PixelSet setOf(const Stroke& stroke) {
    PixelSet points = setOf(stroke.on);
    if (stroke.wide.empty()) return points;
    std::vector<RowSpan> rows = stroke.wide;
    std::sort(rows.begin(), rows.end(), [](const RowSpan& a, const RowSpan& b) {
        return a.y != b.y ? a.y < b.y : a.span.left < b.span.left;
    });
    PixelSetBuilder builder;
    std::vector<Span> row;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        row.push_back(rows[i].span);
        if (i + 1 == rows.size() || rows[i + 1].y != rows[i].y) {
            builder.addRow(rows[i].y, std::move(row));
            row.clear();
        }
    }
    PixelSet swept = builder.take();
    return points.empty() ? swept : combine(points, swept, RegionOp::Or);
}

// Draws a stroke: the pen's pixels, and in OPAQUE mode the dash gaps in the background colour.
// `known` is the stroke's pixel set when the caller has it already.
QRect drawStroke(Drawing& d, const Stroke& stroke, const Pen& pen,
                 const PixelSet* known = nullptr) {
    const DcState& st = d.dc->state;
    PixelSet made;
    if (!known) made = setOf(stroke);
    const PixelSet& on = known ? *known : made;
    penSet(d.surface, on, pen.color, st.rop2);
    QRect touched = on.bounds();
    if (st.bkMode == OPAQUE && !stroke.gaps.empty()) {
        PixelSet gaps = combine(setOf(stroke.gaps), on, RegionOp::Diff);
        penSet(d.surface, gaps, drawColour(*d.dc, st.bkColor), st.rop2);
        touched |= gaps.bounds();
    }
    return touched;
}

// The outer edge of a figure's pen band: wide pens straddle the box, PS_INSIDEFRAME keeps
// inside it.
QRect penOuter(const QRect& box, const Pen& pen) {
    // Returning the box unchanged also covers thin pens, whose single pixel lies on the box's own
    // edge.
    if (pen.style == PS_INSIDEFRAME || pen.width <= 1) return box;
    int before = (pen.width - 1) / 2;
    int after = pen.width - 1 - before;
    return box.adjusted(-before, -before, after, after);
}

using ShapeMaker = PixelSet (*)(const QRect& box, const void* extra);

// The makers share one signature so that figureOf can build an outer and an inner shape with the
// same function. Their addresses also identify the shape in figureOf, recordFigure and
// closedFigure, so a new shape has to be considered in each.
PixelSet ellipseOf(const QRect& r, const void*) {
    return ellipseSet(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}
PixelSet rectOf(const QRect& r, const void*) {
    return PixelSet::fromQRect(r);
}
// Here extra must point to the corner size in device units, and it has to stay valid for the
// duration of the call.
PixelSet roundOf(const QRect& r, const void* extra) {
    const QSize* corner = static_cast<const QSize*>(extra);
    return roundRectSet(r.left(), r.top(), r.right() + 1, r.bottom() + 1, corner->width(),
                        corner->height());
}

// A closed figure's outline band and interior for the current pen.
struct Figure {
    // figureOf keeps the two sets disjoint, so brush and pen never combine with the same pixel.
    PixelSet outline;
    PixelSet inside;
};

Figure figureOf(const QRect& box, const Pen& pen, ShapeMaker make, const void* extra) {
    Figure f;
    if (!pen.visible) {
        // Without a pen the filled area ends one pixel earlier on the right and at the bottom.
        QRect area = box.adjusted(0, 0, -1, -1);
        if (!area.isEmpty()) f.inside = make(area, extra);
        return f;
    }
    if (box.isEmpty()) return f;
    QRect outer = penOuter(box, pen);
    if (make == rectOf) {
        // A frame: the pen's rows at the top and bottom, its columns down both sides.
        const QRect inner = outer.adjusted(pen.width, pen.width, -pen.width, -pen.width);
        if (inner.isEmpty()) {
            f.outline = PixelSet::fromQRect(outer);
            return f;
        }
        const Span full{outer.left(), outer.right() + 1};
        f.outline.bands = {
            Band{outer.top(), inner.top(), {full}},
            Band{inner.top(),
                 inner.bottom() + 1,
                 {Span{outer.left(), inner.left()}, Span{inner.right() + 1, outer.right() + 1}}},
            Band{inner.bottom() + 1, outer.bottom() + 1, {full}}};
        f.inside = PixelSet::fromQRect(inner);
        return f;
    }
    PixelSet shape = make(outer, extra);
    if (pen.width <= 1 && make != rectOf) {
        f.outline = boundaryOf(shape);
    } else {
        QRect inner = outer.adjusted(pen.width, pen.width, -pen.width, -pen.width);
        PixelSet hole = inner.isEmpty() ? PixelSet{} : make(inner, extra);
        f.outline = combine(shape, hole, RegionOp::Diff);
    }
    f.inside = combine(shape, f.outline, RegionOp::Diff);
    return f;
}

// Paints the interior with the DC's brush and then the outline with the pen, both under the
// current drawing mode. An arc passes fill = false because it has no interior to paint.
void drawFigure(Drawing& d, const Figure& f, const Pen& pen, bool fill = true) {
    const DcState& st = d.dc->state;
    Fill brush;
    if (fill && brushFill(*d.dc, d.surface, st.brush, &brush)) {
        fillSet(d.surface, f.inside, brush, st.rop2);
        d.touch(f.inside.bounds());
    }
    if (pen.visible) {
        penSet(d.surface, f.outline, pen.color, st.rop2);
        d.touch(f.outline.bounds());
    }
}

// ---- Vector forms for printer pages ---------------------------------------------------------

// The pen for a printer page's painter; false for the dash patterns, which stay pixels. The
// raster code sweeps a square along the path: square caps and mitred corners.
bool vectorPen(const Pen& pen, QPen* out) {
    if (!pen.visible) {
        *out = QPen(Qt::NoPen);
        return true;
    }
    if (pen.styled()) return false;
    *out = QPen(QColor(pen.color), pen.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    return true;
}

// Solid and hollow brushes; hatches and patterns stay pixels.
bool vectorBrush(const Drawing& d, QBrush* out) {
    Fill f;
    // A hollow brush can still be expressed as a vector, so this counts as success with an empty
    // brush.
    if (!brushFill(*d.dc, d.surface, d.dc->state.brush, &f)) {
        *out = QBrush(Qt::NoBrush);
        return true;
    }
    if (!f.solid) return false;
    *out = QBrush(QColor(f.color));
    return true;
}

// Decides whether a shape can go to the page as a vector. Modes other than R2_COPYPEN depend on
// more than laying the pen colour down and stay pixels. Open paths pass a null qbrush, so a
// hatched brush does not hold them back.
bool vectorTools(const Drawing& d, const Pen& pen, QPen* qpen, QBrush* qbrush) {
    return wantsVectors(d) && d.dc->state.rop2 == R2_COPYPEN && vectorPen(pen, qpen) &&
           (!qbrush || vectorBrush(d, qbrush));
}

// The path, pen and brush are captured by value, so the stored closure does not refer to the
// caller's local variables.
void recordPath(Drawing& d, QPainterPath path, const QPen& pen, const QBrush& brush) {
    recordVector(d, [path = std::move(path), pen, brush](QPainter& p) {
        p.setPen(pen);
        p.setBrush(brush);
        p.drawPath(path);
    });
}

// The path a figure's pen runs along: the middle of the band the raster pen covers, so that
// stroking it with the pen's width covers the same pixels. Without a pen, the filled area.
QRectF figureRect(const QRect& box, const Pen& pen) {
    if (!pen.visible) return QRectF(box.adjusted(0, 0, -1, -1));
    // Stepping in by half the pen width puts the path mid-band. For a box of pixels 0 to 9, a thin
    // pen runs from 0.5 to 9.5; a 3-pixel pen has outer edges at -1 and 11 and, 1.5 further in,
    // follows the same path.
    const double half = pen.width / 2.0;
    return QRectF(penOuter(box, pen)).adjusted(half, half, -half, -half);
}

void recordFigure(Drawing& d, const QRect& box, const Pen& pen, ShapeMaker make,
                  const void* extra) {
    QPen qpen;
    QBrush qbrush;
    if (!vectorTools(d, pen, &qpen, &qbrush)) return;
    const QRectF r = figureRect(box, pen);
    QPainterPath path;
    if (make == ellipseOf) {
        path.addEllipse(r);
    } else if (make == roundOf) {
        const QSize* corner = static_cast<const QSize*>(extra);
        // The corner size describes the outer edge, while the path runs half a pen inside it. A
        // corner width of 20 with a 4-pixel pen gives a radius of 10 - 2 = 8, and thick pens stop
        // at 0.
        const double inset = pen.visible ? pen.width / 2.0 : 0;
        path.addRoundedRect(r, std::max(0.0, corner->width() / 2.0 - inset),
                            std::max(0.0, corner->height() / 2.0 - inset));
    } else {
        path.addRect(r);
    }
    if (r.width() > 0 && r.height() > 0) recordPath(d, std::move(path), qpen, qbrush);
    d.recorded = true; // an empty figure draws nothing either way
}

// An open path through pixel centres with the current pen.
void recordLines(Drawing& d, const Pen& pen, const std::vector<QPoint>& points) {
    QPen qpen;
    // A single point has no line to record, and a dashed pen is left to the raster code.
    if (points.size() < 2 || !vectorTools(d, pen, &qpen, nullptr)) return;
    // A thin line leaves out its end pixel, as the raster line does.
    if (pen.width <= 1) qpen.setCapStyle(Qt::FlatCap);
    // Adding 0.5 moves from a pixel's corner to its centre, which is where a stroke of odd width
    // covers whole pixels.
    QPainterPath path{QPointF(points[0]) + QPointF(0.5, 0.5)};
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(QPointF(points[i]) + QPointF(0.5, 0.5));
    recordPath(d, std::move(path), qpen, QBrush(Qt::NoBrush));
}

void recordPolygons(Drawing& d, const Pen& pen, const std::vector<POINT>& image, const int* counts,
                    int polygons) {
    QPen qpen;
    QBrush qbrush;
    if (!vectorTools(d, pen, &qpen, &qbrush)) return;
    QPainterPath path;
    // Uses the DC's fill mode, as polygonSet does for the pixels, so overlapping polygons get the
    // same holes in both forms.
    path.setFillRule(d.dc->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const POINT* p = image.data();
    for (int k = 0; k < polygons; ++k) {
        path.moveTo(p[0].x + 0.5, p[0].y + 0.5);
        for (int i = 1; i < counts[k]; ++i)
            path.lineTo(p[i].x + 0.5, p[i].y + 0.5);
        path.closeSubpath();
        // The points of all polygons lie one after another in a single array, so the pointer moves
        // on by the count just used.
        p += counts[k];
    }
    recordPath(d, std::move(path), qpen, qbrush);
}

double screenAngle(double dx, double dy) {
    return std::atan2(-dy, dx); // counter-clockwise as seen, y growing downwards
}

// The counter-clockwise turn between two angles, in the range from 0 up to but not including a
// full circle. From 270 to 90 degrees the difference is -180, which becomes 180. Equal angles give
// 0, which arcFigure takes as the whole ellipse.
double ccwFrom(double from, double to) {
    double d = std::fmod(to - from, 2 * std::numbers::pi);
    return d < 0 ? d + 2 * std::numbers::pi : d;
}

// A styled pen's dashes run round a figure's one-pixel outline counter-clockwise, starting in
// the direction `from` (radians as seen on the screen) from the centre: the pixels are taken in
// the order of their direction, and the pattern carries on from `step`.
void strokeOutline(Stroke& out, const PixelSet& outline, QPointF centre, double from,
                   const Pen& pen, int* step) {
    std::vector<std::pair<double, QPoint>> pixels;
    for (const Band& band : outline.bands)
        for (int y = band.top; y < band.bottom; ++y)
            for (const Span& span : band.spans)
                for (int x = span.left; x < span.right; ++x)
                    pixels.emplace_back(
                        ccwFrom(from, screenAngle(x + 0.5 - centre.x(), y + 0.5 - centre.y())),
                        QPoint(x, y));
    std::stable_sort(pixels.begin(), pixels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : pixels)
        (dashOn(pen.style, (*step)++) ? out.on : out.gaps).push_back(entry.second);
}

BOOL closedFigure(HDC hdc, int left, int top, int right, int bottom, ShapeMaker make,
                  const void* extra) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    if (!d.surface.valid()) return TRUE;
    QRect box = imageRect(d, left, top, right, bottom);
    Pen pen = penOf(*d.dc);
    recordFigure(d, box, pen, make, extra);
    if (pen.styled() && make == rectOf) {
        // A styled frame runs once round the box from its top-left corner.
        Figure f;
        f.inside = PixelSet::fromQRect(box.adjusted(1, 1, -1, -1));
        drawFigure(d, f, Pen{});
        Stroke s;
        s.limit = d.surface.clip.bounds();
        int step = 0;
        QPoint corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
        for (int i = 0; i < 4; ++i)
            strokeLine(s, corners[i], corners[(i + 1) % 4], pen, &step);
        d.touch(drawStroke(d, s, pen));
        return TRUE;
    }
    Figure f = figureOf(box, pen, make, extra);
    if (pen.styled()) {
        // Ellipses and rounded rectangles: the dashes start at three o'clock.
        drawFigure(d, Figure{PixelSet{}, f.inside}, Pen{});
        Stroke s;
        int step = 0;
        strokeOutline(s, f.outline, QRectF(box).center(), 0, pen, &step);
        d.touch(drawStroke(d, s, pen));
        return TRUE;
    }
    drawFigure(d, f, pen);
    return TRUE;
}

// ---- Arcs, chords and pies --------------------------------------------------------------------

enum class ArcKind { Arc, Chord, Pie };

// Where the ray from the centre through (x, y) meets the ellipse.
QPoint onEllipse(double cx, double cy, double rx, double ry, double x, double y) {
    double dx = x - cx, dy = y - cy;
    // The centre itself has no direction; pointing right agrees with the zero angle screenAngle
    // yields there and avoids a division by zero.
    if (dx == 0 && dy == 0) dx = 1;
    // Scales the offset so that it lands on the curve. With both radii 10 and an offset of (30,
    // 40), the root is 5, t is 0.2 and the point lies at (6, 8) from the centre.
    double t = 1.0 / std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
    return QPoint(static_cast<int>(std::lround(cx + t * dx - 0.5)),
                  static_cast<int>(std::lround(cy + t * dy - 0.5)));
}

// The pixels of `set` whose centres pass `keep`.
template <typename Keep> PixelSet filtered(const PixelSet& set, Keep keep) {
    // Rebuilds the set row by row and tests each pixel at its centre, so the cost grows with the
    // area of the set.
    PixelSetBuilder b;
    for (const Band& band : set.bands)
        for (int y = band.top; y < band.bottom; ++y) {
            std::vector<Span> row;
            for (const Span& s : band.spans)
                for (int x = s.left; x < s.right; ++x)
                    if (keep(x + 0.5, y + 0.5)) {
                        // Neighbouring pixels that pass are joined into one span.
                        if (!row.empty() && row.back().right == x)
                            ++row.back().right;
                        else
                            row.push_back(Span{x, x + 1});
                    }
            b.addRow(y, std::move(row));
        }
    return b.take();
}

// The raster code's angles are directions from the centre; a path's arc takes the ellipse's
// parametric angle, the one whose point lies in that direction.
double parametricDegrees(double direction, double rx, double ry) {
    // For radii 20 and 10, the direction of 45 degrees becomes atan2(2, 1), about 63.4 degrees. On
    // a circle the angle comes out unchanged.
    return std::atan2(rx * std::sin(direction), ry * std::cos(direction)) * 180 / std::numbers::pi;
}

void recordArc(Drawing& d, ArcKind kind, const QRect& box, const Pen& pen, double from,
               double sweep) {
    QPen qpen;
    QBrush qbrush(Qt::NoBrush);
    if (!vectorTools(d, pen, &qpen, kind == ArcKind::Arc ? nullptr : &qbrush)) return;
    qpen.setCapStyle(Qt::FlatCap); // the raster arc ends where the rays cut the pen band
    // Set before the size check, so an empty arc also counts as handled and is not left to the
    // pixels.
    d.recorded = true;
    const QRectF r = figureRect(box, pen);
    if (r.width() <= 0 || r.height() <= 0) return;
    const bool whole = sweep == 0;
    const double start = parametricDegrees(from, r.width() / 2, r.height() / 2);
    double span = 360;
    if (!whole) {
        // Both angles come from atan2 and may lie on either side of the wrap. A start of 170 and
        // an end of -170 give -340, and adding 360 makes it the 20 degrees meant.
        span = parametricDegrees(from + sweep, r.width() / 2, r.height() / 2) - start;
        while (span <= 0)
            span += 360;
    }
    QPainterPath path;
    // Starting at the centre makes arcTo draw the first spoke, and closing the path draws the
    // second. A whole pie starts on the curve, so it shows no spoke.
    if (kind == ArcKind::Pie && !whole)
        path.moveTo(r.center());
    else
        path.arcMoveTo(r, start);
    path.arcTo(r, start, span);
    if (kind != ArcKind::Arc) path.closeSubpath();
    recordPath(d, std::move(path), qpen, qbrush);
}

BOOL arcFigure(HDC hdc, ArcKind kind, int left, int top, int right, int bottom, int x1, int y1,
               int x2, int y2) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    if (!d.surface.valid()) return TRUE;
    QRect box = imageRect(d, left, top, right, bottom);
    Pen pen = penOf(*d.dc);
    if (kind == ArcKind::Arc && !pen.visible) return TRUE;
    QPointF start = imagePointOf(d, POINT{x1, y1}), end = imagePointOf(d, POINT{x2, y2});
    double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
    double rx = std::max(0.5, box.width() / 2.0), ry = std::max(0.5, box.height() / 2.0);
    double a1 = screenAngle(start.x() - cx, start.y() - cy);
    double a2 = screenAngle(end.x() - cx, end.y() - cy);
    double sweep = ccwFrom(a1, a2);
    bool whole = sweep == 0;
    recordArc(d, kind, box, pen, a1, sweep);
    // The side of each ray (cross products) decides at once for pixels clearly off both rays;
    // only those within a hair of a ray take the angle itself.
    const double u1x = std::cos(a1), u1y = std::sin(a1);
    const double u2x = std::cos(a1 + sweep), u2y = std::sin(a1 + sweep);
    const bool narrow = sweep <= std::numbers::pi;
    auto inSector = [&](double x, double y) {
        if (whole) return true;
        const double vx = x - cx, vy = cy - y; // y up, as the angles are measured
        const double margin = 1e-7 * (std::abs(vx) + std::abs(vy));
        const double c1 = u1x * vy - u1y * vx, c2 = u2x * vy - u2y * vx;
        if (narrow) {
            if (c1 > margin && c2 < -margin) return true;
            if (c1 < -margin || c2 > margin) return false;
        } else {
            if (c1 > margin || c2 < -margin) return true;
            if (c1 < -margin && c2 > margin) return false;
        }
        return ccwFrom(a1, screenAngle(x - cx, y - cy)) <= sweep;
    };
    QPoint p1 = onEllipse(cx, cy, rx, ry, start.x(), start.y());
    QPoint p2 = onEllipse(cx, cy, rx, ry, end.x(), end.y());
    // The chord keeps the side of the straight line where the curve is.
    double mid = a1 + (whole ? 2 * std::numbers::pi : sweep) / 2;
    double mx = cx + rx * std::cos(mid), my = cy - ry * std::sin(mid);
    auto side = [&](double x, double y) {
        return (p2.x() + 0.5 - p1.x() - 0.5) * (y - p1.y() - 0.5) -
               (p2.y() + 0.5 - p1.y() - 0.5) * (x - p1.x() - 0.5);
    };
    double arcSide = side(mx, my);
    auto inChord = [&](double x, double y) {
        double s = side(x, y);
        return whole || s == 0 || (s > 0) == (arcSide > 0);
    };
    Figure f = figureOf(box, pen, ellipseOf, nullptr);
    // Only what can land on the surface is tested pixel by pixel (a box far larger than the
    // picture would otherwise cost its whole area).
    f.outline = combine(f.outline, d.surface.clip, RegionOp::And);
    f.inside = combine(f.inside, d.surface.clip, RegionOp::And);
    Figure part;
    if (kind == ArcKind::Chord) {
        part.outline = filtered(f.outline, inChord);
        part.inside = filtered(f.inside, inChord);
    } else {
        part.outline = filtered(f.outline, inSector);
        part.inside = filtered(f.inside, inSector);
    }
    if (pen.styled()) {
        // The arc from its start counter-clockwise, then the straight edges back to the start.
        Stroke s;
        int step = 0;
        strokeOutline(s, part.outline, QPointF(cx, cy), a1, pen, &step);
        if (kind != ArcKind::Arc && !whole) {
            QPoint centre(static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)));
            if (kind == ArcKind::Pie) {
                strokeLine(s, p2, centre, pen, &step);
                strokeLine(s, centre, p1, pen, &step);
            } else {
                strokeLine(s, p2, p1, pen, &step);
            }
        }
        PixelSet lines = setOf(s);
        part.inside = combine(part.inside, lines, RegionOp::Diff);
        part.inside = combine(part.inside, setOf(s.gaps), RegionOp::Diff);
        drawFigure(d, Figure{PixelSet{}, part.inside}, Pen{}, kind != ArcKind::Arc);
        d.touch(drawStroke(d, s, pen));
        return TRUE;
    }
    if (pen.visible && kind != ArcKind::Arc && !whole) {
        Stroke s;
        s.limit = d.surface.clip.bounds();
        int step = 0;
        QPoint centre(static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)));
        if (kind == ArcKind::Pie) {
            strokeLine(s, centre, p1, pen, &step);
            strokeLine(s, centre, p2, pen, &step);
        } else {
            strokeLine(s, p1, p2, pen, &step);
        }
        s.on.push_back(p1);
        s.on.push_back(p2);
        if (kind == ArcKind::Pie) s.on.push_back(centre);
        PixelSet lines = setOf(s);
        part.outline = combine(part.outline, lines, RegionOp::Or);
        part.inside = combine(part.inside, lines, RegionOp::Diff);
    }
    drawFigure(d, part, pen, kind != ArcKind::Arc);
    return TRUE;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

// Packs the old position into two 16-bit halves, x in the low one, so larger coordinates lose
// their upper bits. A result of 0 can mean failure or an old position of (0, 0).
DWORD MoveTo(HDC hdc, int x, int y) {
    POINT old{0, 0};
    if (!MoveToEx(hdc, x, y, &old)) return 0;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(old.x), static_cast<WORD>(old.y)));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.position;
    dc->state.position = POINT{x, y};
    // A new starting point restarts the dash pattern, while successive LineTo calls carry it on.
    dc->penStyleStep = 0;
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    POINT p = dc->state.position;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

BOOL LineTo(HDC hdc, int x, int y) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    POINT from = d.dc->state.position;
    d.dc->state.position = POINT{x, y};
    if (!d.surface.valid()) return TRUE;
    Pen pen = penOf(*d.dc);
    if (!pen.visible) return TRUE;
    recordLines(d, pen, {imagePointOf(d, from), imagePointOf(d, POINT{x, y})});
    Stroke s;
    s.limit = d.surface.clip.bounds();
    strokeLine(s, imagePointOf(d, from), imagePointOf(d, POINT{x, y}), pen, &d.dc->penStyleStep);
    d.touch(drawStroke(d, s, pen));
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    Drawing d(hdc);
    if (!d.dc || !points || count < 2) return FALSE;
    // Polyline leaves the current position alone.
    Pen pen = penOf(*d.dc);
    if (!d.surface.valid() || !pen.visible) return TRUE;
    std::vector<QPoint> path;
    for (int i = 0; i < count; ++i)
        path.push_back(imagePointOf(d, points[i]));
    recordLines(d, pen, path);
    Stroke s;
    s.limit = d.surface.clip.bounds();
    int step = 0;
    for (int i = 1; i < count; ++i)
        strokeLine(s, imagePointOf(d, points[i - 1]), imagePointOf(d, points[i]), pen, &step);
    d.touch(drawStroke(d, s, pen));
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
    Drawing d(hdc);
    if (!d.dc || !points || !counts || polygons <= 0) return FALSE;
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2) return FALSE;
        total += counts[i];
    }
    if (!d.surface.valid()) return TRUE;
    std::vector<POINT> image(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        QPoint p = imagePointOf(d, points[i]);
        image[static_cast<std::size_t>(i)] = POINT{p.x(), p.y()};
    }
    Pen pen = penOf(*d.dc);
    recordPolygons(d, pen, image, counts, polygons);
    Stroke s;
    s.limit = d.surface.clip.bounds();
    if (pen.visible) {
        const POINT* p = image.data();
        for (int k = 0; k < polygons; ++k) {
            int step = 0;
            for (int i = 0; i < counts[k]; ++i) {
                POINT a = p[i], b = p[(i + 1) % counts[k]];
                strokeLine(s, QPoint(a.x, a.y), QPoint(b.x, b.y), pen, &step);
            }
            p += counts[k];
        }
    }
    Figure f;
    f.outline = setOf(s);
    // A hollow brush paints nothing: the inside is not worked out at all.
    Fill brush;
    if (brushFill(*d.dc, d.surface, d.dc->state.brush, &brush)) {
        PixelSet inside = polygonSet(image.data(), counts, polygons, d.dc->state.polyFillMode);
        f.inside = combine(inside, f.outline, RegionOp::Diff);
        drawFigure(d, f, Pen{});
    }
    if (pen.visible) d.touch(drawStroke(d, s, pen, &f.outline));
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    // The address of the by-value count serves as an array of one entry.
    return PolyPolygon(hdc, points, &count, 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    return closedFigure(hdc, left, top, right, bottom, rectOf, nullptr);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return closedFigure(hdc, left, top, right, bottom, ellipseOf, nullptr);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return FALSE;
    // The corner size is scaled here because the shape makers work in image pixels. Passing the
    // address of this local is fine: closedFigure uses it during the call, and the recorded path
    // keeps the computed radii instead.
    QSize corner(widthToDevice(dc->state, width), widthToDevice(dc->state, height));
    return closedFigure(hdc, left, top, right, bottom, roundOf, &corner);
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    return arcFigure(hdc, ArcKind::Arc, left, top, right, bottom, x1, y1, x2, y2);
}

BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    return arcFigure(hdc, ArcKind::Chord, left, top, right, bottom, x1, y1, x2, y2);
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
    return arcFigure(hdc, ArcKind::Pie, left, top, right, bottom, x1, y1, x2, y2);
}

// Hands the caller the same pixels that thin lines are drawn with, in order from the first point.
// It needs no DC, so the coordinates are passed through without mapping.
void LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
    if (!proc) return;
    for (const QPoint& p : linePixels(x1, y1, x2, y2))
        proc(p.x(), p.y(), data);
}

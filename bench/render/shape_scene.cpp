/*
 * Fills the working page of Doc() with a repeatable mix of shapes and describes the same page as
 * SVG, so that two renderers can be timed on one picture. SetUpShapeScene builds records from a
 * table of kinds and gives them the payload their type needs; ShapeSceneSvg later walks that chain
 * and hands each record to the writer for its type. Both work on the global document, so the
 * caller must empty the page before building a scene and set zoom and origin before asking for the
 * SVG. The SVG is a fragment for the caller to wrap.
 */
#include "shape_scene.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "shapes/curve_trace.h"
#include "shapes/line_geometry.h"
#include "shapes/point_chain.h"

namespace {

// One row of the table: the record fields that set a kind apart, while position, size and colour
// are drawn at random.
struct Kind {
    std::int16_t type;
    // For filled rectangles and ellipses the low four bits choose the hatch (1 to 5) and the high
    // four the outline: 0x10 black, 0x20 the shape's own colour, 0 none. 0x13 is thus the third
    // hatch in a black outline. For lines it selects dashes or arrowheads.
    BYTE style;
    BYTE width;
    // Tenths of a degree: 450 is 45 degrees.
    std::int16_t rotation;
};

// Filled with a black outline, hatched (five hatches), outlined, rotated, round, pies, lines
// solid, dashed and with arrowheads, ruled areas, polygons (outlined, filled, open) and curves.
constexpr Kind kKinds[] = {
    {obj::kFilledRect, 0x10, 0, 0},
    {obj::kFilledRect, 0x11, 0, 0},
    {obj::kFilledRect, 0x12, 0, 0},
    {obj::kFilledRect, 0x13, 0, 0},
    {obj::kFilledRect, 0x14, 0, 0},
    {obj::kFilledRect, 0x15, 0, 0},
    {obj::kRectangle, 0, 10, 0},
    {obj::kFilledRect, 0x20, 5, 300},
    {obj::kFilledEllipse, 0x10, 0, 0},
    {obj::kFilledEllipse, 0x00, 0, 450},
    {obj::kEllipse, 0, 8, 0},
    {obj::kFilledRoundRect, 0x10, 0, 0},
    {obj::kFilledPie, 0x10, 0, 0},
    {obj::kLine, 0, 10, 0},
    {obj::kLine, 2, 5, 0},
    {obj::kLine, 7, 0, 0},
    {obj::kLine, 6, 10, 0},
    {obj::kRuledArea, 0x04, 0, 0},
    {obj::kPolygon, 0, 5, 0},
    {obj::kFilledPolygon, 0x10, 0, 0},
    {obj::kPolyline, 0, 0, 0},
    {obj::kSmoothCurve, 0, 5, 0},
};

// These types keep their vertices in a point chain and receive it with the Created message instead
// of having it set in the record.
bool isPointShape(std::int16_t type) {
    return type == obj::kPolygon || type == obj::kFilledPolygon || type == obj::kPolyline ||
           type == obj::kSmoothCurve;
}

// Six vertices round the box, or a curve of four anchors across it with its tangents placed.
HGLOBAL pointChain(std::int16_t type, LONG x, LONG y, LONG w, LONG h) {
    std::vector<POINT> points;
    if (type == obj::kSmoothCurve) {
        // The anchors lie at 0, 1/3, 2/3 and 3/3 of the width and alternate between top and
        // bottom. Each is entered twice, since every anchor is followed by its handle; the second
        // entry is a placeholder until PlaceHandles moves it.
        for (int k = 0; k < 4; ++k) {
            const POINT a{x + w * k / 3, y + (k % 2 ? h : 0)};
            points.push_back(a);
            points.push_back(a);
        }
        curve::PlaceHandles(points.data(), static_cast<int>(points.size()), 333);
    } else {
        for (int k = 0; k < 6; ++k) {
            // Vertices are 60 degrees apart and reach 0.3 or 0.5 of the box from its centre in
            // turn, so none leaves the box. With w = 1000, k = 0 lands at x + 800 and k = 3 at x.
            const double a = k * std::numbers::pi / 3;
            const double reach = k % 2 ? 0.5 : 0.3;
            points.push_back(POINT{x + w / 2 + static_cast<LONG>(w * reach * std::cos(a)),
                                   y + h / 2 + static_cast<LONG>(h * reach * std::sin(a))});
        }
    }
    return shape::NewPointChain(points);
}

// A COLORREF keeps red in its lowest byte, so the parts are taken out one by one and not printed
// as a single number: RGB(255, 128, 0) becomes #ff8000.
std::string colourText(COLORREF c) {
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return out;
}

std::string number(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.2f", v);
    return out;
}

// Packs two 16-bit values into a block of 4 bytes, the payload of round rectangles and pies. The
// block is returned unlocked and goes into the record's data handle.
HGLOBAL pair(std::int16_t a, std::int16_t b) {
    HGLOBAL block = GlobalAlloc(GHND, 4);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    bytes::putI16(p, a);
    bytes::putI16(p + 2, b);
    GlobalUnlock(block);
    return block;
}

// The index is the low half of the style byte. The order must match the tiles in hatchDefs; entry
// 0 is unused because 0 means no hatch.
const char* kHatchIds[] = {"", "cross", "diagcross", "vertical", "backward", "forward"};

// Each hatch is a tile of 8 x 8 pixels on white. userSpaceOnUse keeps the tile size fixed instead
// of scaling it with the shape; straight lines lie at 0.5 so that they cover one whole pixel.
std::string hatchDefs() {
    const char* lines[] = {
        "",
        "<path d='M0 0.5H8M0.5 0V8' stroke='#000' stroke-width='1'/>",
        "<path d='M0 0L8 8M8 0L0 8' stroke='#000' stroke-width='1'/>",
        "<path d='M0.5 0V8' stroke='#000' stroke-width='1'/>",
        "<path d='M0 0L8 8' stroke='#000' stroke-width='1'/>",
        "<path d='M0 8L8 0' stroke='#000' stroke-width='1'/>",
    };
    std::string s = "<defs>\n";
    for (int i = 1; i <= 5; ++i)
        s += std::string("<pattern id='") + kHatchIds[i] +
             "' width='8' height='8' patternUnits='userSpaceOnUse'><rect width='8' height='8' "
             "fill='#fff'/>" +
             lines[i] + "</pattern>\n";
    return s + "</defs>\n";
}

// Writes all kinds without a writer of their own: plain, hatched, round and rotated rectangles and
// the ellipses.
std::string rectangleSvg(const BYTE* r, const RECT& px) {
    const BYTE style = obj::style(r);
    const std::int16_t type = obj::type(r);
    const bool filled = type != obj::kRectangle && type != obj::kEllipse;
    const BYTE pattern = style & 0x0F;
    const std::string colour = colourText(obj::color(r));
    // Pattern values outside 1 to 5 fall back to the plain colour, which also keeps the index into
    // kHatchIds in range.
    std::string fill = !filled ? "none"
                       : pattern >= 1 && pattern <= 5
                           ? std::string("url(#") + kHatchIds[pattern] + ")"
                           : colour;
    // Line width 0 still draws one pixel, so the pen is never thinner than that.
    const double pen = std::max<LONG>(LineWidthPixels(obj::lineWidth(r)), 1);
    std::string stroke = !filled || (style & 0xF0) == 0x20 ? colour
                         : (style & 0xF0) == 0x10          ? std::string("#000")
                                                           : std::string("none");
    const double w = px.right - px.left, h = px.bottom - px.top;
    const double cx = px.left + w / 2, cy = px.top + h / 2;
    std::string shape;
    std::string common =
        "fill='" + fill + "' stroke='" + stroke + "' stroke-width='" + number(pen) + "'";
    // The record's angle counts the other way round from SVG's, hence the minus: 300 becomes
    // rotate(-30) about the centre of the box.
    if (obj::rotation(r) != 0)
        common += " transform='rotate(" + number(-obj::rotation(r) / 10.0) + " " + number(cx) +
                  " " + number(cy) + ")'";
    // SVG centres a stroke on the outline, so the shape shrinks by half a pen on each side to stay
    // in its box: width 100 with a pen of 4 gives rx 48, and the stroke ends at 50.
    if (type == obj::kFilledEllipse || type == obj::kEllipse)
        return "<ellipse cx='" + number(cx) + "' cy='" + number(cy) + "' rx='" +
               number(w / 2 - pen / 2) + "' ry='" + number(h / 2 - pen / 2) + "' " + common +
               "/>\n";
    const std::string rounded = type == obj::kFilledRoundRect ? " rx='15' ry='15'" : "";
    return "<rect x='" + number(px.left + pen / 2) + "' y='" + number(px.top + pen / 2) +
           "' width='" + number(w - pen) + "' height='" + number(h - pen) + "'" + rounded + " " +
           common + "/>\n";
}

// Draws the fixed wedge from -45 degrees to 0, the same pair SetUpShapeScene stores in every pie;
// changing one means changing the other.
std::string pieSvg(const BYTE* r, const RECT& px) {
    const double cx = (px.left + px.right) / 2.0, cy = (px.top + px.bottom) / 2.0;
    const double rx = (px.right - px.left) / 2.0, ry = (px.bottom - px.top) / 2.0;
    // Angles start at the top and grow counter-clockwise: 0 is the topmost point and -450 lies to
    // the upper right. The arc from there back to the top is therefore drawn with sweep flag 0.
    auto at = [&](double tenths) {
        const double a = tenths * std::numbers::pi / 1800;
        return number(cx - rx * std::sin(a)) + " " + number(cy - ry * std::cos(a));
    };
    return "<path d='M" + number(cx) + " " + number(cy) + "L" + at(-450) + "A" + number(rx) + " " +
           number(ry) + " 0 0 0 " + at(0) + "Z' fill='" + colourText(obj::color(r)) +
           "' stroke='#000'/>\n";
}

std::string lineSvg(const BYTE* r) {
    shape::LinePoints pts;
    // A record whose end points cannot be read adds nothing to the picture.
    if (!shape::ReadLinePoints(r, pts)) return {};
    const shape::PointF a = shape::ToView(pts.start), b = shape::ToView(pts.end);
    const double pen = std::max<LONG>(LineWidthPixels(obj::lineWidth(r)), 1);
    std::string dash;
    const std::vector<LONG>& pattern = shape::DashPattern(obj::style(r));
    if (!pattern.empty()) {
        dash = " stroke-dasharray='";
        // Dash lengths are kept in document units and follow the zoom, so they are converted to
        // pixels one by one.
        for (LONG u : pattern)
            dash += number(static_cast<double>(DocToPixelX(u))) + " ";
        dash += "'";
    }
    // The two markers are defined in ShapeSceneSvg, and their ids must agree with the ones used
    // here.
    const std::string marker = shape::IsArrowKind(obj::style(r))
                                   ? " marker-end='url(#head)' marker-start='url(#tail)'"
                                   : "";
    return "<line x1='" + number(a.x) + "' y1='" + number(a.y) + "' x2='" + number(b.x) + "' y2='" +
           number(b.y) + "' stroke='" + colourText(obj::color(r)) + "' stroke-width='" +
           number(pen) + "'" + dash + marker + "/>\n";
}

std::string pointsText(const std::vector<POINT>& points) {
    std::string s;
    for (const POINT& p : points) {
        const shape::PointF v = shape::ToView(p);
        s += number(v.x) + "," + number(v.y) + " ";
    }
    return s;
}

// A polyline stays open, while SVG closes a polygon by itself. Only the filled type takes the
// colour as its fill and a black outline; the others are outlined in their colour.
std::string polygonSvg(const BYTE* r) {
    const std::vector<POINT> points = shape::ReadPoints(obj::dataHandle(r));
    const std::string colour = colourText(obj::color(r));
    const double pen = std::max<LONG>(LineWidthPixels(obj::lineWidth(r)), 1);
    const std::int16_t type = obj::type(r);
    const std::string element = type == obj::kPolyline ? "polyline" : "polygon";
    const std::string fill = type == obj::kFilledPolygon ? colour : "none";
    const std::string stroke = type == obj::kFilledPolygon ? "#000" : colour;
    return "<" + element + " points='" + pointsText(points) + "' fill='" + fill + "' stroke='" +
           stroke + "' stroke-width='" + number(pen) + "'/>\n";
}

std::string curveSvg(const BYTE* r) {
    const std::vector<POINT> points = shape::ReadPoints(obj::dataHandle(r));
    // The points are converted to the view first, so the control points are worked out in pixels.
    std::vector<curve::PointD> view;
    for (const POINT& p : points) {
        const shape::PointF v = shape::ToView(p);
        view.push_back(curve::PointD{v.x, v.y});
    }
    // One segment needs two anchors with their handles, which makes four entries.
    if (view.size() < 4) return {};
    std::string d = "M" + number(view[0].x) + " " + number(view[0].y);
    // Steps by one anchor and its handle, so each segment starts where the last one ended: the 8
    // entries of pointChain give k = 0, 2 and 4, three segments.
    for (std::size_t k = 0; k + 3 < view.size(); k += 2) {
        const curve::Bezier b =
            curve::SegmentControls(view[k], view[k + 1], view[k + 2], view[k + 3]);
        d += "C";
        // Point 0 of the Bezier is left out because the path already stands there.
        for (int i = 1; i <= 3; ++i)
            d += number(b.p[i].x) + " " + number(b.p[i].y) + " ";
    }
    const double pen = std::max<LONG>(LineWidthPixels(obj::lineWidth(r)), 1);
    return "<path d='" + d + "' fill='none' stroke='" + colourText(obj::color(r)) +
           "' stroke-width='" + number(pen) + "'/>\n";
}

std::string ruledSvg(const BYTE* r, const RECT& px) {
    std::string s;
    // Rules are 5 mm apart. At least one pixel is needed, or the loop below would not advance.
    const LONG step = std::max<LONG>(DocToPixelY(500), 1);
    // The first rule lies one step below the top and the last still fits in the box: top 10,
    // bottom 110 and step 30 give 40, 70 and 100.
    for (LONG y = px.top + step; y + 1 <= px.bottom; y += step)
        s += "<rect x='" + std::to_string(px.left) + "' y='" + std::to_string(y) + "' width='" +
             std::to_string(px.right - px.left) + "' height='1' fill='" +
             colourText(obj::color(r)) + "'/>\n";
    return s;
}

} // namespace

int ShapeKindCount() {
    return static_cast<int>(std::size(kKinds));
}

// The index is not checked; callers keep it between 0 and ShapeKindCount() - 1.
std::string ShapeKindName(int k) {
    const Kind& kind = kKinds[static_cast<std::size_t>(k)];
    char out[64];
    std::snprintf(out, sizeof out, "type %d style 0x%02x width %d rotation %d", kind.type,
                  kind.style, kind.width, kind.rotation);
    return out;
}

// Appends count shapes to the working page. A negative only cycles through the table, so 2,000
// shapes give 91 of each of the first 20 kinds and 90 of the last two; otherwise every shape is of
// that one kind.
void SetUpShapeScene(int count, int only) {
    DocumentRecord& d = Doc();
    // Each shape draws seven random numbers whatever its kind, so with this fixed seed shape i
    // gets the same box and colour in every scene and kinds can be compared.
    std::mt19937 random(11);
    for (int i = 0; i < count; ++i) {
        const Kind& k = kKinds[only >= 0 ? static_cast<std::size_t>(only)
                                         : static_cast<std::size_t>(i) % std::size(kKinds)];
        BYTE r[obj::kSize] = {};
        const LONG x = static_cast<LONG>(random() % 15000) - 2000;
        const LONG y = static_cast<LONG>(random() % 26000) - 2000;
        const LONG w = 300 + static_cast<LONG>(random() % 3000);
        const LONG h = 300 + static_cast<LONG>(random() % 3000);
        obj::setId(r, i + 1);
        obj::setType(r, k.type);
        obj::setBounds(r, RECT{x, y, x + w, y + h});
        obj::setColor(r, RGB(random() % 256, random() % 256, random() % 256));
        obj::setLineWidth(r, k.width);
        obj::setStyle(r, k.style);
        obj::setRotation(r, k.rotation);
        if (k.type == obj::kFilledRoundRect) obj::setDataHandle(r, pair(166, 166));
        if (k.type == obj::kFilledPie) obj::setDataHandle(r, pair(-450, 0));
        // The record goes into the chain first, because the handler must work on the stored copy
        // and not on the local buffer. The points travel as the message's parameter.
        if (isPointShape(k.type)) {
            ChainAppend(d.currentPage.objects, r, obj::kSize);
            DispatchObjectMessage(ChainLast(d.currentPage.objects), objmsg::Created,
                                  pointChain(k.type, x, y, w, h), nullptr);
            continue;
        }
        // A line has its points before it is appended. It falls only a third of the box's height,
        // so its bounds are worked out again from the points, on the stored record.
        if (k.type == obj::kLine) {
            obj::setDataHandle(r, shape::NewLineChain(POINT{x, y}, POINT{x + w, y + h / 3}));
            ChainAppend(d.currentPage.objects, r, obj::kSize);
            shape::RecomputeLineBounds(ChainLast(d.currentPage.objects));
            continue;
        }
        ChainAppend(d.currentPage.objects, r, obj::kSize);
    }
}

std::string ShapeSceneSvg() {
    // The hatches and markers are defined ahead of the shapes that refer to them by id.
    std::string s = hatchDefs();
    // Each marker's reference point is its tip, so the arrowheads end exactly at the line's ends.
    // Markers scale with the stroke width by default.
    s += "<defs><marker id='head' markerWidth='3' markerHeight='2' refX='3' refY='1' "
         "orient='auto'><path d='M0 0L3 1L0 2Z'/></marker><marker id='tail' markerWidth='3' "
         "markerHeight='2' refX='0' refY='1' orient='auto'><path d='M3 0L0 1L3 2Z'/></marker>"
         "</defs>\n";
    // Chain order is kept, so shapes that overlap cover each other in the order of their records.
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item)) {
        const RECT px = DocRectToView(obj::bounds(item));
        switch (obj::type(item)) {
        case obj::kLine:
            s += lineSvg(item);
            break;
        case obj::kFilledPie:
            s += pieSvg(item, px);
            break;
        case obj::kRuledArea:
            s += ruledSvg(item, px);
            break;
        case obj::kPolygon:
        case obj::kFilledPolygon:
        case obj::kPolyline:
            s += polygonSvg(item);
            break;
        case obj::kSmoothCurve:
            s += curveSvg(item);
            break;
        default:
            s += rectangleSvg(item, px);
            break;
        }
    }
    return s;
}

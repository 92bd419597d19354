// Region objects, region drawing and the DC's clip region.
#include <memory>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/tools.h"
#include "platform/gdi/vector_band.h"

namespace platform::gdi {
namespace {

// Keeps regions as pixel sets of bands and spans behind object handles, paints them, and maintains
// the clip of a device context. Calls on a handle reach the stored set through regionOf, and many
// report the outcome as empty, one rectangle or complex. Clip calls given coordinates map them
// from logical to device pixels and store a new set through setClip. Three coordinate spaces meet
// here: logical, device, and surface, which is device plus the surface origin. Stored regions and
// clips are used as device coordinates, so painting and visibility tests add that origin first.
int kindOf(const PixelSet& s) {
    if (s.empty()) return NULLREGION;
    return s.bands.size() == 1 && s.bands.front().spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Returns a pointer into the stored object, so writing through it changes the region behind the
// handle. It is null when the handle does not name a region, and callers test for that.
PixelSet* regionOf(HRGN h) {
    GdiObject* o = findObject(h, ObjectKind::Region);
    return o ? &o->region : nullptr;
}

HRGN addRegion(PixelSet set) {
    GdiObject o;
    o.kind = ObjectKind::Region;
    o.region = std::move(set);
    return addObject(std::move(o));
}

RECT toRect(const QRect& r) {
    if (r.isEmpty()) return RECT{0, 0, 0, 0};
    // QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it. A
    // QRect at (2, 3) of size 4 by 5 has right 5 and bottom 7 and becomes {2, 3, 6, 8}.
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Everything the DC may draw on, in device coordinates (without its own clip region).
PixelSet reachable(HDC hdc) {
    Drawing d(hdc);
    d.recorded = true; // a question: nothing is drawn
    if (!d.surface.image) return PixelSet{};
    PixelSet base = d.reach;
    // The reach is held in surface coordinates, so taking the origin off brings it back to the
    // device coordinates that clips use.
    base.offset(-d.surface.origin.x(), -d.surface.origin.y());
    return base;
}

// The DC's clip region, or all it can reach when it has none.
PixelSet currentClip(HDC hdc, const DeviceContext& dc) {
    if (dc.state.clip) return *dc.state.clip;
    return reachable(hdc);
}

int setClip(DeviceContext& dc, PixelSet set) {
    // The kind is read before the set is moved from on the next line.
    int kind = kindOf(set);
    // A new constant set replaces the pointer and the old one is not edited, so any other holder
    // of the previous pointer still sees its own clip unchanged.
    dc.state.clip = std::make_shared<const PixelSet>(std::move(set));
    return kind;
}

// A logical rectangle as device pixels, corners sorted.
PixelSet deviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
    // Sorting has to follow the mapping: an axis that runs the other way can swap corners that
    // were in order as logical values.
    POINT a = toDevice(dc.state, POINT{left, top});
    POINT b = toDevice(dc.state, POINT{right, bottom});
    return PixelSet::rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                          std::max(a.y, b.y));
}

// Draws a device-coordinate pixel set with a fill.
BOOL paintSet(HDC hdc, const PixelSet& set, HBRUSH brush, bool invert) {
    Drawing d(hdc);
    if (!d.dc) return FALSE;
    // With a DC but no valid surface there is nothing to paint, which counts as success; only an
    // unknown DC gives FALSE.
    if (!d.surface.valid()) return TRUE;
    PixelSet area = set;
    area.offset(d.surface.origin.x(), d.surface.origin.y());
    if (invert) {
        fillSet(d.surface, area, Fill::of(0), R2_NOT);
    } else {
        Fill fill;
        if (!brushFill(*d.dc, d.surface, brush, &fill)) return TRUE;
        // Only solid fills are also recorded as vectors; inversions and other fills reach the
        // surface as pixels alone.
        if (fill.solid && wantsVectors(d))
            recordVector(d, [shape = regionOf(area), colour = QColor(fill.color)](QPainter& p) {
                // The clip gives the fill its shape, since the bounding rectangle alone would also
                // colour the gaps. Intersecting keeps whatever clip the painter already has.
                p.setClipRegion(shape, Qt::IntersectClip);
                p.fillRect(shape.boundingRect(), colour);
            });
        fillSet(d.surface, area, fill, R2_COPYPEN);
    }
    d.touch(area.bounds());
    return TRUE;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return addRegion(PixelSet::rect(std::min(left, right), std::min(top, bottom),
                                    std::max(left, right), std::max(top, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : 0;
}

// Replaces the contents behind an existing handle, so the handle stays the same. A handle that
// names no region is ignored.
void SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (PixelSet* s = regionOf(region))
        *s = PixelSet::rect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    return addRegion(ellipseSet(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                std::max(top, bottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT* r) {
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    return addRegion(roundRectSet(std::min(left, right), std::min(top, bottom),
                                  std::max(left, right), std::max(top, bottom), width, height));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // One polygon is a list of one, with the address of the local count serving as the counts
    // array. The null check on points happens in the called function.
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode) {
    if (!points || !counts || polygons <= 0) return 0;
    // One polygon with fewer than two points rejects the whole call, before any region object is
    // made.
    for (int i = 0; i < polygons; ++i)
        if (counts[i] < 2) return 0;
    return addRegion(polygonSet(points, counts, polygons, fillMode));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    PixelSet* d = regionOf(dest);
    PixelSet* sa = regionOf(a);
    // All checks come before the first write, so a call that returns ERROR leaves dest as it was.
    if (!d || !sa || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    // Copying needs only the first source, so b is not looked up and may be 0.
    if (mode == RGN_COPY) {
        *d = *sa;
        return kindOf(*d);
    }
    PixelSet* sb = regionOf(b);
    if (!sb) return ERROR;
    // The table follows the order of the mode values from RGN_AND on. RGN_COPY has already
    // returned, so mode - RGN_AND stays within 0 to 3. The combination is complete before it is
    // assigned, so dest may be the same region as a or b.
    static constexpr RegionOp ops[] = {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff};
    *d = combine(*sa, *sb, ops[mode - RGN_AND]);
    return kindOf(*d);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    PixelSet *sa = regionOf(a), *sb = regionOf(b);
    // Two handles that name no region compare as FALSE, not as equal.
    return sa && sb && *sa == *sb ? TRUE : FALSE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
    PixelSet* s = regionOf(region);
    if (!s) return ERROR;
    // The distances are added as they are, without the DC mapping that OffsetClipRgn applies.
    s->offset(dx, dy);
    return kindOf(*s);
}

int GetRgnBox(HRGN region, RECT* box) {
    PixelSet* s = regionOf(region);
    if (!s || !box) return ERROR;
    *box = toRect(s->bounds());
    return kindOf(*s);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    PixelSet* s = regionOf(region);
    return s && s->contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* r) {
    PixelSet* s = regionOf(region);
    if (!s || !r) return FALSE;
    PixelSet rect = PixelSet::rect(r->left, r->top, r->right, r->bottom);
    // One shared pixel is enough; the rectangle need not lie wholly inside the region.
    return combine(*s, rect, RegionOp::And).empty() ? FALSE : TRUE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    PixelSet* s = regionOf(region);
    return s ? paintSet(hdc, *s, brush, false) : FALSE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = findDc(hdc);
    return dc ? FillRgn(hdc, region, dc->state.brush) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
    PixelSet* s = regionOf(region);
    return s ? paintSet(hdc, *s, 0, true) : FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    PixelSet* s = regionOf(region);
    if (!s || width < 1 || height < 1) return FALSE;
    // The inside that stays: the pixels whose neighbours `width` to the sides and `height`
    // up and down (and at the corners) are all in the region.
    const int offsets[8][2] = {{-width, 0},      {width, 0},        {0, -height},
                               {0, height},      {-width, -height}, {width, -height},
                               {-width, height}, {width, height}};
    // Each shifted copy starts from the untouched region, so shifts do not add up. For a 10 by 10
    // square with width 2 and height 1, the inside left is x 2 to 7 and y 1 to 8, 48 pixels, and
    // the frame is the other 52. A region too thin to have an inside is painted whole.
    PixelSet inner = *s;
    for (const auto& o : offsets) {
        PixelSet moved = *s;
        moved.offset(o[0], o[1]);
        inner = combine(inner, moved, RegionOp::And);
    }
    return paintSet(hdc, combine(*s, inner, RegionOp::Diff), brush, false);
}

int SelectClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return ERROR;
    // Handle 0 removes the clip, while a nonzero handle that names no region is an error and
    // leaves the clip alone.
    if (!region) {
        dc->state.clip.reset();
        return kindOf(reachable(hdc));
    }
    PixelSet* s = regionOf(region);
    if (!s) return ERROR;
    // The set is copied into the DC, so later changes to the region object do not move the clip.
    return setClip(*dc, *s);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return ERROR;
    PixelSet rect = deviceRect(*dc, left, top, right, bottom);
    // Without a clip the DC starts from all it can reach, and the result is then stored as its own
    // clip. The stored set is not recomputed if the reach changes later.
    return setClip(*dc, combine(currentClip(hdc, *dc), rect, RegionOp::And));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return ERROR;
    PixelSet rect = deviceRect(*dc, left, top, right, bottom);
    return setClip(*dc, combine(currentClip(hdc, *dc), rect, RegionOp::Diff));
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return ERROR;
    PixelSet moved = currentClip(hdc, *dc);
    // Mapping both the origin and the distance and subtracting cancels any origin shift and leaves
    // only the scale. If x maps to 2x + 30, a dx of 5 gives 40 - 30 = 10 pixels.
    POINT a = toDevice(dc->state, POINT{0, 0}), b = toDevice(dc->state, POINT{dx, dy});
    moved.offset(b.x - a.x, b.y - a.y);
    return setClip(*dc, std::move(moved));
}

int GetClipBox(HDC hdc, RECT* box) {
    DeviceContext* dc = findDc(hdc);
    if (!dc || !box) return ERROR;
    PixelSet area = reachable(hdc);
    // The reach leaves out the DC's own clip and a stored clip may extend past the reach, so the
    // visible area is what both share.
    if (dc->state.clip) area = combine(area, *dc->state.clip, RegionOp::And);
    QRect b = area.bounds();
    if (b.isEmpty()) {
        *box = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // The far corner is made exclusive before mapping. The mapped corners are then sorted, as the
    // mapping may flip an axis.
    POINT p[2] = {{b.left(), b.top()}, {b.right() + 1, b.bottom() + 1}};
    DPtoLP(hdc, p, 2);
    *box = RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                std::max(p[0].y, p[1].y)};
    return kindOf(area);
}

BOOL PtVisible(HDC hdc, int x, int y) {
    Drawing d(hdc);
    d.recorded = true; // a question: nothing is drawn
    if (!d.dc || !d.surface.image) return FALSE;
    POINT p = toDevice(d.dc->state, POINT{x, y});
    // The surface clip is in surface coordinates, hence the origin added to the mapped point.
    return d.surface.clip.contains(p.x + d.surface.origin.x(), p.y + d.surface.origin.y()) ? TRUE
                                                                                           : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* r) {
    Drawing d(hdc);
    d.recorded = true; // a question: nothing is drawn
    if (!d.dc || !r || !d.surface.image) return FALSE;
    PixelSet rect = deviceRect(*d.dc, r->left, r->top, r->right, r->bottom);
    rect.offset(d.surface.origin.x(), d.surface.origin.y());
    // A single visible pixel of the mapped rectangle is enough for TRUE.
    return combine(d.surface.clip, rect, RegionOp::And).empty() ? FALSE : TRUE;
}

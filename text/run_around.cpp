/*
 * Works out which part of a text line stays free of the page objects that interact with text, and
 * lays text boxes out again when such an object changes place. The layout reaches
 * RunAroundLineLimits through the provider that InstallRunAround sets; it finds the active text's
 * box in the object chain, collects the interacting objects and lets FindFreeInterval narrow the
 * line against them. Objects are kept in document units and lines in text units from the box's
 * corner, so comparisons convert first. A box that no object touches is marked kBoxNoRunAround and
 * skips the search until RelayoutBoxesUnder clears the mark.
 */
#include "text/run_around.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/user/update.h"
#include "text/chains.h"
#include "text/layout.h"
#include "text/storage.h"

namespace text {
namespace {

// Chain that replaces the current page's objects while g_pageSet is true.
HGLOBAL g_page = 0;
bool g_pageSet = false;

// Inverse of the factor 0.03 in unitsBetween: 30 text units give 1000 document units.
LONG toDocumentUnits(LONG textUnits) {
    return RoundToInt(textUnits * (100.0 / 3.0));
}

bool isEllipse(const BYTE* r) {
    const std::int16_t t = obj::type(r);
    return t == obj::kEllipse || t == obj::kFilledEllipse;
}

// The horizontal extent of an ellipse inside the band [y0, y1]: the narrowest for a line that
// must lie inside it, the widest for one that must clear it.
bool ellipseExtent(const RECT& e, LONG y0, LONG y1, bool inside, LONG& left, LONG& right) {
    const double a = (static_cast<double>(e.right) - e.left) / 2;
    const double b = (static_cast<double>(e.bottom) - e.top) / 2;
    if (a <= 0 || b <= 0) return false;
    const double cx = (static_cast<double>(e.left) + e.right) / 2;
    const double cy = (static_cast<double>(e.top) + e.bottom) / 2;
    // Half width of the ellipse at height y. At or beyond the top and bottom it is 0, which also
    // keeps the square root away from negative values.
    auto half = [&](double y) {
        const double t = (y - cy) / b;
        return std::abs(t) >= 1 ? 0.0 : a * std::sqrt(1 - t * t);
    };
    // The ellipse narrows steadily away from its centre, so the two band edges decide, except that
    // a band across the centre meets the full half axis. With a = 100, b = 50, cy = 50 and the
    // band 10 to 20, the half widths are 60 and 80: text inside gets 60, text outside must clear
    // 80.
    double h = 0;
    if (inside)
        h = std::min(half(y0), half(y1));
    else
        h = (y0 <= cy && cy <= y1) ? a : std::max(half(y0), half(y1));
    left = RoundToInt(cx - h);
    right = RoundToInt(cx + h);
    return true;
}

enum class Extent { Bounds, Outline, Missing };

// The object's outline within the band, in document units: Bounds to use its rectangle, Missing
// when its outline (a slanted edge, a polygon) does not reach into the band at all.
Extent outlineExtent(const RunAroundObject& o, LONG y0, LONG y1, bool inside, LONG& left,
                     LONG& right) {
    // Left and right are written only when the result is Outline; for Bounds and Missing the
    // caller's preset values stay in force. A rotated ellipse that does not answer the message is
    // treated as its bounding rectangle.
    if (!o.record) return Extent::Bounds;
    OutlineBand band{y0, y1, inside, 0, 0};
    if (DispatchObjectMessage(o.record, objmsg::GetOutlinePolygon, 0, &band) != 0) {
        if (band.right < band.left) return Extent::Missing;
        left = band.left;
        right = band.right;
        return Extent::Outline;
    }
    if (isEllipse(o.record) && obj::rotation(o.record) == 0 &&
        ellipseExtent(o.bounds, y0, y1, inside, left, right))
        return Extent::Outline;
    return Extent::Bounds;
}

// Horizontal extent with the clearance (avoid) or inset (fill) applied.
// Worked out in 64 bits: bounds read from a file may lie anywhere in the 32-bit range.
void withMargin(bool avoid, LONG& left, LONG& right) {
    const std::int64_t l = left;
    const std::int64_t r = right;
    const std::int64_t m = kRunAroundMargin;
    auto narrow = [](std::int64_t v) {
        return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    if (avoid) {
        left = narrow(l - m);
        // An inset that would use up the whole width collapses to the midpoint, so left never
        // passes right.
        right = narrow(r + m);
    } else if (r - l <= 2 * m) {
        left = right = narrow(l + (r - l) / 2);
    } else {
        left = narrow(l + m);
        right = narrow(r - m);
    }
}

// Progress of one search. The band is the line's height in document units, for outlines; left and
// right are the interval still free, in text units from the box's left edge. It refers to the
// caller's line, which must outlive it.
struct Scan {
    const RunAroundLine& line;
    LONG boxHeightTU;
    LONG bandTop;
    LONG bandBottom;
    LONG left;
    LONG right;
    bool touched = false;
};

LONG clampedSum(LONG a, LONG b) {
    return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// Differences of stored coordinates need 33 bits; in text units they fit again.
LONG unitsBetween(LONG from, LONG to) {
    // The clamp comes before the rounding so that the result fits a LONG even for coordinates at
    // opposite ends of the range.
    const double units = static_cast<double>(std::int64_t{to} - from) * 0.03;
    return RoundToInt(std::clamp(units, -1e9, 1e9));
}
LONG xInBox(const Scan& s, LONG x) {
    return unitsBetween(s.line.box.left, x);
}
LONG yInBox(const Scan& s, LONG y) {
    return unitsBetween(s.line.box.top, y);
}

// One object against the interval; true when the scan must start again.
bool applyObject(Scan& s, const RunAroundObject& o) {
    bool avoid = o.avoid;
    LONG l = o.bounds.left, r = o.bounds.right;
    // A first test with the bounding rectangle spares the outline query for objects that miss the
    // line. The margin widens or insets only horizontally; top and bottom are compared without it.
    withMargin(avoid, l, r);
    LONG ol = xInBox(s, l), orr = xInBox(s, r);
    const LONG ot = yInBox(s, o.bounds.top), ob = yInBox(s, o.bounds.bottom);
    const bool horizontal = ol < s.right && orr > s.left;
    const bool vertical = ot < s.line.bottom && ob > s.line.top;
    if (!(horizontal && vertical)) {
        // An object elsewhere in the box still counts as touching, because a later line may meet
        // it and the box must not be marked as free of run-around.
        if (ol < s.line.widthTU && orr > 0 && ot < s.boxHeightTU && ob > 0) s.touched = true;
        return false;
    }
    s.touched = true;
    // A line that reaches beyond a filled object's top or bottom goes round it instead.
    if (!avoid && (s.line.top < ot || s.line.bottom > ob)) avoid = true;
    l = o.bounds.left;
    r = o.bounds.right;
    if (outlineExtent(o, s.bandTop, s.bandBottom, !avoid, l, r) == Extent::Missing && avoid)
        return false;
    withMargin(avoid, l, r);
    ol = xInBox(s, l);
    orr = xInBox(s, r);
    // A filled object confines the line to its inside. This only shrinks the interval, so objects
    // already checked need no second look.
    if (!avoid) {
        s.left = std::max(s.left, ol);
        s.right = std::min(s.right, orr);
        return false;
    }
    // The obstacle covers the start, so the line begins behind it and the right end opens again,
    // since earlier cuts may now lie to the left. With width 300 and obstacles at 20 to 120 and
    // -10 to 50, the first cuts right to 20, the second moves left to 50, and the rescan moves
    // left to 120, giving 120 to 300. Left grows with every restart, so the scan ends.
    if (ol <= s.left && s.left < orr) {
        s.left = orr;
        s.right = s.line.widthTU;
        return true;
    }
    // The obstacle begins within the interval: only the piece before it is kept, and the space
    // behind it needs another call with a larger startX.
    if (ol > s.left && ol < s.right) s.right = ol;
    return false;
}

// Smallest upright rectangle around the rotated object. The angle is in tenths of a degree about
// the centre: at 900, a box from (0, 0) to (200, 100) becomes (50, -50) to (150, 150). Lines keep
// their stored bounds.
RECT rotatedBounds(const BYTE* r) {
    const RECT b = obj::bounds(r);
    const std::int16_t angle = obj::rotation(r);
    if (angle == 0 || obj::type(r) == obj::kLine) return b;
    const double cx = (static_cast<double>(b.left) + b.right) / 2;
    const double cy = (static_cast<double>(b.top) + b.bottom) / 2;
    const double a = angle / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(a), sn = std::sin(a);
    const double xs[4] = {double(b.left), double(b.right), double(b.right), double(b.left)};
    const double ys[4] = {double(b.top), double(b.top), double(b.bottom), double(b.bottom)};
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    for (int i = 0; i < 4; ++i) {
        const double dx = xs[i] - cx, dy = ys[i] - cy;
        const double x = cx + dx * c + dy * sn, y = cy - dx * sn + dy * c;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return RECT{RoundToInt(minX), RoundToInt(minY), RoundToInt(maxX), RoundToInt(maxY)};
}

HGLOBAL runAroundChain() {
    return g_pageSet ? g_page : Doc().currentPage.objects;
}

// Finds the text box whose data handle is the active state; null when no text is active or its box
// is not in this chain.
BYTE* recordOfActive(HGLOBAL objects) {
    const HGLOBAL state = ActiveHandle();
    if (!state) return nullptr;
    for (BYTE* r = ChainFirst(objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::type(r) == obj::kTextBox && obj::dataHandle(r) == state)
            return r;
    return nullptr;
}

// Rectangles that merely share an edge do not overlap.
bool overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT widened(RECT r, LONG by) {
    auto moved = [](LONG v, std::int64_t d) {
        return static_cast<LONG>(std::clamp<std::int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    return RECT{moved(r.left, -by), moved(r.top, -by), moved(r.right, by), moved(r.bottom, by)};
}

// A box laid out again from scratch: run-around short-cut, cached heights and layout gone.
void relayoutBox(BYTE* r) {
    const HGLOBAL state = obj::dataHandle(r);
    ActivateText(state);
    if (ActiveHandle() != state) return;
    // RunAroundLineLimits sets this mark when it finds no object in the box; left in place, it
    // would hide an object that has just arrived. The state must be active first, as the two calls
    // below work on the active one.
    SetOptions(state, GetOptions(state) & ~kBoxNoRunAround);
    ClearParagraphHeights();
    InvalidateLayoutCache();
    ActiveText().overflowY = kOverflowUnknown;
    const LONG id = obj::id(r);
    FlowOverflow(r, Doc().currentPage.number);
    // The flow may have resized the box; its record is looked up again.
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::id(item) == id && Doc().viewWindow) {
            RECT v = DocRectToView(obj::bounds(item));
            InvalidateRect(Doc().viewWindow, &v, FALSE);
        }
}

} // namespace

FreeInterval FindFreeInterval(const RunAroundLine& line, LONG startX,
                              const std::vector<RunAroundObject>& objects) {
    FreeInterval f;
    if (startX >= line.widthTU) {
        f.right = line.widthTU;
        return f;
    }
    Scan s{line,
           unitsBetween(line.box.top, line.box.bottom),
           clampedSum(line.box.top, toDocumentUnits(line.top)),
           clampedSum(line.box.top, toDocumentUnits(line.bottom)),
           startX,
           line.widthTU};
    // A restart goes back to the first object, because the moved interval may now meet objects
    // that were passed over. An interval that closes ends the loop early; the object that closed
    // it has already set touched.
    for (std::size_t i = 0; i < objects.size() && s.left < s.right;) {
        if (applyObject(s, objects[i]))
            i = 0;
        else
            ++i;
    }
    f.touched = s.touched;
    if (s.left < s.right) {
        f.left = s.left;
        f.right = s.right;
        f.found = true;
    } else {
        f.right = line.widthTU;
    }
    return f;
}

// The box itself is left out by address and by id. The entries point into the records of the
// chain, so the list is for immediate use, before anything changes them.
std::vector<RunAroundObject> RunAroundObjectsOf(HGLOBAL objects, const BYTE* self) {
    std::vector<RunAroundObject> out;
    for (BYTE* r = ChainFirst(objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || r == self || !(obj::flagsB(r) & obj::kTextInteracts)) continue;
        if (self && obj::id(r) == obj::id(self)) continue;
        out.push_back(
            RunAroundObject{rotatedBounds(r), (obj::flagsA(r) & obj::kRunAroundVariant) != 0, r});
    }
    return out;
}

// Answers for the line that would start below the height laid out so far, and stores the limits in
// the line state whatever the result. When nothing is free, the result is 0 and the limits are the
// whole width from 0.
int RunAroundLineLimits(LONG startX, LONG lineHeight) {
    TextState& t = ActiveText();
    LineState& line = t.line;
    auto answer = [&](LONG left, LONG right, int result) {
        line.x = left;
        line.leftLimit = left;
        line.rightLimit = right;
        return result;
    };
    const HGLOBAL objects = runAroundChain();
    const BYTE* self = recordOfActive(objects);
    // A state of no box on the page (being imported, measured) has the whole width.
    if (!self)
        return answer(startX, std::max<LONG>(startX, t.widthTU),
                      startX < t.widthTU || startX == 0 ? 1 : 0);
    if ((t.box.options & kBoxNoRunAround) || startX >= t.widthTU)
        return answer(startX >= t.widthTU ? 0 : startX, t.widthTU, 0);
    RunAroundLine l{obj::bounds(self), t.widthTU, t.paraTop + t.paraHeight,
                    t.paraTop + t.paraHeight + lineHeight};
    const FreeInterval f = FindFreeInterval(l, startX, RunAroundObjectsOf(objects, self));
    // Touching is judged against the whole box, not just this line, so one line can settle it for
    // the rest. A text without characters never sets the mark.
    if (!f.touched && t.length > 0) t.box.options |= kBoxNoRunAround;
    return f.found ? answer(f.left, f.right, 1) : answer(0, t.widthTU, 0);
}

void InstallRunAround() {
    SetLineLimitsProvider(RunAroundLineLimits);
}

// Passing 0 returns to the objects of the current page.
void SetRunAroundPage(HGLOBAL objects) {
    g_page = objects;
    g_pageSet = objects != 0;
}

// The old place matters because text there can close up again, the new one because text must make
// room. Both are widened by the margin, since an object just beside a box already pushes its text.
void RelayoutBoxesUnder(const RECT& oldBounds, const RECT& newBounds) {
    const RECT o = widened(oldBounds, kRunAroundMargin), n = widened(newBounds, kRunAroundMargin);
    std::vector<LONG> ids;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || obj::type(r) != obj::kTextBox || !obj::dataHandle(r)) continue;
        const RECT b = obj::bounds(r);
        if (overlaps(b, o) || overlaps(b, n)) ids.push_back(obj::id(r));
    }
    // Flowing may change bounds, never the chain, but records are looked up by id to be safe.
    for (LONG id : ids)
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
            if (obj::isRecord(r) && obj::type(r) == obj::kTextBox && obj::id(r) == id) {
                relayoutBox(r);
                break;
            }
}

} // namespace text

/*
 * Finds what lies under a point of the page view and changes which page records are selected.
 * Selection is a flag bit in the record itself, so the functions walk the object chain and edit
 * records in place, calling InvalidateObject for what changes and RecountSelection at the end.
 * Where records overlap, a hit later in the chain usually replaces an earlier one, because later
 * records lie on top. HitTestView changes nothing; under the text tool it turns to the master
 * pages when the page itself gives no hit.
 */
#include "view/selection.h"

#include <algorithm>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/object_types.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "foundation/units.h"
#include "platform/kernel/bytes.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "view/handles.h"
#include "view/view_geometry.h"

namespace {

// A band at most this many pixels wide and high is treated as a click.
constexpr int kClickSize = 3;
constexpr int kTextBoxReach = 10; // the text tool reaches a box from this far to its left
constexpr std::int16_t kMasterField = 422;

bool isEditableKind(std::int16_t type) {
    return type == obj::kTextBox || type == obj::kBitmap || type == obj::kOle ||
           type == kMasterField;
}

bool locked(const BYTE* r) {
    return (obj::flagsA(r) & obj::kLocked) != 0;
}
bool selected(const BYTE* r) {
    return (obj::flagsA(r) & obj::kSelected) != 0;
}
bool groupMember(const BYTE* r) {
    return (obj::flagsA(r) & obj::kGroupMember) != 0;
}

void setSelected(BYTE* r, bool on) {
    BYTE a = obj::flagsA(r);
    a = on ? static_cast<BYTE>(a | obj::kSelected) : static_cast<BYTE>(a & ~obj::kSelected);
    obj::setFlagsA(r, a);
}

// The text and bitmap tools see just the editable kinds, locked or not. Other tools skip a locked
// record unless it is of an editable kind.
bool isCandidate(const BYTE* r, WORD currentTool) {
    const std::int16_t type = obj::type(r);
    if (type == obj::kPageText) return false; // never hit by itself
    if (currentTool == tool::kText || tool::isBitmapTool(currentTool)) return isEditableKind(type);
    return !locked(r) || isEditableKind(type);
}

// The rectangle a record is hit in: lines get a margin, so that thin ones can be caught.
RECT hitRect(const BYTE* r, WORD currentTool) {
    RECT rect = RecordBoundingRect(r);
    if (obj::type(r) == obj::kLine) {
        rect.left -= kHitTolerance;
        rect.top -= kHitTolerance;
        rect.right += kHitTolerance;
        rect.bottom += kHitTolerance;
    }
    if (currentTool == tool::kText && obj::type(r) == obj::kTextBox) rect.left -= kTextBoxReach;
    return rect;
}

// Right and bottom edges count as inside, so a rectangle of zero width or height can still be hit.
bool inRect(POINT p, const RECT& r) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

RECT grown(const RECT& r, int by) {
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Inside a convex four-corner polygon, edges included: the point lies on the same side of
// every edge.
bool inPolygon(POINT p, const std::array<POINT, 4>& c) {
    // For the square (0,0), (10,0), (10,10), (0,10), the point (5,5) gives 50 at each edge and is
    // inside; (15,5) gives 50 at the first edge and -50 at the second, so it is outside. A zero
    // sets neither flag, and the corners may run in either direction.
    bool anyPositive = false, anyNegative = false;
    for (size_t i = 0; i < c.size(); ++i) {
        const POINT a = c[i], b = c[(i + 1) % c.size()];
        const long long cross = static_cast<long long>(b.x - a.x) * (p.y - a.y) -
                                static_cast<long long>(b.y - a.y) * (p.x - a.x);
        anyPositive = anyPositive || cross > 0;
        anyNegative = anyNegative || cross < 0;
    }
    return !(anyPositive && anyNegative);
}

// Lines keep their widened rectangle even when rotated; other rotated records are tested against
// their real corners.
bool inside(const BYTE* r, POINT p, const RECT& rect) {
    if (obj::rotation(r) == 0 || obj::type(r) == obj::kLine) return inRect(p, rect);
    return inPolygon(p, RecordCorners(r));
}

bool near(POINT p, POINT c) {
    return NearPoint(p, c) != 0;
}

bool bodyHit(BYTE* r, POINT p) {
    ScreenPoint sp{ClampToScreen(p.x), ClampToScreen(p.y)};
    return DispatchObjectMessage(r, objmsg::HitTest, 0, &sp) != 0;
}

// The handle of a selected record under the point, else the body (message 5), else nothing.
int selectedRecordCode(BYTE* r, POINT p, const RECT& rect, bool isInside, WORD currentTool) {
    if (inRect(p, grown(rect, kHitTolerance))) {
        std::vector<POINT> points(kMaxTypeHandles);
        const int count = TypeHandlePoints(r, points.data(), kMaxTypeHandles);
        // Runs from the last handle down, so the higher index wins where handles overlap. The
        // codes of these handles start at 1.
        for (int i = count - 1; i >= 0; --i)
            if (near(p, points[i])) return i + 1;
        if (currentTool == tool::kRotate) {
            const auto corners = RecordCorners(r);
            for (int k = 0; k < 4; ++k)
                if (near(p, corners[static_cast<size_t>(k)])) return hit::kRotateCorner - k;
        } else if (obj::flagsA(r) & obj::kFrameHandles) {
            const auto handles = FrameHandlePoints(r);
            for (int i = 7; i >= 0; --i)
                if (near(p, handles[static_cast<size_t>(i)])) return hit::kTopLeft - i;
        }
    }
    if (isInside && bodyHit(r, p)) return hit::kBody;
    return hit::kNothing;
}

// Skips chain items that are not records. The pointers lead into the chain itself, so flags set
// through them take effect there.
std::vector<BYTE*> records(HGLOBAL chain) {
    std::vector<BYTE*> out;
    for (BYTE* item = ChainFirst(chain); item; item = ChainNext(item))
        if (obj::isRecord(item)) out.push_back(item);
    return out;
}

// The record's rectangle for selecting: as the hit test sees it with the selection tool.
RECT selectRect(const BYTE* r) {
    return hitRect(r, tool::kSelect);
}

void finishSelectionChange() {
    RecountSelection();
}

// Group members and locked records cannot be chosen, but the second pass still deselects them. A
// click on nothing leaves `chosen` null and so clears the selection.
void clickSelect(POINT p) {
    HGLOBAL chain = Doc().currentPage.objects;
    BYTE* chosen = nullptr;
    for (BYTE* r : records(chain)) {
        if (groupMember(r) || locked(r)) continue;
        if (inRect(p, selectRect(r)) && bodyHit(r, p)) chosen = r; // the topmost wins
    }
    for (BYTE* r : records(chain)) {
        const bool want = r == chosen;
        if (selected(r) == want) continue;
        InvalidateObject(r);
        setSelected(r, want);
        InvalidateObject(r);
    }
}

// With toggle, a hit flips the record and a miss leaves it alone; without it, the hit itself
// becomes the new state. A toggling click flips each unlocked, ungrouped record under the point,
// where clickSelect picks one.
void bandSelect(bool toggle, bool click, POINT p, const RECT& band) {
    for (BYTE* r : records(Doc().currentPage.objects)) {
        if (groupMember(r)) continue;
        const RECT rect = selectRect(r);
        bool isHit = click ? inRect(p, rect) && bodyHit(r, p) : RectsOverlap(rect, band);
        if (locked(r)) continue;
        const bool want = toggle ? (isHit ? !selected(r) : selected(r)) : isHit;
        if (want == selected(r)) continue;
        // Invalidated before and after, so that the handles of a record losing its selection
        // are painted over as well.
        InvalidateObject(r);
        setSelected(r, want);
        InvalidateObject(r);
    }
}

// Objects of the master pages that react to clicks on a normal page under the text tool: the
// page-number records and the field text boxes.
ViewHit masterPageHit(POINT p) {
    DocumentRecord& d = Doc();
    if (d.currentPage.number < 1) return {};
    for (BYTE* link = ChainFirst(d.currentPage.masterLinks); link; link = ChainNext(link)) {
        if (ChainItemLength(link) < 4) continue;
        PageRecord master;
        if (FindPage(bytes::getI32(link), master) == 0) continue;
        for (BYTE* r : records(master.objects)) {
            const std::int16_t type = obj::type(r);
            const bool field = type == obj::kTextBox && (obj::flagsA(r) & obj::kField);
            if (type != kMasterField && !field) continue;
            RECT rect = RecordViewRect(r);
            if (type == obj::kTextBox) rect.left -= kTextBoxReach;
            // The first match is returned at once, unlike the walk over the page, where a later
            // record can win.
            if (inRect(p, rect)) return ViewHit{r, hit::kMasterObject};
        }
    }
    return {};
}

} // namespace

ViewHit HitTestView(POINT p) {
    DocumentRecord& d = Doc();
    const WORD currentTool = d.tool;
    const bool textTool = currentTool == tool::kText;
    const bool bitmapTool = tool::isBitmapTool(currentTool);
    ViewHit result;
    bool selectedBodyHit = false;
    for (BYTE* r : records(d.currentPage.objects)) {
        if (!isCandidate(r, currentTool)) continue;
        const RECT rect = hitRect(r, currentTool);
        const bool isSelected = selected(r);
        const std::int16_t type = obj::type(r);
        int code = hit::kNothing;
        RECT label;
        if (isSelected && currentTool != tool::kText && currentTool != tool::kRotate &&
            LabelBox(r, &label) && inRect(p, label)) {
            code = hit::kLabel;
        } else {
            const bool isInside = inside(r, p, rect);
            if (isSelected && !textTool && !bitmapTool)
                code = selectedRecordCode(r, p, rect, isInside, currentTool);
            else if (!isSelected && isInside)
                code = hit::kBody;
        }
        if (code == hit::kNothing) continue;
        if (code != hit::kBody) {
            result = ViewHit{r, code};
            continue;
        }
        // A body does not displace a handle or label found earlier in the chain, even if its
        // record lies on top.
        if (result.code != hit::kNothing && result.code != hit::kBody) continue;
        const bool textToolBody = textTool && (type == obj::kTextBox || type == kMasterField);
        const bool preferred =
            (bitmapTool && type == obj::kBitmap) || (textTool && type == obj::kTextBox);
        // Suppose that, with the selection tool, a selected record lies below an unselected one.
        // The lower sets selectedBodyHit, the upper then fails the next test, and the selected
        // record is returned.
        if (isSelected) {
            result = ViewHit{r, hit::kBody};
            selectedBodyHit = true;
        } else if (!selectedBodyHit || textToolBody || preferred) {
            result = ViewHit{r, hit::kBody};
        }
    }
    if (result.code == hit::kNothing && textTool) return masterPageHit(p);
    return result;
}

void SelectAt(bool toggle, const RECT& band) {
    RECT r = band;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // The band (10,10) to (13,12) is 3 by 2 and counts as a click at (11,11), halves being cut
    // off; one 4 pixels wide selects by overlap.
    const bool click = r.right - r.left <= kClickSize && r.bottom - r.top <= kClickSize;
    const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (click && !toggle)
        clickSelect(p);
    else
        bandSelect(toggle, click, p, r);
    finishSelectionChange();
}

// Records are compared by address, so null or a record that is not on the current page deselects
// everything there. Locked records and group members are accepted too.
void SelectOnly(const BYTE* record) {
    for (BYTE* r : records(Doc().currentPage.objects)) {
        const bool want = r == record;
        if (selected(r) == want) continue;
        InvalidateObject(r);
        setSelected(r, want);
        InvalidateObject(r);
    }
    finishSelectionChange();
}

// Rebuilds kMarked from scratch: selected records first, then the members of selected groups. This
// takes two passes, since a member placed after its group in the chain would otherwise lose the
// mark when its own turn came.
void MarkSelection(HGLOBAL chain) {
    std::vector<BYTE*> all = records(chain);
    for (BYTE* r : all) {
        BYTE a = static_cast<BYTE>(obj::flagsA(r) & ~obj::kMarked);
        if (a & obj::kSelected) a |= obj::kMarked;
        obj::setFlagsA(r, a);
    }
    for (BYTE* r : all) {
        if (obj::type(r) != obj::kGroup || !selected(r)) continue;
        // The walk covers nested groups and stops on groups that contain themselves.
        for (LONG index : GroupMembers(chain, obj::id(r))) {
            BYTE* member = all[static_cast<size_t>(index)];
            obj::setFlagsA(member, obj::flagsA(member) | obj::kMarked);
        }
    }
}

void SelectAll(HGLOBAL chain) {
    for (BYTE* r : records(chain)) {
        if (locked(r) || selected(r)) continue;
        setSelected(r, true);
        InvalidateObject(r);
    }
    RecountSelection();
}

void DeselectAll(HGLOBAL chain) {
    for (BYTE* r : records(chain)) {
        if (!selected(r)) continue;
        // Must come before the flag is cleared: InvalidateObject adds the handle margin and the
        // label for a selected record only, so a later call would leave their traces on screen.
        InvalidateObject(r);
        setSelected(r, false);
    }
    RecountSelection();
}

// Moves the selection on from the last selected record, wrapping at the end. With four records and
// index 1 selected it tries 2, 3, 0 and then 1, so a lone selectable record is chosen again. With
// nothing selected `last` is -1 and the search starts at 0; an empty chain skips the loop.
void SelectNext(HGLOBAL chain) {
    std::vector<BYTE*> all = records(chain);
    LONG last = -1;
    for (size_t i = 0; i < all.size(); ++i)
        if (selected(all[i])) last = static_cast<LONG>(i);
    // The index is taken first, because this call clears the flags it was found by.
    DeselectAll(chain);
    const LONG n = static_cast<LONG>(all.size());
    for (LONG step = 1; step <= n; ++step) {
        BYTE* r = all[static_cast<size_t>((last + step) % n)];
        if (locked(r) || groupMember(r)) continue;
        setSelected(r, true);
        InvalidateObject(r);
        break;
    }
    RecountSelection();
}

// Covers the record as its selected flag stands at the time of the call, so a selection change
// needs a call in the state that shows the handles. Does nothing without a view window.
void InvalidateObject(const BYTE* record) {
    HWND view = Doc().viewWindow;
    if (!view || !IsWindow(view)) return;
    RECT r = ObjectScreenRect(record);
    if (selected(record)) {
        r = grown(r, kHitTolerance + 1);
        RECT label;
        if (LabelBox(const_cast<BYTE*>(record), &label)) r = UniteRects(r, label);
    }
    InvalidateRect(view, &r, FALSE);
}

/*
 * Answers the messages sent to three simple object types, each handler working directly on the raw
 * bytes of one record. Group and dotted frame handlers first offer a message to a shared helper
 * for bounds, hit testing and outlines, and treat what it declines themselves. Outlines and dotted
 * frames both end in the same edge drawing routine, differing in the raster operation and the
 * brush. The group walk stands apart: it reads a chain of records and changes none of them.
 */
#include "document/object_types.h"

#include <algorithm>
#include <cstring>

#include "document/dispatch.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"

namespace {

// A null `data` leaves the record as it was, yet the message still counts as answered.
void copyBoundsIn(BYTE* record, const void* data) {
    if (data) std::memcpy(record + obj::kBounds, data, 16);
}
void copyBoundsOut(const BYTE* record, void* data) {
    if (data) std::memcpy(data, record + obj::kBounds, 16);
}

// The messages a group and a dotted frame answer in the same way.
bool boxMessage(BYTE* record, WORD message, WORD arg, void* data, LONG& result) {
    switch (message) {
    case objmsg::SetBounds:
        copyBoundsIn(record, data);
        result = 0;
        return true;
    case objmsg::GetBounds:
        copyBoundsOut(record, data);
        result = 0;
        return true;
    case objmsg::HitTest:
        result = 1;
        return true;
    case objmsg::DrawOutline:
        // The device context handle travels in the message's WORD argument, and `data` is the
        // optional dx, dy pair.
        DrawInvertedBoundsOutline(record, static_cast<HDC>(arg), static_cast<const LONG*>(data));
        result = 1;
        return true;
    default:
        return false;
    }
}

void paintDottedFrame(const BYTE* record) {
    HDC dc = PageDC();
    if (!dc) return;
    // An 8 x 8 checkerboard: every other pixel of a one-pixel line is set.
    const BYTE rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
    // background colour, so the dots alternate between the object's colour and light grey.
    COLORREF oldText = SetTextColor(dc, obj::color(record));
    COLORREF oldBk = SetBkColor(dc, 0xC0C0C0);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    DrawRectEdges(dc, WidenScreenRect(DocRectToScreen(obj::bounds(record))), PATCOPY);
    // The brush must leave the device context before it is deleted, as GDI does not delete a
    // selected object.
    SelectObject(dc, oldBrush);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    DeleteObject(brush);
    DeleteObject(pattern);
}

} // namespace

// Corners may come in either order; right and bottom are exclusive. For 10,10 to 14,13 the rows
// y=10 and y=12 take 4 pixels each and the sides add only x=10 and x=13 at y=11.
void DrawRectEdges(HDC dc, const RECT& rect, DWORD rop) {
    const int left = std::min(rect.left, rect.right);
    const int right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom);
    const int bottom = std::max(rect.top, rect.bottom);
    const int width = right - left;
    const int height = bottom - top;
    if (width <= 0 || height <= 0) return;
    // Each pixel is drawn once, so an inverting operation twice restores the screen.
    PatBlt(dc, left, top, width, 1, rop);
    if (height > 1) PatBlt(dc, left, bottom - 1, width, 1, rop);
    if (height > 2) {
        PatBlt(dc, left, top + 1, 1, height - 2, rop);
        if (width > 1) PatBlt(dc, right - 1, top + 1, 1, height - 2, rop);
    }
}

void DrawInvertedBoundsOutline(const BYTE* record, HDC dc, const LONG* offset) {
    if (!dc) return;
    RECT view = DocRectToView(obj::bounds(record));
    const long long dx = offset ? offset[0] : 0;
    const long long dy = offset ? offset[1] : 0;
    // Adding in 64 bits and clamping keeps a far offset from wrapping: 2147483647 + 10 stays
    // 2147483647.
    auto shift = [](LONG v, long long d) {
        long long s = v + d;
        return static_cast<LONG>(std::clamp<long long>(s, -2147483647LL - 1, 2147483647LL));
    };
    RECT moved{shift(view.left, dx), shift(view.top, dy), shift(view.right, dx),
               shift(view.bottom, dy)};
    DrawRectEdges(dc, WidenScreenRect(ClampRectToScreen(moved)), DSTINVERT);
}

LONG GroupObjectMessage(BYTE* record, WORD message, WORD arg, void* data) {
    LONG result = 0;
    if (boxMessage(record, message, arg, data, result)) return result;
    return 0; // members paint themselves; a group has no extra handles
}

LONG PageTextObjectMessage(BYTE* record, WORD message, WORD, void*) {
    if (message == objmsg::Free) {
        HGLOBAL text = obj::dataHandle(record);
        FreeBlock(text);
        // Stored back so that the record holds whatever value `text` has after the release.
        obj::setDataHandle(record, text);
    }
    return 0;
}

LONG DottedFrameObjectMessage(BYTE* record, WORD message, WORD arg, void* data) {
    LONG result = 0;
    if (boxMessage(record, message, arg, data, result)) return result;
    switch (message) {
    case objmsg::Paint:
        paintDottedFrame(record);
        return 0;
    case objmsg::Created:
        // Both updates change one flag and keep the record's other bits.
        obj::setFlagsA(record, obj::flagsA(record) | obj::kFrameHandles);
        obj::setFlagsB(record, obj::flagsB(record) & ~obj::kRotatable);
        return 0;
    default:
        return 0;
    }
}

// Indices count only items that pass `isRecord`: in a chain of record, other item, record, the
// last has index 1. The chain must stay unchanged during the walk, which holds pointers into it.
std::vector<LONG> GroupMembers(HGLOBAL chain, LONG groupId) {
    std::vector<const BYTE*> records;
    for (BYTE* item = ChainFirst(chain); item; item = ChainNext(item))
        if (obj::isRecord(item)) records.push_back(item);
    std::vector<bool> visited(records.size(), false);
    std::vector<LONG> members;
    std::vector<LONG> pendingGroups{groupId};
    std::vector<LONG> seenGroups{groupId};
    while (!pendingGroups.empty()) {
        const LONG group = pendingGroups.back();
        pendingGroups.pop_back();
        for (size_t i = 0; i < records.size(); ++i) {
            const BYTE* r = records[i];
            if (visited[i] || obj::groupId(r) != group || obj::id(r) == obj::groupId(r)) continue;
            visited[i] = true;
            members.push_back(static_cast<LONG>(i));
            if (obj::type(r) == obj::kGroup &&
                std::find(seenGroups.begin(), seenGroups.end(), obj::id(r)) == seenGroups.end()) {
                // With groups 5 and 7 inside each other, a walk from 5 finds 7, then 5 itself; 5
                // is already seen, so it is listed but not queued again.
                seenGroups.push_back(obj::id(r));
                pendingGroups.push_back(obj::id(r));
            }
        }
    }
    // Nested groups are scanned after their parents, so indices arrive out of chain order.
    std::sort(members.begin(), members.end());
    return members;
}

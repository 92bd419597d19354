// The object types served inside the dispatch itself: groups (type 0), the page text record
// (type 2) and dotted frames (type 425), plus the outline drawing they share, and the walk over
// the members of a group.
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"

LONG GroupObjectMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG PageTextObjectMessage(BYTE* record, WORD message, WORD arg, void* data);
LONG DottedFrameObjectMessage(BYTE* record, WORD message, WORD arg, void* data);

// Draws the edges of the object's bounds, moved by the offset (two 32-bit values dx, dy, may be
// null), inverting the destination, so that drawing it twice leaves the screen unchanged.
void DrawInvertedBoundsOutline(const BYTE* record, HDC dc, const LONG* offset);
// Draws the edges of a screen rectangle one pixel wide with the selected brush and `rop`.
void DrawRectEdges(HDC dc, const RECT& r, DWORD rop);

// The indices, in chain order, of every record of the chain that belongs to the group `groupId`
// directly or through nested groups. Each record is visited at most once, so groups that are
// members of themselves or of each other (possible in damaged files) end the walk; a record
// whose groupId is its own id counts as not grouped.
std::vector<LONG> GroupMembers(HGLOBAL chain, LONG groupId);

// Run-around: objects of a page marked for it push the lines of text boxes aside (avoid) or
// hold them inside their shape (fill). Layout asks for the free interval of every line; the
// marks are set by the object commands, and boxes that a moved object affects are laid out
// again.
#pragma once

#include <vector>

#include "document/dispatch.h"
#include "platform/kernel/wintypes.h"

namespace text {

// Clearance kept by an avoided object, and the inset of a filled one (document units, 1 mm).
constexpr LONG kRunAroundMargin = 100;

// The band of a line as the object's outline query (object message 17) receives it.
using ::OutlineBand;

// One object taking part in the run-around of a box, in document units.
struct RunAroundObject {
    RECT bounds{};          // bounding rectangle (of the rotated corners when rotated)
    bool avoid = false;     // the text avoids it; otherwise it fills it
    BYTE* record = nullptr; // asked for its outline, when not null
};

// A box and the line asked about: the box's bounds in document units, its width in text units,
// the line's top and bottom in text units from the box top.
struct RunAroundLine {
    RECT box{};
    LONG widthTU = 0;
    LONG top = 0;
    LONG bottom = 0;
};

struct FreeInterval {
    LONG left = 0;
    LONG right = 0;
    bool found = false;   // a free interval [left, right) lies on the line
    bool touched = false; // some object lies over the box at all
};

// The free interval of a line that starts at `startX` (text units).
FreeInterval FindFreeInterval(const RunAroundLine& line, LONG startX,
                              const std::vector<RunAroundObject>& objects);

// The objects of a page's chain that take part in the run-around of box `self`.
std::vector<RunAroundObject> RunAroundObjectsOf(HGLOBAL objects, const BYTE* self);

// Layout's question for the active text state (installed as its line-limit provider): the box
// is looked for on the run-around page (the current page unless a flow pass lays out another).
int RunAroundLineLimits(LONG startX, LONG lineHeight);
void InstallRunAround();
// The page whose objects the run-around uses while a box of a page that is not shown is laid
// out; 0 returns to the current page.
void SetRunAroundPage(HGLOBAL objects);

// After an object moved, changed size or changed its marks: every text box of the current page
// that lies over the old or the new rectangle loses its layout short-cut, is laid out again,
// flows and is redrawn.
void RelayoutBoxesUnder(const RECT& oldBounds, const RECT& newBounds);

} // namespace text

// Editing the points of a curve with the mouse: a double click on an anchor inserts a corner
// pair there and drags it, a right press on an anchor deletes its pair, any other press drags
// the point (an anchor snapped to the grid and taking its handle along, a handle alone) with
// the two neighbouring segments and the anchor's handle line shown inverted.
#pragma once

#include "document/dispatch.h"
#include "platform/kernel/wintypes.h"

namespace curve {

// `chain` holds the points (document units) of the curve whose point `pointNumber` (from 1,
// anchors odd) was pressed. `editable` allows inserting and deleting pairs. True when the
// points changed; the caller then recomputes what depends on them and repaints.
bool EditPoint(HWND view, HGLOBAL& chain, int pointNumber, const HandleDrag& press, bool editable);

} // namespace curve

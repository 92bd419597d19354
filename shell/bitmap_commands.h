// The commands of the "Bild" menu: the tuning window (1800), and one picture operation on the
// target picture (1801..1827) with an undo snapshot before it, the busy cursor during it and
// the repaint after it.
#pragma once

#include "platform/kernel/wintypes.h"

namespace bitmapmenu {
constexpr UINT kTuning = 1800;
constexpr UINT kFirst = 1801;
constexpr UINT kLast = 1827;
} // namespace bitmapmenu

// Runs command `id` when it is one of the picture menu's; false for other commands.
bool HandleBitmapMenuCommand(UINT id);

// The picture submenus of the drawing attributes: a submenu whose first item reads "~NAME"
// shows the packed picture NAME cut into strips 18 pixels high, one strip per item whose text
// begins with "~" or "." (separators have none), top to bottom in menu order.
#pragma once

#include "platform/kernel/wintypes.h"

constexpr int kPictureStripHeight = 18;

// Turns every such submenu of `menu` (at any depth) into bitmap items. Each strip bitmap is
// handed to `keep`, which owns it from then on (the shell registers them for shut-down).
// Returns the number of items that became pictures.
int BuildPictureMenus(HMENU menu, void (*keep)(HBITMAP strip));

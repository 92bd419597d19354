// The device context that page painting draws into: the view's buffer, a memory bitmap or the
// printer. Whoever paints a page sets it (and the document's zoom and origin) first; the
// object handlers draw into it when they receive the Paint message.
#pragma once

#include "platform/kernel/wintypes.h"

HDC PageDC();
// Returns the previous context, so that nested painting (objects to bitmap) can restore it.
HDC SetPageDC(HDC dc);

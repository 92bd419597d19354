// The animated wait cursor of long operations: "r10cur" ... "r17cur" in turn, one frame further
// at most every 100 ms, so that callers may call it as often as they like.
#pragma once

#include "platform/kernel/wintypes.h"

void BusyCursor();
// The frame shown last (0 ... 7), for tests.
int BusyCursorFrame();
// Forgets the loaded cursors and the animation (a restarted window layer, tests).
void ResetBusyCursor();

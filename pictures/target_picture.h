// The target picture of the picture menu and the tuning window: the picture the bitmap commands
// change. Every command asks this one place, so that a floating pixel selection of the painting
// tools can become the target here without the commands knowing.
#pragma once

#include "platform/kernel/wintypes.h"

struct TargetPicture {
    BYTE* record = nullptr; // the bitmap object that holds the picture
    HGLOBAL picture = 0;    // 0: there is no target
};

// The single selected bitmap object of the current page when it is not rotated.
TargetPicture FindTargetPicture();

// Puts `fresh` in place of the target's picture (freeing the old one), drops the screen cache,
// marks the document changed and repaints the object.
void ReplaceTargetPicture(const TargetPicture& target, HGLOBAL fresh);
// After the target's pixels were changed in place: the same without the exchange.
void TargetPictureChanged(const TargetPicture& target);

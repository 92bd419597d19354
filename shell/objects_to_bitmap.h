// "Objekte zu Bild": the selected objects rendered into one new bitmap object that replaces
// them (text, shapes and pictures all become pixels).
#pragma once

#include "platform/kernel/wintypes.h"

namespace objbmp {
constexpr UINT kWithDialog = 230; // asks for resolution and colour mode ("OBJBMP")
constexpr UINT kMasked = 231;     // defaults; the lowest object shows only under the others
} // namespace objbmp

enum class ObjectsToBitmapMode {
    Dialog, // command 230
    Masked, // command 231
    Plain,  // the defaults without masking (before a gradient is painted on other objects)
};

// The rendering settings: `zoom` in thirds of a percent (300 = 100 % = 75 dpi), depth 1, 4, 24.
struct ObjectsToBitmapSettings {
    int zoom = 300;
    int depth = 24;
};

// The dpi the dialog accepts: the zoom field is 16 bits (zoom = dpi x 4 <= 32767).
constexpr int kMaxObjectsToBitmapDpi = 8191;

// Converts the selection of the current page; true when a bitmap object was created. Plain
// does not repaint (its caller does).
bool ObjectsToBitmap(ObjectsToBitmapMode mode);
// Commands 230 and 231; false for other ids.
bool HandleObjectsToBitmapCommand(UINT id);

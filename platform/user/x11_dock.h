// The strip window on X11: a dock window that reserves its height at the top of the screen, so
// that every window manager places other windows (their title bars included) below it.
#pragma once

class QWidget;

namespace platform {

// Marks the top-level widget as a dock and reserves the screen from its top edge down to its
// bottom, across its width. Nothing happens where the windowing system is not X11.
void markAsTopDock(QWidget* widget);

} // namespace platform

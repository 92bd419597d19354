// Fonts behind the GDI font objects (inside the layer).
#pragma once

#include <QFontMetrics>
#include <string>

#include "platform/gdi/gdi_objects.h"

namespace platform::gdi {

// The stock fonts: ANSI_VAR_FONT is the 10-point interface font (13 pixels at 96 dpi).
FontData stockFont(int index);
// Whole-pixel advance of one ANSI character.
int advanceOf(const QFontMetrics& metrics, BYTE c);
int textWidth(const QFontMetrics& metrics, const char* text, int length);

} // namespace platform::gdi

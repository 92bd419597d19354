// Fonts behind the GDI font objects (inside the layer).
#pragma once

#include <QFontMetrics>
#include <string>

#include "platform/gdi/gdi_objects.h"

namespace platform::gdi {

struct DeviceContext;

// The stock fonts: ANSI_VAR_FONT is the 10-point interface font (13 pixels at 96 dpi).
FontData stockFont(int index);
// Whole-pixel advance of one ANSI character.
int advanceOf(const QFontMetrics& metrics, BYTE c);
int textWidth(const QFontMetrics& metrics, const char* text, int length);

// A font record made from a LOGFONT (face mapping, cell sizing, metric table).
FontData fontFromLogFont(const LOGFONT& font);
// The whole-pixel metrics measuring uses; made on first use for fonts that have none yet.
const FontMetricsTable& metricsOf(const FontData& font);
std::shared_ptr<const FontMetricsTable> metricsTableFor(const QFont& font, bool fixedPitch);
// The sum of the characters' advances in the font's table.
int textWidth(const FontData& font, const char* text, int length);
// The font selected into a DC (the system font when none is).
const FontData& fontOf(const DeviceContext& dc);

} // namespace platform::gdi

namespace platform {
// A family as Qt lists it, without the " [Foundry]" Qt adds when several foundries install it.
QString plainFamilyName(const QString& family);
} // namespace platform

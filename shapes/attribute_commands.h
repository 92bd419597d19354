// The drawing-attribute commands: line widths (1500-1512), line kinds (1513-1523), fill
// patterns and outlines (1551-1559) and the colour command (3003). Each sets the current
// attribute and applies it to the selected records of the current page.
#pragma once

#include <array>

#include "platform/kernel/wintypes.h"

namespace attrcmd {
constexpr UINT kFirstWidth = 1500;
constexpr UINT kLastWidth = 1512;
constexpr UINT kFirstKind = 1513;
constexpr UINT kLastKind = 1523;
constexpr UINT kFirstFill = 1551; // solid, no outline
constexpr UINT kLastPattern = 1557;
constexpr UINT kColourOutline = 1558;
constexpr UINT kBlackOutline = 1559;
constexpr UINT kApplyColour = 3003;
// Widths of 1500..1512 in tenths of a millimetre.
constexpr std::array<BYTE, 13> kWidths{0, 3, 5, 8, 10, 13, 15, 18, 20, 25, 30, 40, 50};
} // namespace attrcmd

// Carries out an attribute command; false when `id` is not one.
bool DrawingAttributeCommand(UINT id);

// Whether records of the type take fill styles (the filled shapes, outlines and pies; not lines,
// ruled areas, text boxes, bitmaps or the non-shape records).
bool TakesFillStyle(std::int16_t type);

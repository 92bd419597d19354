// The pen and brush of a shape, made from the record's `color`, `lineWidth` and `style` for one
// paint and deleted right after (nothing is cached across paints).
#pragma once

#include "platform/kernel/wintypes.h"

namespace shape {

// Fill patterns (low nibble of `style`) and pen kinds (high nibble) of the filled shapes.
constexpr BYTE kPatternMask = 0x0F;
constexpr BYTE kPenKindMask = 0xF0;
constexpr BYTE kNoOutline = 0x00;
constexpr BYTE kBlackOutline = 0x10;
constexpr BYTE kColourOutline = 0x20;

struct ShapeTools {
    HDC dc = 0;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HGDIOBJ oldPen = 0;
    HGDIOBJ oldBrush = 0;
    int oldBkMode = 0;
    DWORD oldBrushOrg = 0;
};

// Selects the shape's brush and pen into the page DC (a null brush and a pen in `color` unless
// filled) and remembers what was selected before.
ShapeTools MakeShapeTools(const BYTE* record, bool filled);
void ReleaseShapeTools(ShapeTools& tools);

// Every colour taken from a record passes through here before a pen or brush is made: the
// separation of a colour plate being printed installs its mapping, otherwise colours are used
// as stored.
using ColourMapping = COLORREF (*)(COLORREF colour);
void SetShapeColourMapping(ColourMapping mapping);
COLORREF ShapeColour(COLORREF colour);

} // namespace shape

// Painting the text of a box: segments at their laid-out positions, spread to their measured
// width on any device, with decorations, super- and subscript, relief and outline, tab
// leaders, the show-all symbols, ruled lines and rotated boxes.
#pragma once

#include <vector>

#include "platform/kernel/wintypes.h"
#include "text/line_segment.h"

namespace text {

// Where and how a text is painted: the page drawing context (view pixels at the current zoom,
// or the device of an export or a printout), the update rectangle in its coordinates, the
// paper colour (used to cut gaps and to outline) and the output colour mode every text and
// decoration colour passes through (none: colours as they are).
struct TextPaintContext {
    HDC dc = 0;
    RECT update{};
    COLORREF paper = RGB(255, 255, 255);
    COLORREF (*outputColor)(COLORREF) = nullptr;
    WORD zoom = 300; // the document's zoom value; 300 is 100 %
    bool printing = false;
};

// Paints the text of the state into the context; the state's screenBox, scale and angle say
// where. Only the paragraphs that meet the update rectangle are laid out and drawn.
void PaintText(HGLOBAL state, const TextPaintContext& pc);

// The distances between the characters' origins (in the context's device pixels) so that
// `count` characters cover `width` pixels: each character's cumulative position is the
// context's extent of its prefix scaled by width / extent of the whole. False (and nothing
// filled) when the whole extent is 0, so the text is drawn without spacing.
bool SpreadPositions(HDC dc, const char* chars, int count, int width, std::vector<int>& out);

// The program-wide array of character positions: grown, never shrunk, while texts exist.
std::vector<int>& CharacterPositions(int count);
void ReleaseCharacterPositions();

// The colour as the output colour mode turns it.
COLORREF OutputColor(const TextPaintContext& pc, COLORREF color);

} // namespace text

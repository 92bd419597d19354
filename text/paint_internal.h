// Pieces of text painting shared by the painting files (inside the text engine).
#pragma once

#include "text/paint.h"
#include "text/text_state.h"

namespace text::paint {

// What painting needs of a style: its stored fields and the metrics measured for it.
struct StyleInfo {
    int index = -1;
    CharStyle style;
    int ascent = 0; // of the measuring font, text units
    int cell = 0;   // cell height of the measuring font, text units
};
StyleInfo StyleInfoAt(int index);

// The style's own colour, or none (black leaves the context's colour alone).
bool StyleHasColor(const CharStyle& s);
COLORREF StyleColor(const CharStyle& s);
// The colour of decoration lines: red, green, blue halves from the effects bits.
COLORREF DecorationColor(BYTE effects);

// A filled rectangle [left, right) x [top, bottom) in the colour.
void FillBar(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF color);

// Decoration line of a segment from x1 to x2 on the baseline y (everything in pixels);
// `ascent` and `descent` are the scaled font metrics, `scaleY` the display scale in percent.
struct DecorationGeometry {
    LONG x1 = 0, x2 = 0, baseline = 0;
    int ascent = 0;
    int descent = 0;
    int scaleY = 100;
};
// The lines of one decoration as rectangles (a thin line is a one-pixel rectangle too).
// Returns how many of `out` were filled (0 for decorations without a line).
int DecorationRects(BYTE decoration, const DecorationGeometry& g, RECT out[2]);
void DrawDecoration(HDC dc, const TextPaintContext& pc, BYTE decoration, BYTE effects,
                    const DecorationGeometry& g);

// The show-all symbols, 8 x 8 pixels each, combined with the page.
enum class Symbol { Space = 0, Tab = 1, Paragraph = 2, TextEnd = 3 };
constexpr int kSymbolSize = 8;
void DrawSymbol(HDC dc, Symbol symbol, LONG x, LONG top);
void ReleaseSymbols();

} // namespace text::paint

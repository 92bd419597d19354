// Decoration lines, colours and bars of painted text.
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "text/paint_internal.h"
#include "text/storage.h"

namespace text::paint {

// The length test stands before the reads: an item shorter than kStyleItemBytes leaves ascent and
// cell at 0, just as a missing item does.
StyleInfo StyleInfoAt(int index) {
    StyleInfo info;
    info.index = index;
    info.style = StyleAt(index);
    const BYTE* item = ChainAt(ActiveText().styles, index);
    if (item && ChainItemLength(item) >= kStyleItemBytes) {
        info.ascent = bytes::getI16(item + kStyleAscentOffset);
        info.cell = bytes::getI16(item + kStyleCellOffset);
    }
    return info;
}

bool StyleHasColor(const CharStyle& s) {
    return s.red || s.green || s.blue;
}

COLORREF StyleColor(const CharStyle& s) {
    return RGB(s.red, s.green, s.blue);
}

COLORREF DecorationColor(BYTE effects) {
    const BYTE bits = effects & (kEffectDecorRed | kEffectDecorGreen | kEffectDecorBlue);
    // All three bits would add up to mid grey by the half values below, so that combination is
    // taken out as white. Red and green together give RGB(128, 128, 0); no bit at all gives black.
    if (bits == (kEffectDecorRed | kEffectDecorGreen | kEffectDecorBlue)) return RGB(255, 255, 255);
    return RGB((bits & kEffectDecorRed) ? 128 : 0, (bits & kEffectDecorGreen) ? 128 : 0,
               (bits & kEffectDecorBlue) ? 128 : 0);
}

void FillBar(HDC dc, LONG left, LONG top, LONG right, LONG bottom, COLORREF color) {
    // An empty or inverted rectangle returns before the brush exists, so there is nothing to free
    // on that path.
    if (right <= left || bottom <= top) return;
    HBRUSH brush = CreateSolidBrush(color);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

int DecorationRects(BYTE decoration, const DecorationGeometry& g, RECT out[2]) {
    // The descent that sizes the heavier lines: a little less than the font's, at least 1.
    const int d = g.descent >= 3 ? g.descent - 2 : 1;
    // The gap under the baseline grows with the display scale in whole steps: 0 pixels below 100
    // %, 1 at 100 %, 2 at 200 %.
    const LONG under = g.baseline + g.scaleY / 100;
    auto band = [&](LONG top, LONG height) { return RECT{g.x1, top, g.x2, top + height}; };
    switch (decoration) {
    case kDecorUnderline:
    case kDecorThinLine:
        out[0] = band(under, 1);
        return 1;
    case kDecorBoldUnderline:
        out[0] = band(under, std::max(2, d));
        return 1;
    case kDecorDoubleUnderline: {
        // With a descent of 8, d is 6 and the thickness 3: the first line fills rows 0 to 2 from
        // `under`, the second starts at row 4, leaving one blank row between them.
        const int thickness = std::max(1, d / 2);
        out[0] = band(under, thickness);
        out[1] = band(under + d - thickness + 1, thickness);
        return 2;
    }
    case kDecorStrikeOut:
        // Two fifths of the ascent above the baseline: an ascent of 20 puts the bar 8 pixels up.
        out[0] = band(g.baseline - g.ascent * 2 / 5, 2);
        return 1;
    case kDecorOverline:
        out[0] = band(g.baseline - g.ascent, 2);
        return 1;
    default:
        return 0;
    }
}

void DrawDecoration(HDC dc, const TextPaintContext& pc, BYTE decoration, BYTE effects,
                    const DecorationGeometry& g) {
    const COLORREF color = OutputColor(pc, DecorationColor(effects));
    RECT rects[2];
    const int n = DecorationRects(decoration, g, rects);
    if (decoration == kDecorThinLine && n == 1) {
        // A pen of width 0 stays one device pixel wide under any mapping. LineTo leaves out its
        // end point, which matches the exclusive right edge of the rectangle.
        HPEN pen = CreatePen(PS_SOLID, 0, color);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveTo(dc, rects[0].left, rects[0].top);
        LineTo(dc, rects[0].right, rects[0].top);
        // The old pen goes back first, because a pen must not be deleted while it is selected into
        // a context.
        SelectObject(dc, old);
        DeleteObject(pen);
        return;
    }
    for (int i = 0; i < n; ++i)
        FillBar(dc, rects[i].left, rects[i].top, rects[i].right, rects[i].bottom, color);
}

} // namespace text::paint

// Repainting after an edit: only the lines a change altered, so that typing into a long box does
// not paint the whole box again for every key.
#include <algorithm>

#include "platform/user/update.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/storage_internal.h"

namespace text {
namespace {

LONG scaled(LONG units, int scale) {
    return static_cast<LONG>(static_cast<long long>(units) * scale / 100);
}

// Glyphs may reach a little beyond their segment (italics, overhanging letters).
LONG overhangOf(LONG lineHeightPixels) {
    return lineHeightPixels / 4 + 2;
}

} // namespace

void RedisplayEdit(LONG position, WORD heightBefore, bool breaksChanged) {
    TextState& t = ActiveText();
    if (!t.window) return;
    ParagraphOfPosition(position);
    LayoutParagraph();
    ChangedLines c;
    if (!ChangedLinesOfEdit(c)) {
        const bool moved = breaksChanged || t.paraHeight != heightBefore;
        RedisplayFrom(position, moved ? 1 : 2);
        return;
    }
    const RECT& box = t.screenBox;
    const LONG lineTop = box.top + scaled(t.paraTop + c.top, t.scaleY);
    const LONG lineBottom = box.top + scaled(t.paraTop + c.top + c.lineHeight, t.scaleY);
    const LONG overhang = overhangOf(lineBottom - lineTop);
    RECT r{box.left - overhang, lineTop, box.right + overhang, box.bottom + overhang};
    if (!breaksChanged && c.heightKept) {
        // The lines below the changed ones stand where they stood.
        r.bottom = box.top + scaled(t.paraTop + c.bottom, t.scaleY);
        // A change within one line repaints that line from the first changed piece.
        if (r.bottom <= lineBottom) r.left = box.left + scaled(c.x, t.scaleX) - overhang;
    }
    // Text below the box is not shown (a fixed box) or not yet (a growing one, whose new strip
    // is painted when the box has taken its new height).
    r.bottom = std::min(r.bottom, box.bottom + overhang);
    if (r.bottom <= r.top) return;
    InvalidateRect(t.window, &r, FALSE);
    UpdateWindow(t.window);
}

} // namespace text

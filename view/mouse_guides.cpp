// Guide lines under the pointer: a press on one takes it away and, with the left button, drags
// a new one to where the button is released, as a guide pulled out of a ruler.
#include <cstdlib>

#include "document/document.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "view/guide_lines.h"
#include "view/mouse.h"
#include "view/selection.h"
#include "view/tracking.h"

namespace {

constexpr int kGuideReach = 1; // pixels either side of a guide that take it
constexpr int kGuideLineLength = 2048;

struct GuideDrag {
    bool horizontal = false;
};

void invertGuide(TrackContext& ctx, HDC dc) {
    const bool horizontal = static_cast<GuideDrag*>(ctx.data)->horizontal;
    if (horizontal)
        PatBlt(dc, 0, ctx.drawnPoint.y, kGuideLineLength, 1, DSTINVERT);
    else
        PatBlt(dc, ctx.drawnPoint.x, 0, 1, kGuideLineLength, DSTINVERT);
}

} // namespace

int GuideAt(POINT at, BYTE** item) {
    const DocumentRecord& d = Doc();
    if (d.fileFlags & doc::kGuidesFixed) return 0;
    if (d.tool != tool::kText && d.tool != tool::kSelect) return 0;
    for (BYTE* g = ChainFirst(d.guides); g; g = ChainNext(g)) {
        if (ChainItemLength(g) < 8) continue;
        const LONG x = bytes::getI32(g), y = bytes::getI32(g + 4);
        int kind = 0;
        if (x == kGuideNoCoordinate &&
            std::abs(at.y - DocRectToView(RECT{0, y, 0, y}).top) <= kGuideReach)
            kind = 1;
        else if (y == kGuideNoCoordinate &&
                 std::abs(at.x - DocRectToView(RECT{x, 0, x, 0}).left) <= kGuideReach)
            kind = 2;
        if (kind == 0) continue;
        if (item) *item = g;
        return kind;
    }
    return 0;
}

bool PressOnGuide(HWND view, UINT msg, POINT at) {
    BYTE* item = nullptr;
    const int kind = GuideAt(at, &item);
    if (kind == 0) return false;
    DocumentRecord& d = Doc();
    ChainRemove(d.guides, item);
    d.docFlags |= doc::kChanged;
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
    if (msg != WM_LBUTTONDOWN) return true;
    GuideDrag drag{kind == 1};
    TrackContext ctx;
    ctx.data = &drag;
    ctx.feedback = invertGuide;
    const RECT end = TrackMouse(view, at, nullptr, StandardTrackCallback, ctx);
    SelectDocument(view);
    AddGuideFromRuler(view, drag.horizontal, POINT{end.right, end.bottom});
    return true;
}

/*
 * Turns a ruler drag's end point into a guide stored in the current document's guide chain, then
 * repaints just the strip of the view it crosses.
 */
#include "view/guide_lines.h"

#include "document/document.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/kernel/bytes.h"
#include "platform/user/update.h"
#include "platform/user/window.h"

bool AddGuideFromRuler(HWND view, bool horizontal, POINT at) {
    RECT client{};
    GetClientRect(view, &client);
    const LONG along = horizontal ? at.y : at.x;
    const LONG limit = horizontal ? client.bottom : client.right;
    // Only the coordinate that places the guide counts: with a client height of 300, a horizontal
    // guide is accepted at y 0 to 299.
    if (along < 0 || along >= limit) return false;
    POINT docPoint = DocFromViewPoint(at);
    SnapToGrid(&docPoint, 1, horizontal ? kSnapY : kSnapX);
    BYTE item[8];
    bytes::putI32(item, horizontal ? kGuideNoCoordinate : docPoint.x);
    bytes::putI32(item + 4, horizontal ? docPoint.y : kGuideNoCoordinate);
    DocumentRecord& d = Doc();
    if (!ChainAppend(d.guides, item, sizeof item)) return false;
    // Converted back from the snapped position, since snapping may have moved the guide away from
    // `at`.
    const RECT line = DocRectToView(RECT{docPoint.x, docPoint.y, docPoint.x, docPoint.y});
    RECT band = horizontal ? RECT{0, line.top - 2, client.right, line.top + 2}
                           : RECT{line.left - 2, 0, line.left + 2, client.bottom};
    InvalidateRect(view, &band, FALSE);
    UpdateWindow(view);
    return true;
}

/*
 * Turns cursor key commands into moves of the selection or scrolling of the view, and carries out
 * the Tab, select-all and deselect commands. NudgeSelection and ScrollViewByKey both accept the
 * arrows and report whether they took the command, so a caller that prefers moving must ask
 * NudgeSelection first.
 */
#include "view/keyboard_moves.h"
#include "view/mouse.h"

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "view/selection.h"
#include "ui/scroll_bar.h"
#include "view/undo.h"
#include "view/view_layout.h"

namespace {

constexpr UINT kSelectToolCommand = 3005;

struct KeyScroll {
    UINT command;
    int bar;
    UINT move;
};
constexpr KeyScroll kKeyScrolls[] = {
    {keymove::kLeft, kHorizontalBarId, scrollbar::kLineBack},
    {keymove::kRight, kHorizontalBarId, scrollbar::kLineForward},
    {keymove::kUp, kVerticalBarId, scrollbar::kLineBack},
    {keymove::kDown, kVerticalBarId, scrollbar::kLineForward},
    {keymove::kHome, kVerticalBarId, scrollbar::kSetPosition},
    {keymove::kEnd, kVerticalBarId, scrollbar::kSetPosition},
    {keymove::kPageUp, kVerticalBarId, scrollbar::kPageBack},
    {keymove::kPageDown, kVerticalBarId, scrollbar::kPageForward},
};

} // namespace

bool ScrollViewByKey(UINT command) {
    for (const KeyScroll& k : kKeyScrolls) {
        if (k.command != command) continue;
        HWND bar = ViewScrollBar(Doc().frameWindow, k.bar);
        // The command is a scroll key, so it counts as taken even without a bar to scroll.
        if (!bar) return true;
        // The bar keeps the position inside its range: End asks for the largest.
        const LPARAM to = command == keymove::kEnd ? 0x7FFFFFFF : 0;
        SendMessage(bar, k.move, 0, to);
        // One key press is a whole scroll, so its end is reported right after the move.
        SendMessage(bar, k.move, scrollbar::kScrollEnded, 0);
        return true;
    }
    return false;
}

bool NudgeSelection(UINT command) {
    DocumentRecord& d = Doc();
    // Relies on the four arrow commands being consecutive, 12000 to 12003.
    if (command < keymove::kLeft || command > keymove::kDown) return false;
    if (d.tool == tool::kText || tool::isBitmapTool(d.tool)) return false;
    // Brings selectedCount up to date before it is tested.
    RecountSelection();
    if (d.selectedCount == 0) return false;
    LONG dx = 0, dy = 0;
    switch (command) {
    case keymove::kLeft:
        dx = -DocFromPixelX(1);
        break;
    case keymove::kRight:
        dx = DocFromPixelX(1);
        break;
    case keymove::kUp:
        dy = -DocFromPixelY(1);
        break;
    default:
        dy = DocFromPixelY(1);
        break;
    }
    DiscardUndo(); // nudges are too small and too many to be undone one by one
    // The loop below moves records by kMarked, not by kSelected, so the marks must be set first.
    MarkSelection(d.currentPage.objects);
    for (BYTE* r = ChainFirst(d.currentPage.objects); r; r = ChainNext(r)) {
        if (!obj::isRecord(r) || !(obj::flagsA(r) & obj::kMarked)) continue;
        // Invalidated both before and after the change, so that the old place and the new one are
        // repainted.
        InvalidateObject(r);
        const RECT before = obj::bounds(r);
        RECT b = RECT{before.left + dx, before.top + dy, before.right + dx, before.bottom + dy};
        DispatchObjectMessage(r, objmsg::SetBounds, 0, &b);
        InvalidateObject(r);
        NotifyObjectMoved(r, before);
    }
    MarkChanged();
    // Moved records may alter the extent of the page, so the stored one no longer counts as valid.
    d.currentPage.pageFlags &= static_cast<BYTE>(~page::kExtentValid);
    return true;
}

void CycleSelection(HWND view) {
    if (Doc().tool != tool::kSelect)
        SendMessage(view, WM_COMMAND, kSelectToolCommand, tool::kSelect);
    SelectDocument(view);
    SelectNext(Doc().currentPage.objects);
}

void SelectAllCommand() {
    SelectAll(Doc().currentPage.objects);
}

void DeselectAllCommand() {
    DeselectAll(Doc().currentPage.objects);
}

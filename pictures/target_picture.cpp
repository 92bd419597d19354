/*
 * Finds the bitmap to edit, which must be the only selected object and unrotated, and puts a
 * changed picture back. The target carries the record and its data handle; ReplaceTargetPicture
 * swaps the block, then TargetPictureChanged drops the cached display copy, marks the change and
 * repaints.
 */
#include "pictures/target_picture.h"

#include <algorithm>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "pictures/bitmap_object.h"
#include "pictures/display.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/update.h"
#include "platform/user/window.h"

namespace {

BYTE* singleSelectedRecord() {
    if (Doc().selectedCount != 1) return nullptr;
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && (obj::flagsA(r) & obj::kSelected)) return r;
    return nullptr;
}

void repaint(const BYTE* record) {
    HWND view = Doc().viewWindow;
    if (view == 0 || !IsWindow(view)) return;
    RECT r = DocRectToView(obj::bounds(record));
    // Min and max put swapped edges in order; the area grows by one pixel on each side.
    RECT widened{std::min(r.left, r.right) - 1, std::min(r.top, r.bottom) - 1,
                 std::max(r.left, r.right) + 1, std::max(r.top, r.bottom) + 1};
    InvalidateRect(view, &widened, FALSE);
}

} // namespace

TargetPicture FindTargetPicture() {
    BYTE* r = singleSelectedRecord();
    if (r == nullptr || obj::type(r) != obj::kBitmap || RotationState(r) != 0) return {};
    return TargetPicture{r, obj::dataHandle(r)};
}

void TargetPictureChanged(const TargetPicture& target) {
    if (target.record == nullptr) return;
    HGLOBAL cache = obj::extraHandle(target.record);
    FreeDisplayCache(cache);
    // Cleared right after the free, so the record does not keep a stale handle.
    obj::setExtraHandle(target.record, 0);
    MarkChanged();
    repaint(target.record);
}

void ReplaceTargetPicture(const TargetPicture& target, HGLOBAL fresh) {
    if (target.record == nullptr || fresh == 0) return;
    HGLOBAL old = obj::dataHandle(target.record);
    obj::setDataHandle(target.record, fresh);
    // The record already holds the new block here. When both handles are the same, as after an
    // edit in place, nothing is freed.
    if (old != 0 && old != fresh) GlobalFree(old);
    TargetPictureChanged(target);
}

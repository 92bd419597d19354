// The metafile object handler and the placing of new metafile objects.
#include "pictures/metafile_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"

namespace {

// Callers take right minus left as a width, so the edges must be in ascending order.
RECT normalised(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

// Plays the metafile with its window mapped onto `device`; the window extent the metafile left
// goes to `extent`. A metafile that sets no window draws in device pixels from the corner.
void playInto(HDC dc, HMETAFILE mf, const RECT& device, SIZE* extent) {
    // The saved state undoes the mapping set here and whatever the metafile selects or changes
    // while playing.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, 0, 0);
    // Window and viewport get the same size, so one unit is one pixel until the metafile sets its
    // own window, which then stretches over the same viewport. At least 1 keeps the extents from
    // being zero.
    SetWindowExt(dc, std::max<LONG>(1, device.right - device.left),
                 std::max<LONG>(1, device.bottom - device.top));
    SetViewportOrg(dc, device.left, device.top);
    SetViewportExt(dc, std::max<LONG>(1, device.right - device.left),
                   std::max<LONG>(1, device.bottom - device.top));
    PlayMetaFile(dc, mf);
    if (extent) {
        // Must be read before RestoreDC brings back the old window. The casts restore the sign, as
        // a picture with y upwards leaves a negative height.
        const DWORD e = GetWindowExt(dc);
        *extent = SIZE{static_cast<std::int16_t>(LOWORD(e)), static_cast<std::int16_t>(HIWORD(e))};
    }
    RestoreDC(dc, saved);
}

void paint(const BYTE* record, WORD arg) {
    HDC dc = PageDC();
    if (!dc) return;
    const RECT r = normalised(DocRectToView(obj::bounds(record)));
    // A nonzero arg asks for the grey frame, one pixel outside the bounds; locked objects do not
    // get it.
    if (arg != 0 && !(obj::flagsA(record) & obj::kLocked)) {
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        const RECT frame{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        FrameRect(dc, &frame, grey);
        DeleteObject(grey);
    }
    HMETAFILE mf = obj::dataHandle(record);
    if (mf != 0 && r.right > r.left && r.bottom > r.top) playInto(dc, mf, r, nullptr);
}

// The height follows the metafile's aspect ratio: the window extent it leaves after playing.
void fitAspect(BYTE* record) {
    HMETAFILE mf = obj::dataHandle(record);
    if (mf == 0) return;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // The metafile is played only to learn its window extent, so a single pixel is enough to draw
    // on.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SIZE extent{0, 0};
    playInto(dc, mf, RECT{0, 0, 1, 1}, &extent);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    // A metafile without a window of its own (or a zero width) keeps the square.
    if (extent.cx == 0 || extent.cy == 0 || (extent.cx == 1 && extent.cy == 1)) return;
    RECT b = obj::bounds(record);
    // A width of 5000 with the extent 1000 by -500 gives 5000 * 500 / 1000 = 2500. The product is
    // made in 64 bits, and the bottom edge is capped at the largest LONG.
    const long long height =
        static_cast<long long>(b.right - b.left) * std::abs(extent.cy) / std::abs(extent.cx);
    b.bottom = static_cast<LONG>(std::min<long long>(b.top + height, 0x7FFFFFFF));
    obj::setBounds(record, b);
}

LONG created(BYTE* record, HGLOBAL payload) {
    obj::setFlagsA(record, obj::flagsA(record) | obj::kFrameHandles);
    obj::setFlagsB(record, obj::flagsB(record) & ~obj::kRotatable);
    // The handle must be in the record before fitAspect, which reads it from there.
    obj::setDataHandle(record, payload);
    fitAspect(record);
    return 0;
}

// The data is four LONGs in the order left, top, right, bottom, in both directions; a null pointer
// is ignored.
LONG copyBounds(BYTE* record, void* data, bool set) {
    if (!data) return 0;
    auto* v = static_cast<LONG*>(data);
    if (set) {
        obj::setBounds(record, RECT{v[0], v[1], v[2], v[3]});
    } else {
        const RECT b = obj::bounds(record);
        const LONG out[4] = {b.left, b.top, b.right, b.bottom};
        std::memcpy(data, out, sizeof out);
    }
    return 0;
}

// Borrows the rectangle type's handler. The comparison prevents endless recursion should this
// handler be registered for that type as well.
LONG asRectangle(BYTE* record, WORD message, WORD arg, void* data) {
    ObjectHandler rectangle = HandlerForType(obj::kRectangle);
    return rectangle && rectangle != MetafileObjectMessage ? rectangle(record, message, arg, data)
                                                           : 0;
}

} // namespace

LONG MetafileObjectMessage(BYTE* record, WORD message, WORD arg, void* data) {
    if (!record) return 0;
    switch (message) {
    case objmsg::Paint:
        paint(record, arg);
        return 0;
    case objmsg::Created:
        return created(record, arg);
    case objmsg::SetBounds:
        return copyBounds(record, data, true);
    case objmsg::HitTest:
        return 1;
    case objmsg::GetBounds:
        return copyBounds(record, data, false);
    case objmsg::DrawOutline:
        return asRectangle(record, message, arg, data);
    case objmsg::Free:
        if (HMETAFILE mf = obj::dataHandle(record)) DeleteMetaFile(mf);
        // With the handle at 0, a second Free deletes nothing and a later Paint plays nothing.
        obj::setDataHandle(record, 0);
        return 0;
    default:
        return 0;
    }
}

void RegisterMetafileObjects() {
    RegisterObjectHandler(obj::kMetafile, MetafileObjectMessage);
}

// Takes over mf in either case, so the caller must not delete it afterwards.
LONG PlaceMetafile(HMETAFILE mf, POINT insertion) {
    if (mf == 0) return 0;
    const RECT bounds{insertion.x, insertion.y, insertion.x + kNewMetafileSide,
                      insertion.y + kNewMetafileSide};
    // Success is judged by the id counter: if it has not moved, or the answer is 1, no object owns
    // the metafile and it is deleted here.
    const LONG before = Doc().nextObjectId;
    const LONG answer = CreateObject(obj::kMetafile, bounds, mf, 0x0001);
    if (Doc().nextObjectId == before || answer == 1) {
        DeleteMetaFile(mf);
        return 0;
    }
    return Doc().nextObjectId;
}

/*
 * Gives each shape test a fresh current document, a view window and a memory bitmap that can be
 * read back pixel by pixel. SetUp saves the global document record, registers the handlers and
 * makes the bitmap's DC the page DC; TearDown undoes this, with the document restored near the end
 * because the cleanup still works on the test's own page. Tests create records through the real
 * CreateObject, paint them by dispatching a message and then examine the canvas. For handle drags
 * the mouse messages must be queued before the drag is started.
 */
#include "shape_fixture.h"

#include "document/dispatch.h"
#include "document/paint_context.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shapes/shape_handlers.h"
#include "view/undo.h"

namespace {

LRESULT plainWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void unregisterShapes() {
    for (std::int16_t t = 406; t <= 427; ++t)
        UnregisterObjectHandler(t);
}

} // namespace

void ShapeTest::SetUp() {
    harness::LayerTest::SetUp();
    saved_ = Doc();
    // The reset also clears the zoom, page number and tool, so these are set after it.
    Doc() = DocumentRecord{};
    // Zoom 300 is 100 %: 1000 document units, or 10 mm, become 30 pixels.
    setZoom(300);
    Doc().currentPage.number = 1;
    Doc().tool = doc::kSelectionTool;
    CurrentDrawingAttributes() = DrawingAttributes{};
    CurrentDrawingAttributes().firstColor = kInk;
    RegisterShapeHandlers();

    WNDCLASS wc{};
    wc.lpfnWndProc = plainWindow;
    wc.lpszClassName = "ShapeTestView";
    RegisterClass(&wc);
    // A popup without a border has a client area as large as the window, so its client coordinates
    // match the canvas pixels.
    view = CreateWindow("ShapeTestView", "", WS_POPUP | WS_VISIBLE, 0, 0, kCanvas, kCanvas, 0, 0, 0,
                        nullptr);
    Doc().viewWindow = view;

    dc = CreateCompatibleDC(0);
    // A new memory DC holds a single monochrome pixel; colours can be checked only after a 32-bit
    // bitmap is selected.
    bitmap_ = CreateBitmap(kCanvas, kCanvas, 1, 32, nullptr);
    oldBitmap_ = SelectObject(dc, bitmap_);
    oldPageDc_ = SetPageDC(dc);
}

void ShapeTest::TearDown() {
    DiscardUndo();
    // The records hold the only handles to their payload blocks, so each is freed by message
    // before the chain block goes, and while the handlers are still registered.
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
    FreeBlock(Doc().currentPage.objects);
    SetPageDC(oldPageDc_);
    // A bitmap still selected into a DC cannot be deleted.
    SelectObject(dc, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc);
    // The window goes first, because a class cannot be unregistered while one of its windows
    // exists.
    if (IsWindow(view)) DestroyWindow(view);
    UnregisterClass("ShapeTestView", 0);
    unregisterShapes();
    CurrentDrawingAttributes() = DrawingAttributes{};
    Doc() = saved_;
    harness::LayerTest::TearDown();
}

void ShapeTest::setZoom(WORD zoom) {
    Doc().zoomX = Doc().zoomY = zoom;
}

BYTE* ShapeTest::create(std::int16_t type, const RECT& bounds, BYTE width, BYTE style, BYTE fill,
                        HGLOBAL payload) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    a.lineWidth = width;
    a.style = style;
    a.fillStyle = fill;
    // The mouse selects what it made; only the rectangular shapes show frame handles.
    CreateObject(type, bounds, payload, type == obj::kLine ? 0x01 : 0x41);
    // The new record is the last one in the chain.
    return ChainLast(Doc().currentPage.objects);
}

BYTE* ShapeTest::record(int index) {
    return ChainAt(Doc().currentPage.objects, index);
}

void ShapeTest::paint(BYTE* r) {
    const RECT all{0, 0, kCanvas, kCanvas};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The gaps of a hatch brush take the background colour and must count as white.
    SetBkColor(dc, kWhite);
    DispatchObjectMessage(r, objmsg::Paint, 0, nullptr);
}

COLORREF ShapeTest::pixel(int x, int y) const {
    // The mask drops the high byte. Outside the canvas GetPixel returns CLR_INVALID, 0xFFFFFFFF,
    // which therefore reads as white.
    return GetPixel(dc, x, y) & 0xFFFFFF;
}

int ShapeTest::count(const RECT& area, COLORREF colour) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            n += pixel(x, y) == colour;
    return n;
}

RECT ShapeTest::inked() const {
    // The box starts inside out, so the first inked pixel sets all four sides. Without ink, right
    // stays at -1, which tests use as the sign of an empty canvas. Right and bottom are the last
    // inked pixels, not one past them.
    RECT box{kCanvas, kCanvas, -1, -1};
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x)
            if (pixel(x, y) != kWhite) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
    return box;
}

void ShapeTest::queueDrag(const std::vector<POINT>& moves, POINT release) {
    for (const POINT& p : moves)
        PostMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    // The release comes last because it ends the drag.
    PostMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
}

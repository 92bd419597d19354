// Creating a record with the mouse: a drag with a creation tool makes a line from the press to
// the release, or a shape in the dragged rectangle, through CreateObject and the type's Created
// message.
#include <algorithm>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "view/mouse.h"
#include "view/point_creation.h"
#include "view/selection.h"
#include "view/tracking.h"
#include "view/undo.h"
#include "view/view_layout.h"

namespace {

constexpr WORD kArrowLineTool = 423;
constexpr WORD kDoubleArrowLineTool = 424;
constexpr WORD kFieldBoxTool = 421;
constexpr WORD kFirstTextBoxModeTool = 428;
constexpr BYTE kNewShapeFlags = obj::kSelected | obj::kFrameHandles;
constexpr UINT kSelectToolCommand = 3005;

bool isLineTool(WORD t) {
    return t == obj::kLine || t == kArrowLineTool || t == kDoubleArrowLineTool;
}

// Polygons and curves are drawn point by point: they are not made by a plain drag.
bool makesShapeByDrag(WORD t) {
    switch (t) {
    case obj::kPolygon:
    case obj::kSmoothCurve:
    case obj::kFilledPolygon:
    case obj::kPolyline:
    case obj::kCurveSegment:
        return false;
    default:
        return t < kFirstTextBoxModeTool;
    }
}

// The text-box tools draw text boxes (405): in a mode (428 height follows the text, 429 fixed
// height, as flow boxes are drawn, 430 text on a path) or as field boxes of a kind (421 page
// number between dashes, 431 time with seconds).
struct TextBoxTool {
    WORD tool;
    bool field;
    BYTE value;
};
constexpr TextBoxTool kTextBoxTools[] = {
    {obj::kTextBox, false, 0}, {kFieldBoxTool, true, 2}, {428, false, 1},
    {429, false, 2},           {430, false, 3},          {431, true, 4},
};

const TextBoxTool* textBoxTool(WORD t) {
    for (const TextBoxTool& entry : kTextBoxTools)
        if (entry.tool == t) return &entry;
    return nullptr;
}

// A record of the type with the current attributes, for the type's creation feedback.
void sampleRecord(BYTE* record, std::int16_t type) {
    const DrawingAttributes& a = CurrentDrawingAttributes();
    obj::setType(record, type);
    obj::setColor(record, a.firstColor);
    obj::setLineWidth(record, a.lineWidth);
    obj::setStyle(record, a.style);
    obj::setFlagsA(record, kNewShapeFlags);
}

void lineFeedback(TrackContext& ctx, HDC dc) {
    const LONG width = std::max<LONG>(1, LineWidthPixels(CurrentDrawingAttributes().lineWidth));
    HPEN pen = CreatePen(PS_SOLID, static_cast<int>(width), RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int oldRop = SetROP2(dc, R2_NOT);
    MoveTo(dc, ctx.drawnAnchor.x, ctx.drawnAnchor.y);
    LineTo(dc, ctx.drawnPoint.x, ctx.drawnPoint.y);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

POINT snappedUnits(POINT view) {
    POINT p = DocFromViewPoint(view);
    SnapToGrid(&p, 1, kSnapX | kSnapY);
    return p;
}

// Creates the record with the colour of the button that drew it. Returns false when nothing
// was created.
bool create(std::int16_t type, const RECT& bounds, HGLOBAL payload, BYTE flags, bool right) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    const bool before = a.drawingWithRightButton;
    a.drawingWithRightButton = right;
    const LONG count = ChainCount(Doc().currentPage.objects);
    CreateObject(type, bounds, payload, flags);
    a.drawingWithRightButton = before;
    return ChainCount(Doc().currentPage.objects) > count;
}

bool createLine(HWND view, POINT press, bool right) {
    TrackContext ctx;
    ctx.snap = true;
    ctx.autoScroll = true;
    ctx.feedback = lineFeedback;
    const RECT tracked = TrackMouse(view, press, nullptr, StandardTrackCallback, ctx);
    SelectDocument(view);
    const POINT p1 = snappedUnits(POINT{tracked.left, tracked.top});
    const POINT p2 = snappedUnits(POINT{tracked.right, tracked.bottom});
    if (p1.x == p2.x && p1.y == p2.y) return false;
    HGLOBAL points = 0;
    const LONG items[2][2] = {{p1.x, p1.y}, {p2.x, p2.y}};
    for (const auto& item : items) {
        BYTE bytes8[8];
        bytes::putI32(bytes8, item[0]);
        bytes::putI32(bytes8 + 4, item[1]);
        if (!ChainAppend(points, bytes8, 8)) {
            FreeBlock(points);
            return false;
        }
    }
    // Lines show their two end points as handles, not a frame.
    if (create(obj::kLine, RECT{p1.x, p1.y, p2.x, p2.y}, points, obj::kSelected, right))
        return true;
    FreeBlock(points);
    return false;
}

bool isCurveTool(WORD t) {
    return t == obj::kSmoothCurve || t == obj::kCurveSegment;
}

// Polygons and polylines are clicked here; the curve tools hand the press to their handler
// (DrawInteractive), which places the tangents while the anchors are clicked.
bool createByClicks(HWND view, WORD t, POINT press, bool right) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    const bool before = a.drawingWithRightButton;
    a.drawingWithRightButton = right;
    bool made = false;
    if (isCurveTool(t)) {
        BYTE sample[obj::kSize] = {};
        sampleRecord(sample, static_cast<std::int16_t>(t));
        ScreenPoint p{ClampToScreen(press.x), ClampToScreen(press.y)};
        made = DispatchObjectMessage(sample, objmsg::DrawInteractive, 0, &p) != 0;
    } else {
        PointClicks clicks;
        clicks.tool = t;
        clicks.closing = t != obj::kPolyline;
        made = CreateFromPoints(static_cast<std::int16_t>(t), ClickPoints(view, press, clicks), 2,
                                right);
    }
    a.drawingWithRightButton = before;
    SelectDocument(view);
    return made;
}

bool createShape(HWND view, std::int16_t type, POINT press, bool right, BYTE extraFlags = 0) {
    BYTE sample[obj::kSize] = {};
    sampleRecord(sample, type);
    ResizeFeedback drawing = nullptr;
    DispatchObjectMessage(sample, objmsg::GetTracker, 0, &drawing);
    TrackContext ctx;
    ctx.snap = true;
    ctx.autoScroll = true;
    ctx.showSize = true;
    ctx.drawing = drawing;
    ctx.record = sample;
    const RECT tracked = TrackMouse(view, press, nullptr, StandardTrackCallback, ctx);
    SelectDocument(view);
    if (tracked.left == tracked.right || tracked.top == tracked.bottom) return false;
    const POINT a = snappedUnits(POINT{tracked.left, tracked.top});
    const POINT b = snappedUnits(POINT{tracked.right, tracked.bottom});
    const RECT bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y)};
    if (bounds.left == bounds.right || bounds.top == bounds.bottom) return false;
    return create(type, bounds, 0, kNewShapeFlags | extraFlags, right);
}

} // namespace

void CreateWithMouse(HWND view, UINT buttonMessage, POINT press) {
    const WORD current = Doc().tool;
    if (!tool::isCreation(current)) return;
    const bool right = buttonMessage == WM_RBUTTONDOWN;
    const POINT start = SnapViewPoint(press);
    // The page before the new record is what undo returns to.
    StoreUndo(false);
    bool made = false;
    const TextBoxTool* boxTool = textBoxTool(current);
    if (boxTool) {
        TextBoxDefaults& defaults = CurrentTextBoxDefaults();
        if (boxTool->field)
            defaults.fieldKind = boxTool->value;
        else
            defaults.mode = boxTool->value;
        made = createShape(view, obj::kTextBox, start, right, boxTool->field ? obj::kField : 0);
    } else if (isLineTool(current)) {
        made = createLine(view, start, right);
    } else if (makesShapeByDrag(current)) {
        made = createShape(view, static_cast<std::int16_t>(current), start, right);
    } else if (current < kFirstTextBoxModeTool) {
        made = createByClicks(view, current, start, right);
    } else {
        return;
    }
    if (!made) return;
    SelectDocument(view);
    const LONG id = Doc().nextObjectId;
    auto created = [id]() -> BYTE* {
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
            if (obj::isRecord(r) && obj::id(r) == id) return r;
        return nullptr;
    };
    if (BYTE* r = created()) InvalidateObject(r);
    MarkChanged();
    LayoutView(layoutmode::kNormal);
    RecountSelection();
    // A new text box is typed into at once: the text tool follows it, unless the tool was chosen
    // to stay.
    const bool kept = ViewToolKept();
    if (!kept) SendMessage(view, WM_COMMAND, kSelectToolCommand, boxTool ? tool::kText : tool::kSelect);
    SelectDocument(view);
    if (boxTool)
        if (BYTE* r = created()) NotifyTextBoxDrawn(r, !kept);
}

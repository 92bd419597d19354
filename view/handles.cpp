/*
 * Works out where a record's corners, frame handles, type handles and label box lie in view
 * pixels, and paints them for the selected records. The geometry builds up in steps: the bounds
 * become an ordered view rectangle, its corners are turned about the centre, and the frame handles
 * and bounding box follow from those corners. PaintSelectionMarks walks the chain of the current
 * page and lets the current tool decide which marks a record gets. Type handles and label texts
 * are not known here but asked of the record by message. Pens, fonts and text settings put into
 * the DC are restored after use.
 */
#include "view/handles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "view/selection.h"

namespace {

constexpr int kLabelHeight = 16;
constexpr int kLabelGap = 2;
// The sum for both sides: the text starts half of it, 2 pixels, in from the left edge.
constexpr int kLabelPadding = 4;
// Counts characters without the closing zero, so text buffers are one byte larger.
constexpr int kLabelCapacity = 32;

// The clamp comes first because lround has no defined result for values that do not fit its type.
// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
LONG roundPixel(double v) {
    return static_cast<LONG>(std::lround(std::clamp(v, -1e9, 1e9)));
}

// The sums are taken in 64 bits, so that two large coordinates cannot overflow a LONG. The
// division truncates: 10 and 15 give 12.
POINT centreOf(const RECT& r) {
    return POINT{static_cast<LONG>((static_cast<long long>(r.left) + r.right) / 2),
                 static_cast<LONG>((static_cast<long long>(r.top) + r.bottom) / 2)};
}

POINT midpoint(POINT a, POINT b) {
    return POINT{static_cast<LONG>((static_cast<long long>(a.x) + b.x) / 2),
                 static_cast<LONG>((static_cast<long long>(a.y) + b.y) / 2)};
}

// A square of 2 * tolerance + 1 pixels around the point, as the hit test accepts it.
RECT handleSquare(POINT c) {
    // FillRect leaves out the right and bottom edges, hence the + 1. With a tolerance of 3, a
    // centre at 10 gives 7 to 14 and fills pixels 7 to 13.
    return RECT{c.x - kHitTolerance, c.y - kHitTolerance, c.x + kHitTolerance + 1,
                c.y + kHitTolerance + 1};
}

void filledHandle(HDC hdc, POINT c) {
    RECT r = handleSquare(c);
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Type handles are hollow, so that they stand apart from the frame handles they may share a
// corner with.
void hollowHandle(HDC hdc, POINT c) {
    RECT r = handleSquare(c);
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The rotate tool shows a cross in a frame at each corner of a rotatable record.
void cornerMark(HDC hdc, POINT c) {
    hollowHandle(hdc, c);
    // Both bars are one pixel thick and stop one pixel short of the square's edge, so they meet
    // the frame without covering it.
    RECT h{c.x - kHitTolerance + 1, c.y, c.x + kHitTolerance, c.y + 1};
    RECT v{c.x, c.y - kHitTolerance + 1, c.x + 1, c.y + kHitTolerance};
    FillRect(hdc, &h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(hdc, &v, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Vertices of polygons and anchors of curves are red handles; a curve's tangent handle is a
// black 3 x 3 square joined to its anchor by a grey line.
enum class HandleLook { Hollow, Vertices, CurvePoints };

HandleLook lookOf(const BYTE* record) {
    switch (obj::type(record)) {
    case obj::kPolygon:
    case obj::kFilledPolygon:
    case obj::kPolyline:
        return HandleLook::Vertices;
    case obj::kSmoothCurve:
    case obj::kCurveSegment:
        return HandleLook::CurvePoints;
    case obj::kTextBox:
        // A text box is drawn like a curve only while it has the extra handle; its points are then
        // read as anchor and tangent pairs.
        return obj::extraHandle(record) ? HandleLook::CurvePoints : HandleLook::Hollow;
    default:
        return HandleLook::Hollow;
    }
}

void redHandle(HDC hdc, POINT c) {
    RECT r = handleSquare(c);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(hdc, &r, red);
    // The brush was passed to FillRect and never selected into the DC, so it can be deleted at
    // once.
    DeleteObject(red);
}

void tangentLine(HDC hdc, POINT anchor, POINT c) {
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ oldPen = SelectObject(hdc, grey);
    MoveTo(hdc, anchor.x, anchor.y);
    LineTo(hdc, c.x, c.y);
    // The old pen goes back first, because a pen still selected into a DC must not be deleted.
    SelectObject(hdc, oldPen);
    DeleteObject(grey);
}

void tangentHandle(HDC hdc, POINT c) {
    RECT r{c.x - 1, c.y - 1, c.x + 2, c.y + 2};
    FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void paintTypeHandles(HDC hdc, const BYTE* record, const POINT* points, int count) {
    const HandleLook look = lookOf(record);
    if (look == HandleLook::Hollow) {
        for (int i = 0; i < count; ++i)
            hollowHandle(hdc, points[i]);
        return;
    }
    const int step = look == HandleLook::CurvePoints ? 2 : 1;
    if (step == 2)
        for (int i = 1; i < count; i += 2)
            tangentLine(hdc, points[i - 1], points[i]);
    for (int i = 0; i < count; i += step)
        redHandle(hdc, points[i]);
    if (step == 2)
        for (int i = 1; i < count; i += 2)
            tangentHandle(hdc, points[i]);
}

// `text` must hold kLabelCapacity + 1 bytes. The answer is clamped before it is used as an index,
// so -1 gives an empty text and 40 is cut to 32. The length is counted afresh because the text may
// end before the number answered.
int labelText(BYTE* record, char* text) {
    std::memset(text, 0, kLabelCapacity + 1);
    LONG n = DispatchObjectMessage(record, objmsg::GetLabel, 0, text);
    n = std::clamp<LONG>(n, 0, kLabelCapacity);
    text[n] = 0;
    return static_cast<int>(std::strlen(text));
}

HBRUSH makePaperBrush() {
    const auto& c = Doc().paperColor;
    // Black paper is replaced by light grey, since the label text is black and would vanish on it.
    if (c[0] == 0 && c[1] == 0 && c[2] == 0) return CreateSolidBrush(RGB(192, 192, 192));
    return CreateSolidBrush(RGB(c[0], c[1], c[2]));
}

void paintLabel(HDC hdc, BYTE* record) {
    RECT box;
    if (!LabelBox(record, &box)) return;
    char text[kLabelCapacity + 1];
    const int length = labelText(record, text);
    HBRUSH paper = makePaperBrush();
    FillRect(hdc, &box, paper);
    DeleteObject(paper);
    // A checkered grey frame: every other pixel of the edge.
    for (LONG x = box.left; x < box.right; ++x) {
        if ((x & 1) == 0) SetPixel(hdc, x, box.top, RGB(128, 128, 128));
        // The box excludes its bottom edge, so its last row is bottom - 1.
        if (((x + box.bottom - 1) & 1) == 0) SetPixel(hdc, x, box.bottom - 1, RGB(128, 128, 128));
    }
    for (LONG y = box.top; y < box.bottom; ++y) {
        if (((box.left + y) & 1) == 0) SetPixel(hdc, box.left, y, RGB(128, 128, 128));
        if (((box.right - 1 + y) & 1) == 0) SetPixel(hdc, box.right - 1, y, RGB(128, 128, 128));
    }
    // LabelBox measures with this same font; change both together or the text no longer fits its
    // box.
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(hdc, RGB(0, 0, 0));
    const UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
    TextOut(hdc, static_cast<int>(box.left + kLabelPadding / 2), static_cast<int>(box.top + 1),
            text, length);
    SetTextAlign(hdc, oldAlign);
    SetTextColor(hdc, oldColour);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
}

// Under the rotate tool a record shows corner marks or, if it is not rotatable, nothing. Otherwise
// the frame handles come first, the type handles over them and the label last.
void paintRecordMarks(HDC hdc, BYTE* record, WORD currentTool) {
    if (currentTool == tool::kRotate) {
        if (obj::flagsB(record) & obj::kRotatable)
            for (POINT c : RecordCorners(record))
                cornerMark(hdc, c);
        return;
    }
    const bool frame = (obj::flagsA(record) & obj::kFrameHandles) != 0;
    if (frame)
        for (POINT c : FrameHandlePoints(record))
            filledHandle(hdc, c);
    std::vector<POINT> points(kMaxTypeHandles);
    const int count = TypeHandlePoints(record, points.data(), kMaxTypeHandles);
    paintTypeHandles(hdc, record, points.data(), count);
    // A record with neither kind of handle still shows where it is.
    if (!frame && count == 0)
        for (POINT c : RecordCorners(record))
            filledHandle(hdc, c);
    paintLabel(hdc, record);
}

} // namespace

RECT RecordViewRect(const BYTE* record) {
    RECT r = DocRectToView(obj::bounds(record));
    // Later code takes the first corner as the top left one, so the edges must be in order: 50 to
    // 20 becomes 20 to 50.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

POINT RotatePoint(POINT p, POINT centre, int rotation) {
    // Full turns return the point itself, free of rounding.
    if (rotation % 3600 == 0) return p;
    const double a = rotation * M_PI / 1800.0;
    const double c = std::cos(a), s = std::sin(a);
    const double dx = static_cast<double>(p.x) - centre.x;
    const double dy = static_cast<double>(p.y) - centre.y;
    // y grows downwards, so a counter-clockwise turn on screen is this matrix.
    return POINT{roundPixel(centre.x + dx * c + dy * s), roundPixel(centre.y - dx * s + dy * c)};
}

std::array<POINT, 4> RotatedCorners(const RECT& r, POINT centre, int rotation) {
    std::array<POINT, 4> corners{POINT{r.left, r.top}, POINT{r.right, r.top},
                                 POINT{r.right, r.bottom}, POINT{r.left, r.bottom}};
    for (POINT& p : corners)
        p = RotatePoint(p, centre, rotation);
    return corners;
}

std::array<POINT, 4> RecordCorners(const BYTE* record) {
    const RECT r = RecordViewRect(record);
    return RotatedCorners(r, centreOf(r), obj::rotation(record));
}

// Starts from the first corner and grows to take in the others. Bounds of 0,0 to 40,20 turned by
// 900 give 10,-10 to 30,30.
RECT RecordBoundingRect(const BYTE* record) {
    if (obj::rotation(record) == 0) return RecordViewRect(record);
    const auto corners = RecordCorners(record);
    RECT box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (POINT p : corners) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

// Corners take the even indexes and edge midpoints the odd ones, clockwise from the top left. The
// order belongs to the unrotated record, so index 1 stays the middle of its own top edge however
// it is turned.
std::array<POINT, 8> FrameHandlePoints(const BYTE* record) {
    const auto c = RecordCorners(record);
    return {c[0], midpoint(c[0], c[1]), c[1], midpoint(c[1], c[2]),
            c[2], midpoint(c[2], c[3]), c[3], midpoint(c[3], c[0])};
}

// The message is sent twice: with a null pointer it answers the number of points, then it fills
// the buffer. `out` needs room for `capacity` points. With 1500 announced and a capacity of 1024,
// all 1500 are fetched and the first 1024 copied. A count of zero or less gives 0 and leaves `out`
// alone.
int TypeHandlePoints(BYTE* record, POINT* out, int capacity) {
    LONG count = DispatchObjectMessage(record, objmsg::GetHandlePoints, 0, nullptr);
    if (count <= 0) return 0;
    // The handler fills all of its points, so the buffer has room for every one it announced.
    const LONG room = std::max<LONG>(count, capacity);
    auto* points = new ScreenPoint[static_cast<size_t>(room)]();
    DispatchObjectMessage(record, objmsg::GetHandlePoints, 0, points);
    const int n = static_cast<int>(std::min<LONG>(count, capacity));
    for (int i = 0; i < n; ++i)
        out[i] = POINT{points[i].x, points[i].y};
    delete[] points;
    return n;
}

// `box` is written only when the result is true. An empty label text still gives a box, as wide as
// the padding.
bool LabelBox(BYTE* record, RECT* box) {
    const BYTE a = obj::flagsA(record);
    if (!(a & obj::kSelected) || !(obj::flagsB(record) & obj::kLabelled) ||
        obj::rotation(record) != 0)
        return false;
    char text[kLabelCapacity + 1];
    const int length = labelText(record, text);
    // The screen's DC serves for measuring, so a caller needs no DC of its own.
    HDC measure = GetDC(0);
    HGDIOBJ oldFont = SelectObject(measure, GetStockObject(ANSI_VAR_FONT));
    SIZE extent{};
    GetTextExtentPoint(measure, text, length, &extent);
    SelectObject(measure, oldFont);
    ReleaseDC(0, measure);
    const RECT r = RecordViewRect(record);
    // A record whose left top corner is 20,100 with a text 50 pixels wide gets the box 20,82 to
    // 74,98.
    const LONG bottom = r.top - kLabelGap;
    *box = RECT{r.left, bottom - kLabelHeight, r.left + extent.cx + kLabelPadding, bottom};
    return true;
}

void PaintSelectionMarks(HDC hdc) {
    DocumentRecord& d = Doc();
    if (!hdc || d.tool == tool::kText) return;
    for (BYTE* item = ChainFirst(d.currentPage.objects); item; item = ChainNext(item)) {
        // The record test must come first, since the flags are read only from items that are
        // records.
        if (!obj::isRecord(item) || !(obj::flagsA(item) & obj::kSelected)) continue;
        paintRecordMarks(hdc, item, d.tool);
    }
}

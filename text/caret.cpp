// The caret and the inverted selection of the edited box, the caret geometry of a position and
// scrolling the caret into view.
#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "platform/gdi/dc.h"
#include "platform/user/caret.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/text_path.h"
#include "view/paint_view.h"
#include "view/status.h"
#include "view/view_layout.h"

namespace text {
namespace {

constexpr LONG kScreenLimit = 12000;
constexpr int kCaretWidth = 2;
constexpr UINT kStatusCaretPosition = 106;

LONG scaled(LONG units, int scale) {
    return static_cast<LONG>(static_cast<long long>(units) * scale / 100);
}

LONG clampScreen(LONG v) {
    return std::clamp<LONG>(v, -kScreenLimit, kScreenLimit);
}

bool caretExists = false;

// The segment that holds the position: a position at a segment's end belongs to it.
int segmentOf(LONG position) {
    const LineSegment* segs = Segments();
    const int n = SegmentCount();
    for (int i = 0; i < n; ++i)
        if (position >= static_cast<LONG>(segs[i].start) &&
            position <= static_cast<LONG>(segs[i].start + segs[i].count))
            return i;
    return n - 1;
}

// Width in text units of the segment's characters before the position.
LONG widthBefore(const LineSegment& s, LONG position) {
    const TextState& t = ActiveText();
    const LONG k = std::clamp<LONG>(position - static_cast<LONG>(s.start), 0, s.count);
    if (k == 0) return 0;
    if (t.charPtr[s.start] == '\t') return s.width;
    SelectStyleFont(static_cast<LONG>(s.start));
    const int w =
        MeasureText(reinterpret_cast<const char*>(t.charPtr + s.start), static_cast<int>(k));
    ReleaseMeasuringFont();
    return w;
}

// A point of the box turned by the box's angle around its centre (view pixels).
POINT rotated(const TextState& t, double x, double y) {
    const double cx = (static_cast<double>(t.screenBox.left) + t.screenBox.right) / 2;
    const double cy = (static_cast<double>(t.screenBox.top) + t.screenBox.bottom) / 2;
    const double a = -t.angle * M_PI / 1800.0; // counter-clockwise on the screen
    const double dx = x - cx, dy = y - cy;
    return POINT{static_cast<LONG>(std::lround(cx + dx * std::cos(a) - dy * std::sin(a))),
                 static_cast<LONG>(std::lround(cy + dx * std::sin(a) + dy * std::cos(a)))};
}

void invertBand(HDC dc, const TextState& t, RECT r, const RECT* clip) {
    const RECT& box = t.screenBox;
    r.left = std::max(r.left, box.left);
    r.right = std::min(r.right, box.right);
    r.top = std::max(r.top, box.top);
    r.bottom = std::min(r.bottom, box.bottom);
    if (clip) {
        r.left = std::max(r.left, clip->left);
        r.right = std::min(r.right, clip->right);
        r.top = std::max(r.top, clip->top);
        r.bottom = std::min(r.bottom, clip->bottom);
    }
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (t.angle == 0) {
        InvertRect(dc, &r);
        return;
    }
    const POINT corners[4] = {rotated(t, r.left, r.top), rotated(t, r.right, r.top),
                              rotated(t, r.right, r.bottom), rotated(t, r.left, r.bottom)};
    HRGN region = CreatePolygonRgn(corners, 4, ALTERNATE);
    if (!region) return;
    InvertRgn(dc, region);
    DeleteObject(region);
}

curve::PointD upOf(const curve::PointD& direction) {
    return curve::PointD{direction.y, -direction.x};
}

// A turned line or a path has no upright caret: a 3 x 3 square marks the caret's place.
constexpr int kCaretSquare = 3;
struct CaretBar {
    POINT topLeft{};
    int width = 0;
    int height = 0;
};
CaretBar squareAt(double x, double y) {
    return CaretBar{POINT{static_cast<LONG>(std::lround(x - kCaretSquare / 2.0)),
                          static_cast<LONG>(std::lround(y - kCaretSquare / 2.0))},
                    kCaretSquare, kCaretSquare};
}

// The caret of a path text, lifted off the path on its upper side by two thirds of the line
// height at its character's place, or of a turned box at the turned caret point; false when the
// box is neither (or its path is unknown).
bool turnedCaret(HGLOBAL state, const TextState& t, CaretBar& bar) {
    if (t.box.options & kBoxOnPath) {
        const std::vector<PathPlace> places = PathPlaces(state, PathOfText(state));
        const auto at = static_cast<std::size_t>(t.selStart);
        if (at >= places.size()) return false;
        const PathPlace& p = places[at];
        const curve::PointD up = upOf(p.direction);
        const double lift = p.lineHeight * 2.0 / 3.0;
        bar = squareAt(p.pen.x + up.x * lift, p.pen.y + up.y * lift);
        return true;
    }
    if (t.angle == 0) return false;
    const CaretPoint& c = t.caretStart;
    const POINT centre = rotated(t, t.screenBox.left + c.x + kCaretWidth / 2.0,
                                 t.screenBox.top + c.y + c.height / 2.0);
    bar = squareAt(centre.x, centre.y);
    return true;
}

// Where the caret was put last (view pixels), for keeping it in view.
RECT g_caretRect{};

// The usable client area of the view for keeping the caret visible.
RECT usableArea(HWND view) {
    RECT c{};
    GetClientRect(view, &c);
    const DocumentRecord& d = Doc();
    constexpr LONG kRulerRoom = 18;
    if (d.viewFlags & doc::kHRuler) c.top += kRulerRoom;
    if (d.viewFlags & doc::kVRuler) c.left += kRulerRoom;
    if (d.docFlags & doc::kTabRuler) c.top += kRulerRoom;
    HWND bar = ViewScrollBar(d.frameWindow, kHorizontalBarId);
    if (bar && GetParent(bar) == view && IsWindowVisible(bar)) c.bottom -= 16;
    return c;
}

} // namespace

CaretPoint CaretGeometry(LONG position) {
    TextState& t = ActiveText();
    CaretPoint c;
    if (!t.charPtr) return c;
    position = std::clamp<LONG>(position, 0, t.length);
    ParagraphOfPosition(position);
    LayoutParagraph();
    const int i = segmentOf(position);
    if (i < 0) return c;
    const LineSegment& s = Segments()[i];
    const LONG x = s.x + widthBefore(s, position);
    c.x = scaled(x, t.scaleX);
    c.y = scaled(t.paraTop + s.lineTop, t.scaleY);
    c.height = std::max<LONG>(1, scaled(s.lineHeight, t.scaleY));
    return c;
}

POINT TurnedWithBox(POINT p) {
    const TextState& t = ActiveText();
    if (t.angle == 0) return p;
    return rotated(t, p.x, p.y);
}

void UpdateCaretGeometry() {
    TextState& t = ActiveText();
    if (!t.charPtr) return;
    t.caretEnd = CaretGeometry(t.selEnd);
    t.caretStart = t.selStart == t.selEnd ? t.caretEnd : CaretGeometry(t.selStart);
    ParagraphOfPosition(t.selStart);
    t.caretPara = t.paraIndex;
    t.caretColumn = t.selStart - t.paraStart;
}

void InvertSelection(HDC dc, const RECT* clip) {
    const TextState& t = ActiveText();
    // An exported or printed page shows the document, not the editing.
    if (t.selStart == t.selEnd || !dc || !PaintMarksShown()) return;
    if (t.box.options & kBoxOnPath) return; // a path text shows no selection
    CaretPoint a = t.caretStart, b = t.caretEnd;
    if (t.selStart > t.selEnd) std::swap(a, b);
    const RECT& box = t.screenBox;
    const LONG aTop = box.top + a.y, aBottom = aTop + a.height;
    const LONG bTop = box.top + b.y, bBottom = bTop + b.height;
    if (a.y == b.y) {
        invertBand(dc, t, RECT{box.left + a.x, aTop, box.left + b.x, std::max(aBottom, bBottom)},
                   clip);
        return;
    }
    invertBand(dc, t, RECT{box.left + a.x, aTop, box.right, aBottom}, clip);
    if (bTop > aBottom) invertBand(dc, t, RECT{box.left, aBottom, box.right, bTop}, clip);
    invertBand(dc, t, RECT{box.left, std::max(bTop, aBottom), box.left + b.x, bBottom}, clip);
}

void RemoveTextCaret() {
    if (!caretExists) return;
    DestroyCaret();
    caretExists = false;
}

void ShowTextCaret() {
    RemoveTextCaret();
    HGLOBAL state = EditedText();
    if (!state) return;
    ActivateText(state);
    const TextState& t = ActiveText();
    if (!t.window || t.selStart != t.selEnd) return;
    CaretBar bar;
    if (!turnedCaret(state, t, bar)) {
        const CaretPoint& c = t.caretStart;
        bar = CaretBar{POINT{t.screenBox.left + c.x, t.screenBox.top + c.y}, kCaretWidth,
                       static_cast<int>(c.height)};
    }
    if (!CreateCaret(t.window, 0, bar.width, bar.height)) return;
    caretExists = true;
    const LONG x = clampScreen(bar.topLeft.x), y = clampScreen(bar.topLeft.y);
    g_caretRect = RECT{x, y, x + bar.width, y + bar.height};
    SetCaretPos(x, y);
    ShowCaret(t.window);
}

void MoveTextCaret() {
    HGLOBAL state = EditedText();
    if (!caretExists || !state) return;
    SyncTextGeometry(state);
    ActivateText(state);
    UpdateCaretGeometry();
    ShowTextCaret();
}

void ShowCaretPosition() {
    const TextState& t = ActiveText();
    ShowStatus(kStatusCaretPosition, static_cast<long>(t.caretPara + 1),
               static_cast<long>(t.caretColumn + 1));
}

void ScrollToCaret(int mode) {
    HGLOBAL state = EditedText();
    if (!state) return;
    ActivateText(state);
    const TextState& t = ActiveText();
    HWND view = t.window;
    if (!view) return;
    const CaretPoint& c = t.selStart == t.selEnd ? t.caretStart : t.caretEnd;
    LONG top = t.screenBox.top + c.y, bottom = top + c.height;
    LONG x = t.screenBox.left + c.x;
    // A turned caret is not where the line's geometry says: take the place it was shown at.
    if (caretExists && (t.angle != 0 || (t.box.options & kBoxOnPath))) {
        top = g_caretRect.top;
        bottom = g_caretRect.bottom;
        x = g_caretRect.left;
    }
    const RECT area = usableArea(view);
    LONG dy = 0, dx = 0;
    if (mode == 0) {
        if (top < area.top)
            dy = top - area.top;
        else if (bottom + 16 > area.bottom)
            dy = bottom + 16 - area.bottom + 16;
        if (x < area.left)
            dx = x - area.left;
        else if (x + 16 > area.right)
            dx = x - area.right + 32;
    } else {
        const LONG middle = (area.top + area.bottom) / 2;
        const LONG tolerance = mode == 1 ? 32 : (area.bottom - area.top) / 2;
        const LONG caretMiddle = (top + bottom) / 2;
        if (std::abs(caretMiddle - middle) > tolerance) dy = caretMiddle - middle;
    }
    if (dy != 0) SendMessage(view, kScrollViewVertically, 0, static_cast<LPARAM>(dy));
    if (dx != 0) SendMessage(view, kScrollViewHorizontally, 0, static_cast<LPARAM>(dx));
    if (dx != 0 || dy != 0) {
        SyncTextGeometry(state);
        ShowTextCaret();
    }
}

} // namespace text

/*
 * Draws the page view, both for window repaints and for the page pictures of RenderPageImage.
 * PaintPageArea chooses an off-screen bitmap or the caller's DC, installs it as page DC together
 * with the paint area, runs PaintView and lays the guide lines on top. PaintView works from back
 * to front: grey surround and papers, grid, master records, the page's own records, a shape in
 * progress, margin guides, selection marks. Paint area, suppress flag and marks flag sit in one
 * shared state that PaintView reads, so they must be set before it runs.
 */
#include "view/paint_view.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/paint_context.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/clock.h"
#include "platform/user/cursors.h"
#include "view/busy_cursor.h"
#include "view/handles.h"
#include "view/point_creation.h"
#include "view/view_geometry.h"

namespace {

// In a guide's x it means a horizontal line, in its y a vertical one. GuideAt tests the same chain
// items against kGuideNoCoordinate, so the two values must agree.
constexpr LONG kGuideMarker = 0x7FFFFFFF;
constexpr int kMinGridStep = 16;
constexpr int kCornerMark = 10;
constexpr int kHandleHalf = 3;
constexpr DWORD kBusyAfterMs = 250;

struct PaintState {
    RECT area{};
    bool suppress = false;
    bool marks = true;
};

// Brushes of one repaint, made when first needed and deleted at its end, so that nothing stays
// behind between repaints or after the last window.
class PaintBrushes {
public:
    // Copying is ruled out because two copies would delete the same brush handles twice.
    PaintBrushes() = default;
    PaintBrushes(const PaintBrushes&) = delete;
    PaintBrushes& operator=(const PaintBrushes&) = delete;
    ~PaintBrushes() {
        for (HBRUSH b : {paper_, guide_, band_})
            if (b) DeleteObject(b);
    }
    HBRUSH paper();
    HBRUSH guide();
    HBRUSH band();

private:
    HBRUSH paper_ = 0;
    HBRUSH guide_ = 0;
    HBRUSH band_ = 0;
};

PaintState& state() {
    static PaintState s;
    return s;
}

// Makes an 8 x 8 pattern in which a and b alternate by pixel. Each pixel is stored blue, green,
// red, with the fourth byte left at zero.
HBRUSH checkerBrush(COLORREF a, COLORREF b) {
    std::array<BYTE, 8 * 8 * 4> bits{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            COLORREF c = ((x + y) % 2 == 0) ? a : b;
            BYTE* p = &bits[static_cast<size_t>((y * 8 + x) * 4)];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, bits.data());
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

COLORREF documentPaperColour() {
    const auto& c = Doc().paperColor;
    // A stored colour of 0, 0, 0 counts as not set, so black paper comes out light grey.
    if (c[0] == 0 && c[1] == 0 && c[2] == 0) return RGB(192, 192, 192);
    return RGB(c[0], c[1], c[2]);
}

HBRUSH PaintBrushes::paper() {
    if (!paper_) paper_ = CreateSolidBrush(documentPaperColour());
    return paper_;
}
HBRUSH PaintBrushes::guide() {
    if (!guide_) guide_ = checkerBrush(kGuideGreen, kLightGrey);
    return guide_;
}
HBRUSH PaintBrushes::band() {
    if (!band_) band_ = checkerBrush(kBandGrey, kLightGrey);
    return band_;
}

// Rectangles that do not meet give an inverted result, for example left 20 and right 10, so
// callers test it with RectIsEmpty before drawing.
RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void fillClipped(HDC hdc, const RECT& r, const RECT& area, HBRUSH brush) {
    RECT c = intersect(r, area);
    if (!RectIsEmpty(c)) FillRect(hdc, &c, brush);
}

// The black frame sits just outside the paper; the shadow one pixel further right and down.
std::array<RECT, 3> paperOutline(const RECT& p) {
    // Right and bottom edges are exclusive. Paper from 10 to 110 across gets a frame over columns
    // 9 to 110 and a shadow in column 111.
    return {RECT{p.left - 1, p.top - 1, p.right + 1, p.bottom + 1},
            RECT{p.right + 1, p.top, p.right + 2, p.bottom + 2},
            RECT{p.left, p.bottom + 1, p.right + 2, p.bottom + 2}};
}

void paintPapers(HDC hdc, const RECT& area, const RECT* papers, int count, PaintBrushes& brushes) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The exclusions must hold for the grey fill only. Without the RestoreDC after it, papers,
    // frames and shadows would be clipped away as well.
    int saved = SaveDC(hdc);
    for (int i = 0; i < count; ++i)
        for (const RECT& r : paperOutline(papers[i]))
            ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
    FillRect(hdc, &area, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    RestoreDC(hdc, saved);
    for (int i = 0; i < count; ++i) {
        auto outline = paperOutline(papers[i]);
        fillClipped(hdc, papers[i], area, brushes.paper());
        FrameRect(hdc, &outline[0], black);
        fillClipped(hdc, outline[1], area, black);
        fillClipped(hdc, outline[2], area, black);
    }
}

int gridStep(WORD grid, LONG (*toPixels)(LONG)) {
    LONG step = toPixels(grid);
    // Besides telling paintGrid to draw nothing, this keeps the loop below finite, since doubling
    // zero or a negative step never reaches the minimum.
    if (step <= 0) return 0;
    // Doubling thins out a dense grid while each dot shown still lies on the pixel grid it came
    // from: a step of 5 becomes 10, then 20.
    while (step < kMinGridStep)
        step *= 2;
    return static_cast<int>(step);
}

LONG firstMultipleAtOrAfter(LONG start, LONG base, LONG step) {
    // The division truncates toward zero, so the first guess can lie before start. With start 45,
    // base 3 and step 20, k is 2 and v is 43, and one more step gives 63.
    LONG k = (start - base) / step;
    LONG v = base + k * step;
    while (v < start)
        v += step;
    while (v - step >= start)
        v -= step;
    return v;
}

void paintGrid(HDC hdc, const RECT& area) {
    const DocumentRecord& d = Doc();
    if (!(d.docFlags & doc::kGridActive) || d.gridX == 0) return;
    int sx = gridStep(d.gridX, DocToPixelX);
    int sy = gridStep(d.gridY ? d.gridY : d.gridX, DocToPixelY);
    if (sx <= 0 || sy <= 0) return;
    // The dots are counted from the document origin, not from the painted area, so a partial
    // repaint puts them on the same pixels as a full one.
    RECT zero = DocRectToView(RECT{0, 0, 0, 0});
    for (LONG y = firstMultipleAtOrAfter(area.top, zero.top, sy); y < area.bottom; y += sy)
        for (LONG x = firstMultipleAtOrAfter(area.left, zero.left, sx); x < area.right; x += sx)
            SetPixel(hdc, x, y, 0x000000);
}

// Paints the records of a chain in order; keeps the busy cursor alive in long repaints.
void paintChain(HGLOBAL chain, int full, const RECT& area, DWORD started, bool& busy) {
    // Counts painted records only; invisible ones and those outside the area do not bring the next
    // clock check nearer.
    int count = 0;
    for (BYTE* item = ChainFirst(chain); item; item = ChainNext(item)) {
        if (!obj::isRecord(item) || (obj::flagsB(item) & obj::kInvisible)) continue;
        if (!RectsOverlap(ObjectScreenRect(item), area)) continue;
        DispatchObjectMessage(item, objmsg::Paint, static_cast<WORD>(full), nullptr);
        // The clock is read at every 64th painted record. Once busy is set it stays set for the
        // following chains, and the cursor is renewed at each further 64th record without looking
        // at the time.
        if (++count % 64 == 0 && (busy || GetTickCount() - started > kBusyAfterMs)) {
            busy = true;
            BusyCursor();
        }
    }
}

void paintMasterObjects(int full, const RECT& area, DWORD started, bool& busy) {
    for (BYTE* link = ChainFirst(Doc().currentPage.masterLinks); link; link = ChainNext(link)) {
        PageRecord master;
        // A link whose page cannot be found is passed over, and the remaining masters are still
        // painted.
        if (FindPage(bytes::getI32(link), master) == 0) continue;
        paintChain(master.objects, full, area, started, busy);
    }
}

void checkeredLine(HDC hdc, const RECT& line, const RECT& area, HBRUSH brush) {
    RECT c = intersect(line, area);
    if (RectIsEmpty(c)) return;
    HGDIOBJ old = SelectObject(hdc, brush);
    PatBlt(hdc, c.left, c.top, c.right - c.left, c.bottom - c.top, PATCOPY);
    // The brush has to leave the DC before PaintBrushes deletes it at the end of the repaint.
    SelectObject(hdc, old);
}

void bandNumber(HDC hdc, int x, int y, UINT align, int number) {
    // Twelve bytes hold the longest int, "-2147483648", with its terminator.
    char text[12];
    int n = std::snprintf(text, sizeof text, "%d", number);
    SetTextAlign(hdc, align);
    TextOut(hdc, x, y, text, n);
}

void paintBandBoundaries(HDC hdc, const PageLayout& l, const RECT& area, PaintBrushes& brushes) {
    const DocumentRecord& d = Doc();
    const int columns = std::max<int>(1, d.bandCounts[0]);
    const int rows = std::max<int>(1, d.bandCounts[1]);
    // The margin rectangle is the first band, and the others repeat at its size to the right and
    // below. With top 1000, bottom 3000 and three rows, the lines lie at 1000, 3000, 5000 and
    // 7000.
    const LONG w = l.margin.right - l.margin.left;
    const LONG h = l.margin.bottom - l.margin.top;
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(ANSI_VAR_FONT));
    COLORREF oldColour = SetTextColor(hdc, kBandGrey);
    for (int k = 0; k <= rows; ++k) {
        // The multiple is formed in document units and converted afterwards, so pixel rounding
        // does not add up from band to band.
        LONG y = DocRectToView(RECT{0, l.margin.top + k * h, 0, 0}).top;
        checkeredLine(hdc, RECT{l.paperPx.left, y, l.paperPx.right, y + 1}, area, brushes.band());
        if (rows > 1) bandNumber(hdc, l.marginPx.left - 2, y + 10, TA_RIGHT | TA_BASELINE, k + 1);
    }
    for (int k = 0; k <= columns; ++k) {
        LONG x = DocRectToView(RECT{l.margin.left + k * w, 0, 0, 0}).left;
        checkeredLine(hdc, RECT{x, l.paperPx.top, x + 1, l.paperPx.bottom}, area, brushes.band());
        if (columns > 1) bandNumber(hdc, x + 2, l.marginPx.top, TA_LEFT | TA_BASELINE, k + 1);
    }
    SetTextColor(hdc, oldColour);
    SelectObject(hdc, oldFont);
    // Returns to the alignment PaintView sets at its start, which bandNumber has changed.
    SetTextAlign(hdc, TA_LEFT | TA_BASELINE);
}

void paintMarginHandles(HDC hdc, const PageLayout& l) {
    const RECT& p = l.paperPx;
    const RECT& m = l.marginPx;
    // The eight points where the margin lines meet the paper edges. Each becomes a square of 7
    // pixels, 3 either side of the centre; the + 1 is there because Rectangle leaves out its right
    // and bottom edge.
    const POINT points[] = {{m.left, p.top},     {m.right, p.top},   {m.left, p.bottom},
                            {m.right, p.bottom}, {p.left, m.top},    {p.right, m.top},
                            {p.left, m.bottom},  {p.right, m.bottom}};
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(LTGRAY_BRUSH));
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    for (const POINT& c : points)
        Rectangle(hdc, c.x - kHandleHalf, c.y - kHandleHalf, c.x + kHandleHalf + 1,
                  c.y + kHandleHalf + 1);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
}

// Two strokes at each corner of the printable area, pointing away from it along its edges.
void paintPrintCorners(HDC hdc, const RECT& r) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The last column and row inside the exclusive rectangle. With r.right at 200 this is 199, and
    // the stroke pointing right covers columns 200 to 209.
    const LONG right = r.right - 1;
    const LONG bottom = r.bottom - 1;
    const RECT strokes[] = {
        {r.left - kCornerMark, r.top, r.left, r.top + 1},
        {r.left, r.top - kCornerMark, r.left + 1, r.top},
        {right + 1, r.top, right + 1 + kCornerMark, r.top + 1},
        {right, r.top - kCornerMark, right + 1, r.top},
        {r.left - kCornerMark, bottom, r.left, bottom + 1},
        {r.left, bottom + 1, r.left + 1, bottom + 1 + kCornerMark},
        {right + 1, bottom, right + 1 + kCornerMark, bottom + 1},
        {right, bottom + 1, right + 1, bottom + 1 + kCornerMark},
    };
    for (const RECT& s : strokes)
        FillRect(hdc, &s, black);
}

// The margin handles are drag points for editing; an exported page shows the margins without.
void paintMarginGuides(HDC hdc, const PageLayout& l, const RECT& area, PaintBrushes& brushes,
                       bool withHandles) {
    paintBandBoundaries(hdc, l, area, brushes);
    if (withHandles && l.number == 1) paintMarginHandles(hdc, l);
    paintPrintCorners(hdc, l.printPx);
}

// The array must have room for two layouts. A result of 0 makes PaintView fill the whole area with
// the paper colour.
int visiblePages(PageLayout* pages) {
    const DocumentRecord& d = Doc();
    if (d.pageMode == doc::kNoPages) return 0;
    pages[0] = ComputePageLayout(d.currentPage.number, false);
    if (d.pageMode != doc::kDoublePages) return 1;
    pages[1] = ComputePageLayout(d.currentPage.number + 1, true);
    return 2;
}

} // namespace

void SetPaintArea(const RECT& area) {
    state().area = area;
}
RECT PaintArea() {
    return state().area;
}
// While set, PaintView stops after background and grid: no records, margin guides or selection
// marks. The guide lines of PaintPageArea do not depend on it. The flag stays until it is changed.
void SetSuppressDrawing(bool suppress) {
    state().suppress = suppress;
}
// Switches selection marks, margin handles and guide lines together. The margin lines themselves
// follow kShowPageEdges instead, so a picture can still contain them. Whoever turns marks off must
// turn them on again, as RenderPageImage does.
void SetPaintMarks(bool marks) {
    state().marks = marks;
}
bool PaintMarksShown() {
    return state().marks;
}

// Any value of `full` other than kFull paints just the records and the shape in progress over what
// is already there. The value is also passed on to each record with its Paint message.
void PaintView(int full) {
    HDC hdc = PageDC();
    if (!hdc) return;
    const RECT area = state().area;
    SetBkMode(hdc, TRANSPARENT);
    SetTextAlign(hdc, TA_LEFT | TA_BASELINE);
    PageLayout pages[2];
    const int count = visiblePages(pages);
    PaintBrushes brushes;
    if (full == viewpaint::kFull) {
        if (count == 0) {
            FillRect(hdc, &area, brushes.paper());
        } else {
            RECT papers[2] = {pages[0].paperPx, count > 1 ? pages[1].paperPx : RECT{}};
            paintPapers(hdc, area, papers, count, brushes);
        }
        paintGrid(hdc, area);
    }
    if (state().suppress) return;
    // One start time serves the master chains and the page's chain, so the busy cursor depends on
    // the whole repaint and not on a single chain.
    const DWORD started = GetTickCount();
    bool busy = false;
    // Kept so that the pointer can be put back, which happens only if the busy cursor was really
    // shown.
    HCURSOR before = GetCursor();
    paintMasterObjects(full, area, started, busy);
    paintChain(Doc().currentPage.objects, full, area, started, busy);
    PaintShapeInProgress(hdc);
    if (busy) SetCursor(before);
    if (full != viewpaint::kFull) return;
    if (Doc().viewFlags & doc::kShowPageEdges)
        for (int i = 0; i < count; ++i)
            paintMarginGuides(hdc, pages[i], area, brushes, state().marks);
    if (state().marks) PaintSelectionMarks(hdc);
}

void PaintGuideLines(HDC hdc, const RECT& area) {
    PaintBrushes brushes;
    for (BYTE* item = ChainFirst(Doc().guides); item; item = ChainNext(item)) {
        // A guide needs two 4-byte coordinates; a shorter item is skipped rather than read past
        // its end.
        if (ChainItemLength(item) < 8) continue;
        LONG x = bytes::getI32(item);
        LONG y = bytes::getI32(item + 4);
        // The marker is replaced by 0 so that it never enters the conversion to pixels; the axis
        // concerned is not used for the line anyway.
        RECT at = DocRectToView(RECT{x == kGuideMarker ? 0 : x, y == kGuideMarker ? 0 : y, 0, 0});
        // Across the whole area being painted, however large the window is.
        const LONG across = std::max<LONG>(area.right, kGuideLength);
        const LONG down = std::max<LONG>(area.bottom, kGuideLength);
        RECT line = (x == kGuideMarker) ? RECT{0, at.top, across, at.top + 1}
                                        : RECT{at.left, 0, at.left + 1, down};
        checkeredLine(hdc, line, area, brushes.guide());
    }
}

void PaintPageArea(HDC hdc, const RECT& area, bool buffered) {
    const LONG w = area.right - area.left;
    const LONG h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return;
    HDC target = hdc;
    HDC memory = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ oldBitmap = 0;
    // Large areas are painted straight into hdc, and so is any area for which the memory DC or its
    // bitmap cannot be made, because target then stays hdc.
    if (buffered && w * h < viewpaint::kBufferedPaintLimit) {
        memory = CreateCompatibleDC(hdc);
        bitmap = memory ? CreateCompatibleBitmap(hdc, w, h) : 0;
        if (bitmap) {
            oldBitmap = SelectObject(memory, bitmap);
            // Shifts the drawing so that the area's corner falls on the bitmap's first pixel: for
            // an area starting at (100, 50), view point (100, 50) lands on (0, 0).
            SetViewportOrg(memory, -area.left, -area.top);
            // Patterns stay aligned with what the window already shows.
            SetBrushOrg(memory, static_cast<int>(-area.left), static_cast<int>(-area.top));
            target = memory;
        }
    }
    // PaintView draws into whatever PageDC returns, so the target goes in here. The previous DC
    // and area are put back afterwards, which lets a paint run inside another one.
    HDC previous = SetPageDC(target);
    RECT previousArea = state().area;
    SetPaintArea(area);
    PaintView(viewpaint::kFull);
    if (state().marks) PaintGuideLines(target, area);
    SetPaintArea(previousArea);
    SetPageDC(previous);
    // The memory DC keeps the window's coordinates through its viewport origin.
    if (target != hdc) BitBlt(hdc, area.left, area.top, w, h, memory, area.left, area.top, SRCCOPY);
    // The bitmap must be selected out of the memory DC before it can be deleted.
    if (oldBitmap) SelectObject(memory, oldBitmap);
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
}

void PaintViewWindow(HDC hdc, const RECT& area) {
    // Window repaints ask for buffering; RenderPageImage does not, as it already paints into a
    // bitmap of its own.
    PaintPageArea(hdc, area, true);
}

#include "text/text_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "text/layout.h"
#include "text/paint_internal.h"
#include "text/storage.h"

namespace text {
namespace {

using curve::PointD;

constexpr LONG kHandleDrop = 500;
constexpr int kMaxPathPoints = 1024;
constexpr COLORREF kPathGrey = RGB(128, 128, 128);

double lengthOf(const PathPiece& p) {
    return std::hypot(p.to.x - p.from.x, p.to.y - p.from.y);
}

PointD directionOf(const PathPiece& p) {
    const double l = lengthOf(p);
    if (l == 0) return PointD{1, 0};
    return PointD{(p.to.x - p.from.x) / l, (p.to.y - p.from.y) / l};
}

bool collect(const PointD& from, const PointD& to, void* data) {
    static_cast<std::vector<PathPiece>*>(data)->push_back(PathPiece{from, to});
    return true;
}

// Walks the characters of the laid-out line along the pieces.
class PathPainter {
public:
    PathPainter(const TextPaintContext& pc, TextState& t, const std::vector<PathPiece>& pieces)
        : pc_(pc), t_(t), pieces_(pieces) {
        chars_ = static_cast<const char*>(GlobalLock(t.chars));
        if (!pieces.empty()) {
            pen_ = pieces.front().from;
            remaining_ = lengthOf(pieces.front());
        }
    }
    ~PathPainter() {
        if (font_) DeleteObject(SelectObject(pc_.dc, oldFont_));
        if (t_.chars) GlobalUnlock(t_.chars);
    }
    PathPainter(const PathPainter&) = delete;
    PathPainter& operator=(const PathPainter&) = delete;

    void paintLine() {
        if (!chars_ || pieces_.empty()) return;
        const LineSegment* segs = Segments();
        const int n = SegmentCount();
        for (int i = 0; i < n; ++i)
            paintSegment(segs[i]);
    }

private:
    bool lastPiece() const { return piece_ + 1 >= pieces_.size(); }

    // Pixel width of the first k characters of the segment, measured in the measuring context.
    double prefixPixels(const LineSegment& s, int k) const {
        if (k <= 0) return 0;
        return MeasureText(chars_ + s.start, k) * static_cast<double>(t_.scaleX) / 100;
    }

    void paintSegment(const LineSegment& s) {
        SelectStyleFont(static_cast<BYTE>(chars_[s.start]) == kCR ? s.start + 1 : s.start);
        const int index = StyleIndexAt(s.start);
        const CharStyle style = StyleAt(index);
        lineHeight_ = std::max<double>(lineHeight_, s.lineHeight * t_.scaleY / 100.0);
        int count = s.count;
        while (count > 0 && static_cast<BYTE>(chars_[s.start + count - 1]) < 32)
            --count;
        const bool blank = !(s.segFlags & kSegVisible);
        int done = 0;
        while (done < count) {
            // As many characters as end within what is left of the piece; a character that
            // would end beyond it waits for the next piece (the last piece goes on for ever).
            const double startWidth = prefixPixels(s, done);
            int k = done;
            while (k < count &&
                   (lastPiece() || prefixPixels(s, k + 1) - startWidth <= remaining_ + 1e-9))
                ++k;
            if (k == done) {
                nextPiece();
                continue;
            }
            const double width = prefixPixels(s, k) - startWidth;
            if (!blank) draw(style, chars_ + s.start + done, k - done, width);
            const PointD dir = directionOf(pieces_[piece_]);
            pen_.x += dir.x * width;
            pen_.y += dir.y * width;
            remaining_ -= width;
            done = k;
        }
    }

    void nextPiece() {
        ++piece_;
        remaining_ = lengthOf(pieces_[piece_]);
    }

    bool penVisible(double width) const {
        const double margin = std::max(lineHeight_, width);
        return pen_.x >= pc_.update.left - margin && pen_.x <= pc_.update.right + margin &&
               pen_.y >= pc_.update.top - margin && pen_.y <= pc_.update.bottom + margin;
    }

    void selectFont(const CharStyle& style, int escapement) {
        if (font_ && fontStyle_ == styleKey(style) && fontEscapement_ == escapement) return;
        LOGFONT lf = style.font;
        lf.lfHeight = static_cast<std::int16_t>(lf.lfHeight * t_.scaleY / 100);
        lf.lfWidth = lf.lfOrientation == kWidthModeKerning
                         ? 0
                         : static_cast<std::int16_t>(lf.lfWidth * t_.scaleX / 100);
        lf.lfEscapement = static_cast<std::int16_t>(escapement);
        lf.lfOrientation = 0;
        HFONT font = CreateFontIndirect(&lf);
        if (!font) return;
        HGDIOBJ previous = SelectObject(pc_.dc, font);
        if (font_) {
            DeleteObject(font_);
        } else {
            oldFont_ = previous;
        }
        font_ = font;
        fontStyle_ = styleKey(style);
        fontEscapement_ = escapement;
    }

    static std::string styleKey(const CharStyle& s) {
        BYTE packed[kCharStyleBytes];
        PackCharStyle(s, packed);
        return std::string(reinterpret_cast<const char*>(packed), kCharStyleBytes);
    }

    void draw(const CharStyle& style, const char* s, int n, double width) {
        if (!penVisible(width)) return;
        selectFont(style, PieceEscapement(pieces_[piece_]));
        SetTextColor(pc_.dc, paint::StyleHasColor(style)
                                 ? OutputColor(pc_, paint::StyleColor(style))
                                 : contextColor_);
        ExtTextOut(pc_.dc, static_cast<int>(std::lround(pen_.x)),
                   static_cast<int>(std::lround(pen_.y)), 0, nullptr, s, static_cast<UINT>(n),
                   nullptr);
    }

public:
    COLORREF contextColor_ = 0;

private:
    const TextPaintContext& pc_;
    TextState& t_;
    const std::vector<PathPiece>& pieces_;
    const char* chars_ = nullptr;
    std::size_t piece_ = 0;
    PointD pen_;
    double remaining_ = 0;
    double lineHeight_ = 0;
    HFONT font_ = 0;
    HGDIOBJ oldFont_ = 0;
    std::string fontStyle_;
    int fontEscapement_ = 0;
};

} // namespace

HGLOBAL CreateTextPath(const RECT& box, LONG baseline) {
    const POINT points[4] = {{box.left, baseline},
                             {box.left, baseline + kHandleDrop},
                             {box.right, baseline},
                             {box.right, baseline + kHandleDrop}};
    HGLOBAL chain = 0;
    for (const POINT& p : points) {
        BYTE item[8];
        bytes::putI32(item, p.x);
        bytes::putI32(item + 4, p.y);
        if (!ChainAppend(chain, item, 8)) {
            FreeBlock(chain);
            return 0;
        }
    }
    return chain;
}

std::vector<PathPiece> TracePath(HGLOBAL path, POINT (*toView)(POINT)) {
    std::vector<PathPiece> pieces;
    POINT points[kMaxPathPoints];
    const int n = curve::ReadChainPoints(path, points, kMaxPathPoints);
    std::vector<PointD> view(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const POINT v = toView ? toView(points[i]) : points[i];
        view[static_cast<std::size_t>(i)] =
            PointD{static_cast<double>(v.x), static_cast<double>(v.y)};
    }
    curve::FlattenCurve(view.data(), n, 0, -1, collect, &pieces);
    return pieces;
}

int PieceEscapement(const PathPiece& piece) {
    const double angle = std::atan2(-(piece.to.y - piece.from.y), piece.to.x - piece.from.x);
    const int tenths = static_cast<int>(std::lround(angle * 1800 / std::numbers::pi));
    return tenths <= -1800 ? tenths + 3600 : tenths; // leftwards is +180 degrees
}

PointD PathPoint(const std::vector<PathPiece>& pieces, double d, double offset) {
    if (pieces.empty()) return PointD{};
    double before = 0;
    std::size_t i = 0;
    for (; i + 1 < pieces.size(); ++i) {
        const double l = lengthOf(pieces[i]);
        if (before + l >= d) break;
        before += l;
    }
    const PathPiece& p = pieces[i];
    const PointD dir = directionOf(p);
    const double along = d - before;
    // The upper side of a piece running to the right is towards smaller y.
    return PointD{p.from.x + dir.x * along + dir.y * offset,
                  p.from.y + dir.y * along - dir.x * offset};
}

double PathHit(const std::vector<PathPiece>& pieces, const PointD& p) {
    double best = -1, bestArc = 0, before = 0;
    for (const PathPiece& piece : pieces) {
        const double l = lengthOf(piece);
        const PointD dir = directionOf(piece);
        double t = (p.x - piece.from.x) * dir.x + (p.y - piece.from.y) * dir.y;
        t = std::clamp(t, 0.0, l);
        const double nx = piece.from.x + dir.x * t - p.x;
        const double ny = piece.from.y + dir.y * t - p.y;
        const double distance = nx * nx + ny * ny;
        if (best < 0 || distance < best) {
            best = distance;
            bestArc = before + t;
        }
        before += l;
    }
    return bestArc;
}

void PaintPathText(HGLOBAL state, const std::vector<PathPiece>& pieces,
                   const TextPaintContext& pc) {
    if (!state || !pc.dc || pieces.empty()) return;
    ActivateText(state);
    TextState& t = ActiveText();
    if (!t.chars) return;
    const int saved = SaveDC(pc.dc);
    SetBkMode(pc.dc, TRANSPARENT);
    SetTextAlign(pc.dc, TA_BASELINE | TA_LEFT);
    {
        PathPainter painter(pc, t, pieces);
        painter.contextColor_ = GetTextColor(pc.dc);
        // One line: a path text has a fixed line count, but inserted text may still carry
        // breaks; its paragraphs follow one another along the path.
        GoToParagraph(0);
        for (;;) {
            LayoutParagraph();
            painter.paintLine();
            if (!GoToParagraph(t.paraIndex + 1)) break;
        }
    }
    // The prefixes were measured with the styles' measuring fonts.
    ReleaseMeasuringFont();
    RestoreDC(pc.dc, saved);
}

void DrawPath(HDC dc, const std::vector<PathPiece>& pieces) {
    if (!dc || pieces.empty()) return;
    HPEN pen = CreatePen(PS_SOLID, 0, kPathGrey);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, static_cast<int>(std::lround(pieces.front().from.x)),
           static_cast<int>(std::lround(pieces.front().from.y)));
    for (const PathPiece& p : pieces)
        LineTo(dc, static_cast<int>(std::lround(p.to.x)), static_cast<int>(std::lround(p.to.y)));
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace text

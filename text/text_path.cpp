#include "text/text_path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "document/records.h"
#include "foundation/blocks.h"
#include "document/view_units.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "text/editing.h"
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

// Walks the characters of the laid-out lines along the pieces: as many characters of a segment
// as end within what is left of the current piece go onto it (a character that would end beyond
// it waits for the next piece; the last piece goes on for ever), and the pen moves on by their
// width. Painting, the caret and hit testing all place the characters through this walk.
class PathWalker {
public:
    PathWalker(TextState& t, const std::vector<PathPiece>& pieces) : t_(t), pieces_(pieces) {
        chars_ = static_cast<const char*>(GlobalLock(t.chars));
        if (!pieces.empty()) {
            pen_ = pieces.front().from;
            remaining_ = lengthOf(pieces.front());
        }
    }
    virtual ~PathWalker() {
        if (t_.chars) GlobalUnlock(t_.chars);
    }
    PathWalker(const PathWalker&) = delete;
    PathWalker& operator=(const PathWalker&) = delete;

    // Every paragraph of the text, one after the other along the path.
    void walkText() {
        if (!chars_ || pieces_.empty()) return;
        GoToParagraph(0);
        for (;;) {
            LayoutParagraph();
            const LineSegment* segs = Segments();
            const int n = SegmentCount();
            for (int i = 0; i < n; ++i)
                walkSegment(segs[i]);
            if (!GoToParagraph(t_.paraIndex + 1)) break;
        }
        // The prefixes were measured with the styles' measuring fonts.
        ReleaseMeasuringFont();
    }

protected:
    // Characters [from, to) of the segment go onto the current piece from the pen position;
    // `width` is their width in pixels.
    virtual void run(const LineSegment& s, int from, int to, double width) = 0;
    // The segment starts (its measuring font is selected) and ends (the pen stands after its
    // last character that is drawn, `drawn` characters of it).
    virtual void segmentStart(const LineSegment&) {}
    virtual void segmentEnd(const LineSegment&, int /*drawn*/) {}

    const PathPiece& piece() const { return pieces_[piece_]; }

    // Pixel width of the first k characters of the segment, measured in the measuring context.
    double prefixPixels(const LineSegment& s, int k) const {
        if (k <= 0) return 0;
        return MeasureText(chars_ + s.start, k) * static_cast<double>(t_.scaleX) / 100;
    }

    TextState& t_;
    const std::vector<PathPiece>& pieces_;
    const char* chars_ = nullptr;
    PointD pen_;
    double lineHeight_ = 0;

private:
    bool lastPiece() const { return piece_ + 1 >= pieces_.size(); }

    void walkSegment(const LineSegment& s) {
        SelectStyleFont(static_cast<BYTE>(chars_[s.start]) == kCR ? s.start + 1 : s.start);
        lineHeight_ = std::max<double>(lineHeight_, s.lineHeight * t_.scaleY / 100.0);
        segmentStart(s);
        int count = s.count;
        while (count > 0 && static_cast<BYTE>(chars_[s.start + count - 1]) < 32)
            --count;
        int done = 0;
        while (done < count) {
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
            run(s, done, k, width);
            const PointD dir = directionOf(piece());
            pen_.x += dir.x * width;
            pen_.y += dir.y * width;
            remaining_ -= width;
            done = k;
        }
        segmentEnd(s, count);
    }

    void nextPiece() {
        ++piece_;
        remaining_ = lengthOf(pieces_[piece_]);
    }

    std::size_t piece_ = 0;
    double remaining_ = 0;
};

// Draws the characters with fonts turned to the direction of their piece.
class PathPainter : public PathWalker {
public:
    PathPainter(const TextPaintContext& pc, TextState& t, const std::vector<PathPiece>& pieces)
        : PathWalker(t, pieces), pc_(pc) {}
    ~PathPainter() override {
        if (font_) DeleteObject(SelectObject(pc_.dc, oldFont_));
    }

    COLORREF contextColor_ = 0;

private:
    void segmentStart(const LineSegment& s) override {
        style_ = StyleAt(StyleIndexAt(s.start));
        blank_ = !(s.segFlags & kSegVisible);
    }

    void run(const LineSegment& s, int from, int to, double width) override {
        if (!blank_) draw(style_, chars_ + s.start + from, to - from, width);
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
        selectFont(style, PieceEscapement(piece()));
        SetTextColor(pc_.dc, paint::StyleHasColor(style)
                                 ? OutputColor(pc_, paint::StyleColor(style))
                                 : contextColor_);
        ExtTextOut(pc_.dc, static_cast<int>(std::lround(pen_.x)),
                   static_cast<int>(std::lround(pen_.y)), 0, nullptr, s, static_cast<UINT>(n),
                   nullptr);
    }

    const TextPaintContext& pc_;
    CharStyle style_{};
    bool blank_ = false;
    HFONT font_ = 0;
    HGDIOBJ oldFont_ = 0;
    std::string fontStyle_;
    int fontEscapement_ = 0;
};

// Notes where every character position stands.
class PathPlaceCollector : public PathWalker {
public:
    PathPlaceCollector(TextState& t, const std::vector<PathPiece>& pieces)
        : PathWalker(t, pieces), places_(static_cast<std::size_t>(t.length) + 1),
          placed_(places_.size(), false) {}

    std::vector<PathPlace> places() {
        walkText();
        // Positions no segment draws (line ends, the text end) stand where the pen stopped
        // before them.
        PathPlace last{pieces_.empty() ? PointD{} : pieces_.front().from, PointD{1, 0},
                       lineHeight_};
        for (std::size_t i = 0; i < places_.size(); ++i) {
            if (!placed_[i]) places_[i] = last;
            places_[i].lineHeight = lineHeight_;
            last = places_[i];
        }
        return places_;
    }

private:
    void put(LONG position, const PointD& at) {
        const auto i = static_cast<std::size_t>(position);
        if (i >= places_.size()) return;
        places_[i] = PathPlace{at, directionOf(piece()), 0};
        placed_[i] = true;
    }

    void run(const LineSegment& s, int from, int to, double) override {
        const PointD dir = directionOf(piece());
        const double startWidth = prefixPixels(s, from);
        for (int k = from; k < to; ++k) {
            const double along = prefixPixels(s, k) - startWidth;
            put(static_cast<LONG>(s.start) + k,
                PointD{pen_.x + dir.x * along, pen_.y + dir.y * along});
        }
    }

    void segmentEnd(const LineSegment& s, int drawn) override {
        // The position after the last drawn character (a following segment starting there
        // replaces it with the place of its first character).
        if (!pieces_.empty()) put(static_cast<LONG>(s.start) + drawn, pen_);
    }

    std::vector<PathPlace> places_;
    std::vector<bool> placed_;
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
        // A path text has a fixed line count, but inserted text may still carry breaks; its
        // paragraphs follow one another along the path.
        painter.walkText();
    }
    RestoreDC(pc.dc, saved);
}

std::vector<PathPiece> PathOfText(HGLOBAL state) {
    BYTE* r = RecordOfText(state);
    if (!r || !obj::extraHandle(r)) return {};
    return TracePath(obj::extraHandle(r), [](POINT p) {
        const RECT v = DocRectToView(RECT{p.x, p.y, p.x, p.y});
        return POINT{v.left, v.top};
    });
}

std::vector<PathPlace> PathPlaces(HGLOBAL state, const std::vector<PathPiece>& pieces) {
    ActivateText(state);
    TextState& t = ActiveText();
    if (ActiveHandle() != state || !t.chars) return {};
    PathPlaceCollector collector(t, pieces);
    return collector.places();
}

LONG NearestPathPosition(HGLOBAL state, POINT point) {
    const std::vector<PathPlace> places = PathPlaces(state, PathOfText(state));
    const TextState& t = ActiveText();
    if (places.empty() || ActiveHandle() != state) return -1;
    LONG best = -1;
    double bestDistance = 0;
    for (std::size_t k = 0; k < places.size(); ++k) {
        // Never between CR and LF.
        if (k > 0 && t.charPtr[k - 1] == kCR && t.charPtr[k] == kLF) continue;
        // The place at the middle of the line, a quarter of its height above the baseline.
        const PathPlace& p = places[k];
        const double lift = p.lineHeight / 4;
        const double dx = p.pen.x + p.direction.y * lift - point.x;
        const double dy = p.pen.y - p.direction.x * lift - point.y;
        const double distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<LONG>(k);
            bestDistance = distance;
        }
    }
    return best;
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

/*
 * Paints a text box by walking its paragraphs from the update rectangle's top, or from the first
 * paragraph if the box is rotated. Each paragraph is laid out, and its segments are drawn before
 * the cursor moves on, because the segment array holds one paragraph at a time. Text units become
 * pixels through the box scales, and rotation is applied to finished pixel coordinates about the
 * box centre. Glyph distances are stretched so that a segment fills its laid-out width even if the
 * display font runs wider or narrower than the measuring font. The selected style is remembered
 * between segments, so temporary colours have to be put back after use.
 */
#include "text/paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/kernel/global_memory.h"
#include "text/layout.h"
#include "text/paint_internal.h"
#include "text/storage.h"

namespace text {
namespace {

using namespace paint;

// Upper bound for the string of leader characters built for one tab.
constexpr int kMaxLeaders = 1024;
constexpr int kFirstPositions = 128;
constexpr int kPositionSlack = 16;

// Reused from segment to segment to avoid an allocation for each; its contents last until the next
// segment is spread.
std::vector<int> g_positions;

// Scales are percentages. The product is formed in 64 bits so that large offsets do not overflow,
// and the division drops the fraction: 75 units at 150 give 112.
LONG scaled(LONG units, int scale) {
    return static_cast<LONG>(static_cast<long long>(units) * scale / 100);
}

char leaderChar(int leader) {
    switch (leader) {
    case kLeaderDashes:
        return '-';
    case kLeaderDots:
        return '.';
    default:
        return static_cast<char>(183); // middle dot
    }
}

int extentOf(HDC dc, const char* s, int n) {
    SIZE size{0, 0};
    if (n > 0) GetTextExtentPoint(dc, s, n, &size);
    return size.cx;
}

// One box's painting: the walk over paragraphs and segments with the selected style.
class BoxPainter {
public:
    BoxPainter(const TextPaintContext& pc, TextState& t)
        : pc_(pc), t_(t), dc_(pc.dc), sx_(t.scaleX), sy_(t.scaleY), box_(t.screenBox),
          angle_(t.angle), showAll_((t.box.options & kBoxShowAll) && !pc.printing),
          ruled_((t.box.options & kBoxPopup111) != 0) {
        // The angle is in tenths of a degree, as in a font's escapement: 900 is a quarter turn.
        const double radians = angle_ / 10.0 * std::numbers::pi / 180.0;
        cos_ = std::cos(radians);
        sin_ = std::sin(radians);
        cx_ = (static_cast<double>(box_.left) + box_.right) / 2;
        cy_ = (static_cast<double>(box_.top) + box_.bottom) / 2;
        // Kept for styles without a colour of their own; it must be read before a style changes
        // the context's text colour.
        contextColor_ = GetTextColor(dc_);
        // The characters stay locked for the life of the painter, since the segments refer to them
        // by position.
        chars_ = static_cast<const char*>(GlobalLock(t.chars));
    }
    ~BoxPainter() {
        if (t_.chars) GlobalUnlock(t_.chars);
    }
    BoxPainter(const BoxPainter&) = delete;
    BoxPainter& operator=(const BoxPainter&) = delete;

    void run() {
        if (!chars_) return;
        // A rotated box is drawn whole: its paragraphs do not map to the update rectangle.
        if (angle_ == 0)
            ParagraphAtY(std::max<LONG>(0, pc_.update.top - box_.top));
        else
            GoToParagraph(0);
        // Ends at the first paragraph starting below the update rectangle, at the first line that
        // does not fit the box, or after the last paragraph.
        for (;;) {
            if (angle_ == 0 && box_.top + scaled(t_.paraTop, sy_) > pc_.update.bottom) break;
            LayoutParagraph();
            if (!paintParagraph()) break;
            if (!GoToParagraph(t_.paraIndex + 1)) break;
        }
    }

private:
    LONG lineTopPx(const LineSegment& s) const {
        return box_.top + scaled(t_.paraTop + s.lineTop, sy_);
    }
    LONG lineBottomPx(const LineSegment& s) const {
        return box_.top + scaled(t_.paraTop + s.lineTop + s.lineHeight, sy_);
    }
    // Turns a pixel point counterclockwise about the box centre, with y growing downwards. At 900
    // a point 10 pixels right of the centre lands 10 pixels above it.
    POINT turned(double x, double y) const {
        if (angle_ == 0) return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
        const double dx = x - cx_, dy = y - cy_;
        return POINT{static_cast<LONG>(std::lround(cx_ + dx * cos_ + dy * sin_)),
                     static_cast<LONG>(std::lround(cy_ - dx * sin_ + dy * cos_))};
    }

    // False when the text below does not fit into the box (nothing further is drawn).
    bool paintParagraph() {
        const LineSegment* segs = Segments();
        const int n = SegmentCount();
        // Rules go first so that the glyphs lie over them.
        if (ruled_) paintRules(segs, n);
        if (n == 0 && showAll_) paintEmptyParagraphMark();
        for (int i = 0; i < n; ++i) {
            const LineSegment& s = segs[i];
            // Compared in unscaled text units, so whether a line fits does not change with the
            // zoom.
            if (t_.paraTop + s.lineTop + s.lineHeight > t_.heightTU) return false;
            if (angle_ == 0 && !meetsUpdate(s)) continue;
            paintSegment(s);
        }
        return true;
    }

    // Whether a segment's pixels may fall into the update rectangle. Glyphs stay within their
    // line, except raised and lowered ones, which stand out of it by less than its height, and
    // slanted ones, which reach a little to the sides.
    bool meetsUpdate(const LineSegment& s) const {
        const RECT& u = pc_.update;
        const LONG top = lineTopPx(s), bottom = lineBottomPx(s);
        // One line height serves as the margin on all sides.
        const LONG reach = bottom - top;
        if (bottom + reach <= u.top || top - reach >= u.bottom) return false;
        // The line itself misses the rectangle but is within reach of it. With a line at 100 to
        // 120 and an update top of 130, the segment is drawn only if it is lowered; below the
        // rectangle only a raised one counts.
        if (bottom <= u.top || top >= u.bottom) {
            const BYTE effects = effectsOf(s);
            const bool lowered = (effects & kEffectSubscript) && bottom <= u.top;
            const bool raised = (effects & kEffectSuperscript) && top >= u.bottom;
            if (!lowered && !raised) return false;
        }
        const LONG left = box_.left + scaled(s.x, sx_);
        const LONG right = box_.left + scaled(s.x + s.width, sx_);
        return right + reach >= u.left && left - reach <= u.right;
    }

    // Looks the style up without selecting it, so testing a segment that is then skipped leaves
    // the context's font and colour alone.
    BYTE effectsOf(const LineSegment& s) const {
        const LONG at = static_cast<BYTE>(chars_[s.start]) == kCR ? s.start + 1 : s.start;
        return StyleAt(StyleIndexAt(at)).effects;
    }

    void paintRules(const LineSegment* segs, int n) {
        // Grows with the zoom but never vanishes: 400 gives 2 pixels, 100 would give 0 and is
        // raised to 1.
        const int height = std::max(1, static_cast<int>(pc_.zoom) * 5 / 1000);
        const COLORREF black = OutputColor(pc_, RGB(0, 0, 0));
        int lastLine = -1;
        for (int i = 0; i < n; ++i) {
            // Segments of one line follow each other and share lineTop, so each line gets one
            // rule. The start value -1 differs from every lineTop, which is unsigned.
            if (segs[i].lineTop == lastLine) continue;
            lastLine = segs[i].lineTop;
            if (t_.paraTop + segs[i].lineTop + segs[i].lineHeight > t_.heightTU) break;
            const LONG bottom = lineBottomPx(segs[i]);
            if (angle_ == 0) {
                FillBar(dc_, box_.left, bottom - height, box_.right, bottom, black);
            } else {
                // A pen line is centred on its path, so it runs half the thickness above the
                // line's bottom to cover the same strip as the upright bar.
                line(box_.left, bottom - height / 2.0, box_.right, bottom - height / 2.0, height,
                     black);
            }
        }
    }

    void selectStyle(int index) {
        // Relies on the font and text colour staying as set here between segments; withColor
        // restores the colour for that reason.
        if (index == selected_) return;
        selected_ = index;
        style_ = StyleInfoAt(index);
        HFONT font = StyleDisplayFont(index);
        // The font belongs to the style table and is not deleted here. PaintText's RestoreDC takes
        // it out of the context at the end.
        if (font) SelectObject(dc_, font);
        SetTextColor(dc_, StyleHasColor(style_.style) ? OutputColor(pc_, StyleColor(style_.style))
                                                      : contextColor_);
    }

    // Pixels to add to the line's baseline; negative is up. Needs selectStyle first, as it reads
    // the current style. At scale 100, a raised style of ascent 8 in a line of height 20 gives 8 -
    // 20 + 1 = -11, and a lowered one in a line of ascent 16 gives 4, which puts its baseline on
    // the line's bottom.
    int baselineOffset(const LineSegment& s) const {
        const BYTE effects = style_.style.effects;
        if (effects & kEffectSuperscript)
            return static_cast<int>(scaled(style_.ascent - s.lineHeight, sy_)) + 1;
        if (effects & kEffectSubscript)
            return static_cast<int>(scaled(s.lineHeight - s.ascent, sy_));
        return 0;
    }

    // The characters a segment draws: without control bytes at its end, with an automatic
    // hyphen when it has one.
    std::string segmentText(const LineSegment& s) const {
        int count = s.count;
        // Bytes below 32, such as the carriage return, would otherwise be drawn as glyphs; a tab
        // ends the trimming.
        while (count > 0 && static_cast<BYTE>(chars_[s.start + count - 1]) < 32 &&
               chars_[s.start + count - 1] != '\t')
            --count;
        std::string text(chars_ + s.start, static_cast<std::size_t>(count));
        if (s.segFlags & kSegHyphen) text += '-';
        return text;
    }

    void paintSegment(const LineSegment& s) {
        // A segment starting with a carriage return is drawn in the style of the character after
        // it, the same choice SelectStyleFont makes when measuring.
        const LONG at = static_cast<BYTE>(chars_[s.start]) == kCR ? s.start + 1 : s.start;
        selectStyle(StyleIndexAt(at));
        const CharStyle& cs = style_.style;
        const LONG x = box_.left + scaled(s.x, sx_);
        // This is the baseline, matching the TA_BASELINE alignment set in PaintText.
        const LONG y = lineTopPx(s) + scaled(s.ascent, sy_) + baselineOffset(s);
        const LONG width = scaled(s.width, sx_);
        const bool tab = chars_[s.start] == '\t';
        const bool visible = (s.segFlags & kSegVisible) != 0;
        // With the words-only effect, blank segments are skipped entirely, which leaves the
        // underline open between words.
        if (visible || !(cs.effects & kEffectWordsOnly)) {
            // A tab passes empty text: no glyph is drawn, yet its decoration still spans the full
            // width.
            const std::string text = tab ? std::string() : segmentText(s);
            paintDecoratedText(text, x, y, width);
        }
        if (tab && SegmentLeader(s)) paintLeader(SegmentLeader(s), x, y, width);
        if (showAll_ && angle_ == 0) paintSymbols(s, x, width);
    }

    DecorationGeometry decorationAt(LONG x, LONG y, LONG width) const {
        DecorationGeometry g;
        g.x1 = x;
        g.x2 = x + width;
        g.baseline = y;
        g.ascent = static_cast<int>(scaled(style_.ascent, sy_));
        g.descent = static_cast<int>(scaled(style_.cell - style_.ascent, sy_));
        g.scaleY = sy_;
        return g;
    }

    void paintDecoratedText(const std::string& text, LONG x, LONG y, LONG width) {
        const CharStyle& cs = style_.style;
        const BYTE decoration = cs.decoration;
        const DecorationGeometry g = decorationAt(x, y, width);
        const int n = static_cast<int>(text.size());
        std::vector<int>& dx = CharacterPositions(n);
        // If spreading fails, the null distances let GDI use the font's own advances.
        const bool spread = n > 0 && SpreadPositions(dc_, text.data(), n, width, dx);
        const int* distances = spread ? dx.data() : nullptr;
        // Rotated text gets its decoration as turned lines and a single pass of glyphs, without
        // gaps, relief or outline.
        if (angle_ != 0) {
            if (decoration != kDecorStrikeOut) rotatedDecoration(decoration, cs.effects, g);
            drawText(text, x, y, distances);
            if (decoration == kDecorStrikeOut) rotatedDecoration(decoration, cs.effects, g);
            return;
        }
        // Strike-out has to cross the glyphs and is drawn after them; other decorations lie
        // beneath.
        if (decoration != kDecorStrikeOut) DrawDecoration(dc_, pc_, decoration, cs.effects, g);
        if (n > 0) {
            // Must come after the decoration, which it erases in places, and before the glyphs,
            // which it would otherwise damage.
            if (decoration != 0 && !(cs.effects & kEffectNoGaps)) cutGaps(text, x, y, distances);
            // Two copies, one pixel below and one diagonally below, form the shadow that the final
            // pass partly covers.
            if (decoration == kDecorRelief) {
                const COLORREF contrast = StyleHasColor(cs) ? RGB(0, 0, 0) : RGB(255, 255, 255);
                withColor(OutputColor(pc_, contrast), [&] {
                    drawText(text, x, y + 1, distances);
                    drawText(text, x + 1, y + 1, distances);
                });
            }
            if (decoration == kDecorOutline) {
                withColor(OutputColor(pc_, StyleColor(cs)), [&] {
                    // Eight copies around the place build a one-pixel rim in the style's colour;
                    // the paper-coloured copy in the middle then hollows it out.
                    for (int oy = -1; oy <= 1; ++oy)
                        for (int ox = -1; ox <= 1; ++ox)
                            if (ox || oy) drawText(text, x + ox, y + oy, distances);
                });
                withColor(pc_.paper, [&] { drawText(text, x, y, distances); });
            } else {
                drawText(text, x, y, distances);
            }
        }
        if (decoration == kDecorStrikeOut) DrawDecoration(dc_, pc_, decoration, cs.effects, g);
    }

    // The text in the paper colour around its place, so that the line under it breaks
    // around the descenders.
    void cutGaps(const std::string& text, LONG x, LONG y, const int* distances) {
        // The sideways shift follows the font size: a scaled height of 48 clears 3 pixels on each
        // side, and small sizes clear at least 1.
        const int f =
            std::max(1, std::abs(static_cast<int>(scaled(style_.style.font.lfHeight, sy_))) / 16);
        withColor(pc_.paper, [&] {
            drawText(text, x, y - 1, distances);
            drawText(text, x, y + 1, distances);
            drawText(text, x - f, y, distances);
            drawText(text, x + f, y, distances);
        });
    }

    // The draw function must leave the text colour as it finds it, or the style remembered by
    // selectStyle would no longer match the context.
    template <class F> void withColor(COLORREF color, F draw) {
        const COLORREF old = SetTextColor(dc_, color);
        draw();
        SetTextColor(dc_, old);
    }

    void drawText(const std::string& text, LONG x, LONG y, const int* distances) {
        if (text.empty()) return;
        // Only the starting point is turned here; the direction of the text comes from the
        // escapement of the display font.
        const POINT p = turned(static_cast<double>(x), static_cast<double>(y));
        ExtTextOut(dc_, p.x, p.y, 0, nullptr, text.data(), static_cast<UINT>(text.size()),
                   distances);
    }

    void line(double x1, double y1, double x2, double y2, int thickness, COLORREF color) {
        const POINT a = turned(x1, y1), b = turned(x2, y2);
        // Width 0 gives a pen one pixel wide whatever the mapping of the context.
        HPEN pen = CreatePen(PS_SOLID, thickness > 1 ? thickness : 0, color);
        HGDIOBJ old = SelectObject(dc_, pen);
        MoveTo(dc_, a.x, a.y);
        LineTo(dc_, b.x, b.y);
        // The pen has to leave the context before it can be deleted.
        SelectObject(dc_, old);
        DeleteObject(pen);
    }

    void rotatedDecoration(BYTE decoration, BYTE effects, const DecorationGeometry& g) {
        RECT rects[2];
        const int n = DecorationRects(decoration, g, rects);
        const COLORREF color = OutputColor(pc_, DecorationColor(effects));
        for (int i = 0; i < n; ++i) {
            const int h = static_cast<int>(rects[i].bottom - rects[i].top);
            // The middle of the pixel rows covered, the bottom being exclusive: top 10 and bottom
            // 13 cover rows 10 to 12, so the line runs at 11 with thickness 3.
            const double middle = rects[i].top + (h - 1) / 2.0;
            line(rects[i].left, middle, rects[i].right, middle, h, color);
        }
    }

    void paintLeader(int leader, LONG x, LONG y, LONG width) {
        const char c = leaderChar(leader);
        const int w = extentOf(dc_, &c, 1);
        if (w <= 0) return;
        // Whole characters only: a width of 100 with dots 6 wide gives 16 dots and leaves 4 pixels
        // blank at the right end.
        const int n = std::min<LONG>(kMaxLeaders, width / w);
        if (n <= 0) return;
        drawText(std::string(static_cast<std::size_t>(n), c), x, y, nullptr);
    }

    // A symbol that would stand right of the box is drawn at its right edge, inside it.
    LONG clampToBox(LONG x) const { return std::min(x, box_.right - kSymbolSize); }

    void paintSymbols(const LineSegment& s, LONG x, LONG width) {
        const LONG top = lineBottomPx(s) - kSymbolSize;
        const char first = chars_[s.start];
        if (first == ' ' || first == '\t') {
            int n = 0;
            // Counts the leading run of the same blank, so a segment of several blanks shows one
            // symbol for each.
            while (n < s.count && chars_[s.start + n] == first)
                ++n;
            for (int k = 0; k < n; ++k) {
                if (first == ' ') {
                    // Each blank gets an equal share of the width with its symbol in the middle:
                    // three blanks over 30 pixels have their centres at 5, 15 and 25. Tab symbols
                    // stand at the left edge of their share instead.
                    const LONG cx = x + width * (2 * k + 1) / (2 * n) - kSymbolSize / 2;
                    DrawSymbol(dc_, Symbol::Space, clampToBox(cx), top);
                } else {
                    DrawSymbol(dc_, Symbol::Tab, clampToBox(x + width * k / n), top);
                }
            }
        }
        // The character just after the segment decides the closing mark; a segment followed by
        // more text of the paragraph gets none.
        const LONG end = static_cast<LONG>(s.start) + s.count;
        if (end >= t_.length) {
            DrawSymbol(dc_, Symbol::TextEnd, clampToBox(x + width), top);
        } else if (static_cast<BYTE>(chars_[end]) == kCR) {
            DrawSymbol(dc_, Symbol::Paragraph, clampToBox(x + width), top);
        }
    }

    // A paragraph without segments has no line to take a position from, so the mark sits at the
    // bottom of the paragraph's height at the left edge of the box.
    void paintEmptyParagraphMark() {
        const LONG bottom = box_.top + scaled(t_.paraTop + t_.paraHeight, sy_);
        const LONG end = t_.paraStart + t_.paraLength;
        DrawSymbol(dc_, end >= t_.length ? Symbol::TextEnd : Symbol::Paragraph, box_.left,
                   bottom - kSymbolSize);
    }

    const TextPaintContext& pc_;
    TextState& t_;
    HDC dc_;
    int sx_, sy_;
    RECT box_;
    int angle_;
    bool showAll_, ruled_;
    double cos_ = 1, sin_ = 0, cx_ = 0, cy_ = 0;
    COLORREF contextColor_ = 0;
    const char* chars_ = nullptr;
    // No style has index -1, so the first segment always selects its font and colour.
    int selected_ = -1;
    StyleInfo style_;
};

} // namespace

// Colours pass through the caller's conversion if there is one, and unchanged otherwise.
COLORREF OutputColor(const TextPaintContext& pc, COLORREF color) {
    return pc.outputColor ? pc.outputColor(color) : color;
}

// The buffer has at least count entries but is often larger, so its size is not the number of
// characters. Growing it may move the data, so pointers into it must be taken after this call.
std::vector<int>& CharacterPositions(int count) {
    if (g_positions.empty()) g_positions.resize(kFirstPositions);
    if (count > static_cast<int>(g_positions.size()))
        g_positions.resize(static_cast<std::size_t>(count) + kPositionSlack);
    return g_positions;
}

void ReleaseCharacterPositions() {
    // Swapping with an empty vector gives the memory back, which clear() would not do; the next
    // CharacterPositions call allocates it again.
    std::vector<int>().swap(g_positions);
}

// Fills out with the distance from each character to the next so that the text spans width in the
// font selected in dc. Returns false for empty text or text without extent, which also keeps the
// division below from dividing by zero.
bool SpreadPositions(HDC dc, const char* chars, int count, int width, std::vector<int>& out) {
    if (count <= 0) return false;
    const int whole = extentOf(dc, chars, count);
    if (whole <= 0) return false;
    if (static_cast<int>(out.size()) < count) out.resize(static_cast<std::size_t>(count));
    int widths[256];
    const bool table = GetCharWidth(dc, 0, 255, widths) != 0;
    long long prefix = 0;
    long long previous = 0;
    for (int i = 0; i < count; ++i) {
        // The cast keeps characters above 127 from becoming negative indices. Without a width
        // table, each prefix is measured anew.
        prefix = table ? prefix + widths[static_cast<BYTE>(chars[i])] : extentOf(dc, chars, i + 1);
        const long long position = prefix * width / whole;
        // Differences of scaled end positions keep rounding errors from adding up: three
        // characters of 10 stretched to 40 end at 13, 26 and 40, giving distances 13, 13 and 14.
        out[static_cast<std::size_t>(i)] = static_cast<int>(position - previous);
        previous = position;
    }
    return true;
}

void PaintText(HGLOBAL state, const TextPaintContext& pc) {
    if (!state || !pc.dc) return;
    // Must precede ActiveText, since the cursor, layout and style functions all work on the active
    // state.
    ActivateText(state);
    TextState& t = ActiveText();
    if (!t.chars) return;
    // The matching RestoreDC undoes the background mode, alignment, font and colour changes in one
    // step, so the caller gets its context back as it was.
    const int saved = SaveDC(pc.dc);
    SetBkMode(pc.dc, TRANSPARENT);
    SetTextAlign(pc.dc, TA_BASELINE | TA_LEFT);
    t.box.options |= kBoxPainting;
    // The painter is a temporary: its destructor unlocks the characters as soon as run returns,
    // before the painting flag is cleared.
    BoxPainter(pc, t).run();
    t.box.options &= static_cast<WORD>(~kBoxPainting);
    RestoreDC(pc.dc, saved);
}

} // namespace text

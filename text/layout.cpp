// Paragraphs into lines: pieces, segments, line breaks, tabs and alignment.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/user/update.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/storage_internal.h"

namespace text {
namespace {

// Breaks the current paragraph of the active text into line segments kept in one shared vector.
// LayoutParagraph cuts the characters into words and blank runs, placePiece divides these by
// style, and placeSegment measures the parts and starts new lines. The finished height is stored
// in the attribute word at the paragraph's CR, where GoToParagraph adds it up to find other
// paragraphs. An edit that wants to reuse old lines calls BeginIncrementalEdit before the text
// changes, then InvalidateLayoutCache and ResumeIncrementalEdit, then lays out, and may ask
// ChangedLinesOfEdit what to repaint.
std::vector<LineSegment> g_segments;
// Cache key: the character buffer and paragraph of the last layout.
HGLOBAL g_keyChars = 0;
LONG g_keyParagraph = -1;
// The height and segment count of that layout: the cursor may have been over other paragraphs
// since, which leaves their heights in the state.
WORD g_keyHeight = 0;
int g_keySegments = 0;

// The layout of a paragraph as it was before a one-character change, so that layout after the
// change can stop as soon as a line starts exactly as it did before.
struct IncrementalEdit {
    // Set by ResumeIncrementalEdit and used up by the next layout that really runs; `kept` lasts
    // longer, for ChangedLinesOfEdit.
    bool valid = false;
    bool kept = false;      // `old` holds the paragraph as it was (until the change is compared)
    bool resumable = false; // a change of one character: layout may stop where old lines resume
    HGLOBAL chars = 0;
    LONG paraIndex = -1;
    LONG paraStart = 0;
    LONG position = 0; // of the change
    LONG removed = 0;
    LONG inserted = 0;
    WORD paraHeight = 0;
    // A copy, because the new layout overwrites g_segments.
    std::vector<LineSegment> old;
    // while laying out
    bool comparing = false;
    bool checkNext = false; // the next segment starts a line
    // Once true, the loops of placeSegment, placePiece and LayoutParagraph all stop.
    bool matched = false;
    int resumedAt = -1; // the first segment taken over from the old layout, -1 for none
};
IncrementalEdit g_edit;
bool g_resumed = false; // the last layout took over the old lines after a change

TextState& T() {
    return ActiveText();
}

bool isBlank(BYTE c) {
    return c == ' ' || c == '\t';
}

LineSegment& seg(int i) {
    return g_segments[static_cast<std::size_t>(i)];
}

// The number of valid segments lives in the text state; the size of g_segments is just the room
// available.
int& segCount() {
    return T().line.segmentCount;
}

// Growing can move the vector, so a reference from seg() or an earlier append must not be used
// after this call.
LineSegment& appendSegment() {
    int n = segCount();
    if (static_cast<std::size_t>(n) >= g_segments.size())
        g_segments.resize(g_segments.size() + kSegmentGrowth);
    ++segCount();
    seg(n) = LineSegment{};
    return seg(n);
}

// Rounds to the nearest whole number, halves away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2
// gives -4. The 64-bit product cannot overflow.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    std::int64_t h = std::abs(static_cast<std::int64_t>(c)) / 2;
    std::int64_t r =
        (p >= 0) == (c > 0) ? (std::abs(p) + h) / std::abs(c) : -((std::abs(p) + h) / std::abs(c));
    return static_cast<std::int32_t>(r);
}

// The CR is not counted, and a start at or behind the end of the text gives 0.
LONG computeParagraphLength(LONG start) {
    const TextState& t = T();
    if (start >= t.length) return 0;
    const void* cr =
        std::memchr(t.charPtr + start, kCR, static_cast<std::size_t>(t.length - start));
    return cr ? static_cast<LONG>(static_cast<const BYTE*>(cr) - t.charPtr) - start
              : t.length - start;
}

bool paragraphHasCr() {
    const TextState& t = T();
    return t.paraStart + t.paraLength < t.length;
}

LONG paragraphEnd() {
    return T().paraStart + T().paraLength;
}

int measure(LONG at, int count) {
    return MeasureText(reinterpret_cast<const char*>(T().charPtr + at), count);
}

// ---- Alignment ---------------------------------------------------------------------------------

void alignLine(bool lastLine) {
    TextState& t = T();
    int first = segCount();
    // Segments still marked are those placed since the last call. That may be part of a line when
    // run-around leaves several free intervals, and each interval is aligned by itself.
    while (first > 0 && (seg(first - 1).segFlags & kSegNotAligned))
        --first;
    int last = segCount() - 1;
    if (first > last) return;
    auto done = [&] {
        for (int i = first; i <= last; ++i)
            seg(i).segFlags &= static_cast<BYTE>(~kSegNotAligned);
    };
    BYTE align = ParagraphAlignment(t.line.paragraph);
    if (align == kAlignLeft) return done();
    if (align == kAlignJustify && lastLine) {
        const LineSegment& s = seg(last);
        // The last line of a justified paragraph stays left-aligned, unless the text goes on in
        // another box and this line reaches its end.
        bool continues = t.box.nextBox != 0 && static_cast<LONG>(s.start + s.count) >= t.length - 1;
        if (!continues) return done();
    }
    // Shifting or stretching would pull text off its tab stops, so an interval with a tab stays as
    // placed.
    for (int i = first; i <= last; ++i)
        if (t.charPtr[seg(i).start] == '\t' && seg(i).count > 0) return done();
    const LineSegment& tail = seg(last);
    bool trailingBlank = tail.count > 0 && t.charPtr[tail.start] == ' ';
    // A blank at the end may hang over the edge. With the limit at 100 and the blank starting at
    // 90, 10 units are free whatever the blank's width.
    std::int32_t free =
        trailingBlank ? t.line.rightLimit - tail.x : t.line.rightLimit - (tail.x + tail.width);
    if (align == kAlignRight || align == kAlignCentre) {
        std::int32_t shift = align == kAlignRight ? free : free / 2;
        for (int i = first; i <= last; ++i)
            seg(i).x += shift;
        return done();
    }
    int blanks = 0;
    int countedLast = trailingBlank ? last - 1 : last;
    for (int i = first; i <= countedLast; ++i)
        if (seg(i).count > 0 && t.charPtr[seg(i).start] == ' ') ++blanks;
    if (blanks == 0) return done();
    int k = 0;
    for (int i = first; i <= last; ++i) {
        LineSegment& s = seg(i);
        bool blank = i <= countedLast && s.count > 0 && t.charPtr[s.start] == ' ';
        // Taking differences of rounded running totals makes the shares add up exactly: 10 units
        // over 3 blanks give totals of 3, 7 and 10, so the blanks grow by 3, 4 and 3.
        std::int32_t before = mulDiv(free, k, blanks);
        if (blank) {
            ++k;
            std::int32_t after = mulDiv(free, k, blanks);
            s.x += before;
            s.width = static_cast<std::uint16_t>(s.width + (after - before));
        } else {
            s.x += before;
        }
    }
    done();
}

// ---- Tabs --------------------------------------------------------------------------------------

int tabWidth(LONG a, int n, std::int32_t x) {
    TextState& t = T();
    std::int32_t pos = x;
    int leader = 0;
    for (int i = 0; i < n; ++i) {
        int stop = -1;
        for (int j = 0; j < kTabStops && t.tabs[j] != 0; ++j) {
            // A stop has to lie more than 5 units ahead. The first that does is taken, so the list
            // must be ascending; a zero ends it.
            if (TabPosition(t.tabs[j]) > pos + 5) {
                stop = j;
                break;
            }
        }
        if (stop < 0) {
            // From 9 this gives 16, from 10 already 32, which keeps the same minimum distance of
            // more than 5 units.
            pos = ((pos + 6) / 16 + 1) * 16; // default stops every 16 text units
            continue;
        }
        WORD tab = t.tabs[stop];
        leader = TabLeader(tab);
        std::int32_t stopX = TabPosition(tab);
        int align = TabAlignment(tab);
        pos = stopX;
        // Earlier tabs of a run just move to their stops; the last one alone aligns the text that
        // follows.
        if (i != n - 1 || align == kTabLeft) continue;
        LONG from = a + n;
        LONG to = from;
        LONG end = paragraphEnd();
        // For a decimal tab the measured text ends before the point or comma, which puts the
        // separator itself at the stop.
        while (to < end && t.charPtr[to] > ' ' &&
               !(align == kTabDecimal && (t.charPtr[to] == '.' || t.charPtr[to] == ',')))
            ++to;
        int w = measure(from, static_cast<int>(to - from));
        std::int32_t target = align == kTabCentre ? stopX - w / 2 : stopX - w;
        // Text too wide for the room before its stop starts at the stop instead. With a right stop
        // at 100 and text 30 wide, a tab at 50 ends at 70, while one at 65 ends at 100.
        pos = target < x + 8 ? stopX : target;
    }
    t.line.x = x; // unchanged here; the caller advances
    BYTE flags = static_cast<BYTE>(leader << kSegLeaderShift);
    // The caller must have appended the tab's segment already, as the leader goes into the last
    // one.
    seg(segCount() - 1).segFlags |= flags;
    return pos - x;
}

// ---- Lines
// ---------------------------------------------------------------------------------------

// Segments before this one have their line's metrics already: a paragraph of many lines fills
// each line once, not every line before it again.
int g_metricsFrom = 0;

void fillLineMetrics(int ascent, int height) {
    for (int i = std::min(g_metricsFrom, segCount()); i < segCount(); ++i) {
        LineSegment& s = seg(i);
        if (!(s.segFlags & kSegNoMetrics)) continue;
        s.ascent = static_cast<std::uint16_t>(ascent);
        s.lineHeight = static_cast<std::uint16_t>(height);
        s.segFlags &= static_cast<BYTE>(~kSegNoMetrics);
    }
    g_metricsFrom = segCount();
}

// Pieces longer than this (words of hundreds of letters) are measured only as far as they fit.
constexpr int kLongPiece = 256;

// The widest prefix of [a, a + count) that ends within the right limit, measured as prefixes.
// A long piece (a word of thousands of letters) is measured in prefixes doubling from a short
// one until one no longer fits, so that a line costs what fits on it, not the whole rest.
int fittingPrefix(LONG a, int count, std::int32_t x) {
    std::int32_t room = T().line.rightLimit - x;
    int lo = 0; // fits
    int hi = count;
    if (count > kLongPiece) {
        hi = kLongPiece;
        while (hi < count && measure(a, hi) <= room) {
            lo = hi;
            hi = std::min(count, hi * 2);
        }
        if (hi == count && measure(a, count) <= room) return count;
    } else if (measure(a, count) <= room) {
        return count;
    }
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (measure(a, mid) <= room)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Compares the first segment of a new line with the old layout; when an old segment after the
// change starts at the same character, at the same place, with the same count, visibility
// and width, the rest of the paragraph is as before and is taken over.
bool matchesOldLayout() {
    g_edit.checkNext = false;
    const LineSegment& now = seg(segCount() - 1);
    LONG delta = g_edit.inserted - g_edit.removed;
    // A line that starts before the end of the inserted text still has the change ahead of it.
    if (static_cast<LONG>(now.start) < g_edit.position + g_edit.inserted) return false;
    for (std::size_t j = 0; j < g_edit.old.size(); ++j) {
        const LineSegment& was = g_edit.old[j];
        if (static_cast<LONG>(was.start) < g_edit.position + g_edit.removed) continue;
        if (static_cast<LONG>(was.start) + delta != static_cast<LONG>(now.start)) continue;
        bool same = was.x == now.x && was.lineTop == now.lineTop && was.count == now.count &&
                    was.width == now.width &&
                    (was.segFlags & kSegVisible) == (now.segFlags & kSegVisible) &&
                    (j == 0 || g_edit.old[j - 1].lineTop != was.lineTop);
        // Starts ascend in the old layout, so no later segment could match either. Besides place
        // and size, the old segment must have begun a line too.
        if (!same) return false;
        // The newly placed segment makes way for its old twin, which already has its alignment and
        // line metrics.
        --segCount();
        g_edit.resumedAt = segCount();
        for (std::size_t k = j; k < g_edit.old.size(); ++k) {
            LineSegment& copy = appendSegment();
            copy = g_edit.old[k];
            // Characters behind the change have moved by its length, the segments' places on the
            // page have not.
            copy.start = static_cast<std::uint32_t>(static_cast<LONG>(copy.start) + delta);
        }
        g_edit.matched = true;
        return true;
    }
    return false;
}

void placeSegment(LONG a, LONG b) {
    TextState& t = T();
    LineState& line = t.line;
    if (StyleIndexAt(a < t.length && t.charPtr[a] == kCR ? a + 1 : a) != line.selectedStyle)
        SelectStyleFont(a);
    bool firstOfParagraph = a == t.paraStart;
    while (!g_edit.matched) {
        int cell = SelectedFontCell();
        int segHeight = line.spacing * cell / 4 + cell;
        int prevAscent = line.ascent;
        int prevHeight = line.height;
        line.height = std::max(line.height, segHeight);
        line.ascent = std::max(line.ascent, SelectedFontAscent());
        if (firstOfParagraph) {
            BYTE align = ParagraphAlignment(line.paragraph);
            std::int32_t x0 = 0;
            if (align == kAlignLeft || align == kAlignJustify)
                x0 = std::min<std::int32_t>(t.firstIndent, t.widthTU / 2);
            LineLimits(x0, line.height);
            firstOfParagraph = false;
        }
        int count = static_cast<int>(b - a);
        BYTE first = t.charPtr[a];
        LineSegment& s = appendSegment();
        s.start = static_cast<std::uint32_t>(a);
        s.count = static_cast<std::uint16_t>(count);
        s.lineTop = t.paraHeight;
        s.x = line.x;
        s.segFlags =
            static_cast<BYTE>(kSegNoMetrics | kSegNotAligned | (first > 32 ? kSegVisible : 0));
        // A long word is not measured whole on every line it is broken over: only whether it
        // fits and how much of it does.
        int fit = -1;
        int width = 0;
        if (first == '\t') {
            width = tabWidth(a, count, s.x);
        } else if (first > 32 && count > kLongPiece) {
            fit = fittingPrefix(a, count, s.x);
            width = fit == count ? measure(a, count) : line.rightLimit - s.x + 1;
        } else {
            width = measure(a, count);
        }
        seg(segCount() - 1).width = static_cast<std::uint16_t>(width);
        if (g_edit.checkNext && matchesOldLayout()) return;
        std::int32_t segX = line.x;
        line.x += width;
        if (line.x <= line.rightLimit || first <= 32) {
            line.flags |= kLineHasSegment;
            return;
        }
        // The segment does not fit: find where to break it.
        if (fit < 0) fit = fittingPrefix(a, count, segX);
        int split = 0;
        bool hyphen = false;
        for (int i = 0; i < fit; ++i)
            if (t.charPtr[a + i] == '-') split = i + 1;
        if (split == 0 && ParagraphHyphenates(line.paragraph)) {
            int r = HyphenateWord(t.charPtr + a, count, fit);
            if (r > 0) {
                split = r;
                hyphen = true;
            }
        }
        if (split == 0 && !(line.flags & kLineHasSegment) && line.leftLimit == 0 &&
            line.rightLimit == t.widthTU)
            split = std::max(1, fit);
        bool hadSegments = (line.flags & kLineHasSegment) != 0;
        if (split > 0) {
            LineSegment& kept = seg(segCount() - 1);
            kept.count = static_cast<std::uint16_t>(split);
            int w = measure(a, split);
            if (hyphen) {
                kept.segFlags |= kSegHyphen;
                w += MeasureText("-", 1);
            }
            kept.width = static_cast<std::uint16_t>(w);
            line.x = segX + w;
            line.flags |= kLineHasSegment;
        } else {
            --segCount();
            line.x = segX;
        }
        alignLine(false);
        if (!LineLimits(line.rightLimit, line.height)) {
            int endAscent = hadSegments ? prevAscent : line.ascent;
            int endHeight = hadSegments ? prevHeight : line.height;
            int newLineHeight = line.height;
            fillLineMetrics(endAscent, endHeight);
            t.paraHeight = static_cast<WORD>(t.paraHeight + endHeight);
            line.flags |= kLineBroken;
            line.flags &= static_cast<BYTE>(~kLineHasSegment);
            LineLimits(0, newLineHeight);
            line.ascent = 0;
            line.height = 0;
            g_edit.checkNext = g_edit.comparing;
        }
        a += split;
        if (a >= b) return;
    }
}

void placePiece(LONG a, LONG b) {
    TextState& t = T();
    // LayoutParagraph makes this empty call at the paragraph's end. It gives the paragraph mark
    // the style of the last character, kept in the word behind the CR because the CR's own word is
    // needed for the height.
    if (a == b) {
        if (a == paragraphEnd() && paragraphHasCr() && (t.line.flags & kLineHasSegment) && a > 0 &&
            a + 1 <= t.length)
            t.attrPtr[a + 1] = static_cast<WORD>(StyleIndexAt(a - 1));
        return;
    }
    LONG p = a;
    while (p < b && !g_edit.matched) {
        int style = StyleIndexAt(p);
        LONG q = p + 1;
        while (q < b && StyleIndexAt(q) == style)
            ++q;
        placeSegment(p, q);
        p = q;
    }
}

void setKey() {
    const TextState& t = T();
    g_keyChars = t.chars;
    g_keyParagraph = t.paraIndex;
    g_keyHeight = t.paraHeight;
    g_keySegments = t.line.segmentCount;
}

// An edit inside the same buffer changes neither value, so whoever alters characters, styles or
// the box has to call InvalidateLayoutCache.
bool keyMatches() {
    const TextState& t = T();
    return g_keyChars == t.chars && g_keyParagraph == t.paraIndex && g_keyChars != 0;
}

// Where layout starts: the paragraph start, or after a one-character change the line before
// the one that holds the change (a shorter word may now fit on it), with the segments before
// it kept.
LONG restartIncremental() {
    TextState& t = T();
    bool usable = g_edit.valid && g_edit.chars == t.chars && g_edit.paraIndex == t.paraIndex &&
                  g_edit.paraStart == t.paraStart && !g_edit.old.empty();
    // The saved layout serves for one attempt, whether it proves usable or not.
    g_edit.valid = false;
    g_edit.comparing = false;
    g_edit.checkNext = false;
    g_edit.matched = false;
    g_edit.resumedAt = -1;
    if (!usable) return t.paraStart;
    g_edit.comparing = true;
    const std::vector<LineSegment>& old = g_edit.old;
    std::size_t k = 0;
    while (k + 1 < old.size() && static_cast<LONG>(old[k + 1].start) <= g_edit.position)
        ++k;
    auto lineStart = [&](std::size_t i) {
        while (i > 0 && old[i - 1].lineTop == old[i].lineTop)
            --i;
        return i;
    };
    std::size_t r = lineStart(k);
    // For a change in the third line, layout restarts with the second and keeps the segments of
    // the first. A change in the first or second line starts from the top.
    if (r > 0) r = lineStart(r - 1);
    if (r == 0) return t.paraStart;
    for (std::size_t i = 0; i < r; ++i)
        appendSegment() = old[i];
    SelectStyleFont(t.paraStart); // the paragraph's alignment and spacing
    t.paraHeight = old[r].lineTop;
    // The restart is never the paragraph's first line, so it begins at 0 without the first-line
    // indent.
    t.line.flags = kLineBroken;
    LineLimits(0, 0);
    return static_cast<LONG>(old[r].start);
}

void finishIncremental() {
    TextState& t = T();
    g_edit.comparing = false;
    g_edit.matched = false;
    g_resumed = true;
    // The lines taken over kept their tops, so the total height is the old one too.
    t.paraHeight = g_edit.paraHeight;
    ReleaseMeasuringFont();
    // 0 in this word means that the height is unknown, so a height of 0 is stored as 1.
    if (paragraphHasCr()) t.attrPtr[paragraphEnd()] = t.paraHeight == 0 ? 1 : t.paraHeight;
    setKey();
}

} // namespace

void BeginIncrementalEdit(LONG position, LONG removed, LONG inserted, bool resumable) {
    TextState& t = T();
    g_edit.valid = false;
    g_edit.kept = false;
    g_edit.resumedAt = -1;
    g_edit.old.clear();
    if (!t.charPtr || t.angle != 0 || (t.box.options & kBoxOnPath)) return;
    ParagraphOfPosition(position);
    // The last line of a box that continues in the next one may be justified by the change.
    if (t.box.nextBox != 0 && !paragraphHasCr()) return;
    // This must run while the text is still unchanged; it provides the old lines, from the cache
    // where possible.
    LayoutParagraph();
    g_edit.old.assign(g_segments.begin(), g_segments.begin() + segCount());
    g_edit.kept = true;
    g_edit.resumable = resumable;
    g_edit.chars = t.chars;
    g_edit.paraIndex = t.paraIndex;
    g_edit.paraStart = t.paraStart;
    g_edit.position = position;
    g_edit.removed = removed;
    g_edit.inserted = inserted;
    g_edit.paraHeight = t.paraHeight;
    g_edit.valid = false; // until the change is made
}

// The pointer is good until the vector grows or is freed, so it should be fetched again after a
// layout.
const LineSegment* Segments() {
    return g_segments.data();
}

int SegmentCount() {
    return T().line.segmentCount;
}

void InvalidateLayoutCache() {
    g_keyChars = 0;
    g_keyParagraph = -1;
    // Resuming is cancelled as well, so ResumeIncrementalEdit has to be called after this, not
    // before.
    g_edit.valid = false;
}

bool LayoutResumedOldLines() {
    return g_resumed;
}

void ResumeIncrementalEdit() {
    g_edit.valid =
        g_edit.resumable && g_edit.kept && g_edit.chars == T().chars && !g_edit.old.empty();
}

namespace {

// The same piece in the same place; pieces behind the change have moved by its length.
bool unchangedSegment(const LineSegment& was, const LineSegment& now) {
    LONG start = static_cast<LONG>(was.start);
    // With one character inserted at 10, an old segment that started at 12 is expected at 13.
    if (start >= g_edit.position + g_edit.removed) start += g_edit.inserted - g_edit.removed;
    return start == static_cast<LONG>(now.start) && was.count == now.count && was.x == now.x &&
           was.lineTop == now.lineTop && was.ascent == now.ascent && was.width == now.width &&
           was.lineHeight == now.lineHeight && was.segFlags == now.segFlags;
}

// Widens `c` to the line of a segment that differs (the first one met decides the line).
void addDifference(ChangedLines& c, const LineSegment& s, bool& first) {
    // A higher line replaces what was gathered; on the same line the area grows to the leftmost x
    // and the greatest height; lower lines are ignored.
    if (first || s.lineTop < c.top) {
        c.top = s.lineTop;
        c.x = s.x;
        c.lineHeight = s.lineHeight;
        first = false;
        return;
    }
    if (s.lineTop != c.top) return;
    c.x = std::min<LONG>(c.x, s.x);
    c.lineHeight = std::max<LONG>(c.lineHeight, s.lineHeight);
}

} // namespace

bool ChangedLinesOfEdit(ChangedLines& out) {
    TextState& t = T();
    const bool usable = g_edit.kept && keyMatches() && g_edit.chars == t.chars &&
                        g_edit.paraIndex == t.paraIndex && g_edit.paraStart == t.paraStart;
    // The comparison can be made once per edit; a second call returns false.
    g_edit.kept = false;
    if (!usable) return false;
    const std::vector<LineSegment>& old = g_edit.old;
    const std::size_t now = static_cast<std::size_t>(segCount());
    std::size_t i = 0;
    while (i < now && i < old.size() && unchangedSegment(old[i], seg(static_cast<int>(i))))
        ++i;
    ChangedLines c;
    bool first = true;
    // The old segment counts as well as the new one, because what was painted before has to be
    // cleared.
    if (i < now) addDifference(c, seg(static_cast<int>(i)), first);
    if (i < old.size()) addDifference(c, old[i], first);
    if (first) return false; // nothing differs: the caller repaints the paragraph
    c.heightKept = t.paraHeight == g_edit.paraHeight;
    // Lines taken over from the old layout are painted as they were.
    if (g_edit.resumedAt >= 0 && static_cast<std::size_t>(g_edit.resumedAt) < now && c.heightKept)
        c.bottom = seg(g_edit.resumedAt).lineTop;
    else
        c.bottom = std::max<LONG>(t.paraHeight, g_edit.paraHeight);
    // The area covers at least the changed line itself.
    c.bottom = std::max(c.bottom, c.top + c.lineHeight);
    out = c;
    return true;
}

void ReserveSegments() {
    if (g_segments.empty()) g_segments.resize(kSegmentGrowth);
}

void FreeSegments() {
    // Swapping with an empty vector gives the memory back, which clear() need not do. The cache
    // key must go too, or the next layout would report segments that no longer exist.
    std::vector<LineSegment>().swap(g_segments);
    InvalidateLayoutCache();
}

namespace {
LineLimitsProvider g_lineLimitsProvider = nullptr;
}

void SetLineLimitsProvider(LineLimitsProvider provider) {
    g_lineLimitsProvider = provider;
}

// Sets the free interval from startX on and returns 0 when there is none. In a box 200 wide, 200
// gives 0 and ends the line, while 0 is accepted even for a box without width. A provider has to
// set x and both limits too, as placeSegment reads them afterwards.
int LineLimits(LONG startX, LONG lineHeight) {
    if (g_lineLimitsProvider) return g_lineLimitsProvider(startX, lineHeight);
    TextState& t = T();
    LineState& line = t.line;
    line.x = startX;
    line.leftLimit = startX;
    line.rightLimit = std::max<std::int32_t>(startX, t.widthTU);
    // Without run-around obstacles the only free interval is the rest of the box width.
    return startX < t.widthTU || startX == 0 ? 1 : 0;
}

void LayoutParagraph() {
    TextState& t = T();
    if (!t.charPtr) return;
    if (keyMatches()) {
        t.paraHeight = g_keyHeight;
        t.line.segmentCount = g_keySegments;
        return;
    }
    ReserveSegments();
    t.paraLength = computeParagraphLength(t.paraStart);
    segCount() = 0;
    g_metricsFrom = 0;
    t.paraHeight = 0;
    t.line.ascent = 0;
    t.line.height = 0;
    t.line.flags = 0;
    t.line.selectedStyle = -1;
    LONG end = paragraphEnd();
    g_resumed = false;
    LONG p = restartIncremental();
    while (p < end && !g_edit.matched) {
        BYTE c = t.charPtr[p];
        LONG q = p + 1;
        if (isBlank(c)) {
            while (q < end && t.charPtr[q] == c)
                ++q;
        } else {
            while (q < end && !isBlank(t.charPtr[q]))
                ++q;
        }
        placePiece(p, q);
        p = q;
    }
    if (g_edit.matched) {
        finishIncremental();
        return;
    }
    g_edit.comparing = false;
    g_edit.checkNext = false;
    placePiece(end, end);
    if (segCount() == 0) {
        // An empty paragraph is one line in the style of its paragraph mark.
        SelectStyleFont(t.paraStart);
        int cell = SelectedFontCell();
        t.line.height = t.line.spacing * cell / 4 + cell;
        t.line.ascent = SelectedFontAscent();
        BYTE align = ParagraphAlignment(t.line.paragraph);
        std::int32_t x0 = (align == kAlignLeft || align == kAlignJustify)
                              ? std::min<std::int32_t>(t.firstIndent, t.widthTU / 2)
                              : 0;
        LineLimits(x0, t.line.height);
        LineSegment& s = appendSegment();
        s.start = static_cast<std::uint32_t>(t.paraStart);
        s.x = t.line.x;
        s.lineTop = 0;
        s.segFlags = kSegNoMetrics | kSegNotAligned;
    }
    ReleaseMeasuringFont();
    alignLine(true);
    fillLineMetrics(t.line.ascent, t.line.height);
    t.paraHeight = static_cast<WORD>(t.paraHeight + t.line.height);
    if (paragraphHasCr()) t.attrPtr[end] = t.paraHeight == 0 ? 1 : t.paraHeight;
    setKey();
}

int GoToParagraph(LONG n) {
    TextState& t = T();
    if (!t.charPtr) return 0;
    if (n <= 0) {
        // The way back to the top is the one place where position and cache are both reset, and
        // just if another paragraph was current.
        if (t.paraIndex != 0 || t.paraStart != 0) InvalidateLayoutCache();
        t.paraIndex = 0;
        t.paraStart = 0;
        t.paraTop = 0;
        n = 0;
    }
    while (n > t.paraIndex) {
        LONG cr = t.paraStart + computeParagraphLength(t.paraStart);
        // There is no paragraph n. The last one stays current, and its lower edge is recorded as
        // the height of the text.
        if (cr >= t.length) {
            t.paraLength = cr - t.paraStart;
            LayoutParagraph();
            t.overflowY = t.paraTop + t.paraHeight;
            return 0;
        }
        // The height is still unknown; laying the paragraph out stores it at the CR for the
        // addition below.
        if (t.attrPtr[cr] == 0) {
            t.paraLength = cr - t.paraStart;
            LayoutParagraph();
        }
        t.paraTop += t.attrPtr[cr];
        ++t.paraIndex;
        // CR and LF take two characters, which is also why the way back looks for the CR at
        // paraStart - 2.
        t.paraStart = cr + 2;
    }
    while (n < t.paraIndex) {
        LONG cr = t.paraStart - 2;
        if (cr < 0 || t.attrPtr[cr] == 0) {
            // A height is missing: count again from the top.
            t.paraIndex = 0;
            t.paraStart = 0;
            t.paraTop = 0;
            // With the index at 0 this call can just move forward, so it does not recurse again.
            return GoToParagraph(n);
        }
        t.paraTop -= t.attrPtr[cr];
        --t.paraIndex;
        // The LF before that CR ends the paragraph one further up; when there is none, the
        // paragraph starts the text.
        const void* lf = cr > 0 ? memrchr(t.charPtr, kLF, static_cast<std::size_t>(cr)) : nullptr;
        t.paraStart = lf ? static_cast<LONG>(static_cast<const BYTE*>(lf) - t.charPtr) + 1 : 0;
    }
    t.paraLength = computeParagraphLength(t.paraStart);
    // A known height is used without a layout, so g_segments may still hold another paragraph.
    // Code that needs the segments must call LayoutParagraph afterwards.
    if (paragraphHasCr() && t.attrPtr[paragraphEnd()] != 0 && !keyMatches())
        t.paraHeight = t.attrPtr[paragraphEnd()];
    else
        LayoutParagraph();
    return 1;
}

void ParagraphOfPosition(LONG position) {
    TextState& t = T();
    if (!t.charPtr) return;
    position = std::clamp<LONG>(position, 0, t.length);
    while (position < t.paraStart && t.paraIndex > 0)
        GoToParagraph(t.paraIndex - 1);
    if (position < t.paraStart) GoToParagraph(0);
    while (true) {
        LONG cr = t.paraStart + computeParagraphLength(t.paraStart);
        // A position on the CR or LF belongs to the paragraph they end.
        if (cr >= t.length || position < cr + 2) break;
        if (!GoToParagraph(t.paraIndex + 1)) break;
    }
    t.paraLength = computeParagraphLength(t.paraStart);
}

int ParagraphAtY(LONG y) {
    TextState& t = T();
    if (!t.charPtr) return 0;
    // scaleY is a percentage: 150 at a scale of 200 becomes 75 text units.
    LONG yTU = t.scaleY ? y * 100 / t.scaleY : y;
    if (yTU <= 0) return GoToParagraph(0);
    while (yTU < t.paraTop && t.paraIndex > 0)
        GoToParagraph(t.paraIndex - 1);
    // Fetches the height of the current paragraph, which the loop below depends on.
    GoToParagraph(t.paraIndex);
    while (yTU >= t.paraTop + t.paraHeight) {
        if (!GoToParagraph(t.paraIndex + 1)) return 0;
    }
    return 1;
}

LONG TextHeight(HGLOBAL state, int mode) {
    ActivateText(state);
    TextState& t = T();
    if (ActiveHandle() != state || !t.charPtr) return 0;
    if (t.overflowY != kOverflowUnknown && t.overflowY != 0) return t.overflowY;
    LONG saved = t.paraIndex;
    GoToParagraph(t.paraIndex);
    while (true) {
        // It is enough to know that the text passes the box, so the remaining paragraphs are not
        // visited and the result is where this one starts. Otherwise GoToParagraph records the
        // full height when it runs out of paragraphs.
        if (mode == kHeightToBottom && t.paraTop > t.heightTU) {
            t.overflowY = t.paraTop;
            break;
        }
        if (!GoToParagraph(t.paraIndex + 1)) break;
    }
    LONG result = t.overflowY;
    if (mode == kHeightAdopt) {
        t.heightTU = result;
        t.screenBox.bottom = t.screenBox.top + result * t.scaleY / 100;
    }
    // Measuring moved the current paragraph; the caller gets its own back.
    GoToParagraph(saved);
    t.overflowY = result;
    return result;
}

void RedisplayFrom(LONG position, int mode) {
    TextState& t = T();
    if (!t.window) return;
    RECT r = t.screenBox;
    // Text on a path has no paragraph bands, so the whole box is redrawn.
    if (!(t.box.options & kBoxOnPath)) {
        ParagraphOfPosition(position);
        r.top = t.screenBox.top + t.paraTop * t.scaleY / 100;
        // Modes 2 and 3 stop at the paragraph's lower edge; the others go on to the bottom of the
        // box, for paragraphs that have moved.
        if (mode == 2 || mode == 3) r.bottom = r.top + t.paraHeight * t.scaleY / 100;
    }
    InvalidateRect(t.window, &r, FALSE);
    if (mode >= 1) UpdateWindow(t.window);
}

} // namespace text
